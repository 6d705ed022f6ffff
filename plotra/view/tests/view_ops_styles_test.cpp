// Styles, line heads, fonts and text formats at the shape, layer and
// drawing levels.
#include "platform/gdi/colors.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/palette.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_text.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plotra {
namespace {

namespace gdi = platform::gdi;
using testing::OpsView;

TEST(StyleOperations, FieldsAreCutToTheirBitsAndTheModeReadsAsTransparentOrOpaque) {
  // Pen width keeps four bits, so 17 reads as 17 - 16 = 1 while 15 fits. Pen and brush style keep
  // three, so 9 reads as 1 and 8 as 0. For the brush mode an odd value reads as 1 and an even one
  // as 2, the numbers GDI uses for transparent and opaque.
  const struct {
    StyleField field;
    std::uint32_t written;
    std::uint32_t read;
  } cases[] = {
      {StyleField::PenWidth, 17, 1},     {StyleField::PenWidth, 15, 15},
      {StyleField::PenStyle, 9, 1},      {StyleField::BrushStyle, 6, 6},
      {StyleField::BrushStyle, 8, 0},    {StyleField::BrushMode, 1, 1},
      {StyleField::BrushMode, 2, 2},     {StyleField::BrushMode, 3, 1},
      {StyleField::BrushMode, 0, 2},     {StyleField::PenFg, gdi::Rgb(1, 2, 3), gdi::Rgb(1, 2, 3)},
      {StyleField::BrushFg, 0xFF, 0xFF}, {StyleField::BrushBg, 0x00FF00, 0x00FF00},
  };
  for (const auto &c : cases) {
    // A new view for each case, since several cases write the same field and a value left over
    // from one could hide a failed write in the next.
    OpsView o;
    SetCadStyleField(o.view, c.field, c.written);
    EXPECT_EQ(GetCadStyleField(o.view, c.field), c.read)
        << int(c.field) << " written " << c.written;
  }
}

TEST(StyleOperations, AShapeTakesACopyOfItsStyleUntilReset) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t shape = DrawRectangle(v, 0, 0, 10, 10, 1);
  // The layer gets a style of its own. The shape has none yet, so it reads the layer's red while
  // still answering that no colour is set on it.
  SetLayerStyleField(v, 1, StyleField::PenFg, gdi::Rgb(255, 0, 0));
  EXPECT_TRUE(GetLayerIsColorSet(v, 1));
  EXPECT_FALSE(GetShapeIsColorSet(v, shape));
  EXPECT_EQ(GetShapeStyleField(v, shape, StyleField::PenFg), gdi::Rgb(255, 0, 0));
  // Writing a single field gives the shape a whole style, copied from what it resolved to at that
  // moment. The brush was set, yet the pen is now the shape's own red as well, and a later change
  // of the layer's pen to blue no longer reaches it.
  SetShapeStyleField(v, shape, StyleField::BrushStyle, 1);
  EXPECT_TRUE(GetShapeIsColorSet(v, shape));
  EXPECT_EQ(GetShapeStyleField(v, shape, StyleField::PenFg), gdi::Rgb(255, 0, 0));
  SetLayerStyleField(v, 1, StyleField::PenFg, gdi::Rgb(0, 0, 255));
  EXPECT_EQ(GetShapeStyleField(v, shape, StyleField::PenFg), gdi::Rgb(255, 0, 0));
  // A reset drops the copy and the shape follows its layer again, so it turns blue. Resetting the
  // layer in turn lets the drawing's style through.
  ShapeColorReset(v, shape);
  EXPECT_FALSE(GetShapeIsColorSet(v, shape));
  EXPECT_EQ(GetShapeStyleField(v, shape, StyleField::PenFg), gdi::Rgb(0, 0, 255));
  LayerColorReset(v, 1);
  EXPECT_FALSE(GetLayerIsColorSet(v, 1));
  EXPECT_EQ(GetShapeStyleField(v, shape, StyleField::PenFg),
            GetCadStyleField(v, StyleField::PenFg));
  // A missing shape or layer reads as 0, which is also a valid black or a width of 0. The answer
  // alone does not tell the two apart.
  EXPECT_EQ(GetShapeStyleField(v, 99, StyleField::PenFg), 0u);
  EXPECT_EQ(GetLayerStyleField(v, 9, StyleField::PenWidth), 0u);
}

