// Loading DXF files into the drawing: layers, styles, shapes, blocks.
#include "plotra/dxf/dxf_import.h"

#include "platform/text/number_format.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/dxf/dxf_block_counts.h"
#include "plotra/dxf/dxf_writer.h"

#include "dxf_test_support.h"
#include "plotra/document/tests/counting_context.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::gdi::Rgb;
using testing::DxfFile;
using testing::EntitiesFile;
using testing::Groups;
using testing::TestDrawing;

struct Loaded : TestDrawing {
  DxfImportReport report;
  bool ok = false;
  explicit Loaded(const std::string &text, const DxfImportLimits &limits = {}) {
    ok = LoadDxfBytes(text, Target(), {}, &report, limits);
  }
  CadLayer &Layer(int i) { return *buf.GetLayer(i); }
  CObjShape &Shape(int layer, int i) { return *Layer(layer).Shapes().at(std::size_t(i)); }
  platform::gdi::ColorRef PenOf(const CObjShape &s) {
    return view.palette.GetColor(view.ShapeStyle(s).PenColor());
  }
  platform::gdi::ColorRef LayerPen(int i) {
    return view.palette.GetColor(view.LayerStyle(&Layer(i)).PenColor());
  }
};

const char *kTwoLayers = "0|TABLE|2|LAYER|0|LAYER|2|A|62|1|0|LAYER|2|B|62|5|0|ENDTAB";

TEST(DxfImport, MakesLayersWithColoursLineTypesAndActions) {
  struct Case {
    const char *entry; // groups of one LAYER entry after its name A
    std::uint8_t action;
    platform::gdi::ColorRef colour;
    int penStyle;
  };
  const Case cases[] = {
      {"62|-3|6|DASHED", 0, Rgb(0, 255, 0), 1},   // off: hidden, in the colour's magnitude
      {"62|1|70|4", 3, Rgb(255, 0, 0), 0},        // locked: shown and findable only
      {"62|2|6|HIDDEN", 15, Rgb(255, 255, 0), 1}, // the built-in HIDDEN, not the file's
      {"6|CENTER", 15, Rgb(0, 0, 0), 3},
      {"6|DOT2", 15, Rgb(0, 0, 0), 2},
      {"6|PHANTOM", 15, Rgb(0, 0, 0), 4},
      {"6|NOSUCH", 15, Rgb(0, 0, 0), 0},
      {"6|", 15, Rgb(0, 0, 0), 0},                  // no line type
      {"62|0", 15, Rgb(0, 0, 0), 0},                // by block: 7
      {"62|256", 15, Rgb(0, 0, 0), 0},              // by layer: 7
      {"62|1000", 15, Rgb(0, 0, 0), 0},             // outside the table: 7
      {"62|253|6|MINE", 15, Rgb(187, 187, 187), 3}, // the file's four-dash line type
      {"62|-32768", 0, Rgb(0, 0, 0), 0},
  };
  for (const Case &c : cases) {
    Loaded d(DxfFile(std::string("0|TABLE|2|LTYPE|0|LTYPE|2|HIDDEN|73|0|0|LTYPE|2|MINE|73|4|"
                                 "0|ENDTAB|0|TABLE|2|LAYER|0|LAYER|2|A|") +
                         c.entry + "|0|ENDTAB",
                     "", ""));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.buf.LayerCount(), 2) << c.entry;
    EXPECT_EQ(d.Layer(0).name, "Buffer Layer");
    const CadLayer &layer = d.Layer(1);
    EXPECT_EQ(layer.name, "A");
    EXPECT_EQ(layer.action, c.action) << c.entry;
    ASSERT_TRUE(layer.style) << c.entry;
    EXPECT_EQ(d.LayerPen(1), c.colour) << c.entry;
    EXPECT_EQ(d.view.palette.GetColor(layer.style->BrushColor()), c.colour) << c.entry;
    EXPECT_EQ(layer.style->PenStyle(), c.penStyle) << c.entry;
  }
}

// Layer indices are 16-bit: the entries beyond the layers they number are
// counted, whether the reader kept them or not.
TEST(DxfImport, CountsTheLayersBeyondTheDrawingsLayers) {
  std::string layers = "0|TABLE|2|LAYER";
  for (int i = 0; i < 40000; ++i)
    layers += "|0|LAYER|2|L" + std::to_string(i);
  Loaded d(DxfFile(layers + "|0|ENDTAB", "", ""));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.buf.LayerCount(), 32767);
  EXPECT_EQ(d.Layer(32766).name, "L32765");
  EXPECT_EQ(d.report.layers, 32766u);
  EXPECT_EQ(d.report.layersNotMade, 40000u - 32766u);
}

TEST(DxfImport, PutsEntitiesOnTheLayerOfTheirNameOrOnLayer1) {
  Loaded d(
      DxfFile(kTwoLayers, "", "0|LINE|8|B|10|1|0|LINE|8|A|0|LINE|8|NOSUCH|0|POINT|8|Buffer Layer"));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.buf.LayerCount(), 3);
  EXPECT_EQ(d.Layer(1).Count(), 2); // A and the unknown layer's line
  EXPECT_EQ(d.Layer(2).Count(), 1);
  EXPECT_EQ(d.Layer(0).Count(), 0); // the buffer layer is emptied
  // The last layer looked up and found; never the buffer layer.
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1);
  // Without a LAYER table the drawing gets its two default layers.
  Loaded plain(EntitiesFile("0|LINE|8|ANY"));
  ASSERT_EQ(plain.buf.LayerCount(), 2);
  EXPECT_EQ(plain.Layer(1).name, "Layer 1");
  EXPECT_EQ(plain.Layer(1).Count(), 1);
  // A name outside ASCII is the file's code page (Turkish here: "Çay"), met
  // again after other names; the same letters written in UTF-8 name
  // another layer, which the drawing has not.
  Loaded turkish(DxfFile("0|TABLE|2|LAYER|0|LAYER|2|A|0|LAYER|2|\xC7"
                         "ay|0|ENDTAB",
                         "",
                         "0|LINE|8|\xC7"
                         "ay|0|LINE|8|A|0|LINE|8|\xC7"
                         "ay|0|LINE|8|\xC3\x87"
                         "ay|0|LINE|8|\xC7"
                         "ay"));
  ASSERT_EQ(turkish.buf.LayerCount(), 3);
  EXPECT_EQ(turkish.Layer(2).name, "Çay");
  EXPECT_EQ(turkish.Layer(1).Count(), 2);
  EXPECT_EQ(turkish.Layer(2).Count(), 3);
}

TEST(DxfImport, GivesShapesTheirOwnColourAndLineTypeOrLetsThemInherit) {
  struct Case {
    const char *groups;
    bool ownStyle;
    platform::gdi::ColorRef pen;
    int penStyle;
  };
  const Case cases[] = {
      {"62|256", false, Rgb(255, 0, 0), 0},       {"62|5", true, Rgb(0, 0, 255), 0},
      {"62|0", false, Rgb(255, 0, 0), 0},         {"62|999", false, Rgb(255, 0, 0), 0},
      {"62|-2", false, Rgb(255, 0, 0), 0},        {"6|BYLAYER", false, Rgb(255, 0, 0), 0},
      {"6|BYBLOCK", false, Rgb(255, 0, 0), 0},    {"6|DOT", true, Rgb(255, 0, 0), 2},
      {"6|DASHED|62|3", true, Rgb(0, 255, 0), 1},
  };
  for (const Case &c : cases) {
    Loaded d(DxfFile(kTwoLayers, "", std::string("0|LINE|8|A|10|1|20|2|11|3|21|4|") + c.groups));
    ASSERT_EQ(d.Layer(1).Count(), 1) << c.groups;
    const CObjShape &s = d.Shape(1, 0);
    EXPECT_EQ(s.GetType(), kTypeLine);
    EXPECT_EQ(s.OwnStyle() != nullptr, c.ownStyle) << c.groups;
    EXPECT_EQ(d.PenOf(s), c.pen) << c.groups;
    EXPECT_EQ(d.view.ShapeStyle(s).PenStyle(), c.penStyle) << c.groups;
    EXPECT_EQ(s.GetPoint(0, &d.view), (CadPoint{1, 2}));
    EXPECT_EQ(s.GetPoint(1, &d.view), (CadPoint{3, 4}));
  }
}

