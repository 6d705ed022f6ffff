// Reading hostile BMP and cursor files: each must be answered in time in
// proportion to its size (at least 50 MB/s) and in memory in proportion to
// what it really holds. Every case reads the file as the control does and
// decodes whatever is accepted, as drawing it would. bytes_per_second is
// the file's size over the time; peak_rss_MB is the process's peak so far
// (run one case alone, with --benchmark_filter, to read it for that case).
#include "bmp_file_builder.h"
#include "cursor_file_builder.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/byte_order.h"
#include "plotra/picture/cursor_file.h"
#include "plotra/picture/rle.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace {

using namespace plotra;

using bench_support::BmpFile;

// Reads bytes in place, so that making the stream costs nothing.
class MemoryStream : public std::streambuf {
public:
  explicit MemoryStream(const std::string &bytes) {
    char *begin = const_cast<char *>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

void Report(benchmark::State &state, std::size_t fileBytes) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fileBytes));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = double(fileBytes) / 1e6;
}

// Reads a file image as the drawing file does, and draws what is accepted.
void ReadAndDecode(benchmark::State &state, const std::vector<std::uint8_t> &file) {
  for (auto _ : state) {
    const DibPtr dib = ReadBmpFileImage(file);
    if (dib) benchmark::DoNotOptimize(dib->Image().constBits());
    benchmark::DoNotOptimize(dib.get());
  }
  Report(state, file.size());
}

// 32 MiB of runs of 255 pixels in a 64 x 64 picture, never a line end:
// nearly all of them lie far past the right edge.
void BM_RleRunsFarPastThePicture(benchmark::State &state) {
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < (std::size_t(32) << 20) / 2; ++i)
    data.insert(data.end(), {255, std::uint8_t(i)});
  ReadAndDecode(state, BmpFile(64, 64, 8, BI_RLE8, 256, data));
}
BENCHMARK(BM_RleRunsFarPastThePicture)->Unit(benchmark::kMillisecond);

// A picture of 16384 x 16384 (the largest number of pixels a picture may
// have) claimed by 4 bytes of run-length data that end it at once.
void BM_RleClaimingTheLargestPicture(benchmark::State &state) {
  ReadAndDecode(state, BmpFile(16384, 16384, 8, BI_RLE8, 256, {0, 0, 0, 1}));
}
BENCHMARK(BM_RleClaimingTheLargestPicture)->Unit(benchmark::kMillisecond);

// A 65535 x 65535 picture at 24 bits in a file of 118 bytes.
void BM_HeaderClaiming65535Square(benchmark::State &state) {
  ReadAndDecode(state, BmpFile(65535, 65535, 24, BI_RGB, 0, std::vector<std::uint8_t>(64)));
}
BENCHMARK(BM_HeaderClaiming65535Square)->Unit(benchmark::kMicrosecond);

// A small picture read from a stream that goes on for 256 MiB after it, as
// a picture file named by a device or with junk appended does.
void BM_StreamGoingOnAfterThePicture(benchmark::State &state) {
  std::string bytes;
  {
    const std::vector<std::uint8_t> file =
        BmpFile(16, 16, 24, BI_RGB, 0, std::vector<std::uint8_t>(16 * 48, 0x7F));
    bytes.assign(file.begin(), file.end());
  }
  bytes.resize(std::size_t(256) << 20, '\0');
  for (auto _ : state) {
    MemoryStream buffer(bytes);
    std::istream in(&buffer);
    benchmark::DoNotOptimize(ReadBmpFileToDib(in, false).get());
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_StreamGoingOnAfterThePicture)->Unit(benchmark::kMillisecond);

// A real picture for comparison: 4096 x 4096 at 8 bits (16 MiB) read from a
// stream, and (argument 1) decoded as drawing it does.
void BM_Real8BitPictureFromAStream(benchmark::State &state) {
  std::vector<std::uint8_t> pixels(std::size_t(4096) * 4096);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint8_t(i * 7 / 4096);
  const std::vector<std::uint8_t> file = BmpFile(4096, 4096, 8, BI_RGB, 256, pixels);
  const std::string bytes(file.begin(), file.end());
  for (auto _ : state) {
    MemoryStream buffer(bytes);
    std::istream in(&buffer);
    const DibPtr dib = ReadBmpFileToDib(in, false);
    if (dib && state.range(0) != 0) benchmark::DoNotOptimize(dib->Image().constBits());
    benchmark::DoNotOptimize(dib.get());
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_Real8BitPictureFromAStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A real run-length picture for comparison: 4096 x 4096 of short runs as
// our encoder writes them, decoded.
void BM_RealRle8Picture(benchmark::State &state) {
  std::vector<std::uint8_t> indices(std::size_t(4096) * 4096);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = std::uint8_t((i / 5) % 7);
  ReadAndDecode(state, BmpFile(4096, 4096, 8, BI_RLE8, 256, EncodeRle8(indices, 4096, 4096)));
}
BENCHMARK(BM_RealRle8Picture)->Unit(benchmark::kMillisecond);

// A cursor file of 100 bytes whose PNG image claims 8000 x 8000 pixels.
void BM_CursorPngClaiming8000Square(benchmark::State &state) {
  const std::vector<std::uint8_t> file = testing::CursorOf(testing::PngClaiming(8000, 8000));
  for (auto _ : state)
    benchmark::DoNotOptimize(ParseCursorFile(file).has_value());
  Report(state, file.size());
}
BENCHMARK(BM_CursorPngClaiming8000Square)->Unit(benchmark::kMillisecond);

} // namespace
