// Hostile BMP and cursor files in the shapes the other picture benchmark
// leaves out: a cursor file of 50 MB and a cursor "file" that never ends (a
// device), read from their paths; a cursor directory claiming 65535 images;
// a run-length picture at 4 bits whose runs go far past the picture; a
// header claiming a colour table of 2^31 entries; and a real 50 MB picture
// read whole, stored top row first. Each must be answered in time in
// proportion to its size and in memory in proportion to what it holds.
#include "bench/support/peak_memory.h"
#include "bmp_file_builder.h"
#include "cursor_file_builder.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/cursor_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plotra;

using bench_support::BmpFile;

void ReadAndDecode(benchmark::State &state, const std::vector<std::uint8_t> &file) {
  for (auto _ : state) {
    const DibPtr dib = ReadBmpFileImage(file);
    if (dib) benchmark::DoNotOptimize(dib->Image().constBits());
    state.SetLabel(dib ? "read" : "refused");
  }
  bench_support::ReportFileRead(state, file.size());
}

void ReadCursorPath(benchmark::State &state, const std::string &path, std::size_t bytes) {
  for (auto _ : state) {
    std::string error;
    const auto cursor = ReadCursorFile(path, &error);
    state.SetLabel(cursor ? "read" : error.substr(0, 50));
  }
  bench_support::ReportFileRead(state, bytes);
}

// A small cursor followed by 50 MB of junk, read from its path.
void BM_CursorFileOf50MB(benchmark::State &state) {
  std::vector<std::uint8_t> file = testing::SmallCursor();
  file.resize(50'000'000, 0x5A);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("hs_cursor_bench_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
  ReadCursorPath(state, path.string(), std::min(file.size(), kMaxCursorFileBytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_CursorFileOf50MB)->Unit(benchmark::kMillisecond);

// A cursor path naming a device that never ends.
void BM_CursorFromADevice(benchmark::State &state) {
  ReadCursorPath(state, "/dev/zero", kMaxCursorFileBytes);
}
BENCHMARK(BM_CursorFromADevice)->Unit(benchmark::kMillisecond);

// A directory claiming 65535 images, the first of them a real one: the
// first image is read.
void BM_CursorDirectoryClaiming65535Images(benchmark::State &state) {
  std::vector<std::uint8_t> file = testing::SmallCursor();
  file[4] = 0xFF;
  file[5] = 0xFF;
  for (auto _ : state) {
    std::string error;
    const auto cursor = ParseCursorFile(file, &error);
    benchmark::DoNotOptimize(cursor.has_value());
    if (!cursor) {
      state.SkipWithError(("the first image was refused: " + error).c_str());
      break;
    }
    state.SetLabel("first image read");
  }
  bench_support::ReportFileRead(state, file.size());
}
BENCHMARK(BM_CursorDirectoryClaiming65535Images)->Unit(benchmark::kMicrosecond);

// 32 MiB of 4-bit runs of 255 pixels in a 64 x 64 picture, never a line
// end.
void BM_Rle4RunsFarPastThePicture(benchmark::State &state) {
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < (std::size_t(32) << 20) / 2; ++i)
    data.insert(data.end(), {255, std::uint8_t(i)});
  ReadAndDecode(state, BmpFile(64, 64, 4, BI_RLE4, 16, data));
}
BENCHMARK(BM_Rle4RunsFarPastThePicture)->Unit(benchmark::kMillisecond);

// An 8-bit picture whose header claims 2^31 colours, with 256 written.
void BM_ColourTableClaiming2To31Entries(benchmark::State &state) {
  ReadAndDecode(
      state, BmpFile(16, 16, 8, BI_RGB, 256, std::vector<std::uint8_t>(16 * 16, 1), 0x80000000u));
}
BENCHMARK(BM_ColourTableClaiming2To31Entries)->Unit(benchmark::kMicrosecond);

// A real 24-bit picture of 50 MB (4096 x 4069), top row first, decoded
// whole.
void BM_Real50MBPictureTopRowFirst(benchmark::State &state) {
  std::vector<std::uint8_t> pixels(std::size_t(4096) * 3 * 4069);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint8_t(i * 13 / 4096);
  const std::vector<std::uint8_t> file = BmpFile(4096, -4069, 24, BI_RGB, 0, pixels);
  for (auto _ : state) {
    const DibPtr dib = ReadBmpFileImage(file);
    if (!dib || dib->Image().width() != 4096 || dib->Image().height() != 4069) {
      state.SkipWithError(dib ? "the picture was read at another size" : "the picture was refused");
      break;
    }
    benchmark::DoNotOptimize(dib->Image().constBits());
    state.SetLabel("read, 4096 x 4069");
  }
  bench_support::ReportFileRead(state, file.size());
}
BENCHMARK(BM_Real50MBPictureTopRowFirst)->Unit(benchmark::kMillisecond);

} // namespace