TEST(DxfImport, MakesPointsCirclesArcsAndPolylines) {
  Loaded d(EntitiesFile("0|POINT|10|1|20|2|"
                        "0|CIRCLE|10|3|20|4|40|5|"
                        "0|ARC|10|6|20|7|40|2|50|0|51|90|"
                        "0|POLYLINE|66|1|70|1|0|VERTEX|10|0|20|0|0|VERTEX|10|4|20|0|"
                        "0|VERTEX|10|4|20|3|0|VERTEX|10|0|20|3|0|SEQEND|"
                        "0|POLYLINE|66|1|0|VERTEX|10|1|20|1|42|0.5|0|VERTEX|10|2|20|2|0|SEQEND|"
                        "0|POLYLINE|70|8|0|VERTEX|10|1|0|SEQEND|"
                        "0|POLYLINE|70|1|0|SEQEND|"
                        "0|POLYLINE|66|1"));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.Layer(1).Count(), 5);
  EXPECT_EQ(d.Shape(1, 0).GetType(), kTypePoint);
  EXPECT_EQ(d.Shape(1, 0).GetPoint(0, &d.view), (CadPoint{1, 2}));
  const auto &circle = static_cast<const CEllipseShape &>(d.Shape(1, 1));
  EXPECT_EQ(circle.GetType(), kTypeCircle);
  EXPECT_EQ(circle.centre, (CadPoint{3, 4}));
  EXPECT_EQ(circle.radii, (CadPoint{5, 5}));
  const auto &arc = static_cast<const CArcShape &>(d.Shape(1, 2));
  EXPECT_EQ(arc.GetType(), kTypeArc);
  EXPECT_EQ(arc.radii, (CadPoint{2, 2}));
  EXPECT_DOUBLE_EQ(arc.start, 0);
  EXPECT_DOUBLE_EQ(arc.end, 90 * 0.01745329252);
  const auto &polygon = static_cast<const CPolyShape &>(d.Shape(1, 3));
  EXPECT_EQ(polygon.GetType(), kTypePolygon);
  EXPECT_EQ(polygon.Vertices(), (VertexList{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  const auto &polyline = static_cast<const CPolyShape &>(d.Shape(1, 4));
  EXPECT_EQ(polyline.GetType(), kTypePolyline);
  EXPECT_EQ(polyline.Vertices(), (VertexList{{1, 1}, {2, 2}})); // bulges ignored
  // The 3-D polyline and the two without vertices give nothing.
  EXPECT_EQ(d.report.entitiesWithoutShape, 3u);
}

TEST(DxfImport, MirrorsAnArcSeenFromBelow) {
  Loaded d(EntitiesFile("0|ARC|10|5|20|1|40|2|50|10|51|80|230|-1"));
  ASSERT_EQ(d.Layer(1).Count(), 1);
  const auto &arc = static_cast<const CArcShape &>(d.Shape(1, 0));
  EXPECT_EQ(arc.centre, (CadPoint{-5, 1}));
  // Mirrored across x = -5: the arc from 100 to 170 degrees.
  const CadPoint from = arc.PointAtAngle(arc.start), to = arc.PointAtAngle(arc.end);
  EXPECT_NEAR(from.x, -5 + 2 * std::cos(100 * Pi / 180), 1e-9);
  EXPECT_NEAR(from.y, 1 + 2 * std::sin(100 * Pi / 180), 1e-9);
  EXPECT_NEAR(to.x, -5 + 2 * std::cos(170 * Pi / 180), 1e-9);
  EXPECT_NEAR(to.y, 1 + 2 * std::sin(170 * Pi / 180), 1e-9);
  // An angle of more turns than a double tells apart (a fuzzed file) is
  // mirrored at once; the arc's angles within a turn.
  Loaded far(EntitiesFile("0|ARC|10|5|20|1|40|2|50|10|51|8.3e40|230|-1"));
  ASSERT_EQ(far.Layer(1).Count(), 1);
  const auto &turned = static_cast<const CArcShape &>(far.Shape(1, 0));
  EXPECT_LE(std::fabs(turned.start), 2 * Pi);
  EXPECT_LE(std::fabs(turned.end), 2 * Pi);
}

TEST(DxfImport, FillsTracesWithTheirColourAndSolidsWithTheInheritedOne) {
  const char *corners = "|10|0|20|0|11|1|21|0|12|0|22|1|13|1|23|1";
  Loaded d(DxfFile(kTwoLayers, "",
                   std::string("0|TRACE|8|A|62|5") + corners + "|0|SOLID|8|A|62|5" + corners +
                       "|0|TRACE|8|A" + corners));
  ASSERT_EQ(d.Layer(1).Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto &p = static_cast<const CPolyShape &>(d.Shape(1, i));
    EXPECT_EQ(p.GetType(), kTypePolygon);
    EXPECT_EQ(p.Vertices(), (VertexList{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const PackedStyle style = d.view.ShapeStyle(p);
    EXPECT_EQ(style.BrushStyle(), 1);
    EXPECT_EQ(style.BackgroundMode(), 1);
  }
  auto brush = [&](int i) {
    return d.view.palette.GetColor(d.view.ShapeStyle(d.Shape(1, i)).BrushColor());
  };
  EXPECT_EQ(brush(0), Rgb(0, 0, 255));
  EXPECT_EQ(brush(1), Rgb(255, 0, 0)); // the layer's
  EXPECT_EQ(brush(2), Rgb(255, 0, 0)); // by layer
}

TEST(DxfImport, PlacesAndAlignsTexts) {
  struct Case {
    const char *groups; // 72 and 73 (or neither)
    CadPoint anchor;
    int justification, alignment;
  };
  const Case cases[] = {
      {"", {1, 2}, 0, 2},     {"72|1|73|2", {5, 6}, 1, 1}, {"72|4|73|0", {5, 6}, 1, 1},
      {"72|5", {1, 2}, 0, 2}, {"72|3", {1, 2}, 0, 2},      {"72|2|73|1", {5, 6}, 2, 3},
      {"73|3", {5, 6}, 0, 0}, {"72|4|73|3", {5, 6}, 1, 0}, {"72|9|73|7", {5, 6}, 0, 0},
  };
  for (const Case &c : cases) {
    Loaded d(EntitiesFile(std::string("0|TEXT|10|1|20|2|11|5|21|6|40|2|1|Hi|50|45.7|") + c.groups));
    ASSERT_EQ(d.Layer(1).Count(), 1) << c.groups;
    const auto &text = static_cast<const CTextShape &>(d.Shape(1, 0));
    EXPECT_EQ(text.text, "Hi");
    EXPECT_EQ(text.anchor, c.anchor) << c.groups;
    const TextFormat f = d.view.ShapeTextFormat(text);
    EXPECT_EQ(f.justification, c.justification) << c.groups;
    EXPECT_EQ(f.alignment, c.alignment) << c.groups;
    EXPECT_EQ(f.orientation, 457) << c.groups;
  }
  Loaded negative(EntitiesFile("0|TEXT|1|x|40|1|50|-45"));
  EXPECT_EQ(negative.view.ShapeTextFormat(negative.Shape(1, 0)).orientation, 3150);
}

TEST(DxfImport, OpensTheFontOfATextAtTheSizeOfItsHeight) {
  // The font name comes from the text's STYLE; the size is the height plus
  // the face's descent, written with '.' whatever the locale.
  const std::string text =
      DxfFile("0|TABLE|2|STYLE|0|STYLE|2|S1|3|C:\\FONTS\\Liberation Serif.TTF|0|ENDTAB", "",
              "0|TEXT|1|a|40|2.5|7|S1|0|TEXT|1|b|40|2.5|7|NOSTYLE|0|TEXT|1|c|40|0|7|S1");
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  TestDrawing d;
  std::vector<std::int32_t> opened;
  DxfLoadHooks hooks;
  hooks.fontOpened = [&](std::int32_t h) { opened.push_back(h); };
  const bool loaded = LoadDxfBytes(text, d.Target(), hooks);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(loaded);
  if (!comma) HS_NOTE_MISSING("de_DE.UTF-8 is not installed: the locale case ran in C");
  ASSERT_EQ(d.buf.GetLayer(1)->Count(), 3);
  auto fontOf = [&](int i) {
    const auto &t = static_cast<const CTextShape &>(*d.buf.GetLayer(1)->Shapes()[std::size_t(i)]);
    return d.view.fonts.GetFont(t.fontHandle);
  };
  DxfConverter converter;
  // Liberation Serif's hhea ascender 1825 and descender 443 of 2048 units
  // (read with Python's struct module) give at 10 pixels an ascent of 9, a
  // descent of 2 and an internal leading of 1: 2 / (9 - 1).
  const double ratio = converter.FontDescentRatio("Liberation Serif");
  EXPECT_EQ(ratio, 0.25);
  ASSERT_NE(fontOf(0), nullptr);
  EXPECT_EQ(fontOf(0)->GetFaceName(), "Liberation Serif");
  EXPECT_NEAR(fontOf(0)->size, 2.5 * (1 + ratio), 1e-12);
  ASSERT_NE(fontOf(1), nullptr);
  EXPECT_EQ(fontOf(1)->GetFaceName(), "txt"); // a style the file does not hold
  // Height 0 opens no font; the text keeps the inherited one.
  EXPECT_EQ(static_cast<const CTextShape &>(*d.buf.GetLayer(1)->Shapes()[2]).fontHandle, -1);
  EXPECT_EQ(opened, (std::vector<std::int32_t>{0, 1}));
}

// Texts of more heights than a text's 16-bit font handle can name: the
// fonts beyond it are not opened (the texts inherit theirs), so the
// drawing's font table stays within what its file holds and the drawing can
// be saved. Once the table is full, a text still takes a font opened
// before for its face and size.
TEST(DxfImport, OpensNoMoreFontsThanATextsHandleCanName) {
  std::string entities;
  constexpr int kTexts = 70000;
  for (int i = 0; i < kTexts; ++i)
    entities += "0|TEXT|1|t|40|" + std::to_string(1 + i) + "|";
  // After the table is full: a height met first, a style of a face never
  // opened, a face opened before at its height and at another.
  entities += "0|TEXT|1|again|40|5|"
              "0|TEXT|1|unmet|40|5|7|MONO|"
              "0|TEXT|1|serif|40|3|7|SERIF|"
              "0|TEXT|1|resized|40|4|7|SERIF";
  TestDrawing d;
  ASSERT_TRUE(LoadDxfBytes(DxfFile("0|TABLE|2|STYLE|0|STYLE|2|MONO|3|Liberation Mono.ttf|"
                                   "0|STYLE|2|SERIF|3|Liberation Serif.ttf|0|ENDTAB",
                                   "", "0|TEXT|1|first|40|3|7|SERIF|" + entities),
                           d.Target()));
  const CadLayer &layer = *d.buf.GetLayer(1);
  ASSERT_EQ(layer.Count(), 1 + kTexts + 4);
  EXPECT_LE(d.view.fonts.Count(), 32768);
  for (const CObjShape *s : layer.Shapes()) {
    const std::int16_t handle = static_cast<const CTextShape *>(s)->fontHandle;
    ASSERT_TRUE(handle == -1 || d.view.fonts.GetFont(handle) != nullptr) << handle; // -1: inherit
  }
  const auto fontOf = [&](int i) {
    return static_cast<const CTextShape &>(*layer.Shapes()[std::size_t(i)]).fontHandle;
  };
  ASSERT_GE(fontOf(5), 0); // the text of height 5
  EXPECT_EQ(fontOf(kTexts + 1), fontOf(5));
  EXPECT_EQ(fontOf(kTexts + 2), -1);
  ASSERT_GE(fontOf(0), 0);
  EXPECT_EQ(d.view.fonts.GetFont(fontOf(0))->GetFaceName(), "Liberation Serif");
  EXPECT_EQ(fontOf(kTexts + 3), fontOf(0));
  EXPECT_EQ(fontOf(kTexts + 4), -1);
  DrawingViewState state;
  const auto bytes = EncodeDrawingFile(DrawingTarget{d.buf, d.view, state}, -1);
  ASSERT_TRUE(bytes.has_value());
  TestDrawing back;
  DrawingViewState backState;
  ASSERT_TRUE(ReadDrawingBytes(*bytes, DrawingTarget{back.buf, back.view, backState}, -1, -1, 0));
  EXPECT_EQ(back.view.fonts.Count(), d.view.fonts.Count());
  EXPECT_EQ(back.buf.GetLayer(1)->Count(), 1 + kTexts + 4);
}

// A text whose font cannot be opened (height 0) takes the font current
// when it is made, and so does every such text after it: a host may make
// another font current when it hears that one was opened.
TEST(DxfImport, EveryTextWhoseFontCannotBeOpenedTakesTheFontCurrentThen) {
  TestDrawing d;
  DxfLoadHooks hooks;
  hooks.fontOpened = [&d](std::int32_t handle) { d.view.fonts.SetCurrent(handle); };
  ASSERT_TRUE(LoadDxfBytes(DxfFile("", "",
                                   "0|TEXT|1|a|40|0|0|TEXT|1|b|40|0|0|TEXT|1|c|40|2|"
                                   "0|TEXT|1|d|40|0|0|TEXT|1|e|40|0"),
                           d.Target(), hooks));
  const CadLayer &layer = *d.buf.GetLayer(1);
  ASSERT_EQ(layer.Count(), 5);
  const auto fontOf = [&](std::size_t i) {
    return static_cast<const CTextShape &>(*layer.Shapes()[i]).fontHandle;
  };
  // The load empties the drawing: no font is current before the first opens.
  EXPECT_EQ(fontOf(0), -1);
  EXPECT_EQ(fontOf(1), -1);
  ASSERT_GE(fontOf(2), 0);
  EXPECT_EQ(fontOf(3), fontOf(2));
  EXPECT_EQ(fontOf(4), fontOf(2));
}

// The font is opened as its font text "name,size,N" reads: the size as
// its general text (15 digits) reads back, and a comma in the font name
// ending the face where the text's reader ends it.
TEST(DxfImport, OpensTheFontItsFontTextNames) {
  Loaded d(DxfFile("0|TABLE|2|STYLE|0|STYLE|2|C|3|1,5.ttf|0|ENDTAB", "",
                   "0|TEXT|1|a|40|0.3333333333333333|0|TEXT|1|b|40|123456.78901234567|"
                   "0|TEXT|1|c|40|2|7|C"));
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.Layer(1).Count(), 3);
  auto fontOf = [&](int i) {
    const auto &t = static_cast<const CTextShape &>(*d.Layer(1).Shapes()[std::size_t(i)]);
    return d.view.fonts.GetFont(t.fontHandle);
  };
  DxfConverter converter;
  const double ratio = converter.FontDescentRatio("Txt");
  for (const auto &[i, height] : {std::pair{0, 0.3333333333333333}, {1, 123456.78901234567}}) {
    const std::string written = platform::text::formatGeneral((height + ratio * height));
    std::size_t used = 0;
    const double read = double(*platform::text::readNumberPrefix(written, used));
    ASSERT_NE(fontOf(i), nullptr);
    EXPECT_EQ(fontOf(i)->size, read) << written;
    EXPECT_NE(fontOf(i)->size, height + ratio * height) << "the size was not rounded";
  }
  // "1,5,<size>,N": face "1" at size 5.
  ASSERT_NE(fontOf(2), nullptr);
  EXPECT_EQ(fontOf(2)->GetFaceName(), "1");
  EXPECT_EQ(fontOf(2)->size, 5);
}

// A text whose size a scaled copy of a block opened already takes that
// font, as every text takes the first open font of its face and size: the
// fonts the copies open are seen by the texts that follow them.
TEST(DxfImport, TextsTakeTheFontsThatScaledCopiesOpened) {
  std::string entities = "0|TEXT|1|a|40|1";
  for (const char *scale : {"2", "4", "0.5", "8", "0.25", "16", "3", "10"})
    entities += std::string("|0|INSERT|2|B|41|") + scale + "|42|" + scale + "|0|TEXT|1|a|40|" +
                scale + "|0|TEXT|1|b|40|" + scale;
  Loaded d(DxfFile("", "0|BLOCK|2|B|0|TEXT|1|a|40|1|0|ENDBLK", entities));
  ASSERT_TRUE(d.ok);
  std::vector<const CTextShape *> texts;
  for (const CObjShape *s : d.Layer(1).Shapes()) {
    if (s->GetType() == kTypeText) texts.push_back(static_cast<const CTextShape *>(s));
    if (s->GetType() == kTypeGroup)
      for (const CObjShape *m : static_cast<const CGroupShape *>(s)->Members())
        texts.push_back(static_cast<const CTextShape *>(m));
  }
  ASSERT_EQ(texts.size(), 25u);
  for (const CTextShape *t : texts) {
    const CLogFont *font = d.view.fonts.GetFont(t->fontHandle);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(d.view.fonts.Find(*font), t->fontHandle) << t->text << " at size " << font->size;
  }
}

// Of two styles of one name the first holds; a style the file does not
// hold gives the default font, whatever the texts between.
TEST(DxfImport, TextsTakeTheFontOfTheFirstStyleOfTheirName) {
  Loaded d(DxfFile("0|TABLE|2|STYLE|0|STYLE|2|S|3|Liberation Serif.ttf|0|STYLE|2|S|3|"
                   "Liberation Mono.ttf|0|STYLE|2|M|3|Liberation Mono.ttf|0|ENDTAB",
                   "",
                   "0|TEXT|1|a|40|2|7|S|0|TEXT|1|b|40|2|7|M|0|TEXT|1|c|40|2|7|NONE|"
                   "0|TEXT|1|d|40|2|7|S"));
  ASSERT_EQ(d.Layer(1).Count(), 4);
  const char *faces[] = {"Liberation Serif", "Liberation Mono", "txt", "Liberation Serif"};
  for (int i = 0; i < 4; ++i) {
    const CLogFont *font =
        d.view.fonts.GetFont(static_cast<const CTextShape &>(d.Shape(1, i)).fontHandle);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFaceName(), faces[i]) << i;
  }
}

TEST(DxfImport, ConvertsWindows1254Texts) {
  // "Ğüşıİöç" and "Çay" in the Windows code page for Turkish.
  const std::string ansi = "\xD0\xFC\xFE\xFD\xDD\xF6\xE7";
  Loaded d(DxfFile("0|TABLE|2|LAYER|0|LAYER|2|\xC7"
                   "ay|0|ENDTAB",
                   "",
                   "0|TEXT|8|\xC7"
                   "ay|1|" +
                       ansi));
  ASSERT_EQ(d.buf.LayerCount(), 2);
  EXPECT_EQ(d.Layer(1).name, "Çay");
  ASSERT_EQ(d.Layer(1).Count(), 1);
  EXPECT_EQ(static_cast<const CTextShape &>(d.Shape(1, 0)).text, "Ğüşıİöç");
}

// Blocks: a template per block, copies for INSERTs.
struct BlockCase {
  std::string blocks, entities;
};

TEST(DxfImport, CopiesBlocksForEveryInsert) {
  Loaded d(DxfFile(kTwoLayers,
                   "0|BLOCK|2|B|10|0|20|0|0|LINE|10|0|20|0|11|1|21|0|"
                   "0|LINE|10|0|20|0|11|0|21|1|0|ENDBLK",
                   "0|INSERT|8|A|2|B|10|10|20|20|0|INSERT|8|B|2|B|10|30|20|40|62|3|"
                   "0|INSERT|2|NOSUCH"));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.Layer(0).Count(), 0); // the template is gone
  ASSERT_EQ(d.Layer(1).Count(), 1);
  ASSERT_EQ(d.Layer(2).Count(), 1);
  for (const int layer : {1, 2}) {
    const auto &g = static_cast<const CGroupShape &>(d.Shape(layer, 0));
    EXPECT_EQ(g.GetType(), kTypeGroup);
    EXPECT_EQ(g.Name(), "B");
    ASSERT_EQ(g.GetMemberCount(), 2);
    const CadPoint at = layer == 1 ? CadPoint{10, 20} : CadPoint{30, 40};
    EXPECT_EQ(g.Members()[0]->GetPoint(0, &d.view), at);
    EXPECT_EQ(g.Members()[0]->GetPoint(1, &d.view), (CadPoint{at.x + 1, at.y}));
    // Members are numbered and know their group.
    for (const CObjShape *m : g.Members()) {
      EXPECT_EQ(d.buf.FindShape(m->Number()), m);
      EXPECT_EQ(m->ParentGroup(), g.Number());
    }
  }
  // The members inherit the INSERT's colour (by block).
  EXPECT_EQ(d.PenOf(*static_cast<const CGroupShape &>(d.Shape(2, 0)).Members()[0]), Rgb(0, 255, 0));
  EXPECT_EQ(d.report.missingBlocks, 1u);
}

// The copies INSERTs make of a block share its text, through nested
// blocks: one text in memory however often the block repeats it, and
// measured once for all of them.
TEST(DxfImport, CopiesOfABlocksTextShareItAndMeasureItOnce) {
  std::string label;
  while (label.size() < 200)
    label += "depth 12.5 fix ";
  std::string blocks = "0|BLOCK|2|T|0|TEXT|10|0|20|0|40|2.5|1|" + label + "|0|ENDBLK|0|BLOCK|2|M";
  std::string entities = "0|INSERT|2|M|10|0|20|0";
  for (int i = 0; i < 8; ++i) {
    blocks += "|0|INSERT|2|T|10|0|20|" + std::to_string(4 * i);
    if (i > 0) entities += "|0|INSERT|2|M|10|" + std::to_string(300 * i) + "|20|0";
  }
  blocks += "|0|ENDBLK";
  TestDrawing d;
  auto counting = std::make_unique<testing::CountingContext>(platform::gdi::CreateMeasureContext());
  const testing::CountingContext &measuring = *counting;
  d.view.SetMeasureContext(std::move(counting));
  ASSERT_TRUE(LoadDxfBytes(DxfFile("", blocks, entities), d.Target()));
  std::vector<const CTextShape *> texts;
  const auto collect = [&](const auto &self, const CObjShape &shape) -> void {
    if (shape.GetType() == kTypeText) texts.push_back(static_cast<const CTextShape *>(&shape));
    if (shape.GetType() == kTypeGroup)
      for (const CObjShape *m : static_cast<const CGroupShape &>(shape).Members())
        self(self, *m);
  };
  for (const CObjShape *s : d.buf.GetLayer(1)->Shapes())
    collect(collect, *s);
  ASSERT_EQ(texts.size(), 64u);
  for (const CTextShape *t : texts) {
    EXPECT_EQ(t->text, label);
    EXPECT_EQ(std::string_view(t->text).data(), std::string_view(texts[0]->text).data());
  }
  EXPECT_LE(measuring.measuredBytes, 2 * label.size());
}

TEST(DxfImport, PlacesInsertsByBasePointScaleMirrorAndRotation) {
  struct Case {
    const char *groups;
    CadPoint end; // where the block's (1, 0) lands
  };
  const Case cases[] = {
      {"10|10|20|20", {11, 20}},
      {"10|10|20|20|41|-2", {8, 20}},            // a negative scale mirrors
      {"10|10|20|20|41|2|42|3|50|90", {10, 22}}, // scaled in the block, then turned
      {"10|10|20|20|41|0", {11, 20}},            // a scale of 0 counts as 1
  };
  for (const Case &c : cases) {
    // The block's base point (5, 5) lands on the insertion point.
    Loaded d(DxfFile("", "0|BLOCK|2|B|10|5|20|5|0|LINE|10|5|20|5|11|6|21|5|0|ENDBLK",
                     std::string("0|INSERT|2|B|") + c.groups));
    ASSERT_EQ(d.Layer(1).Count(), 1) << c.groups;
    const auto &g = static_cast<const CGroupShape &>(d.Shape(1, 0));
    ASSERT_EQ(g.GetMemberCount(), 1);
    const CadPoint p0 = g.Members()[0]->GetPoint(0, &d.view);
    const CadPoint p1 = g.Members()[0]->GetPoint(1, &d.view);
    EXPECT_NEAR(p0.x, 10, 1e-9) << c.groups;
    EXPECT_NEAR(p0.y, 20, 1e-9) << c.groups;
    EXPECT_NEAR(p1.x, c.end.x, 1e-9) << c.groups;
    EXPECT_NEAR(p1.y, c.end.y, 1e-9) << c.groups;
  }
}

// The last INSERT of a block takes the block's template itself where the
// numbers run on (the running counter); where the lowest free number is
// given, every INSERT takes a copy. Both give the same drawing: the same
// shapes in the same places, numbered alike where no attribute gives a
// number back; and only the drawing's shapes hold numbers.
TEST(DxfImport, TheLastInsertOfABlockGivesWhatACopyWouldGive) {
  const std::string blocks = "0|BLOCK|2|A|0|LINE|10|0|20|0|11|1|21|0|0|ENDBLK|"
                             "0|BLOCK|2|B|0|INSERT|2|A|10|5|20|0|0|CIRCLE|40|1|0|ENDBLK|"
                             "0|BLOCK|2|C|0|LINE|10|0|20|0|11|0|21|1|0|ENDBLK|"
                             "0|BLOCK|2|D|0|POINT|10|1|20|1|0|ENDBLK";
  const std::string inserts = "0|INSERT|8|A|2|A|10|10|20|0|"
                              "0|INSERT|8|B|2|B|10|20|20|0|"
                              "0|INSERT|8|B|2|A|10|30|20|0|50|90|"
                              "0|INSERT|8|A|2|C|10|50|20|0|41|2|"
                              "0|INSERT|8|Buffer Layer|2|D|"
                              "0|INSERT|8|A|2|C|10|1e999|" // C's last, never placed
                              "0|INSERT|8|A|2|B|10|40|20|0";
  const std::string attributes = "|66|1|0|ATTRIB|1|v|2|T|10|40|20|1|40|1|0|SEQEND";
  // Each shape at any depth: its layer, type, name, points and the place of
  // its group among the shapes listed; and its number and its group's.
  const auto describe = [](TestDrawing &d, bool numbers) {
    std::vector<std::string> lines;
    std::size_t shapes = 0;
    const auto walk = [&](const auto &self, const CObjShape &s, int layer,
                          std::size_t group) -> void {
      const std::size_t at = lines.size();
      std::string line = std::to_string(layer) + " " + std::to_string(s.GetType()) + " " +
                         s.Name() + " in " + std::to_string(group);
      for (int i = 0; i < s.GetPointCount(); ++i) {
        const CadPoint p = s.GetPoint(i, &d.view);
        line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
      }
      if (numbers)
        line += " #" + std::to_string(s.Number()) + " of #" + std::to_string(s.ParentGroup());
      lines.push_back(line);
      ++shapes;
      EXPECT_EQ(d.buf.FindShape(s.Number()), &s) << line;
      // Its extent is what measuring it where it stands gives.
      if (s.GetType() != kTypeGroup) {
        CadRect measured;
        const_cast<CObjShape &>(s).GetExtent(measured, d.view, true, true, true);
        EXPECT_EQ(s.Extent(), measured) << line;
      }
      if (s.GetType() == kTypeGroup)
        for (const CObjShape *m : static_cast<const CGroupShape &>(s).Members()) {
          EXPECT_EQ(m->ParentGroup(), s.Number()) << line;
          self(self, *m, layer, at);
        }
    };
    for (std::int32_t i = 1; i < d.buf.LayerCount(); ++i)
      for (const CObjShape *s : d.buf.GetLayer(i)->Shapes())
        walk(walk, *s, i, std::size_t(-1));
    EXPECT_EQ(d.buf.GetLayer(0)->Count(), 0);
    EXPECT_EQ(d.buf.RegisteredCount(), shapes);
    return lines;
  };
  // Without a bound, and with a bound on the shapes copied that takes both
  // INSERTs of A (the last takes A's template) and the first of B only
  // (templates are then built as INSERTs need them).
  const struct {
    std::size_t bound, shapes; // the shapes placed, the attribute not counted
  } bounds[] = {
      // A twice (a group and its line), B twice (a group, a copy of A and
      // a circle), C.
      {1000, 14},
      {10, 8},
  };
  for (const auto &[bound, shapes] : bounds)
    for (const bool withAttributes : {false, true}) {
      const std::string file =
          DxfFile(kTwoLayers, blocks, inserts + (withAttributes ? attributes : ""));
      DxfImportLimits limits;
      limits.maxCopiedShapes = bound;
      std::vector<std::string> drawings[2];
      for (const std::int16_t mode : {0, 1}) {
        TestDrawing d;
        d.buf.settings.shapeNumberingMode = mode;
        ASSERT_TRUE(LoadDxfBytes(file, d.Target(), {}, nullptr, limits));
        drawings[mode] = describe(d, !withAttributes);
      }
      EXPECT_EQ(drawings[0], drawings[1]) << "attributes " << withAttributes << ", bound " << bound;
      EXPECT_EQ(drawings[0].size(), shapes + (withAttributes && bound == 1000 ? 1u : 0u))
          << "bound " << bound;
    }
}

// Memory running out while an INSERT is copied (here a host's hook, called
// as the copy's attribute opens its font) ends the import with false. The
// copy is deleted with its members, not lost (the sanitizer builds check
// for leaks at exit), and a template taken stays the buffer layer's.
TEST(DxfImport, MemoryRunningOutWhileACopyIsMadeLosesNoShape) {
  const std::string attributed = "0|INSERT|8|A|2|B|66|1|0|ATTRIB|1|v|2|T|40|1|0|SEQEND";
  const struct {
    std::string entities;
    int placed; // the copies placed before memory ran out
  } cases[] = {
      {attributed + "|0|INSERT|2|B", 0}, // a copy
      {"0|INSERT|2|B|" + attributed, 1}, // the template itself
  };
  for (const auto &c : cases)
    for (const std::int16_t mode : {0, 1}) {
      TestDrawing d;
      d.buf.settings.shapeNumberingMode = mode;
      DxfLoadHooks hooks;
      hooks.fontOpened = [](std::int32_t) { throw std::bad_alloc(); };
      EXPECT_FALSE(LoadDxfBytes(DxfFile("", "0|BLOCK|2|B|0|POINT|10|1|20|1|0|ENDBLK", c.entities),
                                d.Target(), hooks, nullptr))
          << c.entities;
      ASSERT_EQ(d.buf.LayerCount(), 2);
      EXPECT_EQ(d.buf.GetLayer(1)->Count(), c.placed) << c.entities;
    }
}

TEST(DxfImport, TakesVisibleAttributesIntoTheCopy) {
  Loaded d(DxfFile("", "0|BLOCK|2|B|0|POINT|0|ENDBLK",
                   "0|INSERT|2|B|66|1|0|ATTRIB|1|v1|2|T|10|1|40|1|0|ATTRIB|1|hidden|70|1|"
                   "0|SEQEND|0|INSERT|2|B|66|1|0|SEQEND"));
  ASSERT_EQ(d.Layer(1).Count(), 2);
  const auto &g = static_cast<const CGroupShape &>(d.Shape(1, 0));
  ASSERT_EQ(g.GetMemberCount(), 2);
  EXPECT_EQ(static_cast<const CTextShape &>(*g.Members()[1]).text, "v1");
  EXPECT_EQ(d.buf.FindShape(g.Members()[1]->Number()), g.Members()[1]);
  EXPECT_EQ(static_cast<const CGroupShape &>(d.Shape(1, 1)).GetMemberCount(), 1);
  // Every registered shape is one of the drawing's.
  std::size_t members = 0;
  for (const CObjShape *s : d.Layer(1).Shapes())
    members += 1 + std::size_t(static_cast<const CGroupShape *>(s)->GetMemberCount());
  EXPECT_EQ(d.buf.RegisteredCount(), members);
}

TEST(DxfImport, ResolvesNestedBlocksInAnyOrderAndRefusesEndlessNesting) {
  struct Case {
    const char *name;
    std::string blocks;
    std::size_t shapes; // on layer 1, members included
    std::size_t refused;
  };
  const Case cases[] = {
      {"inner block later in the file",
       "0|BLOCK|2|OUTER|0|INSERT|2|INNER|0|POINT|0|ENDBLK|0|BLOCK|2|INNER|0|LINE|0|ENDBLK", 4, 0},
      {"block that inserts itself", "0|BLOCK|2|OUTER|0|POINT|0|INSERT|2|OUTER|0|ENDBLK", 0, 1},
      {"blocks that insert each other",
       "0|BLOCK|2|OUTER|0|INSERT|2|INNER|0|ENDBLK|0|BLOCK|2|INNER|0|INSERT|2|OUTER|0|LINE|0|ENDBLK",
       0, 1},
  };
  for (const Case &c : cases) {
    Loaded d(DxfFile("", c.blocks, "0|INSERT|2|OUTER"));
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.report.shapes, c.shapes) << c.name;
    EXPECT_EQ(d.report.refusedInserts, c.refused) << c.name;
    EXPECT_EQ(d.Layer(0).Count(), 0) << c.name;
  }
}

TEST(DxfImport, BoundsWhatNestedInsertsCopy) {
  // Each level inserts the one below it ten times: 10^6 lines from a file
  // of a few hundred bytes.
  std::string blocks;
  for (int level = 6; level >= 1; --level) { // outermost first
    blocks += "0|BLOCK|2|L" + std::to_string(level) + "|";
    for (int i = 0; i < 10; ++i)
      blocks += level == 1 ? "0|LINE|" : "0|INSERT|2|L" + std::to_string(level - 1) + "|";
    blocks += "0|ENDBLK|";
  }
  blocks.pop_back();
  DxfImportLimits limits;
  limits.maxCopiedShapes = 50000;
  Loaded d(DxfFile("", blocks, "0|INSERT|2|L6"), limits);
  ASSERT_TRUE(d.ok);
  EXPECT_GT(d.report.refusedInserts, 0u);
  EXPECT_LE(d.report.shapes, 50000u);
  DxfImportLimits shallow;
  shallow.maxBlockNesting = 2;
  Loaded s(DxfFile("", blocks, "0|INSERT|2|L6"), shallow);
  EXPECT_GT(s.report.refusedInserts, 0u);
  EXPECT_LE(s.report.shapes, 1000u);
}

TEST(DxfImport, CountsWhatAnInsertWouldCopyBeforeCopyingAnything) {
  // Nested blocks, each inserting the one below twice: twenty levels stand
  // for 2^20 lines. S holds three lines, a copy of four shapes with its
  // group.
  const auto nestedBlocks = [](int levels) {
    std::string out = "0|BLOCK|2|B0|0|LINE|0|ENDBLK|";
    for (int level = 1; level <= levels; ++level)
      out += "0|BLOCK|2|B" + std::to_string(level) + "|0|INSERT|2|B" + std::to_string(level - 1) +
             "|0|INSERT|2|B" + std::to_string(level - 1) + "|0|ENDBLK|";
    return out;
  };
  const std::string nested = nestedBlocks(20);
  const std::string small = "0|BLOCK|2|S|0|LINE|0|LINE|0|LINE|0|ENDBLK";
  const auto inserts = [](const char *block, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
      out += std::string("0|INSERT|2|") + block + "|";
    return out;
  };
  struct Case {
    const char *name;
    std::string blocks, entities;
    std::size_t shapes, refused;
  };
  const Case cases[] = {
      {"the nested blocks", nested + small, inserts("B20", 1) + "0|LINE", 1, 1},
      {"copies up to the bound", small, inserts("S", 250) + "0|LINE", 1001, 0},
      {"one copy beyond the bound", small, inserts("S", 251) + "0|LINE", 1001, 1},
      {"copies beside the nested blocks", nested + small,
       inserts("S", 1) + inserts("B20", 1) + inserts("S", 1) + "0|LINE", 9, 1},
  };
  for (const Case &c : cases) {
    DxfImportLimits limits;
    limits.maxCopiedShapes = 1000;
    Loaded d(DxfFile("", c.blocks, c.entities), limits);
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.report.shapes, c.shapes) << c.name;
    EXPECT_EQ(d.report.refusedInserts, c.refused) << c.name;
    // Every shape ever made took a number: no more were made than the
    // drawing holds and the templates of what it copies.
    EXPECT_LE(std::size_t(d.buf.NextShapeNumber()), c.shapes + 10) << c.name;
  }
  // Thirty levels, 2^30 lines, with the import's own bounds.
  Loaded thirty(DxfFile("", nestedBlocks(30) + small, inserts("B30", 1) + inserts("S", 1)));
  EXPECT_EQ(thirty.report.shapes, 4u);
  EXPECT_EQ(thirty.report.refusedInserts, 1u);
  EXPECT_LE(thirty.buf.NextShapeNumber(), 20);
}

