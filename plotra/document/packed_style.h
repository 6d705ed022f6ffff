// A pen and brush style of two 32-bit words of bit fields that name colours
// by palette index. Stored in drawing files as the two words unchanged, so
// the unused bits (29-31 of word 0, 9-31 of word 1) are carried along
// untouched by every operation.
#pragma once

#include "platform/gdi/types.h"
#include "plotra/picture/plotra_export.h"

#include <cstddef>
#include <cstdint>

namespace plotra {

class Palette;

// What decides the pen width on the current render target.
struct PenScaling {
  int renderTarget = 0; // 0 screen, 1 printer, 2 image, 3 metafile grid pass
  std::int16_t printLineWidth =
      0; // pixels per style width unit on printer and image, 0: by resolution
  std::int32_t targetPpiX = 96;
  std::int32_t targetPpiY = 96;
  std::int32_t screenPpiX = 96;
  std::int32_t screenPpiY = 96;
};

struct PackedStyle {
  std::uint32_t word0 = 0x00011600;
  std::uint32_t word1 = 0x16;

  // Field widths.
  static constexpr int kPenColorBits = 8;
  static constexpr int kSecondColorBits = 5;
  static constexpr int kBrushColorBits = 8;
  static constexpr int kBrushBackBits = 5;

  // Word 0.
  int PenColor() const { return int(word0 & 0xFF); }
  int SecondColor() const { return int((word0 >> 8) & 0x1F); }
  int PenStyle() const { return int((word0 >> 13) & 0x7); }
  int PenWidth() const { return int((word0 >> 16) & 0xF); }
  int SpareFlag() const { return int((word0 >> 20) & 0x1); }
  int BrushColor() const { return int((word0 >> 21) & 0xFF); }
  // Word 1.
  int BrushBack() const { return int(word1 & 0x1F); }
  int BrushStyle() const { return int((word1 >> 5) & 0x7); }
  int BackgroundMode() const { return int((word1 >> 8) & 0x1); } // 0 transparent, 1 opaque

  // Field setters: the value is masked to the field's width.
  void SetPenColor(int index);
  void SetSecondColor(int index);
  void SetPenStyle(int style);
  void SetPenWidth(int width);
  void SetSpareFlag(int flag);
  void SetBrushColor(int index);
  void SetBrushBack(int index);
  void SetBrushStyle(int style);
  void SetBackgroundMode(int mode);

  // The default style: black one-pixel solid pen, hollow brush, white hatch
  // background, transparent background (with the default palette).
  static PackedStyle Default() { return PackedStyle{}; }

  PackedStyle &Set(int penColor, int secondColor, int penStyle, int penWidth, int spareFlag,
                   int brushColor, int brushBack, int brushStyle, int backgroundMode);
  void CopyFrom(const PackedStyle &other);
  // A negative colour only makes the brush hollow; otherwise colour and
  // background are stored, the style when it is 0..7 and the mode when it is
  // 1 (transparent) or 2 (opaque).
  void SetBrush(int color, int background, int style, int mode);
  int GetBkMode() const;
  platform::gdi::LogBrush GetLogBrush(const Palette *palette) const;
  platform::gdi::LogPen GetLogPen(const Palette &palette, const PenScaling &scaling) const;

  friend bool operator==(const PackedStyle &, const PackedStyle &) = default;
};

} // namespace plotra
