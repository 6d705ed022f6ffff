// Post-processing of a whole survey day: GNSS at 10 Hz and the sounder at
// 20 Hz for 24 hours (864,000 GGA lines, 1,728,000 DPT lines), as the logs of
// the survey program hold them.
#include "terravix/postprocess/sound_velocity_table.h"
#include "terravix/postprocess/survey_lists.h"
#include "terravix/postprocess/survey_processing.h"

#include "platform/text/number_format.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::text::formatFixed;
using Views = std::vector<std::string_view>;

std::string stamp(const char *date, long long msOfDay) {
  const long long fields[] = {msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60};
  std::string text(date);
  text += ' ';
  for (long long v : fields) {
    text += static_cast<char>('0' + v / 10);
    text += static_cast<char>('0' + v % 10);
  }
  const long long ms = msOfDay % 1000;
  text += static_cast<char>('0' + ms / 100);
  text += static_cast<char>('0' + ms / 10 % 10);
  text += static_cast<char>('0' + ms % 10);
  return text;
}

struct SurveyDay {
  std::string gnssText, sounderText;
};

const SurveyDay &surveyDay() {
  static const SurveyDay day = [] {
    SurveyDay d;
    constexpr long long kDay = 86400000;
    for (long long t = 0; t < kDay; t += 100) {
      // A boat running north-east at about 2 m/s.
      const long double minutes = static_cast<long double>(t) / kDay * 60;
      d.gnssText += stamp("2024-03-05", t);
      d.gnssText += " $GPGGA,000000.00,";
      d.gnssText += formatFixed(4000 + minutes, 6);
      d.gnssText += ",N,0";
      d.gnssText += formatFixed(2900 + minutes, 6);
      d.gnssText += ",E,4,12,0.8,45.6,M,36.1,M,1.0,0000*5A\r\n";
    }
    for (long long t = 25; t < kDay; t += 50) {
      d.sounderText += stamp("2024-03-05", t);
      d.sounderText += " $SDDPT,";
      d.sounderText += formatFixed(12 + (t / 50 % 400) / 100.0L, 2);
      d.sounderText += ",0.00*4A\r\n";
    }
    return d;
  }();
  return day;
}

void BM_ProcessSurveyDay(benchmark::State &state) {
  const SurveyDay &day = surveyDay();
  for (auto _ : state) {
    const auto gnss = terravix::postprocess::fileLineViews(day.gnssText);
    const auto sounder = terravix::postprocess::fileLineViews(day.sounderText);
    terravix::postprocess::ProcessingInput input;
    input.ggaLines = gnss;
    input.soundingLines = sounder;
    input.gpsInterval = "100";
    input.messageType = "DPT";
    input.processedOn = "2024-03-06 081500123";
    const auto result = terravix::postprocess::processSurveyLogs(input);
    benchmark::DoNotOptimize(result.fileText.data());
    state.counters["gnss_lines"] = static_cast<double>(gnss.size());
    state.counters["sounder_lines"] = static_cast<double>(sounder.size());
    state.counters["records"] = static_cast<double>(result.records);
  }
  // The logs' bytes, as the survey program wrote them.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(day.gnssText.size() + day.sounderText.size()));
}
BENCHMARK(BM_ProcessSurveyDay)->Unit(benchmark::kSecond)->Iterations(1);

// A sounder log of another day than the GNSS log: no sounding finds a fix.
// With the GNSS log in time order each sounding halves its way to the
// window; the same log with its first two lines swapped is searched in the
// tree of its times (a walk line by line from the search position would
// pass the whole GNSS log for each sounding). Arguments: GNSS lines (the
// sounder log has twice as many), whether they are in time order.
void BM_SoundingsOfAnotherDay(benchmark::State &state) {
  const long long gnssLines = state.range(0);
  const bool inOrder = state.range(1) != 0;
  std::vector<std::string> gnss, sounder;
  for (long long i = 0; i < gnssLines; ++i)
    gnss.push_back(stamp("2024-03-05", i * 100) +
                   " $GPGGA,000000.00,4030.0,N,02900.0,E,4,12,0.8,45.6,M,36.1,M,1.0,0000*5A");
  if (!inOrder) std::swap(gnss[0], gnss[1]);
  for (long long i = 0; i < 2 * gnssLines; ++i)
    sounder.push_back(stamp("2024-03-06", i * 50) + " $SDDPT,12.50,0.00*4A");
  const Views gnssViews(gnss.begin(), gnss.end()), sounderViews(sounder.begin(), sounder.end());
  for (auto _ : state) {
    terravix::postprocess::ProcessingInput input;
    input.ggaLines = gnssViews;
    input.soundingLines = sounderViews;
    input.gpsInterval = "100";
    input.messageType = "DPT";
    const auto result = terravix::postprocess::processSurveyLogs(input);
    benchmark::DoNotOptimize(result.unmatched);
  }
}
BENCHMARK(BM_SoundingsOfAnotherDay)
    ->ArgsProduct({{10'000, 20'000}, {1, 0}})
    ->Args({864'000, 0}) // a whole day at 10 Hz
    ->ArgNames({"gnss", "in_order"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A GNSS log whose one GGA line carries a latitude of 50 million digits,
// among ordinary lines.
void BM_FiftyMegabyteGgaLine(benchmark::State &state) {
  std::vector<std::string> gnss, sounder;
  for (long long t = 0; t < 4000; t += 1000)
    gnss.push_back(stamp("2024-03-05", t) +
                   " $GPGGA,000000.00,4030.0,N,02900.0,E,4,12,0.8,45.6,M,36.1,M,1.0,0000*5A");
  gnss[1] = stamp("2024-03-05", 1000) + " $GPGGA,000000.00,4" + std::string(50'000'000, '0') +
            ",N,02900.0,E,4,12,0.8,45.6,M,36.1,M,1.0,0000*5A";
  for (long long t = 500; t < 4000; t += 1000)
    sounder.push_back(stamp("2024-03-05", t) + " $SDDPT,12.50,0.00*4A");
  const Views gnssViews(gnss.begin(), gnss.end()), sounderViews(sounder.begin(), sounder.end());
  for (auto _ : state) {
    terravix::postprocess::ProcessingInput input;
    input.ggaLines = gnssViews;
    input.soundingLines = sounderViews;
    input.messageType = "DPT";
    const auto result = terravix::postprocess::processSurveyLogs(input);
    benchmark::DoNotOptimize(result.records);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gnss[1].size()));
}
BENCHMARK(BM_FiftyMegabyteGgaLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Check Data" on a table of 50 MB whose lines but the first do not read (a
// GNSS log loaded by mistake): every one of them is deleted.
// Argument: megabytes.
void BM_CheckVelocityTableOfUnreadableLines(benchmark::State &state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string line = "$GPGGA,103015.00,4030.0000,N,02915.0000,E,4,12";
  std::vector<std::string> lines{"0 1500"};
  for (std::size_t size = 0; size < bytes; size += line.size() + 1)
    lines.push_back(line);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = lines;
    state.ResumeTiming();
    const auto check = terravix::postprocess::checkSoundVelocityTable(std::move(copy));
    benchmark::DoNotOptimize(check.lines.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CheckVelocityTableOfUnreadableLines)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
