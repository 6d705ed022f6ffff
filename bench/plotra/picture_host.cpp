// A host of the drawing control for measuring pictures from outside, one
// case per process, as a surveyor meets them: the time and peak memory are
// read by /usr/bin/time -v around `show` (picture_host_measure.sh runs every
// case). Linked and allocating as the programs are (mimalloc on large
// pages, asked for before anything is allocated).
//
//   plotra_picture_host kinds            lists the kinds of input
//   plotra_picture_host make KIND FILE   writes the input of a case
//   plotra_picture_host show FILE [--shape]
//
// `show` creates the control, opens the file through IPlotra (CadLoad for a
// drawing file; BackPicSet, or ImageOpenBitmap on a picture shape over the
// view with --shape, for a picture file) and draws the view twice at 1920 x
// 1080, each a full repaint, as a host's first paints are. It prints what
// each step took and whether the control took the file.
//
// The kinds are drawings and picture files small on disk that ask for much
// work: tiled pictures seen at a high zoom, many shapes of one large
// run-length picture, many different pictures, and picture files of the
// largest size a file may claim (KINDS below).
#include "bench/support/offscreen_application.h"
#include "bench/support/picture_sheet.h"
#include "platform/allocator/program_allocator.h"
#include "platform/com/bstr.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/control/plotra_control.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_picture.h"
#include "plotra/picture/dib.h"
#include "plotra/view/cad_view.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace plotra;

using bench_support::kSheetHeight;
using bench_support::kSheetWidth;
using bench_support::NumberedPicture;
using bench_support::OnePixelPicture;
using bench_support::PictureSheet;
using bench_support::RunLengthPicture;

// A drawing of `count` shapes of run-length pictures of side x side with
// `runs` runs a row (RunLengthPicture), in a grid of `columns` over the view
// (0: each over the view), all showing one picture or each its own.
struct RunLengthShapes {
  int count;
  int columns;
  bool shared;
  std::uint32_t side;
  std::uint32_t runs;
};

std::function<bool(const std::string &)> RunLengthDrawing(RunLengthShapes d) {
  return [d](const std::string &path) {
    PictureSheet s;
    const auto name = [d](int i) {
      return d.shared ? std::string("chart.bmp") : NumberedPicture(i);
    };
    const auto picture = [d](int i) {
      return RunLengthPicture(d.side, d.runs, d.shared ? 0 : std::uint32_t(i));
    };
    if (d.columns > 0)
      s.AddGrid(d.count, d.columns, name, picture);
    else
      s.AddStack(d.count, name, picture);
    return s.Write(path);
  };
}

// ---- picture files ----

bool WriteBytes(const std::string &path, const QByteArray &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.constData(), bytes.size());
  return bool(out);
}

QByteArray Encoded(const QImage &image, const char *format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return bytes;
}

// An 8192 x 8192 picture of a few bands of colour, with alpha when asked.
QImage LargeImage(QImage::Format format) {
  QImage image(8192, 8192, format);
  for (int y = 0; y < image.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[x] = qRgba((x / 512) * 16, (y / 512) * 16, 128, 255 - (x / 1024) * 16);
  }
  return image;
}

// The bytes of a little-endian 16-bit and 32-bit value.
void Put16(QByteArray &b, std::uint32_t v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray &b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A GIF of 8192 x 8192 whose only image data is a clear code and the end
// code: every pixel is the background.
QByteArray TinyGif() {
  QByteArray b("GIF89a");
  Put16(b, 8192);
  Put16(b, 8192);
  b.append(char(0x80)); // global table of 2 colours
  b.append(char(0));
  b.append(char(0));
  b.append(QByteArray::fromHex("ff0000"
                               "0000ff"));
  b.append(',');
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 8192);
  Put16(b, 8192);
  b.append(char(0));
  b.append(char(2)); // LZW minimum code size
  b.append(char(1));
  b.append(char(0x2C)); // clear (4) then end (5) in 3-bit codes
  b.append(char(0));
  b.append(';');
  return b;
}