TEST(StyleOperations, InheritedPenWidthsMeasureTheShapesAgain) {
  // The stored extent of a shape (what the index and the repaint go by)
  // includes half its pen; a wider pen inherited from the layer or the
  // drawing widens it at once.
  const struct {
    const char *name;
    void (*widen)(CCadView &);
  } cases[] = {
      {"layer", [](CCadView &v) { SetLayerStyleField(v, 1, StyleField::PenWidth, 12); }},
      {"drawing", [](CCadView &v) { SetCadStyleField(v, StyleField::PenWidth, 12); }},
  };
  for (const auto &c : cases) {
    OpsView o;
    const std::int32_t shape = DrawRectangle(o.view, 50, 50, 60, 60, 1);
    c.widen(o.view);
    // The extent is read straight after the width is written, with no paint in between. Half of 12
    // is 6, so the sides at 50 and 60 must reach at least 44 and 66. The min and max keep the
    // check independent of which side is stored as left.
    const CadRect extent = o.view.drawing.FindShape(shape)->Extent();
    EXPECT_LE(std::min(extent.left, extent.right), 44) << c.name;
    EXPECT_GE(std::max(extent.left, extent.right), 66) << c.name;
  }
}

TEST(StyleOperations, StickyMarkerStylesAndLineHeads) {
  OpsView o;
  CCadView &v = o.view;
  SetStickyStyleField(v, 0, StyleField::PenFg, gdi::Rgb(0, 200, 0));
  // The two kinds of marker keep separate styles: the brush given to kind 1 must not show up in
  // kind 0, which is checked below.
  SetStickyStyleField(v, 1, StyleField::BrushStyle, 1);
  EXPECT_EQ(GetStickyStyleField(v, 0, StyleField::PenFg), gdi::Rgb(0, 200, 0));
  EXPECT_EQ(GetStickyStyleField(v, 1, StyleField::BrushStyle), 1u);
  EXPECT_EQ(GetStickyStyleField(v, 0, StyleField::BrushStyle), 0u);
  const std::int32_t line = DrawLine(v, 0, 0, 10, 10, 1);
  // The drawing's value counts until the line has one of its own. After the setters, start and end
  // are held separately as 2 and 3.
  v.cadLineHeadStartType = 1;
  EXPECT_EQ(GetShapeLineHeadStartType(v, line), 1); // inherited from the drawing
  EXPECT_TRUE(SetShapeLineHeadStartType(v, line, 2));
  EXPECT_TRUE(SetShapeLineHeadEndType(v, line, 3));
  EXPECT_EQ(GetShapeLineHeadStartType(v, line), 2);
  EXPECT_EQ(GetShapeLineHeadEndType(v, line), 3);
  // A missing shape is a failure the host sees, not a neutral answer.
  EXPECT_FALSE(SetShapeLineHeadStartType(v, 99, 2));
  EXPECT_FALSE(SetShapeLineHeadEndType(v, 99, 2));
  EXPECT_FALSE(GetShapeLineHeadStartType(v, 99));
  EXPECT_FALSE(GetShapeLineHeadEndType(v, 99));
}

