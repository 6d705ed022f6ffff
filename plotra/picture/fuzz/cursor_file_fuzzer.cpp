// Cursor files come from the host's disk: the parser must refuse anything
// malformed without reading outside the buffer.
#include "plotra/picture/cursor_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto cursor = plotra::ParseCursorFile(std::span<const std::uint8_t>(data, size));
  if (cursor) {
    // A parsed cursor has an image that holds its hotspot.
    if (cursor->hotspotX >= cursor->image.width() || cursor->hotspotY >= cursor->image.height())
      __builtin_trap();
  }
  return 0;
}
