#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/font_measure.h"
#include "platform/gdi/qt/layout_lookups.h"
#include "platform/gdi/qt/scaled_face.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::gdi {

// Lines that are not plain (two characters that form a ligature, "fix"; a
// control character, which takes the glyph of a missing one): the shaper
// gives a line the same glyphs at every size, and where no positioning
// lookup of the face acts at any of them, lays each with its own advance.
// Such a line is shaped once for the face and measured at every size from
// its glyphs' advances, in font units (none: the line is laid otherwise, and
// measured by the engine at each size).
struct ShapedLines {
  std::mutex mutex;
  bool read = false; // the tables below taken from the face
  QString faceKey;   // FaceKey of the face
  QByteArray hmtx;
  std::optional<GlyphRanges> positioned; // where GPOS may act; none: not read whole
  static constexpr std::size_t kLinesHeld = 4096;
  static constexpr std::size_t kLongestLine = 256; // bytes
  // A line is shaped once only when it comes again at another size, or a
  // stretch of a line (see LigatureStretch) in another line: a line met at
  // one size only is measured by the engine at that size, which costs less
  // than shaping it once and checking the sum.
  struct Line {
    std::int64_t firstXScale = 0;   // the size it was first met at
    std::uint64_t firstContext = 0; // and the line a stretch was met in
    bool shaped = false;
    std::optional<std::vector<std::uint16_t>> units; // once shaped
  };
  std::unordered_map<std::string, Line> lines;
  // Characters that are not plain, by how the engine draws them alone: not
  // at all (kNotInFont), with the glyph of a plain character (its index: a
  // tab takes the space's), or with another glyph (kOtherGlyph).
  static constexpr std::int32_t kNotInFont = -1, kOtherGlyph = -2;
  static constexpr std::size_t kCharactersHeld = 4096;
  std::unordered_map<char32_t, std::int32_t> characters;
};

// A face's scaled metrics and its plain characters' advances in font units
// (0 for those not plain in it).
struct ScaledPlain {
  ScaledFace face;
  std::int32_t stretch = 100; // the stretch the engine draws the face at
  std::array<std::uint16_t, FontData::kPlainCharacters> units{};
  // Their outlines, where ScaledFace follows them (else asked of Qt).
  std::array<std::optional<ScaledFace::Outline>, FontData::kPlainCharacters> outlines;
  // Shared by the face's stretches: a stretch changes no glyph.
  std::shared_ptr<ShapedLines> shaped = std::make_shared<ShapedLines>();
};

namespace {

constexpr std::int32_t kMaxPixelHeight = 16384;
// The height a logical font of height 0 gets: 12 points at 96 pixels per inch.
constexpr std::int32_t kDefaultEmPixels = 16;

// The font of a logical font's face, weight and slant, at no size yet.
// Hinted vertically only, whatever the machine's font configuration says:
// glyphs keep their design advances at every size, so a text measures the
// same on every machine and at every zoom, and scales as ScaledFace computes.
QFont FaceQFont(const LogFont &lf) {
  QFont font(QString::fromLatin1(lf.FaceName().data(), qsizetype(lf.FaceName().size())));
  font.setWeight(QFont::Weight(std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 1, 1000)));
  font.setItalic(lf.italic != 0);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setKerning(false);
  return font;
}

std::int32_t ReadBigEndian16(const QByteArray &table, int offset, bool isSigned) {
  const auto hi = std::uint8_t(table[offset]);
  const auto lo = std::uint8_t(table[offset + 1]);
  const auto value = std::uint16_t((hi << 8) | lo);
  return isSigned ? std::int32_t(std::int16_t(value)) : std::int32_t(value);
}

// TrueType outlines: maxp version 1.0 (0.5 is CFF). Asking for the glyf
// table itself would copy every glyph of the face.
bool HasTrueTypeOutlines(const QRawFont &raw) {
  const QByteArray maxp = raw.fontTable("maxp");
  return maxp.size() >= 4 && ReadBigEndian16(maxp, 0, false) == 1 &&
         ReadBigEndian16(maxp, 2, false) == 0;
}

// Design-unit metrics of the face a QFont resolves to: the OS/2 average
// width and the Windows ascent and descent when the face has them, else what
// Qt computes at one pixel per design unit.
struct DesignMetrics {
  std::int32_t unitsPerEm = 0;
  std::int32_t avgWidth = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  bool trueType = false;
};

std::optional<DesignMetrics> ReadDesignMetrics(const QFont &font) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return std::nullopt;
  DesignMetrics m;
  m.unitsPerEm = std::int32_t(std::lround(raw.unitsPerEm()));
  if (m.unitsPerEm <= 0) return std::nullopt;
  m.trueType = HasTrueTypeOutlines(raw);
  const QByteArray os2 = raw.fontTable("OS/2");
  if (os2.size() >= 78) {
    m.avgWidth = ReadBigEndian16(os2, 2, true);
    m.ascent = ReadBigEndian16(os2, 74, false);
    m.descent = ReadBigEndian16(os2, 76, false);
  }
  if (m.ascent + m.descent <= 0 || m.avgWidth <= 0) {
    raw.setPixelSize(m.unitsPerEm);
    m.ascent = std::int32_t(std::lround(raw.ascent()));
    m.descent = std::int32_t(std::lround(raw.descent()));
    m.avgWidth = std::int32_t(std::lround(raw.averageCharWidth()));
  }
  return m;
}

std::int32_t Scale(std::int32_t designValue, std::int32_t pixels, std::int32_t unitsPerEm) {
  return std::int32_t(std::lround(double(designValue) * pixels / unitsPerEm));
}

// The plain characters: ' ' to '~', U+00A0 to U+017F, then the rest of
// what the files' code page (Windows-1254) can hold, from its 0x80 to 0x9F.
constexpr std::size_t kPlainCount = FontData::kPlainCharacters;
constexpr std::array<char16_t, 20> kCodePageRest = {
    0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
    0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};
static_assert(kPlainCount == 95 + 224 + kCodePageRest.size());

char32_t PlainCharacter(std::size_t index) {
  if (index < 95) return char32_t(0x20 + index);
  if (index < 95 + 224) return char32_t(0xA0 + index - 95);
  return kCodePageRest[index - 95 - 224];
}

// The index of a plain character, or kPlainCount.
std::size_t PlainIndex(char32_t ch) {
  if (ch >= 0x20 && ch <= 0x7E) return ch - 0x20;
  if (ch >= 0xA0 && ch <= 0x17F) return 95 + (ch - 0xA0);
  const auto it = std::lower_bound(kCodePageRest.begin(), kCodePageRest.end(), ch);
  return it != kCodePageRest.end() && *it == ch ? 95 + 224 + std::size_t(it - kCodePageRest.begin())
                                                : kPlainCount;
}

// The code point at `i` of a line of UTF-8 when it takes at most three
// bytes (as every plain character does), advancing `i`; 0xFFFF for
// anything else. Not platform::text::nextCodePoint, which takes overlong
// forms that Qt's decoder, and so the shaper, refuses.
char32_t NextCharacter(std::string_view utf8, std::size_t &i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
  if (length == 0 || utf8.size() - i < length) return 0xFFFF;
  char32_t ch = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFF;
    ch = ch << 6 | (byte(i + k) & 0x3F);
  }
  if (length == 3 && ch < 0x800) return 0xFFFF; // an overlong form
  i += length;
  return ch;
}

// The glyphs of the plain characters in the face, in their order; empty
// where Qt answers for another number of characters.
QList<quint32> PlainGlyphs(const QRawFont &raw) {
  QString characters;
  for (std::size_t i = 0; i < kPlainCount; ++i)
    characters += QChar(char16_t(PlainCharacter(i)));
  QList<quint32> glyphs = raw.glyphIndexesForString(characters);
  if (glyphs.size() != qsizetype(kPlainCount)) glyphs.clear();
  return glyphs;
}

ScaledFace::Bytes BytesOf(const QByteArray &table) {
  return {reinterpret_cast<const std::uint8_t *>(table.constData()), std::size_t(table.size())};
}

