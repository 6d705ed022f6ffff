// Between DIBs and the images the control draws on: a bitmap converted to a
// DIB of a chosen depth and compression, and a DIB drawn onto a device
// context.
#pragma once

#include "platform/gdi/device_context.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace plotra {

// The colour table a depth takes when the image has more colours than the
// depth holds and no palette is given: black and white for 1 bit, the 16
// standard colours for 4 bits, a 6x6x6 colour cube and 40 greys for 8 bits.
std::vector<RgbQuad> DefaultColorTable(std::uint16_t bitCount);

// Converts a bitmap (any QImage; alpha is ignored) into a DIB. The pair
// (bitCount, compression) must be (1, BI_RGB), (4, BI_RGB), (4, BI_RLE4),
// (8, BI_RGB), (8, BI_RLE8) or (24, BI_RGB); bit count 0 with BI_RLE4 or
// BI_RLE8 means 4 or 8 bits. Other pairs and a null bitmap give null.
//
// Colour tables: with a palette, its first entries (as many as the depth
// holds); otherwise 1 bit is black and white, and 4 or 8 bits hold the
// image's own colours exactly when they fit, else DefaultColorTable. Each
// pixel takes the nearest colour of the table.
DibPtr BitmapToDib(const QImage &bitmap, std::uint16_t bitCount, std::uint32_t compression,
                   const LogPalette *palette = nullptr);

// The memory of a 32-bit image (RGB32) read as a DIB, without a copy: the
// BITMAPINFO of its rows (blue-green-red-unused, no colour table, top row
// first: a negative height), and the rows themselves, valid while the image
// lives unchanged. Empty for a null image or another format.
std::vector<std::uint8_t> ImageDibInfo(const QImage &image);
std::span<const std::uint8_t> ImageDibBits(const QImage &image);

// Draws the part `source` of the DIB (pixels, top row 0) into `destination`:
// copied when both have the same size, otherwise stretched by repeating or
// dropping pixels (no smoothing); a destination with a negative width or
// height mirrors the picture. Honours the context's clip rectangle, and
// draws nothing where neither it nor the context's device area meets the
// destination. Drawn through the context's StretchDib, so every back end
// that takes bitmaps shows pictures. A picture of at most
// kMaxDecodedDibPixels that has no more pixels than the context shows of it
// is decoded whole (kept in the picture cache, shared by every draw of it)
// and stretched by the context; of any other, only the part the context
// shows is made from the packed bytes (Dib::ViewImage) and drawn one to
// one, so that a draw costs the pixels it shows. Both show the same pixels
// (DibView). The palette only matters on palette devices, which the control
// does not draw on. False when the context cannot take bitmaps.
bool DrawDib(platform::gdi::DeviceContext &dc, const platform::gdi::Rect &destination,
             const Dib &dib, const platform::gdi::Rect &source,
             const LogPalette *palette = nullptr);

// The most tiles DrawDibTiled draws one by one.
inline constexpr std::int64_t kMaxTileDraws = 64;

// Draws the picture at its own size again and again over `area` from its
// top-left corner, row by row, the last row and column cut to the area:
// pixel (x, y) of the area shows the picture's pixel ((x - left) mod
// width, (y - top) mod height). Only what the context shows of the area
// (inside its clip and device area) is drawn: the tiles that meet it, one
// by one, when there are at most kMaxTileDraws of them, else that part as
// one image made from the packed bytes. Time and memory follow the pixels
// shown, not the area or the number of tiles in it. False when the context
// cannot take bitmaps.
bool DrawDibTiled(platform::gdi::DeviceContext &dc, const platform::gdi::Rect &area,
                  const Dib &dib);

} // namespace plotra
