// The line tools and shape intersections.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plotra {
namespace {

using testing::OpsView;

// Runs the line tools and the intersection query on small drawings whose results can be worked out
// by hand. A test draws shapes in the view of a fresh OpsView, keeps the numbers the drawing calls
// return, runs one operation and reads the outcome back through End. End returns point n of a
// shape: 0 and 1 are the ends of a line, 0 to 2 the points of a three-point arc. Refused calls are
// tested beside successful ones, with checks that the lines stayed where they were drawn.
CadPoint End(const CCadView &view, std::int32_t line, int n) {
  return {ShapePointGetX(view, line, n), ShapePointGetY(view, line, n)};
}

TEST(LineTools, JoinMovesTheNearerEndsToTheMeetingPoint) {
  const struct {
    const char *name;
    CadPoint a0, a1, b0, b1;
    bool ok;
    // Where the join succeeds, this point lies outside both segments, on the endless lines through
    // them: y = 4 and y = x - 20 meet at (24, 4), past (10, 4) and (22, 2).
    CadPoint meet;
    int aEnd, bEnd; // the ends nearer to the meeting point
  } cases[] = {
      {"vertical x = 2 and y = x", {2, 10}, {2, 30}, {5, 5}, {9, 9}, true, {2, 2}, 0, 0},
      {"horizontal and sloped", {0, 4}, {10, 4}, {20, 0}, {22, 2}, true, {24, 4}, 1, 1},
      {"two sloped", {0, 0}, {1, 1}, {10, 0}, {9, 1}, true, {5, 5}, 1, 1},
      {"parallel sloped", {0, 0}, {10, 10}, {0, 5}, {10, 15}, false, {}, 0, 0},
      {"parallel horizontal", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false, {}, 0, 0},
      {"parallel vertical", {0, 0}, {0, 10}, {5, 0}, {5, 10}, false, {}, 0, 0},
  };
  for (const auto &c : cases) {
    OpsView o;
    CCadView &v = o.view;
    const std::int32_t a = DrawLine(v, c.a0.x, c.a0.y, c.a1.x, c.a1.y, 1);
    const std::int32_t b = DrawLine(v, c.b0.x, c.b0.y, c.b1.x, c.b1.y, 1);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineJoin(v, a, b), c.ok);
    // A refused join expects all four ends as drawn. A successful one moves just the nearer end of
    // each line, so the far end is still compared with its old place.
    const CadPoint a0 = c.ok && c.aEnd == 0 ? c.meet : c.a0;
    const CadPoint a1 = c.ok && c.aEnd == 1 ? c.meet : c.a1;
    const CadPoint b0 = c.ok && c.bEnd == 0 ? c.meet : c.b0;
    const CadPoint b1 = c.ok && c.bEnd == 1 ? c.meet : c.b1;
    EXPECT_EQ(End(v, a, 0), a0);
    EXPECT_EQ(End(v, a, 1), a1);
    EXPECT_EQ(End(v, b, 0), b0);
    EXPECT_EQ(End(v, b, 1), b1);
  }
  OpsView o;
  const std::int32_t line = DrawLine(o.view, 0, 0, 1, 1, 1);
  EXPECT_FALSE(LineJoin(o.view, line, DrawRectangle(o.view, 0, 0, 5, 5, 1)));
  EXPECT_FALSE(LineJoin(o.view, line, 99));
}

