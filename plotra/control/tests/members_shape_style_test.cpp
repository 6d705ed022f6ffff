// The Shape members for styles, texts, fonts and text formats, called as a
// host calls them.
#include "members_fixture.h"

#include "plotra/document/shape.h"

#include "platform/com/bstr.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using platform::com::Bstr;
using testing::MembersFixture;

TEST(ShapeStyleMembers, AShapeInheritsItsLayersStyleUntilItGetsItsOwn) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  // Starting from true proves that the getter writes its answer, since false is expected.
  VARIANT_BOOL own = VARIANT_TRUE;
  h.get_ShapeIsColorSet(rect, &own);
  EXPECT_EQ(own, VARIANT_FALSE);

  // The shape holds no colour of its own yet, so a change made on the layer afterwards shows
  // through its getter at once.
  SetLayerStyleField(c.View(), 1, StyleField::PenFg, 0x00FF00);
  OLE_COLOR color = 0;
  h.get_ShapePenFg(rect, &color);
  EXPECT_EQ(color, 0x00FF00u);

  // The counter is read just before the setter, so the later comparison covers only the repaint
  // that the setter causes.
  const int before = c.window.Redraws();
  h.put_ShapePenFg(rect, 0x0000FF);
  EXPECT_GT(c.window.Redraws(), before);
  h.get_ShapeIsColorSet(rect, &own);
  EXPECT_EQ(own, VARIANT_TRUE);
  // The layer changes a second time while the shape has its own colour. This separates two things:
  // the shape must not follow now, and after the reset it must show the layer's present 0xFF0000,
  // not the 0x00FF00 it inherited before.
  SetLayerStyleField(c.View(), 1, StyleField::PenFg, 0xFF0000);
  h.get_ShapePenFg(rect, &color);
  EXPECT_EQ(color, 0x0000FFu); // its own now

  h.ShapeColorReset(rect);
  h.get_ShapeIsColorSet(rect, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
  h.get_ShapePenFg(rect, &color);
  EXPECT_EQ(color, 0xFF0000u);
}

TEST(ShapeStyleMembers, StyleFieldsKeepTheirBitsAndTheBrushModeItsParity) {
  // The pen fields keep only their low bits: 0x13 is binary 10011 and reads back as 3, and 9 is
  // binary 1001 and reads back as 1. The brush mode is reduced to 1 for an odd value and 2 for an
  // even one, so 3 gives 1 and 4 gives 2.
  const struct {
    const char *field;
    HRESULT (::IPlotra::*put)(LONG, SHORT);
    HRESULT (::IPlotra::*get)(LONG, SHORT *);
    SHORT written, read;
  } cases[] = {
      {"pen width", &::IPlotra::put_ShapePenWidth, &::IPlotra::get_ShapePenWidth, 0x13, 3},
      {"pen style", &::IPlotra::put_ShapePenStyle, &::IPlotra::get_ShapePenStyle, 9, 1},
      {"brush style", &::IPlotra::put_ShapeBrushStyle, &::IPlotra::get_ShapeBrushStyle, 5, 5},
      {"brush mode odd", &::IPlotra::put_ShapeBrushMode, &::IPlotra::get_ShapeBrushMode, 3, 1},
      {"brush mode even", &::IPlotra::put_ShapeBrushMode, &::IPlotra::get_ShapeBrushMode, 4, 2},
  };
  for (const auto &k : cases) {
    MembersFixture c;
    const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
    // A value that gets reduced is not an error: the setter reports success, and the change shows
    // only on reading back.
    EXPECT_EQ((c.plotra.*k.put)(rect, k.written), S_OK);
    SHORT value = -7;
    EXPECT_EQ((c.plotra.*k.get)(rect, &value), S_OK);
    EXPECT_EQ(value, k.read) << k.field;
  }
  MembersFixture c;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  OLE_COLOR color = 0;
  // The two colours differ, and so do the three bytes within each, so a mix-up of foreground and
  // background or of byte order would show.
  c.plotra.put_ShapeBrushFg(rect, 0x336699);
  c.plotra.put_ShapeBrushBg(rect, 0x102030);
  c.plotra.get_ShapeBrushFg(rect, &color);
  EXPECT_EQ(color, 0x336699u);
  c.plotra.get_ShapeBrushBg(rect, &color);
  EXPECT_EQ(color, 0x102030u);
}

TEST(ShapeStyleMembers, OnlyTextShapesHaveATextToReadAndWrite) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG text = TextAdd(c.View(), 1, "Depth", 20, 20, 0);
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  ASSERT_GT(text, 0);
  Bstr value;
  h.get_ShapeText(text, value.Receive());
  EXPECT_EQ(value.View(), u"Depth");
  // The ± lies outside ASCII, so this also checks that the text survives the way into the drawing
  // and back.
  h.put_ShapeText(text, Bstr(u"Sounding 12,4 m ±0,1").Get());
  h.get_ShapeText(text, value.Receive());
  EXPECT_EQ(value.View(), u"Sounding 12,4 m ±0,1");
  // A null string is taken as empty text. Reading then gives a real string of length 0, because
  // null is the answer kept for shapes that have no text.
  h.put_ShapeText(text, nullptr);
  h.get_ShapeText(text, value.Receive());
  EXPECT_FALSE(value.IsNull());
  EXPECT_EQ(value.Length(), 0u);

  h.put_ShapeText(rect, Bstr(u"no").Get());
  // The variable still holds the empty string read above, so the getter has to replace it with
  // null.
  h.get_ShapeText(rect, value.Receive());
  EXPECT_TRUE(value.IsNull());
}

