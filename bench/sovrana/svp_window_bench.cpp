// Sovrana's sound-velocity window (offscreen) with stage and cast files of
// about 50 MB: a stage file just under the line bound of the stage files
// (3,999,999 sample lines), one line of 50 MB without a line end, and 50 MB
// of lines of one character. As a surveyor meets them: the window opened
// with the file as its first stage (the four stage files read and shown),
// the file opened as a cast ("SVP"), and the stages read back from the
// memos as "Save && Close" reads them. Each case runs once cold (a window of
// its own) and then repeated. Beside them, for comparison, the way the
// window showed and read back a stage before it used runs of lines: the lines
// joined into one text and set with setPlainText, and read back with
// toPlainText and split. The peak memory is the process's: run one case
// alone (--benchmark_filter) to read it for that case.
#include "bench/support/hostile_text.h"
#include "bench/support/offscreen_widgets_application.h"
#include "bench/support/peak_memory.h"
#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/core/text_files.h"
#include "sovrana/windows/sound_velocity_window.h"

#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = 50'000'000;

// 3,999,999 lines of averaged samples: "12,1500.250,3" and CR LF.
std::string boundLines() {
  std::string text;
  const std::string line = "12,1500.250,3\r\n";
  text.reserve(line.size() * (sovrana::kMaxTextLines - 1));
  for (std::size_t i = 0; i + 1 < sovrana::kMaxTextLines; ++i)
    text += line;
  return text;
}
std::string oneLine() {
  return bench_support::OneLine(kSize, '7');
}
// As many lines as the bound allows, each of one character.
std::string tinyLines() {
  return bench_support::RepeatedText(2 * (sovrana::kMaxTextLines - 1), "7\n");
}

