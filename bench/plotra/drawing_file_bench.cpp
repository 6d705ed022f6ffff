// Saving and loading a drawing of 1,000,000 line shapes in the native
// drawing file: encoding, writing through the temporary file, reading and
// rebuilding the drawing (numbers, spatial index). The parts are measured
// apart as well: the encoding and the rebuilding in memory, and the disk's
// share, the atomic replacement of a file of that size (written, synced,
// renamed) against a plain write of it, and reading it whole. Closing such
// a drawing is measured too.
#include "bench/support/file_opened_once.h"
#include "bench/support/offscreen_application.h"
#include "bench/support/viewed_drawing.h"
#include "platform/io/whole_file.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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

// The drawing file of 1,000,000 lines opened once in a new process, then
// saved and closed, as a surveyor meets them. HS_BENCH_DRAWING names the
// file (a first run writes it when it is absent); HS_BENCH_SAVED_AS names
// where the save goes, kept so that two builds' saves can be compared. The
// time is the load's; save_ms and close_ms are counters.
void BM_DrawingOpenedOnceThenSavedAndClosed(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const std::string path =
      bench_support::FileOpenedOnce("HS_BENCH_DRAWING", [](const std::string &p) {
        Drawing d;
        FillLines(d);
        return bool(WriteDrawingFile(p, d.Target(), -1));
      });
  if (path.empty()) {
    state.SkipWithError("HS_BENCH_DRAWING names no drawing there was to open");
    return;
  }
  const char *savedAs = std::getenv("HS_BENCH_SAVED_AS");
  const std::string savePath = savedAs != nullptr && *savedAs != '\0' ? savedAs : TempPath();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  double saveMs = 0, closeMs = 0;
  for (auto _ : state) {
    auto d = std::make_unique<Drawing>();
    const auto t0 = Clock::now();
    const bool loaded = bool(ReadDrawingFile(path, d->Target(), -1, -1, 0));
    const auto t1 = Clock::now();
    if (!loaded || d->buf.RegisteredCount() != std::size_t(kLines))
      state.SkipWithError("load failed");
    const bool saved = bool(WriteDrawingFile(savePath, d->Target(), -1));
    const auto t2 = Clock::now();
    if (!saved) state.SkipWithError("save failed");
    d.reset();
    const auto t3 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    saveMs += ms(t2 - t1);
    closeMs += ms(t3 - t2);
  }
  if (savedAs == nullptr || *savedAs == '\0') std::filesystem::remove(savePath);
  state.counters["save_ms"] = saveMs / double(state.iterations());
  state.counters["close_ms"] = closeMs / double(state.iterations());
}
BENCHMARK(BM_DrawingOpenedOnceThenSavedAndClosed)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Closing a drawing of 1,000,000 line shapes: the shapes, their index and
// their numbers freed.
void BM_FreeMillionLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    FillLines(*d);
    state.ResumeTiming();
    d.reset();
  }
  state.SetItemsProcessed(std::int64_t(kLines) * state.iterations());
}
BENCHMARK(BM_FreeMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EncodeMillionLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  Drawing d;
  FillLines(d);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto encoded = EncodeDrawingFile(d.Target(), -1);
    if (!encoded) state.SkipWithError("encode failed");
    bytes = encoded ? encoded->size() : 0;
  }
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_EncodeMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadBytesMillionLines(benchmark::State &state) {
  bench_support::OffscreenApplication();
  std::vector<std::uint8_t> bytes;
  {
    Drawing d;
    FillLines(d);
    bytes = EncodeDrawingFile(d.Target(), -1).value_or(std::vector<std::uint8_t>{});
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    if (!ReadDrawingBytes(bytes, d->Target(), -1, -1, 0)) state.SkipWithError("load failed");
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ReadBytesMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The disk's share: 70 MB through the atomic replacement, and the same
// bytes written plainly (left to the page cache, no sync): the difference
// is what the sync costs on this disk.
constexpr std::size_t kFileBytes = 70 * 1000 * 1000;

void BM_ReplaceFile70MB(benchmark::State &state) {
  const std::vector<std::uint8_t> bytes(kFileBytes, 0x5A);
  const std::string path = TempPath();
  for (auto _ : state)
    if (!platform::io::ReplaceFile(path, bytes)) state.SkipWithError("replace failed");
  std::filesystem::remove(path);
  state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ReplaceFile70MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainWrite70MB(benchmark::State &state) {
  const std::vector<std::uint8_t> bytes(kFileBytes, 0x5A);
  const std::string path = TempPath();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    if (fd < 0 || done != bytes.size()) state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_PlainWrite70MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadWholeFile70MB(benchmark::State &state) {
  const std::vector<std::uint8_t> bytes(kFileBytes, 0x5A);
  const std::string path = TempPath();
  if (!platform::io::ReplaceFile(path, bytes)) state.SkipWithError("write failed");
  for (auto _ : state)
    if (!platform::io::ReadWholeFile(path)) state.SkipWithError("read failed");
  std::filesystem::remove(path);
  state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ReadWholeFile70MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
