// A DIB section: a true-colour bitmap that the renderer can draw into and
// whose header and pixel rows can be handed on in DIB form (the PNG export
// takes them).
#pragma once

#include "plotra/picture/dib.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace plotra {

class DibSection {
public:
  DibSection(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

  // Its info header: the size and depth, one plane, no compression.
  const BitmapInfoHeader &Header() const { return header_; }
  // What the renderer paints on (a PainterDeviceContext takes it).
  QImage &Surface() { return surface_; }
  const QImage &Surface() const { return surface_; }

private:
  BitmapInfoHeader header_;
  QImage surface_;
};

// A section of 24 or 32 bits; null for another depth or an empty size.
std::unique_ptr<DibSection> CreateDibOfDepth(std::int32_t width, std::int32_t height,
                                             std::uint16_t bitCount);

// The section's BITMAPINFO: its 40-byte header followed by a colour table,
// which for true-colour depths is the 256-entry 3-3-2 table (clrUsed 256).
std::vector<std::uint8_t> CopyDibSectionInfo(const DibSection &section);

// The section's pixel rows in DIB form: bottom row first, blue-green-red
// (and a zero byte at 32 bits), each row padded to 4 bytes.
std::vector<std::uint8_t> GetDibSectionBits(const DibSection &section);

} // namespace plotra
