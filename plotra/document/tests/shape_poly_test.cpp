/*
 * Checks CPolyShape through the kinds it can take: polylines, polygons, freehand paths, open and
 * closed splines, and three-point arcs. Make builds a shape from a type and its vertices, and the
 * tests then edit, measure, draw or hit it. The ShapeView passed along works both ways: it
 * supplies the transform and the drawing state that MoveHandle obeys, and it receives the length
 * and angle of the segment being moved. Tests that change that state in steps depend on the order
 * of their calls.
 */
#include "plotra/document/shape_poly.h"
#include "plotra/document/tool_cursors.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotra {
namespace {

using testing::Canvas;
using testing::Dev;
using testing::SetUpView;

// The type is set before any vertex is appended, so rules that depend on the kind can apply to the
// vertices as they arrive.
std::unique_ptr<CPolyShape> Make(int type, std::initializer_list<CadPoint> points) {
  auto s = std::make_unique<CPolyShape>();
  s->SetType(type, false);
  for (const CadPoint &p : points)
    s->AppendPoint(p);
  return s;
}

TEST(PolyShape, FreehandHasTwoHandlesThatMoveTheWholeShape) {
  ShapeView view;
  SetUpView(view);
  auto f = Make(kTypeFreehand, {{10, 10}, {12, 15}, {20, 18}});
  EXPECT_EQ(f->GetHandleCount(), 2);
  CadPoint h;
  ASSERT_TRUE(f->GetHandlePoint(2, view, h));
  EXPECT_EQ(h, (CadPoint{20, 18}));
  // Handle 2 goes from (20, 18) to (25, 20), and the same step of (5, 2) carries the first vertex
  // from (10, 10) to (15, 12).
  f->MoveHandle(2, {25, 20}, view);
  EXPECT_EQ(f->GetPoint(0, nullptr), (CadPoint{15, 12}));
  EXPECT_EQ(f->GetPoint(2, nullptr), (CadPoint{25, 20}));
  ToolCursorIds ids;
  EXPECT_EQ(f->GetHandleCursor(ids, 1), ids.Get(kModeFreehand));
  EXPECT_EQ(f->HandleAtDevicePoint(Dev(view, 24, 19), view, nullptr), 2);
}

TEST(PolyShape, SplineSamplesTwentyOnePointsPerSegment) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int type;
    std::size_t vertices;
    std::size_t points;
  };
  // A step of 0.05 gives 21 samples for t from 0 to 1, both ends included. An open spline has one
  // segment fewer than vertices, a closed one as many: 3 vertices give 2 * 21 = 42 or 3 * 21 = 63.
  // With one or two vertices the count is just that of the vertices.
  const Case cases[] = {{kTypeSpline, 3, 42}, {kTypeClosedSpline, 3, 63},
                        {kTypeSpline, 5, 84}, {kTypeClosedSpline, 5, 105},
                        {kTypeSpline, 2, 2},  {kTypeSpline, 1, 1}};
  const CadPoint all[] = {{10, 10}, {40, 60}, {80, 20}, {120, 70}, {150, 30}};
  for (const Case &c : cases) {
    auto s = Make(c.type, {});
    for (std::size_t i = 0; i < c.vertices; ++i)
      s->AppendPoint(all[i]);
    std::vector<DevicePoint> device, out;
    for (const CadPoint &p : s->Vertices())
      device.push_back(view.transform.WorldToDevice(p));
    EXPECT_EQ(s->BuildSplinePoints(0.05, 0.5, device, out), c.points)
        << c.type << " with " << c.vertices;
    // The curve passes through every vertex.
    for (const DevicePoint &v : device)
      EXPECT_NE(std::find(out.begin(), out.end(), v), out.end());
  }
}

TEST(PolyShape, SplineFollowsTheCardinalFormula) {
  ShapeView view;
  SetUpView(view);
  auto s = Make(kTypeSpline, {{0, 0}, {10, 20}, {30, 0}});
  CadRect box;
  std::vector<CadPoint> pts;
  // Two steps give three samples per segment, at t = 0, 0.5 and 1, so two segments make six
  // points. Index 1 is the middle of the first segment and index 2 its end.
  s->SampleSpline(2, 0.5, box, &pts, view.transform.Signs());
  ASSERT_EQ(pts.size(), 6u);
  // Midpoint of the first segment (P0 = P1 = (0,0), P2 = (10,20), P3 = (30,0)):
  // weights at t = 0.5: -0.0625, 0.5625 + ..., computed by hand.
  const double t = 0.5, s5 = 0.5;
  // The weights come to b2 = 0.25 + 0.5 - 0.1875 = 0.5625 and b3 = -0.125 + 0.0625 = -0.0625,
  // which puts the midpoint at (3.75, 11.25). The other two weights drop out because their points
  // are the origin.
  const double b2 = s5 * t + (3 - 2 * s5) * t * t + (s5 - 2) * t * t * t;
  const double b3 = -s5 * t * t + s5 * t * t * t;
  EXPECT_NEAR(pts[1].x, b2 * 10 + b3 * 30, 1e-12);
  EXPECT_NEAR(pts[1].y, b2 * 20 + b3 * 0, 1e-12);
  EXPECT_EQ(pts[2], (CadPoint{10, 20}));
  EXPECT_DOUBLE_EQ(box.left, 0);
  EXPECT_DOUBLE_EQ(box.right, 30);
  // Only a lower bound, since the curve may rise above its highest vertex.
  EXPECT_GE(box.top, 20);
}

