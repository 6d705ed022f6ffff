// Which glyphs the layout lookups of a face may act on, and the lines
// measured without shaping because none of their glyphs is one of them.
#include "layout_tables.h"
#include "logical_fonts.h"
#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/layout_lookups.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform::gdi {
namespace {

using namespace testing;

// The glyphs collected, and each one and its neighbours asked of the
// merged ranges.
std::set<unsigned> Collected(const TableBytes &table, LayoutTable kind, bool &read) {
  GlyphRanges out;
  read = CollectLookupStarts(table, kind, IsOffByDefault, out);
  std::set<unsigned> glyphs;
  for (const auto &[first, last] : out.ranges)
    for (unsigned g = first; g <= last; ++g)
      glyphs.insert(g);
  out.Merge();
  for (unsigned g = 0; g < 128; ++g)
    EXPECT_EQ(out.Holds(std::uint16_t(g)), glyphs.count(g) == 1) << g;
  return glyphs;
}

TEST(LayoutLookups, CollectTheGlyphsWhereALookupThatAppliesBegins) {
  struct Case {
    const char *what;
    LayoutTable kind;
    TableBytes table;
    std::set<unsigned> glyphs;
  };
  const Case cases[] = {
      {"a ligature",
       LayoutTable::Gsub,
       LayoutTableOf({{"liga", {0}}}, {{4, {WithCoverage(CoverageOf({5, 9}))}}}),
       {5, 9}},
      {"kerning is off; a mark attachment acts at its marks",
       LayoutTable::Gpos,
       LayoutTableOf({{"kern", {0}}, {"mark", {1}}},
                     {{2, {WithCoverage(CoverageOfRanges({{10, 20}}))}},
                      {4, {MarkAttachment(CoverageOf({30}), CoverageOf({31}))}}}),
       {30}},
      {"a lookup that kerning shares with another feature",
       LayoutTable::Gpos,
       LayoutTableOf({{"kern", {0}}, {"dist", {0}}}, {{2, {WithCoverage(CoverageOf({12}))}}}),
       {12}},
      {"a lookup no feature names",
       LayoutTable::Gsub,
       LayoutTableOf({}, {{1, {WithCoverage(CoverageOfRanges({{3, 4}, {8, 8}}))}}}),
       {3, 4, 8}},
      {"features off by default",
       LayoutTable::Gsub,
       LayoutTableOf(
           {{"onum", {0}}, {"ss03", {0}}, {"cv11", {1}}, {"frac", {1}}},
           {{1, {WithCoverage(CoverageOf({16, 17}))}}, {1, {WithCoverage(CoverageOf({18}))}}}),
       {}},
      {"an extension",
       LayoutTable::Gsub,
       LayoutTableOf({{"calt", {0}}}, {{7, {ExtensionOf(1, WithCoverage(CoverageOf({40})))}}}),
       {40}},
      {"a chained context: its input, not what stands behind",
       LayoutTable::Gsub,
       LayoutTableOf({{"calt", {0}}},
                     {{6, {ChainedContextOf(CoverageOf({50}), CoverageOf({51}))}}}),
       {51}},
      {"a context",
       LayoutTable::Gpos,
       LayoutTableOf({{"mkmk", {0}}}, {{7, {ContextOf(CoverageOf({60}))}}}),
       {60}},
      {"a feature off by default that a language system requires",
       LayoutTable::Gsub,
       LayoutTableOf({{"onum", {0}}, {"tnum", {1}}},
                     {{1, {WithCoverage(CoverageOf({80}))}}, {1, {WithCoverage(CoverageOf({81}))}}},
                     -1, 1),
       {81}},
      {"coverages that overlap and meet",
       LayoutTable::Gsub,
       LayoutTableOf({}, {{1, {WithCoverage(CoverageOfRanges({{15, 30}, {10, 20}}))}},
                          {1, {WithCoverage(CoverageOf({31, 33}))}}}),
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33}},
      {"several subtables",
       LayoutTable::Gsub,
       LayoutTableOf({{"ccmp", {0}}},
                     {{2, {WithCoverage(CoverageOf({70})), WithCoverage(CoverageOf({71}))}}}),
       {70, 71}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bool read = false;
    EXPECT_EQ(Collected(c.table, c.kind, read), c.glyphs);
    EXPECT_TRUE(read);
  }
}

// Asked about lines of candidate glyphs only (1 to 20): ligatures give the
// pairs they begin with, contexts that such a line cannot match act
// nowhere, and a lookup acts where a context that applies calls it.
TEST(LayoutLookups, ALineOfCandidatesMeetsOnlyWhatItCanMatch) {
  struct Case {
    const char *what;
    TableBytes table;
    std::set<unsigned> glyphs;
    std::set<std::pair<unsigned, unsigned>> pairs;
  };
  const Lookup single4{1, {WithCoverage(CoverageOf({4}))}};
  const auto classes = ClassesOf({{3, 1}, {120, 2}});
  const Case cases[] = {
      {"ligatures of two or more glyphs",
       LayoutTableOf({{"liga", {0}}}, {{4, {LigaturesOf({{5, {{6}, {7, 8}}}, {9, {{5}}}})}}}),
       {},
       {{5, 6}, {5, 7}, {9, 5}}},
      {"a ligature of one glyph",
       LayoutTableOf({{"liga", {0}}}, {{4, {LigaturesOf({{5, {{}}}})}}}),
       {5},
       {}},
      {"ligatures that skip marks",
       LayoutTableOf({{"liga", {0}}}, {{4, {LigaturesOf({{5, {{6}}}})}, 0x0008}}),
       {5},
       {}},
      {"a context asking for a glyph no line holds ahead",
       LayoutTableOf(
           {{"calt", {0}}},
           {{6, {ChainedCoveragesOf({}, {CoverageOf({3})}, {CoverageOf({100})}, 1)}}, single4}),
       {},
       {}},
      {"a context asking ahead for a glyph a line may hold",
       LayoutTableOf({{"calt", {0}}},
                     {{6,
                       {ChainedCoveragesOf({}, {CoverageOf({3})},
                                           {CoverageOfRanges({{100, 101}, {9, 9}})}, 1)}},
                      single4}),
       {3, 4},
       {}},
      {"a context asking behind for a glyph no line holds",
       LayoutTableOf(
           {{"calt", {0}}},
           {{6, {ChainedCoveragesOf({CoverageOf({100})}, {CoverageOf({3})}, {}, 1)}}, single4}),
       {},
       {}},
      {"a lookup no feature names that no context calls",
       LayoutTableOf({}, {{1, {WithCoverage(CoverageOf({11}))}}}),
       {},
       {}},
      {"classes: a candidate's class asking ahead for a class no candidate has",
       LayoutTableOf({{"ccmp", {0}}},
                     {{6,
                       {ChainedClassesOf(CoverageOf({3, 120}), classes, ClassesOf({{121, 1}}),
                                         {{}, {1}, {}}, 1)}},
                      single4}),
       {},
       {}},
      {"classes: a rule any glyph meets",
       LayoutTableOf({{"ccmp", {0}}},
                     {{6,
                       {ChainedClassesOf(CoverageOf({3, 120}), classes, ClassesOf({{121, 1}}),
                                         {{}, {0}, {}}, 1)}},
                      single4}),
       {3, 4, 120},
       {}},
      {"a lookup only kerning names, called by a context that applies",
       LayoutTableOf({{"calt", {0}}, {"kern", {1}}},
                     {{6, {ChainedCoveragesOf({}, {CoverageOf({3})}, {}, 1)}}, single4}),
       {3, 4},
       {}},
  };
  std::vector<std::uint16_t> candidates;
  for (std::uint16_t g = 1; g <= 20; ++g)
    candidates.push_back(g);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GlyphRanges out;
    std::vector<GlyphPair> pairs;
    EXPECT_TRUE(
        CollectLookupStarts(c.table, LayoutTable::Gsub, IsOffByDefault, out, &candidates, &pairs));
    std::set<unsigned> glyphs;
    for (const auto &[first, last] : out.ranges)
      for (unsigned g = first; g <= last; ++g)
        glyphs.insert(g);
    EXPECT_EQ(glyphs, c.glyphs);
    const std::set<std::pair<unsigned, unsigned>> found(pairs.begin(), pairs.end());
    EXPECT_EQ(found, c.pairs);
  }
  // The ligatures that give pairs: the glyph each makes (900 here) and the
  // glyphs it takes.
  GlyphRanges out;
  std::vector<GlyphPair> pairs;
  std::vector<Ligature> ligatures;
  EXPECT_TRUE(CollectLookupStarts(cases[0].table, LayoutTable::Gsub, IsOffByDefault, out,
                                  &candidates, &pairs, &ligatures));
  EXPECT_EQ(ligatures, (std::vector<Ligature>{{900, {5, 6}}, {900, {5, 7, 8}}, {900, {9, 5}}}));
}

