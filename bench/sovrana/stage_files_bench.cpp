// The four sound-velocity stage files of about 50 MB each as Sovrana reads
// them at start (and a cast file opened into the first stage): one line of
// 50 MB without a line end, 50 million empty lines, millions of short
// sample lines. Each must be read in time proportional to the files and in
// memory proportional to what they hold.
#include "bench/support/hostile_text.h"
#include "bench/support/peak_memory.h"
#include "sovrana/core/sound_velocity_profile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = 50'000'000;

std::string oneLine() {
  return bench_support::OneLine(kSize, 'x');
}
std::string emptyLines() {
  return bench_support::EmptyLines(kSize);
}
std::string shortLines() {
  return bench_support::RepeatedText(kSize, "12,1500.250\r\n");
}

template <std::string (*Make)()> void SvpStageFiles(benchmark::State &state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hs_stage_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto files = sovrana::SvpStageFiles(folder / "sovrana");
  const std::string text = Make();
  for (const auto &path : files)
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  for (auto _ : state) {
    const sovrana::LoadedStages loaded = sovrana::LoadSvpStages(files);
    benchmark::DoNotOptimize(loaded.stages.raw.data());
    const sovrana::SvpStages &s = loaded.stages;
    const std::size_t lines =
        s.raw.size() + s.extracted.size() + s.averaged.size() + s.profile.size();
    state.SetLabel(std::to_string(loaded.overlong.size()) + " stages of too many lines and " +
                   std::to_string(loaded.longLines.size()) + " of too long a line refused, " +
                   std::to_string(lines) + " lines loaded");
  }
  std::filesystem::remove_all(folder);
  bench_support::ReportFileRead(state, 4 * text.size());
}

BENCHMARK_TEMPLATE(SvpStageFiles, oneLine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(SvpStageFiles, emptyLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(SvpStageFiles, shortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
