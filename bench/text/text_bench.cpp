// Cost of the number texts that every coordinate passes through.
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<long double> sampleValues() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> easting(100000.0, 900000.0);
  std::vector<long double> values(4096);
  for (auto &v : values)
    v = static_cast<long double>(easting(rng)) / 3.0L;
  return values;
}

void FormatGeneral(benchmark::State &state) {
  auto values = sampleValues();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::text::formatGeneral(values[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatGeneral);

void FormatFixed(benchmark::State &state) {
  auto values = sampleValues();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::text::formatFixed(values[i++ & 4095], 8));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFixed);

void ScanEighteenNumbers(benchmark::State &state) {
  const std::string pair = "6378137 0.00335281066474748 0 0 0 0 0 0 0 "
                           "6378388 0.00336700336700337 -1.5 0.2 -0.3 0.1 -84.1 -96.2 -120.3";
  static const auto pattern = *platform::text::ScanPattern::compile(
      "%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf");
  std::array<long double, 18> numbers{};
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern.scanNumbers(pair, numbers));
  state.SetItemsProcessed(state.iterations() * 18);
}
BENCHMARK(ScanEighteenNumbers);

} // namespace
