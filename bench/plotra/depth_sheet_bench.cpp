// A sounding sheet opened and drawn as a surveyor opens it: a drawing file
// of 20,000 depth labels ("12.34", 2 to 32 m), written by the program, read
// into a fresh view, and the view's 1920 x 1080 picture painted once, with
// some 3,000 labels in it at about 12 pixels high. Arg(1): every label
// after a Turkish name ("Şamandıra 12.34"); Arg(2): every label turned
// along its line, at one of 120 angles (3 degrees apart), as contour and
// track labels are. Each run is one opening: to time
// a file opened once in a new process, run one case per process
// (--benchmark_filter) and compare the processes.
#include "bench/support/offscreen_application.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/text_format.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/image_export_frame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace plotra;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 200, kRows = 100;               // 20,000 labels
constexpr double kDx = 12.5, kDy = 3.5;                  // metres between labels
constexpr double kViewWidth = 500, kViewHeight = 281.25; // the part in view
constexpr double kTextHeight = 3;                        // metres: 11.5 pixels

std::string SheetPath(int kind) {
  const bool named = kind == 1;
  const char *const names[] = {"hs_depth_sheet.plt", "hs_depth_sheet_named.plt",
                               "hs_depth_sheet_turned.plt"};
  const std::string path = (std::filesystem::temp_directory_path() / names[kind]).string();
  auto view = std::make_unique<CCadView>();
  view->fonts.AddDefaultFont(view->transform);
  view->fonts.GetFont(0)->SetPointSize(kTextHeight);
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int cm = 200 + int(std::uint32_t(i) * 7919u % 3000u);
    std::string label =
        std::to_string(cm / 100) + "." + std::to_string(cm / 10 % 10) + std::to_string(cm % 10);
    if (named)
      label = "\xC5\x9E"
              "amand\xC4\xB1"
              "ra " +
              label;
    const CadPoint at{(i % kColumns) * kDx, (i / kColumns) * kDy};
    auto *text = new CTextShape(0, at, label);
    if (kind == 2) {
      text->ownFormat = TextFormat{};
      text->ownFormat->Set(0, 0, int(std::uint32_t(i) * 7u % 120u) * 30, 1);
    }
    view->drawing.AddShape(text, -1, -1, false);
  }
  DrawingViewState state;
  if (!WriteDrawingFile(path, {view->drawing, *view, state}, -1)) std::abort();
  return path;
}

void BM_OpenAndDrawDepthSheet(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const std::string path = SheetPath(int(state.range(0)));
  double readMs = 0, drawMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<CCadView>();
    DrawingViewState viewState;
    state.ResumeTiming();
    const auto start = Clock::now();
    if (!ReadDrawingFile(path, {view->drawing, *view, viewState}, -1, -1, 0))
      state.SkipWithError("the sheet did not read");
    const auto read = Clock::now();
    view->transform.SetWorldWindow(0, kViewHeight, kViewWidth, 0, 0);
    Clock::time_point drawn;
    {
      ImageExportFrame frame(*view, 1920, 1080, 0);
      benchmark::DoNotOptimize(frame.RenderOffscreen().constBits());
      drawn = Clock::now();
    }
    readMs += std::chrono::duration<double, std::milli>(read - start).count();
    drawMs += std::chrono::duration<double, std::milli>(drawn - read).count();
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  state.counters["read_ms"] = readMs / double(state.iterations());
  state.counters["draw_ms"] = drawMs / double(state.iterations());
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenAndDrawDepthSheet)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