TEST(PolyShape, ThreePointArc) {
  ShapeView view;
  SetUpView(view, 200, 200);
  // Collinear vertices draw the chord from the first to the last vertex.
  auto line = Make(kTypeThreePointArc, {{10, 10}, {50, 50}, {90, 90}});
  Canvas straight(200, 200);
  EXPECT_TRUE(line->Draw(*straight.dc, straight.All(), view, false));
  // The diagonal from 10 to 90 inks one pixel per column, without the last one.
  EXPECT_EQ(straight.InkCount(), 80);
  // The third vertex never sits on the first.
  auto arc = Make(kTypeThreePointArc, {{10, 10}, {50, 50}, {10, 10}});
  // A third vertex equal to the first is nudged by 2e-7 in both directions.
  EXPECT_EQ(arc->GetPoint(2, nullptr), (CadPoint{10 + 2e-7, 10 + 2e-7}));
  EXPECT_FALSE(arc->SetPoint(3, 1, 1, nullptr));
  EXPECT_TRUE(arc->SetPoint(2, 90, 10, nullptr));
  // (10,10), (50,50), (90,10): centre (50,10), radius 40, drawn through the top.
  CadPoint centre, radii;
  CadRect box;
  EXPECT_EQ(arc->GetArcCircleWorld(view, centre, radii, box), 2);
  EXPECT_NEAR(centre.x, 50, 1e-9);
  EXPECT_NEAR(centre.y, 10, 1e-9);
  EXPECT_NEAR(radii.x, 40, 1e-9);
  CadRect extent;
  arc->GetExtent(extent, view, false, false, false);
  EXPECT_NEAR(extent.left, 10, 1e-6);
  EXPECT_NEAR(extent.right, 90, 1e-6);
  EXPECT_NEAR(extent.top, 50, 1e-6);
  // The bottom is 10 and not -30: the extent covers the drawn upper half, not the full circle.
  EXPECT_NEAR(extent.bottom, 10, 1e-6);
  EXPECT_TRUE(arc->HitTest({50, 50}, false, view));
  EXPECT_TRUE(arc->HitTest({50 + 40 * std::cos(1), 10 + 40 * std::sin(1)}, false, view));
  EXPECT_FALSE(arc->HitTest({50, 30}, false, view));
  EXPECT_FALSE(arc->HitTest({50, -30}, false, view)); // the other half of the circle
}

TEST(PolyShape, PointsAreSetAppendedInsertedAndDeleted) {
  auto p = Make(kTypePolyline, {{0, 0}, {10, 0}});
  // Inserting needs the index of an existing vertex, whereas SetPoint with an index outside the
  // list appends.
  EXPECT_FALSE(p->InsertPoint(2, 5, 5));      // index equal to the count
  EXPECT_TRUE(p->SetPoint(2, 5, 5, nullptr)); // appends
  EXPECT_EQ(p->GetPointCount(), 3);
  EXPECT_TRUE(p->SetPoint(-1, 7, 7, nullptr)); // appends too
  EXPECT_EQ(p->GetPoint(3, nullptr), (CadPoint{7, 7}));
  EXPECT_TRUE(p->InsertPoint(0, -5, 0));
  EXPECT_EQ(p->GetPoint(0, nullptr), (CadPoint{-5, 0}));
  EXPECT_EQ(p->GetPoint(1, nullptr), (CadPoint{0, 0}));
  EXPECT_TRUE(p->DeletePoint(0));
  // Four vertices are left at this point, so 4 is one past the last index.
  EXPECT_FALSE(p->DeletePoint(4));
  EXPECT_FALSE(p->DeletePoint(-1));
  EXPECT_EQ(p->GetPoint(9, nullptr), (CadPoint{}));
}