// Walks the plain characters of a line of UTF-8, calling `each(index, ch)`;
// false at the first character that is not one.
template <typename Each> bool ForEachPlain(std::string_view utf8, Each &&each) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t ch = NextCharacter(utf8, i);
    const std::size_t index = PlainIndex(ch);
    if (index == kPlainCount || !each(index, ch)) return false;
  }
  return true;
}

std::shared_ptr<const FontData::PlainSet> ReadPlainCharacters(const QRawFont &raw) {
  // Tables of a layout the OpenType reader does not cover (the shaper's
  // own for Apple's layout, Graphite's).
  for (const char *other : {"morx", "mort", "kerx", "trak", "Silf"})
    if (!raw.fontTable(other).isEmpty()) return nullptr;
  const QList<quint32> glyphs = PlainGlyphs(raw);
  if (glyphs.isEmpty()) return nullptr;
  const auto glyphOf = [&](std::size_t i) { return glyphs[qsizetype(i)]; };
  // A plain line holds only these glyphs, and none of them is ever
  // replaced or moved (no lookup acts on one), so a context asking for
  // any other glyph never applies.
  std::vector<std::uint16_t> candidates;
  for (std::size_t i = 0; i < kPlainCount; ++i)
    if (glyphOf(i) != 0 && glyphOf(i) <= 0xFFFF) candidates.push_back(std::uint16_t(glyphOf(i)));
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  const QByteArray gsub = raw.fontTable("GSUB"), gpos = raw.fontTable("GPOS");
  // The glyphs at which a lookup begins in a line of `glyphs` (sorted), and
  // the pairs at which a ligature does; false where a table is not read
  // whole.
  const auto collect = [&](const std::vector<std::uint16_t> &glyphs, GlyphRanges &acted,
                           std::vector<GlyphPair> &pairs, std::vector<Ligature> &ligatures) {
    if (!gsub.isEmpty() && !CollectLookupStarts(BytesOf(gsub), LayoutTable::Gsub, IsOffByDefault,
                                                acted, &glyphs, &pairs, &ligatures))
      return false;
    if (!gpos.isEmpty() &&
        !CollectLookupStarts(BytesOf(gpos), LayoutTable::Gpos, IsOffByDefault, acted, &glyphs))
      return false;
    acted.Merge();
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return true;
  };
  GlyphRanges acted;
  std::vector<GlyphPair> pairs;
  std::vector<Ligature> ligatures;
  if (!collect(candidates, acted, pairs, ligatures)) return nullptr;
  auto set = std::make_shared<FontData::PlainSet>();
  for (std::size_t i = 0; i < kPlainCount; ++i) {
    const quint32 glyph = glyphOf(i);
    // The soft hyphen is a default ignorable: shaping hides it.
    set->plain[i] = PlainCharacter(i) != 0xAD && glyph != 0 && glyph <= 0xFFFF &&
                    !acted.Holds(std::uint16_t(glyph));
  }
  // The pairs of plain characters whose glyphs begin a ligature (several
  // characters may share a glyph).
  for (std::size_t i = 0; i < kPlainCount; ++i) {
    if (!set->plain[i]) continue;
    for (std::size_t j = 0; j < kPlainCount; ++j) {
      if (!set->plain[j] ||
          !std::binary_search(pairs.begin(), pairs.end(),
                              GlyphPair(std::uint16_t(glyphOf(i)), std::uint16_t(glyphOf(j)))))
        continue;
      set->startsPair[i] = true;
      set->pairs.push_back(std::uint32_t(i * kPlainCount + j));
    }
  }
  // Whether the ligatures of plain characters are all that acts once they
  // are made: read again for lines that hold the glyphs they make too, no
  // lookup may begin at a plain character's glyph or at one they make, and
  // no ligature may begin at or take one they make. (Ligatures of other
  // glyphs never form in a line of plain characters.)
  const auto isPlainGlyph = [&](std::uint16_t g) {
    return std::binary_search(candidates.begin(), candidates.end(), g);
  };
  std::vector<std::uint16_t> made;
  std::size_t longest = 0;
  for (const Ligature &ligature : ligatures)
    if (std::all_of(ligature.components.begin(), ligature.components.end(), isPlainGlyph)) {
      made.push_back(ligature.made);
      longest = std::max(longest, ligature.components.size());
    }
  std::sort(made.begin(), made.end());
  made.erase(std::unique(made.begin(), made.end()), made.end());
  if (!set->pairs.empty() && longest >= 2) {
    std::vector<std::uint16_t> glyphs = candidates;
    glyphs.insert(glyphs.end(), made.begin(), made.end());
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    GlyphRanges actedWithMade;
    std::vector<GlyphPair> pairsWithMade;
    std::vector<Ligature> again;
    const auto isMade = [&](std::uint16_t g) {
      return std::binary_search(made.begin(), made.end(), g);
    };
    bool alone = collect(glyphs, actedWithMade, pairsWithMade, again) && again == ligatures;
    for (const Ligature &ligature : again)
      alone = alone && std::none_of(ligature.components.begin(), ligature.components.end(), isMade);
    for (const std::uint16_t g : made)
      alone = alone && !actedWithMade.Holds(g);
    for (std::size_t i = 0; i < kPlainCount; ++i)
      alone = alone && (!set->plain[i] || !actedWithMade.Holds(std::uint16_t(glyphOf(i))));
    if (alone) set->ligatureSpan = longest;
  }
  return set;
}

// A face's names, style and header table (which holds the file's check sum
// and dates); empty for a face without a header table (a bitmap face),
// which could not be told from another of its names.
QString FaceKey(const QRawFont &raw) {
  const QByteArray head = raw.fontTable("head");
  if (head.isEmpty()) return {};
  return raw.familyName() + QChar(0) + raw.styleName() + QChar(0) + QString::number(raw.weight()) +
         QChar(0) + QString::number(raw.style()) + QChar(0) + QString::fromLatin1(head.toHex());
}

// ReadPlainCharacters once for each face: its tables do not depend on the
// size, and the installed faces are few.
std::shared_ptr<const FontData::PlainSet> PlainCharactersOf(const QFont &font) {
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return nullptr;
  // A face without a header table is always shaped.
  const QString key = FaceKey(raw);
  if (key.isEmpty()) return nullptr;
  static std::mutex mutex;
  static std::map<QString, std::shared_ptr<const FontData::PlainSet>> faces;
  {
    const std::lock_guard lock(mutex);
    if (const auto it = faces.find(key); it != faces.end()) return it->second;
  }
  std::shared_ptr<const FontData::PlainSet> plain = ReadPlainCharacters(raw);
  const std::lock_guard lock(mutex);
  return faces.emplace(key, std::move(plain)).first->second;
}

// The pixel sizes at which a face's scaled metrics are checked against the
// engine's before they are used: small ones, and two above the size where
// Qt stops embolding a face that has no bold of its own and starts drawing
// outlines unhinted (64).
constexpr std::array<std::int32_t, 4> kCheckedSizes = {7, 16, 97, 257};

// What the engine answers for a font at one of kCheckedSizes: each plain
// character's advance in 64ths and, above 64 pixels, its bearings; the
// leading and the widest advance.
struct EngineAnswers {
  std::int32_t pixels = 0;
  std::array<std::int64_t, kPlainCount> advances{};
  std::array<std::pair<std::int32_t, std::int32_t>, kPlainCount> bearings{};
  std::int32_t leading = 0, maxWidth = 0;
};

EngineAnswers AskTheEngine(const QFont &font, const std::bitset<kPlainCount> &plain,
                           std::int32_t pixels) {
  EngineAnswers answers;
  answers.pixels = pixels;
  QFont sized(font);
  sized.setPixelSize(pixels);
  const QFontMetricsF metrics(sized);
  const QFontMetrics whole(sized);
  for (std::size_t i = 0; i < kPlainCount; ++i) {
    if (!plain[i]) continue;
    const QChar ch{char16_t(PlainCharacter(i))};
    answers.advances[i] = std::llround(metrics.horizontalAdvance(QString(ch)) * 64);
    if (pixels > ScaledFace::kLargestHintedPixels)
      answers.bearings[i] = {whole.leftBearing(ch), whole.rightBearing(ch)};
  }
  answers.leading = whole.leading();
  answers.maxWidth = whole.maxWidth();
  return answers;
}