TEST(LineTools, FilletRoundsTheCornerAndLeavesNoHelperLayerNorAnotherCurrentLayer) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t target = LayerOpen(v, "Fillets");
  // The current layer differs from the target layer here, so the check after the fillet can tell
  // whether the tool put it back.
  v.drawing.SetCurrentLayer(1);
  // The corner splits this line into arms of 50 and 70 and the vertical one into arms of 50 and
  // 30, so the parts towards (120, 50) and (50, 0) survive.
  const std::int32_t a = DrawLine(v, 0, 50, 120, 50, 1); // horizontal
  const std::int32_t b = DrawLine(v, 50, 0, 50, 80, 1);  // vertical, crossing at (50, 50)
  // Just the second line gets this width, so reading it from the arc at the end shows which line
  // the arc takes its style from.
  SetShapeStyleField(v, b, StyleField::PenWidth, 3);
  const std::int32_t layers = v.drawing.LayerCount();
  ASSERT_TRUE(LineFillet(v, a, b, target));
  EXPECT_EQ(v.drawing.LayerCount(), layers);
  EXPECT_EQ(v.drawing.CurrentLayerIndex(), 1);
  // The helper circles were deleted without a report.
  EXPECT_TRUE(o.sink.deleted.empty());
  // Each line keeps its longer arm, cut back from the corner by a fifth of
  // the shorter line (80): 16.
  EXPECT_EQ(End(v, a, 0), (CadPoint{66, 50}));
  EXPECT_EQ(End(v, a, 1), (CadPoint{120, 50}));
  EXPECT_EQ(End(v, b, 0), (CadPoint{50, 0}));
  EXPECT_EQ(End(v, b, 1), (CadPoint{50, 34}));
  // This has to stop the test on failure, because front() on an empty list of shapes is undefined.
  ASSERT_EQ(GetLayerShapeCount(v, target), 1);
  const std::int32_t arc = v.drawing.GetLayer(target)->Shapes().front()->Number();
  EXPECT_EQ(v.drawing.FindShape(arc)->GetType(), kTypeThreePointArc);
  EXPECT_EQ(End(v, arc, 0), (CadPoint{66, 50}));
  EXPECT_EQ(End(v, arc, 2), (CadPoint{50, 34}));
  // The middle of the quarter circle of radius 16 about (66, 34) that
  // touches both lines.
  const CadPoint middle = End(v, arc, 1);
  // 16 / sqrt(2) is about 11.31, which puts the middle near (54.69, 45.31), on the side of the
  // centre that faces the corner.
  EXPECT_NEAR(middle.x, 66 - 16 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(middle.y, 34 + 16 / std::sqrt(2.0), 1e-6);
  EXPECT_EQ(GetShapeStyleField(v, arc, StyleField::PenWidth), 3u);
}

TEST(LineTools, FilletRefusesWithNothingChanged) {
  const struct {
    const char *name;
    CadPoint b0, b1;
    std::int32_t layer;
  } cases[] = {
      {"lines that do not cross", {60, 60}, {90, 90}, 1},
      {"parallel lines", {0, 10}, {40, 10}, 1},
      {"a missing layer", {10, -10}, {10, 10}, 9},
  };
  for (const auto &c : cases) {
    OpsView o;
    CCadView &v = o.view;
    const std::int32_t a = DrawLine(v, 0, 0, 40, 0, 1);
    const std::int32_t b = DrawLine(v, c.b0.x, c.b0.y, c.b1.x, c.b1.y, 1);
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LineFillet(v, a, b, c.layer));
    EXPECT_EQ(End(v, a, 0), (CadPoint{0, 0}));
    EXPECT_EQ(End(v, b, 0), c.b0);
    EXPECT_EQ(v.drawing.LayerCount(), 2);
    EXPECT_EQ(v.drawing.CurrentLayerIndex(), 1);
    EXPECT_EQ(GetCadShapeCount(v), 2);
  }
}

TEST(LineTools, SnapMovesTheLineOntoTheNearestLine) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t wall = DrawLine(v, 0, 50, 100, 50, 1);
  const std::int32_t other = DrawLine(v, 150, 0, 150, 100, 1);
  const std::int32_t line = DrawLine(v, 40, 54, 40, 90, 1); // 4 above the wall
  const std::int32_t layers = v.drawing.LayerCount();
  // The result is the number of the line snapped to. The whole line shifts by (0, -4), so its
  // length and direction stay the same.
  EXPECT_EQ(LineSnap(v, line, 6), wall);
  EXPECT_EQ(End(v, line, 0), (CadPoint{40, 50}));
  EXPECT_EQ(End(v, line, 1), (CadPoint{40, 86}));
  EXPECT_EQ(v.drawing.LayerCount(), layers);
  EXPECT_EQ(GetCadShapeCount(v), 3);
  // A meeting point beyond the other line's end (104, 50): onto that end.
  const std::int32_t beyond = DrawLine(v, 108, 46, 124, 30, 1);
  // The line would meet the wall's level at x = 104, but the wall stops at 100. The shift is
  // therefore (-8, 4), which takes the far end from (124, 30) to (116, 34).
  EXPECT_EQ(LineSnap(v, beyond, 10), wall);
  EXPECT_EQ(End(v, beyond, 0), (CadPoint{100, 50}));
  EXPECT_EQ(End(v, beyond, 1), (CadPoint{116, 34}));
  // Nothing in reach, and no line at all.
  const std::int32_t lonely = DrawLine(v, 180, 140, 190, 145, 1);
  // The two failures differ: -1 means a line with nothing to snap to, 0 means the number does not
  // name a line.
  EXPECT_EQ(LineSnap(v, lonely, 3), -1);
  EXPECT_EQ(End(v, lonely, 0), (CadPoint{180, 140}));
  EXPECT_EQ(LineSnap(v, DrawPoint(v, 1, 1, 1), 3), 0);
  EXPECT_EQ(LineSnap(v, 99, 3), 0);
  (void)other;
}

