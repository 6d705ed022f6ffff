#include "platform/gdi/qt/layout_lookups.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace platform::gdi {

void GlyphRanges::Merge() {
  std::sort(ranges.begin(), ranges.end());
  std::size_t kept = 0;
  for (const auto &r : ranges) {
    if (kept > 0 && unsigned(r.first) <= unsigned(ranges[kept - 1].second) + 1) {
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, r.second);
    } else {
      ranges[kept++] = r;
    }
  }
  ranges.resize(kept);
}

bool GlyphRanges::Holds(std::uint16_t glyph) const {
  // The last range that begins at the glyph or before it.
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), glyph,
                                      [](std::uint16_t g, const auto &r) { return g < r.first; });
  return after != ranges.begin() && glyph <= std::prev(after)->second;
}

namespace {

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// Big-endian reads that fail, rather than read, outside the table.
class Bytes {
public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  std::optional<std::uint16_t> U16(std::size_t at) const {
    if (at > b_.size() || b_.size() - at < 2) return std::nullopt;
    return std::uint16_t(b_[at] << 8 | b_[at + 1]);
  }
  std::optional<std::uint32_t> U32(std::size_t at) const {
    const auto hi = U16(at), lo = U16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return std::uint32_t(*hi) << 16 | *lo;
  }

private:
  std::span<const std::uint8_t> b_;
};

// What is left of kMaxReadSteps.
class Budget {
public:
  bool Spend(std::size_t steps) {
    if (steps > left_) {
      left_ = 0;
      return false;
    }
    left_ -= steps;
    return true;
  }

private:
  std::size_t left_ = kMaxReadSteps;
};

class Collector {
public:
  Collector(std::span<const std::uint8_t> table, LayoutTable kind, GlyphRanges &out, Budget &budget)
      : t_(table), kind_(kind), out_(out), budget_(budget) {}

  // The coverage table at `at`.
  bool Coverage(std::size_t at) {
    const auto format = t_.U16(at), count = t_.U16(at + 2);
    if (!format || !count || (*format != 1 && *format != 2)) return false;
    if (!budget_.Spend(1 + std::size_t(*count))) return false;
    for (std::size_t i = 0; i < *count; ++i) {
      if (*format == 1) {
        const auto glyph = t_.U16(at + 4 + 2 * i);
        if (!glyph) return false;
        out_.ranges.emplace_back(*glyph, *glyph);
      } else {
        const auto first = t_.U16(at + 4 + 6 * i), last = t_.U16(at + 6 + 6 * i);
        if (!first || !last) return false;
        if (*first <= *last) out_.ranges.emplace_back(*first, *last);
      }
    }
    return true;
  }

  // The coverage at offset `field` of the subtable at `at`.
  bool CoverageAt(std::size_t at, std::size_t field) {
    const auto offset = t_.U16(at + field);
    return offset && Coverage(at + *offset);
  }

  // A context or chained context subtable: the coverage of the first glyph
  // of its input.
  bool Context(std::size_t at, bool chained) {
    const auto format = t_.U16(at);
    if (!format) return false;
    if (*format == 1 || *format == 2) return CoverageAt(at, 2);
    if (*format != 3) return false;
    // The input count, then (after a context's count of lookup records)
    // the offsets of the input coverages, from the subtable's start.
    std::size_t count = at + 2, first = at + 6;
    if (chained) {
      const auto backtrack = t_.U16(at + 2);
      if (!backtrack) return false;
      count = at + 4 + 2 * std::size_t(*backtrack);
      first = count + 2;
    }
    const auto inputs = t_.U16(count);
    if (!inputs) return false;
    if (*inputs == 0) return true; // matches nothing
    const auto offset = t_.U16(first);
    return offset && Coverage(at + *offset);
  }

  bool Subtable(std::size_t at, std::uint16_t type, bool extended) {
    const bool gsub = kind_ == LayoutTable::Gsub;
    const std::uint16_t extension = gsub ? 7 : 9;
    if (type == extension) {
      if (extended) return false;
      const auto format = t_.U16(at), inner = t_.U16(at + 2);
      const auto offset = t_.U32(at + 4);
      if (!format || *format != 1 || !inner || !offset) return false;
      return Subtable(at + *offset, *inner, true);
    }
    if (gsub) {
      switch (type) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 8:
        return CoverageAt(at, 2);
      case 5:
        return Context(at, false);
      case 6:
        return Context(at, true);
      default:
        return false;
      }
    }
    switch (type) {
    case 1:
    case 2:
    case 3:
    // A mark attachment places the marks of its first coverage on what
    // stands before them, which keeps its place and advance.
    case 4:
    case 5:
    case 6:
      return CoverageAt(at, 2);
    case 7:
      return Context(at, false);
    case 8:
      return Context(at, true);
    default:
      return false;
    }
  }

  bool Lookup(std::size_t at) {
    const auto type = t_.U16(at), count = t_.U16(at + 4);
    if (!type || !count || !budget_.Spend(1)) return false;
    for (std::size_t i = 0; i < *count; ++i) {
      const auto offset = t_.U16(at + 6 + 2 * i);
      if (!offset || !budget_.Spend(1) || !Subtable(at + *offset, *type, false)) return false;
    }
    return true;
  }

private:
  Bytes t_;
  LayoutTable kind_;
  GlyphRanges &out_;
  Budget &budget_;
};

