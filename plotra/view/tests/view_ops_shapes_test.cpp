// Operations on single shapes: deletion with its events, conversion,
// texts, hit testing, transformations and the unit of their angle, point
// rounding and editing, stacking order, measures and the neutral answers
// for a missing number.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/sticky_point.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace plotra {
namespace {

using testing::OpsView;

// Reads the two coordinates through separate getters. A missing number answers 0 for x instead of
// failing, so a test that expects (0, 0) has to make sure by other means that the shape exists.
CadPoint PointOf(const CCadView &view, std::int32_t number, int n) {
  return {ShapePointGetX(view, number, n), ShapePointGetY(view, number, n)};
}

// The tolerance of 1e-9 absorbs the rounding left by sines and cosines, as in a quarter turn. A
// failure is reported at these lines and not at the caller, which is why the table loops set a
// SCOPED_TRACE first.
void ExpectPoint(const CadPoint &p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(ShapeOperations, AMissingNumberChangesNothingAndAnswersNeutrally) {
  OpsView o;
  const std::int32_t kept = DrawRectangle(o.view, 10, 10, 20, 20, 1);
  CCadView &v = o.view;
  // One shape is drawn in this view, so 999 matches nothing. The neutral answer depends on the
  // call: -1 where 0 would be a valid index, count or layer, and 0 for a coordinate or an area.
  constexpr std::int32_t missing = 999;
  EXPECT_FALSE(ShapeDelete(v, missing));
  EXPECT_FALSE(ShapeConvert(v, missing, 6, 0, 0));
  EXPECT_FALSE(GetShapeText(v, missing));
  EXPECT_FALSE(GetShapeNotes(v, missing));
  EXPECT_EQ(GetShapeSearchMethod(v, missing), -1);
  EXPECT_EQ(ShapePointGetX(v, missing, 0), 0);
  EXPECT_EQ(GetShapePointCount(v, missing), -1);
  EXPECT_EQ(ShapePointGetNearest(v, missing, 0, 0), -1);
  EXPECT_FALSE(ShapePointInsert(v, missing, 0, 1, 1));
  EXPECT_EQ(GetShapeZOrder(v, missing), -1);
  EXPECT_EQ(GetShapeArea(v, missing), 0);
  EXPECT_TRUE(GetShapeBounds(v, missing).IsEmpty());
  EXPECT_EQ(ShapeOnLayer(v, missing), -1);
  EXPECT_EQ(ShapeOnGroup(v, missing), -1);
  // The next calls have no result to check. Their effect is judged by the rectangle drawn first,
  // which must still start at (10, 10) and still be the one shape in the drawing.
  ShapeTranslate(v, missing, 5, 5);
  ShapePointSet(v, missing, 0, 1, 1);
  SetShapeText(v, missing, "x");
  ShapeAlignVertical(v, kept, missing);
  ExpectPoint(PointOf(v, kept, 0), 10, 10);
  EXPECT_EQ(GetCadShapeCount(v), 1);
}

TEST(ShapeOperations, DeletingAGroupReportsItsMembersLastToFirstThenTheGroup) {
  OpsView o;
  const std::int32_t a = DrawRectangle(o.view, 0, 0, 5, 5, 1);
  const std::int32_t b = DrawLine(o.view, 0, 0, 5, 5, 1);
  const std::int32_t c = DrawCircle(o.view, 9, 9, 2, 1);
  const std::int32_t group = ShapeAdd(o.view, kTypeGroup, 1);
  // The members join as a, b, c, and the deletion events must come back as c, b, a with the
  // group's own number last. A host that follows the events therefore hears of each member while
  // its group has not yet been reported gone.
  for (std::int32_t m : {a, b, c})
    ASSERT_TRUE(GroupAddShape(o.view, group, m));
  EXPECT_TRUE(ShapeDelete(o.view, group));
  EXPECT_EQ(o.sink.deleted, (std::vector<std::int32_t>{c, b, a, group}));
  EXPECT_EQ(GetCadShapeCount(o.view), 0);
  for (std::int32_t n : {a, b, c, group})
    EXPECT_EQ(o.view.drawing.FindShape(n), nullptr);
}

TEST(ShapeOperations, ConversionKeepsNumberSelectionAndActiveRoleWithoutEvents) {
  OpsView o;
  const std::int32_t rect = DrawRectangle(o.view, 10, 10, 50, 30, 1);
  const std::int32_t other = DrawLine(o.view, 0, 0, 5, 5, 1);
  // Gives the rectangle a style of its own, so that the check for width 4 after the conversion
  // shows that the style was carried over and not inherited.
  SetShapeStyleField(o.view, rect, StyleField::PenWidth, 4);
  // The order matters: the rectangle is selected last and so holds the active role, while the true
  // keeps the line selected beside it.
  ShapeSelect(o.view, other, false);
  ShapeSelect(o.view, rect, true);
  // Drops whatever drawing and selecting have recorded, so that the check for no events further
  // down speaks of the conversion alone.
  o.sink.events.clear();
  ASSERT_TRUE(ShapeConvert(o.view, rect, kTypePolygon, 0, 0));
  // The shape is looked up by its number after the conversion, since the number is what the
  // conversion promises to keep. A pointer taken before it should not be relied on.
  const CObjShape *shape = o.view.drawing.FindShape(rect);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetType(), kTypePolygon);
  EXPECT_EQ(GetShapePointCount(o.view, rect), 4);
  // Point 2 is the corner opposite point 0, so it is (50, 30) whichever way round the four corners
  // are listed.
  ExpectPoint(PointOf(o.view, rect, 2), 50, 30);
  EXPECT_TRUE(shape->IsSelected());
  EXPECT_EQ(o.view.drawing.ActiveShape(), shape);
  EXPECT_EQ(GetShapeStyleField(o.view, rect, StyleField::PenWidth), 4u);
  EXPECT_TRUE(o.sink.events.empty());
  EXPECT_TRUE(o.sink.deleted.empty());
  // A selected shape that was not the active one leaves the active role
  // where it was.
  ShapeSelect(o.view, other, true);
  ASSERT_TRUE(ShapeConvert(o.view, rect, kTypePolyline, 3, 1));
  // The line was selected after the rectangle and took the active role. Converting the rectangle,
  // still selected, must not hand the role back to it.
  EXPECT_EQ(o.view.drawing.ActiveShape(), o.view.drawing.FindShape(other));
  // Refused conversions change nothing.
  const std::int32_t circle = DrawCircle(o.view, 0, 0, 5, 1);
  EXPECT_FALSE(ShapeConvert(o.view, circle, kTypePolyline, 1, 8)); // not a circle's target
  EXPECT_FALSE(ShapeConvert(o.view, circle, kTypePolygon, 4, 8));  // no mode 4
  EXPECT_FALSE(ShapeConvert(o.view, circle, kTypeText, 0, 0));
  EXPECT_EQ(o.view.drawing.FindShape(circle)->GetType(), kTypeCircle);
}

TEST(ShapeOperations, ConversionStepInDegreesWhenAngleModeIsDegrees) {
  // Both steps are a quarter turn, so the circle becomes 2 pi / (pi / 2) = 4 or 360 / 90 = 4
  // points. If pi / 2 were read as degrees, the count would be about 229 instead.
  for (const auto &[mode, step] : {std::pair{0, Pi / 2}, std::pair{1, 90.0}}) {
    OpsView o;
    o.view.transform.angleMode = std::int16_t(mode);
    const std::int32_t circle = DrawCircle(o.view, 0, 0, 10, 1);
    ASSERT_TRUE(ShapeConvert(o.view, circle, kTypePolygon, 2, step)) << mode;
    EXPECT_EQ(GetShapePointCount(o.view, circle), 4) << mode;
  }
}

TEST(ShapeOperations, AConvertedGroupMemberStaysInItsGroup) {
  OpsView o;
  const std::int32_t rect = DrawRectangle(o.view, 0, 0, 10, 10, 1);
  const std::int32_t group = ShapeAdd(o.view, kTypeGroup, 1);
  ASSERT_TRUE(GroupAddShape(o.view, group, rect));
  // The group must go on listing the shape after its type has changed. The comparison with a list
  // of one number also catches a member that was dropped, or added a second time.
  ASSERT_TRUE(ShapeConvert(o.view, rect, kTypePolygon, 0, 0));
  EXPECT_EQ(ShapeOnGroup(o.view, rect), group);
  EXPECT_EQ(*GetGroupShapeNumbers(o.view, group), std::vector<std::int32_t>{rect});
}

TEST(ShapeOperations, TextsNotesAndSearchMethod) {
  OpsView o;
  const std::int32_t text = TextAdd(o.view, 1, "old", 10, 10, 0);
  const std::int32_t rect = DrawRectangle(o.view, 0, 0, 5, 5, 1);
  SetShapeText(o.view, text, "new");
  // A rectangle has no text. Setting one is silently ignored, and reading it gives an empty result
  // and not an empty string, while notes work on a rectangle as well.
  SetShapeText(o.view, rect, "ignored");
  EXPECT_EQ(GetShapeText(o.view, text), "new");
  EXPECT_FALSE(GetShapeText(o.view, rect));
  SetShapeNotes(o.view, rect, "buoy 4");
  EXPECT_EQ(GetShapeNotes(o.view, rect), "buoy 4");
  SetShapeSearchMethod(o.view, rect, 1);
  EXPECT_EQ(GetShapeSearchMethod(o.view, rect), 1);
  SetShapeSearchMethod(o.view, rect, 0);
  EXPECT_EQ(GetShapeSearchMethod(o.view, rect), 0);
}

TEST(ShapeOperations, HitTestFindsTheTopmostShownShapeAboveTheBufferLayer) {
  OpsView o;
  CCadView &v = o.view;
  DrawRectangle(v, 0, 0, 100, 100, 0); // on the buffer layer
  const std::int32_t lower = DrawRectangle(v, 10, 10, 60, 60, 1);
  const std::int32_t upper = DrawRectangle(v, 30, 30, 80, 80, 1);
  const std::int32_t line = DrawLine(v, 0, 90, 100, 90, 1);
  // The lower rectangle is given the filled test as its own method. A hit test called with method
  // 2 goes by the shape's own method, while 0 asks for the outline and 1 for the filled area.
  SetShapeSearchMethod(v, lower, 1);
  // The two rectangles overlap from 30 to 60 on both axes, so (40, 40) lies in both and the later
  // drawn one wins. (20, 20) lies in the lower one, 10 units from its nearest edge, which the
  // outline test does not reach. (95, 5) lies inside the rectangle on layer 0 and nowhere else.
  const struct {
    const char *name;
    double x, y;
    int method;
    std::int32_t expected;
  } cases[] = {
      {"overlap, filled test", 40, 40, 1, upper},
      {"inside only the lower, by own method", 20, 20, 2, lower},
      {"inside only the lower, outline test", 20, 20, 0, -1},
      {"on the lower's edge", 10, 20, 0, lower},
      {"line by its outline whatever the method", 50, 90, 1, line},
      {"only the buffer layer's shape", 95, 5, 1, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ShapeHitTest(v, c.x, c.y, c.method), c.expected) << c.name;
  // Action 14 hides the upper rectangle, and the point in the overlap then falls through to the
  // lower one.
  SetShapeAction(v, upper, 14);
  EXPECT_EQ(ShapeHitTest(v, 40, 40, 1), lower);
  // Hiding at the level of the drawing reaches every shape, so even the point that found the lower
  // rectangle before now finds nothing.
  SetCadAction(v, 14);
  EXPECT_EQ(ShapeHitTest(v, 20, 20, 2), -1);
}

TEST(ShapeOperations, TransformationsMoveThePoints) {
  // Each operation starts from the line (10, 10)-(20, 20). Scaling y by 2 about 10 takes 20 to 10
  // + 10 * 2 = 30; the quarter turn takes the offset (10, 10) to (-10, 10), which gives (0, 20);
  // reflecting y about 5 takes 20 to 2 * 5 - 20 = -10; the shear takes y = 20 to 20 + 0.5 * 20 =
  // 30.
  const struct {
    const char *name;
    std::function<void(CCadView &, std::int32_t)> op;
    CadPoint p0, p1;
  } cases[] = {
      {"translate",
       [](CCadView &v, std::int32_t n) { ShapeTranslate(v, n, 5, -2); },
       {15, 8},
       {25, 18}},
      {"scale x factor 0 counts as 1",
       [](CCadView &v, std::int32_t n) { ShapeScale(v, n, 10, 10, 0, 2); },
       {10, 10},
       {20, 30}},
      {"scale factors 0 and -2 change nothing",
       [](CCadView &v, std::int32_t n) { ShapeScale(v, n, 0, 0, 0, -2); },
       {10, 10},
       {20, 20}},
      {"rotate 90 degrees",
       [](CCadView &v, std::int32_t n) { ShapeRotate(v, n, 90, 10, 10); },
       {10, 10},
       {0, 20}},
      {"reflect x about x = 0",
       [](CCadView &v, std::int32_t n) { ShapeReflect(v, n, 1, 0, 0); },
       {-10, 10},
       {-20, 20}},
      {"reflect y about y = 5",
       [](CCadView &v, std::int32_t n) { ShapeReflect(v, n, 0, 0, 5); },
       {10, 0},
       {20, -10}},
      {"shear y += 0.5 x",
       [](CCadView &v, std::int32_t n) { ShapeShear(v, n, 1, 0.5); },
       {10, 15},
       {20, 30}},
  };
  for (const auto &c : cases) {
    // A new view for each case keeps one transformation from acting on points that an earlier one
    // has moved.
    OpsView o;
    const std::int32_t line = DrawLine(o.view, 10, 10, 20, 20, 1);
    c.op(o.view, line);
    SCOPED_TRACE(c.name);
    ExpectPoint(PointOf(o.view, line, 0), c.p0.x, c.p0.y);
    ExpectPoint(PointOf(o.view, line, 1), c.p1.x, c.p1.y);
  }
}

TEST(ShapeOperations, TheTransformAngleIsInTheUnitAngleModeNames) {
  // A quarter turn about (10, 10) takes (20, 10) to (10, 20): given as pi/2
  // with AngleMode 0 (radians) and as 90 with AngleMode 1 (degrees).
  // ShapeRotate always takes degrees.
  const struct {
    int angleMode;
    double angle;
  } cases[] = {{0, Pi / 2}, {1, 90}};
  for (const auto &c : cases) {
    OpsView o;
    o.view.transform.angleMode = std::int16_t(c.angleMode);
    const std::int32_t a = DrawLine(o.view, 10, 10, 20, 10, 1);
    const std::int32_t b = DrawLine(o.view, 10, 10, 20, 10, 1);
    // The zeros after the angle leave the other parts of the transformation without effect, so the
    // result is the pure turn. It can then be compared with ShapeRotate on an identical line.
    ShapeTransform(o.view, a, 1, 10, 10, c.angle, 0, 0, 0, 0, 0, 0, 0);
    ShapeRotate(o.view, b, 90, 10, 10);
    SCOPED_TRACE(c.angleMode);
    ExpectPoint(PointOf(o.view, a, 1), 10, 20);
    ExpectPoint(PointOf(o.view, b, 1), 10, 20);
  }
}

TEST(ShapeOperations, PointsAreRoundedByTheirKind) {
  OpsView o;
  CCadView &v = o.view;
  v.transform.worldCoordPrecision = 2;
  v.transform.worldAnglePrecision = 4;
  // Point 2 of an arc is not a place: its x and y hold the two angles, here 0 and 1. That is why
  // it is rounded by the angle precision and points 0 and 1 by the coordinate precision.
  const std::int32_t arc = DrawArc(v, 10, 10, 5, 5, 0, 1, 1);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 1, 1, 1);
  ShapePointSetX(v, arc, 2, 0.123456); // an angle: 4 decimals (a 5th decimal of 5 rounds down)
  ShapePointSetY(v, arc, 0, 3.14159);  // a coordinate: 2 decimals
  ShapePointSet(v, rect, 1, 7.777, 8.888);
  EXPECT_DOUBLE_EQ(ShapePointGetX(v, arc, 2), 0.1234);
  EXPECT_DOUBLE_EQ(ShapePointGetY(v, arc, 2), 1); // kept
  EXPECT_DOUBLE_EQ(ShapePointGetY(v, arc, 0), 3.14);
  // Setting one coordinate leaves the other as it was: x is still 10 after y of the same point was
  // written.
  EXPECT_DOUBLE_EQ(ShapePointGetX(v, arc, 0), 10);
  ExpectPoint(PointOf(v, rect, 1), 7.78, 8.89);
}

TEST(ShapeOperations, VerticesAreInsertedAndDeletedOnlyInThePolylineFamily) {
  OpsView o;
  CCadView &v = o.view;
  // Set before the polyline is made, because the test later needs the connection points that the
  // polyline carries.
  v.SetFlowInitMode(1);
  const CadPoint vertices[] = {{0, 0}, {10, 0}, {10, 10}};
  const std::int32_t poly = CreateApiShape(v, kTypePolyline, 1, vertices);
  const std::int32_t circle = DrawCircle(v, 0, 0, 5, 1);
  const std::int32_t arc = DrawThreePointArc(v, 0, 0, 5, 5, 10, 0, 1);
  // Circles and arcs keep points too, but their number is fixed by the type. An inserted or
  // deleted point would give the rest another meaning, so both calls are refused and the circle
  // keeps its 2 points.
  EXPECT_FALSE(ShapePointInsert(v, circle, 0, 1, 1));
  EXPECT_FALSE(ShapePointInsert(v, arc, 1, 1, 1));
  EXPECT_FALSE(ShapePointDelete(v, circle, 0));
  EXPECT_EQ(GetShapePointCount(v, circle), 2);
  // The new vertex takes index 1 and pushes the later ones up: (0, 0), (5, -5), (10, 0), (10, 10).
  // The last vertex moves from index 2 to 3, and its connection point has to follow it there.
  ASSERT_TRUE(ShapePointInsert(v, poly, 1, 5, -5));
  EXPECT_EQ(GetShapePointCount(v, poly), 4);
  ExpectPoint(PointOf(v, poly, 1), 5, -5);
  // The connection point of the last vertex stays on it.
  const StickyPointTable *t = v.drawing.FindShape(poly)->StickyPoints();
  ASSERT_NE(t, nullptr);
  bool onLast = false;
  // The connection points are searched by position, so the test does not depend on the order in
  // which the table holds them.
  for (const auto &p : t->Male())
    onLast = onLast || p->position == CadPoint{10, 10};
  EXPECT_TRUE(onLast);
  EXPECT_FALSE(ShapePointInsert(v, poly, 4, 1, 1)); // beyond the last vertex
  EXPECT_TRUE(ShapePointDelete(v, poly, 0));
  EXPECT_FALSE(ShapePointDelete(v, poly, 9));
  EXPECT_EQ(GetShapePointCount(v, poly), 3);
}

TEST(ShapeOperations, SnapToGridOnlyWhileTheGridIsOn) {
  OpsView o;
  const std::int32_t point = DrawPoint(o.view, 23, 38, 1);
  o.view.transform.gridSpacingX = o.view.transform.gridSpacingY = 10;
  ShapePointSnapToGrid(o.view, point, 0);
  // With the grid off the point stays put although the spacing is already set. With it on, each
  // axis goes to its nearest multiple of 10: 23 to 20 and 38 to 40.
  ExpectPoint(PointOf(o.view, point, 0), 23, 38);
  o.view.transform.gridOn = 1;
  ShapePointSnapToGrid(o.view, point, 0);
  ExpectPoint(PointOf(o.view, point, 0), 20, 40);
}

TEST(ShapeOperations, StackingOrderWithinTheLayerOrTheGroup) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = DrawPoint(v, 1, 1, 1), b = DrawPoint(v, 2, 2, 1),
                     c = DrawPoint(v, 3, 3, 1);
  // An index of 0 is the back. The list runs a b c at first, then b c a after a goes to the front,
  // c b a after c goes to the back, b a c after the jump, and a b c once b is set to 1.
  const auto order = [&v](std::int32_t n) { return GetShapeZOrder(v, n); };
  ShapeToFront(v, a);
  EXPECT_EQ(order(a), 2);
  ShapeToBack(v, c);
  EXPECT_EQ(order(c), 0);
  ShapeZOrderJump(v, c, 5); // stops at the end
  EXPECT_EQ(order(c), 2);
  SetShapeZOrder(v, b, 1);
  EXPECT_EQ(order(b), 1);
  SetShapeZOrder(v, b, 3); // beyond the list: nothing
  EXPECT_EQ(order(b), 1);
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  GroupAddShape(v, group, a);
  GroupAddShape(v, group, b);
  // Both shapes are in the group by now, so the index counts among the group's members: b goes
  // from 1 to 0. It still answers with layer 1, the layer of its group.
  ShapeToBack(v, b);
  EXPECT_EQ(order(b), 0);
  EXPECT_EQ(ShapeOnLayer(v, b), 1);
  EXPECT_EQ(ShapeOnGroup(v, b), group);
}