TEST(LayoutLookups, ATableNotReadWholeIsSaid) {
  struct Case {
    const char *what;
    LayoutTable kind;
    TableBytes table;
  };
  const TableBytes ligature = WithCoverage(CoverageOf({5}));
  const Case cases[] = {
      {"feature variations", LayoutTable::Gsub,
       LayoutTableOf({{"liga", {0}}}, {{4, {ligature}}}, 64)},
      {"a lookup type the table has not", LayoutTable::Gsub, LayoutTableOf({}, {{9, {ligature}}})},
      {"an extension of an extension", LayoutTable::Gpos,
       LayoutTableOf({}, {{9, {ExtensionOf(9, ExtensionOf(1, ligature))}}})},
      {"a coverage of a format unknown", LayoutTable::Gsub,
       LayoutTableOf({}, {{1, {WithCoverage(TableBytes{0, 3, 0, 0})}}})},
      {"a context of a format unknown", LayoutTable::Gpos,
       LayoutTableOf({}, {{8, {WithCoverage(CoverageOf({1}), 4)}}})},
      {"version 2", LayoutTable::Gsub, TableBytes{0, 2, 0, 0, 0, 10, 0, 10, 0, 10, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bool read = true;
    Collected(c.table, c.kind, read);
    EXPECT_FALSE(read);
  }
  // Offsets that lead many times to one table: 3,000 lookups that are one
  // lookup of 3,000 subtables that are one, of an empty coverage. Read
  // whole it takes nine million steps, far beyond any real face.
  {
    TableBytes subtable;
    PutU16(subtable, 1);
    PutU16(subtable, 4);
    PutU16(subtable, 1); // a coverage of no glyphs
    PutU16(subtable, 0);
    TableBytes lookup;
    PutU16(lookup, 1);
    PutU16(lookup, 0);
    PutU16(lookup, 3000);
    for (int i = 0; i < 3000; ++i)
      PutU16(lookup, 6 + 2 * 3000);
    Append(lookup, subtable);
    TableBytes table = LayoutTableOf({}, {});
    table.resize(table.size() - 2); // the lookup list, made again
    PutU16(table, 3000);
    for (int i = 0; i < 3000; ++i)
      PutU16(table, 2 + 2 * 3000);
    Append(table, lookup);
    bool read = true;
    Collected(table, LayoutTable::Gsub, read);
    EXPECT_FALSE(read);
  }
  // Every cut of a table is read within its bytes, and a cut one short of
  // the whole is not read whole.
  const TableBytes whole =
      LayoutTableOf({{"calt", {0}}, {"mark", {1}}},
                    {{6, {ChainedContextOf(CoverageOf({50}), CoverageOf({51}))}},
                     {4, {MarkAttachment(CoverageOf({30}), CoverageOfRanges({{31, 33}}))}}});
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const TableBytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    bool read = true;
    Collected(cut, LayoutTable::Gpos, read);
    EXPECT_FALSE(read) << size;
  }
}

// Lines measured from their characters' advances answer what shaping them
// answers, in every face at hand, style and size; lines that a lookup acts
// on (ligatures, contexts) are shaped.
TEST(PlainLines, MeasureAsShapingThemMeasures) {
  std::vector<std::string> lines = {
      "", " ", "0", "12.34", "-0.5", "fi", "ffl", "AV", "To", "Wa", "1/2", "--", "...", "Ta.", "11",
      "fj", "st", "->", "www", "  x ", "f i", "T1 A", "Km 3", "~!@#$%", "{|}", "\"'`^",
      "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV", "Fix", "ij", "j1", "office", "f.", "xfl ", "fi fi",
      "i j", "Iskele 12.5 m",
      // Ligatures among plain characters, before, between and after others.
      "fix 1", "fix 22", "3 fix", "a fi b fl c", "ffi ffl ff", "Offset 12.5", "fifififi",
      "affluent 7", "f", "fff", "ffff i", "fl 5", "1fl", "f f", " fi ", "fi\tfix 2", "fix\t1",
      // Runs between tabs in lines of characters of four bytes, of no
      // script (an emoji) and of another script (Gothic).
      "fi\t1 \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\tfi 2", "a\tfi\xF0\x90\x8C\xB0",
      "\xF0\x90\x8C\xB0\tfi 3", "-.\t\xF0\x9F\x98\x80\t-,",
      // Tabs, control characters and characters
      // the face lacks.
      "\t", "\t12.5", "a\tb", "\t\t", "fi\tfl", "WWWWWWWWWWWW\tx\t", "\x01", "a\x01b", "x\x7F fi",
      "\x1F\t1", "\xC2\x81\xC2\x9D", "\xCE\xA9 12", "\xE4\xB8\xAD", "a\t\xE2\x82", "x\xE2\x80\x8B",
      "\xC2\xAD\t", "a\nb", "\xEF\xBF\xBC",
      // A mark after a tab joins the tab's cluster.
      "x\t\xCD\x94\xEA\xB0\x80", "x\t\x7F\xCD\xA7\xEA\xB0\x80"};
  for (const char *turkish : {"İskele",
                              "Şamandıra",
                              "Çıkış 12,5",
                              "ğüşöç ĞÜŞÖÇ",
                              "İi Iı",
                              "±0.5 m",
                              "45°",
                              "×÷",
                              "µs",
                              "½ ¼",
                              "ß ÿ Ÿ",
                              "a\u00A0b",
                              "soft\u00ADhyphen",
                              "\u0152uvre",
                              "fı",
                              "ﬁ",
                              "ŉ",
                              "ſt",
                              "12–15 m",
                              "€ 5",
                              "“x” ‘y’ „z“",
                              "a…",
                              "• ‰ ™ ƒ ˆ ˜ ‹› †‡ —",
                              "\xE2\x82",
                              "\xE0\x80\xA0"})
    lines.push_back(turkish);
  // Random lines of the plain characters, and of some others.
  std::mt19937 random(20261216);
  for (int i = 0; i < 240; ++i) {
    std::string line;
    for (std::size_t n = random() % 24; n > 0; --n) {
      const unsigned pick = random() % 11;
      const char32_t ch = pick < 5    ? char32_t(0x20 + random() % 95)
                          : pick < 7  ? char32_t(0xA0 + random() % 224)
                          : pick < 8  ? char32_t(0x2010 + random() % 0x20)
                          : pick < 9  ? char32_t(0x20AC)
                          : pick < 10 ? char32_t(0x80 + random() % 0x300)
                                      : char32_t(random() % 2 ? '\t' : random() % 0x20);
      line += Utf8(ch);
    }
    lines.push_back(line);
  }
  // And random lines rich in ligatures among the plain characters.
  const char *const parts[] = {"f", "f", "f", "i", "l", "t", " ", "1", "2", ".", "-", "T", "A",
                               "V", "W", "a", "o", "s", "j", "ı", "ş", "İ", "x", "F", ","};
  for (int i = 0; i < 80; ++i) {
    std::string line;
    for (std::size_t n = 1 + random() % 16; n > 0; --n)
      line += parts[random() % std::size(parts)];
    lines.push_back(line);
  }
  int plain = 0, shaped = 0, shapedOnce = 0;
  for (const char *face :
       {"Arial", "Liberation Serif", "Courier New", "DejaVu Sans", "DejaVu Sans Mono", "txt"})
    for (const std::int32_t height : {-1, -6, -7, -9, -11, -13, -16, -20, -33, -100, -257, 15})
      for (const int style : {0, 1, 2, 3}) {
        const Font font = Font::Create(Face(face, height, style & 1, style & 2));
        ASSERT_TRUE(font);
        const FontData &data = *font.Data();
        const QFontMetrics shaping(data.qfont);
        for (const std::string &line : lines) {
          (data.MeasuresPlainly(line) ? plain : shaped) += 1;
          shapedOnce += data.MeasuresFromShapedGlyphs(line) ? 1 : 0;
          ASSERT_EQ(data.Advance(line), shaping.horizontalAdvance(QString::fromStdString(line)))
              << face << " " << height << " style " << style << " \"" << line << "\"";
        }
      }
  // Both ways were taken, and the labels of a survey sheet go the quick one
  // in the drawing's own face.
  EXPECT_GT(plain, 1000);
  EXPECT_GT(shaped, 1000);
  // Ligatures of plain characters are shaped once for the face, at every
  // size: the words of a sheet's labels in its default face ("txt").
  EXPECT_GT(shapedOnce, 100);
  // A line met at one size only is left to the engine; met again at
  // another, it is shaped once.
  for (const char *line : {"a\x01b once", "\x7F once"}) {
    EXPECT_FALSE(Font::Create(Face("txt", -9, false, false)).Data()->MeasuresFromShapedGlyphs(line))
        << line;
    EXPECT_FALSE(Font::Create(Face("txt", -9, false, false)).Data()->MeasuresFromShapedGlyphs(line))
        << line;
    for (const std::int32_t height : {-7, -100})
      EXPECT_TRUE(
          Font::Create(Face("txt", height, false, false)).Data()->MeasuresFromShapedGlyphs(line))
          << line << " at " << height;
  }
  // Where the face's ligatures of plain characters are all that acts
  // (DejaVu Sans, the default face), the stretch where they may form is
  // shaped once it comes again, in any line and at any size, and the rest
  // of the line laid glyph by glyph: a new stretch is left to the engine.
  const Font nine = Font::Create(Face("txt", -9, false, false));
  ASSERT_TRUE(nine.Data()->plainCharacters);
  EXPECT_EQ(nine.Data()->plainCharacters->ligatureSpan, 3u);
  const QFontMetrics nineShaping(nine.Data()->qfont);
  // So is a run between tabs: met again in another line, at the same size
  // too (a file of long lines of the same runs is not left to the engine
  // line by line).
  for (const auto &[line, once] : {std::pair{"Qfflq 1", false},
                                   {"Qfflq 1", false}, // the same line again
                                   {"Qfflq 2", true},
                                   {"2 Qfflq 3", true},
                                   {"Qfflq", true},
                                   {"a\x01 Qfflq", false},
                                   {"Xffi~\t1", false},
                                   {"Xffi~\t1", false},
                                   {"2\tXffi~", true},
                                   {"Xffi~\tXffi~\t3", true},
                                   {"4\t5", false},
                                   // Runs met again in their own line.
                                   {"Xffi~\t9\tXffi~\t9\tXffi~", true},
                                   {"1.5\t1.5\t1.5", false}}) {
    EXPECT_EQ(nine.Data()->MeasuresFromShapedGlyphs(line), once) << line;
    EXPECT_EQ(nine.Data()->Advance(line), nineShaping.horizontalAdvance(QString::fromUtf8(line)))
        << line;
  }
  // In a line too long to be shaped once, a run met for the first time is
  // shaped at once: the engine would otherwise measure the whole line.
  std::string longLine;
  for (int i = 0; i < 60; ++i)
    longLine += "Wffl~\t";
  longLine += "1";
  EXPECT_TRUE(nine.Data()->MeasuresFromShapedGlyphs(longLine));
  EXPECT_EQ(nine.Data()->Advance(longLine),
            nineShaping.horizontalAdvance(QString::fromStdString(longLine)));
  EXPECT_EQ(Font::Create(Face("Liberation Serif", -9, false, false))
                .Data()
                ->plainCharacters->ligatureSpan,
            0u); // no ligatures of plain characters
  const Font arial = Font::Create(Face("Arial", -13, false, false));
  EXPECT_TRUE(arial.Data()->MeasuresPlainly("0123456789.- T"));
  EXPECT_TRUE(arial.Data()->MeasuresPlainly("Şamandıra İskele"));
  EXPECT_TRUE(arial.Data()->MeasuresPlainly("12–15 m, 5 € “x”"));
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("\xE2\x82"));     // cut short
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("\xE0\x81\x9F")); // an overlong '_'
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("Ω"));
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("a\tb"));
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("\xC5"));     // cut short
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("\xC2\x85")); // a control character
  EXPECT_FALSE(arial.Data()->MeasuresPlainly("soft\u00ADhyphen"));
}