// Marks the features that a language system of the script list requires.
bool RequiredFeatures(const Bytes &t, std::size_t scriptList, std::vector<bool> &required,
                      Budget &budget) {
  const auto mark = [&](std::size_t langSys) {
    const auto index = t.U16(langSys + 2);
    if (!index || !budget.Spend(1)) return false;
    if (*index < required.size()) required[*index] = true;
    return true;
  };
  const auto scripts = t.U16(scriptList);
  if (!scripts) return false;
  for (std::size_t i = 0; i < *scripts; ++i) {
    const auto offset = t.U16(scriptList + 2 + 6 * i + 4);
    if (!offset || !budget.Spend(1)) return false;
    const std::size_t script = scriptList + *offset;
    const auto defaultLangSys = t.U16(script), langSystems = t.U16(script + 2);
    if (!defaultLangSys || !langSystems) return false;
    if (*defaultLangSys != 0 && !mark(script + *defaultLangSys)) return false;
    for (std::size_t l = 0; l < *langSystems; ++l) {
      const auto langSys = t.U16(script + 4 + 6 * l + 4);
      if (!langSys || !mark(script + *langSys)) return false;
    }
  }
  return true;
}

} // namespace

bool CollectLookupStarts(std::span<const std::uint8_t> table, LayoutTable kind,
                         const std::function<bool(std::uint32_t tag)> &ignoredFeature,
                         GlyphRanges &out) {
  const Bytes t(table);
  const auto major = t.U16(0), minor = t.U16(2);
  const auto scriptList = t.U16(4), featureList = t.U16(6), lookupList = t.U16(8);
  if (!major || *major != 1 || !minor || *minor > 1 || !scriptList || !featureList || !lookupList)
    return false;
  if (*minor == 1) {
    const auto variations = t.U32(10);
    if (!variations || *variations != 0) return false;
  }
  const auto lookupCount = t.U16(*lookupList);
  if (!lookupCount) return false;

  // Which lookups a feature that applies names, and which only features
  // that do not.
  std::vector<std::uint8_t> named(*lookupCount, 0); // bit 1: applies, bit 2: ignored
  const auto featureCount = t.U16(*featureList);
  if (!featureCount) return false;
  // A feature that a language system requires applies whatever its tag.
  std::vector<bool> required(*featureCount, false);
  Budget budget;
  if (!RequiredFeatures(t, *scriptList, required, budget)) return false;
  for (std::size_t f = 0; f < *featureCount; ++f) {
    const std::size_t record = *featureList + 2 + 6 * f;
    const auto tag = t.U32(record);
    const auto offset = t.U16(record + 4);
    if (!tag || !offset) return false;
    const std::size_t feature = *featureList + *offset;
    const auto indices = t.U16(feature + 2);
    if (!indices || !budget.Spend(1 + std::size_t(*indices))) return false;
    const std::uint8_t bit = !required[f] && ignoredFeature && ignoredFeature(*tag) ? 2 : 1;
    for (std::size_t i = 0; i < *indices; ++i) {
      const auto index = t.U16(feature + 4 + 2 * i);
      if (!index) return false;
      if (*index < named.size()) named[*index] |= bit;
    }
  }

  Collector collect(table, kind, out, budget);
  for (std::size_t i = 0; i < *lookupCount; ++i) {
    if (named[i] == 2) continue; // only ignored features name it
    const auto offset = t.U16(*lookupList + 2 + 2 * i);
    if (!offset || !collect.Lookup(*lookupList + *offset)) return false;
  }
  return true;
}

bool IsOffByDefault(std::uint32_t tag) {
  static constexpr std::array kOff = {
      Tag("kern"), Tag("aalt"), Tag("salt"), Tag("smcp"), Tag("c2sc"), Tag("pcap"), Tag("c2pc"),
      Tag("unic"), Tag("titl"), Tag("case"), Tag("onum"), Tag("lnum"), Tag("pnum"), Tag("tnum"),
      Tag("sups"), Tag("subs"), Tag("sinf"), Tag("ordn"), Tag("zero"), Tag("hist"), Tag("hlig"),
      Tag("dlig"), Tag("swsh"), Tag("cswh"), Tag("ornm"), Tag("nalt"), Tag("size"), Tag("vert"),
      Tag("vrt2"), Tag("vkrn"), Tag("vpal"), Tag("valt"), Tag("vhal"), Tag("halt"), Tag("palt"),
      Tag("hwid"), Tag("fwid"), Tag("pwid"), Tag("qwid"), Tag("twid"), Tag("expt"), Tag("ruby"),
      Tag("smpl"), Tag("trad"), Tag("afrc"), Tag("frac"), Tag("numr"), Tag("dnom")};
  if (std::find(kOff.begin(), kOff.end(), tag) != kOff.end()) return true;
  // Stylistic sets ss01 to ss20 and character variants cv01 to cv99.
  const char a = char(tag >> 24), b = char(tag >> 16), c = char(tag >> 8), d = char(tag);
  const bool digits = c >= '0' && c <= '9' && d >= '0' && d <= '9';
  const int number = digits ? (c - '0') * 10 + (d - '0') : 0;
  if (a == 's' && b == 's') return number >= 1 && number <= 20;
  if (a == 'c' && b == 'v') return number >= 1;
  return false;
}

} // namespace platform::gdi
