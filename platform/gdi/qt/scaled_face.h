// A TrueType face's horizontal metrics at a whole pixel size, computed from
// its tables exactly as the font engine computes them with design metrics
// (light or no hinting): FreeType scales an advance by the 16.16 factor of
// the size in 26.6 pixels over the units per em, and Qt keeps the result in
// 64ths of a pixel, takes the leading from the header tables and the widest
// advance from FreeType's scaled size. Realising a font through the font
// database costs 150 to 250 microseconds (a font configuration match for
// each pixel size); this costs a multiplication, so a drawing whose texts
// each ask for a pixel height of their own is measured without realising a
// font for each.
//
// Exact for the faces the engine lays this way; a face is used only once
// the engine's own answers at several sizes agreed (see font_engine.cpp).
// Domain: pixel sizes and stretched widths of 1 to 65,535 pixels, units per
// em 16 to 16,384, and an x scale of at most kMaxXScale (beyond it the
// engine's own 32-bit sums of 64ths overflow). Qt-free; reads bytes only,
// never past a span.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::gdi {

class ScaledFace {
public:
  using Bytes = std::span<const std::uint8_t>;

  // From the face's head, hhea, hmtx and OS/2 tables (OS/2 may be empty).
  // None when one is cut short or holds what the engine would not lay this
  // way: units per em outside 16..16,384, no horizontal metrics, or no
  // line metrics to take the leading from.
  static std::optional<ScaledFace> Read(Bytes head, Bytes hhea, Bytes hmtx, Bytes os2);

  // The advance of a glyph in font units, from the hmtx table Read was
  // given; none where the table is cut short.
  std::optional<std::uint16_t> AdvanceUnits(Bytes hmtx, std::uint32_t glyph) const;

  static constexpr std::int32_t kMaxPixels = 65535;
  static constexpr std::int64_t kMaxXScale = std::int64_t(1) << 30;
  // Whether a font of `pixels` stretched to `stretch` percent lies in the
  // domain above.
  bool Covers(std::int32_t pixels, std::int32_t stretch) const;

  // The 16.16 factor from font units to 64ths of a pixel at `pixels`, the
  // width stretched to `stretch` percent (1 to 4095) as the engine
  // stretches a face: the width asked is cut to 64ths and at least one
  // pixel.
  std::int64_t XScale(std::int32_t pixels, std::int32_t stretch = 100) const;
  // An advance of `units` at that factor, in 64ths of a pixel.
  static std::int32_t Advance64(std::uint16_t units, std::int64_t xScale);
  std::int32_t UnitsPerEm() const { return unitsPerEm_; }
  // The leading at `pixels`, rounded as a metrics query rounds it.
  std::int32_t Leading(std::int32_t pixels) const;
  // The widest advance of the face at that factor, in whole pixels.
  std::int32_t MaxWidth(std::int64_t xScale) const;

  // Where a glyph's outline reaches horizontally, unhinted: the least and
  // greatest x of the points of each simple glyph it is made of, in font
  // units, and the offsets of the components that place that glyph.
  struct Piece {
    std::int32_t xMin = 0, xMax = 0;
    std::vector<std::int32_t> offsets;
  };
  using Outline = std::vector<Piece>; // empty: no outline (a space)
  // From the face's loca and glyf tables (and hmtx, for the left side
  // bearing). None where the engine would place the outline otherwise
  // than this follows: a component scaled or placed by matching points, a
  // glyph whose least x is not its left side bearing, nesting deeper than
  // 8, more than kMaxPieces glyphs reached or kMaxPoints points read in
  // all, or a point further than kMaxExtent units from the origin; and
  // where a table is cut short.
  static constexpr std::size_t kMaxPieces = 4096;
  static constexpr std::size_t kMaxPoints = std::size_t(1) << 18;
  static constexpr std::int32_t kMaxExtent = 1 << 16;
  std::optional<Outline> ReadOutline(Bytes loca, Bytes glyf, Bytes hmtx, std::uint32_t glyph) const;

  // A glyph's left and right bearings in whole pixels, as the engine
  // gives them for an outline it draws unhinted (pixel sizes above 64):
  // the outline's control box scaled point by point, widened to whole
  // pixels, against the advance scaled and rounded.
  struct Bearings {
    std::int32_t left = 0, right = 0;
  };
  // None where a bearing or the width between them leaves ±2^30 pixels.
  static std::optional<Bearings> BearingsAt(const Outline &outline, std::uint16_t advanceUnits,
                                            std::int64_t xScale);
  // The engine draws outlines unhinted above this pixel size.
  static constexpr std::int32_t kLargestHintedPixels = 64;

private:
  std::int32_t unitsPerEm_ = 0;
  std::int32_t lineGap_ = 0;
  std::int32_t maxAdvance_ = 0;   // signed, as FreeType reads it
  std::uint32_t longMetrics_ = 0; // hhea's numberOfHMetrics: the glyphs past
                                  // them take the last one's advance
  bool longOffsets_ = false;      // head's indexToLocFormat
};

} // namespace platform::gdi