// The engine gives characters of no script of their own (digits,
// punctuation) the script of the letters about them, and a face may take
// other features for another script: a stretch where ligatures may form
// that holds no letter is shaped apart only in a line that holds none.
// Shown with DejaVu Sans given a ligature of "-." that it does not have.
TEST(PlainLines, AStretchWithoutALetterIsShapedApartOnlyInALineWithoutOne) {
  const Font font = Font::Create(Face("DejaVu Sans", -13, false, false));
  ASSERT_TRUE(font && font.Data()->plainCharacters && font.Data()->scaled);
  const FontData &real = *font.Data();
  FontData data;
  data.logFont = real.logFont;
  data.qfont = real.qfont;
  data.pixelSize = real.pixelSize;
  data.metrics = real.metrics;
  data.scaled = real.scaled;
  data.xScale = real.xScale;
  auto set = std::make_shared<FontData::PlainSet>(*real.plainCharacters);
  const std::size_t dash = '-' - 0x20, dot = '.' - 0x20;
  set->startsPair[dash] = true;
  set->pairs.push_back(std::uint32_t(dash * FontData::kPlainCharacters + dot));
  std::sort(set->pairs.begin(), set->pairs.end());
  set->ligatureSpan = 3;
  data.plainCharacters = set;
  const QFontMetrics shaping(data.qfont);
  for (const auto &[line, apart] : {std::pair{"1-.", false}, // the stretch "-." first met
                                    {"2-.", true},           // and again, in a line of no letter
                                    {"a-.", false},          // in a line with one, never
                                    {"b-.", false},
                                    {"-. a", false},
                                    {"a-.b", false}, // the stretch "-.b" first met
                                    {"c-.b", true}}) {
    EXPECT_EQ(data.MeasuresFromShapedGlyphs(line), apart) << line;
    EXPECT_EQ(data.Advance(line), shaping.horizontalAdvance(QString::fromUtf8(line))) << line;
  }
  // So in a line too long to be shaped once, where each stretch is shaped
  // at once: one without a letter only in a line without one.
  const std::string digits(300, '1'), letters(300, 'a');
  for (const auto &[line, apart] :
       {std::pair{digits + "-.2", true}, {letters + " 3-.4", false}, {letters + " 3-.b", true}}) {
    EXPECT_EQ(data.MeasuresFromShapedGlyphs(line), apart) << line;
    EXPECT_EQ(data.Advance(line), shaping.horizontalAdvance(QString::fromStdString(line))) << line;
  }
}

