// The figures a benchmark of a hostile file reports beside its time: the
// file's size and the process's peak resident memory so far. The peak is
// the process's, not the case's: run one case alone (--benchmark_filter)
// to read it for that case.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

namespace bench_support {

inline void ReportFileRead(benchmark::State &state, std::size_t fileBytes) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fileBytes));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = double(fileBytes) / 1e6;
}

} // namespace bench_support