// A BMP of 8192 x 8192 of run-length data that ends at once.
QByteArray TinyRleBmp() {
  const std::uint32_t data = 2, colours = 2;
  const std::uint32_t offset = 14 + 40 + colours * 4;
  QByteArray b("BM");
  Put32(b, offset + data);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, 8192);
  Put32(b, 8192);
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, BI_RLE8);
  Put32(b, data);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, colours);
  Put32(b, 0);
  Put32(b, 0x00FF0000u);
  Put32(b, 0x000000FFu);
  b.append(char(0));
  b.append(char(1));
  return b;
}

// The first bytes of a JPEG file of 8192 x 8192: its tables and the start
// of its scan, and a few bytes of the scan; the readers fill in the rest.
QByteArray CutJpeg() {
  QImage image(8192, 8192, QImage::Format_RGB32);
  image.fill(qRgb(90, 140, 200));
  const QByteArray whole = Encoded(image, "jpeg", 10);
  const qsizetype scan = whole.indexOf(QByteArray::fromHex("ffda"));
  if (scan < 0) return {};
  const int length = (std::uint8_t(whole[scan + 2]) << 8) | std::uint8_t(whole[scan + 3]);
  return whole.left(scan + 2 + length + 16);
}

struct Kind {
  const char *name;
  const char *what;
  std::function<bool(const std::string &)> make;
};

const std::vector<Kind> &Kinds() {
  static const std::vector<Kind> kinds = {
      {"tile-1x1-zoomed",
       "a 1 x 1 picture in tile mode over a 100-unit box, seen 1000 times enlarged",
       [](const std::string &path) {
         PictureSheet s;
         s.AddPicture("dot.bmp", OnePixelPicture(), 0, 100, 100, 0, kPictureTile);
         s.view.transform.SetWorldWindow(50 - 0.96, 50 + 0.54, 50 + 0.96, 50 - 0.54, 0);
         return s.Write(path);
       }},
      {"tile-1x1", "a 1 x 1 picture in tile mode over the whole view",
       [](const std::string &path) {
         PictureSheet s;
         s.AddPicture("dot.bmp", OnePixelPicture(), 0, kSheetHeight, kSheetWidth, 0, kPictureTile);
         return s.Write(path);
       }},
      {"shared-8192-rle8", "10,000 shapes sharing one 8192 x 8192 run-length picture of 1 MB",
       RunLengthDrawing({10000, 100, true, 8192, 63})},
      {"shared-16384-rle8", "1,000 shapes sharing one 16384 x 16384 run-length picture of 1 MB",
       RunLengthDrawing({1000, 40, true, 16384, 31})},
      {"shared-8192-rle8-stacked",
       "100 shapes over the view sharing one 8192 x 8192 run-length picture",
       RunLengthDrawing({100, 0, true, 8192, 63})},
      {"distinct-4096-rle8", "16 different 4096 x 4096 run-length pictures of 64 KB each",
       RunLengthDrawing({16, 4, false, 4096, 7})},
      {"distinct-4096-rle8-stacked",
       "16 different 4096 x 4096 run-length pictures, each over the view",
       RunLengthDrawing({16, 0, false, 4096, 7})},
      {"distinct-2048-tiny", "200 different 2048 x 2048 pictures of two data bytes each",
       RunLengthDrawing({200, 20, false, 2048, 0})},
      {"distinct-2048-tiny-stacked",
       "200 different 2048 x 2048 pictures of two data bytes, each over the view",
       RunLengthDrawing({200, 0, false, 2048, 0})},
      {"distinct-2048-tiny-10mb",
       "as many different 2048 x 2048 pictures of two data bytes as 10 MB hold",
       RunLengthDrawing({60000, 300, false, 2048, 0})},
      {"png-8192-rgba", "an 8192 x 8192 PNG with alpha",
       [](const std::string &path) {
         return WriteBytes(path, Encoded(LargeImage(QImage::Format_ARGB32), "png"));
       }},
      {"png-8192-rgba64", "an 8192 x 8192 PNG of 16 bits a channel",
       [](const std::string &path) {
         return WriteBytes(
             path, Encoded(LargeImage(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA64),
                           "png"));
       }},
      {"png-cut", "an 8192 x 8192 PNG cut right after its header",
       [](const std::string &path) {
         QImage image(8192, 8192, QImage::Format_RGB32);
         image.fill(qRgb(10, 20, 30));
         return WriteBytes(path, Encoded(image, "png").left(33));
       }},
      {"gif-8192", "a GIF of 8192 x 8192 of a clear code and an end code",
       [](const std::string &path) { return WriteBytes(path, TinyGif()); }},
      {"bmp-8192-rle8", "a BMP of 8192 x 8192 of run-length data that ends at once",
       [](const std::string &path) { return WriteBytes(path, TinyRleBmp()); }},
      {"jpeg-8192", "the first bytes of a JPEG of 8192 x 8192",
       [](const std::string &path) { return WriteBytes(path, CutJpeg()); }},
  };
  return kinds;
}