TEST(FontOperations, OpeningReportsValidHandlesOnly) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t h = FontOpen(v, "Liberation Serif,20,BI");
  ASSERT_GT(h, 0);
  // Opening the same description again gives the same handle and no second font, but it is
  // reported again. Hence two equal events are expected, and none for the description that could
  // not be read.
  EXPECT_EQ(FontOpen(v, "Liberation Serif,20,BI"), h);
  EXPECT_LT(FontOpen(v, "no size"), 0);
  EXPECT_EQ(o.sink.events, (std::vector<std::string>{"FontOpened " + std::to_string(h),
                                                     "FontOpened " + std::to_string(h)}));
  EXPECT_EQ(GetFontFace(v, h), "Liberation Serif");
  EXPECT_DOUBLE_EQ(GetFontSize(v, h), 20);
  EXPECT_TRUE(GetFontBold(v, h));
  EXPECT_TRUE(GetFontItalic(v, h));
  EXPECT_FALSE(GetFontUnderline(v, h));
  // No font has the handle 40. The size answers -1 and the face an empty result, so the caller can
  // tell this from a font that exists.
  EXPECT_DOUBLE_EQ(GetFontSize(v, 40), -1);
  EXPECT_FALSE(GetFontFace(v, 40));
  EXPECT_EQ(SetFontCurrent(v, h), h);
  EXPECT_EQ(GetFontCurrent(v), h);
  EXPECT_EQ(SetFontCurrent(v, 40), -1); // no such font: none is current
  EXPECT_EQ(GetFontCurrent(v), -1);
  // The setters change the font behind the handle. The handle stays valid, and everything that
  // uses it sees the new face and flags.
  SetFontUnderline(v, h, true);
  SetFontStrikeout(v, h, true);
  SetFontBold(v, h, false);
  SetFontFace(v, h, "Liberation Mono");
  EXPECT_TRUE(GetFontUnderline(v, h));
  EXPECT_TRUE(GetFontStrikeout(v, h));
  EXPECT_FALSE(GetFontBold(v, h));
  EXPECT_EQ(GetFontFace(v, h), "Liberation Mono");
  // Font 0 is the default that texts fall back to, so closing it is refused. An opened font closes
  // once, and a second attempt with the same handle fails.
  EXPECT_FALSE(FontClose(v, 0));
  EXPECT_TRUE(FontClose(v, h));
  EXPECT_FALSE(FontClose(v, h));
}

TEST(FontOperations, TextsFollowTheirFontsSize) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t h = FontOpen(v, "Liberation Sans,10,");
  const std::int32_t text = TextAdd(v, 1, "Echo", 20, 100, h);
  // Looks up the shape and measures it anew on each call, so the same lambda serves before and
  // after each font change.
  const auto height = [&] {
    const CadRect e = v.drawing.FindShape(text)->Extent();
    return std::fabs(e.top - e.bottom);
  };
  const double small = height();
  SetFontSize(v, h, 30);
  // The size triples, but the test asks for more than double, which leaves room for the rounding
  // of font metrics.
  EXPECT_GT(height(), small * 2);
  // The text falls back to font 0 when its font closes.
  SetFontSize(v, 0, 5);
  FontClose(v, h);
  EXPECT_LT(height(), small);
}

