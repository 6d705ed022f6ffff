// Files made to ask for much work in few bytes, read as a user's file is
// read: each must be answered in time proportional to its size. The figure
// to look at is bytes_per_second (at least 50 MB/s is the goal).
#include "bench/support/offscreen_application.h"
#include "bench/support/viewed_drawing.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/tests/drawing_file_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace plotra;
using fixtures::Bytes;

struct Drawing : bench_support::ViewedDrawing {
  DrawingViewState state;
  DrawingTarget Target() { return {buf, view, state}; }
};

// Loads the file into a fresh drawing each time, as a whole drawing or, for
// a layer file, as a new layer; `prepare` may change the drawing before.
void Load(benchmark::State &state, const std::vector<std::uint8_t> &file,
          const std::function<void(Drawing &)> &prepare = {}) {
  bench_support::OffscreenApplication();
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    if (prepare) prepare(*d);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadDrawingBytes(file, d->Target(), -1, -1, 0));
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(file.size()) * state.iterations());
  state.counters["file_MB"] = double(file.size()) / 1e6;
}

// Every colour of the palette a new one.
void BM_ManyColours(benchmark::State &state) {
  Load(state, fixtures::LayerFileWithColours(std::uint32_t(state.range(0))).b);
}
BENCHMARK(BM_ManyColours)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// A palette of colours j << 18: alike in their low bits, and so in the low
// bits of any odd multiple of them (16,384 distinct, then repeated).
void BM_ColoursAlikeInLowBits(benchmark::State &state) {
  Load(state, fixtures::LayerFileWithColours(std::uint32_t(state.range(0)), 18).b);
}
BENCHMARK(BM_ColoursAlikeInLowBits)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Every font of a layer file a new one.
void BM_ManyFonts(benchmark::State &state) {
  Load(state, fixtures::LayerFileWithFonts(std::uint32_t(state.range(0))).b);
}
BENCHMARK(BM_ManyFonts)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

// A layer file of `count` texts, each in a font of a face of its own that
// is not installed ("Face 1", "Face 2", ...).
Bytes LayerFileWithFaces(std::uint32_t count) {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(count);
  for (std::uint32_t i = 0; i < count; ++i)
    fixtures::FontRecord(f, "Face " + std::to_string(i), 2.5);
  f.u32(0);
  fixtures::DefaultPalette(f);
  f.text("L").text("").u16(15).u8(1).u16(0xFFFF).u16(0xFFFF);
  fixtures::NewLayerSearchMethods(f);
  f.u16(0).u32(count).u16(0xFFFF).u16(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string label = "fix " + std::to_string(i % 400 / 10) + "." + std::to_string(i % 10);
    fixtures::Head(f, 11, 0x8B, std::int32_t(i + 1));
    f.f64(i % 1000).f64(i / 1000).f64(0).f64(0);
    f.u8(std::uint8_t(label.size() + 1)).raw(label).u8(0).u16(i).u16(0);
  }
  return f;
}

