#include "plotra/document/shape.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/tool_cursors.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::Canvas;
using testing::SetUpView;

TEST(ShapeBase, NewShapeHasNeutralRecord) {
  CObjShape s;
  EXPECT_EQ(s.Number(), -1);
  EXPECT_EQ(s.ParentGroup(), -1);
  EXPECT_EQ(s.Position(), -1);
  EXPECT_EQ(s.Action(), 15);
  EXPECT_EQ(s.FlowAction(), 1);
  EXPECT_EQ(s.OwnStyle(), nullptr);
  EXPECT_FALSE(s.HasStickyPoints());
  EXPECT_FALSE(s.IsIndexed());
  EXPECT_EQ(s.LineHeadStart(), -1);
  EXPECT_EQ(s.LineHeadEnd(), -1);
  EXPECT_EQ(s.GetHandleCount(), 8);
  EXPECT_EQ(s.GetPointCount(), -1);
}

TEST(ShapeBase, SetTypeAndSetFilledFollowTheFilledRules) {
  struct Case {
    int type;
    bool filled;
    std::uint8_t initial;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {kTypeRectangle, true, 0, 0x81}, {kTypeLine, true, 0, 0x03},
      {kTypePoint, true, 0, 0x11},     {kTypeArc, true, 0, 0x0D},
      {kTypePolygon, true, 0, 0x86},   {kTypePolyline, true, 0, 0x05},
      {kTypeGroup, true, 0, 0x92},     {kTypeText, false, 0, 0x0B},
  };
  for (const Case &c : cases) {
    CObjShape s;
    s.SetType(c.type, c.filled);
    EXPECT_EQ(s.FlagByte(), c.expected) << "type " << c.type;
    EXPECT_EQ(s.GetType(), c.type);
    EXPECT_EQ(s.IsFilledOrClosed(), (c.expected & 0xC0) != 0);
  }
  // The second filled bit (from files) counts as filled and SetFilled(0)
  // clears it too; SetFilled(1) on a line clears both bits.
  CObjShape s;
  s.SetFlagByte(0x40 | kTypeRectangle);
  EXPECT_TRUE(s.IsFilledOrClosed());
  s.SetFilled(false);
  EXPECT_EQ(s.FlagByte(), kTypeRectangle);
  s.SetFlagByte(0xC0 | kTypeLine);
  s.SetFilled(true);
  EXPECT_EQ(s.FlagByte(), kTypeLine);
}

