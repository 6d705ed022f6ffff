// The coordinate-file readers on 50 MB files: ordinary lines, and the single
// lines of a damaged or hostile file (one number of 50 million digits, one
// identifier of 50 million characters before three numbers, one line of 50
// million blank-separated numbers, 50 million blank lines). Each reader must
// answer in time proportional to the file, in memory proportional to the
// points it holds.
#include "terravix/core/coordinate_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using terravix::CoordinateReader;

constexpr std::size_t kSize = 50'000'000;

std::string ordinaryLines() {
  const std::string line = "P1234 41 30 20.5 29 10 5.25 112.3\r\n";
  std::string text;
  text.reserve(kSize + line.size());
  while (text.size() < kSize)
    text += line;
  return text;
}

std::string oneNumber() {
  return std::string(kSize, '7');
}

std::string oneIdentifier() {
  return std::string(kSize, 'x') + " 41 29 10";
}

std::string manyNumbers() {
  std::string text;
  text.reserve(kSize + 8);
  while (text.size() < kSize)
    text += "12.5 ";
  return text;
}

std::string blankLines() {
  return std::string(kSize, '\n');
}

void readFile(benchmark::State &state, const std::string &text, CoordinateReader reader) {
  for (auto _ : state) {
    terravix::StringGrid grid(4, 10);
    const auto outcome = terravix::readCoordinateText(reader, text, grid);
    benchmark::DoNotOptimize(outcome.points);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

template <std::string (*Make)()> void CoordinateFile(benchmark::State &state) {
  static const std::string text = Make();
  readFile(state, text, static_cast<CoordinateReader>(state.range(0)));
}

void readers(benchmark::internal::Benchmark *b) {
  for (CoordinateReader reader : {CoordinateReader::XYZ, CoordinateReader::Projected,
                                  CoordinateReader::Geographic, CoordinateReader::CommonPoint})
    b->Arg(static_cast<int>(reader));
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_TEMPLATE(CoordinateFile, ordinaryLines)->Apply(readers);
BENCHMARK_TEMPLATE(CoordinateFile, oneNumber)->Apply(readers);
BENCHMARK_TEMPLATE(CoordinateFile, oneIdentifier)->Apply(readers);
BENCHMARK_TEMPLATE(CoordinateFile, manyNumbers)->Apply(readers);
BENCHMARK_TEMPLATE(CoordinateFile, blankLines)->Apply(readers);

} // namespace
