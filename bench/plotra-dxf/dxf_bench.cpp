// Reading and importing a DXF file of 100,000 LINE entities into a drawing
// (parse model, layers, shapes, numbers, spatial index) and writing such a
// drawing as DXF (through the temporary file, synced and renamed). The
// same file read by ezdxf (Debian's python3-ezdxf), timed inside Python,
// gives the comparison: ezdxf_over_plotra is ezdxf's time over ours.
#include "bench/support/file_opened_once.h"
#include "bench/support/offscreen_application.h"
#include "bench/support/viewed_drawing.h"
#include "bench_folder.h"
#include "platform/io/whole_file.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace plotra;

constexpr int kLines = 100000;

struct Drawing : bench_support::ViewedDrawing {
  DxfDrawing Target() { return {buf, view}; }
};

std::unique_ptr<Drawing> LineDrawing() {
  auto d = std::make_unique<Drawing>();
  d->buf.GetLayer(1)->name = "Soundings";
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, 100000), dd(-50, 50);
  for (int i = 0; i < kLines; ++i) {
    const CadPoint a{x(rng), x(rng)};
    auto *line = new CRectShape(a);
    line->SetType(kTypeLine, false);
    line->p1 = {a.x + dd(rng), a.y + dd(rng)};
    d->buf.AddShape(line, 1, -1, false);
  }
  return d;
}

const std::string &FilePath() {
  static const std::string path = [] {
    bench_support::OffscreenApplication();
    const std::string p = dxf_bench::Folder() + "/lines.dxf";
    if (!SaveDxfFile(p, LineDrawing()->Target())) std::abort();
    return p;
  }();
  return path;
}

double ourReadSeconds = 0;

void BM_ReadAndImport(benchmark::State &state) {
  const std::string &path = FilePath();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    DxfImportReport report;
    if (!LoadDxfFile(path, d->Target(), {}, &report) || report.shapes != kLines)
      state.SkipWithError("the file did not load");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  ourReadSeconds = total / double(state.iterations());
  state.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadAndImport)->Unit(benchmark::kMillisecond)->MinTime(2);

// A file read and imported once, as a surveyor opens one: run one case per
// process to time it.
void ReadAndImportOnce(benchmark::State &state, const std::string &path) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    DxfImportReport report;
    if (!LoadDxfFile(path, d->Target(), {}, &report)) state.SkipWithError("the file did not load");
    state.PauseTiming();
    state.counters["shapes"] = double(report.shapes);
    d.reset();
    state.ResumeTiming();
  }
}

// A real file of another program (../shared/testdata/dxf).
void BM_RealFileReadAndImport(benchmark::State &state, const char *name) {
  const std::string path = std::string(HS_SHARED_DIR) + "/testdata/dxf/" + name;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("no " + path).c_str());
    return;
  }
  bench_support::OffscreenApplication();
  ReadAndImportOnce(state, path);
}
BENCHMARK_CAPTURE(BM_RealFileReadAndImport, ascii_r12, "ASCII_R12.dxf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_RealFileReadAndImport, polylines, "POLI-ALL210_12.DXF")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_RealFileReadAndImport, dxflib, "cc_dxflib.dxf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The file of 100,000 lines, written before the process began: HS_BENCH_DXF
// names it (a first run writes it when it is absent).
void BM_ReadAndImportOnceInANewProcess(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const std::string path = bench_support::FileOpenedOnce(
      "HS_BENCH_DXF", [](const std::string &p) { return SaveDxfFile(p, LineDrawing()->Target()); });
  if (path.empty()) {
    state.SkipWithError("HS_BENCH_DXF names no file there was to open");
    return;
  }
  ReadAndImportOnce(state, path);
}
BENCHMARK(BM_ReadAndImportOnceInANewProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reading alone: the file's bytes into the parse model.
void BM_ReadModelOnly(benchmark::State &state) {
  const std::string &path = FilePath();
  const auto bytes = platform::io::ReadWholeFile(path);
  const std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
  for (auto _ : state) {
    DxfConverter converter;
    const DxfModel model = ReadDxfModel(text, converter);
    if (model.entities.size() != std::size_t(kLines)) state.SkipWithError("wrong entity count");
  }
}
BENCHMARK(BM_ReadModelOnly)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_Write(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const auto d = LineDrawing();
  const std::string path = dxf_bench::Folder() + "/written.dxf";
  for (auto _ : state) {
    if (!SaveDxfFile(path, d->Target())) state.SkipWithError("the file was not written");
  }
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->MinTime(2);

// The encoding alone (EncodeDxf, the whole text in one string), without the
// durable replacement of the file: what BM_Write takes beyond it is at most
// the write, the sync and the rename.
void BM_EncodeOnly(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const auto d = LineDrawing();
  for (auto _ : state) {
    const std::string text = EncodeDxf(d->Target());
    if (text.empty()) state.SkipWithError("nothing was encoded");
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2);

// ezdxf's readfile of the same file, timed inside Python (without the
// interpreter's start).
void BM_EzdxfRead(benchmark::State &state) {
  const std::string &path = FilePath();
  const std::string command = std::string("/usr/bin/python3 -c 'import sys, time, ezdxf; "
                                          "t = time.perf_counter(); ezdxf.readfile(sys.argv[1]); "
                                          "print(time.perf_counter() - t)' '") +
                              path + "'";
  for (auto _ : state) {
    FILE *pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe != nullptr) pclose(pipe);
    if (seconds < 0) {
      state.SkipWithError("ezdxf could not read the file (python3-ezdxf missing?)");
      break;
    }
    state.SetIterationTime(seconds);
    if (ourReadSeconds > 0) state.counters["ezdxf_over_plotra"] = seconds / ourReadSeconds;
  }
}
BENCHMARK(BM_EzdxfRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