TEST(ShapeOperations, MovesAndAlignment) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t fixed = DrawRectangle(v, 0, 0, 40, 20, 1);   // centre (20, 10)
  const std::int32_t moved = DrawRectangle(v, 60, 50, 70, 56, 1); // centre (65, 53)
  // Horizontal alignment brings the centres to one height: 53 to 10 is a shift of -43, so y = 50
  // becomes 7. Vertical alignment shifts x by 20 - 65 = -45, so 60 becomes 15. The first shape
  // named stays where it is.
  ShapeAlignHorizontal(v, fixed, moved);
  ExpectPoint(PointOf(v, moved, 0), 60, 7);
  ShapeAlignVertical(v, fixed, moved);
  ExpectPoint(PointOf(v, moved, 0), 15, 7);
  ShapeSelect(v, fixed, false);
  ShapeSelect(v, moved, true);
  // Both rectangles are selected, so both move by (1, 2). The area of 40 * 20 = 800 does not
  // change, and the bounds run from 1 to 41 without any allowance for the pen.
  ShapeSelectMoveDelta(v, 1, 2);
  ExpectPoint(PointOf(v, fixed, 0), 1, 2);
  ExpectPoint(PointOf(v, moved, 0), 16, 9);
  EXPECT_DOUBLE_EQ(GetShapeArea(v, fixed), 800);
  const CadRect bounds = GetShapeBounds(v, fixed);
  EXPECT_DOUBLE_EQ(bounds.left, 1);
  EXPECT_DOUBLE_EQ(bounds.right, 41);
}

