// Feeds arbitrary bytes as a GSUB and as a GPOS table to the reader of
// layout lookups: it must stay within the bytes and answer in time.
#include "platform/gdi/qt/layout_lookups.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace platform::gdi;
  const std::span<const std::uint8_t> table(data, size);
  for (const LayoutTable kind : {LayoutTable::Gsub, LayoutTable::Gpos}) {
    GlyphRanges out;
    CollectLookupStarts(table, kind, IsOffByDefault, out);
    for (const auto &[first, last] : out.ranges)
      if (first > last) std::abort();
    // Merged, the ranges hold the same glyphs.
    GlyphRanges merged = out;
    merged.Merge();
    for (const auto &[first, last] : out.ranges)
      if (!merged.Holds(first) || !merged.Holds(last)) std::abort();
    for (std::size_t i = 1; i < merged.ranges.size(); ++i)
      if (merged.ranges[i].first <= merged.ranges[i - 1].second + 1) std::abort();
  }
  return 0;
}