TEST(FontOperations, OrientationsOfTheHostAreStoredInOneTurn) {
  // The unit is a tenth of a degree, so a full turn is 3600. -450 becomes 3600 - 450 = 3150. -3601
  // is one full turn and -1, hence 3599; a plain C++ remainder would stay negative there, so it
  // has to be lifted by a turn.
  const struct {
    int given;
    int stored;
  } cases[] = {{-1, 3599}, {-3600, 0}, {-450, 3150}, {-3601, 3599}, {450, 450}, {0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(NormalizedHostOrientation(c.given), c.stored) << c.given;
    OpsView o;
    const std::int32_t text = TextAdd(o.view, 1, "N", 10, 10, 0);
    SetShapeFontFormat(o.view, text, TextFormatField::Orientation, c.given);
    EXPECT_EQ(GetShapeFontFormat(o.view, text, TextFormatField::Orientation), c.stored) << c.given;
  }
}

TEST(FontOperations, TextFormatsAtEachLevel) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t text = TextAdd(v, 1, "T", 10, 10, 0);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 5, 5, 1);
  // The drawing.
  SetCadFontFormat(v, TextFormatField::Scale, 2);
  EXPECT_EQ(GetCadFontFormat(v, TextFormatField::Scale), 1);
  SetCadFontFormat(v, TextFormatField::Align, 3);
  EXPECT_EQ(GetShapeFontFormat(v, text, TextFormatField::Align), 3);
  SetCadFontFormat(v, TextFormatField::Scale, 0);
  EXPECT_EQ(v.defaultTextFormat.pixelHeight, -12); // 12 units at one pixel each
  CadFontBehaviorReset(v);
  EXPECT_EQ(GetCadFontFormat(v, TextFormatField::Align), 0);
  EXPECT_EQ(GetCadFontFormat(v, TextFormatField::Scale), 1);
  // The layer takes a copy of what it resolves to.
  SetCadFontFormat(v, TextFormatField::Justify, 1);
  // Setting one field gives the layer a whole format of its own, with Justify 1 copied from the
  // drawing. When the drawing later goes to 2, the text still resolves to the layer's 1 until the
  // layer is reset.
  SetLayerFontFormat(v, 1, TextFormatField::Align, 2);
  EXPECT_TRUE(GetLayerIsFontBehaviorSet(v, 1));
  EXPECT_EQ(GetLayerFontFormat(v, 1, TextFormatField::Justify), 1);
  SetCadFontFormat(v, TextFormatField::Justify, 2);
  EXPECT_EQ(GetShapeFontFormat(v, text, TextFormatField::Justify), 1);
  LayerFontBehaviorReset(v, 1);
  EXPECT_FALSE(GetLayerIsFontBehaviorSet(v, 1));
  EXPECT_EQ(GetShapeFontFormat(v, text, TextFormatField::Justify), 2);
  EXPECT_EQ(GetLayerFontFormat(v, 9, TextFormatField::Justify), -1);
  // The shape.
  SetShapeFontFormat(v, text, TextFormatField::Scale, 5);
  EXPECT_FALSE(GetShapeIsFontBehaviorSet(v, text));
  SetShapeFontFormat(v, text, TextFormatField::Justify, 0);
  EXPECT_TRUE(GetShapeIsFontBehaviorSet(v, text));
  EXPECT_EQ(GetShapeFontFormat(v, text, TextFormatField::Justify), 0);
  ShapeFontBehaviorReset(v, text);
  EXPECT_FALSE(GetShapeIsFontBehaviorSet(v, text));
  EXPECT_EQ(GetShapeFontFormat(v, rect, TextFormatField::Align), -1);
  SetShapeFontFormat(v, rect, TextFormatField::Align, 2); // no text: nothing
  EXPECT_EQ(GetShapeFontFormat(v, rect, TextFormatField::Align), -1);
}

TEST(FontOperations, FontHandlesOfTextsGroupsAndLayers) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t h = FontOpen(v, "Liberation Sans,8,");
  const std::int32_t text = TextAdd(v, 1, "T", 10, 10, 0);
  const std::int32_t member = TextAdd(v, 1, "M", 30, 10, 0);
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 5, 5, 1);
  GroupAddShape(v, group, member);
  SetShapeFontHandle(v, text, h);
  // A group takes a font handle as a text does and gives it back. A rectangle ignores the call and
  // answers -2, the same as a missing shape, whereas a missing layer answers -1.
  SetShapeFontHandle(v, group, h);
  SetShapeFontHandle(v, rect, h);
  EXPECT_EQ(GetShapeFontHandle(v, text), h);
  EXPECT_EQ(GetShapeFontHandle(v, group), h);
  EXPECT_EQ(GetShapeFontHandle(v, rect), -2);
  EXPECT_EQ(GetShapeFontHandle(v, 99), -2);
  // A format set on the group is passed on to its member texts, and resetting the group takes it
  // from them again.
  SetShapeFontFormat(v, group, TextFormatField::Orientation, 900);
  EXPECT_EQ(GetShapeFontFormat(v, member, TextFormatField::Orientation), 900);
  ShapeFontBehaviorReset(v, group);
  EXPECT_EQ(GetShapeFontFormat(v, member, TextFormatField::Orientation), 0);
  SetLayerFontHandle(v, 1, h);
  EXPECT_EQ(GetLayerFontHandle(v, 1), h);
  EXPECT_EQ(GetLayerFontHandle(v, 9), -1);
  SetCadFontHandle(v, h);
  EXPECT_EQ(GetCadFontHandle(v), h);
}

} // namespace
} // namespace plotra
