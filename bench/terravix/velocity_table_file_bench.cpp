// Sound-velocity table files of about 50 MB opened in Terravix's table
// window (read, split, the over-long lines left out, shown, offscreen): one
// line of 50 MB without a line end, 50 million empty lines, millions of
// short table lines, ten million lines of five bytes, and a whole table of
// millions of metres (with and without blank lines). Each must be answered in time proportional to
// the file and in memory proportional to what it holds.
#include "bench/support/hostile_text.h"
#include "bench/support/offscreen_widgets_application.h"
#include "bench/support/peak_memory.h"
#include "bench/support/text_file.h"
#include "terravix/processing_windows/sound_velocity_window.h"

#include "terravix/postprocess/sound_velocity_table.h"
#include "terravix/postprocess/survey_lists.h"

#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kSize = 50'000'000;

std::string oneLine() {
  return bench_support::OneLine(kSize, '7');
}
std::string emptyLines() {
  return bench_support::EmptyLines(kSize);
}
std::string shortLines() {
  return bench_support::RepeatedText(kSize, "1 1500\r\n");
}
// Ten million lines of five bytes, as many as a survey log of the shortest
// sentences holds.
std::string tinyLines() {
  return bench_support::RepeatedText(kSize, "1 1\r\n");
}

// A table of every metre down to a few million, each line readable and in
// place and ended by `lineEnd`.
std::string tableOfMetres(const char *lineEnd) {
  std::string text;
  text.reserve(kSize + 64);
  for (std::size_t depth = 0; text.size() < kSize; ++depth) {
    text += std::to_string(depth);
    text += " 1500.5";
    text += lineEnd;
  }
  return text;
}
// "Check Data" walks it to its end.
std::string wholeTable() {
  return tableOfMetres("\r\n");
}
// With a blank line after each line, as a table copied out of a report may
// be: "Check Data" deletes every other line.
std::string spacedTable() {
  return tableOfMetres("\r\n\r\n");
}

// The table window shown, and the case's file it opens.
struct TableWindow {
  explicit TableWindow(const std::string &text) : file(text, "table.txt") {
    window.resize(800, 600);
    window.show();
  }
  void open() {
    files.answers = {file.path};
    window.SpeedButton55Click();
    QApplication::processEvents();
  }
  void report(benchmark::State &state) {
    state.SetLabel(std::to_string(window.mSVP->document()->blockCount()) + " blocks");
    bench_support::ReportFileRead(state, file.bytes);
  }

  bench_support::TextFileInTempDir file;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  terravix::TfSV window{messages, files};
};

template <std::string (*Make)()> void OpenVelocityTable(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  TableWindow table(Make());
  for (auto _ : state)
    table.open();
  table.report(state);
}

// "Check Data" over the table shown from the file: the memo's lines read back,
// checked, and shown again with the check's result; with `wholeText`, the
// lines read back as they were before, from the memo's whole plain text.
template <std::string (*Make)(), bool wholeText> void CheckVelocityTable(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  TableWindow table(Make());
  table.open();
  terravix::TfSV &window = table.window;
  for (auto _ : state) {
    if (wholeText) {
      auto check = terravix::postprocess::checkSoundVelocityTable(
          terravix::postprocess::splitFileLines(window.mSVP->toPlainText().toStdString()));
      window.setTableLines(check.lines);
    } else {
      window.Button1Click();
    }
    QApplication::processEvents();
  }
  table.report(state);
}

#define TABLE_CASE(Make)                                                                           \
  BENCHMARK_TEMPLATE(OpenVelocityTable, Make)->Unit(benchmark::kMillisecond)->Iterations(1)
TABLE_CASE(oneLine);
TABLE_CASE(emptyLines);
TABLE_CASE(shortLines);
TABLE_CASE(tinyLines);
#define CHECK_CASE(Make, wholeText)                                                                \
  BENCHMARK_TEMPLATE(CheckVelocityTable, Make, wholeText)                                          \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(1)
CHECK_CASE(shortLines, false);
CHECK_CASE(shortLines, true);
CHECK_CASE(tinyLines, false);
CHECK_CASE(tinyLines, true);
CHECK_CASE(wholeTable, false);
CHECK_CASE(wholeTable, true);
CHECK_CASE(spacedTable, false);

} // namespace