// Block texts for the tests below: a BLOCK with its entities (groups joined
// by '|'), and `count` times the same groups.
std::string Block(const std::string &name, const std::string &entities) {
  return "0|BLOCK|2|" + name + "|" + entities + "|0|ENDBLK";
}
std::string Times(int count, const std::string &groups) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i == 0 ? "" : "|") + groups;
  return out;
}
// An unused block of 600 copies of a one-line block: with a bound of 1000
// copies the file's INSERTs pass it in all, and templates are built only as
// INSERTs need them.
const std::string kBoundPasser =
    Block("LEAF", "0|LINE") + "|" + Block("PASSER", Times(600, "0|INSERT|2|LEAF"));

TEST(DxfImport, CountsATemplateThatSeveralBlocksInsertOnceAgainstTheBound) {
  // Y is one line (a copy of 2 shapes) and X inserts it ten times (21);
  // BIG, never inserted, passes the bound.
  const std::string shared = Block("Y", "0|LINE") + "|" + Block("X", Times(10, "0|INSERT|2|Y")) +
                             "|" + Block("BIG", Times(100, "0|INSERT|2|X"));
  // A then B insert X: building A copies 20 (X) and 21, its copy is 22;
  // B then copies only 21 and 22: 106 in all.
  const std::string twoBlocks =
      shared + "|" + Block("A", "0|INSERT|2|X") + "|" + Block("B", "0|INSERT|2|X");
  // D inserts P and Q, which both insert X: building copies 20, 21, 21 and
  // 44, the copy is 45: 151 in all.
  const std::string diamond = shared + "|" + Block("P", "0|INSERT|2|X") + "|" +
                              Block("Q", "0|INSERT|2|X") + "|" +
                              Block("D", "0|INSERT|2|P|0|INSERT|2|Q");
  struct Case {
    const char *name;
    const std::string &blocks;
    const char *entities;
    std::size_t bound, shapes, refused;
  };
  const Case cases[] = {
      {"two blocks, just within the bound", twoBlocks, "0|INSERT|2|A|0|INSERT|2|B", 106, 44, 0},
      {"two blocks, one copy beyond", twoBlocks, "0|INSERT|2|A|0|INSERT|2|B", 105, 22, 1},
      {"a diamond, just within the bound", diamond, "0|INSERT|2|D", 151, 45, 0},
      {"a diamond, one copy beyond", diamond, "0|INSERT|2|D", 150, 0, 1},
  };
  for (const Case &c : cases) {
    DxfImportLimits limits;
    limits.maxCopiedShapes = c.bound;
    Loaded d(DxfFile("", c.blocks, c.entities), limits);
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.report.shapes, c.shapes) << c.name;
    EXPECT_EQ(d.report.refusedInserts, c.refused) << c.name;
  }
}

