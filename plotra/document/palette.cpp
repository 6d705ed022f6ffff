#include "plotra/document/palette.h"

#include "platform/gdi/colors.h"
#include "platform/io/huge_pages.h"

#include <algorithm>
#include <array>
#include <bit>

namespace plotra {

namespace {

using platform::gdi::ColorRef;

constexpr std::array<ColorRef, 23> kDefaultColors = {
    0x000000, 0x404040, 0x000040, 0x004000, 0x400000, 0x004040, 0x400040, 0x404000,
    0x808080, 0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0,
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

bool Fits(std::int32_t index, int bits) {
  return index >= 0 && index < (1 << bits);
}

} // namespace

Palette::Palette() {
  SetDefaultColors();
}

void Palette::SetDefaultColors() {
  colors_.reserve(colors_.size() + kDefaultColors.size());
  for (const ColorRef color : kDefaultColors)
    colors_.push_back(color);
}

void Palette::Clear() {
  colors_.clear();
}

ColorRef Palette::GetColor(std::int32_t index) const {
  if (colors_.empty()) return 0;
  if (index < 0 || index >= Count()) index = 0;
  const ColorRef stored = colors_[std::size_t(index)];
  return platform::gdi::TranslateOleColor(stored).value_or(stored & 0x00FFFFFF);
}

ColorRef Palette::PenColor(const PackedStyle &style) const {
  return style.PenColor() < Count() ? colors_[std::size_t(style.PenColor())] : 0;
}

ColorRef Palette::BrushColor(const PackedStyle &style) const {
  return style.BrushColor() < Count() ? colors_[std::size_t(style.BrushColor())] : 0;
}

ColorRef Palette::BrushBackColor(const PackedStyle &style) const {
  return style.BrushBack() < Count() ? colors_[std::size_t(style.BrushBack())] : 0;
}

std::int32_t Palette::SetAt(std::int32_t index, ColorRef color) {
  if (index >= 0 && index < Count()) {
    colors_[std::size_t(index)] = color;
    return index;
  }
  colors_.push_back(color);
  return Count() - 1;
}

std::int32_t Palette::Find(ColorRef color) const {
  const auto it = std::find(colors_.begin(), colors_.end(), color);
  return it == colors_.end() ? -1 : std::int32_t(it - colors_.begin());
}

std::int32_t Palette::FindOrAdd(ColorRef color) {
  const std::int32_t found = Find(color);
  if (found >= 0) return found;
  colors_.push_back(color);
  return Count() - 1;
}

bool Palette::StoreIndex(PackedStyle &style, ColorRef color, int fieldBits,
                         void (PackedStyle::*setter)(int)) {
  std::int32_t index = Find(color);
  const bool found = index >= 0;
  if (!found) index = Count();
  // An index the field cannot hold would wrap to another colour.
  if (!Fits(index, fieldBits)) return false;
  if (!found) colors_.push_back(color);
  (style.*setter)(index);
  return true;
}

bool Palette::SetPenColor(PackedStyle &style, ColorRef color) {
  return StoreIndex(style, color, PackedStyle::kPenColorBits, &PackedStyle::SetPenColor);
}

bool Palette::SetBrushColor(PackedStyle &style, ColorRef color) {
  return StoreIndex(style, color, PackedStyle::kBrushColorBits, &PackedStyle::SetBrushColor);
}

bool Palette::SetBrushBackColor(PackedStyle &style, ColorRef color) {
  return StoreIndex(style, color, PackedStyle::kBrushBackBits, &PackedStyle::SetBrushBack);
}

const platform::gdi::LogPen &Palette::SelectPen(const PackedStyle &style,
                                                const PenScaling &scaling) {
  currentPen_ = style.GetLogPen(*this, scaling);
  return currentPen_;
}

const platform::gdi::LogBrush &Palette::SelectBrush(const PackedStyle &style) {
  currentBrush_ = style.GetLogBrush(this);
  return currentBrush_;
}

std::int32_t Palette::MergeColor(std::int32_t fileIndex, ColorRef color) {
  const std::int32_t index = FindOrAdd(color);
  if (index != fileIndex) remap_[std::int16_t(fileIndex)] = std::int16_t(index);
  return index;
}

void Palette::MergeColors(std::span<const ColorRef> file) {
  // Each colour's first index (as Find answers it) in an open-addressed
  // table of (colour, index) slots, index -1 for a free one: no allocation
  // per colour.
  struct Slot {
    ColorRef color = 0;
    std::int32_t index = -1;
  };
  const std::size_t held = colors_.size() + file.size();
  const std::size_t size = std::bit_ceil(held + held / 3 + 16); // at most three quarters full
  // A palette of millions of colours makes a table of tens of megabytes,
  // which is mapped on huge pages rather than taken a 4 KiB page at a time.
  std::vector<Slot, platform::io::HugePageAllocator<Slot>> slots(size);
  // The high bits of a 64-bit Fibonacci product: every bit of the colour
  // moves them, so colours alike in their low bits (or in their product's
  // low bits) still spread over the table instead of piling up in one run.
  const int shift = 64 - std::countr_zero(size);
  const auto slotOf = [&](ColorRef color) -> Slot & {
    std::size_t at = std::size_t((std::uint64_t(color) * 0x9E3779B97F4A7C15ull) >> shift);
    while (slots[at].index >= 0 && slots[at].color != color)
      at = (at + 1) & (size - 1);
    return slots[at];
  };
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    Slot &slot = slotOf(colors_[i]);
    if (slot.index < 0) slot = Slot{colors_[i], std::int32_t(i)};
  }
  // The remap keeps the last pair written per 16-bit file index; pairs are
  // gathered per index first, so a file of millions of colours writes each
  // of the 65,536 keys once.
  std::vector<std::int32_t> last(file.size() < 0x10000 ? file.size() : 0x10000, -1);
  for (std::size_t i = 0; i < file.size(); ++i) {
    Slot &slot = slotOf(file[i]);
    if (slot.index < 0) {
      slot = Slot{file[i], Count()};
      colors_.push_back(file[i]);
    }
    if (slot.index != std::int32_t(i)) last[i & 0xFFFF] = slot.index;
  }
  for (std::size_t key = 0; key < last.size(); ++key)
    if (last[key] >= 0) remap_[std::int16_t(key)] = std::int16_t(last[key]);
}

bool Palette::RemapStyle(PackedStyle *style) const {
  if (style == nullptr || remap_.empty()) return true;
  bool complete = true;
  const auto remap = [&](int index, int bits, void (PackedStyle::*setter)(int)) {
    const auto it = remap_.find(std::int16_t(index));
    if (it == remap_.end()) return;
    if (Fits(it->second, bits))
      (style->*setter)(it->second);
    else
      complete = false;
  };
  remap(style->BrushBack(), PackedStyle::kBrushBackBits, &PackedStyle::SetBrushBack);
  remap(style->BrushColor(), PackedStyle::kBrushColorBits, &PackedStyle::SetBrushColor);
  remap(style->SecondColor(), PackedStyle::kSecondColorBits, &PackedStyle::SetSecondColor);
  remap(style->PenColor(), PackedStyle::kPenColorBits, &PackedStyle::SetPenColor);
  return complete;
}

} // namespace plotra