// The scaled face answers as the engine did.
bool Agrees(const EngineAnswers &answers, const ScaledPlain &scaled,
            const std::bitset<kPlainCount> &plain) {
  const std::int64_t xScale = scaled.face.XScale(answers.pixels, scaled.stretch);
  for (std::size_t i = 0; i < kPlainCount; ++i) {
    if (!plain[i]) continue;
    if (answers.advances[i] != ScaledFace::Advance64(scaled.units[i], xScale)) return false;
    if (answers.pixels > ScaledFace::kLargestHintedPixels && scaled.outlines[i]) {
      const std::optional<ScaledFace::Bearings> b =
          ScaledFace::BearingsAt(*scaled.outlines[i], scaled.units[i], xScale);
      if (!b || answers.bearings[i] != std::pair{b->left, b->right}) return false;
    }
  }
  return answers.leading == scaled.face.Leading(answers.pixels) &&
         answers.maxWidth == scaled.face.MaxWidth(xScale);
}

// The widths a face may have of its own, as the font database knows them
// (ultra-condensed to ultra-expanded): a font stretched to s percent of a
// face of width w is drawn at s * 100 / w percent of it, held to the
// 12 bits the engine keeps a stretch in.
constexpr std::array<int, 9> kFaceWidths = {50, 63, 75, 87, 100, 113, 125, 150, 200};

// A face's tables as ScaledPlain reads them; null unless it is a TrueType
// face of fixed outlines and no bitmaps whose tables read whole.
std::shared_ptr<const ScaledPlain> ReadScaledPlain(const QRawFont &raw,
                                                   const std::bitset<kPlainCount> &plain) {
  if (!HasTrueTypeOutlines(raw)) return nullptr;
  // Variations move advances; bitmap strikes change where the engine takes
  // its line metrics from.
  for (const char *other : {"fvar", "EBLC", "CBLC", "sbix"})
    if (!raw.fontTable(other).isEmpty()) return nullptr;
  const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"),
                   hmtx = raw.fontTable("hmtx"), os2 = raw.fontTable("OS/2"),
                   loca = raw.fontTable("loca"), glyf = raw.fontTable("glyf");
  const std::optional<ScaledFace> read =
      ScaledFace::Read(BytesOf(head), BytesOf(hhea), BytesOf(hmtx), BytesOf(os2));
  if (!read) return nullptr;
  const QList<quint32> glyphs = PlainGlyphs(raw);
  if (glyphs.isEmpty()) return nullptr;
  auto scaled = std::make_shared<ScaledPlain>();
  scaled->face = *read;
  for (std::size_t i = 0; i < kPlainCount; ++i) {
    if (!plain[i]) continue;
    const std::optional<std::uint16_t> units =
        read->AdvanceUnits(BytesOf(hmtx), glyphs[qsizetype(i)]);
    if (!units) return nullptr;
    scaled->units[i] = *units;
    scaled->outlines[i] =
        read->ReadOutline(BytesOf(loca), BytesOf(glyf), BytesOf(hmtx), glyphs[qsizetype(i)]);
  }
  return scaled;
}

// The scaled metrics of the face that `font` (stretched to `stretch`
// percent, 100 for none) resolves to, at the stretch the engine draws that
// face at; null where they are not followed. A face is checked against the
// engine at each of kCheckedSizes once unstretched and once stretched (the
// first stretch asked for, which also finds the face's own width): a file
// may ask for every stretch there is, and a check costs milliseconds.
std::shared_ptr<const ScaledPlain>
ScaledPlainOf(const QFont &font, const std::bitset<kPlainCount> &plain, int stretch) {
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return nullptr;
  // The slant and boldness asked for too: the engine slants or emboldens a
  // face that has no italic or bold of its own.
  const QString faceKey = FaceKey(raw);
  if (faceKey.isEmpty()) return nullptr;
  const QString key = faceKey + QChar(0) + QString::number(int(font.italic())) + QChar(0) +
                      QString::number(int(font.weight() >= QFont::Bold));
  struct Checked {
    std::shared_ptr<const ScaledPlain> tables; // at no stretch
    int unstretched = -1;                      // agrees unstretched: unknown, no, yes
    int width = -1;                            // the face's width: unknown, 0 for not followed
    // What was answered, by the stretch applied: shared, not copied again.
    std::map<int, std::shared_ptr<const ScaledPlain>> answered;
    std::shared_ptr<const ScaledPlain> At(int applied) {
      auto &kept = answered[applied];
      if (!kept) {
        auto copy = std::make_shared<ScaledPlain>(*tables);
        copy->stretch = applied;
        kept = std::move(copy);
      }
      return kept;
    }
  };
  static std::mutex mutex;
  static std::map<QString, Checked> faces;
  const std::lock_guard lock(mutex);
  // Bounded, though the installed faces are few.
  if (faces.size() >= 1024 && faces.find(key) == faces.end()) faces.clear();
  auto [it, added] = faces.try_emplace(key);
  Checked &checked = it->second;
  if (added) checked.tables = ReadScaledPlain(raw, plain);
  if (!checked.tables) return nullptr;
  const auto agreesEverywhere = [&](const std::vector<EngineAnswers> &answers,
                                    const ScaledPlain &scaled) {
    return std::all_of(answers.begin(), answers.end(),
                       [&](const EngineAnswers &a) { return Agrees(a, scaled, plain); });
  };
  const auto ask = [&] {
    std::vector<EngineAnswers> answers;
    for (const std::int32_t pixels : kCheckedSizes)
      answers.push_back(AskTheEngine(font, plain, pixels));
    return answers;
  };
  if (stretch == 100) {
    if (checked.unstretched < 0) {
      checked.unstretched = agreesEverywhere(ask(), *checked.tables) ? 1 : 0;
    }
    if (checked.unstretched == 0) return nullptr;
    return checked.At(100);
  }
  const auto appliedAt = [&](int width) {
    return width == 100 ? stretch : int(std::lround(stretch * 100.0 / width)) & 0xFFF;
  };
  if (checked.width < 0) {
    // The widths whose stretch agrees with the engine at this stretch. At
    // the smallest stretches several widths round to one stretch: the
    // face's width is then not known, and this stretch alone is answered.
    const std::vector<EngineAnswers> answers = ask();
    std::vector<int> agreeing, applied;
    for (const int width : kFaceWidths) {
      ScaledPlain candidate = *checked.tables;
      candidate.stretch = appliedAt(width);
      if (candidate.stretch > 0 && agreesEverywhere(answers, candidate)) {
        agreeing.push_back(width);
        if (std::find(applied.begin(), applied.end(), candidate.stretch) == applied.end())
          applied.push_back(candidate.stretch);
      }
    }
    if (agreeing.empty()) checked.width = 0;
    if (agreeing.size() == 1) checked.width = agreeing.front();
    if (agreeing.size() > 1) {
      if (applied.size() != 1) return nullptr;
      return checked.At(applied.front());
    }
  }
  if (checked.width == 0 || appliedAt(checked.width) <= 0) return nullptr;
  return checked.At(appliedAt(checked.width));
}

// What a logical font's face, weight and slant give at every size, read
// once: Font::Create would otherwise resolve the face through the font
// database for each font it makes. A stretch may pick another face of the
// family (a condensed one): `Stretched` holds what each stretch asked for
// gives.
struct FaceInfo {
  QFont face; // FaceQFont
  std::optional<DesignMetrics> design;
  std::shared_ptr<const FontData::PlainSet> plain;
  std::shared_ptr<const ScaledPlain> scaled;

  struct Stretched {
    std::shared_ptr<const FontData::PlainSet> plain;
    std::shared_ptr<const ScaledPlain> scaled;
  };
  // By stretch; bounded, as stretches come from a file's widths.
  static constexpr std::size_t kStretchesHeld = 256;
  mutable std::mutex mutex;
  mutable std::unordered_map<int, std::shared_ptr<const Stretched>> stretched;

