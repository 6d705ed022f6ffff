// Cost of the number texts that every coordinate passes through.
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed hands both formatting benchmarks the same numbers. Dividing by 3 in extended
// precision gives values of about 33333 to 300000 whose digits mostly run on to the end of the
// mantissa.
std::vector<long double> sampleValues() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> easting(100000.0, 900000.0);
  // The count must stay a power of two: the loops wrap their index with & 4095, so 4096 becomes 0
  // again without a division.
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
  // Two groups of nine numbers. The blank that ends the first literal keeps its last 0 apart from
  // 6378388; without it the two would join and leave 17 numbers.
  const std::string pair = "6378137 0.00335281066474748 0 0 0 0 0 0 0 "
                           "6378388 0.00336700336700337 -1.5 0.2 -0.3 0.1 -84.1 -96.2 -120.3";
  // Compiled before the timed loop, so only scanning is measured. Its 18 conversions match the
  // size of the array below.
  static const auto pattern = *platform::text::ScanPattern::compile(
      "%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf%Lf");
  std::array<long double, 18> numbers{};
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern.scanNumbers(pair, numbers));
  // Counts numbers rather than texts, 18 for each round.
  state.SetItemsProcessed(state.iterations() * 18);
}
BENCHMARK(ScanEighteenNumbers);

} // namespace

// A number written with 50 million digits, as a hostile file holds one in a
// field: the reader against the standard library's conversion, which the
// reader took before it kept only the digits that can decide the rounding.
const std::string &fiftyMegabyteNumber() {
  // Built on the first call, which both benchmarks make before their timed loops, and then shared.
  // It holds 2 + 50000000 + 4 characters.
  static const std::string text = "1." + std::string(50'000'000, '3') + "e-10";
  return text;
}

void ReadFiftyMegabyteNumber(benchmark::State &state) {
  const std::string &text = fiftyMegabyteNumber();
  for (auto _ : state) {
    std::size_t length = 0;
    benchmark::DoNotOptimize(platform::text::readNumberPrefix(text, length));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadFiftyMegabyteNumber)->Unit(benchmark::kMillisecond);

void FromCharsFiftyMegabyteNumber(benchmark::State &state) {
  const std::string &text = fiftyMegabyteNumber();
  for (auto _ : state) {
    long double value = 0;
    benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
    // The result of from_chars holds only a pointer and an error code, so the number itself must
    // be kept alive separately.
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(FromCharsFiftyMegabyteNumber)->Unit(benchmark::kMillisecond);
