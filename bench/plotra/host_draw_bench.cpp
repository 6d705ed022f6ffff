// A host drawing a survey's worth of lines: 100,000 lines added, the view
// zoomed to their extents and rendered once, 1920 x 1080. Measured twice:
// through the control's IPlotra function table (DrawLine, WorldExtents), as
// a compiled host calls it, and through the view operations those members
// call, so that the difference is what the automation layer costs.
#include "bench/support/offscreen_application.h"
#include "bench/support/plotra_host.h"
#include "plotra/control/plotra_control.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace plotra;

constexpr int kLines = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Segment {
  double x1, y1, x2, y2;
};

// Short lines scattered over a 2 km x 1 km sheet, the same every run.
const std::vector<Segment> &Segments() {
  static const std::vector<Segment> segments = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0, 2000), y(0, 1000), d(-40, 40);
    std::vector<Segment> out;
    out.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
      const double x1 = x(rng), y1 = y(rng);
      out.push_back({x1, y1, x1 + d(rng), y1 + d(rng)});
    }
    return out;
  }();
  return segments;
}

struct Control : bench_support::PlotraHost {
  Control() : PlotraHost(kWidth, kHeight, u"Lines") {}
};

// Phase 0 adds the lines only; phase 1 adds them, zooms and renders.
void Report(benchmark::State &state, int phase) {
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["calls_per_s"] =
      benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(phase == 0 ? "add" : "add, extents, render");
}

void BM_HostDrawLine(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const bool render = state.range(0) == 1;
  const std::vector<Segment> &segments = Segments();
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Control>();
    state.ResumeTiming();
    LONG number = 0;
    for (const Segment &s : segments)
      c->plotra->DrawLine(s.x1, s.y1, s.x2, s.y2, c->layer, &number);
    benchmark::DoNotOptimize(number);
    if (render) {
      c->plotra->WorldExtents();
      auto dib = c->control->View().RenderToDib(kWidth, kHeight, 24);
      benchmark::DoNotOptimize(dib.get());
    }
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  Report(state, int(state.range(0)));
}
BENCHMARK(BM_HostDrawLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ViewDrawLine(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const bool render = state.range(0) == 1;
  const std::vector<Segment> &segments = Segments();
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Control>();
    CCadView &view = c->control->View();
    state.ResumeTiming();
    std::int32_t number = 0;
    for (const Segment &s : segments)
      number = DrawLine(view, s.x1, s.y1, s.x2, s.y2, c->layer);
    benchmark::DoNotOptimize(number);
    if (render) {
      ZoomExtents(view);
      RemeasureTextShapes(view);
      auto dib = view.RenderToDib(kWidth, kHeight, 24);
      benchmark::DoNotOptimize(dib.get());
    }
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  Report(state, int(state.range(0)));
}
BENCHMARK(BM_ViewDrawLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