// A line wider than Qt can add up in 64ths of a pixel is measured as Qt
// measures it.
TEST(PlainLines, ALineBeyondQtsSumIsMeasuredAsQtMeasuresIt) {
  const Font font = Font::Create(Face("DejaVu Sans", -16384, false, false));
  ASSERT_TRUE(font);
  const QFontMetrics shaping(font.Data()->qfont);
  for (const int n : {1000, 2200, 40000}) {
    const std::string line(std::size_t(n), 'W');
    EXPECT_EQ(font.Data()->Advance(line), shaping.horizontalAdvance(QString::fromStdString(line)))
        << n;
    std::string ligatures;
    for (int i = 0; i < n; ++i)
      ligatures += "fi";
    EXPECT_EQ(font.Data()->Advance(ligatures),
              shaping.horizontalAdvance(QString::fromStdString(ligatures)))
        << n << " ligatures";
  }
}

// A line too long to be shaped once, where ligatures may form, is measured
// from its stretches where they may, each shaped alone, as Qt measures the
// whole line: at every size, with ligatures across the engine's items of
// 4,096 characters, chained ("ffffi"), and around characters of no script
// of their own. Lines of another character, or with a stretch too long to
// be shaped once, are still Qt's.
TEST(PlainLines, ALongLineWithLigaturesMeasuresAsShapingItMeasures) {
  std::mt19937 random(20261216);
  const char *pieces[] = {"f", "i", "l", "fi", "ffl", "x", "1", " ", ".", "ı", "Ş", "T", "-"};
  std::vector<std::string> lines;
  for (int n = 0; n < 12; ++n) {
    std::string line;
    const std::size_t length = 257 + random() % 12000;
    while (line.size() < length)
      line += pieces[random() % std::size(pieces)];
    lines.push_back(line);
  }
  for (const std::size_t before : {4093, 4094, 4095, 4096, 8190})
    lines.push_back(std::string(before, 'x') + "ffi fl" + std::string(300, 'y'));
  lines.push_back(std::string(300, '1') + " fi " + std::string(300, '2'));
  lines.push_back(std::string(400, 'f') + "i"); // a stretch too long
  lines.push_back(std::string(300, 'x') + "fiΩ");
  // Runs between tabs too long to be shaped once, each an item of its own.
  lines.push_back(std::string(4094, 'x') + "\tx" + std::string(4094, 'y') + "ffi\t" + lines[0]);
  int measured = 0;
  for (const char *face : {"txt", "DejaVu Sans"})
    for (const std::int32_t height : {-9, -13, -40, -100, 30}) {
      const Font font = Font::Create(Face(face, height, false, false));
      ASSERT_TRUE(font && font.Data()->plainCharacters);
      ASSERT_GT(font.Data()->plainCharacters->ligatureSpan, 0u) << face;
      const QFontMetrics shaping(font.Data()->qfont);
      for (const std::string &line : lines) {
        measured += font.Data()->MeasuresFromShapedGlyphs(line);
        EXPECT_EQ(font.Data()->Advance(line),
                  shaping.horizontalAdvance(QString::fromStdString(line)))
            << face << " " << height << ": " << line.size() << " bytes, " << line.substr(0, 40);
      }
    }
  // All but the two before the last, at each size.
  EXPECT_EQ(measured, 2 * 5 * int(lines.size() - 2));
}