std::size_t MembersAndGroup(const CObjShape &shape) {
  std::size_t n = 1;
  if (shape.GetType() == kTypeGroup)
    for (const CObjShape *m : static_cast<const CGroupShape &>(shape).Members())
      n += MembersAndGroup(*m);
  return n;
}

// Whether the file's INSERTs fit the bound (every template built in the
// file's order) or not (a template built when an INSERT first needs it), a
// copy holds what the count of its block says, and an INSERT of a block on
// a cycle is refused wherever it stands, whichever block of the cycle is
// reached first.
TEST(DxfImport, CopiesHoldWhatTheCountsOfTheirBlocksSay) {
  struct Case {
    const char *name;
    std::string blocks;
    const char *entities;
    std::size_t shapes, refused;
  };
  const Case cases[] = {
      {"blocks that insert each other, entered at either",
       Block("OUTER", "0|INSERT|2|INNER") + "|" + Block("INNER", "0|INSERT|2|OUTER|0|LINE"),
       "0|INSERT|2|INNER|0|INSERT|2|OUTER", 0, 2},
      {"a cycle closed through a block seen before",
       Block("A", "0|INSERT|2|B|0|INSERT|2|C") + "|" + Block("B", "0|INSERT|2|A|0|POINT") + "|" +
           Block("C", "0|INSERT|2|B|0|LINE"),
       "0|INSERT|2|C|0|INSERT|2|A", 0, 2},
      {"a block beside a cycle keeps the rest",
       Block("SELF", "0|INSERT|2|SELF|0|LINE") + "|" + Block("USER", "0|INSERT|2|SELF|0|POINT"),
       "0|INSERT|2|USER", 2, 1},
      {"inner blocks later in the file",
       Block("TOP", "0|INSERT|2|MID|0|INSERT|2|MID") + "|" +
           Block("MID", "0|INSERT|2|LOW|0|POINT") + "|" + Block("LOW", "0|LINE|0|LINE"),
       "0|INSERT|2|MID|0|INSERT|2|TOP", 5 + 11, 0},
      {"attributes of an INSERT inside a block",
       Block("HOLDER", "0|INSERT|2|PIN|66|1|0|ATTRIB|1|v|2|T|0|ATTRIB|1|w|2|U|0|SEQEND|0|INSERT|2|"
                       "PIN|66|0|0|ATTRIB|1|x|2|T|0|SEQEND") +
           "|" + Block("PIN", "0|POINT"),
       "0|INSERT|2|HOLDER", 1 + 4 + 2, 0},
  };
  for (const Case &c : cases) {
    for (const bool bounded : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bounded ? ", bounded" : ""));
      const std::string file =
          DxfFile("", bounded ? c.blocks + "|" + kBoundPasser : c.blocks, c.entities);
      DxfImportLimits limits;
      limits.maxCopiedShapes = 1000;
      Loaded d(file, limits);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.report.shapes, c.shapes);
      EXPECT_EQ(d.report.refusedInserts, c.refused);

      DxfConverter converter;
      const DxfModel model = ReadDxfModel(file, converter);
      DxfNameIndex index;
      for (std::size_t i = 0; i < model.blocks.size(); ++i)
        index.emplace(model.blocks[i].name, i);
      const std::vector<DxfBlockCount> counts = CountDxfBlocks(model, index, 32);
      for (const CObjShape *copy : d.Layer(1).Shapes())
        EXPECT_EQ(MembersAndGroup(*copy), counts.at(index.at(copy->Name())).shapes) << copy->Name();
    }
  }
}

