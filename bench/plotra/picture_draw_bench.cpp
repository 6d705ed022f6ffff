// Drawing files and picture files small on disk and large when drawn,
// opened as the control opens them, each in a fresh view, and drawn twice in
// a view of 1920 x 1080, as a host's first paints are:
// - a 1 MB drawing whose run-length picture claims 16384 x 16384 (1 MiB of
//   runs), against the reference in the same run, the same file with a
//   picture of 2048 x 2048 (decoded whole, as pictures of a usual size are);
// - 10,000 shapes sharing one 8192 x 8192 run-length picture of 1 MB: the
//   picture's runs are read once, not once a shape;
// - 200 different 2048 x 2048 pictures of two data bytes each (31 KB): the
//   pixels made of them stay within the picture cache's budget;
// - a 1 x 1 picture tiled over a box seen a thousand times enlarged: the
//   draw costs the view's pixels, not the box's tiles;
// - an 8192 x 8192 PNG with alpha as the background picture: read into its
//   DIB without copies of the whole picture beside the one read.
// The goal of each: 1 s and 500 MB at most, but 2 s for the 200 pictures,
// which put 400 views' worth of pixels on the screen. peak_rss_MB is the
// process's peak, so run one case alone (--benchmark_filter) to read it for
// that case.
#include "bench/support/offscreen_application.h"
#include "bench/support/peak_memory.h"
#include "bench/support/picture_sheet.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/drawing_file.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops_world.h"

#include <QImage>
#include <QImageWriter>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace plotra;
using bench_support::kSheetHeight;
using bench_support::kSheetWidth;
using bench_support::PictureSheet;
using bench_support::RunLengthPicture;

std::string TemporaryPath(const std::string &name) {
  return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
      .string();
}

// Opens a file in a fresh view with `open` and draws the view twice.
void OpenAndDrawTwice(benchmark::State &state, const std::string &path,
                      const std::function<bool(CCadView &)> &open) {
  const auto fileBytes = std::size_t(std::filesystem::file_size(path));
  QImage target(kSheetWidth, kSheetHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    auto view = std::make_unique<CCadView>();
    view->transform.SetDeviceRect(kSheetWidth, kSheetHeight);
    view->transform.SetWorldWindow(0, kSheetHeight, kSheetWidth, 0, 0);
    if (!open(*view)) {
      state.SkipWithError("the file was refused");
      break;
    }
    for (int paint = 0; paint < 2; ++paint) {
      view->RequestRedraw();
      platform::gdi::PainterDeviceContext dc(target);
      view->OnDraw(
          DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kSheetWidth, kSheetHeight}});
    }
    benchmark::DoNotOptimize(target.constBits());
  }
  std::filesystem::remove(path);
  bench_support::ReportFileRead(state, fileBytes);
}

// A drawing file made by `fill`, opened as a whole drawing.
void DrawingOpenedAndDrawnTwice(benchmark::State &state, const char *name,
                                const std::function<void(PictureSheet &)> &fill) {
  bench_support::OffscreenApplication();
  const std::string path = TemporaryPath(name) + ".plotra";
  {
    PictureSheet sheet;
    fill(sheet);
    if (!sheet.Write(path)) {
      state.SkipWithError("the drawing file could not be written");
      return;
    }
  }
  OpenAndDrawTwice(state, path, [&path](CCadView &view) {
    DrawingViewState viewState;
    return bool(ReadDrawingFile(path, DrawingTarget{view.drawing, view, viewState}, -1, -1, 0));
  });
}

// One picture shape over the whole view.
void OnePicture(PictureSheet &sheet, const DibPtr &dib) {
  sheet.AddPicture("chart.bmp", dib, 0, kSheetHeight, kSheetWidth, 0);
}

