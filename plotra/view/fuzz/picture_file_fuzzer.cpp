// Picture files come from the operator's disks and from servers, in any
// format Qt's image readers know: arbitrary bytes are given to the view as
// its background picture (BackPicSet) and as a picture shape's picture
// (ImageOpenBitmap: from the list, read again, and under a new name), and
// the view is drawn with them. What the readers accept is converted to a
// DIB of every depth the control writes.
//
// Checked beyond the sanitizers: a refusal names its reason and registers
// nothing; a file taken once is taken again; a converted picture keeps its
// size.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/picture_list.h"
#include "plotra/document/shape_picture.h"
#include "plotra/picture/dib_image.h"
#include "plotra/picture/dib_palette.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops_world.h"

#include "testing/fuzz_support.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
// The conversions to every depth index each pixel: only for small pictures,
// so that a run stays quick.
constexpr std::uint64_t kMaxConvertedPixels = std::uint64_t(1) << 16;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = testsupport::FuzzScratchFolder("hs-picture-file");
  return folder;
}

void Draw(plotra::CCadView &view) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  platform::gdi::PainterDeviceContext dc(image);
  view.RequestRedraw();
  view.OnDraw(plotra::DrawInfo{plotra::DrawInfo::kContentAspect, &dc,
                               plotra::DeviceRect{0, 0, kWidth, kHeight}});
}

void ConvertToEveryDepth(const plotra::Dib &read) {
  if (std::uint64_t(plotra::DibWidth(read)) * std::uint64_t(std::abs(plotra::DibHeight(read))) >
      kMaxConvertedPixels)
    return;
  const QImage &image = read.Image();
  const struct {
    std::uint16_t bitCount;
    std::uint32_t compression;
  } forms[] = {{1, plotra::BI_RGB},  {4, plotra::BI_RGB},  {4, plotra::BI_RLE4},
               {8, plotra::BI_RGB},  {8, plotra::BI_RLE8}, {24, plotra::BI_RGB},
               {0, plotra::BI_RLE8}, {0, plotra::BI_RLE4}};
  plotra::PalettePtr palette;
  for (const auto &form : forms) {
    const plotra::DibPtr dib = plotra::BitmapToDib(image, form.bitCount, form.compression,
                                                   palette ? palette.get() : nullptr);
    if (!dib || plotra::DibWidth(*dib) != image.width() ||
        plotra::DibHeight(*dib) != image.height())
      __builtin_trap();
    (void)dib->Image();
    // The next depths take the colours this one chose.
    palette = plotra::CreateDibPalette(*dib);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string path = (Folder() / "picture").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(data), std::streamsize(size));

  plotra::CCadView view;
  view.transform.SetDeviceRect(kWidth, kHeight);
  view.transform.SetWorldWindow(0, kHeight - 1, kWidth - 1, 0, 0);
  view.fonts.AddDefaultFont(view.transform);

  std::string why;
  const int style = int(size % 3);
  const bool taken = plotra::BackPicSet(view, path, style, 2, kHeight - 3, &why);
  if (taken != (view.drawing.pictures.Find(path) != nullptr)) __builtin_trap();
  if (!taken) {
    // Refused with its reason, and nothing registered.
    if (why.empty() || !view.drawing.pictures.Entries().empty()) __builtin_trap();
    return 0;
  }
  Draw(view);

  auto *shape = new plotra::CPictShape(plotra::CadPoint{4, 20});
  shape->p1 = plotra::CadPoint{40, 3};
  view.drawing.AddShape(shape);
  view.drawing.IndexShape(shape, view);
  // From the list, read again (every shape showing it takes the new
  // reading), and under a name of its own: the same bytes are taken each
  // time.
  for (const int addFlag : {0, 1, 2}) {
    if (!plotra::ImageOpenBitmap(view, shape->Number(), path, style, addFlag, &why))
      __builtin_trap();
    Draw(view);
  }
  const plotra::PictureList::Entry *entry = view.drawing.pictures.Find(path);
  if (entry == nullptr) __builtin_trap();
  if (entry->dib == nullptr) __builtin_trap();
  ConvertToEveryDepth(*entry->dib);
  plotra::BackPicRemove(view);
  Draw(view);
  return 0;
}
