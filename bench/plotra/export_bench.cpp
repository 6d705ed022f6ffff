// Exporting a 3840 x 2160 view of a drawing of 100,000 shapes as PNG and
// GIF: the whole export as the view runs it (render, convert, encode,
// write the file), and its steps one by one.
#include "bench/support/offscreen_application.h"
#include "plotra/document/shape_rect.h"
#include "plotra/export/compress_gif.h"
#include "plotra/export/image_export.h"
#include "plotra/picture/dib_image.h"
#include "plotra/picture/dib_palette.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/image_export_frame.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

using namespace plotra;

// Times a raster export as a whole and in parts, so that a slow one can be traced to painting,
// colour conversion, encoding or writing. The cases share one view of a random drawing, built at
// the first call; the single steps after painting work on a picture or buffers rendered from it
// once and kept. All of these are fetched before the timed loop, so building them is not counted.
// PNG goes from the frame through header and pixel bytes to a job, GIF through an 8-bit DIB.
constexpr std::int16_t kWidth = 3840;
constexpr std::int16_t kHeight = 2160;
constexpr int kShapes = 100000;

// Lines, filled rectangles and filled ellipses in six styles scattered over
// a sheet of 2 km x 1.125 km that fills the view.
CCadView &View() {
  static std::unique_ptr<CCadView> view = [] {
    bench_support::OffscreenApplication();
    auto v = std::make_unique<CCadView>();
    v->transform.SetDeviceRect(kWidth, kHeight);
    // The sheet has the picture's proportions: 3840 / 2000 and 2160 / 1125 both give 1.92 pixels
    // per metre.
    v->transform.SetWorldWindow(0, 1125, 2000, 0, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0, 2000), y(0, 1125), d(2, 30);
    std::uniform_int_distribution<int> kind(0, 9), style(0, 5);
    const int pens[] = {0, 16, 18, 12, 20, 2}, brushes[] = {22, 17, 19, 13, 21, 3};
    for (int i = 0; i < kShapes; ++i) {
      const double x0 = x(rng), y0 = y(rng);
      auto *s = new CRectShape(CadPoint{x0, y0});
      // Values in braces are drawn from left to right, so with the fixed seed the order of the
      // random numbers, and so the drawing, stays the same.
      s->p1 = CadPoint{x0 + d(rng), y0 + d(rng)};
      // Of the ten equally likely values, 0 to 5 give a line, 6 and 7 a rectangle, 8 and 9 an
      // ellipse: about 60, 20 and 20 percent.
      const int k = kind(rng);
      s->SetType(k < 6 ? kTypeLine : k < 8 ? kTypeRectangle : kTypeTwoPointEllipse, true);
      PackedStyle ps;
      // One index picks both colours, so the two tables must stay equally long and in step: style
      // 3 is pen 12 with brush 13. Lines take the pen alone.
      const int st = style(rng);
      ps.SetPenColor(pens[st]);
      if (k >= 6) ps.SetBrush(brushes[st], 0, 1, -1);
      s->SetOwnStyle(PackedStyle(ps));
      v->drawing.AddShape(s);
      v->drawing.IndexShape(s, *v);
    }
    return v;
  }();
  return *view;
}

