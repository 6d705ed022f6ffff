#include "platform/gdi/qt/scaled_face.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace platform::gdi {

namespace {

std::optional<std::uint32_t> U16(ScaledFace::Bytes table, std::size_t offset) {
  if (offset + 2 > table.size()) return std::nullopt;
  return std::uint32_t(table[offset]) << 8 | table[offset + 1];
}

std::optional<std::int32_t> S16(ScaledFace::Bytes table, std::size_t offset) {
  const std::optional<std::uint32_t> value = U16(table, offset);
  if (!value) return std::nullopt;
  return std::int32_t(std::int16_t(std::uint16_t(*value)));
}

// FreeType's fixed-point arithmetic on 64-bit longs, for the non-negative
// operands used here: a / b in 16.16, and a * b / c, each rounded to the
// nearest.
std::int64_t DivFix(std::int64_t a, std::int64_t b) {
  return (std::int64_t(std::uint64_t(a) << 16) + (b >> 1)) / b;
}

std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  return (a * b + (c >> 1)) / c;
}

std::int64_t MulFix(std::int64_t a, std::int64_t b) {
  return (a * b + 0x8000) >> 16;
}

// FreeType's MulFix for a signed a and a positive b: rounded away from
// zero at halves, the sign put back.
std::int64_t MulFixSigned(std::int64_t a, std::int64_t b) {
  return a < 0 ? -MulFix(-a, b) : MulFix(a, b);
}

std::optional<std::uint32_t> U32(ScaledFace::Bytes table, std::size_t offset) {
  const std::optional<std::uint32_t> hi = U16(table, offset), lo = U16(table, offset + 2);
  if (!hi || !lo) return std::nullopt;
  return *hi << 16 | *lo;
}

constexpr int kMaxNesting = 8;

// The glyph's bytes within glyf: [begin, end), begin == end for no outline.
std::optional<std::pair<std::size_t, std::size_t>>
GlyphBytes(ScaledFace::Bytes loca, ScaledFace::Bytes glyf, bool longOffsets, std::uint32_t glyph) {
  std::optional<std::uint32_t> begin, end;
  if (longOffsets) {
    begin = U32(loca, std::size_t(glyph) * 4);
    end = U32(loca, std::size_t(glyph) * 4 + 4);
  } else {
    begin = U16(loca, std::size_t(glyph) * 2);
    end = U16(loca, std::size_t(glyph) * 2 + 2);
    if (begin && end) *begin *= 2, *end *= 2;
  }
  if (!begin || !end || *begin > *end || *end > glyf.size()) return std::nullopt;
  return std::pair{std::size_t(*begin), std::size_t(*end)};
}

// The least and greatest x of a simple glyph's points, added to `out`
// unless it has none; false where the glyph is cut short.
bool AddSimpleExtent(ScaledFace::Bytes g, std::size_t contours,
                     const std::vector<std::int32_t> &offsets, ScaledFace::Outline &out,
                     std::size_t &points) {
  std::size_t at = 10;
  std::uint32_t count = 0;
  if (contours > 0) {
    const std::optional<std::uint32_t> last = U16(g, at + 2 * (contours - 1));
    if (!last) return false;
    count = *last + 1;
  }
  // Every point read counts: components may name one glyph many times.
  points += count;
  if (points > ScaledFace::kMaxPoints) return false;
  at += 2 * contours;
  const std::optional<std::uint32_t> instructions = U16(g, at);
  if (!instructions) return false;
  at += 2 + *instructions;
  // The flags, with their repeats.
  std::vector<std::uint8_t> flags;
  flags.reserve(count);
  while (flags.size() < count) {
    if (at >= g.size()) return false;
    const std::uint8_t flag = g[at++];
    std::size_t times = 1;
    if ((flag & 0x08) != 0) {
      if (at >= g.size()) return false;
      times += g[at++];
    }
    for (; times > 0 && flags.size() < count; --times)
      flags.push_back(flag);
  }
  if (count == 0) return true;
  std::int32_t x = 0, least = INT32_MAX, greatest = INT32_MIN;
  for (const std::uint8_t flag : flags) {
    if ((flag & 0x02) != 0) { // a byte, its sign in the flag
      if (at >= g.size()) return false;
      x += (flag & 0x10) != 0 ? g[at] : -std::int32_t(g[at]);
      ++at;
    } else if ((flag & 0x10) == 0) { // a word; else the same x
      const std::optional<std::int32_t> dx = S16(g, at);
      if (!dx) return false;
      x += *dx;
      at += 2;
    }
    if (x < -ScaledFace::kMaxExtent || x > ScaledFace::kMaxExtent) return false;
    least = std::min(least, x);
    greatest = std::max(greatest, x);
  }
  if (out.size() >= ScaledFace::kMaxPieces) return false;
  out.push_back({least, greatest, offsets});
  return true;
}

