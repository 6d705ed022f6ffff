// Value types of the drawing surface: colours, device points and
// rectangles, and the logical descriptions of pens, brushes and fonts.
//
// The numeric codes (pen styles, brush styles, hatches, background modes,
// font weights) are the ones stored in drawing files and metafiles, so they
// keep their established values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::gdi {

// A colour as 0x00BBGGRR: red in the low byte.
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr std::uint8_t RedOf(ColorRef c) {
  return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GreenOf(ColorRef c) {
  return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(ColorRef c) {
  return std::uint8_t((c >> 16) & 0xFF);
}

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point &, const Point &) = default;
};

struct Size {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend constexpr bool operator==(const Size &, const Size &) = default;
};

// Device rectangle in pixels. Figures drawn into a box cover the pixels
// left..right-1 and top..bottom-1: the right and bottom edges are outside.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  // 64-bit: a box may span the whole 32-bit range.
  constexpr std::int64_t Width() const { return std::int64_t(right) - left; }
  constexpr std::int64_t Height() const { return std::int64_t(bottom) - top; }
  friend constexpr bool operator==(const Rect &, const Rect &) = default;
};

// Pen styles.
enum : std::uint32_t {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
};

// A pen: style, width in pixels (0 and 1 both draw one pixel wide; a dashed
// style wider than one pixel draws solid) and colour.
struct LogPen {
  std::uint32_t style = PS_SOLID;
  std::int32_t width = 1;
  ColorRef color = 0;
  friend constexpr bool operator==(const LogPen &, const LogPen &) = default;
};

// Brush styles and hatches.
enum : std::uint32_t {
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HOLLOW = BS_NULL,
  BS_HATCHED = 2,
};
enum : std::int32_t {
  HS_HORIZONTAL = 0, // -----
  HS_VERTICAL = 1,   // |||||
  HS_FDIAGONAL = 2,  // \\\\\ (top-left to bottom-right)
  HS_BDIAGONAL = 3,  // ///// (bottom-left to top-right)
  HS_CROSS = 4,      // +++++
  HS_DIAGCROSS = 5,  // xxxxx
};

// A brush: solid, hollow or hatched. A hatch is drawn in the brush colour;
// the gaps take the background colour in opaque mode and stay untouched in
// transparent mode.
struct LogBrush {
  std::uint32_t style = BS_SOLID;
  ColorRef color = 0;
  std::int32_t hatch = 0;
  friend constexpr bool operator==(const LogBrush &, const LogBrush &) = default;
};

// Background modes.
enum : int {
  TRANSPARENT = 1,
  OPAQUE = 2,
};

// Font weights, character set and precision codes used by the drawing.
enum : std::int32_t { FW_NORMAL = 400, FW_BOLD = 700 };
enum : std::uint8_t {
  DEFAULT_CHARSET = 1,
  OUT_TT_PRECIS = 4,
  OUT_TT_ONLY_PRECIS = 7,
};

// A logical font as the drawing stores it. A negative height asks for that
// character (em) height in pixels, a positive one for that cell height
// (ascent + descent); 0 picks a default height. A width of 0 keeps the
// face's own proportions, any other value is the average character width in
// pixels. Escapement is the direction of the text line in tenths of a degree,
// counter-clockwise from the x axis. The face name is an 8-bit text of at
// most 31 bytes plus NUL.
struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = FW_NORMAL;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = DEFAULT_CHARSET;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::array<char, 32> faceName{};

  // The face name up to its NUL.
  std::string_view FaceName() const;
  // Stores a face name, cut to 31 bytes.
  void SetFaceName(std::string_view name);

  friend bool operator==(const LogFont &, const LogFont &) = default;
};

// Metrics of the font selected into a device context, in pixels.
struct TextMetrics {
  std::int32_t height = 0; // ascent + descent: the text cell
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t internalLeading = 0; // cell height minus the em height
  std::int32_t externalLeading = 0;
  std::int32_t aveCharWidth = 0;
  std::int32_t maxCharWidth = 0;
  std::int32_t weight = FW_NORMAL;
};

// The three widths of one character: space before the glyph (A), the glyph
// (B) and space after it (C); A and C are negative for overhangs.
struct AbcWidths {
  std::int32_t a = 0;
  std::uint32_t b = 0;
  std::int32_t c = 0;
};

// A true-colour picture in memory, as StretchDib takes it: `height` rows of
// `width` pixels, top row first, rows `bytesPerLine` bytes apart, each pixel
// one 32-bit word 0x??RRGGBB in the machine's byte order (blue first in
// memory; the top byte is ignored). It points at memory it does not own,
// unless `owner` holds that memory: pixels made for one call stay alive in
// a context that draws later (a recording) as long as it keeps the bitmap.
struct PixelBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t bytesPerLine = 0;
  const std::uint8_t *bits = nullptr;
  std::shared_ptr<const void> owner = nullptr;
  bool IsNull() const { return bits == nullptr || width <= 0 || height <= 0; }
  // The pixel at (x, y), which must lie inside.
  std::uint32_t At(std::int32_t x, std::int32_t y) const {
    return reinterpret_cast<const std::uint32_t *>(bits + y * bytesPerLine)[x];
  }
};

// Size and resolution of the device a context draws on.
struct DeviceCaps {
  std::int32_t horzRes = 0;  // pixels
  std::int32_t vertRes = 0;  // pixels
  std::int32_t horzSize = 0; // millimetres
  std::int32_t vertSize = 0; // millimetres
  std::int32_t logPixelsX = 96;
  std::int32_t logPixelsY = 96;
};

} // namespace platform::gdi
