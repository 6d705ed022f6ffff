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

// A lookup's flags that make it skip glyphs (bases, ligatures, marks, or
// marks of a class or set): its glyphs need not stand next to each other.
constexpr std::uint16_t kIgnoreFlags = 0xFF1E;

class Collector {
public:
  Collector(std::span<const std::uint8_t> table, LayoutTable kind, GlyphRanges &out, Budget &budget,
            const std::vector<std::uint16_t> *candidates, std::vector<GlyphPair> *pairs,
            std::vector<Ligature> *ligatures, std::vector<std::uint16_t> &called)
      : t_(table), kind_(kind), out_(out), budget_(budget), candidates_(candidates), pairs_(pairs),
        ligatures_(ligatures), called_(called) {}

  // Calls `each(first, last, index)` for each range of the coverage table
  // at `at` (a glyph of format 1 is a range of one), `index` the coverage
  // index of `first`; false where the table is not read whole or `each`
  // answers false.
  template <typename Each> bool ForEachCoverageRange(std::size_t at, Each &&each) {
    const auto format = t_.U16(at), count = t_.U16(at + 2);
    if (!format || !count || (*format != 1 && *format != 2)) return false;
    if (!budget_.Spend(1 + std::size_t(*count))) return false;
    for (std::size_t i = 0; i < *count; ++i) {
      if (*format == 1) {
        const auto glyph = t_.U16(at + 4 + 2 * i);
        if (!glyph || !each(*glyph, *glyph, i)) return false;
        continue;
      }
      const auto first = t_.U16(at + 4 + 6 * i), last = t_.U16(at + 6 + 6 * i),
                 index = t_.U16(at + 8 + 6 * i);
      if (!first || !last || !index) return false;
      if (*first <= *last && !each(*first, *last, std::size_t(*index))) return false;
    }
    return true;
  }

  // The coverage table at `at`.
  bool Coverage(std::size_t at) {
    return ForEachCoverageRange(at, [&](std::uint16_t first, std::uint16_t last, std::size_t) {
      out_.ranges.emplace_back(first, last);
      return true;
    });
  }

  // The coverage at offset `field` of the subtable at `at`.
  bool CoverageAt(std::size_t at, std::size_t field) {
    const auto offset = t_.U16(at + field);
    return offset && Coverage(at + *offset);
  }

