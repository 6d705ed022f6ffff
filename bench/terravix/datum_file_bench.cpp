// Datum files of about 50 MB that Terravix never wrote, opened as the datum
// window opens them: one line of 50 MB without a line end, 50 million empty
// lines, a name of 50 MB before nine numbers, a number of 50 million digits,
// the same text in UTF-16 with its byte-order mark, and 50 million lines in
// UTF-16. Each is answered (read, or refused with the reason) in time
// proportional to its size and in memory proportional to what it holds. The
// two cases of empty lines are answered after the first ten lines: only those
// are listed and the rest is never walked line by line, so their time is that
// of decoding the text whole, about that of the one line of 50 MB.
#include "bench/support/hostile_text.h"
#include "bench/support/peak_memory.h"
#include "terravix/core/datum.h"
#include "terravix/core/errors.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kSize = 50'000'000;

const char *const kNumbers = "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n6378137\r\n298.257223563\r\n";

std::string oneLine() {
  return bench_support::OneLine(kSize, 'x');
}
std::string emptyLines() {
  return bench_support::EmptyLines(kSize);
}
std::string hugeName() {
  std::string text(kSize, 'N');
  text.append(kNumbers);
  return text;
}
std::string hugeNumber() {
  // The number's line goes on into the first of the nine lines.
  std::string text = "WGS84\r\n1";
  text.append(kSize, '0').append(kNumbers + 2);
  return text;
}
std::string utf16(const std::string &text) {
  std::string out = "\xFF\xFE";
  out.reserve(2 * text.size() + 2);
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}
std::string utf16Name() {
  std::string text(kSize / 2, 'N');
  text.append(kNumbers);
  return utf16(text);
}
std::string utf16EmptyLines() {
  return utf16(bench_support::EmptyLines(kSize / 2));
}

template <std::string (*Make)()> void DatumFile(benchmark::State &state) {
  static const std::string text = Make();
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(terravix::parseDatumFile(text));
      state.SetLabel("read");
    } catch (const terravix::FormatError &e) {
      state.SetLabel(std::string(e.what()).substr(0, 60));
    }
  }
  bench_support::ReportFileRead(state, text.size());
}

#define DATUM_CASE(Make)                                                                           \
  BENCHMARK_TEMPLATE(DatumFile, Make)->Unit(benchmark::kMillisecond)->Iterations(1)
DATUM_CASE(oneLine);
DATUM_CASE(emptyLines);
DATUM_CASE(hugeName);
DATUM_CASE(hugeNumber);
DATUM_CASE(utf16Name);
DATUM_CASE(utf16EmptyLines);

} // namespace