TEST(LineTools, SnapPassesOverParallelLines) {
  OpsView o;
  CCadView &v = o.view;
  DrawLine(v, 0, 50, 100, 50, 1);
  const std::int32_t line = DrawLine(v, 40, 53, 90, 53, 1); // parallel, 3 above
  // The gap of 3 is within the reach of 5, so it is the direction and not the distance that rules
  // the other line out.
  EXPECT_EQ(LineSnap(v, line, 5), -1);
  EXPECT_EQ(End(v, line, 0), (CadPoint{40, 53}));
}

TEST(ShapeIntersections, PointsWhereAShapeCrossesOthers) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t circle = DrawCircle(v, 50, 50, 10, 1);
  const std::int32_t line = DrawLine(v, 30, 50, 90, 50, 1);
  const std::int32_t rect = DrawRectangle(v, 45, 30, 80, 70, 1);
  const std::vector<ShapeIntersection> hits = ShapeIntersectPoints(v, line, -1);
  ASSERT_EQ(hits.size(), 4u);
  // Visited from the topmost: the rectangle's two edges, then the circle.
  EXPECT_EQ(hits[0].shape, rect);
  EXPECT_EQ(hits[1].shape, rect);
  // The order of the two hits on one shape is left open, hence the minimum and maximum.
  EXPECT_DOUBLE_EQ(std::min(hits[0].x, hits[1].x), 45);
  EXPECT_DOUBLE_EQ(std::max(hits[0].x, hits[1].x), 80);
  EXPECT_EQ(hits[2].shape, circle);
  EXPECT_EQ(hits[3].shape, circle);
  EXPECT_DOUBLE_EQ(std::fabs(hits[2].x - 50), 10);
  EXPECT_DOUBLE_EQ(std::fabs(hits[3].x - 50), 10);
  EXPECT_EQ(ShapeIntersectPoints(v, line, 2).size(), 0u);
  // A hidden shape is passed over; the ones behind it still count.
  SetShapeAction(v, rect, 14);
  EXPECT_EQ(ShapeIntersectPoints(v, line, -1).size(), 2u);
  // A hidden shape, a shape of another kind and a missing one cross nothing.
  EXPECT_TRUE(ShapeIntersectPoints(v, rect, -1).empty());
  // The ellipse would cross the line at x = 40 and x = 60, so the empty answer comes from its
  // kind, not its place.
  EXPECT_TRUE(ShapeIntersectPoints(v, DrawEllipse(v, 50, 50, 10, 5, 1), -1).empty());
  EXPECT_TRUE(ShapeIntersectPoints(v, 99, -1).empty());
}

TEST(ShapeIntersections, SplinesAreFollowedAlongTheirCurve) {
  OpsView o;
  CCadView &v = o.view;
  // The arch begins and ends at y = 0 and climbs past the line at y = 20, so it is crossed once
  // going up and once coming down.
  const CadPoint arch[] = {{0, 0}, {50, 80}, {100, 0}};
  const std::int32_t spline = CreateApiShape(v, kTypeSpline, 1, arch);
  const std::int32_t line = DrawLine(v, 0, 20, 100, 20, 1);
  const std::vector<ShapeIntersection> hits = ShapeIntersectPoints(v, spline, -1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].shape, line);
  for (const ShapeIntersection &h : hits)
    EXPECT_NEAR(h.y, 20, 1e-9);
}

} // namespace
} // namespace plotra
