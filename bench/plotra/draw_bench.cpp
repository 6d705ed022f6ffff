// Drawing 100,000 line shapes into a 1920 x 1080 image through the device
// context, as the view's off-screen bitmap is painted.
#include "bench/support/offscreen_application.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace plotra;

// Times how fast a device context draws short lines into an image. The lines are built once,
// before the timed loop; each pass then clears the image, opens a new context on it, sets the
// default style once and draws the lines one after another.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 100000;

void BM_DrawLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  ShapeView view;
  view.transform.SetDeviceRect(kWidth, kHeight);
  view.transform.SetWorldWindow(0, 1000, 2000, 0, 0); // a 2 km sheet
  // The fixed seed gives the same lines on each run with the same standard library, so timings can
  // be compared.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(0, 2000), y(0, 1000), d(-40, 40);
  std::vector<std::unique_ptr<CRectShape>> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const CadPoint a{x(rng), y(rng)};
    auto line = std::make_unique<CRectShape>(a);
    line->SetType(kTypeLine, false);
    line->p1 = {a.x + d(rng), a.y + d(rng)};
    lines.push_back(std::move(line));
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const DeviceRect clip{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    image.fill(Qt::white);
    platform::gdi::PainterDeviceContext dc(image);
    view.ApplyStyle(dc, view.defaultStyle);
    for (const auto &line : lines)
      line->Draw(dc, clip, view, false);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  // The counter scales by the iterations: 100,000 lines in passes of 50 ms show as 2,000,000 per
  // second.
  state.counters["shapes_per_s"] =
      benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);

} // namespace
