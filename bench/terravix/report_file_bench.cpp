// Rich-text report files of about 50 MB that Terravix never wrote, opened
// as the report window opens them: groups nested 50 million deep and never
// closed, 25 million groups opened and closed again, groups nested with a
// different "\uc" at each level, one control word of 50 MB, one "\u"
// number of 50 million digits, 50 MB of "\'hh" bytes, and 50 MB of plain
// text for comparison. Each is answered in time proportional to its size
// and in memory proportional to the text it holds.
#include "bench/support/hostile_text.h"
#include "bench/support/peak_memory.h"
#include "terravix/processing_windows/rich_text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kSize = 50'000'000;

std::string head() {
  return "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1 ";
}
std::string openGroups() {
  return bench_support::RepeatedText(kSize, "{", head());
}
std::string closedGroups() {
  std::string text = head();
  text.append(kSize / 2, '{').append(kSize / 2, '}').append("}");
  return text;
}
std::string groupsOfChangingFallback() {
  std::string text = head();
  text.reserve(kSize + 16);
  for (long i = 1; text.size() < kSize; ++i)
    text.append("{\\uc").append(std::to_string(i % 100000)).append(" ");
  return text;
}
std::string longControlWord() {
  std::string text = head() + "\\";
  text.append(kSize, 'a').append("}");
  return text;
}
std::string longNumber() {
  std::string text = head() + "\\u";
  text.append(kSize, '9').append("?}");
  return text;
}
std::string hexBytes() {
  return bench_support::RepeatedText(kSize, "\\'e7", head(), "}");
}
std::string plainText() {
  return bench_support::RepeatedText(kSize, "Report text\\par\r\n", head(), "}");
}

template <std::string (*Make)()> void OpenReport(benchmark::State &state) {
  static const std::string rtf = Make();
  for (auto _ : state) {
    const auto text = terravix::report::fromRichText(rtf);
    state.SetLabel(text ? "read" : "refused");
    benchmark::DoNotOptimize(text);
  }
  bench_support::ReportFileRead(state, rtf.size());
}

#define REPORT_CASE(Make)                                                                          \
  BENCHMARK_TEMPLATE(OpenReport, Make)->Unit(benchmark::kMillisecond)->Iterations(1)
REPORT_CASE(openGroups);
REPORT_CASE(closedGroups);
REPORT_CASE(groupsOfChangingFallback);
REPORT_CASE(longControlWord);
REPORT_CASE(longNumber);
REPORT_CASE(hexBytes);
REPORT_CASE(plainText);

} // namespace
