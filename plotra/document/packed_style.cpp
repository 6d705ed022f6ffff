/*
 * Packs a pen and brush style into two words and turns it back into the pen and brush descriptions
 * used for drawing. The setters write through SetField, and their shifts and widths must agree
 * with the getters in the header, which read the words directly. Colours stay palette indices
 * until GetLogBrush or GetLogPen looks them up, so a palette change shows without touching the
 * style.
 */
#include "plotra/document/packed_style.h"

#include "plotra/document/palette.h"

#include <array>
#include <cmath>

namespace plotra {

namespace {

using platform::gdi::LogBrush;
using platform::gdi::LogPen;

// The low `bits` bits set: 3 gives 7. `bits` must stay below 32, as shifting a 32-bit value by its
// full width is undefined.
constexpr std::uint32_t Mask(int bits) {
  return (std::uint32_t(1) << bits) - 1;
}

// Masking after the shift keeps a value that is too wide out of the neighbouring fields, but it
// wraps: 33 in the 5-bit field at bit 8 is stored as 1.
void SetField(std::uint32_t &word, int shift, int bits, int value) {
  const std::uint32_t mask = Mask(bits) << shift;
  word = (word & ~mask) | ((std::uint32_t(value) << shift) & mask);
}

// Word 0 bits 0-28 and word 1 bits 0-8 are the style's fields; the rest
// belongs to whoever stored it and is carried along.
constexpr std::uint32_t kWord0Fields = Mask(29);
// The sums of the field widths: 8+5+3+4+1+8 = 29 and 5+3+1 = 9. CopyFrom relies on them, so a new
// or wider field must be counted here too.
constexpr std::uint32_t kWord1Fields = Mask(9);

// Brush style codes 0..7: hollow, solid and six hatches.
constexpr std::array<LogBrush, 8> kBrushes = {{
    {platform::gdi::BS_HOLLOW, 0, 0},
    {platform::gdi::BS_SOLID, 0, 0},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_BDIAGONAL},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_DIAGCROSS},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_FDIAGONAL},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_HORIZONTAL},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_VERTICAL},
    {platform::gdi::BS_HATCHED, 0, platform::gdi::HS_CROSS},
}};

// a * b / c rounded half away from zero, as the platform's MulDiv.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  // The product is formed in double, so it cannot overflow 32 bits before the division; `c` must
  // not be 0.
  return std::int32_t(std::lround(double(a) * b / c));
}

} // namespace

void PackedStyle::SetPenColor(int index) {
  SetField(word0, 0, 8, index);
}
void PackedStyle::SetSecondColor(int index) {
  SetField(word0, 8, 5, index);
}
void PackedStyle::SetPenStyle(int style) {
  SetField(word0, 13, 3, style);
}
void PackedStyle::SetPenWidth(int width) {
  SetField(word0, 16, 4, width);
}
void PackedStyle::SetSpareFlag(int flag) {
  SetField(word0, 20, 1, flag);
}
void PackedStyle::SetBrushColor(int index) {
  SetField(word0, 21, 8, index);
}
void PackedStyle::SetBrushBack(int index) {
  SetField(word1, 0, 5, index);
}
void PackedStyle::SetBrushStyle(int style) {
  SetField(word1, 5, 3, style);
}
void PackedStyle::SetBackgroundMode(int mode) {
  SetField(word1, 8, 1, mode);
}

PackedStyle &PackedStyle::Set(int penColor, int secondColor, int penStyle, int penWidth,
                              int spareFlag, int brushColor, int brushBack, int brushStyle,
                              int backgroundMode) {
  SetPenColor(penColor);
  SetSecondColor(secondColor);
  SetPenStyle(penStyle);
  SetPenWidth(penWidth);
  SetSpareFlag(spareFlag);
  SetBrushColor(brushColor);
  SetBrushBack(brushBack);
  SetBrushStyle(brushStyle);
  SetBackgroundMode(backgroundMode);
  return *this;
}

// The target keeps its own unused bits, so the two styles can still compare unequal afterwards, as
// operator== looks at whole words.
void PackedStyle::CopyFrom(const PackedStyle &other) {
  word0 = (word0 & ~kWord0Fields) | (other.word0 & kWord0Fields);
  word1 = (word1 & ~kWord1Fields) | (other.word1 & kWord1Fields);
}

void PackedStyle::SetBrush(int color, int background, int style, int mode) {
  if (color < 0) {
    SetBrushStyle(0);
    return;
  }
  SetBrushColor(color);
  SetBrushBack(background);
  if (style >= 0 && style <= 7) SetBrushStyle(style);
  if (mode == 1 || mode == 2) SetBackgroundMode(mode - 1);
}

int PackedStyle::GetBkMode() const {
  return BackgroundMode() ? platform::gdi::OPAQUE : platform::gdi::TRANSPARENT;
}

LogBrush PackedStyle::GetLogBrush(const Palette *palette) const {
  // A 3-bit style always lands within the eight entries; the copy leaves the table's own colour
  // alone.
  LogBrush brush = kBrushes[std::size_t(BrushStyle())];
  brush.color = palette != nullptr ? palette->GetColor(BrushColor()) : 0;
  return brush;
}

LogPen PackedStyle::GetLogPen(const Palette &palette, const PenScaling &scaling) const {
  LogPen pen;
  pen.style = std::uint32_t(PenStyle());
  pen.color = palette.GetColor(PenColor());
  pen.width = PenWidth();
  const bool paper = scaling.renderTarget == 1 || scaling.renderTarget == 2;
  // A set printLineWidth wins over resolution on printer and image; target 3 always scales by
  // resolution. Width 3 from 96 to 600 ppi is 18.75, so 19.
  if (paper && scaling.printLineWidth != 0) {
    pen.width = PenWidth() * scaling.printLineWidth;
  } else if (scaling.renderTarget != 0 && scaling.screenPpiX > 0) {
    // Keep the pen's physical width on a device of another resolution.
    pen.width = MulDiv(PenWidth(), scaling.targetPpiX, scaling.screenPpiX);
  }
  return pen;
}

} // namespace plotra
