// Post-processing of a whole survey day: GNSS at 10 Hz and the sounder at
// 20 Hz for 24 hours (864,000 GGA lines, 1,728,000 DPT lines), as the logs of
// the survey program hold them.
#include "terravix/postprocess/survey_lists.h"
#include "terravix/postprocess/survey_processing.h"

#include "platform/text/number_format.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using platform::text::formatFixed;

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
    const auto gnss = terravix::postprocess::splitFileLines(day.gnssText);
    const auto sounder = terravix::postprocess::splitFileLines(day.sounderText);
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
}
BENCHMARK(BM_ProcessSurveyDay)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
