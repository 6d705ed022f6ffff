// A picture's pixels as indices into a colour table of 2, 16 or 256
// entries: the table a depth takes and the index of every pixel.
#pragma once

#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plotra {

struct IndexedPicture {
  std::vector<RgbQuad> table;
  // One byte per pixel, bottom row first, `stride` bytes a row (the bytes
  // past the width are 0).
  std::vector<std::uint8_t> indices;
};

// The table for `bitCount` (1, 4 or 8) bits: with a palette, its first
// entries (as many as the depth holds); otherwise 1 bit is black and white,
// and 4 or 8 bits hold the picture's own colours in the order they are first
// met (rows top first) when they fit, else DefaultColorTable. Each pixel
// takes the nearest entry (least squared distance, the first of equal ones),
// which for the picture's own colours is its colour.
//
// `image` must be RGB32 (alpha is ignored); `stride` at least its width.
// Large pictures are worked on in bands of rows on every core.
IndexedPicture IndexPicture(const QImage &image, std::uint16_t bitCount, const LogPalette *palette,
                            std::size_t stride);

} // namespace plotra
