// The drawing's colour table: styles name colours by index into it.
#pragma once

#include "platform/gdi/types.h"
#include "plotra/document/packed_style.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace plotra {

class Palette {
public:
  // The 23 default colours.
  Palette();

  void SetDefaultColors(); // appends the defaults
  void Clear();            // empties the table
  std::int32_t Count() const { return std::int32_t(colors_.size()); }
  const std::vector<platform::gdi::ColorRef> &Colors() const { return colors_; }

  // The colour of an index, as an OLE colour translated to a real colour
  // (system colours resolved); an index outside the table reads entry 0, an
  // empty table gives black.
  platform::gdi::ColorRef GetColor(std::int32_t index) const;
  // Raw table values of a style's indices.
  platform::gdi::ColorRef PenColor(const PackedStyle &style) const;
  platform::gdi::ColorRef BrushColor(const PackedStyle &style) const;
  platform::gdi::ColorRef BrushBackColor(const PackedStyle &style) const;

  // Replaces an entry, or appends when index is at or beyond the count;
  // answers the index used.
  std::int32_t SetAt(std::int32_t index, platform::gdi::ColorRef color);
  std::int32_t FindOrAdd(platform::gdi::ColorRef color);
  // The index of a colour, or -1.
  std::int32_t Find(platform::gdi::ColorRef color) const;

  // Find or add the colour and store its index in the style. A colour whose
  // index would not fit the field (above 255 for pen and brush, above 31 for
  // the brush background) is refused: false, style and table unchanged.
  bool SetPenColor(PackedStyle &style, platform::gdi::ColorRef color);
  bool SetBrushColor(PackedStyle &style, platform::gdi::ColorRef color);
  bool SetBrushBackColor(PackedStyle &style, platform::gdi::ColorRef color);

  // The pen and brush a style draws with; kept as the palette's current pen
  // and brush.
  const platform::gdi::LogPen &SelectPen(const PackedStyle &style, const PenScaling &scaling);
  const platform::gdi::LogBrush &SelectBrush(const PackedStyle &style);

  // Remapping of a merged file's palette: file index -> table index.
  // MergeColor finds or adds one stored colour and records the pair when the
  // index differs; ClearRemap starts a new file.
  std::int32_t MergeColor(std::int32_t fileIndex, platform::gdi::ColorRef color);
  // MergeColor of every colour of a file's palette in turn (file index =
  // position), through a table of the colours held instead of a search of
  // the palette per colour: a file's palette of any length merges in time
  // proportional to it.
  void MergeColors(std::span<const platform::gdi::ColorRef> file);
  void ClearRemap() { remap_.clear(); }
  const std::map<std::int16_t, std::int16_t> &Remap() const { return remap_; }
  // Translates a style's four colour indices through the remap table. A
  // mapped index that does not fit its field is left unmapped and makes the
  // answer false.
  bool RemapStyle(PackedStyle *style) const;

private:
  bool StoreIndex(PackedStyle &style, platform::gdi::ColorRef color, int fieldBits,
                  void (PackedStyle::*setter)(int));

  std::vector<platform::gdi::ColorRef> colors_;
  std::map<std::int16_t, std::int16_t> remap_;
  platform::gdi::LogPen currentPen_{};
  platform::gdi::LogBrush currentBrush_{};
};

} // namespace plotra
