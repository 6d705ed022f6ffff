// Fonts of every pixel size measured from their face's tables, without a
// font realised for each size, against what Qt answers for that font.
#include "layout_tables.h"
#include "logical_fonts.h"
#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/scaled_face.h"

#include <QFontMetrics>
#include <QRawFont>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform::gdi {
namespace {

using namespace testing;

// Every size up to where outlines are drawn unhinted and past it, then
// sizes up to the largest a font may have: advances, A, B and C widths,
// leading and widest advance are what Qt answers for the same font. The
// faces include one without an italic (slanted by the engine) and without
// a bold (emboldened below 64 pixels).
TEST(ScaledFaces, MeasureAsTheEngineMeasures) {
  std::vector<std::int32_t> sizes;
  for (std::int32_t px = 1; px <= 80; ++px)
    sizes.push_back(px);
  for (const std::int32_t px : {97, 100, 128, 200, 257, 333, 500, 1000, 1234, 4097, 9999, 16384})
    sizes.push_back(px);
  std::mt19937 random(20261216);
  for (int i = 0; i < 12; ++i)
    sizes.push_back(std::int32_t(65 + random() % 16320));
  std::vector<char32_t> characters;
  for (char32_t ch = 0x20; ch < 0x7F; ++ch)
    characters.push_back(ch);
  for (char32_t ch = 0xA0; ch < 0x180; ++ch)
    characters.push_back(ch);
  for (const char32_t ch : {0x2013, 0x201C, 0x20AC, 0x2122, 0x2030})
    characters.push_back(ch);
  int scaled = 0;
  for (const char *face : {"Arial", "Liberation Serif", "Courier New", "DejaVu Sans",
                           "DejaVu Sans Mono", "txt", "DejaVu Math TeX Gyre"})
    for (const int style : {0, 1, 2, 3})
      for (const std::int32_t px : sizes) {
        const Font font = Font::Create(Face(face, -px, style & 1, style & 2));
        ASSERT_TRUE(font);
        const FontData &data = *font.Data();
        scaled += data.scaled != nullptr;
        const QFontMetrics qt(data.qfont);
        const auto where = [&] { return std::string(face) + " " + std::to_string(px) + " px"; };
        ASSERT_EQ(data.metrics.externalLeading, std::max(0, qt.leading())) << where();
        ASSERT_EQ(data.metrics.maxCharWidth, qt.maxWidth()) << where();
        // A third of the characters at each size, a different third at the next.
        for (std::size_t i = std::size_t(px) % 3; i < characters.size(); i += 3) {
          const char32_t ch = characters[i];
          const QChar q{char16_t(ch)};
          ASSERT_EQ(data.Advance(Utf8(ch)), qt.horizontalAdvance(QString(q)))
              << where() << " U+" << std::hex << unsigned(ch) << " style " << style;
          const std::optional<AbcWidths> abc = data.Abc(ch);
          ASSERT_TRUE(abc) << where();
          const std::int32_t a = qt.leftBearing(q), c = qt.rightBearing(q);
          ASSERT_EQ(abc->a, a) << where() << " U+" << std::hex << unsigned(ch) << " style "
                               << style;
          ASSERT_EQ(abc->c, c) << where() << " U+" << std::hex << unsigned(ch) << " style "
                               << style;
          ASSERT_EQ(abc->b, std::uint32_t(std::max(0, qt.horizontalAdvance(q) - a - c))) << where();
        }
      }
  // Characters outside the plain ones: a tab (drawn as a space), control
  // characters (not in the font), others of their own glyph or none.
  for (const char *face : {"Arial", "DejaVu Sans", "txt", "Courier New"})
    for (const std::int32_t px : {3, 13, 64, 65, 100, 1000})
      for (const char32_t ch :
           {0x09, 0x01, 0x1F, 0x7F, 0x81, 0x9D, 0x3A9, 0x4E2D, 0x200B, 0x2028}) {
        const Font font = Font::Create(Face(face, -px, false, false));
        const QFontMetrics qt(font.Data()->qfont);
        const std::optional<AbcWidths> abc = font.Data()->Abc(ch);
        const QChar q{char16_t(ch)};
        const auto where = [&] {
          return std::string(face) + " " + std::to_string(px) + " px U+" + std::to_string(ch);
        };
        ASSERT_EQ(abc.has_value(), qt.inFontUcs4(uint(ch))) << where();
        if (!abc) continue;
        EXPECT_EQ(abc->a, qt.leftBearing(q)) << where();
        EXPECT_EQ(abc->c, qt.rightBearing(q)) << where();
        EXPECT_EQ(abc->b, std::uint32_t(std::max(0, qt.horizontalAdvance(q) - abc->a - abc->c)))
            << where();
      }
  // The drawing's faces take the quick way at every size.
  for (const char *face : {"Arial", "Liberation Serif", "DejaVu Sans", "txt"})
    for (const int style : {0, 1, 2, 3})
      for (const std::int32_t px : {1, 13, 64, 65, 16384})
        EXPECT_TRUE(Font::Create(Face(face, -px, style & 1, style & 2)).Data()->scaled)
            << face << " " << px << " style " << style;
  EXPECT_GT(scaled, 2000);
}

// Heights beyond the largest a font may have, down to the least 32-bit
// number, make no font.
TEST(ScaledFaces, HeightsBeyondAnyFontMakeNone) {
  for (const std::int32_t height : {INT32_MIN, -16385, 16385, INT32_MAX})
    EXPECT_FALSE(Font::Create(Face("Arial", height, false, false))) << height;
  EXPECT_TRUE(Font::Create(Face("Arial", -16384, false, false)));
}

// Fonts given a width are stretched to it, and a stretch may pick another
// face of the family (DejaVu Sans Condensed): measured from the face's
// tables, they too answer what Qt answers.
TEST(ScaledFaces, StretchedFontsMeasureAsTheEngineMeasures) {
  std::vector<char32_t> characters;
  for (char32_t ch = 0x20; ch < 0x7F; ch += 2)
    characters.push_back(ch);
  for (char32_t ch = 0xC0; ch < 0x180; ch += 5)
    characters.push_back(ch);
  int scaled = 0, fonts = 0;
  for (const char *face : {"Arial", "DejaVu Sans", "txt", "Courier New", "Liberation Serif"})
    for (const std::int32_t px : {1, 3, 7, 12, 13, 20, 33, 64, 65, 97, 200, 1000, 16384})
      for (const std::int32_t width : {1, 2, 5, 9, 14, 31, 200, 5000}) {
        LogFont lf = Face(face, -px, false, false);
        lf.width = width;
        const Font font = Font::Create(lf);
        ASSERT_TRUE(font);
        const FontData &data = *font.Data();
        ++fonts;
        scaled += data.scaled != nullptr;
        const QFontMetrics qt(data.qfont);
        const auto where = [&] {
          return std::string(face) + " " + std::to_string(px) + " px, stretch " +
                 std::to_string(data.qfont.stretch());
        };
        ASSERT_EQ(data.metrics.externalLeading, std::max(0, qt.leading())) << where();
        ASSERT_EQ(data.metrics.maxCharWidth, qt.maxWidth()) << where();
        for (const char32_t ch : characters) {
          const QChar q{char16_t(ch)};
          ASSERT_EQ(data.Advance(Utf8(ch)), qt.horizontalAdvance(QString(q)))
              << where() << " U+" << std::hex << unsigned(ch);
          const std::optional<AbcWidths> abc = data.Abc(ch);
          ASSERT_TRUE(abc) << where();
          ASSERT_EQ(abc->a, qt.leftBearing(q)) << where() << " U+" << std::hex << unsigned(ch);
          ASSERT_EQ(abc->c, qt.rightBearing(q)) << where() << " U+" << std::hex << unsigned(ch);
        }
        ASSERT_EQ(data.Advance("Buoy 12.5 m"), qt.horizontalAdvance("Buoy 12.5 m")) << where();
      }
  // The condensed face a stretch picks, and the stretched regular faces,
  // take the quick way.
  EXPECT_GT(scaled, fonts * 3 / 4);
  LogFont condensed = Face("DejaVu Sans", -20, false, false);
  condensed.width = 8; // about 86 % of its average width
  const Font font = Font::Create(condensed);
  EXPECT_EQ(QRawFont::fromFont(font.Data()->qfont).styleName(), "Condensed");
  EXPECT_TRUE(font.Data()->scaled);
}

// At the smallest stretches several face widths give one stretch: a face
// first asked for so, then at an ordinary stretch, still measures as Qt
// does (the faces are asked for nowhere else in these tests, since what a
// face's width is found to be is kept for the process).
TEST(ScaledFaces, AFaceFirstStretchedALittleMeasuresAsTheEngineLater) {
  struct Case {
    const char *face;
    bool italic;
    std::int32_t firstHeight;
    std::vector<std::pair<std::int32_t, std::int32_t>> later; // height, width
  };
  const Case cases[] = {
      {"Liberation Sans Narrow", false, -200, {{-100, 45}, {-20, 9}, {-300, 100}}},
      {"DejaVu Serif", true, -66, {{-30, 14}, {-100, 40}}},
  };
  for (const Case &c : cases) {
    LogFont first = Face(c.face, c.firstHeight, false, c.italic);
    first.width = 1;
    ASSERT_TRUE(Font::Create(first));
    for (const auto &[height, width] : c.later) {
      LogFont lf = Face(c.face, height, false, c.italic);
      lf.width = width;
      const Font font = Font::Create(lf);
      const FontData &data = *font.Data();
      const QFontMetrics qt(data.qfont);
      const std::string where = std::string(c.face) + " " + std::to_string(height) + " px, width " +
                                std::to_string(width);
      EXPECT_EQ(data.Advance("Hydrographic"), qt.horizontalAdvance("Hydrographic")) << where;
      EXPECT_EQ(data.metrics.maxCharWidth, qt.maxWidth()) << where;
      const std::optional<AbcWidths> abc = data.Abc(U'W');
      ASSERT_TRUE(abc) << where;
      EXPECT_EQ(abc->a, qt.leftBearing(QChar('W'))) << where;
      EXPECT_EQ(abc->c, qt.rightBearing(QChar('W'))) << where;
    }
  }
}

// ---- the tables ----

// A face of units per em `upem`, two long horizontal metrics and glyphs at
// the given glyf offsets (short loca: halved).
struct FaceTables {
  TableBytes head, hhea, hmtx, os2, loca, glyf;
};

FaceTables SmallFace(unsigned upem = 2048) {
  FaceTables t;
  t.head.assign(54, 0);
  t.head[18] = std::uint8_t(upem >> 8);
  t.head[19] = std::uint8_t(upem);
  t.hhea.assign(36, 0);
  const auto put = [](TableBytes &b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
  };
  put(t.hhea, 4, 1854);           // ascender
  put(t.hhea, 6, 0x10000u - 434); // descender
  put(t.hhea, 8, 67);             // line gap
  put(t.hhea, 10, 2000);          // widest advance
  put(t.hhea, 34, 2);             // long metrics
  // Glyph 0: advance 1000, bearing 10; glyph 1: 1200, bearing -20; glyph
  // 2 on takes 1200 and the short bearings that follow.
  for (const unsigned v : {1000u, 10u, 1200u, 0x10000u - 20u, 30u, 40u, 0u})
    PutU16(t.hmtx, v);
  return t;
}

// A simple glyph of one contour with these x coordinates (words), its
// header's least x `xMin`.
TableBytes SimpleGlyph(int xMin, const std::vector<int> &xs) {
  TableBytes g;
  PutU16(g, 1);
  PutU16(g, unsigned(xMin) & 0xFFFF);
  PutU16(g, 0);
  PutU16(g, 0);
  PutU16(g, 0);
  PutU16(g, unsigned(xs.size() - 1)); // last point of the contour
  PutU16(g, 0);                       // no instructions
  for (std::size_t i = 0; i < xs.size(); ++i)
    g.push_back(0x21); // on curve, y the same, x a word
  int x = 0;
  for (const int next : xs) {
    PutU16(g, unsigned(next - x) & 0xFFFF);
    x = next;
  }
  if (g.size() % 2 != 0) g.push_back(0);
  return g;
}

struct Component {
  unsigned glyph;
  int dx;
  unsigned flags = 0x0003; // words, x and y values
};

TableBytes CompositeGlyph(int xMin, const std::vector<Component> &components) {
  TableBytes g;
  PutU16(g, 0xFFFF);
  PutU16(g, unsigned(xMin) & 0xFFFF);
  for (int i = 0; i < 3; ++i)
    PutU16(g, 0);
  for (std::size_t i = 0; i < components.size(); ++i) {
    PutU16(g, components[i].flags | (i + 1 < components.size() ? 0x20 : 0));
    PutU16(g, components[i].glyph);
    PutU16(g, unsigned(components[i].dx) & 0xFFFF);
    PutU16(g, 0);
    if (components[i].flags & 0x08) PutU16(g, 0x4000); // a scale of 1
  }
  return g;
}

void SetGlyphs(FaceTables &t, const std::vector<TableBytes> &glyphs) {
  t.loca.clear();
  t.glyf.clear();
  for (const TableBytes &g : glyphs) {
    PutU16(t.loca, unsigned(t.glyf.size() / 2));
    Append(t.glyf, g);
  }
  PutU16(t.loca, unsigned(t.glyf.size() / 2));
}

std::optional<ScaledFace> Read(const FaceTables &t) {
  return ScaledFace::Read(t.head, t.hhea, t.hmtx, t.os2);
}

TEST(ScaledFaces, ReadOnlyTablesItCanFollow) {
  EXPECT_TRUE(Read(SmallFace()));
  struct Case {
    const char *what;
    std::function<void(FaceTables &)> spoil;
  };
  const Case cases[] = {
      {"units per em below 16", [](FaceTables &t) { t.head = SmallFace(15).head; }},
      {"units per em above 16384", [](FaceTables &t) { t.head = SmallFace(16385).head; }},
      {"a location format of 2", [](FaceTables &t) { t.head[51] = 2; }},
      {"a header cut short", [](FaceTables &t) { t.head.resize(51); }},
      {"a horizontal header cut short", [](FaceTables &t) { t.hhea.resize(35); }},
      {"no long metrics", [](FaceTables &t) { t.hhea[35] = 0; }},
      {"metrics cut short", [](FaceTables &t) { t.hmtx.resize(7); }},
      {"no ascent and descent",
       [](FaceTables &t) {
         for (const std::size_t at : {4, 5, 6, 7})
           t.hhea[at] = 0;
       }},
  };
  for (const Case &c : cases) {
    FaceTables t = SmallFace();
    c.spoil(t);
    EXPECT_FALSE(Read(t)) << c.what;
  }
  // The leading is the horizontal header's line gap unless OS/2 asks for
  // its typographic metrics: at one pixel per unit it is the gap itself.
  EXPECT_EQ(Read(SmallFace())->Leading(2048), 67);
  FaceTables typographic = SmallFace();
  typographic.os2.assign(78, 0);
  typographic.os2[63] = 0x80;                             // use typographic metrics
  typographic.os2[68] = 0x05;                             // ascender 0x500
  typographic.os2[72] = 0x01, typographic.os2[73] = 0x33; // line gap 307
  EXPECT_EQ(Read(typographic)->Leading(2048), 307);
  typographic.os2[63] = 0;
  EXPECT_EQ(Read(typographic)->Leading(2048), 67);
  // A negative gap rounds as Qt rounds it, halves away from zero (Qt's
  // answers for faces made so).
  FaceTables negative = SmallFace();
  negative.hhea[8] = std::uint8_t((0x10000 - 1999) >> 8),
  negative.hhea[9] = std::uint8_t(0x10000 - 1999);
  EXPECT_EQ(Read(negative)->Leading(20), -20);
  negative = SmallFace(3000);
  negative.hhea[8] = 0xFF, negative.hhea[9] = std::uint8_t(0x100 - 77);
  EXPECT_EQ(Read(negative)->Leading(20), -1);
  // Sizes beyond the engine's own sums are not covered.
  const ScaledFace small = *Read(SmallFace(16));
  EXPECT_TRUE(small.Covers(4096, 100));
  EXPECT_FALSE(small.Covers(4097, 100));
  EXPECT_FALSE(Read(SmallFace())->Covers(65536, 100));
  EXPECT_FALSE(Read(SmallFace())->Covers(30000, 250));
  EXPECT_TRUE(Read(SmallFace())->Covers(16384, 300));
  EXPECT_FALSE(Read(SmallFace())->Covers(16384, 400));
}

TEST(ScaledFaces, FollowOutlinesPlacedAsTheEnginePlacesThem) {
  using Outline = ScaledFace::Outline;
  struct Case {
    const char *what;
    std::vector<TableBytes> glyphs;
    std::uint32_t glyph;
    std::optional<std::vector<std::pair<std::pair<int, int>, std::vector<int>>>> pieces;
  };
  const std::vector<Case> cases = {
      {"a simple glyph: its points, not its header",
       {SimpleGlyph(10, {10, 50, 30, 90})},
       0,
       {{{{10, 90}, {}}}}},
      {"no outline", {SimpleGlyph(10, {10}), {}}, 1, {{}}},
      {"components at their offsets",
       {SimpleGlyph(10, {10, 50}),
        CompositeGlyph(-20, {{0, -30}, {3, 5}}),
        {},
        SimpleGlyph(40, {40, 41})},
       1,
       {{{{10, 50}, {-30}}, {{40, 41}, {5}}}}},
      {"nested components",
       {SimpleGlyph(10, {10, 50}), CompositeGlyph(-20, {{2, 7}}), CompositeGlyph(30, {{0, -30}})},
       1,
       {{{{10, 50}, {7, -30}}}}},
      {"a header's least x other than the bearing", {SimpleGlyph(11, {11, 50})}, 0, std::nullopt},
      {"a scaled component",
       {SimpleGlyph(10, {10, 50}), CompositeGlyph(-20, {{0, 0, 0x000B}})},
       1,
       std::nullopt},
      {"a component placed by points",
       {SimpleGlyph(10, {10, 50}), CompositeGlyph(-20, {{0, 0, 0x0001}})},
       1,
       std::nullopt},
      {"a component that is itself",
       {SimpleGlyph(10, {10}), CompositeGlyph(-20, {{1, 0}})},
       1,
       std::nullopt},
      {"a glyph past the locations", {SimpleGlyph(10, {10})}, 5, std::nullopt},
      {"a point beyond the reach of a glyph",
       {SimpleGlyph(10, {10, 30000, 60000, 90000})},
       0,
       std::nullopt},
  };
  for (const Case &c : cases) {
    FaceTables t = SmallFace();
    SetGlyphs(t, c.glyphs);
    const std::optional<Outline> outline = Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, c.glyph);
    ASSERT_EQ(outline.has_value(), c.pieces.has_value()) << c.what;
    if (!outline) continue;
    std::vector<std::pair<std::pair<int, int>, std::vector<int>>> pieces;
    for (const ScaledFace::Piece &p : *outline)
      pieces.push_back({{p.xMin, p.xMax}, std::vector<int>(p.offsets.begin(), p.offsets.end())});
    EXPECT_EQ(pieces, *c.pieces) << c.what;
  }
  // Cut anywhere, the glyph is refused or read, never read past.
  FaceTables t = SmallFace();
  SetGlyphs(t, {SimpleGlyph(10, {10, 50}), CompositeGlyph(-20, {{0, -30}, {0, 5}})});
  const TableBytes whole = t.glyf;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    t.glyf.assign(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    EXPECT_FALSE(Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, 1)) << size;
  }
  // A component named many times over at each level of the nesting: the
  // glyphs reached are counted, not followed for ever.
  t.hmtx.clear();
  for (const unsigned v : {1000u, 10u, 1200u, 10u})
    PutU16(t.hmtx, v);
  for (int glyph = 2; glyph <= 8; ++glyph)
    PutU16(t.hmtx, 10); // the bearings of the glyphs past the long metrics
  std::vector<TableBytes> fan = {SimpleGlyph(10, {10})};
  for (unsigned level = 1; level <= 8; ++level)
    fan.push_back(CompositeGlyph(10, std::vector<Component>(16, Component{level - 1, 0})));
  SetGlyphs(t, fan);
  EXPECT_FALSE(Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, 8));
  EXPECT_TRUE(Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, 2));
  // A glyph of many points named many times: every point read counts.
  std::vector<int> xs(20000, 10);
  SetGlyphs(t,
            {SimpleGlyph(10, xs), CompositeGlyph(10, std::vector<Component>(16, Component{0, 0}))});
  EXPECT_TRUE(Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, 0));
  EXPECT_FALSE(Read(t)->ReadOutline(t.loca, t.glyf, t.hmtx, 1));
}

} // namespace
} // namespace platform::gdi
