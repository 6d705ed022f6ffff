/*
 * Checks the IPlotra members that add shapes: the type, points and event they produce, and the -1
 * they answer for input they refuse. A table wraps the geometric members in functions of one
 * signature, so two tests can run the same rows and vary only the first coordinate and the layer.
 * The other tests cover sticky points and the font handling of TextAdd. Each test starts with a
 * new control on the sheet geometry, with its default font loaded.
 */
#include "members_fixture.h"

#include "plotra/document/shape.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/view_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace plotra {
namespace {

using platform::com::Bstr;
using testing::MembersFixture;

// The leading :: is needed: inside plotra, plain testing means plotra::testing, where the fixture
// lives, and not GoogleTest.
class DrawMembers : public ::testing::Test, public MembersFixture {};

// Each member with its shape type and the points it sets, called with x as
// its first coordinate.
struct DrawCase {
  const char *member;
  int type;
  std::vector<CadPoint> points; // for x = 1
  std::function<HRESULT(::IPlotra &, double x, SHORT layer, LONG *)> draw;
};

// Some points are not plain argument pairs. DrawCircle(1, 2, 5) reads back as (1, 2) and (5, 5),
// its single size filling both coordinates. The arc, pie slice and chord members keep their last
// two arguments, 10 and 80, as a third point.
std::vector<DrawCase> Draws() {
  return {
      {"DrawLine",
       3,
       {{1, 2}, {3, 4}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) { return p.DrawLine(x, 2, 3, 4, l, r); }},
      {"DrawRectangle",
       1,
       {{1, 2}, {3, 4}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) { return p.DrawRectangle(x, 2, 3, 4, l, r); }},
      {"DrawTwoPointEllipse",
       4,
       {{1, 2}, {3, 4}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) {
         return p.DrawTwoPointEllipse(x, 2, 3, 4, l, r);
       }},
      {"DrawEllipse",
       20,
       {{1, 2}, {3, 4}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) { return p.DrawEllipse(x, 2, 3, 4, l, r); }},
      {"DrawCircle",
       19,
       {{1, 2}, {5, 5}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) { return p.DrawCircle(x, 2, 5, l, r); }},
      {"DrawArc",
       13,
       {{1, 2}, {3, 4}, {10, 80}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) {
         return p.DrawArc(x, 2, 3, 4, 10, 80, l, r);
       }},
      {"DrawPieSlice",
       14,
       {{1, 2}, {3, 4}, {10, 80}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) {
         return p.DrawPieSlice(x, 2, 3, 4, 10, 80, l, r);
       }},
      {"DrawChord",
       15,
       {{1, 2}, {3, 4}, {10, 80}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) {
         return p.DrawChord(x, 2, 3, 4, 10, 80, l, r);
       }},
      {"DrawThreePointArc",
       10,
       {{1, 2}, {3, 5}, {6, 2}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) {
         return p.DrawThreePointArc(x, 2, 3, 5, 6, 2, l, r);
       }},
      {"DrawPoint",
       17,
       {{1, 2}},
       [](::IPlotra &p, double x, SHORT l, LONG *r) { return p.DrawPoint(x, 2, l, r); }},
  };
}

TEST_F(DrawMembers, EachMemberAddsItsShapeTypeWithItsPointsInOrder) {
  for (const DrawCase &c : Draws()) {
    SCOPED_TRACE(c.member);
    // Cleared on each pass, so that the comparison at the end proves exactly one event, carrying
    // the number the member returned.
    sink.shapesAdded.clear();
    LONG number = -9;
    ASSERT_EQ(c.draw(plotra, 1, 1, &number), S_OK);
    // Stops here on a refusal, as -1 names no shape to look up.
    ASSERT_GE(number, 0);
    const CObjShape *shape = View().drawing.FindShape(number);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetType(), c.type);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      SCOPED_TRACE(i);
      const CadPoint p = shape->GetPoint(int(i), &View());
      EXPECT_DOUBLE_EQ(p.x, c.points[i].x);
      EXPECT_DOUBLE_EQ(p.y, c.points[i].y);
    }
    EXPECT_EQ(sink.shapesAdded, std::vector<std::int32_t>{number});
  }
}

TEST_F(DrawMembers, AnUnknownLayerOrACoordinateThatIsNoNumberAddsNothing) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (const DrawCase &c : Draws()) {
    SCOPED_TRACE(c.member);
    LONG number = 0;
    // The layer count is one past the last valid index, and -1 lies just below the first. The
    // member still returns S_OK; only the number tells of the refusal.
    EXPECT_EQ(c.draw(plotra, 1, SHORT(View().drawing.LayerCount()), &number), S_OK);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(c.draw(plotra, 1, -1, &number), S_OK);
    EXPECT_EQ(number, -1);
    for (double x : bad) {
      EXPECT_EQ(c.draw(plotra, x, 1, &number), S_OK);
      EXPECT_EQ(number, -1);
    }
  }
  // Checked once after all the rows, so a shape slipped in by an earlier one is caught too.
  EXPECT_EQ(GetCadShapeCount(View()), 0);
  EXPECT_TRUE(sink.shapesAdded.empty());
}

TEST_F(DrawMembers, ShapesGetStickyPointsOnlyInFlowInitModeOne) {
  LONG without = 0, with = 0;
  plotra.put_FlowInitMode(0);
  plotra.DrawLine(0, 0, 5, 5, 1, &without);
  plotra.put_FlowInitMode(1);
  plotra.DrawLine(0, 0, 5, 5, 1, &with);
  // Both counts are read while mode 1 is set. The first line still has none, so the mode counts
  // when a shape is drawn, not when it is queried.
  EXPECT_EQ(ShapeFlowStickyPointCount(View(), without, 15), 0);
  EXPECT_GT(ShapeFlowStickyPointCount(View(), with, 15), 0);
}

TEST_F(DrawMembers, TextAddLeavesTheCurrentFontAsItWasWhateverTheOutcome) {
  SHORT bold = 0, italic = 0;
  plotra.FontOpen(Bstr(u"Arial,10,B").Get(), 0, &bold);
  plotra.FontOpen(Bstr(u"Arial,14,I").Get(), 0, &italic);
  // The default font holds handle 0, so the two opened here get 1 and 2.
  ASSERT_EQ(italic, 2);
  // The current font differs from the one passed to TextAdd. The shape must take the italic one
  // while the current font stays bold.
  plotra.put_FontCurrent(bold);
  LONG number = -9;
  ASSERT_EQ(plotra.TextAdd(1, Bstr(u"Depth 12.4").Get(), 3, 4, italic, &number), S_OK);
  ASSERT_GE(number, 0);
  EXPECT_EQ(View().GetShapeFont(*View().drawing.FindShape(number)), italic);
  SHORT current = 0;
  plotra.get_FontCurrent(&current);
  EXPECT_EQ(current, bold);
  // The cast relies on TextAdd having made a CTextShape.
  EXPECT_EQ(static_cast<const CTextShape *>(View().drawing.FindShape(number))->text, "Depth 12.4");

  // Layer 9 does not exist. This refusal and the next, with a coordinate that is no number, must
  // leave the bold font current as well.
  EXPECT_EQ(plotra.TextAdd(9, Bstr(u"lost").Get(), 3, 4, italic, &number), S_OK);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(
      plotra.TextAdd(1, nullptr, std::numeric_limits<double>::quiet_NaN(), 4, italic, &number),
      S_OK);
  EXPECT_EQ(number, -1);
  plotra.get_FontCurrent(&current);
  EXPECT_EQ(current, bold);
}

} // namespace
} // namespace plotra
