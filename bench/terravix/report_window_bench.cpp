// Report files of about 50 MB opened in Terravix's report window (read,
// turned from rich text into its plain text, shown, offscreen), as "Open"
// opens them: a report of a million result lines as the window saves
// reports, the same lines as plain text, and one line of 50 MB (refused
// with the reason). Each must be answered in time proportional to the file
// and in memory proportional to what it holds. The peak memory is the process's: run one case alone
// (--benchmark_filter) to read it for that case.
#include "bench/support/hostile_text.h"
#include "bench/support/offscreen_widgets_application.h"
#include "bench/support/peak_memory.h"
#include "bench/support/text_file.h"
#include "terravix/processing_windows/form_output.h"
#include "terravix/processing_windows/rich_text.h"

#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kSize = 50'000'000;

std::string resultLines() {
  return bench_support::RepeatedText(kSize, "P1     4541234.567  512345.678    12.345   0.012\n");
}
std::string richReport() {
  return terravix::report::toRichText(resultLines());
}
std::string oneLine() {
  return bench_support::OneLine(kSize, '7');
}

template <std::string (*Make)()> void OpenReport(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  const bench_support::TextFileInTempDir file(Make(), "report.rtf");
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  terravix::TFormOutput window(messages, files);
  window.resize(800, 600);
  window.show();
  for (auto _ : state) {
    window.HelmertMemo->document()->setModified(false); // nothing to save first
    files.answers = {file.path};
    window.FileOpenClick();
    QApplication::processEvents();
  }
  state.SetLabel(std::to_string(window.HelmertMemo->document()->blockCount()) + " blocks");
  bench_support::ReportFileRead(state, file.bytes);
}

#define REPORT_CASE(Make)                                                                          \
  BENCHMARK_TEMPLATE(OpenReport, Make)->Unit(benchmark::kMillisecond)->Iterations(1)
REPORT_CASE(richReport);
REPORT_CASE(resultLines);
REPORT_CASE(oneLine);

} // namespace
