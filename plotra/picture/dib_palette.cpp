/*
 * Builds palettes in red-green-blue order, either copied from a DIB's own colour table or computed
 * from the entry's index alone.
 */
#include "plotra/picture/dib_palette.h"

namespace plotra {

PalettePtr CreateDibPalette(const Dib &dib) {
  const std::uint32_t count = DibColorCount(dib);
  if (count == 0) return nullptr;
  auto palette = std::make_shared<LogPalette>();
  palette->entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const RgbQuad c = dib.Color(i);
    palette->entries.push_back({c.red, c.green, c.blue, 0});
  }
  return palette;
}

LogPalette Create332Palette() {
  LogPalette palette;
  palette.entries.reserve(256);
  // Entry 77 gives red 5 * 32 = 160, green 1 * 32 = 32, blue 64; the last, 255, gives 224, 224,
  // 192.
  for (int i = 0; i < 256; ++i)
    palette.entries.push_back({std::uint8_t((i % 8) * 32), std::uint8_t(((i / 8) % 8) * 32),
                               std::uint8_t((i / 64) * 64), 0});
  return palette;
}

} // namespace plotra
