/*
 * Checks how shapes held by two points, p0 and p1, answer to dragging, hit testing, measuring and
 * drawing; a type code makes the same class a line, rectangle, rounded rectangle or two-point
 * ellipse. A one-point shape follows at the end. SetUpView maps one world unit to one pixel, so
 * distances read the same in both, but y flips: world y is device h-1-y. The view also carries
 * drawing mode, snap and mouse state into MoveHandle, so a test sets these before the call, on a
 * view of its own.
 */
#include "plotra/document/shape_rect.h"
#include "plotra/document/tool_cursors.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotra {
namespace {

using testing::Canvas;
using testing::Dev;
using testing::SetUpView;

// Writes p1 directly instead of dragging a handle, so no view setting can alter it. The points may
// come in either order, which some tests rely on; p2 is left to the caller.
std::unique_ptr<CRectShape> Make(int type, CadPoint a, CadPoint b) {
  auto s = std::make_unique<CRectShape>(a);
  s->SetType(type, false);
  s->p1 = b;
  return s;
}

TEST(RectShape, LineHasTwoHandlesAndTheSecondMovesItsEnd) {
  ShapeView view;
  SetUpView(view);
  auto line = Make(kTypeLine, {10, 10}, {50, 30});
  EXPECT_EQ(line->GetHandleCount(), 2);
  CadPoint h;
  ASSERT_TRUE(line->GetHandlePoint(2, view, h));
  EXPECT_EQ(h, (CadPoint{50, 30}));
  EXPECT_EQ(line->PointIndexFromHandle(2), 1);
  line->MoveHandle(2, {60, 35}, view);
  EXPECT_EQ(line->p1, (CadPoint{60, 35}));
  EXPECT_EQ(line->p0, (CadPoint{10, 10}));
  // The move also leaves the line's new length in the view: from (10, 10) to (60, 35) the sides
  // are 50 and 25.
  EXPECT_DOUBLE_EQ(view.segmentMagnitude, std::hypot(50, 25));
  ToolCursorIds ids;
  for (int handle : {1, 2, 9, 55})
    EXPECT_EQ(line->GetHandleCursor(ids, handle), ids.Get(kModeRoundRectangle)) << handle;
  EXPECT_EQ(line->GetHandleCursor(ids, 99), ids.Get(kModeFreehand));
}

TEST(RectShape, OrthogonalDrawingAlignsALineEndWithTheFixedEnd) {
  ShapeView view;
  SetUpView(view);
  view.drawOrthogonal = 1;
  auto line = Make(kTypeLine, {10, 10}, {20, 20});
  line->MoveHandle(2, {13, 11}, view); // 3 right and 1 up of the fixed end
  EXPECT_EQ(line->p1, (CadPoint{13, 10}));
  // The fixed end is now (13, 10), left by the move before: 1 across and 20 up, so x is taken from
  // it and y stays 30.
  line->MoveHandle(1, {12, 30}, view); // mostly vertical from P1
  EXPECT_EQ(line->p0, (CadPoint{13, 30}));
  // While a snap marker shows, the point is taken as it is.
  view.Settings().snapMarkerShown = 1;
  // Aligned with P0 at (13, 30), this would have become (40, 30).
  line->MoveHandle(2, {40, 41}, view);
  EXPECT_EQ(line->p1, (CadPoint{40, 41}));
}

TEST(RectShape, EachHandleMovesItsCornerOrEdge) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int handle;
    CadPoint p0, p1;
  };
  // Differs from every corner coordinate, so each case shows exactly which of the four numbers a
  // handle writes. Handle 3, for example, takes y into p0 and x into p1.
  const CadPoint to{5, 6};
  const Case cases[] = {
      {1, {5, 6}, {30, 40}},  {2, {10, 6}, {30, 40}}, {3, {10, 6}, {5, 40}},
      {4, {10, 10}, {5, 40}}, {5, {10, 10}, {5, 6}},  {6, {10, 10}, {30, 6}},
      {7, {5, 10}, {30, 6}},  {8, {5, 10}, {30, 40}}, {42, {5, 6}, {30, 40}},
  };
  for (const Case &c : cases) {
    auto r = Make(kTypeRectangle, {10, 10}, {30, 40});
    r->MoveHandle(c.handle, to, view);
    EXPECT_EQ(r->p0, c.p0) << "handle " << c.handle;
    EXPECT_EQ(r->p1, c.p1) << "handle " << c.handle;
  }
  // The two-point ellipse's extra handle grows the box symmetrically.
  auto e = Make(kTypeTwoPointEllipse, {10, 40}, {30, 10});
  // The point acts as an amount here: 2 is added on the left and right, 3 at the top and bottom.
  e->MoveHandle(9, {2, 3}, view);
  EXPECT_EQ(e->p0, (CadPoint{8, 43}));
  EXPECT_EQ(e->p1, (CadPoint{32, 7}));
}

