/*
 * Checks ellipses, circles and arcs by building one with known radii and angles, sending it
 * through handle drags, transforms, hit tests or extent queries, and comparing the result with
 * numbers worked out by hand. Each test has its own ShapeView, because the view carries the axis
 * directions, the drawing flags, the angle mode and the radius callback that change how a shape
 * answers. Flags are set after SetUpView and before the call they are meant to affect. Angles are
 * in radians, counter-clockwise, unless the view's angle mode says degrees.
 */
#include "plotra/document/shape_arc.h"
#include "plotra/document/tool_cursors.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotra {
namespace {

using testing::Canvas;
using testing::Dev;
using testing::SetUpView;

// Writes radii and angles straight into the shape, so nothing reduces or orders them here; a start
// of 7 pi stays as given until Transform runs. r holds the two radii, not a position.
std::unique_ptr<CArcShape> MakeArc(int type, CadPoint c, CadPoint r, double start, double end) {
  auto a = std::make_unique<CArcShape>(c);
  a->SetType(type, false);
  a->radii = r;
  a->start = start;
  a->end = end;
  return a;
}

// The radii go through SetPoint, which applies the rule for circles, so the type has to be set
// first: (5, 9) becomes (5, 5) for a circle and stays (5, 9) for an ellipse.
std::unique_ptr<CEllipseShape> MakeEllipse(int type, CadPoint c, CadPoint r) {
  auto e = std::make_unique<CEllipseShape>(c);
  e->SetType(type, false);
  e->SetPoint(1, r.x, r.y, nullptr);
  return e;
}

TEST(EllipseShape, CircleKeepsEqualRadii) {
  auto c = MakeEllipse(kTypeCircle, {0, 0}, {5, 9});
  EXPECT_EQ(c->GetPoint(1, nullptr), (CadPoint{5, 5}));
  ShapeView view;
  SetUpView(view);
  double rx = 0, ry = 0;
  view.onDrawRadius = [&](double x, double y) { rx = x, ry = y; };
  // The distance from the centre (0, 0) to (3, 4) is 5, and the callback must report the same
  // value for both radii.
  c->MoveHandle(2, {3, 4}, view); // every handle but the centre sets the distance
  EXPECT_EQ(c->radii, (CadPoint{5, 5}));
  EXPECT_EQ(rx, 5);
  EXPECT_EQ(ry, 5);
  c->MoveHandle(5, {7, 7}, view);
  EXPECT_EQ(c->centre, (CadPoint{7, 7}));
}

TEST(EllipseShape, HandlesSetOneRadiusEach) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int handle;
    CadPoint radii;
  };
  // The drag ends 7 right of and 8 below the centre. Handles 1 and 3 take only the vertical
  // distance, 2 and 4 only the horizontal one, and the sign is dropped, so pulling the upper
  // handle below the centre gives 8 and not -8. Handle 6 does not exist and leaves the radii
  // alone.
  const Case cases[] = {{1, {10, 8}}, {3, {10, 8}}, {2, {7, 5}}, {4, {7, 5}}, {6, {10, 5}}};
  for (const Case &c : cases) {
    auto e = MakeEllipse(kTypeEllipse, {50, 50}, {10, 5});
    e->MoveHandle(c.handle, {57, 42}, view);
    EXPECT_EQ(e->radii, c.radii) << c.handle;
  }
  auto e = MakeEllipse(kTypeEllipse, {50, 50}, {10, 5});
  const std::pair<int, CadPoint> handles[] = {
      {1, {50, 55}}, {2, {60, 50}}, {3, {50, 45}}, {4, {40, 50}}, {5, {50, 50}}};
  for (const auto &[h, at] : handles) {
    CadPoint p;
    ASSERT_TRUE(e->GetHandlePoint(h, view, p));
    EXPECT_EQ(p, at) << h;
  }
  ToolCursorIds ids;
  EXPECT_EQ(e->GetHandleCursor(ids, 1), ids.Get(kModeLine));
  EXPECT_EQ(e->GetHandleCursor(ids, 4), ids.Get(kModeTwoPointEllipse));
  EXPECT_EQ(e->GetHandleCursor(ids, 5), ids.Get(kModeFreehand));
}

TEST(EllipseShape, ScalingChangesAnEllipseButNotACircle) {
  ShapeView view;
  SetUpView(view);
  CadMatrix m;
  // An uneven scale about the origin takes the centre (1, 1) to (2, 3) and the radii (4, 5) to (8,
  // 15). A circle keeps its radii, since scaling them by 2 and 3 would break their equality.
  m.Scale(2, 3, 0, 0);
  auto e = MakeEllipse(kTypeEllipse, {1, 1}, {4, 5});
  auto c = MakeEllipse(kTypeCircle, {1, 1}, {4, 4});
  e->Transform(m, view);
  c->Transform(m, view);
  EXPECT_EQ(e->radii, (CadPoint{8, 15}));
  EXPECT_EQ(e->centre, (CadPoint{2, 3}));
  EXPECT_EQ(c->radii, (CadPoint{4, 4}));
  EXPECT_NEAR(e->GetArea(), Pi * 8 * 15, 1e-9);
}

