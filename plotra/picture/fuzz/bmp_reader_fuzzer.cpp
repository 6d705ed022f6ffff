// Feeds arbitrary bytes to the BMP reader, in its forms (a whole file in
// memory, the same file read from a stream, and the length-prefixed stream
// form of the drawing file), and draws what it accepts, so that every
// accepted header is also decoded: whole, and drawn through a device
// context shrunk, enlarged and mirrored (a picture too large to decode whole
// is drawn from its bytes as the view shows it). A file read from a stream
// must come out exactly as the same file read in memory.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Decoding allocates four bytes a pixel; keep each run small.
constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t(1) << 22;

void Exercise(const plotra::DibPtr &dib) {
  if (!dib) return;
  const plotra::DibLayout &l = dib->Layout();
  const std::uint64_t pixels =
      std::uint64_t(l.width) * std::uint64_t(l.height < 0 ? -std::int64_t(l.height) : l.height);
  if (pixels <= kMaxFuzzPixels) (void)dib->Image();
  if (pixels <= kMaxFuzzPixels || pixels > plotra::kMaxDecodedDibPixels) {
    namespace gdi = platform::gdi;
    QImage canvas(24, 16, QImage::Format_RGB32);
    gdi::PainterDeviceContext dc(canvas);
    const std::int32_t w = l.width,
                       h = std::int32_t(l.height < 0 ? -std::int64_t(l.height) : l.height);
    (void)plotra::DrawDib(dc, gdi::Rect{0, 0, 24, 16}, *dib, gdi::Rect{0, 0, w, h});
    (void)plotra::DrawDib(dc, gdi::Rect{24, 16, 0, 0}, *dib,
                          gdi::Rect{w / 2, h / 2, w / 2 + 3, h / 2 + 2});
    dc.SetClipRect(gdi::Rect{3, 2, 9, 7});
    (void)plotra::DrawDib(dc, gdi::Rect{-5000, -3000, 20000, 9000}, *dib, gdi::Rect{0, 0, w, h});
  }
  std::ostringstream out;
  (void)plotra::WriteDibToStream(dib.get(), out);
  (void)plotra::DibBits(*dib);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  const plotra::DibPtr image = plotra::ReadBmpFileImage({data, size});
  std::istringstream whole(bytes);
  const plotra::DibPtr streamed = plotra::ReadBmpFileToDib(whole, false);
  if (bool(image) != bool(streamed) || (image && image->Packed() != streamed->Packed()))
    __builtin_trap();
  Exercise(image);
  std::istringstream prefixed(bytes);
  Exercise(plotra::ReadBmpFileToDib(prefixed, true));
  return 0;
}