TEST(RectShape, RoundedRectangleCornerHandleNeedsTwentyPixels) {
  ShapeView view;
  SetUpView(view, 200, 100);
  struct Case {
    double right;
    bool present;
  };
  // Both edge pixels count: a right edge at 18 spans 19 columns, one at 19 spans 20.
  for (const Case c : {Case{18, false}, Case{19, true}}) {
    auto r = Make(kTypeRoundRectangle, {0, 80}, {c.right, 40});
    CadPoint h;
    EXPECT_EQ(r->GetHandlePoint(9, view, h), c.present) << c.right;
    if (c.present) {
      EXPECT_EQ(view.transform.WorldToDevice(h), Dev(view, 10, 70)); // 10 pixels below the top
      EXPECT_EQ(r->PointIndexFromHandle(9), 2);
    }
  }
}

TEST(RectShape, CornerSizeStaysWithinZeroAndTheBox) {
  ShapeView view;
  SetUpView(view);
  auto r = Make(kTypeRoundRectangle, {10, 50}, {30, 40});
  r->p2 = {4, 4};
  view.moveDirectionX = 2;
  view.moveDirectionY = 2;
  view.transform.lastMouseDevice = Dev(view, 50, 50);
  r->MoveHandle(9, {100, 100}, view);
  EXPECT_EQ(r->p2, (CadPoint{0, 0}));
  // Starts from the zero size left by the drag before and stops at the box's width and height, 20
  // by 10.
  r->MoveHandle(9, {-100, -100}, view);
  EXPECT_EQ(r->p2, (CadPoint{20, 10}));
  // Transforms leave the corner size alone.
  CadMatrix m;
  m.Scale(2, 3, 0, 0);
  // The box grows to 40 by 30 about the origin, while p2 stays as it was.
  r->Transform(m, view);
  EXPECT_EQ(r->p2, (CadPoint{20, 10}));
  EXPECT_EQ(r->p1, (CadPoint{60, 120}));
}

TEST(RectShape, DrawingNeedsTheInflatedBoxToMeetTheClip) {
  ShapeView view;
  SetUpView(view, 40, 40);
  Canvas canvas(40, 40);
  auto r = Make(kTypeRectangle, {0, 30}, {10, 20}); // device x 0..10
  // A clip starting on the box's last column still draws; one column further on, Draw returns
  // false.
  EXPECT_TRUE(r->Draw(*canvas.dc, DeviceRect{10, 0, 40, 40}, view, false));
  EXPECT_FALSE(r->Draw(*canvas.dc, DeviceRect{11, 0, 40, 40}, view, false));
}

TEST(RectShape, HandleUnderADevicePointByQuarters) {
  ShapeView view;
  SetUpView(view, 200, 100);
  auto r = Make(kTypeRectangle, {0, 99}, {80, 19}); // device box (0,0)-(80,80)
  struct Case {
    int x, y, handle;
  };
  // The outer quarters of the 80-pixel box, 20 pixels each, give the corners and edges; the half
  // between them is the middle. So 5 falls in the first, 40 in the middle and 75 in the last.
  const Case cases[] = {{5, 5, 1},   {40, 5, 2}, {75, 5, 3}, {75, 40, 4}, {75, 75, 5},
                        {40, 75, 6}, {5, 75, 7}, {5, 40, 8}, {40, 40, 9}};
  for (const Case &c : cases)
    EXPECT_EQ(r->HandleAtDevicePoint({c.x, c.y}, view, nullptr), c.handle) << c.x << "," << c.y;
  // Corners given the other way round swap the cells.
  auto flipped = Make(kTypeRectangle, {80, 19}, {0, 99});
  // The top left of the screen is now p1's corner, hence handle 5.
  EXPECT_EQ(flipped->HandleAtDevicePoint({5, 5}, view, nullptr), 5);
  // A line reports the end nearer along its longer side.
  auto line = Make(kTypeLine, {60, 50}, {10, 60});
  // The line is 50 wide and 10 high, so x decides: 20 is nearer p1's 10 than p0's 60.
  EXPECT_EQ(line->HandleAtDevicePoint(Dev(view, 20, 58), view, nullptr), 2);
  EXPECT_EQ(line->HandleAtDevicePoint(Dev(view, 50, 51), view, nullptr), 1);
}

