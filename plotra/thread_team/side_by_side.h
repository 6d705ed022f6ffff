// Work split into jobs that run side by side on the machine's cores.
//
// One team of threads does it for the whole process: one thread fewer than
// the machine runs at once, since the caller works too. They are started
// together by StartWorkThreads, or else the first time work is split; each
// meets its memory as it starts, not in its first job (its heap and its
// blocks of the libraries' thread-local data: platform/allocator/
// thread_memory.h), and one that cannot is not part of the team. They are
// never detached, and wait for the next work as long as the process lives,
// so a load, a paint or an export starts no threads of its own, and the
// work of the whole process never runs on more threads than the machine
// has cores (a job may split its own work again: it runs on the same
// team). When a drawing closes, each of them gives back the memory freed
// to its heap.
#pragma once

#include <cstddef>

namespace plotra {

// The threads that work side by side, the caller's among them: as many as
// the machine runs at once, one at least. Every split of work in Plotra is
// sized by it.
unsigned WorkThreads();

// Starts the team, with the calling thread meeting its memory too, unless
// it is started already; on return every thread of it has met its memory.
// The drawing control calls it as it is made, before any drawing is loaded,
// so that the threads meet their memory while there is some, not in the
// first load, which may take all there is under a limit of address space.
void StartWorkThreads();

// A job of RunSideBySide, without its type: run(job, i).
struct SideBySideJob {
  void (*run)(const void *job, unsigned i);
  const void *job;
};

// Runs job(i) for every i below `count`, each once, on the team's threads
// and the caller's; every job has ended on return. The caller takes its
// jobs in order as long as any is left, whether or not a thread of the
// team is free (or could be started). The first exception of a job is
// thrown again on return; the jobs not yet begun are then not run.
void RunSideBySide(unsigned count, SideBySideJob job);

template <class Job> void RunSideBySide(unsigned count, const Job &job) {
  const auto run = [](const void *j, unsigned i) { (*static_cast<const Job *>(j))(i); };
  RunSideBySide(count, SideBySideJob{run, &job});
}

// Gives back to the system the memory freed to the allocator (see
// platform::allocator::GiveFreedMemoryBack): the caller's heap and the heap
// of every thread of the team, which holds what the team's jobs allocated
// and others freed (the parts of a closed drawing it read, indexed or
// measured) as long as that thread asks the allocator for nothing. On
// return every thread of the team has given back, except a thread that was
// running a job: it gives back as soon as its job ends.
void GiveFreedMemoryBackOnEveryThread();

// How many bands a work of `size` units is worth on this machine: one per
// `perBand` units, at least one, at most WorkThreads() and `maxBands`.
unsigned BandsFor(std::size_t size, std::size_t perBand, unsigned maxBands);

} // namespace plotra
