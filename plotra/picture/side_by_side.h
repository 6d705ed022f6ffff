// Work on pictures split into bands that run side by side on the cores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace plotra {

// Runs job(i) for i in 0..count-1, each on a thread of its own but the
// last, which runs on the caller's; jobs for which no thread can be had
// run on the caller's too. Every thread is joined before return. Jobs must
// not throw.
template <class Job> void RunSideBySide(unsigned count, Job job) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  unsigned started = 0;
  try {
    for (; started + 1 < count; ++started)
      threads.emplace_back(job, started);
  } catch (const std::system_error &) {
  }
  for (unsigned i = started; i < count; ++i)
    job(i);
  for (std::thread &t : threads)
    t.join();
}

// How many bands a work of `size` units is worth on this machine: one per
// `perBand` units, at least one, at most one per core and `maxBands`.
inline unsigned BandsFor(std::size_t size, std::size_t perBand, unsigned maxBands) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return unsigned(
      std::clamp<std::size_t>(size / perBand, 1, std::min<std::size_t>(cores, maxBands)));
}

} // namespace plotra
