// Loading a 53 MB survey log into the "Echovant" page's GNSS memo (read,
// split, filtered and shown, offscreen) and the memo filters over it, as
// "NMEA GGA" and "Keep Fix :" run them. Each must finish within about a
// second: bytes_per_second is the figure to compare.
#include "terravix/processing_windows/survey_pages.h"

#include "terravix/postprocess/survey_lists.h"

#include "bench/support/hostile_text.h"
#include "bench/support/offscreen_widgets_application.h"
#include "bench/support/peak_memory.h"

#include "platform/qt/recording_dialogs.h"
#include "platform/text/file_lines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kSize = 53'000'000;

// A day's receiver log: GGA and RMC sentences one after the other, a fix
// a second, the fix quality changing now and then.
std::string surveyLog() {
  std::string text;
  text.reserve(kSize + 256);
  char line[160];
  for (long second = 0; text.size() < kSize; ++second) {
    const long hh = second / 3600 % 24, mm = second / 60 % 60, ss = second % 60;
    const int quality = second % 17 == 0 ? 1 : 2;
    const double minutes = 30.0 + static_cast<double>(second % 6000) * 1e-4;
    std::snprintf(line, sizeof line,
                  "$GPGGA,%02ld%02ld%02ld.00,4130.%07.4f,N,02910.%07.4f,E,%d,09,0.9,12.%03ld,M,"
                  "36.8,M,,*47\r\n",
                  hh, mm, ss, minutes, minutes, quality, second % 1000);
    text += line;
    std::snprintf(line, sizeof line,
                  "$GPRMC,%02ld%02ld%02ld.00,A,4130.%07.4f,N,02910.%07.4f,E,4.2,87.5,060324,,,D*"
                  "6A\r\n",
                  hh, mm, ss, minutes, minutes);
    text += line;
  }
  return text;
}

// The page with the controls the GNSS-log commands use, and the log in a
// file the open dialog answers with.
struct Page {
  explicit Page(const std::string &text) {
    bytes = static_cast<std::int64_t>(text.size());
    QFile file(dir.filePath("day.log"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != bytes)
      std::abort();
    // Shown as on the page, so that laying out and painting what it shows
    // is part of the time.
    GPSMemo.resize(800, 600);
    GPSMemo.show();
  }
  void load(const char *search) {
    GGAFormat.setText(search);
    files.answers = {dir.filePath("day.log")};
    terravix::loadGnssLog(page);
    QApplication::processEvents();
  }

  QTemporaryDir dir;
  std::int64_t bytes = 0;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  QPlainTextEdit GPSMemo, SonarMemo, TempMemo;
  QLineEdit GGAFormat;
  QComboBox GoodFixKind, FixKind;
  QLabel GPSCount;
  terravix::SurveyPage page{.owner = nullptr,
                            .messages = messages,
                            .files = files,
                            .GPSMemo = &GPSMemo,
                            .SonarMemo = &SonarMemo,
                            .TempMemo = &TempMemo,
                            .GGAFormat = &GGAFormat,
                            .FixKind = &FixKind,
                            .GoodFixKind = &GoodFixKind,
                            .GPSCount = &GPSCount};
};

Page &page() {
  bench_support::OffscreenWidgetsApplication();
  static Page *p = new Page(surveyLog());
  return *p;
}

// "NMEA GGA": every line kept ("$GP"), or the GGA lines only.
void LoadGnssLog(benchmark::State &state, const char *search) {
  Page &p = page();
  for (auto _ : state)
    p.load(search);
  state.SetBytesProcessed(state.iterations() * p.bytes);
  state.SetLabel(p.GPSCount.text().toStdString());
}

// "Keep Fix :" over the whole log in the memo: the fixes of quality 2 stay.
void KeepFix(benchmark::State &state) {
  Page &p = page();
  p.GoodFixKind.addItem(",E,2,");
  for (auto _ : state) {
    state.PauseTiming();
    p.load("$GP");
    state.ResumeTiming();
    terravix::keepFix(p.page);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(state.iterations() * p.bytes);
  state.SetLabel(p.GPSCount.text().toStdString());
}

// What the filter's first walk costs beside the whole command: the walk
// that counts the kept lines (every line tested against the filter, as the
// walk that fills the memo tests it again), and the same walk over the lines
// without the test. The difference between the two is what testing each line
// twice adds to "Keep Fix :".
void FilterWalk(benchmark::State &state, bool tested) {
  const std::string text = surveyLog();
  const std::string_view search = ",E,2,";
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = 0;
    platform::text::ForEachFileLine(text, [&](std::string_view line) {
      if (!tested ||
          terravix::postprocess::keepsLine(line, search, terravix::postprocess::Filter::Keep))
        ++kept;
    });
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(std::to_string(kept) + " lines counted");
}

// Hostile logs of the same size: one line of
// 53 MB without a line end, 53 million empty lines, and millions of short
// lines. Each must be answered in time proportional to the file and in
// memory proportional to what it holds (run one case alone for its peak).
std::string oneLine() {
  return bench_support::OneLine(kSize, 'G');
}
std::string emptyLines() {
  return bench_support::EmptyLines(kSize);
}
std::string shortLines() {
  return bench_support::RepeatedText(kSize, "$GP\r\n");
}

// Loaded with the lines that hold "$GP" kept, or with an empty format field,
// which keeps every line (the empty ones too).
template <std::string (*Make)(), bool kEveryLine> void LoadHostileLog(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Page p(Make());
  for (auto _ : state)
    p.load(kEveryLine ? "" : "$GP");
  bench_support::ReportFileRead(state, static_cast<std::size_t>(p.bytes));
  state.SetLabel(p.GPSCount.text().toStdString());
}

#define HOSTILE_LOG(Make, everyLine)                                                               \
  BENCHMARK_TEMPLATE(LoadHostileLog, Make, everyLine)->Unit(benchmark::kMillisecond)->Iterations(1)
HOSTILE_LOG(oneLine, false);
HOSTILE_LOG(emptyLines, false);
HOSTILE_LOG(emptyLines, true);
HOSTILE_LOG(shortLines, false);

BENCHMARK_CAPTURE(LoadGnssLog, whole_log, "$GP")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(LoadGnssLog, gga_lines, "$GPGGA")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(KeepFix)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(FilterWalk, lines_tested, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(FilterWalk, lines_only, false)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
