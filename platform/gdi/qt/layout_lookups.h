// The glyphs at which the lookups of an OpenType layout table (GSUB or
// GPOS) can begin to act. A lookup acts at a glyph only when the glyph is in
// the coverage of one of its subtables (for a context, the coverage of the
// first glyph of its input), so a run of glyphs none of which is collected
// here leaves the shaper as the character map gave it, each glyph with its
// own advance.
//
// Conservative by construction: every lookup counts except those that only
// `ignoredFeature` features name (unless a language system of the script
// list requires one: a required feature always applies). A mark attachment acts at the marks it
// places: the glyph a mark is placed on keeps its place and advance.
//
// A table this does not read whole (a version other than 1.0 or 1.1, a
// script list it cannot walk, feature variations, a lookup or coverage of a
// kind it does not know, an offset outside the table, or more than
// kMaxReadSteps entries read in all: scripts, language systems, feature
// entries, lookups, subtables and coverage entries, counted each time they
// are reached, since many offsets may lead to one table) answers false: any
// glyph may then be acted on. Qt-free; reads bytes only, never past the
// span.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace platform::gdi {

// Glyph ranges [first, last], in the order they were found until Merge
// sorts them and joins those that meet.
struct GlyphRanges {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges;
  void Merge();
  // After Merge: in time logarithmic in the ranges.
  bool Holds(std::uint16_t glyph) const;
};

inline constexpr std::size_t kMaxReadSteps = std::size_t(1) << 22;

enum class LayoutTable { Gsub, Gpos };

// A ligature of two or more glyphs begins at `first` only where `second`
// stands right after it.
using GlyphPair = std::pair<std::uint16_t, std::uint16_t>;

// A ligature that gives a pair (see below): the glyph it makes and the
// glyphs it takes, in order.
struct Ligature {
  std::uint16_t made = 0;
  std::vector<std::uint16_t> components;
  friend bool operator==(const Ligature &, const Ligature &) = default;
};

// Adds the glyphs at which a lookup of `table` may begin to `out`; false
// when the table is not read whole (see above), `out` then partly filled.
// A lookup a context calls counts wherever that context does, whatever
// features name it.
//
// With `candidates` (sorted), only lines of those glyphs are asked about:
// a context none of whose rules such a line can match (each rule asks for a
// glyph that is not a candidate before, in or after its input) acts
// nowhere and calls nothing, and a lookup that no feature names counts only
// where a context calls it (a shaper runs no other). With `pairs`, a
// ligature lookup that skips no glyph (no ignore flags) adds the first two
// glyphs of each ligature of two or more to `pairs`, rather than the first
// to `out`; with `ligatures` too, those ligatures.
bool CollectLookupStarts(std::span<const std::uint8_t> table, LayoutTable kind,
                         const std::function<bool(std::uint32_t tag)> &ignoredFeature,
                         GlyphRanges &out, const std::vector<std::uint16_t> *candidates = nullptr,
                         std::vector<GlyphPair> *pairs = nullptr,
                         std::vector<Ligature> *ligatures = nullptr);

// The features a shaper leaves off in horizontal text unless asked for
// them, and kerning, which the drawing turns off; fractions apply only
// around a fraction slash. A tag is four bytes, the first in the high byte.
bool IsOffByDefault(std::uint32_t tag);

} // namespace platform::gdi
