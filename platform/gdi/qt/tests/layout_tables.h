// Small OpenType layout tables (GSUB, GPOS) built for the tests and the
// fuzz target's seeds: features naming lookups, lookups of raw subtables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdi::testing {

using TableBytes = std::vector<std::uint8_t>;

inline void PutU16(TableBytes &b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

inline void PutU32(TableBytes &b, std::uint32_t v) {
  PutU16(b, v >> 16);
  PutU16(b, v & 0xFFFF);
}

inline void Append(TableBytes &b, const TableBytes &more) {
  b.insert(b.end(), more.begin(), more.end());
}

inline TableBytes CoverageOf(const std::vector<unsigned> &glyphs) {
  TableBytes b;
  PutU16(b, 1);
  PutU16(b, unsigned(glyphs.size()));
  for (unsigned g : glyphs)
    PutU16(b, g);
  return b;
}

inline TableBytes CoverageOfRanges(const std::vector<std::pair<unsigned, unsigned>> &ranges) {
  TableBytes b;
  PutU16(b, 2);
  PutU16(b, unsigned(ranges.size()));
  unsigned index = 0;
  for (const auto &[first, last] : ranges) {
    PutU16(b, first);
    PutU16(b, last);
    PutU16(b, index);
    index += last - first + 1;
  }
  return b;
}

// A subtable whose coverage is at offset 2 (single, multiple, alternate,
// ligature, pair, cursive, and contexts of format 1).
inline TableBytes WithCoverage(const TableBytes &coverage, unsigned format = 1) {
  TableBytes b;
  PutU16(b, format);
  PutU16(b, 4);
  Append(b, coverage);
  return b;
}

// A mark attachment: the mark coverage, then the base (or ligature, or
// second mark) coverage.
inline TableBytes MarkAttachment(const TableBytes &marks, const TableBytes &bases) {
  TableBytes b;
  PutU16(b, 1);
  PutU16(b, 6);
  PutU16(b, unsigned(6 + marks.size()));
  Append(b, marks);
  Append(b, bases);
  return b;
}

// A context of format 3 of one input glyph.
inline TableBytes ContextOf(const TableBytes &input) {
  TableBytes b;
  PutU16(b, 3);
  PutU16(b, 1); // glyphs
  PutU16(b, 0); // lookup records
  PutU16(b, 8);
  Append(b, input);
  return b;
}

// A chained context of format 3: one glyph behind, one of input.
inline TableBytes ChainedContextOf(const TableBytes &backtrack, const TableBytes &input) {
  TableBytes b;
  PutU16(b, 3);
  PutU16(b, 1);
  PutU16(b, 14);
  PutU16(b, 1);
  PutU16(b, unsigned(14 + backtrack.size()));
  PutU16(b, 0); // lookahead
  PutU16(b, 0); // lookup records
  Append(b, backtrack);
  Append(b, input);
  return b;
}

// A ligature substitution: for each first glyph, its ligatures as the
// glyphs that follow the first (none: a ligature of the one glyph).
inline TableBytes
LigaturesOf(const std::vector<std::pair<unsigned, std::vector<std::vector<unsigned>>>> &firsts) {
  std::vector<unsigned> glyphs;
  for (const auto &f : firsts)
    glyphs.push_back(f.first);
  const TableBytes coverage = CoverageOf(glyphs);
  TableBytes sets;
  const unsigned setsAt = unsigned(6 + 2 * firsts.size() + coverage.size());
  TableBytes b;
  PutU16(b, 1);
  PutU16(b, unsigned(6 + 2 * firsts.size()));
  PutU16(b, unsigned(firsts.size()));
  for (const auto &f : firsts) {
    PutU16(b, setsAt + unsigned(sets.size()));
    TableBytes set;
    PutU16(set, unsigned(f.second.size()));
    unsigned ligatureAt = unsigned(2 + 2 * f.second.size());
    TableBytes ligatures;
    for (const auto &rest : f.second) {
      PutU16(set, ligatureAt + unsigned(ligatures.size()));
      PutU16(ligatures, 900); // the ligature glyph
      PutU16(ligatures, unsigned(rest.size() + 1));
      for (unsigned g : rest)
        PutU16(ligatures, g);
    }
    Append(set, ligatures);
    Append(sets, set);
  }
  Append(b, coverage);
  Append(b, sets);
  return b;
}

// A chained context of format 3 of these coverages, calling `lookup` at
// the first glyph of its input.
inline TableBytes ChainedCoveragesOf(const std::vector<TableBytes> &behind,
                                     const std::vector<TableBytes> &input,
                                     const std::vector<TableBytes> &ahead, unsigned lookup) {
  const std::size_t header =
      2 + (2 + 2 * behind.size()) + (2 + 2 * input.size()) + (2 + 2 * ahead.size()) + 2 + 4;
  TableBytes b, coverages;
  PutU16(b, 3);
  for (const auto *part : {&behind, &input, &ahead}) {
    PutU16(b, unsigned(part->size()));
    for (const TableBytes &c : *part) {
      PutU16(b, unsigned(header + coverages.size()));
      Append(coverages, c);
    }
  }
  PutU16(b, 1);
  PutU16(b, 0);
  PutU16(b, lookup);
  Append(b, coverages);
  return b;
}

// A class definition of format 2, one range for each glyph.
inline TableBytes ClassesOf(const std::vector<std::pair<unsigned, unsigned>> &glyphClasses) {
  TableBytes b;
  PutU16(b, 2);
  PutU16(b, unsigned(glyphClasses.size()));
  for (const auto &[glyph, value] : glyphClasses) {
    PutU16(b, glyph);
    PutU16(b, glyph);
    PutU16(b, value);
  }
  return b;
}

// A chained context of format 2: for each class of the input's first
// glyph, one rule asking for the classes given ahead of it (none: no rule
// for that class), calling `lookup`.
inline TableBytes ChainedClassesOf(const TableBytes &coverage, const TableBytes &inputClasses,
                                   const TableBytes &aheadClasses,
                                   const std::vector<std::vector<unsigned>> &aheadByClass,
                                   unsigned lookup) {
  TableBytes tail;
  const unsigned header = unsigned(12 + 2 * aheadByClass.size());
  const unsigned coverageAt = header, inputAt = coverageAt + unsigned(coverage.size()),
                 aheadAt = inputAt + unsigned(inputClasses.size());
  Append(tail, coverage);
  Append(tail, inputClasses);
  Append(tail, aheadClasses);
  TableBytes b;
  PutU16(b, 2);
  PutU16(b, coverageAt);
  PutU16(b, 0); // nothing asked behind
  PutU16(b, inputAt);
  PutU16(b, aheadAt);
  PutU16(b, unsigned(aheadByClass.size()));
  for (const auto &ahead : aheadByClass) {
    if (ahead.empty()) {
      PutU16(b, 0);
      continue;
    }
    PutU16(b, header + unsigned(tail.size()));
    PutU16(tail, 1); // one rule
    PutU16(tail, 4);
    PutU16(tail, 0); // behind
    PutU16(tail, 1); // input: the first glyph
    PutU16(tail, unsigned(ahead.size()));
    for (unsigned c : ahead)
      PutU16(tail, c);
    PutU16(tail, 1);
    PutU16(tail, 0);
    PutU16(tail, lookup);
  }
  Append(b, tail);
  return b;
}

inline TableBytes ExtensionOf(unsigned type, const TableBytes &subtable) {
  TableBytes b;
  PutU16(b, 1);
  PutU16(b, type);
  PutU32(b, 8);
  Append(b, subtable);
  return b;
}

struct Feature {
  std::string tag;
  std::vector<unsigned> lookups;
};

struct Lookup {
  unsigned type;
  std::vector<TableBytes> subtables;
  unsigned flags = 0;
};

// A table of version 1.0 (1.1 with `variations` as the offset of its
// feature variations). Its script list is empty, or, with a `required`
// feature, holds one script whose default language system requires it.
inline TableBytes LayoutTableOf(const std::vector<Feature> &features,
                                const std::vector<Lookup> &lookups, int variations = -1,
                                int required = -1) {
  TableBytes scriptList;
  if (required < 0) {
    PutU16(scriptList, 0);
  } else {
    PutU16(scriptList, 1);
    for (char c : std::string("DFLT"))
      scriptList.push_back(std::uint8_t(c));
    PutU16(scriptList, 8); // the script
    PutU16(scriptList, 4); // its default language system
    PutU16(scriptList, 0); // no others
    PutU16(scriptList, 0); // lookup order
    PutU16(scriptList, unsigned(required));
    PutU16(scriptList, 0);
  }
  const unsigned header = variations >= 0 ? 14 : 10;
  TableBytes featureList;
  PutU16(featureList, unsigned(features.size()));
  unsigned at = unsigned(2 + 6 * features.size());
  TableBytes tables;
  for (const Feature &f : features) {
    for (char c : f.tag)
      featureList.push_back(std::uint8_t(c));
    PutU16(featureList, at + unsigned(tables.size()));
    PutU16(tables, 0);
    PutU16(tables, unsigned(f.lookups.size()));
    for (unsigned l : f.lookups)
      PutU16(tables, l);
  }
  Append(featureList, tables);

  TableBytes lookupList;
  PutU16(lookupList, unsigned(lookups.size()));
  TableBytes bodies;
  const unsigned first = unsigned(2 + 2 * lookups.size());
  for (const Lookup &l : lookups) {
    PutU16(lookupList, first + unsigned(bodies.size()));
    TableBytes body;
    PutU16(body, l.type);
    PutU16(body, l.flags);
    PutU16(body, unsigned(l.subtables.size()));
    unsigned sub = unsigned(6 + 2 * l.subtables.size());
    for (const TableBytes &s : l.subtables) {
      PutU16(body, sub);
      sub += unsigned(s.size());
    }
    for (const TableBytes &s : l.subtables)
      Append(body, s);
    Append(bodies, body);
  }
  Append(lookupList, bodies);

  TableBytes b;
  PutU16(b, 1);
  PutU16(b, variations >= 0 ? 1 : 0);
  const unsigned featureAt = unsigned(header + scriptList.size());
  PutU16(b, header);
  PutU16(b, featureAt);
  PutU16(b, unsigned(featureAt + featureList.size())); // lookup list
  if (variations >= 0) PutU32(b, std::uint32_t(variations));
  Append(b, scriptList);
  Append(b, featureList);
  Append(b, lookupList);
  return b;
}

} // namespace platform::gdi::testing