TEST(PolyShape, LengthLeavesOutTheClosingEdgeAndAreaCountsIt) {
  auto poly = Make(kTypePolygon, {{0, 0}, {30, 0}, {30, 40}});
  // The two drawn edges add up to 30 + 40; the closing edge of 50 is not counted. The area does
  // need it: 30 * 40 / 2 = 600.
  EXPECT_DOUBLE_EQ(poly->GetLength(), 70);
  EXPECT_DOUBLE_EQ(poly->GetArea(), 600);
  // A square far from the origin: its position must not affect the area.
  auto far = Make(kTypePolygon, {{1000, 1000}, {1000, 1010}, {1010, 1010}, {1010, 1000}});
  EXPECT_DOUBLE_EQ(far->GetArea(), 100);
  auto open = Make(kTypePolyline, {{0, 0}, {30, 0}, {30, 40}});
  EXPECT_DOUBLE_EQ(open->GetArea(), 0);
  EXPECT_DOUBLE_EQ(Make(kTypePolygon, {{0, 0}, {1, 1}})->GetArea(), 0);
}

TEST(PolyShape, HitTestsEdgesAndInterior) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int type;
    CadPoint at;
    bool filled;
    bool hit;
  };
  // Vertices (20,20), (80,20), (80,60), (20,60): a square open on the left
  // for the polyline, closed for the polygon.
  const Case cases[] = {
      {kTypePolyline, {50, 21}, false, true},    {kTypePolyline, {21, 40}, false, false},
      {kTypePolygon, {21, 40}, false, true},     {kTypePolygon, {50, 40}, false, false},
      {kTypePolygon, {50, 40}, true, true},      {kTypePolygon, {10, 40}, true, false},
      {kTypeClosedSpline, {50, 40}, true, true}, {kTypeSpline, {50, 40}, false, false},
  };
  for (const Case &c : cases) {
    auto s = Make(c.type, {{20, 20}, {80, 20}, {80, 60}, {20, 60}});
    EXPECT_EQ(s->HitTest(c.at, c.filled, view), c.hit)
        << "type " << c.type << " at " << c.at.x << "," << c.at.y << (c.filled ? " filled" : "");
  }
}

TEST(PolyShape, MovingAVertexReportsTheSegmentAndAlignsWhenOrthogonal) {
  ShapeView view;
  SetUpView(view);
  auto p = Make(kTypePolyline, {{0, 0}, {10, 0}, {10, 10}});
  // Length and angle are taken from the previous vertex: from (10, 0) to (13, 4) is a step of (3,
  // 4), hence length 5.
  p->MoveHandle(3, {13, 4}, view);
  EXPECT_EQ(p->GetPoint(2, nullptr), (CadPoint{13, 4}));
  EXPECT_DOUBLE_EQ(view.segmentMagnitude, 5);
  EXPECT_NEAR(view.segmentAngle, std::atan2(4, 3), 1e-12);
  view.transform.angleMode = 1;
  p->MoveHandle(3, {20, 10}, view); // a diagonal: whole degrees
  EXPECT_DOUBLE_EQ(view.segmentAngle, 45);
  view.drawOrthogonal = 1;
  view.drawingInProgress = 1;
  // The step from (10, 0) is (2, 30), closer to vertical, so x snaps back to 10 and y follows the
  // pointer.
  p->MoveHandle(3, {12, 30}, view);
  EXPECT_EQ(p->GetPoint(2, nullptr), (CadPoint{10, 30}));
  // Outside drawing, the grab record decides which neighbours follow.
  view.drawingInProgress = 0;
  view.orthoEdit = {true, 1, false, 0};
  // The previous vertex takes the new y of 3 and keeps its x, so the edge between them stays
  // horizontal.
  p->MoveHandle(2, {15, 3}, view);
  EXPECT_EQ(p->GetPoint(0, nullptr), (CadPoint{0, 3}));
  EXPECT_EQ(p->GetPoint(1, nullptr), (CadPoint{15, 3}));
}

TEST(PolyShape, TransformAndMove) {
  ShapeView view;
  SetUpView(view);
  auto p = Make(kTypePolygon, {{1, 0}, {2, 0}});
  CadMatrix m;
  // A quarter turn about the origin takes (1, 0) to (0, 1) and (2, 0) to (0, 2); the move by (5,
  // 5) then puts the second vertex at (5, 7).
  m.Rotate(90, 0, 0);
  p->Transform(m, view);
  EXPECT_NEAR(p->GetPoint(0, nullptr).x, 0, 1e-9);
  EXPECT_NEAR(p->GetPoint(0, nullptr).y, 1, 1e-9);
  p->MoveBy({5, 5});
  EXPECT_NEAR(p->GetPoint(1, nullptr).x, 5, 1e-9);
  EXPECT_NEAR(p->GetPoint(1, nullptr).y, 7, 1e-9);
}

} // namespace
} // namespace plotra
