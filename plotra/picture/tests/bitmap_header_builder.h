#pragma once
// Bitmap headers for the tests of the DIB and BMP file readers.

#include "plotra/picture/dib.h"

#include <cstdint>

namespace plotra::testing {

inline BitmapInfoHeader Header(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                               std::uint32_t compression = BI_RGB) {
  BitmapInfoHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = bitCount;
  h.compression = compression;
  return h;
}

} // namespace plotra::testing
