// The LZW compression of a GIF image's pixels: variable-length codes of 3
// to 12 bits packed least significant bit first into data sub-blocks of up
// to 255 bytes.
//
// The code table starts with the clear code (2^n for a minimum code size
// n), the end-of-information code and the first free code after them.
// Codes grow by one bit when the table passes the current limit; when the
// entry with code 4096 has been made, a clear code follows and the table
// starts over with n + 1 bit codes. Strings are found by their prefix code
// and last pixel in a table of every such pair: one look-up a pixel.
#pragma once

#include "plotra/export/gif_output.h"

#include <cstddef>
#include <cstdint>

namespace plotra {

// One colour index per pixel, rows top first. Pixels of 1 and 4 bits are
// packed from the high bits of each byte, as in a DIB.
struct IndexedRows {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bitsPerPixel = 8; // 1, 4 or 8
  const std::uint8_t *top = nullptr;
  std::ptrdiff_t rowStep = 0; // bytes from one row to the row below it
};

// The minimum code size the format asks for pixels of that depth: the
// depth, but at least 2.
int GifMinimumCodeSize(int bitsPerPixel);

// Writes the image data: the minimum code size byte, the codes in
// sub-blocks, and the 0 length byte that ends them. False when the output
// failed (its error code says how).
bool WriteLzwImageData(const IndexedRows &pixels, GifOutput &out);

} // namespace plotra