  bool Subtable(std::size_t at, std::uint16_t type, std::uint16_t flags, bool extended) {
    const bool gsub = kind_ == LayoutTable::Gsub;
    const std::uint16_t extension = gsub ? 7 : 9;
    if (type == extension) {
      if (extended) return false;
      const auto format = t_.U16(at), inner = t_.U16(at + 2);
      const auto offset = t_.U32(at + 4);
      if (!format || *format != 1 || !inner || !offset) return false;
      return Subtable(at + *offset, *inner, flags, true);
    }
    if (gsub) {
      switch (type) {
      case 1:
      case 2:
      case 3:
      case 8:
        return CoverageAt(at, 2);
      case 4:
        return Ligatures(at, flags);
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
    const auto type = t_.U16(at), flags = t_.U16(at + 2), count = t_.U16(at + 4);
    if (!type || !flags || !count || !budget_.Spend(1)) return false;
    for (std::size_t i = 0; i < *count; ++i) {
      const auto offset = t_.U16(at + 6 + 2 * i);
      if (!offset || !budget_.Spend(1) || !Subtable(at + *offset, *type, *flags, false))
        return false;
    }
    return true;
  }

private:
  bool IsCandidate(std::uint16_t glyph) const {
    return !candidates_ || std::binary_search(candidates_->begin(), candidates_->end(), glyph);
  }

  // Whether the coverage at `at` holds a candidate glyph; none where it is
  // not read.
  std::optional<bool> HoldsCandidate(std::size_t at) {
    if (!candidates_) return true;
    bool holds = false;
    const bool read =
        ForEachCoverageRange(at, [&](std::uint16_t first, std::uint16_t last, std::size_t) {
          const auto next = std::lower_bound(candidates_->begin(), candidates_->end(), first);
          holds = holds || (next != candidates_->end() && *next <= last);
          return true;
        });
    if (!read) return std::nullopt;
    return holds;
  }

  // The glyphs of the coverage at `at`, by their coverage index.
  bool CoverageGlyphs(std::size_t at, std::vector<std::uint16_t> &glyphs) {
    return ForEachCoverageRange(at,
                                [&](std::uint16_t first, std::uint16_t last, std::size_t index) {
                                  if (!budget_.Spend(std::size_t(last - first))) return false;
                                  const std::size_t end = index + (last - first) + 1;
                                  if (glyphs.size() < end) glyphs.resize(end, 0);
                                  for (std::size_t g = first; g <= last; ++g)
                                    glyphs[index + (g - first)] = std::uint16_t(g);
                                  return true;
                                });
  }

  // A ligature substitution: with pairs asked for and no glyph skipped,
  // each ligature of two or more glyphs gives its first two.
  bool Ligatures(std::size_t at, std::uint16_t flags) {
    if (!pairs_ || (flags & kIgnoreFlags) != 0) return CoverageAt(at, 2);
    const auto format = t_.U16(at), coverage = t_.U16(at + 2), sets = t_.U16(at + 4);
    if (!format || *format != 1 || !coverage || !sets) return false;
    std::vector<std::uint16_t> firsts;
    if (!CoverageGlyphs(at + *coverage, firsts)) return false;
    for (std::size_t i = 0; i < *sets && i < firsts.size(); ++i) {
      const auto setOffset = t_.U16(at + 6 + 2 * i);
      if (!setOffset) return false;
      const std::size_t set = at + *setOffset;
      const auto count = t_.U16(set);
      if (!count || !budget_.Spend(1 + std::size_t(*count))) return false;
      for (std::size_t k = 0; k < *count; ++k) {
        const auto ligature = t_.U16(set + 2 + 2 * k);
        if (!ligature) return false;
        const auto components = t_.U16(set + *ligature + 2);
        if (!components) return false;
        if (*components <= 1) {
          out_.ranges.emplace_back(firsts[i], firsts[i]);
          continue;
        }
        const auto second = t_.U16(set + *ligature + 4);
        if (!second) return false;
        pairs_->emplace_back(firsts[i], *second);
        if (ligatures_) {
          const auto made = t_.U16(set + *ligature);
          if (!made || !budget_.Spend(*components)) return false;
          Ligature &taken = ligatures_->emplace_back();
          taken.made = *made;
          taken.components.push_back(firsts[i]);
          for (std::size_t c = 1; c < *components; ++c) {
            const auto component = t_.U16(set + *ligature + 2 + 2 * c);
            if (!component) return false;
            taken.components.push_back(*component);
          }
        }
      }
    }
    return true;
  }

  // The classes that candidate glyphs take in the class definition at
  // offset `field` of the subtable at `at` (all class 0 where there is
  // none), sorted.
  bool CandidateClasses(std::size_t at, std::size_t field, std::vector<std::uint16_t> &classes) {
    const auto offset = t_.U16(at + field);
    if (!offset) return false;
    if (!candidates_) return true; // not asked: every class counts
    if (*offset == 0) {
      classes = {0};
      return true;
    }
    const std::size_t def = at + *offset;
    const auto format = t_.U16(def);
    if (!format || (*format != 1 && *format != 2)) return false;
    // Each candidate's class, 0 until a range names it (the first that
    // does); the ranges walked once, each finding its candidates.
    std::vector<std::uint16_t> found(candidates_->size(), 0);
    std::vector<bool> named(candidates_->size(), false);
    const auto name = [&](std::uint16_t first, std::uint16_t last, auto &&valueOf) {
      auto it = std::lower_bound(candidates_->begin(), candidates_->end(), first);
      for (; it != candidates_->end() && *it <= last; ++it) {
        const auto i = std::size_t(it - candidates_->begin());
        if (named[i]) continue;
        const std::optional<std::uint16_t> value = valueOf(*it);
        if (!value) return false;
        found[i] = *value;
        named[i] = true;
      }
      return true;
    };
    if (*format == 1) {
      const auto start = t_.U16(def + 2), count = t_.U16(def + 4);
      if (!start || !count) return false;
      if (*count > 0 && !name(*start, std::uint16_t(std::min(0xFFFF, *start + *count - 1)),
                              [&](std::uint16_t glyph) {
                                return t_.U16(def + 6 + 2 * std::size_t(glyph - *start));
                              }))
        return false;
    } else {
      const auto count = t_.U16(def + 2);
      if (!count || !budget_.Spend(1 + std::size_t(*count))) return false;
      for (std::size_t r = 0; r < *count; ++r) {
        const auto first = t_.U16(def + 4 + 6 * r), last = t_.U16(def + 6 + 6 * r),
                   value = t_.U16(def + 8 + 6 * r);
        if (!first || !last || !value) return false;
        if (*first <= *last &&
            !name(*first, *last, [&](std::uint16_t) { return std::optional{*value}; }))
          return false;
      }
    }
    classes = std::move(found);
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    return true;
  }

  // How a rule names the glyphs it asks for: by glyph, by class (in one of
  // three class definitions: behind, input, ahead) or by coverage.
  enum class Names { Glyphs, Classes, Coverages };
  struct Sequences {
    std::size_t subtable = 0; // coverages are at offsets from it
    Names names = Names::Glyphs;
    const std::vector<std::uint16_t> *classes[3] = {};
  };

  // Whether `count` entries at `at` can each be met by a candidate glyph;
  // `part` is 0 behind the input, 1 in it, 2 ahead of it.
  std::optional<bool> CanMeet(const Sequences &s, int part, std::size_t at, std::size_t count) {
    if (!budget_.Spend(1 + count)) return std::nullopt;
    bool met = true;
    for (std::size_t i = 0; i < count; ++i) {
      const auto entry = t_.U16(at + 2 * i);
      if (!entry) return std::nullopt;
      if (!candidates_ || !met) continue; // read whole all the same
      switch (s.names) {
      case Names::Glyphs:
        met = IsCandidate(*entry);
        break;
      case Names::Classes:
        met = std::binary_search(s.classes[part]->begin(), s.classes[part]->end(), *entry);
        break;
      case Names::Coverages: {
        const std::optional<bool> holds = HoldsCandidate(s.subtable + *entry);
        if (!holds) return std::nullopt;
        met = *holds;
        break;
      }
      }
    }
    return met;
  }

  // The lookups that `count` lookup records at `at` call.
  bool Calls(std::size_t at, std::size_t count) {
    if (!budget_.Spend(1 + count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const auto lookup = t_.U16(at + 4 * i + 2);
      if (!lookup) return false;
      called_.push_back(*lookup);
    }
    return true;
  }

  // A rule at `at`: whether a line of candidates can meet it, and if so,
  // the lookups it calls. A chained rule counts the glyphs behind, the
  // input (after its first glyph), the glyphs ahead and its records, each
  // count before its entries; an unchained one counts its input and its
  // records, then lists them.
  std::optional<bool> Rule(const Sequences &s, std::size_t at, bool chained) {
    bool met = true;
    std::size_t records = 0, recordCount = 0;
    if (chained) {
      std::size_t next = at;
      for (int part = 0; part < 3; ++part) {
        const auto count = t_.U16(next);
        if (!count) return std::nullopt;
        // The input counts its first glyph, which the set or coverage holds.
        const std::size_t entries =
            part == 1 ? std::size_t(std::max(*count, std::uint16_t(1))) - 1 : std::size_t(*count);
        const std::optional<bool> can = CanMeet(s, part, next + 2, entries);
        if (!can) return std::nullopt;
        met = met && *can;
        next += 2 + 2 * entries;
      }
      const auto count = t_.U16(next);
      if (!count) return std::nullopt;
      records = next + 2;
      recordCount = *count;
    } else {
      const auto inputs = t_.U16(at), count = t_.U16(at + 2);
      if (!inputs || !count) return std::nullopt;
      const std::size_t entries = std::size_t(std::max(*inputs, std::uint16_t(1))) - 1;
      const std::optional<bool> can = CanMeet(s, 1, at + 4, entries);
      if (!can) return std::nullopt;
      met = *can;
      records = at + 4 + 2 * entries;
      recordCount = *count;
    }
    if (met && !Calls(records, recordCount)) return std::nullopt;
    return met;
  }

  // The rule sets of a context of format 1 or 2: whether a rule can be met
  // in a set whose first glyph can be a candidate (`canBegin(set)`).
  template <typename CanBegin>
  std::optional<bool> RuleSets(const Sequences &s, std::size_t at, std::size_t countField,
                               bool chained, CanBegin &&canBegin) {
    const auto sets = t_.U16(at + countField);
    if (!sets || !budget_.Spend(1 + std::size_t(*sets))) return std::nullopt;
    bool met = false;
    for (std::size_t i = 0; i < *sets; ++i) {
      const auto setOffset = t_.U16(at + countField + 2 + 2 * i);
      if (!setOffset) return std::nullopt;
      if (*setOffset == 0 || !canBegin(i)) continue; // no rule begins there
      const std::size_t set = at + *setOffset;
      const auto rules = t_.U16(set);
      if (!rules || !budget_.Spend(1 + std::size_t(*rules))) return std::nullopt;
      for (std::size_t r = 0; r < *rules; ++r) {
        const auto rule = t_.U16(set + 2 + 2 * r);
        if (!rule) return std::nullopt;
        const std::optional<bool> can = Rule(s, set + *rule, chained);
        if (!can) return std::nullopt;
        met = met || *can;
      }
    }
    return met;
  }

  // A context or chained context subtable: the coverage of the first glyph
  // of its input, and the lookups it calls, where a rule can be met.
  bool Context(std::size_t at, bool chained) {
    const auto format = t_.U16(at);
    if (!format) return false;
    Sequences s;
    s.subtable = at;
    std::optional<bool> met;
    std::vector<std::uint16_t> classes[3];
    if (*format == 1) {
      // A set for each glyph of the coverage, in its order.
      std::vector<std::uint16_t> firsts;
      const auto coverage = t_.U16(at + 2);
      if (!coverage || (candidates_ && !CoverageGlyphs(at + *coverage, firsts))) return false;
      met = RuleSets(s, at, 4, chained, [&](std::size_t set) {
        return !candidates_ || (set < firsts.size() && IsCandidate(firsts[set]));
      });
    } else if (*format == 2) {
      s.names = Names::Classes;
      if (chained) {
        for (int part = 0; part < 3; ++part)
          if (!CandidateClasses(at, 4 + 2 * std::size_t(part), classes[part])) return false;
      } else if (!CandidateClasses(at, 4, classes[1])) {
        return false;
      }
      for (int part = 0; part < 3; ++part)
        s.classes[part] = chained ? &classes[part] : &classes[1];
      // A set for each class of the input's first glyph.
      met = RuleSets(s, at, chained ? 10 : 6, chained, [&](std::size_t set) {
        return !candidates_ || std::binary_search(classes[1].begin(), classes[1].end(), set);
      });
    } else if (*format == 3) {
      s.names = Names::Coverages;
      if (chained) {
        // Behind, input, ahead: each a count and coverage offsets, then the
        // records.
        std::size_t next = at + 2, input = 0;
        met = true;
        for (int part = 0; part < 3; ++part) {
          const auto count = t_.U16(next);
          if (!count) return false;
          if (part == 1) {
            if (*count == 0) return true; // matches nothing
            input = next + 2;
          }
          const std::size_t skip = part == 1 ? 1 : 0;
          const std::optional<bool> can = CanMeet(s, part, next + 2 + 2 * skip, *count - skip);
          if (!can) return false;
          met = *met && *can;
          next += 2 + 2 * std::size_t(*count);
        }
        const auto records = t_.U16(next);
        if (!records) return false;
        if (!*met) return true;
        const auto first = t_.U16(input);
        return first && Coverage(at + *first) && Calls(next + 2, *records);
      }
      const auto inputs = t_.U16(at + 2), records = t_.U16(at + 4);
      if (!inputs || !records) return false;
      if (*inputs == 0) return true; // matches nothing
      const std::optional<bool> can = CanMeet(s, 1, at + 8, std::size_t(*inputs) - 1);
      if (!can) return false;
      if (!*can) return true;
      const auto first = t_.U16(at + 6);
      return first && Coverage(at + *first) && Calls(at + 6 + 2 * std::size_t(*inputs), *records);
    } else {
      return false;
    }
    if (!met) return false;
    return !*met || CoverageAt(at, 2);
  }

  Bytes t_;
  LayoutTable kind_;
  GlyphRanges &out_;
  Budget &budget_;
  const std::vector<std::uint16_t> *candidates_;
  std::vector<GlyphPair> *pairs_;
  std::vector<Ligature> *ligatures_;
  std::vector<std::uint16_t> &called_;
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
                         GlyphRanges &out, const std::vector<std::uint16_t> *candidates,
                         std::vector<GlyphPair> *pairs, std::vector<Ligature> *ligatures) {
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

  // The lookups that features which apply name; without candidates also
  // those no feature names. Then each lookup a context among them calls.
  std::vector<std::uint16_t> called;
  for (std::size_t i = *lookupCount; i-- > 0;)
    if (candidates ? (named[i] & 1) != 0 : named[i] != 2) called.push_back(std::uint16_t(i));
  std::vector<bool> done(*lookupCount, false);
  Collector collect(table, kind, out, budget, candidates, pairs, ligatures, called);
  while (!called.empty()) {
    const std::uint16_t i = called.back();
    called.pop_back();
    if (i >= *lookupCount) return false; // a call of no lookup
    if (done[i]) continue;
    done[i] = true;
    const auto offset = t.U16(*lookupList + 2 + 2 * std::size_t(i));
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