TEST(RectShape, HitTestsByOutlineAndInterior) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int type;
    CadPoint at;
    bool filled;
    bool hit;
  };
  // All on the box (20, 20)-(60, 50).
  const Case cases[] = {
      {kTypeRectangle, {20, 35}, false, true},
      {kTypeRectangle, {22, 35}, false, true},
      {kTypeRectangle, {25, 35}, false, false},
      {kTypeRectangle, {40, 35}, true, true},
      {kTypeRectangle, {16, 35}, false, false},
      {kTypeRectangle, {18, 35}, true, false},
      {kTypeLine, {40, 35}, false, true},
      {kTypeLine, {40, 40}, false, false},
      {kTypeLine, {62, 51}, false, false},
      {kTypeTwoPointEllipse, {40, 50}, false, true},
      {kTypeTwoPointEllipse, {40, 35}, false, false},
      {kTypeTwoPointEllipse, {40, 35}, true, true},
      {kTypeTwoPointEllipse, {21, 21}, true, false},
      {kTypeRoundRectangle, {40, 50}, false, true},
      {kTypeRoundRectangle, {40, 35}, true, true},
      {kTypeRoundRectangle, {40, 35}, false, false},
  };
  for (const Case &c : cases) {
    auto s = Make(c.type, {20, 20}, {60, 50});
    s->p2 = {10, 10};
    // An outline is hit 2 units off but not 4 or 5, while a filled rectangle misses even 2 units
    // outside. The line's case at (62, 51) lies almost on its extension, yet past its end.
    EXPECT_EQ(s->HitTest(c.at, c.filled, view), c.hit)
        << "type " << c.type << " at " << c.at.x << "," << c.at.y << (c.filled ? " filled" : "");
  }
}

TEST(RectShape, AreasLengthsAndExtents) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    int type;
    double area, length;
  };
  // p2 is the full size of the corner ellipse: the four corners together lose a 4 by 3 rectangle
  // and gain an ellipse of radii 2 and 1.5. The line's 50 comes from sides 40 and 30.
  const Case cases[] = {{kTypeRectangle, 40 * 30, 0},
                        {kTypeRoundRectangle, 1200 - 4 * 3 + Pi * 2 * 1.5, 0},
                        {kTypeTwoPointEllipse, Pi * 20 * 15, 0},
                        {kTypeLine, 0, 50}};
  for (const Case &c : cases) {
    auto s = Make(c.type, {40, 10}, {0, 40});
    s->p2 = {4, 3};
    EXPECT_NEAR(s->GetArea(), c.area, 1e-9) << c.type;
    EXPECT_NEAR(s->GetLength(), c.length, 1e-9) << c.type;
    CadRect e;
    s->GetExtent(e, view, false, false, false);
    EXPECT_EQ(e, (CadRect{0, 40, 40, 10})); // left < right, top above bottom
  }
  // A wide pen widens the extent by half its width in pixels.
  auto wide = Make(kTypeRectangle, {40, 10}, {0, 40});
  wide->SetOwnStyle(PackedStyle());
  wide->OwnStyle()->SetPenWidth(5);
  CadRect e;
  wide->GetExtent(e, view, false, true, false);
  // Half of 5 is cut to 2 whole pixels on each side.
  EXPECT_EQ(e, (CadRect{-2, 42, 42, 8}));
}

TEST(PointShape, IsFoundNearItsPixelAndDrawsOnePixel) {
  ShapeView view;
  SetUpView(view, 40, 40);
  CPointShape p(CadPoint{20, 20});
  EXPECT_EQ(p.GetType(), kTypePoint);
  EXPECT_EQ(p.GetHandleCount(), 1);
  EXPECT_TRUE(p.HitTest({22, 21}, false, view));
  EXPECT_FALSE(p.HitTest({24, 20}, false, view));
  p.MoveHandle(1, {5, 6}, view);
  EXPECT_EQ(p.point, (CadPoint{5, 6}));
  // A point has no second handle, so this leaves it in place.
  p.MoveHandle(2, {7, 7}, view);
  EXPECT_EQ(p.point, (CadPoint{5, 6}));
  Canvas canvas(40, 40);
  EXPECT_TRUE(p.Draw(*canvas.dc, canvas.All(), view, false));
  // InkCount replaces the canvas's device context, so the next Draw has to fetch it from the
  // canvas again.
  EXPECT_EQ(canvas.InkCount(), 1);
  // The point now sits at x 5, left of this clip.
  EXPECT_FALSE(p.Draw(*canvas.dc, DeviceRect{10, 0, 40, 40}, view, false));
}

} // namespace
} // namespace plotra