  std::shared_ptr<const Stretched> StretchedTo(int stretch) const {
    {
      const std::lock_guard lock(mutex);
      if (const auto it = stretched.find(stretch); it != stretched.end()) return it->second;
    }
    QFont font(face);
    font.setStretch(stretch);
    auto result = std::make_shared<Stretched>();
    result->plain = PlainCharactersOf(font);
    if (result->plain) result->scaled = ScaledPlainOf(font, result->plain->plain, stretch);
    const std::lock_guard lock(mutex);
    if (stretched.size() >= kStretchesHeld) stretched.clear();
    return stretched.emplace(stretch, std::move(result)).first->second;
  }
};

// Whether the font database holds a family of this name, compared as it
// compares them (case-folded): such a name is found there at once. Any other
// name is first looked up through the system's font substitutions ("Arial"
// to Liberation Sans), a sort of every installed face: some 150 µs a name.
struct HeldFamilies {
  QSet<QString> folded;
  // Those whose folding is ASCII, as bytes: an ASCII name folds to its
  // lower case, so it is looked up without a QString (a file may name a
  // face of its own for each of 100,000 texts).
  std::unordered_set<std::string> ascii;
};

const HeldFamilies &Held() {
  static const HeldFamilies held = [] {
    HeldFamilies names;
    for (const QString &f : QFontDatabase::families()) {
      const QString folded = f.toCaseFolded();
      names.folded.insert(folded);
      if (std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; }))
        names.ascii.insert(folded.toStdString());
    }
    return names;
  }();
  return held;
}

bool HeldByDatabase(const QString &family) {
  return Held().folded.contains(family.toCaseFolded());
}

// The same for a name of Latin-1 bytes.
bool HeldByDatabase(std::string_view latin1) {
  std::string lower(latin1);
  for (char &c : lower) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return HeldByDatabase(QString::fromLatin1(latin1.data(), qsizetype(latin1.size())));
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return Held().ascii.contains(lower);
}

// The names not installed that were looked up (false), and those that took
// the default face once a reader's budget was spent (true). A name looked
// up once is looked up again in any style; a name that took the default
// face keeps it while the process lives, so that a text is drawn in the
// face it was measured in. As many as the files read named: a file may
// name a face of its own for each of 100,000 texts, so the names lie
// packed together and are found by open addressing over small slots, one
// probe of a block where a node table goes through a bucket to a node.
class NamesLookedUp {
public:
  std::mutex mutex;

  // Whether `name` took the default face, its entry added (not defaulted)
  // when it is new; and whether it is new. The answer is valid up to the
  // next call.
  std::pair<bool *, bool> Add(std::string_view name) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    const std::uint64_t hash = Hash(name);
    Slot &slot = slots_[Probe(name, hash)];
    if (slot.entry != 0) return {&entries_[slot.entry - 1].defaulted, false};
    entries_.push_back(Entry{names_.size(), name.size(), false});
    names_.append(name);
    slot = Slot{Tag(hash), std::uint32_t(entries_.size())};
    return {&entries_.back().defaulted, true};
  }

private:
  struct Entry {
    std::size_t offset, length; // in names_
    bool defaulted;
  };
  struct Slot {
    std::uint32_t tag = 0;   // the hash's high half
    std::uint32_t entry = 0; // the entry + 1; 0: an empty slot
  };
  static std::uint64_t Hash(std::string_view name) {
    std::uint64_t h = std::hash<std::string_view>()(name);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 27);
  }
  static std::uint32_t Tag(std::uint64_t hash) { return std::uint32_t(hash >> 32); }
  std::string_view Name(const Entry &e) const {
    return std::string_view(names_).substr(e.offset, e.length);
  }
  // The slot of the name, or the empty slot where it belongs.
  std::size_t Probe(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
      const Slot &slot = slots_[i];
      if (slot.entry == 0 || (slot.tag == Tag(hash) && Name(entries_[slot.entry - 1]) == name))
        return i;
    }
  }
  void Grow() {
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), Slot{});
    for (std::size_t n = 0; n < entries_.size(); ++n) {
      const std::string_view name = Name(entries_[n]);
      const std::uint64_t hash = Hash(name);
      slots_[Probe(name, hash)] = Slot{Tag(hash), std::uint32_t(n + 1)};
    }
  }

  std::string names_;
  std::vector<Entry> entries_;
  std::vector<Slot> slots_; // a power of two of them, at most half taken
};

NamesLookedUp &LookedUp() {
  static NamesLookedUp *const names = new NamesLookedUp;
  return *names;
}

// The budget of the innermost FaceLookUpBudget of this thread, if any.
thread_local FaceLookUpBudget *innermostBudget = nullptr;

} // namespace

// Whether `name`, which the database does not hold, resolves to the default
// face without a look-up: it did once, or it is new and this thread's
// budget is spent (the name then does for good). A new name looked up is
// counted.
struct FaceLookUps {
  static bool TakeDefault(std::string_view name) {
    NamesLookedUp &names = LookedUp();
    const std::lock_guard lock(names.mutex);
    const auto [defaulted, isNew] = names.Add(name);
    if (!isNew) return *defaulted;
    if (FaceLookUpBudget *const budget = innermostBudget) {
      if (budget->left_ == 0) {
        *defaulted = true;
        return true;
      }
      --budget->left_;
    }
    return false;
  }
};

FaceLookUpBudget::FaceLookUpBudget(std::size_t names) : outer_(innermostBudget), left_(names) {
  innermostBudget = this;
}

FaceLookUpBudget::~FaceLookUpBudget() {
  innermostBudget = outer_;
}

namespace {

// The family of the default face for a weight and slant: what the database
// resolves a name that no substitution knows to. Empty when it resolves
// none, or to a family a logical font cannot name.
std::string DefaultFamily(const LogFont &lf) {
  static std::mutex mutex;
  static std::map<std::pair<std::int32_t, bool>, std::string> families;
  // The weights the engine tells apart (FaceQFont).
  const std::pair key{std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 1, 1000), lf.italic != 0};
  {
    const std::lock_guard lock(mutex);
    if (const auto it = families.find(key); it != families.end()) return it->second;
  }
  LogFont unknown = lf;
  unknown.SetFaceName("\x01"); // no substitution names it
  const QString family = QRawFont::fromFont(FaceQFont(unknown)).familyName();
  const QByteArray latin1 = family.toLatin1();
  std::string name(latin1.constData(), std::size_t(latin1.size()));
  LogFont named;
  named.SetFaceName(name);
  if (family.isEmpty() || QString::fromLatin1(latin1) != family || named.FaceName() != name ||
      !HeldByDatabase(family))
    name.clear();
  const std::lock_guard lock(mutex);
  return families.emplace(key, std::move(name)).first->second;
}

std::shared_ptr<const FaceInfo> FaceOf(const LogFont &lf) {
  const std::string_view name = lf.FaceName();
  std::string key(name);
  key += '\0';
  key += std::to_string(lf.weight);
  key += lf.italic != 0 ? 'i' : 'u';
  // Bounded: a file may name thousands of faces. The names that took the
  // default face are kept apart from the faces read, so that a file naming
  // a face of its own for each text does not turn over the faces its other
  // texts are in (reading a face again costs a reading of its tables).
  constexpr std::size_t kFacesHeld = 4096;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const FaceInfo>> faces, defaulted;
  // The face last asked for: a text's face is asked for its metrics, its
  // design metrics and its font in turn.
  static std::string lastKey;
  static std::shared_ptr<const FaceInfo> last;
  const auto remember = [&](const std::shared_ptr<const FaceInfo> &info) {
    lastKey = key;
    last = info;
    return info;
  };
  {
    const std::lock_guard lock(mutex);
    if (last && lastKey == key) return last;
    if (const auto it = faces.find(key); it != faces.end()) return remember(it->second);
    if (const auto it = defaulted.find(key); it != defaulted.end()) return remember(it->second);
  }
  if (!HeldByDatabase(name) && FaceLookUps::TakeDefault(name)) {
    // The default face's own entry, kept under this name too: the name
    // keeps the default face.
    if (const std::string fallback = DefaultFamily(lf); !fallback.empty()) {
      LogFont instead = lf;
      instead.SetFaceName(fallback);
      std::shared_ptr<const FaceInfo> info = FaceOf(instead);
      const std::lock_guard lock(mutex);
      if (defaulted.size() >= kFacesHeld) defaulted.clear();
      return remember(defaulted.emplace(key, std::move(info)).first->second);
    }
  }
  auto info = std::make_shared<FaceInfo>();
  info->face = FaceQFont(lf);
  info->design = ReadDesignMetrics(info->face);
  info->plain = PlainCharactersOf(info->face);
  if (info->plain) info->scaled = ScaledPlainOf(info->face, info->plain->plain, 100);
  const std::lock_guard lock(mutex);
  if (faces.size() >= kFacesHeld) {
    // The names that took the default face go with it, so that it is read
    // again once, not once for each.
    faces.clear();
    defaulted.clear();
  }
  return remember(faces.emplace(key, std::move(info)).first->second);
}