TEST(EllipseShape, FlatEllipseDrawsAHorizontalLine) {
  ShapeView view;
  SetUpView(view, 60, 40);
  // With y growing upwards, world y = 20 on a canvas 40 high is row 40 - 1 - 20 = 19. Both ends of
  // the line are drawn, hence 21 pixels and not 20.
  auto e = MakeEllipse(kTypeEllipse, {30, 20}, {10, 0});
  Canvas canvas(60, 40);
  EXPECT_TRUE(e->Draw(*canvas.dc, canvas.All(), view, false));
  EXPECT_EQ(canvas.InkCount(), 21); // x 20..40 on row 19
  EXPECT_NE(canvas.image.pixel(20, 19), qRgb(255, 255, 255));
  EXPECT_NE(canvas.image.pixel(40, 19), qRgb(255, 255, 255));
}

TEST(ArcShape, RotationTurnsTheAnglesAndScalingTheRadii) {
  ShapeView view;
  SetUpView(view);
  auto a = MakeArc(kTypeArc, {10, 0}, {4, 2}, 0.5, 1.5);
  CadMatrix m;
  // A quarter turn about the origin takes the centre (10, 0) to (0, 10) and adds pi / 2 to both
  // angles. The radii are neither changed nor exchanged.
  view.transform.BuildTransformMatrix(m, ViewTransform::kRotate, 0, 0, 90, 1, 1, 0, 0, 0, 0, 0);
  a->Transform(m, view);
  EXPECT_EQ(a->radii, (CadPoint{4, 2}));
  EXPECT_NEAR(a->start, 0.5 + Pi / 2, 1e-9);
  EXPECT_NEAR(a->end, 1.5 + Pi / 2, 1e-9);
  EXPECT_NEAR(a->centre.x, 0, 1e-9);
  EXPECT_NEAR(a->centre.y, 10, 1e-9);
  // A half turn turns the sweep by pi as well.
  view.transform.BuildTransformMatrix(m, ViewTransform::kRotate, 0, 0, 180, 1, 1, 0, 0, 0, 0, 0);
  a->Transform(m, view);
  EXPECT_NEAR(a->start, 0.5 + 3 * Pi / 2, 1e-9);
  view.transform.BuildTransformMatrix(m, ViewTransform::kScale, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0);
  a->Transform(m, view);
  EXPECT_EQ(a->radii, (CadPoint{8, 6}));
}

TEST(ArcShape, AnglesStayWithinTwoTurnsAndMirrorsTurnTheSweep) {
  ShapeView view;
  SetUpView(view);
  CadMatrix identity;
  // Even an identity transform reduces the angles: 7 pi loses whole turns until it is pi, and -7
  // pi rises to -pi. The sign is kept, so a negative angle stays negative.
  auto a = MakeArc(kTypeArc, {0, 0}, {1, 1}, 7 * Pi, -7 * Pi);
  a->Transform(identity, view);
  EXPECT_NEAR(a->start, Pi, 1e-9);
  EXPECT_NEAR(a->end, -Pi, 1e-9);
  // Angles of more turns than the reduction takes one by one, up to where a
  // turn is below their precision (a DXF file's 8.3e40 degrees): brought
  // within a turn at once, as the remainder of their turns.
  for (const double angle : {403.0, -403.0, 1e9, 1.4544e39, -1e300, 1.7e308}) {
    auto far = MakeArc(kTypeArc, {0, 0}, {1, 1}, angle, -angle);
    far->Transform(identity, view);
    EXPECT_EQ(far->start, std::fmod(angle, 2 * Pi)) << angle;
    EXPECT_EQ(far->end, std::fmod(-angle, 2 * Pi)) << angle;
  }
  // Within them, a turn at a time as before: 60 turns and a half.
  auto many = MakeArc(kTypeArc, {0, 0}, {1, 1}, 121 * Pi, 0);
  many->Transform(identity, view);
  // The expected value is built by the same repeated subtraction, because its rounding can differ
  // from that of fmod and the comparison is exact.
  double turned = 121 * Pi;
  while (turned > 2 * Pi)
    turned -= 2 * Pi;
  EXPECT_EQ(many->start, turned);
  CadMatrix mirrorY;
  mirrorY.Reflect(0);
  // Mirroring negates both angles and also exchanges them: 0.25 to 1.0 becomes -1.0 to -0.25.
  // Without the exchange the arc would cover the rest of the ellipse.
  auto b = MakeArc(kTypeArc, {0, 0}, {1, 1}, 0.25, 1.0);
  b->Transform(mirrorY, view);
  EXPECT_NEAR(b->start, -1.0, 1e-12);
  EXPECT_NEAR(b->end, -0.25, 1e-12);
}