bool AddPieces(ScaledFace::Bytes loca, ScaledFace::Bytes glyf, bool longOffsets,
               std::uint32_t glyph, std::vector<std::int32_t> &offsets, ScaledFace::Outline &out,
               int depth, std::size_t &steps, std::size_t &points) {
  // Components may name one glyph many times over at each level: every
  // glyph reached counts.
  if (depth > kMaxNesting || ++steps > ScaledFace::kMaxPieces) return false;
  const auto bytes = GlyphBytes(loca, glyf, longOffsets, glyph);
  if (!bytes) return false;
  if (bytes->first == bytes->second) return true;
  const ScaledFace::Bytes g = glyf.subspan(bytes->first, bytes->second - bytes->first);
  const std::optional<std::int32_t> contours = S16(g, 0);
  if (!contours) return false;
  if (*contours >= 0) {
    return AddSimpleExtent(g, std::size_t(*contours), offsets, out, points);
  }
  constexpr std::uint32_t kWords = 0x01, kXyValues = 0x02, kScale = 0x08, kMore = 0x20,
                          kXyScale = 0x40, kTwoByTwo = 0x80;
  std::size_t at = 10;
  for (;;) {
    const std::optional<std::uint32_t> flags = U16(g, at), component = U16(g, at + 2);
    if (!flags || !component) return false;
    at += 4;
    std::optional<std::int32_t> dx;
    if ((*flags & kWords) != 0) {
      dx = S16(g, at);
      at += 4;
    } else if (at < g.size()) {
      dx = std::int32_t(std::int8_t(g[at]));
      at += 2;
    }
    if (!dx || at > g.size()) return false;
    if ((*flags & kXyValues) == 0 || (*flags & (kScale | kXyScale | kTwoByTwo)) != 0) return false;
    offsets.push_back(*dx);
    const bool added =
        AddPieces(loca, glyf, longOffsets, *component, offsets, out, depth + 1, steps, points);
    offsets.pop_back();
    if (!added) return false;
    if ((*flags & kMore) == 0) return true;
  }
}

} // namespace

std::optional<ScaledFace> ScaledFace::Read(Bytes head, Bytes hhea, Bytes hmtx, Bytes os2) {
  const std::optional<std::uint32_t> unitsPerEm = U16(head, 18);
  const std::optional<std::int32_t> ascender = S16(hhea, 4), descender = S16(hhea, 6),
                                    lineGap = S16(hhea, 8);
  const std::optional<std::int32_t> maxAdvance = S16(hhea, 10);
  const std::optional<std::uint32_t> longMetrics = U16(hhea, 34);
  if (!unitsPerEm || *unitsPerEm < 16 || *unitsPerEm > 16384 || !lineGap || !maxAdvance ||
      !longMetrics || *longMetrics == 0 || hmtx.size() < std::size_t(*longMetrics) * 4)
    return std::nullopt;
  const std::optional<std::int32_t> locFormat = S16(head, 50);
  if (!locFormat || (*locFormat != 0 && *locFormat != 1)) return std::nullopt;
  ScaledFace face;
  face.longOffsets_ = *locFormat == 1;
  face.unitsPerEm_ = std::int32_t(*unitsPerEm);
  face.maxAdvance_ = *maxAdvance;
  face.longMetrics_ = *longMetrics;
  // The leading: OS/2's typographic line gap when the face asks for its
  // typographic metrics, else the horizontal header's; neither when both
  // hold no ascent and descent (the engine then takes FreeType's, which
  // this does not follow).
  constexpr std::uint32_t kUseTypoMetrics = 0x80;
  const std::optional<std::uint32_t> selection = U16(os2, 62);
  const std::optional<std::int32_t> typoAscender = S16(os2, 68), typoDescender = S16(os2, 70),
                                    typoLineGap = S16(os2, 72);
  if (os2.size() >= 78 && (*selection & kUseTypoMetrics) != 0 &&
      (*typoAscender != 0 || *typoDescender != 0)) {
    face.lineGap_ = *typoLineGap;
  } else if (*ascender != 0 || *descender != 0) {
    face.lineGap_ = *lineGap;
  } else {
    return std::nullopt;
  }
  return face;
}

std::optional<std::uint16_t> ScaledFace::AdvanceUnits(Bytes hmtx, std::uint32_t glyph) const {
  const std::uint32_t metric = glyph < longMetrics_ ? glyph : longMetrics_ - 1;
  const std::optional<std::uint32_t> advance = U16(hmtx, std::size_t(metric) * 4);
  if (!advance) return std::nullopt;
  return std::uint16_t(*advance);
}