// The name index finds every name it was given, keeps the first record of
// a name, and tells a name it does not hold, however many names it grew to.
TEST(DxfNameIndex, FindsEveryNameAndKeepsTheFirstOfAName) {
  std::vector<std::string> names{"", "A", "A1", "A10", "a1", "A1 "};
  for (int i = 0; i < 50000; ++i)
    names.push_back("N" + std::to_string(i));
  DxfNameIndex index;
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(index.emplace(names[i], i)) << names[i];
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(index.Find(names[i]), i) << names[i];
  EXPECT_FALSE(index.emplace(std::string("A1"), 99));
  EXPECT_EQ(index.Find("A1"), 2u);
  for (const char *missing : {"A100", "N50000", "n1", " A", "B"})
    EXPECT_EQ(index.Find(missing), DxfNameIndex::kNone) << missing;
  EXPECT_EQ(DxfNameIndex().Find("A"), DxfNameIndex::kNone);
  EXPECT_THROW((void)index.at("B"), std::out_of_range);
}

// The lists the walks over templates follow: each block a block copies,
// once, in the order the block first inserts it; never a block that is
// missing, on a cycle, nested too deep or without entities.
TEST(DxfBlockCounts, ListEachCopiedBlockOnceInTheOrderItIsFirstInserted) {
  const std::string blocks =
      Block("L", "0|LINE") + "|" + Block("M", "0|INSERT|2|L|0|INSERT|2|L|0|LINE") + "|" +
      Block("T", "0|INSERT|2|M|0|INSERT|2|NONE|0|INSERT|2|C1|0|INSERT|2|L|0|INSERT|2|M|0|INSERT|"
                 "2|S|0|INSERT|2|E") +
      "|" + Block("C1", "0|INSERT|2|C2") + "|" + Block("C2", "0|INSERT|2|C1") + "|" +
      Block("S", "0|INSERT|2|S|0|LINE") + "|0|BLOCK|2|E|0|ENDBLK|" + Block("D", "0|INSERT|2|T") +
      "|" + Block("U", "0|INSERT|2|D|0|INSERT|2|L|0|INSERT|2|T");
  DxfConverter converter;
  const DxfModel model = ReadDxfModel(
      DxfFile("", blocks, "0|INSERT|2|M|0|INSERT|2|L|0|INSERT|2|NONE|0|INSERT|2|E"), converter);
  DxfNameIndex index;
  for (std::size_t i = 0; i < model.blocks.size(); ++i)
    if (!model.blocks[i].entities.empty()) index.emplace(model.blocks[i].name, i);
  DxfInsertedBlocks inserted;
  // T nests three levels of blocks, D four.
  const auto counts = CountDxfBlocks(model, index, 3, inserted);
  const auto listed = [&](const char *name) {
    std::string out;
    for (const std::uint32_t b : inserted.Of(index.at(name)))
      out += std::string(model.blocks[b].name) + " ";
    return out;
  };
  const std::pair<const char *, const char *> cases[] = {
      {"L", ""}, {"M", "L "}, {"T", "M L "}, {"C1", ""}, {"S", ""}, {"D", "T "}, {"U", "L T "},
  };
  for (const auto &[name, list] : cases)
    EXPECT_EQ(listed(name), list) << name;
  EXPECT_FALSE(counts[index.at("D")].expandable);
  EXPECT_TRUE(counts[index.at("T")].expandable);
  // The INSERTs that name each block, in blocks and among the entities,
  // taken or refused (a block without entities is named by none); and of
  // them, those among the entities.
  const struct {
    const char *name;
    std::uint32_t inserts, entityInserts;
  } inserts[] = {
      {"L", 5, 1},  {"M", 3, 1}, {"T", 2, 0}, {"C1", 2, 0},
      {"C2", 1, 0}, {"S", 2, 0}, {"D", 1, 0}, {"U", 0, 0},
  };
  for (const auto &c : inserts) {
    EXPECT_EQ(counts[index.at(c.name)].inserts, c.inserts) << c.name;
    EXPECT_EQ(counts[index.at(c.name)].entityInserts, c.entityInserts) << c.name;
  }
}