TEST(ShapeOperations, NearestPointComparesPixels) {
  OpsView o;
  const std::int32_t line = DrawLine(o.view, 10, 10, 90, 10, 1);
  // The point need not be near the line: (20, 30) is about 22 from the first end and 73 from the
  // second, and index 0 is still the answer.
  EXPECT_EQ(ShapePointGetNearest(o.view, line, 20, 30), 0);
  EXPECT_EQ(ShapePointGetNearest(o.view, line, 80, -5), 1);
}

TEST(ShapeOperations, GlueSnapMovesLandThePointOnTheTarget) {
  OpsView o;
  CCadView &v = o.view;
  v.SetFlowInitMode(1);
  const std::int32_t line = DrawLine(v, 10, 10, 30, 10, 1);
  CObjShape &shape = *v.drawing.FindShape(line);
  // The reference is kept across the move and read again afterwards, so the move has to update
  // this connection point in place and not replace it.
  StickyPoint &end = *shape.StickyPoints()->Male().front();
  // The whole line moves by (50, 40) - (10, 10) = (40, 30), which takes the far end from (30, 10)
  // to (70, 40). The shift is added to the (1, 1) passed in, so the accumulator holds (41, 31).
  MoveShapeToPoint(v, shape, end.position, CadPoint{50, 40}, CadPoint{1, 1}, 1);
  ExpectPoint(end.position, 50, 40);
  ExpectPoint(PointOf(v, line, 1), 70, 40);
  ExpectPoint(v.moveAccumulator, 41, 31);
  // Here one end moves, from (70, 40) to (90, 40). With nothing passed in to add to, the
  // accumulator holds just this shift, (20, 0).
  MoveHandleToPoint(v, 2, *shape.StickyPoints()->Male()[1], CadPoint{90, 40}, CadPoint{}, 1);
  ExpectPoint(PointOf(v, line, 1), 90, 40);
  ExpectPoint(v.moveAccumulator, 20, 0);
}

} // namespace
} // namespace plotra