// The pixel size a line is shaped at once: where a move of a single font
// unit by any lookup would show in the engine's 64ths of a pixel, and no
// larger than the engine keeps glyphs' advances for (above it, it reads
// each glyph again for every line).
std::int32_t ShapingPixels(const ScaledFace &face) {
  return std::max(ScaledFace::kLargestHintedPixels, (face.UnitsPerEm() + 63) / 64);
}

// The advances in font units of the glyphs the shaper lays `line` with in
// `font` (which resolves to the face `scaled` was read from); none where it
// lays the line otherwise than as those glyphs, each with its own advance.
// The line is shaped at ShapingPixels, and the sum checked against the
// engine's.
std::optional<std::vector<std::uint16_t>> ShapeOnce(const ScaledPlain &scaled, ShapedLines &shaped,
                                                    const QFont &font, std::string_view line) {
  QFont sized(font);
  sized.setPixelSize(ShapingPixels(scaled.face));
  {
    const std::lock_guard lock(shaped.mutex);
    if (!shaped.read) {
      const QRawFont raw = QRawFont::fromFont(sized);
      shaped.faceKey = FaceKey(raw);
      shaped.hmtx = raw.fontTable("hmtx");
      const QByteArray gpos = raw.fontTable("GPOS");
      GlyphRanges positioned;
      if (raw.isValid() && (gpos.isEmpty() || CollectLookupStarts(BytesOf(gpos), LayoutTable::Gpos,
                                                                  IsOffByDefault, positioned))) {
        positioned.Merge();
        shaped.positioned = std::move(positioned);
      }
      shaped.read = true;
    }
    if (!shaped.positioned) return std::nullopt;
  }
  const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
  QTextLayout layout(text, sized);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // One run, of the face itself (not a face that stands in for characters
  // it lacks).
  if (runs.size() != 1 || shaped.faceKey.isEmpty() ||
      FaceKey(runs.front().rawFont()) != shaped.faceKey)
    return std::nullopt;
  std::vector<std::uint16_t> units;
  std::int64_t sum = 0;
  const std::int64_t xScale = scaled.face.XScale(ShapingPixels(scaled.face), scaled.stretch);
  for (const quint32 glyph : runs.front().glyphIndexes()) {
    if (glyph > 0xFFFF || shaped.positioned->Holds(std::uint16_t(glyph))) return std::nullopt;
    const std::optional<std::uint16_t> advance =
        scaled.face.AdvanceUnits(BytesOf(shaped.hmtx), glyph);
    if (!advance) return std::nullopt;
    units.push_back(*advance);
    sum += ScaledFace::Advance64(*advance, xScale);
  }
  if (std::llround(QFontMetricsF(sized).horizontalAdvance(text) * 64) != sum) return std::nullopt;
  return units;
}

// The width of such a line at `xScale`, in 64ths of a pixel; none where it
// is measured otherwise. A line is shaped when it comes again at another
// size; a stretch of a line, also when it comes again in another line
// (`context`, a hash of the line it stands in; 0 for a whole line), or at
// once (`atOnce`) where the engine would otherwise measure a long line for
// it.
std::optional<std::int64_t> ShapedAdvance64(const ScaledPlain &scaled, const QFont &font,
                                            std::string_view line, std::int64_t xScale,
                                            std::uint64_t context = 0, bool atOnce = false) {
  ShapedLines &shaped = *scaled.shaped;
  std::unique_lock lock(shaped.mutex);
  std::string key(line);
  auto it = shaped.lines.find(key);
  if (it == shaped.lines.end()) {
    // Met for the first time: the engine measures it at this size.
    if (shaped.lines.size() >= ShapedLines::kLinesHeld) shaped.lines.clear();
    it = shaped.lines
             .emplace(key, ShapedLines::Line{.firstXScale = xScale,
                                             .firstContext = context,
                                             .shaped = false,
                                             .units = std::nullopt})
             .first;
    if (!atOnce) return std::nullopt;
  }
  if (!it->second.shaped) {
    if (!atOnce && it->second.firstXScale == xScale && it->second.firstContext == context)
      return std::nullopt;
    lock.unlock();
    std::optional<std::vector<std::uint16_t>> units = ShapeOnce(scaled, shaped, font, line);
    lock.lock();
    // The table may have been emptied meanwhile.
    if (shaped.lines.size() >= ShapedLines::kLinesHeld) shaped.lines.clear();
    ShapedLines::Line &kept = shaped.lines[key];
    kept.shaped = true;
    kept.units = std::move(units);
    it = shaped.lines.find(key);
  }
  if (!it->second.units) return std::nullopt;
  std::int64_t sum = 0;
  for (const std::uint16_t units : *it->second.units)
    sum += ScaledFace::Advance64(units, xScale);
  return sum;
}

// How the engine draws a character that is not a plain one alone in
// `font` (which resolves to the face `scaled` was read from): whether the
// character is in the font and, in the face, which glyph it takes.
// The same at every size.
std::int32_t DrawnAs(const ScaledPlain &scaled, const std::bitset<kPlainCount> &plain,
                     const QFont &font, char32_t ch) {
  ShapedLines &shaped = *scaled.shaped;
  {
    const std::lock_guard lock(shaped.mutex);
    if (const auto it = shaped.characters.find(ch); it != shaped.characters.end())
      return it->second;
  }
  QFont sized(font);
  sized.setPixelSize(ShapingPixels(scaled.face));
  std::int32_t drawnAs = ShapedLines::kOtherGlyph;
  if (!QFontMetrics(sized).inFontUcs4(uint(ch))) {
    drawnAs = ShapedLines::kNotInFont;
  } else {
    const QRawFont raw = QRawFont::fromFont(sized);
    const QList<quint32> glyph = raw.glyphIndexesForString(QString::fromUcs4(&ch, 1));
    const QList<quint32> plainGlyphs = PlainGlyphs(raw);
    if (glyph.size() == 1 && glyph.front() != 0 && !plainGlyphs.isEmpty())
      for (std::size_t i = 0; i < kPlainCount; ++i)
        if (plain[i] && plainGlyphs[qsizetype(i)] == glyph.front()) {
          drawnAs = std::int32_t(i);
          break;
        }
  }
  const std::lock_guard lock(shaped.mutex);
  if (shaped.characters.size() >= ShapedLines::kCharactersHeld) shaped.characters.clear();
  return shaped.characters.emplace(ch, drawnAs).first->second;
}

// The script the engine takes a plain character to be of: Latin, none of
// its own (Common or Inherited: it takes the script of its neighbours), or
// another.
enum class Script { None, Latin, Other };

// ASCII's letters are Latin, the rest of ASCII of no script of its own.
constexpr bool IsAsciiLetter(unsigned byte) {
  return unsigned((byte | 0x20) - 'a') < 26u;
}

Script PlainScript(std::size_t index) {
  // The printable ASCII characters come first (a line is mostly of them).
  if (index < 95) return IsAsciiLetter(unsigned(index + 0x20)) ? Script::Latin : Script::None;
  static const std::array<Script, kPlainCount> scripts = [] {
    std::array<Script, kPlainCount> all{};
    for (std::size_t i = 0; i < kPlainCount; ++i) {
      const QChar::Script script = QChar::script(uint(PlainCharacter(i)));
      all[i] = script == QChar::Script_Latin ? Script::Latin
               : script == QChar::Script_Common || script == QChar::Script_Inherited
                   ? Script::None
                   : Script::Other;
    }
    return all;
  }();
  return scripts[index];
}

