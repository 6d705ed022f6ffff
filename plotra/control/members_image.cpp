// The Image and Metafile members: the view written as a BMP, GIF or PNG
// file at a requested size and resolution, a picture file given to a
// picture shape, and the view recorded as an enhanced metafile into a file
// or onto the clipboard. Every export answers true only when its file was
// written whole (an old file of that name is then replaced, else left as it
// was) and leaves the view's mapping, render target and resolution as they
// were.
#include "plotra/control/plotra_control.h"

#include "plotra/control/member_file_names.h"

#include "platform/gdi/emf/emf_device_context.h"
#include "plotra/export/image_export.h"
#include "plotra/export/metafile_clipboard.h"
#include "plotra/export/metafile_export.h"
#include "plotra/picture/dib_image.h"
#include "plotra/picture/dib_section.h"
#include "plotra/view/image_export_frame.h"
#include "plotra/view/view_ops_world.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

// The screen the metafile is measured for: its pixels and millimetres. With
// no screen (no GUI application) a nominal one at the view's screen
// resolution, ten inches wide and high.
gdi::DeviceCaps ReferenceScreen(const CCadView &view) {
  gdi::DeviceCaps caps;
  caps.logPixelsX = view.penScaling.screenPpiX;
  caps.logPixelsY = view.penScaling.screenPpiY;
  caps.horzRes = caps.logPixelsX * 10;
  caps.vertRes = caps.logPixelsY * 10;
  caps.horzSize = caps.vertSize = 254;
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return caps;
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || screen->size().isEmpty()) return caps;
  caps.horzRes = screen->size().width();
  caps.vertRes = screen->size().height();
  const QSizeF mm = screen->physicalSize();
  // A screen that does not know its size is taken at its logical
  // resolution.
  caps.horzSize = mm.width() >= 1 ? int(std::lround(mm.width()))
                                  : int(std::lround(caps.horzRes * 25.4 / caps.logPixelsX));
  caps.vertSize = mm.height() >= 1 ? int(std::lround(mm.height()))
                                   : int(std::lround(caps.vertRes * 25.4 / caps.logPixelsY));
  return caps;
}

// The view recorded at its current size and scale.
std::vector<std::uint8_t> RecordMetafile(CCadView &view) {
  const DeviceRect &device = view.transform.deviceRect;
  const std::int32_t width = std::abs(device.right - device.left);
  const std::int32_t height = std::abs(device.bottom - device.top);
  const gdi::DeviceCaps screen = ReferenceScreen(view);
  gdi::EmfDeviceContext dc(screen, MetafileFrame(width, height, screen), MetafileDescription());
  view.RenderViewToMetafile(dc, 0, 0, width, height);
  return dc.Finish();
}

} // namespace

HRESULT CPlotra::DoImageToBitmap(std::u16string_view fileName, SHORT width, SHORT height,
                                 SHORT bits, SHORT dpi, bool &result) {
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  result = bool(View().ImageToBitmap(*name, width, height, bits, dpi));
  return S_OK;
}

HRESULT CPlotra::DoImageToGIF(std::u16string_view fileName, SHORT width, SHORT height, SHORT dpi,
                              bool &result) {
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  ImageExportFrame frame(View(), width, height, dpi);
  // Eight bits with the picture's own colours when they fit in 256.
  const DibPtr dib = BitmapToDib(frame.RenderOffscreen(), 8, BI_RGB);
  result = dib != nullptr && WriteGifFile(*name, *dib);
  return S_OK;
}

// The picture is always written without interlacing: `interlaced` is not
// consulted.
HRESULT CPlotra::DoImageToPNG(std::u16string_view fileName, SHORT width, SHORT height,
                              bool interlaced, SHORT dpi, SHORT compression, bool &result) {
  (void)interlaced;
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  // Rendered for the screen, only at another size and resolution; larger
  // pictures than a DIB may hold are refused before any rendering.
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxDibPixels)
    return S_OK;
  ImageExportFrame frame(View(), width, height, dpi, 0);
  // The rows are read where the view was rendered, without a copy.
  const QImage &picture = frame.RenderAsShown();
  const std::vector<std::uint8_t> info = ImageDibInfo(picture);
  result = !info.empty() &&
           WritePngFile(*name, MakeViewPngJob(info, ImageDibBits(picture), compression));
  return S_OK;
}

HRESULT CPlotra::DoImageOpenBitmap(SHORT shapeNumber, std::u16string_view fileName, SHORT style,
                                   SHORT addFlag, bool &result) {
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  std::string why;
  result = plotra::ImageOpenBitmap(View(), shapeNumber, *name, style, addFlag, &why);
  if (!result && !why.empty()) LogRefusedFile("picture file", *name, why);
  return S_OK;
}

HRESULT CPlotra::DoMetafileSave(std::u16string_view fileName, bool &result) {
  const std::optional<std::string> name = MemberFileName(fileName);
  if (!name) return S_OK;
  result = SaveMetafile(*name, RecordMetafile(View()));
  return S_OK;
}

// Beside the metafile the clipboard gets the same view as a PNG picture,
// for the programs that paste no metafiles. False when there is no
// clipboard to take them.
HRESULT CPlotra::DoMetafileToClipboard(bool &result) {
  CCadView &view = View();
  const std::vector<std::uint8_t> metafile = RecordMetafile(view);
  const DeviceRect &device = view.transform.deviceRect;
  std::vector<std::uint8_t> png;
  if (const std::unique_ptr<DibSection> section = view.RenderToDib(
          std::abs(device.right - device.left), std::abs(device.bottom - device.top), 24)) {
    const std::vector<std::uint8_t> info = ImageDibInfo(section->Surface());
    png = EncodePng(MakeViewPngJob(info, ImageDibBits(section->Surface()), 6))
              .value_or(std::vector<std::uint8_t>{});
  }
  result = PutMetafileOnClipboard(metafile, png);
  return S_OK;
}

} // namespace plotra