// 16384 x 16384 from 1 MiB of runs: 31 runs of 255 and an end of line, 64
// bytes a row.
void BM_OpenAndDrawTwice_16384SquareRle8(benchmark::State &state) {
  DrawingOpenedAndDrawnTwice(state, "large-picture", [](PictureSheet &sheet) {
    OnePicture(sheet, RunLengthPicture(16384, 31));
  });
}
BENCHMARK(BM_OpenAndDrawTwice_16384SquareRle8)->Unit(benchmark::kMillisecond);

// The reference: 2048 x 2048 with the same runs a row.
void BM_OpenAndDrawTwice_2048SquareRle8(benchmark::State &state) {
  DrawingOpenedAndDrawnTwice(state, "usual-picture", [](PictureSheet &sheet) {
    OnePicture(sheet, RunLengthPicture(2048, 8));
  });
}
BENCHMARK(BM_OpenAndDrawTwice_2048SquareRle8)->Unit(benchmark::kMillisecond);

// 10,000 shapes in a grid of 100 x 100 over the view, each of them the
// same 8192 x 8192 picture of 63 runs a row.
void BM_OpenAndDrawTwice_10000ShapesOf8192SquareRle8(benchmark::State &state) {
  DrawingOpenedAndDrawnTwice(state, "shared-picture", [](PictureSheet &sheet) {
    sheet.AddGrid(
        10000, 100, [](int) { return std::string("chart.bmp"); },
        [](int) { return RunLengthPicture(8192, 63); });
  });
}
BENCHMARK(BM_OpenAndDrawTwice_10000ShapesOf8192SquareRle8)->Unit(benchmark::kMillisecond);

// 200 different pictures of an end of bitmap alone, each over (nearly) the
// whole view: 16 MiB each decoded, 3.2 GB if every one were kept.
void BM_OpenAndDrawTwice_200PicturesOf2048SquareFromTwoBytes(benchmark::State &state) {
  DrawingOpenedAndDrawnTwice(state, "many-pictures", [](PictureSheet &sheet) {
    sheet.AddStack(200, bench_support::NumberedPicture,
                   [](int i) { return RunLengthPicture(2048, 0, std::uint32_t(i)); });
  });
}
BENCHMARK(BM_OpenAndDrawTwice_200PicturesOf2048SquareFromTwoBytes)->Unit(benchmark::kMillisecond);

// A 1 x 1 picture tiled over a box of 100 units, seen 1000 times enlarged:
// 10^10 tiles in the box, 2 M in the view.
void BM_OpenAndDrawTwice_OnePixelTilesZoomed1000(benchmark::State &state) {
  DrawingOpenedAndDrawnTwice(state, "tiles", [](PictureSheet &sheet) {
    sheet.AddPicture("dot.bmp", bench_support::OnePixelPicture(), 0, 100, 100, 0, kPictureTile);
    sheet.view.transform.SetWorldWindow(50 - 0.96, 50 + 0.54, 50 + 0.96, 50 - 0.54, 0);
  });
}
BENCHMARK(BM_OpenAndDrawTwice_OnePixelTilesZoomed1000)->Unit(benchmark::kMillisecond);

// An 8192 x 8192 PNG with alpha, of a few bands of colour (about 300 KB),
// set as the background picture.
void BM_BackgroundPicture_8192SquareRgbaPng(benchmark::State &state) {
  bench_support::OffscreenApplication();
  const std::string path = TemporaryPath("background") + ".png";
  {
    QImage image(8192, 8192, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        row[x] = qRgba((x / 512) * 16, (y / 512) * 16, 128, 255 - (x / 1024) * 16);
    }
    if (!QImageWriter(QString::fromStdString(path), "png").write(image)) {
      state.SkipWithError("the picture file could not be written");
      return;
    }
  }
  OpenAndDrawTwice(state, path, [&path](CCadView &view) {
    return BackPicSet(view, path, kPictureStretch, 0, kSheetHeight);
  });
}
BENCHMARK(BM_BackgroundPicture_8192SquareRgbaPng)->Unit(benchmark::kMillisecond);

} // namespace
