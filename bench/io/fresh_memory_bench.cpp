// The floor under every load that builds a large drawing: memory the
// system supplies afresh, asked for as the program asks for it (a block
// mapped on huge pages, its pages supplied by threads side by side), and
// nothing else done with it. A load of millions of small entities needs
// about a gigabyte in all (its parse model, then the shapes and their
// index taking the model's pages again); what the same amount costs here
// alone tells how much of such a load's time is the system's and how much
// the reader's own work.
//
// Each case is one iteration and gives its memory back when it ends: run
// one case in a process of its own to read its cost on memory the system
// has not supplied lately (on a virtual machine, pages given back are
// taken by the host after a while, and supplying them again costs many
// times more than supplying pages just given back).
#include "platform/io/populated_memory.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace {

// Arguments: megabytes, threads supplying them.
void BM_FreshMemory(benchmark::State &state) {
  const std::size_t bytes = std::size_t(state.range(0)) << 20;
  const auto threads = unsigned(state.range(1));
  for (auto _ : state) {
    void *block = platform::io::AllocateFreshPopulated(bytes, threads);
    benchmark::DoNotOptimize(block);
    state.PauseTiming();
    platform::io::FreePopulated(block, bytes);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_FreshMemory)
    ->Args({1024, 1})
    ->Args({1024, int(platform::io::kSupplyThreads)})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