// The stretch of a line of plain characters in which ligatures may form,
// as byte offsets [first, second): from the first pair of characters at
// which a ligature may begin to the last, and as many characters on as a
// ligature takes (see PlainSet::ligatureSpan). None where the line holds
// another character or no such pair, or the face's ligatures are not all
// that acts. The line is at most ShapedLines::kLongestLine bytes.
std::optional<std::pair<std::size_t, std::size_t>> LigatureStretch(const FontData::PlainSet &set,
                                                                   std::string_view utf8) {
  if (set.ligatureSpan == 0 || utf8.size() > ShapedLines::kLongestLine) return std::nullopt;
  // The byte offset of each character, and of the end; whether it is a
  // letter (Latin, the one script of the plain characters). Left unset
  // beyond the characters of the line: this runs for each such line
  // measured.
  std::array<std::uint16_t, ShapedLines::kLongestLine + 1> at;
  std::array<bool, ShapedLines::kLongestLine> letter;
  std::size_t count = 0, first = SIZE_MAX, last = 0, previous = kPlainCount;
  for (std::size_t i = 0; i < utf8.size();) {
    at[count] = std::uint16_t(i);
    const std::size_t index = PlainIndex(NextCharacter(utf8, i));
    if (index == kPlainCount || !set.plain[index]) return std::nullopt;
    const Script script = PlainScript(index);
    if (script == Script::Other) return std::nullopt;
    letter[count] = script == Script::Latin;
    if (previous < kPlainCount && !set.Admits(previous, index)) {
      // A pair: a ligature may begin at the character before.
      first = std::min(first, count - 1);
      last = count - 1;
    }
    previous = index;
    ++count;
  }
  at[count] = std::uint16_t(utf8.size());
  if (first == SIZE_MAX) return std::nullopt;
  const std::size_t end = std::min(count, last + set.ligatureSpan);
  // The engine gives characters of no script of their own (digits,
  // punctuation, spaces) the script of the letters about them, and a face
  // may take other features for another script: a stretch without a letter
  // is shaped alone as it is in the line only where the line has none.
  const auto lettered = [&](std::size_t from, std::size_t to) {
    return std::any_of(letter.begin() + std::ptrdiff_t(from), letter.begin() + std::ptrdiff_t(to),
                       [](bool b) { return b; });
  };
  if (!lettered(first, end) && lettered(0, count)) return std::nullopt;
  return std::pair<std::size_t, std::size_t>{at[first], at[end]};
}

// The scripts of the letters of a text of whole UTF-8, as far as a run
// between tabs needs them: how many distinct ones (up to 2), and the one
// when there is one. Characters of no script of their own (Common,
// Inherited) are not letters.
struct LetterScripts {
  int count = 0;
  QChar::Script script = QChar::Script_Unknown;
};

LetterScripts LettersOf(std::string_view utf8) {
  LetterScripts letters;
  for (std::size_t i = 0; i < utf8.size() && letters.count < 2;) {
    if (const auto byte = std::uint8_t(utf8[i]); byte < 0x80) {
      // ASCII: its letters are Latin, the rest of no script of its own.
      ++i;
      if (!IsAsciiLetter(byte) || (letters.count > 0 && letters.script == QChar::Script_Latin))
        continue;
      letters.script = QChar::Script_Latin;
      ++letters.count;
      continue;
    }
    const std::size_t at = i;
    char32_t ch = NextCharacter(utf8, i);
    if (i == at) {
      // A character of four bytes: the line is whole UTF-8.
      if (utf8.size() - at < 4) break;
      const auto byte = [&](std::size_t k) { return char32_t(std::uint8_t(utf8[at + k])); };
      ch = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
           (byte(3) & 0x3F);
      i = at + 4;
    }
    const QChar::Script s = QChar::script(uint(ch));
    if (s == QChar::Script_Common || s == QChar::Script_Inherited || s == QChar::Script_Unknown ||
        (letters.count > 0 && s == letters.script))
      continue;
    letters.script = s;
    ++letters.count;
  }
  return letters;
}

// Whether a run between tabs of a line whose letters are `line`, shaped
// alone, takes the script it takes within the line, whatever the
// characters: where the line holds letters of at most one script and the
// run one of them, or the line none (see LigatureStretch).
bool ShapedAloneAsInLine(const LetterScripts &line, std::string_view run) {
  if (line.count == 0) return true;
  if (line.count > 1) return false;
  const LetterScripts own = LettersOf(run);
  return own.count == 1 && own.script == line.script;
}

// Characters the engine lays out as items of their own, where a line is not
// the sum of its glyphs: a tab (a stop, see below), line and paragraph
// separators, an object.
bool HoldsLaidApart(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = std::uint8_t(utf8[i]);
    if (b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f') return true;
    const std::string_view rest = utf8.substr(i);
    if (rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") ||
        rest.starts_with("\xE2\x80\xA9") || rest.starts_with("\xEF\xBF\xBC"))
      return true;
  }
  return false;
}

// A tab moves the line on to the next stop, one every 80 pixels (the
// engine's default): the stop after the one the width so far reaches, the
// width counted in stops as the engine divides its 64ths, rounded to a 64th
// of a stop (so a width up to 40/64 of a pixel short of a stop counts as
// having reached it).
constexpr std::int64_t kTabStop64 = 80 * 64;

std::int64_t NextTabStop64(std::int64_t x) {
  const std::int64_t stops64 = (x * 64 + kTabStop64 / 2) / kTabStop64;
  return ((stops64 >> 6) + 1) * kTabStop64;
}

} // namespace

bool FontData::MeasuresPlainly(std::string_view utf8) const {
  if (!plainCharacters) return false;
  std::size_t previous = kPlainCount;
  return ForEachPlain(utf8, [&](std::size_t index, char32_t) {
    if (!plainCharacters->Admits(previous, index)) return false;
    previous = index;
    return true;
  });
}

std::int32_t FontData::PlainAdvance64(std::size_t index, char32_t ch) const {
  std::atomic<std::int32_t> &slot = plainAdvances[index];
  const std::int32_t known = slot.load(std::memory_order_relaxed);
  if ((known & 1) != 0) return known >> 1;
  // The width of the character alone, as the shaper lays it: exact in
  // 64ths of a pixel.
  const qreal width = QFontMetricsF(qfont).horizontalAdvance(QString(QChar(char16_t(ch))));
  const auto advance = std::int32_t(std::llround(width * 64));
  slot.store(advance * 2 + 1, std::memory_order_relaxed);
  return advance;
}

std::optional<std::int64_t> FontData::FromShapedGlyphs64(std::string_view utf8, std::uint64_t line,
                                                         bool atOnce) const {
  // A long line is shaped by the engine at its size: kept for every face,
  // it would hold much memory, and shaping it once costs as much.
  if (!scaled || !plainCharacters || utf8.size() > ShapedLines::kLongestLine ||
      HoldsLaidApart(utf8))
    return std::nullopt;
  if (const auto stretch = LigatureStretch(*plainCharacters, utf8)) {
    // Ligatures form within the stretch alone, and nothing acts on what
    // lies before and after it: the stretch is shaped once it comes again,
    // in another line or at another size ("fix" of "fix 1", "fix 2", ...),
    // and the rest laid glyph by glyph. The line itself is not kept.
    const auto [begin, end] = *stretch;
    const std::optional<std::int64_t> shaped =
        ShapedAdvance64(*scaled, qfont, utf8.substr(begin, end - begin), xScale,
                        line != 0 ? line : std::hash<std::string_view>()(utf8) | 1, atOnce);
    if (!shaped) return std::nullopt;
    const std::optional<std::int64_t> before = PlainWidth64(utf8.substr(0, begin));
    const std::optional<std::int64_t> after = PlainWidth64(utf8.substr(end));
    if (!before || !after || *before + *shaped + *after > INT32_MAX - 32) return std::nullopt;
    return *before + *shaped + *after;
  }
  const std::optional<std::int64_t> sum =
      ShapedAdvance64(*scaled, qfont, utf8, xScale, line, atOnce);
  // Within the 32-bit number of 64ths that Qt adds a line's advances in.
  if (!sum || *sum > INT32_MAX - 32) return std::nullopt;
  return sum;
}