// ---- showing ----

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool IsDrawingFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::uint8_t head[kSignatureSize] = {};
  in.read(reinterpret_cast<char *>(head), kSignatureSize);
  return LookUpSignature(head).has_value();
}

int Show(const std::string &path, bool asShape) {
  bench_support::OffscreenApplication();
  auto control = platform::com::MakeCom<CPlotra>(nullptr);
  platform::com::ComPtr<::IPlotra> plotra;
  {
    ::IPlotra *p = nullptr;
    control->QueryInterface(IID_IPlotra, reinterpret_cast<void **>(&p));
    plotra.Attach(p);
  }
  CCadView &view = control->View();
  view.transform.SetDeviceRect(kSheetWidth, kSheetHeight);
  plotra->WorldSet(0, kSheetHeight, kSheetWidth, 0);
  const platform::com::Bstr name = platform::com::Bstr::FromUtf8(path);
  auto start = std::chrono::steady_clock::now();
  VARIANT_BOOL taken = VARIANT_FALSE;
  const char *how = "";
  if (!asShape && IsDrawingFile(path)) {
    how = "CadLoad";
    plotra->CadLoad(name.Get(), -1, -1, 0, &taken);
  } else if (asShape) {
    how = "ImageOpenBitmap";
    LONG number = -1;
    plotra->ShapeAdd(::plrPicture, 1, &number);
    if (auto *shape = dynamic_cast<CPictShape *>(view.drawing.FindShape(number))) {
      shape->p0 = CadPoint{0, kSheetHeight};
      shape->p1 = CadPoint{kSheetWidth, 0};
      view.drawing.IndexShape(shape, view);
    }
    plotra->ImageOpenBitmap(SHORT(number), name.Get(), kPictureStretch, 0, &taken);
  } else {
    how = "BackPicSet";
    plotra->BackPicSet(name.Get(), kPictureStretch, 0, kSheetHeight, &taken);
  }
  std::printf("%s %s: %.3f s\n", how, taken == VARIANT_TRUE ? "took the file" : "refused the file",
              Since(start));
  std::fflush(stdout);
  QImage target(kSheetWidth, kSheetHeight, QImage::Format_RGB32);
  for (int paint = 1; paint <= 2; ++paint) {
    start = std::chrono::steady_clock::now();
    view.RequestRedraw();
    platform::gdi::PainterDeviceContext dc(target);
    view.OnDraw(
        DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kSheetWidth, kSheetHeight}});
    std::printf("draw %d: %.3f s\n", paint, Since(start));
    std::fflush(stdout);
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: plotra_picture_host kinds | make KIND FILE | show FILE [--shape]\n"
                       "kinds:\n");
  for (const Kind &k : Kinds())
    std::fprintf(stderr, "  %-28s %s\n", k.name, k.what);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  platform::allocator::UseLargePages();
  if (argc == 2 && std::strcmp(argv[1], "kinds") == 0) {
    for (const Kind &k : Kinds())
      std::printf("%s\n", k.name);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "make") == 0) {
    bench_support::OffscreenApplication();
    for (const Kind &k : Kinds())
      if (k.name == std::string(argv[2])) return k.make(argv[3]) ? 0 : 1;
    return Usage();
  }
  if (argc >= 3 && std::strcmp(argv[1], "show") == 0)
    return Show(argv[2], argc >= 4 && std::strcmp(argv[3], "--shape") == 0);
  return Usage();
}