TEST(ArcShape, RadiusHandleWithOrthogonalDrawingMakesACircle) {
  ShapeView view;
  SetUpView(view);
  view.drawOrthogonal = 1;
  CadPoint reported;
  view.onDrawRadius = [&](double rx, double ry) { reported = {rx, ry}; };
  auto a = MakeArc(kTypeArc, {50, 50}, {10, 10}, 0, Pi);
  // Handle 1 reads its point as a pair of radii, and orthogonal drawing uses the larger, here 20.
  // The extra handle adds its point to the radii instead: 20 + 1 and 20 + 5 give 25 for both.
  a->MoveHandle(1, {20, 12}, view);
  EXPECT_EQ(a->radii, (CadPoint{20, 20}));
  EXPECT_EQ(reported, (CadPoint{20, 20}));
  a->MoveHandle(kHandleExtra, {1, 5}, view);
  EXPECT_EQ(a->radii, (CadPoint{25, 25}));
  a->MoveHandle(2, {50, 80}, view); // straight up from the centre
  EXPECT_NEAR(a->start, Pi / 2, 1e-12);
  // The end is still at pi, which is the point (25, 50), so a place close to it is answered with
  // handle 3.
  EXPECT_EQ(a->HandleAtDevicePoint(Dev(view, 30, 52), view, nullptr), 3);
}

TEST(ArcShape, HitTestsCurveSectorAndChord) {
  ShapeView view;
  SetUpView(view, 200, 200);
  struct Case {
    int type;
    CadPoint at;
    bool filled;
    bool hit;
  };
  // Centre (100, 100), radius 40, upper half (0 to pi, counter-clockwise).
  const Case cases[] = {
      {kTypeArc, {100, 140}, false, true},  {kTypeArc, {100, 60}, false, false},
      {kTypeArc, {100, 120}, false, false}, {kTypeArc, {100, 120}, true, false},
      {kTypePie, {100, 120}, true, true},   {kTypePie, {120, 100}, false, true},
      {kTypePie, {100, 80}, true, false},   {kTypeChord, {100, 100}, false, true},
      {kTypeChord, {100, 120}, true, true}, {kTypeChord, {70, 75}, true, false},
  };
  for (const Case &c : cases) {
    auto a = MakeArc(c.type, {100, 100}, {40, 40}, 0, Pi);
    EXPECT_EQ(a->HitTest(c.at, c.filled, view), c.hit)
        << "type " << c.type << " at " << c.at.x << "," << c.at.y << (c.filled ? " filled" : "");
  }
}

TEST(ArcShape, ExtentCoversOnlyTheSweepAndAreasFollowTheType) {
  ShapeView view;
  SetUpView(view, 200, 200);
  auto a = MakeArc(kTypeArc, {100, 100}, {40, 20}, 0, Pi);
  CadRect e;
  a->GetExtent(e, view, false, false, false);
  EXPECT_NEAR(e.left, 60, 1e-9);
  EXPECT_NEAR(e.right, 140, 1e-9);
  EXPECT_NEAR(e.top, 120, 1e-9);
  EXPECT_NEAR(e.bottom, 100, 1e-9);
  // The same arc now reaches down to 100 - 20 = 80, because the flag makes GetExtent ignore the
  // sweep.
  view.drawingInProgress = 1; // while drawing, the full ellipse
  a->GetExtent(e, view, false, false, false);
  EXPECT_NEAR(e.bottom, 80, 1e-9);
  EXPECT_EQ(a->GetArea(), 0);
  a->SetType(kTypePie, false);
  // An open arc has no area. Over a sweep of pi the chord passes through the centre, so pie and
  // chord both cover half the ellipse.
  EXPECT_NEAR(a->GetArea(), Pi * 40 * 20 / 2, 1e-9);
  a->SetType(kTypeChord, false);
  EXPECT_NEAR(a->GetArea(), Pi * 40 * 20 / 2, 1e-6);
}

TEST(ArcShape, PointsInDegreesWhenTheAngleModeSaysSo) {
  ShapeView view;
  SetUpView(view);
  view.transform.angleMode = 1;
  auto a = MakeArc(kTypeArc, {0, 0}, {10, 10}, 0, 0);
  // Point 2 holds the start and end angles. The view has to be passed for its angle mode to count:
  // 45 is stored as pi / 4 and read back as 45.
  a->SetPoint(2, 45, 90, &view);
  EXPECT_NEAR(a->start, Pi / 4, 1e-9);
  const CadPoint deg = a->GetPoint(2, &view);
  EXPECT_NEAR(deg.x, 45, 1e-6);
  EXPECT_NEAR(deg.y, 90, 1e-6);
  EXPECT_EQ(a->PointIndexFromHandle(9), 1);
  EXPECT_EQ(a->GetHandleKind(2), 2);
}

} // namespace
} // namespace plotra