// Every text in a face of its own: the faces are not installed, and each
// name would be looked up among the system's substitutes.
void BM_ManyFaces(benchmark::State &state) {
  const auto count = std::uint32_t(state.range(0));
  const Bytes file = LayerFileWithFaces(count);
  bench_support::OffscreenApplication();
  {
    // The file reads whole: every text, each in its own font.
    Drawing d;
    const bool read = bool(ReadDrawingBytes(file.b, d.Target(), -1, -1, 0));
    const CadLayer *layer = d.buf.GetLayer(d.buf.LayerCount() - 1);
    if (!read || layer == nullptr || std::uint32_t(layer->Count()) != count ||
        std::uint32_t(d.view.fonts.Count()) < count)
      state.SkipWithError("the file does not read as made");
  }
  Load(state, file.b);
}
BENCHMARK(BM_ManyFaces)->Arg(2000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Every text of an old file asks for a font size of its own.
void BM_OldTextSizes(benchmark::State &state) {
  Load(state, fixtures::Version5FileWithTextSizes(std::uint32_t(state.range(0))).b);
}
BENCHMARK(BM_OldTextSizes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same file read into a view of one pixel per world unit: every text
// asks for a pixel height of its own, up to the largest a font can have.
void BM_OldTextSizesAtOnePixelPerUnit(benchmark::State &state) {
  Load(state, fixtures::Version5FileWithTextSizes(std::uint32_t(state.range(0))).b,
       [](Drawing &d) { d.view.transform.SetWorldWindow(0, 1080, 1920, 0, 0); });
}
BENCHMARK(BM_OldTextSizesAtOnePixelPerUnit)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A sounding sheet: texts of the drawing's font, each a depth label with
// two decimals, Arg(0) of 0.00 to 99.99 m (10,000 values), Arg(1) all
// different, Arg(2) all different and each after a Turkish name.
void BM_DepthLabels(benchmark::State &state) {
  constexpr std::uint32_t kLabels = 200000;
  const bool allDifferent = state.range(0) != 0;
  // "Şamandıra " in the file's code page (Windows-1254).
  const std::string name = state.range(0) == 2 ? "\xDE"
                                                 "amand\xFD"
                                                 "ra "
                                               : "";
  Load(state, fixtures::DrawingFileWith(
                  2, 1, 0,
                  [&](int layer, Bytes &f) {
                    if (layer == 0) return 0u;
                    for (std::uint32_t i = 0; i < kLabels; ++i) {
                      const std::uint32_t cm = allDifferent ? i : i * 7919 % 10000;
                      const std::string label = name + std::to_string(cm / 100) + "." +
                                                std::to_string(cm / 10 % 10) +
                                                std::to_string(cm % 10);
                      fixtures::Head(f, 11, 0x8B, std::int32_t(i + 1));
                      f.f64(i % 1000).f64(i / 1000).f64(0).f64(0);
                      f.u8(std::uint8_t(label.size() + 1)).raw(label).u8(0).u16(0).u16(0);
                    }
                    return kLabels;
                  },
                  [](Bytes &f) { f.u32(0); })
                  .b);
}
BENCHMARK(BM_DepthLabels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A drawing numbered by the lowest free number: every shape asks for one.
void BM_LowestFreeNumbers(benchmark::State &state) {
  const auto shapes = std::uint32_t(state.range(0));
  Load(state, fixtures::DrawingFileWith(
                  2, 1, 1,
                  [&](int layer, Bytes &f) {
                    if (layer == 0) return 0u;
                    for (std::uint32_t i = 0; i < shapes; ++i) {
                      fixtures::Head(f, 17, 17, std::int32_t(i));
                      f.f64(i).f64(i);
                    }
                    return shapes;
                  },
                  [](Bytes &f) { f.u32(0); })
                  .b);
}
BENCHMARK(BM_LowestFreeNumbers)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Many empty layers.
void BM_ManyLayers(benchmark::State &state) {
  Load(state,
       fixtures::DrawingFileWith(
           int(state.range(0)), 1, 0, [](int, Bytes &) { return 0u; }, [](Bytes &f) { f.u32(0); })
           .b);
}
BENCHMARK(BM_ManyLayers)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

// Glue links that name a connection point of a shape with 65,535 of them.
void BM_GlueLinksToACrowdedShape(benchmark::State &state) {
  const auto links = std::uint32_t(state.range(0));
  Load(state, fixtures::DrawingFileWith(
                  2, 1, 0,
                  [](int layer, Bytes &f) {
                    if (layer == 0) return 0u;
                    fixtures::PointWithStickyPoints(f, 1, 65535, 0);
                    fixtures::PointWithStickyPoints(f, 2, 0, 1);
                    return 2u;
                  },
                  [&](Bytes &f) {
                    f.u32(links);
                    for (std::uint32_t i = 0; i < links; ++i)
                      f.i32(2).u16(1).i32(1).u16(65535);
                  })
                  .b);
}
BENCHMARK(BM_GlueLinksToACrowdedShape)->Arg(2000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// One connection point glued to every other shape's.
void BM_OnePointGluedToAll(benchmark::State &state) {
  const auto shapes = std::uint32_t(state.range(0));
  Load(state, fixtures::DrawingFileWith(
                  2, 1, 0,
                  [&](int layer, Bytes &f) {
                    if (layer == 0) return 0u;
                    fixtures::PointWithStickyPoints(f, 0, 0, 1);
                    for (std::uint32_t i = 1; i <= shapes; ++i)
                      fixtures::PointWithStickyPoints(f, std::int32_t(i), 1, 0);
                    return shapes + 1;
                  },
                  [&](Bytes &f) {
                    f.u32(shapes);
                    for (std::uint32_t i = 1; i <= shapes; ++i)
                      f.i32(0).u16(1).i32(std::int32_t(i)).u16(1);
                  })
                  .b);
}
BENCHMARK(BM_OnePointGluedToAll)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