std::optional<std::int64_t> FontData::LongLineWidth64(std::string_view utf8) const {
  if (!scaled || !plainCharacters || plainCharacters->ligatureSpan == 0) return std::nullopt;
  const PlainSet &set = *plainCharacters;
  // Each character's plain index, kLetter added for a letter, and byte
  // offset (and the end's); whether the line holds a letter.
  constexpr std::uint16_t kLetter = 0x8000;
  std::vector<std::uint16_t> index;
  std::vector<std::uint32_t> at;
  index.reserve(utf8.size());
  at.reserve(utf8.size() + 1);
  bool lettered = false;
  for (std::size_t i = 0; i < utf8.size();) {
    at.push_back(std::uint32_t(i));
    const std::size_t plain = PlainIndex(NextCharacter(utf8, i));
    if (plain == kPlainCount || !set.plain[plain]) return std::nullopt;
    const Script script = PlainScript(plain);
    if (script == Script::Other) return std::nullopt;
    lettered = lettered || script == Script::Latin;
    index.push_back(std::uint16_t(plain | (script == Script::Latin ? kLetter : 0)));
  }
  at.push_back(std::uint32_t(utf8.size()));
  const std::uint64_t line = std::hash<std::string_view>()(utf8) | 1;
  const std::size_t count = index.size();
  // What each stretch measured, by its bytes: a line repeats its words.
  std::unordered_map<std::string_view, std::int64_t> measured;
  std::int64_t sum = 0;
  // The engine lays a line in items of at most this many characters (each
  // plain character is one UTF-16 unit), and no ligature forms across two.
  constexpr std::size_t kItemCharacters = 4096;
  for (std::size_t item = 0; item < count; item += kItemCharacters) {
    const std::size_t itemEnd = std::min(count, item + kItemCharacters);
    // Whether a ligature may begin at the character `k` (most characters
    // begin none: the pairs are looked at only after those that may).
    const auto pairAt = [&](std::size_t k) {
      const std::size_t first = index[k] & ~kLetter;
      return k + 1 < itemEnd && set.startsPair[first] &&
             !set.Admits(first, index[k + 1] & ~kLetter);
    };
    for (std::size_t c = item; c < itemEnd;) {
      if (!pairAt(c)) {
        sum += ScaledFace::Advance64(scaled->units[index[c] & ~kLetter], xScale);
        ++c;
        continue;
      }
      // A stretch: from this pair to the last one a ligature begun in it
      // may reach, and as many characters on as a ligature takes.
      std::size_t end = std::min(itemEnd, c + set.ligatureSpan);
      bool stretchLettered = false;
      for (std::size_t k = c; k < end; ++k) {
        if (pairAt(k)) end = std::max(end, std::min(itemEnd, k + set.ligatureSpan));
        stretchLettered = stretchLettered || (index[k] & kLetter) != 0;
      }
      // The engine gives characters of no script of their own the script
      // of the letters about them (see LigatureStretch).
      if ((!stretchLettered && lettered) || at[end] - at[c] > ShapedLines::kLongestLine)
        return std::nullopt;
      const std::string_view stretch = utf8.substr(at[c], at[end] - at[c]);
      if (const auto known = measured.find(stretch); known != measured.end()) {
        sum += known->second;
      } else {
        const std::optional<std::int64_t> shaped =
            ShapedAdvance64(*scaled, qfont, stretch, xScale, line, true);
        if (!shaped) return std::nullopt;
        sum += *shaped;
        measured.emplace(stretch, *shaped);
      }
      c = end;
    }
    if (sum > INT32_MAX - 32) return std::nullopt;
  }
  return sum;
}

bool FontData::MeasuresFromShapedGlyphs(std::string_view utf8) const {
  if (utf8.find('\t') == std::string_view::npos)
    return !MeasuresPlainly(utf8) && LineWidth64(utf8).has_value();
  bool shapedRun = false;
  for (std::size_t start = 0; start <= utf8.size();) {
    const std::size_t tab = std::min(utf8.find('\t', start), utf8.size());
    shapedRun = shapedRun || !MeasuresPlainly(utf8.substr(start, tab - start));
    start = tab + 1;
  }
  return shapedRun && LineWidth64(utf8).has_value();
}

std::optional<std::int64_t> FontData::PlainWidth64(std::string_view utf8) const {
  if (!plainCharacters) return std::nullopt;
  // One walk: each character plain, and the sum within the 32-bit number
  // of 64ths that Qt adds a line's advances in (a line wider than some 33
  // million pixels is left to Qt, which gives what it gives).
  std::int64_t sum = 0;
  std::size_t previous = kPlainCount;
  const bool plain = ForEachPlain(utf8, [&](std::size_t index, char32_t ch) {
    if (!plainCharacters->Admits(previous, index)) return false;
    previous = index;
    sum += scaled ? ScaledFace::Advance64(scaled->units[index], xScale) : PlainAdvance64(index, ch);
    return sum >= 0 && sum <= INT32_MAX - 32;
  });
  if (plain) return sum;
  return std::nullopt;
}

std::optional<std::int64_t> FontData::LineWidth64(std::string_view utf8) const {
  if (utf8.find('\t') == std::string_view::npos) {
    if (const std::optional<std::int64_t> plain = PlainWidth64(utf8)) return plain;
    if (utf8.size() > ShapedLines::kLongestLine) return LongLineWidth64(utf8);
    return FromShapedGlyphs64(utf8);
  }
  // The runs between tabs are shaped apart, and each tab moves on from the
  // width of all before it. Cut at tabs only where each run after a tab
  // begins with a plain character (a mark there would join the tab's
  // cluster), and, for a run that is shaped, where the bytes read as UTF-8
  // whole, as Qt reads them (a plain run is whole UTF-8 already).
  if (!plainCharacters) return std::nullopt;
  // The line's letters, read once the first run is to be shaped; and the
  // line's hash, so that a run met again in another line is shaped (as a
  // stretch of a line is) even at the same size.
  std::optional<LetterScripts> letters;
  std::uint64_t line = 0;
  // What each run measured, by its bytes: a run's width depends on its
  // bytes and its line only, and a line may repeat a run thousands of
  // times (the columns of a table).
  std::unordered_map<std::string_view, std::int64_t> measured;
  std::int64_t x = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = utf8.find('\t', start);
    const std::string_view run =
        utf8.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (!run.empty() && start > 0) {
      std::size_t next = 0;
      const std::size_t index = PlainIndex(NextCharacter(run, next));
      if (index == kPlainCount || !plainCharacters->plain[index]) return std::nullopt;
    }
    if (const auto known = measured.find(run); known != measured.end()) {
      x += known->second;
    } else if (!run.empty()) {
      std::optional<std::int64_t> width = PlainWidth64(run);
      if (!width) {
        if (!letters) {
          const QString whole = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
          if (whole.toUtf8() != QByteArrayView(utf8.data(), qsizetype(utf8.size())))
            return std::nullopt;
          letters = LettersOf(utf8);
          line = std::hash<std::string_view>()(utf8) | 1;
        }
        if (!ShapedAloneAsInLine(*letters, run)) return std::nullopt;
        // A run too long to be shaped once is measured as such a line is
        // (an item of the engine's of its own); in a line too long to be
        // shaped once, a run is shaped at once: the engine would
        // otherwise measure the whole line for it.
        width = run.size() > ShapedLines::kLongestLine
                    ? LongLineWidth64(run)
                    : FromShapedGlyphs64(run, line, utf8.size() > ShapedLines::kLongestLine);
      }
      if (!width) return std::nullopt;
      x += *width;
      // The last run is met no more.
      if (tab != std::string_view::npos) measured.emplace(run, *width);
    }
    if (tab == std::string_view::npos) return x <= INT32_MAX - 32 ? std::optional(x) : std::nullopt;
    x = NextTabStop64(x);
    if (x > INT32_MAX - 32) return std::nullopt;
    start = tab + 1;
  }
}

