// Saving and loading a drawing of 1,000,000 line shapes in the native
// drawing file: encoding, writing through the temporary file, reading and
// rebuilding the drawing (numbers, spatial index).
#include "bench/support/offscreen_application.h"
#include "bench/support/viewed_drawing.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace plotra;

constexpr int kLines = 1000000;

struct Drawing : bench_support::ViewedDrawing {
  DrawingViewState state;
  DrawingTarget Target() { return {buf, view, state}; }
};

void FillLines(Drawing &d) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(0, 100000), dd(-50, 50);
  for (int i = 0; i < kLines; ++i) {
    const CadPoint a{x(rng), x(rng)};
    auto *line = new CRectShape(a);
    line->SetType(kTypeLine, false);
    line->p1 = {a.x + dd(rng), a.y + dd(rng)};
    d.buf.AddShape(line, 1, -1, false);
    d.buf.IndexShape(line, d.view);
  }
}

std::string TempPath() {
  return (std::filesystem::temp_directory_path() /
          ("plotra_bench_" + std::to_string(::getpid()) + ".plt"))
      .string();
}

void BM_SaveMillionLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  Drawing d;
  FillLines(d);
  const std::string path = TempPath();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    if (!WriteDrawingFile(path, d.Target(), -1)) state.SkipWithError("save failed");
    bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
  state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SaveMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadMillionLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const std::string path = TempPath();
  std::uintmax_t bytes = 0;
  {
    Drawing d;
    FillLines(d);
    if (!WriteDrawingFile(path, d.Target(), -1)) state.SkipWithError("save failed");
    bytes = std::filesystem::file_size(path);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    if (!ReadDrawingFile(path, d->Target(), -1, -1, 0)) state.SkipWithError("load failed");
    state.PauseTiming();
    if (d->buf.RegisteredCount() != std::size_t(kLines)) state.SkipWithError("shapes lost");
    d.reset(); // freeing a million shapes is not part of loading
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_LoadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