// C1 holds a line and each further Ck inserts the one before it: a copy of
// Ck nests k levels of blocks and holds k + 1 shapes.
TEST(DxfImport, RefusesTheSameNestingWhateverTheOrderOfTheBlocksOrTheBound) {
  const auto chain = [](int levels, bool outermostFirst) {
    std::vector<std::string> blocks{Block("C1", "0|LINE")};
    for (int k = 2; k <= levels; ++k)
      blocks.push_back(Block("C" + std::to_string(k), "0|INSERT|2|C" + std::to_string(k - 1)));
    if (outermostFirst) std::reverse(blocks.begin(), blocks.end());
    std::string out;
    for (const std::string &b : blocks)
      out += b + "|";
    return out;
  };
  for (const int levels : {3, 4})
    for (const bool outermostFirst : {false, true})
      for (const bool bounded : {false, true}) {
        SCOPED_TRACE(std::to_string(levels) + " levels" +
                     (outermostFirst ? ", outermost first" : "") + (bounded ? ", bounded" : ""));
        DxfImportLimits limits;
        limits.maxBlockNesting = 3;
        limits.maxCopiedShapes = 1000;
        std::string blocks = chain(levels, outermostFirst);
        blocks += bounded ? kBoundPasser : "0|BLOCK|2|EMPTY|0|ENDBLK";
        Loaded d(DxfFile("", blocks, "0|INSERT|2|C" + std::to_string(levels)), limits);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.report.shapes, levels == 3 ? 4u : 0u);
        EXPECT_EQ(d.report.refusedInserts, levels == 3 ? 0u : 1u);
      }
}

