// A drawing file of 1 MB whose picture is small on disk and huge when
// drawn: a run-length picture of 16384 x 16384 pixels (1 MiB of runs, as
// many bytes as the header's size asks for at least), shown over a view of
// 1920 x 1080. Each iteration opens the file as the control does, in a
// fresh view, and draws the view twice, as a host's first paints do. The
// reference in the same run is the same file with a picture of 2048 x 2048
// (decoded whole, as every picture of a usual size is). The goal: 1 s and 300 MB at most for the
// large picture; peak_rss_MB is the process's peak, so run one case alone
// (--benchmark_filter) to read it for that case.
#include "bench/support/offscreen_application.h"
#include "bench/support/peak_memory.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_picture.h"
#include "plotra/picture/dib.h"
#include "plotra/view/cad_view.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plotra;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A run-length picture of side x side whose every row holds `runs` runs of
// 255 pixels and an end of line: rows of colour bands, the rest of each row
// colour 0.
DibPtr RunLengthPicture(std::uint32_t side, std::uint32_t runs) {
  std::vector<std::uint8_t> data;
  data.reserve(std::size_t(side) * (runs * 2 + 2) + 2);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t r = 0; r < runs; ++r)
      data.insert(data.end(), {255, std::uint8_t(1 + (r + y / 256) % 255)});
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  BitmapInfoHeader header;
  header.width = header.height = std::int32_t(side);
  header.bitCount = 8;
  header.compression = BI_RLE8;
  header.sizeImage = std::uint32_t(data.size());
  std::vector<RgbQuad> palette(256);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = RgbQuad{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
  return Dib::Make(header, palette, data);
}

// The drawing file of one picture shape over the whole view, on disk.
std::string WriteDrawing(const DibPtr &dib, const std::string &name) {
  CCadView view;
  view.transform.SetDeviceRect(kWidth, kHeight);
  view.transform.SetWorldWindow(0, 1080, 1920, 0, 0);
  view.fonts.AddDefaultFont(view.transform);
  auto *picture = new CPictShape(CadPoint{0, 1080});
  picture->p1 = CadPoint{1920, 0};
  view.drawing.pictures.Append("chart.bmp", dib);
  picture->SetPicture(kPictureStretch, "chart.bmp", dib, nullptr);
  view.drawing.AddShape(picture);
  view.drawing.IndexShape(picture, view);
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".plotra"))
          .string();
  DrawingViewState state;
  if (!WriteDrawingFile(path, DrawingTarget{view.drawing, view, state}, -1)) return {};
  return path;
}

// Opens the file in a fresh view and draws it twice.
void OpenAndDrawTwice(benchmark::State &state, std::uint32_t side, std::uint32_t runs,
                      const char *name) {
  bench_support::OffscreenApplication();
  const std::string path = WriteDrawing(RunLengthPicture(side, runs), name);
  if (path.empty()) {
    state.SkipWithError("the drawing file could not be written");
    return;
  }
  const auto fileBytes = std::size_t(std::filesystem::file_size(path));
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    auto view = std::make_unique<CCadView>();
    view->transform.SetDeviceRect(kWidth, kHeight);
    view->transform.SetWorldWindow(0, 1080, 1920, 0, 0);
    DrawingViewState viewState;
    if (!ReadDrawingFile(path, DrawingTarget{view->drawing, *view, viewState}, -1, -1, 0)) {
      state.SkipWithError("the drawing file was refused");
      break;
    }
    for (int paint = 0; paint < 2; ++paint) {
      view->RequestRedraw();
      platform::gdi::PainterDeviceContext dc(target);
      view->OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kWidth, kHeight}});
    }
    benchmark::DoNotOptimize(target.constBits());
  }
  std::filesystem::remove(path);
  bench_support::ReportFileRead(state, fileBytes);
}

// 16384 x 16384 from 1 MiB of runs: 31 runs of 255 and an end of line, 64
// bytes a row.
void BM_OpenAndDrawTwice_16384SquareRle8(benchmark::State &state) {
  OpenAndDrawTwice(state, 16384, 31, "large-picture");
}
BENCHMARK(BM_OpenAndDrawTwice_16384SquareRle8)->Unit(benchmark::kMillisecond);

// The reference: 2048 x 2048 with the same runs a row.
void BM_OpenAndDrawTwice_2048SquareRle8(benchmark::State &state) {
  OpenAndDrawTwice(state, 2048, 8, "usual-picture");
}
BENCHMARK(BM_OpenAndDrawTwice_2048SquareRle8)->Unit(benchmark::kMillisecond);

} // namespace