std::int32_t FontData::Advance(std::string_view utf8) const {
  // Rounded as Qt rounds a width.
  if (const std::optional<std::int64_t> width = LineWidth64(utf8))
    return std::int32_t((*width + 32) >> 6);
  return memo.Advance(utf8, [this](std::string_view line) {
    const QFontMetrics fm(qfont);
    return fm.horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size())));
  });
}

std::optional<AbcWidths> FontData::Abc(char32_t ch) const {
  if (ch > 0xFFFF) return std::nullopt;
  if (scaled && PlainIndex(ch) == kPlainCount) {
    // Known for the face at every size: a control character is not in the
    // font, a tab is drawn as a space.
    const std::int32_t drawnAs = DrawnAs(*scaled, plainCharacters->plain, qfont, ch);
    if (drawnAs == ShapedLines::kNotInFont) return std::nullopt;
    if (drawnAs >= 0) return Abc(PlainCharacter(std::size_t(drawnAs)));
  }
  if (scaled && pixelSize > ScaledFace::kLargestHintedPixels) {
    // An outline drawn unhinted: its bearings scale from the face's tables.
    const std::size_t index = PlainIndex(ch);
    if (index < kPlainCount && plainCharacters->plain[index] && scaled->outlines[index]) {
      const std::uint16_t units = scaled->units[index];
      const std::int32_t advance = (ScaledFace::Advance64(units, xScale) + 32) >> 6;
      if (const std::optional<ScaledFace::Bearings> bearings =
              ScaledFace::BearingsAt(*scaled->outlines[index], units, xScale))
        return AbcWidths{bearings->left,
                         std::uint32_t(std::max(0, advance - bearings->left - bearings->right)),
                         bearings->right};
    }
  }
  return memo.Abc(ch, [this](char32_t c) -> std::optional<AbcWidths> {
    const QChar qch{char16_t(c)};
    const QFontMetrics fm(qfont);
    if (!fm.inFontUcs4(uint(c))) return std::nullopt;
    AbcWidths abc;
    abc.a = fm.leftBearing(qch);
    abc.c = fm.rightBearing(qch);
    const std::int32_t advance = fm.horizontalAdvance(qch);
    abc.b = std::uint32_t(std::max(0, advance - abc.a - abc.c));
    return abc;
  });
}

namespace {

// What a font of a logical font is realised as: its Qt font, pixel size
// and metrics, and the face's tables it is measured from.
struct Realised {
  QFont qfont;
  std::int32_t pixelSize = 0;
  TextMetrics metrics;
  std::shared_ptr<const FontData::PlainSet> plainCharacters;
  std::shared_ptr<const ScaledPlain> scaled;
  std::int64_t xScale = 0;
};

std::optional<Realised> Realise(const LogFont &logFont) {
  if (logFont.FaceName().empty() || logFont.height < -kMaxPixelHeight ||
      logFont.height > kMaxPixelHeight)
    return std::nullopt;
  Realised data;
  const std::shared_ptr<const FaceInfo> face = FaceOf(logFont);
  data.qfont = face->face;
  data.qfont.setUnderline(logFont.underline != 0);
  data.qfont.setStrikeOut(logFont.strikeOut != 0);
  const std::optional<DesignMetrics> &design = face->design;

  // A negative height is the em height, a positive one the cell height.
  std::int32_t em = kDefaultEmPixels;
  if (logFont.height < 0) {
    em = -logFont.height;
  } else if (logFont.height > 0) {
    em = logFont.height;
    if (design && design->ascent + design->descent > 0)
      em = std::max(1, Scale(logFont.height, design->unitsPerEm, design->ascent + design->descent));
  }
  data.pixelSize = std::max(1, em);
  data.qfont.setPixelSize(data.pixelSize);

  TextMetrics &tm = data.metrics;
  if (design && design->ascent + design->descent > 0) {
    tm.ascent = Scale(design->ascent, data.pixelSize, design->unitsPerEm);
    tm.descent = Scale(design->descent, data.pixelSize, design->unitsPerEm);
    tm.aveCharWidth = Scale(design->avgWidth, data.pixelSize, design->unitsPerEm);
  } else {
    const QFontMetrics fm(data.qfont);
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.aveCharWidth = fm.averageCharWidth();
  }
  if (logFont.height > 0 && tm.ascent + tm.descent != logFont.height)
    tm.descent = std::max(0, logFont.height - tm.ascent);

  // A width asks for that average character width: stretch the face.
  bool stretched = false;
  if (logFont.width > 0 && tm.aveCharWidth > 0) {
    const int stretch =
        std::clamp(int(std::lround(100.0 * logFont.width / tm.aveCharWidth)), 1, 4000);
    if (stretch != 100) {
      data.qfont.setStretch(stretch);
      tm.aveCharWidth = logFont.width;
      stretched = true;
    }
  }
  tm.height = tm.ascent + tm.descent;
  tm.internalLeading = std::max(0, tm.height - data.pixelSize);
  std::shared_ptr<const FaceInfo::Stretched> stretchedFace;
  if (stretched) stretchedFace = face->StretchedTo(data.qfont.stretch());
  const std::shared_ptr<const ScaledPlain> &scaled =
      stretched ? stretchedFace->scaled : face->scaled;
  data.plainCharacters = stretched ? stretchedFace->plain : face->plain;
  if (scaled && scaled->face.Covers(data.pixelSize, scaled->stretch)) {
    // Scaled from the face's tables: no font is realised for this size
    // until a text is drawn or shaped with it.
    data.scaled = scaled;
    data.xScale = scaled->face.XScale(data.pixelSize, scaled->stretch);
    tm.externalLeading = std::max(0, scaled->face.Leading(data.pixelSize));
    tm.maxCharWidth = scaled->face.MaxWidth(data.xScale);
  } else {
    const QFontMetrics fm(data.qfont);
    tm.externalLeading = std::max(0, fm.leading());
    tm.maxCharWidth = fm.maxWidth();
  }
  tm.weight = logFont.weight;
  return data;
}

} // namespace

Font Font::Create(const LogFont &logFont) {
  std::optional<Realised> realised = Realise(logFont);
  if (!realised) return Font();
  auto data = std::make_shared<FontData>();
  data->logFont = logFont;
  data->qfont = std::move(realised->qfont);
  data->pixelSize = realised->pixelSize;
  data->metrics = realised->metrics;
  data->plainCharacters = std::move(realised->plainCharacters);
  data->scaled = std::move(realised->scaled);
  data->xScale = realised->xScale;
  Font font;
  font.data_ = std::move(data);
  return font;
}

std::optional<TextMetrics> QueryTextMetrics(const LogFont &logFont) {
  const std::optional<Realised> realised = Realise(logFont);
  if (!realised) return std::nullopt;
  return realised->metrics;
}

const LogFont &Font::GetLogFont() const {
  static const LogFont none{};
  return data_ ? data_->logFont : none;
}

std::optional<FaceMetrics> QueryFaceMetrics(const LogFont &logFont) {
  if (logFont.FaceName().empty()) return std::nullopt;
  const std::optional<DesignMetrics> &design = FaceOf(logFont)->design;
  if (!design) return std::nullopt;
  return FaceMetrics{design->avgWidth, design->ascent + design->descent, design->trueType};
}

const FontData &StockFontData() {
  static const Font stock = [] {
    LogFont lf;
    lf.height = -kDefaultEmPixels;
    lf.SetFaceName("Arial");
    return Font::Create(lf);
  }();
  return *stock.Data();
}

namespace {

const FontData &DrawnData(const Font &font) {
  return font ? *font.Data() : StockFontData();
}

} // namespace

const LogFont &DrawnLogFont(const Font &font) {
  return DrawnData(font).logFont;
}

const TextMetrics &DrawnTextMetrics(const Font &font) {
  return DrawnData(font).metrics;
}

std::int32_t TextAdvance(const Font &font, std::string_view utf8) {
  return DrawnData(font).Advance(utf8);
}

std::optional<AbcWidths> CharAbcWidths(const Font &font, char32_t ch) {
  return DrawnData(font).Abc(ch);
}

} // namespace platform::gdi