TEST(ShapeBase, HandleBoxesReachThreePixelsLeftAndUpButStopShortRightAndDown) {
  ShapeView view;
  SetUpView(view, 200, 100);
  CPointShape p(view.transform.DeviceToWorld(DevicePoint{100, 50}));
  DeviceRect r;
  ASSERT_TRUE(p.GetHandleRect(1, r, view));
  EXPECT_EQ(r, (DeviceRect{97, 47, 103, 53}));
  struct Case {
    DevicePoint at;
    int handle;
  };
  const Case cases[] = {
      {{102, 52}, 1}, {{97, 47}, 1}, {{103, 50}, 0}, {{100, 53}, 0}, {{96, 50}, 0}, {{100, 50}, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(p.HitTestHandle(c.at, 1, view), c.handle) << c.at.x << "," << c.at.y;
}

TEST(ShapeBase, ArcFamilyReportsItsCentreHandleAsTheExtraHandle) {
  ShapeView view;
  SetUpView(view);
  for (int type : {kTypeArc, kTypePie, kTypeChord}) {
    CArcShape arc(CadPoint{50, 50});
    arc.SetType(type, false);
    arc.radii = {20, 20};
    arc.end = 1;
    EXPECT_EQ(arc.HitTestHandle(testing::Dev(view, 50, 50), 1, view), kHandleExtra);
  }
}

TEST(ShapeBase, HandleCursorsBorrowToolModeIds) {
  ToolCursorIds ids;
  CObjShape s;
  const std::pair<int, int> cases[] = {{1, 5}, {3, 5}, {5, 5}, {7, 5},   {55, 5}, {2, 7},
                                       {6, 7}, {4, 9}, {8, 9}, {99, 19}, {9, 19}};
  for (auto [handle, id] : cases)
    EXPECT_EQ(s.GetHandleCursor(ids, handle), id) << handle;
  ids.Set(kModeLine, 42);
  EXPECT_EQ(s.GetHandleCursor(ids, 2), 42);
}

TEST(ShapeBase, DeviceSegmentTest) {
  constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  CObjShape s;
  struct Case {
    DevicePoint a, b, p;
    bool crossing;
    bool hit;
  };
  const Case cases[] = {
      // Outline: within 3 pixels of the segment, inside its span.
      {{0, 0}, {20, 0}, {10, 3}, false, true},
      {{0, 0}, {20, 0}, {10, 4}, false, false},
      {{0, 0}, {20, 0}, {21, 0}, false, false},
      {{5, 0}, {5, 20}, {8, 10}, false, true},
      {{5, 0}, {5, 20}, {9, 10}, false, false},
      {{0, 0}, {20, 20}, {10, 10}, false, true},
      {{20, 20}, {0, 0}, {13, 10}, false, true},
      {{0, 0}, {20, 20}, {15, 8}, false, false},
      {{0, 20}, {40, 0}, {20, 10}, false, true},
      {{0, 20}, {40, 0}, {20, 15}, false, false},
      // Crossing: a ray to the left of the point crosses the segment.
      {{5, 0}, {5, 20}, {10, 10}, true, true},
      {{5, 0}, {5, 20}, {4, 10}, true, false},
      {{5, 0}, {5, 20}, {10, 20}, true, false}, // the lower end is left out
      {{5, 0}, {5, 20}, {10, 0}, true, true},
      // Ends far off a small view sit at the edges of the 32-bit device
      // range (the transform saturates there): spans and margins must not
      // wrap round.
      {{0, 0}, {kMax, 0}, {100, 3}, false, true},
      {{0, 0}, {kMax, 0}, {100, 4}, false, false},
      {{kMin, 50}, {kMax, 50}, {10, 52}, false, true},
      {{kMin, 50}, {kMax, 50}, {10, 54}, false, false},
      {{5, kMin}, {5, kMax}, {8, 0}, false, true},
      {{5, kMin}, {5, kMax}, {9, 0}, false, false},
      {{kMin, kMin}, {kMax, kMax}, {0, 0}, false, true},
      {{kMax, kMax}, {kMin, kMin}, {10, 0}, false, false},
      {{kMin, kMax}, {kMax, kMin}, {2, -3}, false, true},
      {{0, 0}, {kMax, 10}, {kMax, 10}, false, true},
      {{5, kMin}, {5, kMax}, {10, 0}, true, true},
      {{5, kMin}, {5, kMax}, {4, 0}, true, false},
      {{kMin, kMin}, {kMax, kMax}, {10, 0}, true, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(s.HitTestSegment(c.a, c.b, c.p, c.crossing), c.hit)
        << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ") at " << c.p.x << ","
        << c.p.y << (c.crossing ? " crossing" : "");
}

TEST(ShapeBase, ShapesReachingFarBeyondTheDeviceRangeAreHitWhereTheViewShowsThem) {
  constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  CObjShape s;
  // On a view a couple of hundred units wide: a line to x = 1e10 and a
  // circle of radius 1e10 about the view.
  ShapeView view;
  SetUpView(view);
  CRectShape line(CadPoint{10, 50});
  line.p1 = CadPoint{1e10, 50};
  line.SetType(kTypeLine, false);
  EXPECT_TRUE(line.HitTest(CadPoint{100, 51}, false, view));
  EXPECT_FALSE(line.HitTest(CadPoint{100, 56}, false, view));
  CEllipseShape circle(CadPoint{100, 50});
  circle.radii = CadPoint{1e10, 1e10};
  circle.SetType(kTypeCircle, false);
  EXPECT_FALSE(circle.HitTest(CadPoint{100, 50}, false, view)); // far inside the outline
  EXPECT_TRUE(circle.HitTest(CadPoint{100, 50}, true, view));
  EXPECT_TRUE(s.HitTestEllipseDevice(kMin, kMin, kMax, kMax, DevicePoint{0, 0}, true, view));
  EXPECT_FALSE(s.HitTestEllipseDevice(kMin, kMin, kMax, kMax, DevicePoint{0, 0}, false, view));
}

TEST(ShapeBase, ArcBoundsPullInTheSidesTheArcDoesNotReach) {
  CArcShape s;
  s.SetType(kTypeArc, false);
  const DeviceRect full{0, 0, 100, 100}; // centre (50, 50)
  struct Case {
    DevicePoint start, end;
    DeviceRect expected;
  };
  const Case cases[] = {
      // Upper right to upper left: only the top side stays (entry 13).
      {{80, 10}, {20, 10}, {20, 0, 80, 10}},
      // Upper left to upper right round the bottom: only the top is pulled in.
      {{20, 10}, {80, 10}, {0, 10, 100, 100}},
      // Upper right to lower right through the left side keeps left, top and bottom.
      {{90, 40}, {90, 60}, {0, 0, 90, 100}},
      // A short arc inside one quadrant takes the box of its ends.
      {{90, 40}, {80, 10}, {80, 10, 90, 40}},
  };
  for (const Case &c : cases) {
    DeviceRect r = full;
    s.ArcBoundsDevice(r, c.start, c.end, false);
    EXPECT_EQ(r, c.expected) << c.start.x << "," << c.start.y << " -> " << c.end.x << ","
                             << c.end.y;
  }
  // Pie slices and the centre flag take the centre in.
  DeviceRect r = full;
  s.ArcBoundsDevice(r, {90, 40}, {80, 10}, true);
  EXPECT_EQ(r, (DeviceRect{50, 10, 90, 50}));
}

TEST(ShapeBase, WorldArcBoundsNumberQuadrantsAsOnTheScreen) {
  CArcShape s;
  s.SetType(kTypeArc, false);
  // y grows upwards: the world point (80, 90) is in the upper right.
  CadRect r{0, 100, 100, 0};
  s.ArcBoundsWorld(r, {80, 90}, {20, 90}, AxisSigns{1, -1}, false);
  EXPECT_EQ(r, (CadRect{20, 100, 80, 90}));
  // The same arc with y growing downwards lies below the centre.
  CadRect down{0, 0, 100, 100};
  EXPECT_EQ(s.QuadrantWorld({80, 90}, {50, 50}, AxisSigns{1, 1}), 4);
  EXPECT_EQ(s.QuadrantWorldUp({80, 90}, {50, 50}), 1);
  s.ArcBoundsWorld(down, {20, 90}, {80, 90}, AxisSigns{1, 1}, false);
  EXPECT_EQ(down, (CadRect{20, 90, 80, 100}));
}

TEST(ShapeBase, DrawHandlesOnlyWhileTheTrackerIsShown) {
  ShapeView view;
  SetUpView(view, 40, 40);
  CRectShape r(CadPoint{10, 10});
  r.p1 = {30, 30};
  Canvas on(40, 40), off(40, 40);
  r.DrawHandles(*on.dc, 66, view);
  EXPECT_GT(on.InkCount(), 8 * 20);
  view.Settings().viewShowTracker = 0;
  r.DrawHandles(*off.dc, 66, view);
  EXPECT_EQ(off.InkCount(), 0);
}

TEST(ShapeBase, CloneCopiesSharedAttributesButNotState) {
  CRectShape s(CadPoint{1, 2});
  s.SetNumber(7);
  s.SetName("buoy");
  s.SetSelected(true);
  s.SetParentGroup(3);
  s.SetAction(3);
  s.SetPosition(4);
  s.SetLineHeadEnd(2);
  s.SetOwnStyle(PackedStyle());
  s.OwnStyle()->SetPenWidth(5);
  for (bool keep : {false, true}) {
    for (bool style : {false, true}) {
      const auto c = s.Clone(style, keep);
      EXPECT_EQ(c->Number(), keep ? 7 : -1);
      EXPECT_EQ(c->Name(), "buoy");
      EXPECT_EQ(c->GetType(), kTypeRectangle);
      EXPECT_EQ(c->LineHeadEnd(), 2);
      EXPECT_FALSE(c->IsSelected());
      EXPECT_EQ(c->ParentGroup(), -1);
      EXPECT_EQ(c->Action(), 15);
      EXPECT_EQ(c->Position(), -1);
      EXPECT_EQ(c->OwnStyle() != nullptr, style);
      if (style) {
        EXPECT_EQ(c->OwnStyle()->PenWidth(), 5);
      }
      EXPECT_EQ(c->GetPoint(0, nullptr), (CadPoint{1, 2}));
    }
  }
}

TEST(ShapeBase, DirectionAngleIsScreenCounterClockwise) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    CadPoint q;
    double expected;
  };
  const Case cases[] = {{{1, 0}, 0}, {{0, 1}, Pi / 2}, {{-1, 0}, Pi}, {{0, -1}, 3 * Pi / 2}};
  for (const Case &c : cases)
    EXPECT_NEAR(CObjShape::DirectionAngle(view, {0, 0}, c.q), c.expected, 1e-12);
  // With y growing downwards a point of larger y lies lower on the screen.
  view.transform.signY = 1;
  EXPECT_NEAR(CObjShape::DirectionAngle(view, {0, 0}, {0, 1}), 3 * Pi / 2, 1e-12);
}

} // namespace
} // namespace plotra