// Seeded files of blocks inserting one another under small bounds: some
// INSERTs fit, some are refused, some name no block, some cannot be placed,
// some blocks lie on cycles or nest too deep. Only the generator's raw
// output is drawn, so every standard library makes the same files.
std::string RandomBlockFile(std::mt19937 &rng, DxfImportLimits &limits) {
  const auto below = [&rng](std::uint32_t n) { return rng() % n; };
  const std::uint32_t blocks = 3 + below(10);
  const auto insert = [&](std::uint32_t of) {
    std::string out =
        "0|INSERT|2|" + (below(20) == 0 ? std::string("NONE") : "B" + std::to_string(of));
    if (below(12) == 0) out += "|41|1e999"; // cannot be placed
    return out + "|";
  };
  std::string file;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    std::string entities;
    // Entities that give a shape, one that gives none (counted as one all
    // the same), and INSERTs: mostly of blocks before this one, now and
    // then of any, which may close a cycle.
    for (std::uint32_t e = below(4) == 0 ? 1 : below(6); e > 0; --e) {
      switch (below(6)) {
      case 0:
        entities += "0|LINE|";
        break;
      case 1:
        entities += "0|LINE|10|nan|";
        break;
      default: {
        const std::uint32_t of = b > 0 && below(6) != 0 ? below(b) : below(blocks);
        for (std::uint32_t copy = 1 + below(4); copy > 0; --copy)
          entities += insert(of);
      }
      }
    }
    file += "0|BLOCK|2|B" + std::to_string(b) + "|" + entities + "0|ENDBLK|";
  }
  std::string top;
  for (std::uint32_t e = 1 + below(30); e > 0; --e)
    top += below(6) == 0 ? "0|LINE|" : insert(below(blocks));
  file.pop_back();
  top.pop_back();
  limits.maxCopiedShapes = 5 + below(300);
  limits.maxBlockNesting = below(5) == 0 ? int(2 + below(3)) : 32;
  return DxfFile("", file, top);
}

// What a load made, in order: the copies on layer 1 by block (a line as
// "L"), the shapes made in all (templates included, so the record shows
// which templates were built) and the report's counts.
std::string LoadRecord(const std::string &file, const DxfImportLimits &limits) {
  Loaded d(file, limits);
  std::string record = d.ok ? "" : "failed ";
  for (const CObjShape *s : d.Layer(1).Shapes())
    record += (s->GetType() == kTypeGroup ? s->Name() : std::string("L")) + ",";
  const DxfImportReport &r = d.report;
  return record + " made " + std::to_string(d.buf.NextShapeNumber()) + " shapes " +
         std::to_string(r.shapes) + " refused " + std::to_string(r.refusedInserts) + " missing " +
         std::to_string(r.missingBlocks) + " without shape " +
         std::to_string(r.entitiesWithoutShape);
}

// The answers to these files were recorded from the import that walked
// the blocks still to build afresh for every INSERT; remembering what the
// walks found must change none of them.
TEST(DxfImport, AnswersSeededFilesOfNestedBlocksAsRecorded) {
  std::mt19937 rng(20261215);
  std::uint64_t digest = 14695981039346656037u; // FNV-1a of every record
  std::size_t refused = 0, fitted = 0;
  // The first records as they read, so that a change shows what it changed.
  const char *const first[] = {
      "B6,L,B5,B5,B4,B6, made 86 shapes 44 refused 19 missing 0 without shape 2",
      "B2,B2,L,L,L,B2,L,B2,B2,L,L,L, made 14 shapes 12 refused 5 missing 11 without shape 0",
      "L,B4,L,B4,L,B0,B0,B1, made 18 shapes 10 refused 0 missing 8 without shape 3",
  };
  for (int i = 0; i < 1500; ++i) {
    DxfImportLimits limits;
    const std::string file = RandomBlockFile(rng, limits);
    const std::string record = LoadRecord(file, limits) + "\n";
    if (i < std::ssize(first)) {
      EXPECT_EQ(record, std::string(first[i]) + "\n") << "file " << i;
    }
    for (const char c : record)
      digest = (digest ^ std::uint8_t(c)) * 1099511628211u;
    refused += record.find(" refused 0 ") == std::string::npos;
    fitted += record.find(",") != std::string::npos;
  }
  // The files reach both answers often.
  EXPECT_GT(refused, 300u);
  EXPECT_GT(fitted, 300u);
  EXPECT_EQ(digest, 15900365778274985788u);
}

// What an INSERT's template would copy with those below it still to build
// changes as templates are built: L is a line (a copy of 2 shapes), M
// inserts L twice (its own copies 4, a copy of 5), D inserts M twice (10,
// a copy of 11), X1 inserts D and holds ten lines (11, a copy of 22), X2
// inserts D (11, 12). Q inserts K, another line (2, a copy of 3). Building
// X1 copies 25 (its 11, D's 10, M's 4); after M is built, building D
// copies 10, not 14; building Q takes nothing from what D needs. E inserts
// M1 and M2, each like M (10 + 4 + 4 to build), and Y1 inserts E and holds
// ten lines (11, a copy of 22); K3 holds two lines (a copy of 3). EL is E
// with forty lines (10 + 4 + 4, a copy of 51), H twenty lines (a copy of
// 21), and R inserts EL and H (72, a copy of 73). H2 inserts M1 (5, a copy
// of 6) and R2 inserts H2 and EL (57, a copy of 58): building R2 copies
// 57 + 5 + 4 + 10 + 4 = 80, M1 once.
TEST(DxfImport, DecidesAnInsertOnWhatTemplatesBuiltSinceLeaveToBuild) {
  const std::string blocks =
      Block("L", "0|LINE") + "|" + Block("M", Times(2, "0|INSERT|2|L")) + "|" +
      Block("D", Times(2, "0|INSERT|2|M")) + "|" +
      Block("X1", "0|INSERT|2|D|" + Times(10, "0|LINE")) + "|" + Block("X2", "0|INSERT|2|D") + "|" +
      Block("K", "0|LINE") + "|" + Block("Q", "0|INSERT|2|K") + "|" +
      Block("M1", Times(2, "0|INSERT|2|L")) + "|" + Block("M2", Times(2, "0|INSERT|2|L")) + "|" +
      Block("E", "0|INSERT|2|M1|0|INSERT|2|M2") + "|" +
      Block("Y1", "0|INSERT|2|E|" + Times(10, "0|LINE")) + "|" + Block("K3", "0|LINE|0|LINE") +
      "|" + Block("EL", "0|INSERT|2|M1|0|INSERT|2|M2|" + Times(40, "0|LINE")) + "|" +
      Block("H", Times(20, "0|LINE")) + "|" + Block("R", "0|INSERT|2|EL|0|INSERT|2|H") + "|" +
      Block("H2", "0|INSERT|2|M1") + "|" + Block("R2", "0|INSERT|2|H2|0|INSERT|2|EL");
  struct Case {
    const char *name;
    std::string entities;
    std::size_t bound;
    const char *record;
  };
  const Case cases[] = {
      // X1 needs 25 + 22; once M is in, D needs 10 + 11 of the 31 - 9 left.
      {"a template built below the one refused", "0|INSERT|2|X1|0|INSERT|2|M|0|INSERT|2|D", 31,
       "M,D, made 35 shapes 16 refused 1 missing 0 without shape 0"},
      {"one copy too few for it", "0|INSERT|2|X1|0|INSERT|2|M|0|INSERT|2|D", 29,
       "M, made 13 shapes 5 refused 2 missing 0 without shape 0"},
      // X2 needs 25 + 12 of the 40 - 5 left once Q is in.
      {"a template built beside the one refused", "0|INSERT|2|X1|0|INSERT|2|Q|0|INSERT|2|X2", 40,
       "Q, made 9 shapes 3 refused 2 missing 0 without shape 0"},
      {"a bound that takes them", "0|INSERT|2|X1|0|INSERT|2|Q|0|INSERT|2|X2", 42,
       "Q,X2, made 51 shapes 15 refused 1 missing 0 without shape 0"},
      // Y1 leaves 49 - 22 - 11 = 16 for E's 18, so the count of E stops
      // short; with M1 in and five K3 copied, E needs 14 + 11 of the 25
      // left.
      {"a template built below one whose count was cut short",
       "0|INSERT|2|Y1|0|INSERT|2|M1|" + Times(5, "0|INSERT|2|K3") + "|0|INSERT|2|E", 49,
       "M1,K3,K3,K3,K3,K3,E, made 58 shapes 31 refused 1 missing 0 without shape 0"},
      {"one copy too few for it",
       "0|INSERT|2|Y1|0|INSERT|2|M1|" + Times(5, "0|INSERT|2|K3") + "|0|INSERT|2|E", 48,
       "M1,K3,K3,K3,K3,K3, made 31 shapes 20 refused 2 missing 0 without shape 0"},
      // R leaves 160 - 73 - 72 = 15 for EL's 18 and H's nothing: its count
      // stops inside EL, which alone needs no more than 18 + 51 of the 100
      // left once twenty K3 are copied.
      {"a block whose count stopped inside it, inserted itself",
       "0|INSERT|2|R|" + Times(20, "0|INSERT|2|K3") + "|0|INSERT|2|EL", 160,
       "K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,K3,EL, made 178 shapes 111 "
       "refused 1 "
       "missing 0 without shape 0"},
      // What the count of R found below EL is no count of what H2 and EL
      // share: R2 needs 80 + 58 of the 140 left once ten K are copied.
      {"a block whose count stopped inside it, reached again through another",
       "0|INSERT|2|R|" + Times(10, "0|INSERT|2|K") + "|0|INSERT|2|R2", 160,
       "K,K,K,K,K,K,K,K,K,K,R2, made 208 shapes 78 refused 1 missing 0 without shape 0"},
  };
  for (const Case &c : cases) {
    DxfImportLimits limits;
    limits.maxCopiedShapes = c.bound;
    EXPECT_EQ(LoadRecord(DxfFile("", blocks, c.entities), limits), c.record) << c.name;
  }
}

