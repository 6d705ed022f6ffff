// Feeds arbitrary bytes to the BMP reader, in its forms (a whole file in
// memory, the same file read from a stream, and the length-prefixed stream
// form of the drawing file), and draws what it accepts, so that every
// accepted header is also decoded. A file read from a stream must come out
// exactly as the same file read in memory.
#include "plotra/picture/bmp_file.h"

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
