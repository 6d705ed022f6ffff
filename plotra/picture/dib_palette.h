// Logical palettes: the colour lists made from a DIB's colour table, and the
// fixed 3-3-2 palette of 256 colours.
#pragma once

#include "plotra/picture/dib.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plotra {

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t flags = 0;
  friend bool operator==(const PaletteEntry &, const PaletteEntry &) = default;
};

struct LogPalette {
  std::uint16_t version = 0x300;
  std::vector<PaletteEntry> entries;
};

// Shared, so that a picture list entry and the shapes showing it hold one
// palette and it goes away exactly once.
using PalettePtr = std::shared_ptr<const LogPalette>;

// One entry per colour of the DIB's table; null when it has none.
PalettePtr CreateDibPalette(const Dib &dib);

// 256 entries: entry i is red (i mod 8) * 32, green ((i / 8) mod 8) * 32,
// blue (i / 64) * 64.
LogPalette Create332Palette();

} // namespace plotra