std::optional<ScaledFace::Outline> ScaledFace::ReadOutline(Bytes loca, Bytes glyf, Bytes hmtx,
                                                           std::uint32_t glyph) const {
  const auto bytes = GlyphBytes(loca, glyf, longOffsets_, glyph);
  if (!bytes) return std::nullopt;
  if (bytes->first != bytes->second) {
    // The engine places an outline by its left side bearing; this follows
    // only outlines whose least x is that bearing.
    const std::optional<std::int32_t> xMin = S16(glyf, bytes->first + 2);
    const std::optional<std::int32_t> bearing =
        glyph < longMetrics_
            ? S16(hmtx, std::size_t(glyph) * 4 + 2)
            : S16(hmtx, std::size_t(longMetrics_) * 4 + std::size_t(glyph - longMetrics_) * 2);
    if (!xMin || !bearing || *xMin != *bearing) return std::nullopt;
  }
  Outline outline;
  std::vector<std::int32_t> offsets;
  std::size_t steps = 0, points = 0;
  if (!AddPieces(loca, glyf, longOffsets_, glyph, offsets, outline, 0, steps, points))
    return std::nullopt;
  return outline;
}

std::optional<ScaledFace::Bearings>
ScaledFace::BearingsAt(const Outline &outline, std::uint16_t advanceUnits, std::int64_t xScale) {
  // Each point is scaled on its own and each component's offset too, so
  // the box is the least and greatest of those sums, in 64ths.
  std::int64_t least = 0, greatest = 0;
  bool first = true;
  for (const Piece &piece : outline) {
    std::int64_t offset = 0;
    for (const std::int32_t dx : piece.offsets)
      offset += MulFixSigned(dx, xScale);
    const std::int64_t lo = MulFixSigned(piece.xMin, xScale) + offset;
    const std::int64_t hi = MulFixSigned(piece.xMax, xScale) + offset;
    least = first ? lo : std::min(least, lo);
    greatest = first ? hi : std::max(greatest, hi);
    first = false;
  }
  const std::int64_t left = least >> 6;            // floored to a pixel
  const std::int64_t right = (greatest + 63) >> 6; // ceiled
  const std::int64_t advance = (MulFix(advanceUnits, xScale) + 32) >> 6;
  constexpr std::int64_t kLimit = std::int64_t(1) << 30;
  const std::int64_t rightBearing = advance - right;
  if (std::max({std::abs(left), std::abs(rightBearing), std::abs(advance - left - rightBearing)}) >
      kLimit)
    return std::nullopt;
  return Bearings{std::int32_t(left), std::int32_t(rightBearing)};
}

bool ScaledFace::Covers(std::int32_t pixels, std::int32_t stretch) const {
  return pixels >= 1 && pixels <= kMaxPixels && stretch >= 1 && stretch <= 4095 &&
         std::int64_t(pixels) * stretch / 100 <= kMaxPixels &&
         XScale(pixels, stretch) <= kMaxXScale;
}

std::int64_t ScaledFace::XScale(std::int32_t pixels, std::int32_t stretch) const {
  // The width asked in 26.6 pixels; a TrueType face scales by whole pixels
  // per em, which a whole unstretched pixel size already is.
  const std::int64_t width = std::max<std::int64_t>(64, std::int64_t(pixels) * 64 * stretch / 100);
  return DivFix(width, unitsPerEm_);
}

std::int32_t ScaledFace::Advance64(std::uint16_t units, std::int64_t xScale) {
  // FreeType's linear advance in 16.16 pixels, which Qt keeps in 26.6.
  return std::int32_t(MulDiv(units, xScale, 64) >> 10);
}

std::int32_t ScaledFace::Leading(std::int32_t pixels) const {
  // The gap times the size in 64ths of a pixel, over the units per em in
  // 64ths, rounded; then rounded to a pixel with halves upward.
  const std::int64_t denominator = std::int64_t(unitsPerEm_) * 64;
  const std::int64_t numerator = std::int64_t(lineGap_) * pixels * 64 * 64;
  // Halves away from zero, a negative gap as its size.
  const std::int64_t leading64 = numerator >= 0 ? (numerator + denominator / 2) / denominator
                                                : -((-numerator + denominator / 2) / denominator);
  return std::int32_t((leading64 + 32) >> 6);
}

std::int32_t ScaledFace::MaxWidth(std::int64_t xScale) const {
  // FreeType rounds the scaled widest advance to a whole pixel.
  return std::int32_t((MulFixSigned(maxAdvance_, xScale) + 32) >> 6);
}

} // namespace platform::gdi