// A folder with the program's stage files, the first one holding the text,
// a settings file, and the dialogs the window asks.
struct Scene {
  explicit Scene(const std::string &text) : bytes(text.size()) {
    folder = std::filesystem::temp_directory_path() /
             ("hs_svp_window_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "home");
    program = folder / "Sovrana";
    cast = folder / "cast.txt";
    for (const auto &path : {sovrana::SvpStageFiles(program)[0], cast})
      std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  }
  ~Scene() { std::filesystem::remove_all(folder); }

  std::unique_ptr<sovrana::TfSVP> open() {
    auto window = std::make_unique<sovrana::TfSVP>(
        sovrana::WindowEnvironment{.messages = messages,
                                   .files = files,
                                   .settingsPath = folder / "Sovrana.INI",
                                   .folders =
                                       sovrana::DayFoldersFor(folder / "home", "2026-12-14")},
        program, sovrana::SvpBindings{});
    window->show();
    QApplication::processEvents();
    return window;
  }

  std::size_t bytes;
  std::filesystem::path folder, program, cast;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
};

std::string lineCount(const sovrana::TfSVP &window) {
  return std::to_string(window.stages().raw.size()) + " lines shown";
}

// The window opened on the stage files (shown, laid out and painted).
template <std::string (*Make)()> void OpenWindow(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  std::unique_ptr<sovrana::TfSVP> window;
  for (auto _ : state) {
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
    window = scene.open();
  }
  bench_support::ReportFileRead(state, scene.bytes);
  state.SetLabel(lineCount(*window));
}

// "SVP": the file opened as a cast into a window open on empty stages.
template <std::string (*Make)()> void OpenCast(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  std::filesystem::remove(sovrana::SvpStageFiles(scene.program)[0]);
  auto window = scene.open();
  for (auto _ : state) {
    scene.files.answers = {QString::fromStdString(scene.cast.string())};
    window->BitBtn1Click();
    QApplication::processEvents();
  }
  bench_support::ReportFileRead(state, scene.bytes);
  state.SetLabel(lineCount(*window));
}

// The four stages read back from the memos, as "Save && Close" reads them
// before writing them.
template <std::string (*Make)()> void ReadStagesBack(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  auto window = scene.open();
  std::size_t lines = 0;
  for (auto _ : state) {
    const sovrana::SvpStages stages = window->stages();
    lines = stages.raw.size();
    benchmark::DoNotOptimize(stages.raw.data());
  }
  bench_support::ReportFileRead(state, scene.bytes);
  state.SetLabel(std::to_string(lines) + " lines read");
}

// The profile the sounder correction asks for with every sentence, the file
// as the profile column: the first ask reads the column (as ReadStagesBack),
// the others, timed here, find it read (before, each ask read the column
// back as ReadStageAsOneText does).
template <std::string (*Make)()> void ProfileEachSounding(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  const auto stages = sovrana::SvpStageFiles(scene.program);
  std::filesystem::rename(stages[0], stages[3]);
  auto window = scene.open();
  std::size_t lines = window->profileLines().size();
  for (auto _ : state)
    lines = window->profileLines().size();
  state.SetLabel(std::to_string(lines) + " profile lines");
}

// As the window showed a stage before: each line decoded on its own and
// ended by a line feed, the whole text set at once.
void showAsOneText(QPlainTextEdit &memo, const sovrana::Lines &lines) {
  QString text;
  for (const std::string &line : lines) {
    text += QString::fromUtf8(line.data(), qsizetype(line.size()));
    text += QLatin1Char('\n');
  }
  memo.setPlainText(text);
}

// As the window read a stage back before: the whole plain text, split.
sovrana::Lines readAsOneText(const QPlainTextEdit &memo) {
  const QString text = memo.toPlainText();
  sovrana::Lines lines;
  if (text.isEmpty()) return lines;
  const QStringList parts = text.split(QLatin1Char('\n'));
  const qsizetype count = text.endsWith(QLatin1Char('\n')) ? parts.size() - 1 : parts.size();
  for (qsizetype i = 0; i < count; ++i)
    lines.push_back(parts[i].toStdString());
  return lines;
}

// The file read as before (no bound on a line's length) and shown in the
// window's first memo as one text.
template <std::string (*Make)()> void OpenCastAsOneText(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  std::filesystem::remove(sovrana::SvpStageFiles(scene.program)[0]);
  auto window = scene.open();
  for (auto _ : state) {
    const auto lines = sovrana::ReadTextLines(scene.cast, nullptr, sovrana::kMaxTextLines,
                                              std::numeric_limits<std::size_t>::max());
    showAsOneText(*window->mRawSVData, *lines);
    QApplication::processEvents();
  }
  bench_support::ReportFileRead(state, scene.bytes);
  state.SetLabel(std::to_string(window->mRawSVData->blockCount() - 1) + " lines shown");
}

// The first stage read back as before from a memo set as one text.
template <std::string (*Make)()> void ReadStageAsOneText(benchmark::State &state) {
  bench_support::OffscreenWidgetsApplication();
  Scene scene(Make());
  QPlainTextEdit memo;
  memo.setLineWrapMode(QPlainTextEdit::NoWrap);
  showAsOneText(memo, *sovrana::ReadTextLines(scene.cast, nullptr, sovrana::kMaxTextLines,
                                              std::numeric_limits<std::size_t>::max()));
  std::size_t lines = 0;
  for (auto _ : state) {
    const sovrana::Lines read = readAsOneText(memo);
    lines = read.size();
    benchmark::DoNotOptimize(read.data());
  }
  bench_support::ReportFileRead(state, scene.bytes);
  state.SetLabel(std::to_string(lines) + " lines read");
}

#define SVP_WINDOW_CASE(Bench, Make)                                                               \
  BENCHMARK_TEMPLATE(Bench, Make)                                                                  \
      ->Name(#Bench "/" #Make "/cold")                                                             \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(1);                                                                             \
  BENCHMARK_TEMPLATE(Bench, Make)                                                                  \
      ->Name(#Bench "/" #Make "/repeated")                                                         \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(3)
#define SVP_WINDOW_CASES(Make)                                                                     \
  SVP_WINDOW_CASE(OpenWindow, Make);                                                               \
  SVP_WINDOW_CASE(OpenCast, Make);                                                                 \
  SVP_WINDOW_CASE(ReadStagesBack, Make);                                                           \
  BENCHMARK_TEMPLATE(ProfileEachSounding, Make)                                                    \
      ->Name("ProfileEachSounding/" #Make)                                                         \
      ->Unit(benchmark::kMicrosecond)                                                              \
      ->Iterations(1000);                                                                          \
  BENCHMARK_TEMPLATE(OpenCastAsOneText, Make)                                                      \
      ->Name("OpenCastAsOneText/" #Make "/cold")                                                   \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(1);                                                                             \
  BENCHMARK_TEMPLATE(ReadStageAsOneText, Make)                                                     \
      ->Name("ReadStageAsOneText/" #Make "/cold")                                                  \
      ->Unit(benchmark::kMillisecond)                                                              \
      ->Iterations(1)
SVP_WINDOW_CASES(boundLines);
SVP_WINDOW_CASES(oneLine);
SVP_WINDOW_CASES(tinyLines);

} // namespace