// A font given a width is stretched to it: its lines too measure as
// shaping them measures, the plain ones without shaping.
TEST(PlainLines, StretchedFontsMeasureAsShapingThemMeasures) {
  const std::vector<std::string> lines = {"12.34", "0.5",   "T1 A",    "Şamandıra 7",
                                          "AVAV",  "fi fl", "12–15 m", "WWWWWWWWWW"};
  int plain = 0;
  for (const char *face : {"Arial", "DejaVu Sans", "txt", "Courier New"})
    for (const std::int32_t height : {-3, -7, -13, -20, -72, 40})
      for (const std::int32_t width : {1, 2, 5, 9, 14, 31}) {
        LogFont lf = Face(face, height, false, false);
        lf.width = width;
        const Font font = Font::Create(lf);
        ASSERT_TRUE(font);
        const FontData &data = *font.Data();
        const QFontMetrics shaping(data.qfont);
        for (const std::string &line : lines) {
          plain += data.MeasuresPlainly(line) ? 1 : 0;
          ASSERT_EQ(data.Advance(line), shaping.horizontalAdvance(QString::fromStdString(line)))
              << face << " " << height << " width " << width << " \"" << line << "\"";
        }
      }
  EXPECT_GT(plain, 500);
}

} // namespace
} // namespace platform::gdi