TEST(DxfImport, LeavesTheDrawingAsItWasWhenTheFileCannotBeRead) {
  TestDrawing d;
  d.buf.AddLayer("Mine");
  auto *line = new CRectShape(CadPoint{1, 1});
  line->SetType(kTypeLine, false);
  d.buf.AddShape(line, 2);
  std::vector<std::string> fetched;
  DxfLoadHooks hooks;
  hooks.fetchRemote = [&](const std::string &name) -> std::optional<std::vector<std::uint8_t>> {
    fetched.push_back(name);
    return std::nullopt;
  };
  const std::string missing = ::testing::TempDir() + "/no-such-file.dxf";
  EXPECT_FALSE(LoadDxfFile(missing, d.Target(), hooks));
  EXPECT_FALSE(LoadDxfFile("http://127.0.0.1:9/x.dxf", d.Target(), hooks));
  EXPECT_FALSE(LoadDxfFile(::testing::TempDir(), d.Target(), hooks)); // a folder
  EXPECT_FALSE(LoadDxfFile("", d.Target(), hooks));
  // Every name that is no readable file is offered to the fetch, which
  // alone decides what is an address.
  EXPECT_EQ(fetched,
            (std::vector<std::string>{missing, "http://127.0.0.1:9/x.dxf", ::testing::TempDir()}));
  ASSERT_EQ(d.buf.LayerCount(), 3);
  EXPECT_EQ(d.buf.GetLayer(2)->name, "Mine");
  EXPECT_EQ(d.buf.GetLayer(2)->Count(), 1);

  // A fetched file is loaded like a local one.
  hooks.fetchRemote = [](const std::string &) -> std::optional<std::vector<std::uint8_t>> {
    const std::string text = EntitiesFile("0|POINT|10|3");
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  EXPECT_TRUE(LoadDxfFile("FTP://example.invalid/x.dxf", d.Target(), hooks));
  ASSERT_EQ(d.buf.LayerCount(), 2);
  EXPECT_EQ(d.buf.GetLayer(1)->Count(), 1);
}

TEST(DxfImport, EmptiesTheDrawingForAnyFileItCanRead) {
  for (const std::string &text :
       {std::string(), std::string("not a dxf file at all"), std::string("\0\xff\n\n", 4)}) {
    Loaded d(text);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.buf.LayerCount(), 2);
    EXPECT_EQ(d.report.shapes, 0u);
    EXPECT_GT(d.view.palette.Count(), 0); // the default colours
  }
}

TEST(DxfImport, StopsReadingAtALineBeyondTheBound) {
  // A text of a megabyte: what comes before it is drawn, it and what
  // follows are left out, and the report names its line.
  const std::string file =
      EntitiesFile("0|LINE|10|1|11|2|0|TEXT|1|" + std::string(1 << 20, 'x') + "|0|CIRCLE|40|1");
  Loaded d(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.report.overlongLine, 14u);
  ASSERT_EQ(d.Layer(1).Count(), 1);
  EXPECT_EQ(d.Shape(1, 0).GetType(), kTypeLine);
  EXPECT_EQ(d.report.shapes, 1u);
  // The longest line that is read, with its CR.
  Loaded whole(EntitiesFile("0|TEXT|1|" + std::string(kDxfMaxLineBytes - 1, 'x')));
  EXPECT_EQ(whole.report.overlongLine, 0u);
  EXPECT_EQ(whole.report.shapes, 1u);
}

TEST(DxfImport, SkipsEntitiesWhoseCoordinatesAreNoNumbers) {
  Loaded d(EntitiesFile("0|LINE|10|nan|0|POINT|10|1e999|0|CIRCLE|40|inf|0|POINT|10|1"));
  EXPECT_EQ(d.report.entitiesWithoutShape, 3u);
  EXPECT_EQ(d.Layer(1).Count(), 1);
}

// Texts of styles and heights of their own, INSERTs with attributes and
// polylines with vertices, on layers: read in pieces of a few entities each,
// whose memory the import gives back piece by piece as it makes their shapes
// (a reference kept into an entity given back is a use after free).
TEST(DxfImport, GivesTheEntitiesBackAsItMakesTheirShapesAndMakesWhatOneReadMakes) {
  std::string entities;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i), style = "|7|S" + std::to_string(i % 3);
    entities += "0|TEXT|8|L" + std::to_string(i % 7) + style + "|10|" + n + "|20|1|40|" +
                std::to_string(1 + i % 13) + "|1|t" + n + "|";
    entities += "0|INSERT|8|L1|2|B|66|1|10|" + n + "|20|2|0|ATTRIB|2|TAG|1|v" + n + "|40|1.5" +
                style + "|0|SEQEND|";
    entities += "0|POLYLINE|66|1|0|VERTEX|10|0|20|0|0|VERTEX|10|" + n + "|20|3|0|SEQEND|";
  }
  entities.pop_back();
  const std::string file =
      DxfFile("0|TABLE|2|STYLE|0|STYLE|2|S0|3|txt|0|STYLE|2|S1|3|Face One.ttf|"
              "0|STYLE|2|S2|3|romans.shx|0|ENDTAB",
              "0|BLOCK|2|B|66|1|0|POINT|10|0|20|0|0|ATTDEF|2|TAG|1|v|40|1|0|ENDBLK", entities);
  const auto load = [&](std::size_t pieceBytes, TestDrawing &d, DxfImportReport &report) {
    DxfConverter converter;
    converter.readThreads = 4;
    converter.readPieceBytes = pieceBytes;
    DxfModel model = ReadDxfModel(file, converter);
    EXPECT_EQ(model.entities.size(), 1200u);
    ImportDxfModel(model, converter, d.Target(), {}, report);
    EXPECT_TRUE(model.entities.empty()) << pieceBytes;
    for (const DxfModel::EntityPool &pool : model.entityPools)
      EXPECT_EQ(pool.pool, nullptr) << pieceBytes;
    return model.entityPools.size();
  };
  TestDrawing one;
  DxfImportReport oneReport;
  ASSERT_EQ(load(std::size_t(1) << 30, one, oneReport), 1u);
  ASSERT_EQ(oneReport.shapes, 2000u); // an INSERT: a group of its point and attribute
  TestDrawing many;
  DxfImportReport report;
  EXPECT_EQ(load(64, many, report), 4u); // as many pieces as threads
  EXPECT_EQ(report.shapes, oneReport.shapes);
  EXPECT_EQ(EncodeDxf(many.Target()), EncodeDxf(one.Target()));
}

// The files written by other programs that the shared test data holds.
TEST(DxfImport, ReadsFilesOfOtherPrograms) {
  const std::filesystem::path dir = std::filesystem::path(HS_SHARED_DIR) / "testdata" / "dxf";
  if (!std::filesystem::is_directory(dir)) HS_SKIP_MISSING(dir << " is absent");
  // Checked against ezdxf's reading of the same files.
  struct Case {
    const char *file;
    std::size_t shapes, unknown, withoutShape;
    const char *layer; // a layer the file names
  };
  const Case cases[] = {
      {"Minimal_DXF_AC1009.dxf", 0, 0, 0, "Layer 1"},
      {"R12_with_trash_beyond_EOF.dxf", 1, 0, 0, "Layer 1"}, // one CIRCLE
      {"AC1003_LINE_Example.dxf", 22, 0, 0, "1"},            // 13 LINE, 9 ARC
      {"ASCII_R12.dxf", 4, 0, 0, "0"},                       // 2 LINE, an INSERT of one
      {"POLI-ALL210_12.DXF", 30, 1, 0, "T-2DPLINE-ALL"},     // 30 POLYLINE, a 3DFACE
      {"cc_dxflib.dxf", 0, 0, 1, "POLYLINE_001"},            // a 3-D POLYLINE
  };
  for (const Case &c : cases) {
    TestDrawing d;
    DxfImportReport report;
    ASSERT_TRUE(LoadDxfFile((dir / c.file).string(), d.Target(), {}, &report)) << c.file;
    EXPECT_EQ(report.shapes, c.shapes) << c.file;
    EXPECT_EQ(report.unknownEntities, c.unknown) << c.file;
    EXPECT_EQ(report.entitiesWithoutShape, c.withoutShape) << c.file;
    bool named = false;
    for (std::int32_t i = 0; i < d.buf.LayerCount(); ++i)
      named = named || d.buf.GetLayer(i)->name == c.layer;
    EXPECT_TRUE(named) << c.file << " has no layer " << c.layer;
  }
}

} // namespace
} // namespace plotra
