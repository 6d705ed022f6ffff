// Feeds arbitrary bytes as a GSUB and as a GPOS table to the reader of
// layout lookups: it must stay within the bytes and answer in time.
#include "platform/gdi/qt/layout_lookups.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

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
    // Asked about lines of some glyphs, with ligatures as pairs: it
    // answers whole or not, within the bytes, and finds no more than a
    // reading that drops nothing (every context met, every lookup read).
    static const std::vector<std::uint16_t> candidates = [] {
      std::vector<std::uint16_t> glyphs;
      for (std::uint16_t g = 1; g < 400; g += 3)
        glyphs.push_back(g);
      return glyphs;
    }();
    GlyphRanges some;
    std::vector<GlyphPair> pairs;
    std::vector<Ligature> ligatures;
    const bool read =
        CollectLookupStarts(table, kind, IsOffByDefault, some, &candidates, &pairs, &ligatures);
    // Each pair comes of a ligature of two or more glyphs that begins with it.
    if (read && ligatures.size() != pairs.size()) std::abort();
    for (std::size_t i = 0; read && i < ligatures.size(); ++i)
      if (ligatures[i].components.size() < 2 || ligatures[i].components[0] != pairs[i].first ||
          ligatures[i].components[1] != pairs[i].second)
        std::abort();
    GlyphRanges all;
    if (read && CollectLookupStarts(table, kind, IsOffByDefault, all)) {
      all.Merge();
      for (const auto &[first, last] : some.ranges)
        if (!all.Holds(first) || !all.Holds(last)) std::abort();
      for (const auto &[first, second] : pairs)
        if (!all.Holds(first)) std::abort();
    }
  }
  return 0;
}