TEST(ShapeStyleMembers, TextFormatsAreStoredAsTheInterfaceNormalisesThem) {
  // A full turn is 3600, and negative orientations are raised by whole turns into 0 to 3599: -450
  // gives 3150, -3600 gives 0, and -3601 needs two turns to reach 3599. The row for 450 writes
  // through one member and reads through the other, which shows that both share one value. A scale
  // of 2 is not stored, so the 1 that was there stays.
  const struct {
    const char *name;
    HRESULT (::IPlotra::*put)(LONG, SHORT);
    HRESULT (::IPlotra::*get)(LONG, SHORT *);
    SHORT written, read;
  } cases[] = {
      {"orientation -1", &::IPlotra::put_ShapeFontOrientation, &::IPlotra::get_ShapeFontOrientation,
       -1, 3599},
      {"orientation -3600", &::IPlotra::put_ShapeFontOrientation,
       &::IPlotra::get_ShapeFontOrientation, -3600, 0},
      {"orientation -450", &::IPlotra::put_ShapeTextOrientation,
       &::IPlotra::get_ShapeTextOrientation, -450, 3150},
      {"orientation -3601", &::IPlotra::put_ShapeTextOrientation,
       &::IPlotra::get_ShapeTextOrientation, -3601, 3599},
      {"orientation 450", &::IPlotra::put_ShapeTextOrientation,
       &::IPlotra::get_ShapeFontOrientation, 450, 450},
      {"alignment", &::IPlotra::put_ShapeFontAlign, &::IPlotra::get_ShapeFontAlign, 2, 2},
      {"justification", &::IPlotra::put_ShapeFontJustify, &::IPlotra::get_ShapeFontJustify, 1, 1},
      {"scale 0", &::IPlotra::put_ShapeFontScale, &::IPlotra::get_ShapeFontScale, 0, 0},
      {"scale 2 refused", &::IPlotra::put_ShapeFontScale, &::IPlotra::get_ShapeFontScale, 2, 1},
  };
  for (const auto &k : cases) {
    MembersFixture c;
    const LONG text = TextAdd(c.View(), 1, "Depth", 20, 20, 0);
    // The refused scale also returns S_OK, so a host learns of the refusal only by reading the
    // value.
    EXPECT_EQ((c.plotra.*k.put)(text, k.written), S_OK);
    SHORT value = -7;
    EXPECT_EQ((c.plotra.*k.get)(text, &value), S_OK);
    EXPECT_EQ(value, k.read) << k.name;
  }
}

TEST(ShapeStyleMembers, AShapesOwnTextFormatIsMadeOnTheFirstChangeAndReset) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG text = TextAdd(c.View(), 1, "Depth", 20, 20, 0);
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  VARIANT_BOOL own = VARIANT_TRUE;
  h.get_ShapeIsFontBehaviorSet(text, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
  // Setting a single field is enough to give the shape its own format. The reset drops the whole
  // format, and the alignment then reads 0 again.
  h.put_ShapeFontAlign(text, 2);
  h.get_ShapeIsFontBehaviorSet(text, &own);
  EXPECT_EQ(own, VARIANT_TRUE);
  h.ShapeFontBehaviorReset(text);
  h.get_ShapeIsFontBehaviorSet(text, &own);
  EXPECT_EQ(own, VARIANT_FALSE);
  SHORT align = -7;
  h.get_ShapeFontAlign(text, &align);
  EXPECT_EQ(align, 0);

  // A rectangle has no text format.
  h.put_ShapeFontAlign(rect, 2);
  // The setter on the rectangle is ignored, and the getter answers -1, which differs from the 0 a
  // text shape gives by default.
  h.get_ShapeFontAlign(rect, &align);
  EXPECT_EQ(align, -1);

  // Reading the orientation through ShapeTextOrientation repaints the view.
  const int before = c.window.Redraws();
  SHORT orientation = -7;
  // This getter alone has the side effect: reading the same value through ShapeFontOrientation
  // leaves the view as it is.
  h.get_ShapeTextOrientation(text, &orientation);
  EXPECT_EQ(orientation, 0);
  EXPECT_GT(c.window.Redraws(), before);
}

TEST(ShapeStyleMembers, ATextShapeAnswersTheFontThatAppliesToIt) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG text = TextAdd(c.View(), 1, "Depth", 20, 20, 0);
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  const std::int32_t serif = FontOpen(c.View(), "Liberation Serif,14,B");
  // Handle 0 is the drawing's own font, so the first one opened gets 1. The checks below need
  // this, since they use 2 as a handle that does not exist.
  ASSERT_EQ(serif, 1);
  SHORT handle = -7;
  h.get_ShapeFontHandle(text, &handle);
  EXPECT_EQ(handle, 0);

  h.put_ShapeFontHandle(text, SHORT(serif));
  h.get_ShapeFontHandle(text, &handle);
  EXPECT_EQ(handle, serif);
  h.put_ShapeFontHandle(text, 2); // no such font: ignored
  h.get_ShapeFontHandle(text, &handle);
  EXPECT_EQ(handle, serif);

  // Any negative handle inherits again: the drawing's font applies.
  h.put_ShapeFontHandle(text, -9);
  // The document function returns what is stored, and -9 has become -1 there. The interface member
  // resolves it instead and answers the font in effect, 0.
  EXPECT_EQ(GetShapeFontHandle(c.View(), text), -1);
  h.get_ShapeFontHandle(text, &handle);
  EXPECT_EQ(handle, 0);

  h.put_ShapeFontHandle(rect, SHORT(serif));
  // -2 marks a shape that cannot have a font, apart from the -1 that stands for inheriting.
  h.get_ShapeFontHandle(rect, &handle);
  EXPECT_EQ(handle, -2);
}

} // namespace
} // namespace plotra