// Processor time of the whole process (every thread), in milliseconds: with
// the work spread over cores, the wall time alone says little on a busy
// machine.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Seconds and microseconds are both brought to milliseconds, user and system time together: 1 s
  // and 250,000 microseconds make 1250.
  return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
         (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

std::string OutputPath(const char *name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The rendered view, as the raster exports get it.
const QImage &Rendered() {
  static const QImage image = [] {
    ImageExportFrame frame(View(), kWidth, kHeight, 0);
    // The deep copy keeps the pixels after the frame is destroyed at the end of this lambda.
    return frame.RenderOffscreen().copy();
  }();
  return image;
}

// Argument: the bands the view is painted in, 0 for as many as the export
// takes (on every core), 1 for a paint on one thread.
void BM_RenderView(benchmark::State &state) {
  CCadView &view = View();
  // Read after the view exists, so that building the shapes does not count as painting. The
  // difference is divided by the iterations, and can exceed the wall time when several threads
  // paint.
  const double cpu = ProcessCpuMs();
  for (auto _ : state) {
    ImageExportFrame frame(view, kWidth, kHeight, 0);
    view.paintBands = std::uint16_t(state.range(0));
    benchmark::DoNotOptimize(frame.RenderOffscreen().constBits());
  }
  state.counters["cpu_ms_all_threads"] = (ProcessCpuMs() - cpu) / double(state.iterations());
}
BENCHMARK(BM_RenderView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- PNG ----

void BM_PngExportWhole(benchmark::State &state) {
  CCadView &view = View();
  const std::string path = OutputPath("plotra-bench.png");
  const double cpu = ProcessCpuMs();
  for (auto _ : state) {
    ImageExportFrame frame(view, kWidth, kHeight, 0, 0);
    const QImage &picture = frame.RenderAsShown();
    const std::vector<std::uint8_t> info = ImageDibInfo(picture);
    // The pixels are passed as a span and not copied, so the picture, and the frame it comes from,
    // must live until the file is written.
    if (!WritePngFile(path, MakeViewPngJob(info, ImageDibBits(picture), 6)))
      state.SkipWithError("not written");
  }
  state.counters["cpu_ms_all_threads"] = (ProcessCpuMs() - cpu) / double(state.iterations());
  // The size has to be taken before the file is removed.
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_PngExportWhole)->Unit(benchmark::kMillisecond);

struct SectionParts {
  std::vector<std::uint8_t> info, bits;
};

const SectionParts &Section() {
  static const SectionParts parts = [] {
    ImageExportFrame frame(View(), kWidth, kHeight, 0, 0);
    const QImage &picture = frame.RenderAsShown();
    const std::span<const std::uint8_t> bits = ImageDibBits(picture);
    // The span points into the picture, so its bytes are copied into a vector before the frame
    // goes.
    return SectionParts{ImageDibInfo(picture), {bits.begin(), bits.end()}};
  }();
  return parts;
}

void BM_PngEncodeToMemory(benchmark::State &state) {
  const SectionParts &s = Section();
  std::size_t size = 0;
  const double cpu = ProcessCpuMs();
  for (auto _ : state) {
    const auto png = EncodePng(MakeViewPngJob(s.info, s.bits, int(state.range(0))));
    // An encoding that fails shows as 0 in the bytes counter.
    size = png ? png->size() : 0;
  }
  state.counters["bytes"] = double(size);
  state.counters["cpu_ms_all_threads"] = (ProcessCpuMs() - cpu) / double(state.iterations());
}
// 6 is the value the whole export passes, so that run is the one to compare with it.
BENCHMARK(BM_PngEncodeToMemory)->Arg(6)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

// Encodes and writes in each pass; the time beyond that of encoding to memory with 6 is the file's
// share.
void BM_PngWriteFile(benchmark::State &state) {
  const SectionParts &s = Section();
  const std::string path = OutputPath("plotra-bench.png");
  for (auto _ : state)
    if (!WritePngFile(path, MakeViewPngJob(s.info, s.bits, 6))) state.SkipWithError("not written");
  std::filesystem::remove(path);
}
BENCHMARK(BM_PngWriteFile)->Unit(benchmark::kMillisecond);

// ---- GIF ----

void BM_GifExportWhole(benchmark::State &state) {
  CCadView &view = View();
  const std::string path = OutputPath("plotra-bench.gif");
  for (auto _ : state) {
    ImageExportFrame frame(view, kWidth, kHeight, 0);
    // Eight bits a pixel leave at most 256 colours, so the rendered picture is reduced here before
    // the GIF is written.
    const DibPtr dib = BitmapToDib(frame.RenderOffscreen(), 8, BI_RGB);
    if (!dib || !WriteGifFile(path, *dib)) state.SkipWithError("not written");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_GifExportWhole)->Unit(benchmark::kMillisecond);

// The DIB made in each pass is also freed within it, so the time includes its release.
void BM_GifQuantise(benchmark::State &state) {
  const QImage &image = Rendered();
  for (auto _ : state)
    benchmark::DoNotOptimize(BitmapToDib(image, 8, BI_RGB));
}
BENCHMARK(BM_GifQuantise)->Unit(benchmark::kMillisecond);

void BM_GifEncodeToMemory(benchmark::State &state) {
  const DibPtr dib = BitmapToDib(Rendered(), 8, BI_RGB);
  // The palette is made once, outside the timing, and lent to each compressor as a plain pointer,
  // so it must outlive the loop.
  const PalettePtr palette = CreateDibPalette(*dib);
  std::size_t size = 0;
  for (auto _ : state) {
    CompressGIF gif("", *dib, palette.get());
    // A new sink for each pass keeps the size that of one GIF, not a running total.
    MemorySink sink;
    if (!gif.CompressTo(sink)) state.SkipWithError("not encoded");
    size = sink.Bytes().size();
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_GifEncodeToMemory)->Unit(benchmark::kMillisecond);

} // namespace
