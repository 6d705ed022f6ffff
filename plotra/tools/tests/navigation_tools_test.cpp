// Pan, net select, net zoom and the realtime zoom through the view's mouse
// handlers, in device points (the mapping changes under the mouse).
#include "platform/gdi/qt/painter_device_context.h"
#include "tools_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::ToolView;

// The absolute value gives a width even for a window whose left edge has the larger coordinate.
double Width(const ViewTransform &t) {
  return std::fabs(t.windowRight - t.windowLeft);
}

// Panning shifts the window under the mouse, so the world point grabbed at the press has to map
// back to the cursor after every single move, not just at the end.
TEST(PanTool, TheWorldPointUnderTheCursorStaysThePressPoint) {
  ToolView v;
  v.view.SetViewMouseTool(plrPan);
  const DevicePoint press{100, 70};
  const CadPoint grabbed = v.view.transform.DeviceToWorld(press);
  v.view.OnLButtonDown(kMkLButton, press);
  for (const DevicePoint p : {DevicePoint{110, 75}, DevicePoint{125, 80}, DevicePoint{130, 90}}) {
    v.view.OnMouseMove(kMkLButton, p);
    EXPECT_EQ(v.view.transform.DeviceToWorld(p), grabbed) << p.x << "," << p.y;
  }
  v.view.OnLButtonUp(0, {130, 90});
  // The whole drag is 30 pixels right and 20 down at one unit per pixel. The left edge goes from 0
  // to -30, and as y grows upwards the top rises from 149 to 169.
  EXPECT_EQ(v.view.transform.windowLeft, -30);
  EXPECT_EQ(v.view.transform.windowTop, 149 + 20);
  EXPECT_EQ(v.view.viewMouseTool, plrSelect);
  EXPECT_EQ(v.view.toolAction, 0);
}

// The release at (-5,300) lies outside the 200 by 150 view. The pan must still end there and the
// tool return to its idle state.
TEST(PanTool, AReleaseOutsideTheViewEndsThePanWithoutEvents) {
  ToolView v;
  v.view.SetViewMouseTool(plrPan);
  v.view.OnLButtonDown(kMkLButton, {50, 50});
  // Cleared after the press so that only events of the release are counted.
  v.sink.events.clear();
  v.view.OnLButtonUp(0, {-5, 300});
  EXPECT_TRUE(v.sink.events.empty());
  EXPECT_EQ(v.view.toolAction, 0);
  EXPECT_EQ(v.view.viewMouseTool, plrSelect);
  EXPECT_EQ(v.tools.PeekToolForMode(plrPan)->state, 0);
}

// The band from (10,10) to (70,50) covers the second box, which spans 60 to 80, only in part, so
// touching is enough. The far shape is selected beforehand and must lose its selection, since
// Shift is not held.
TEST(NetTool, TheBandSelectsTheShapesItMeetsAndReportsItsCorners) {
  ToolView v;
  v.AddRect(20, 20, 40, 40, true);
  v.AddRect(60, 20, 80, 40, true);
  CObjShape *outside = v.AddRect(150, 100, 170, 120, true);
  v.view.drawing.Select(outside);
  v.view.SetViewMouseTool(plrNetSelect);
  v.Down(10, 10);
  v.Drag(50, 30);
  // While dragging the band is drawn over the picture, never into it.
  EXPECT_EQ(v.view.rubberBand.right - v.view.rubberBand.left, 40);
  v.Drag(70, 50);
  v.Up(70, 50);
  // Equal left and right edges mean an empty band; after the release nothing may be left to draw.
  EXPECT_EQ(v.view.rubberBand.right, v.view.rubberBand.left);
  EXPECT_EQ(v.ShapeEvents(),
            (std::vector<std::string>{"ShapeNumberSelected 1 1", "ShapeNumberSelected 1 2",
                                      "WorldRectPos 10 10 70 50"}));
  EXPECT_FALSE(outside->IsSelected());
  EXPECT_EQ(v.view.drawing.Selection().size(), 2u);
  EXPECT_EQ(v.view.viewMouseTool, plrSelect);
  // With Shift the band adds to the selection.
  v.view.drawing.Select(outside);
  // The first band has put the tool back to select, so it has to be chosen again.
  v.view.SetViewMouseTool(plrNetSelect);
  v.Down(55, 10, kMkShift);
  v.Drag(90, 50, kMkShift);
  v.Up(90, 50, kMkShift);
  EXPECT_TRUE(outside->IsSelected());
}

// A band is ignored only while both sides are at most 5 pixels. From (40,40), an end at (45,45)
// does nothing, but (46,41) zooms because it is 6 wide, and so does (40,46) although its width is
// 0.
TEST(NetTool, AZoomBandOfAtMostFiveByFivePixelsIsIgnored) {
  const struct {
    DevicePoint end;
    bool zooms;
  } cases[] = {
      {{45, 45}, false}, {{40, 40}, false}, {{46, 41}, true}, {{40, 46}, true}, {{100, 90}, true}};
  for (const auto &c : cases) {
    ToolView v;
    v.view.SetViewMouseTool(plrNetZoom);
    v.view.OnLButtonDown(kMkLButton, {40, 40});
    v.view.OnMouseMove(kMkLButton, c.end);
    v.view.OnLButtonUp(0, c.end);
    const ViewTransform &t = v.view.transform;
    // The four numbers are the view's starting window, so any edge that differs means that a zoom
    // took place.
    const bool zoomed =
        t.windowLeft != 0 || t.windowRight != 199 || t.windowTop != 149 || t.windowBottom != 0;
    EXPECT_EQ(zoomed, c.zooms) << c.end.x << "," << c.end.y;
    int rects = 0;
    for (const std::string &e : v.sink.events)
      rects += e.rfind("WorldRectPos", 0) == 0 ? 1 : 0;
    EXPECT_EQ(rects, c.zooms ? 1 : 0);
    EXPECT_EQ(v.view.toolAction, 0);
  }
  // The band becomes the window.
  ToolView v;
  v.view.SetViewMouseTool(plrNetZoom);
  v.view.OnLButtonDown(kMkLButton, {40, 40});
  v.view.OnLButtonUp(0, {100, 90});
  // At one unit per pixel the band's left edge is x 40, and its top at device row 40 is 149 - 40 =
  // 109. No move comes before the release, so the release point alone completes the band.
  EXPECT_NEAR(v.view.transform.windowLeft, 40, 1e-6);
  EXPECT_NEAR(v.view.transform.windowTop, 109, 1e-6);
}

// Only the direction of a vertical move counts: 30 pixels down and 1 pixel up are one step each.
// The factors 1.02 and 0.98 are not inverses, so both together leave 0.9996 of the width. The
// centre stays at (99.5, 74.5), the middle of 0 to 199 and 0 to 149.
TEST(ZoomRealtimeTool, EachVerticalMoveZoomsOneStepAboutTheCentre) {
  ToolView v;
  v.view.SetViewMouseTool(plrZoomRealtime);
  const double before = Width(v.view.transform);
  v.view.OnLButtonDown(kMkLButton, {100, 70});
  v.view.OnMouseMove(kMkLButton, {100, 100}); // down: out, whatever the distance
  EXPECT_NEAR(Width(v.view.transform), before * 1.02, 1e-6);
  v.view.OnMouseMove(kMkLButton, {130, 100}); // no vertical change: nothing
  EXPECT_NEAR(Width(v.view.transform), before * 1.02, 1e-6);
  v.view.OnMouseMove(kMkLButton, {130, 99}); // up: in
  EXPECT_NEAR(Width(v.view.transform), before * 1.02 * 0.98, 1e-6);
  const CadPoint centre{(v.view.transform.windowLeft + v.view.transform.windowRight) / 2,
                        (v.view.transform.windowTop + v.view.transform.windowBottom) / 2};
  EXPECT_NEAR(centre.x, 99.5, 1e-6);
  EXPECT_NEAR(centre.y, 74.5, 1e-6);
  v.view.OnLButtonUp(0, {130, 99});
  EXPECT_EQ(v.view.viewMouseTool, plrSelect);
}

// The zoom direction follows the world's y axis and not the screen. With signY 1 the same downward
// drag narrows the window, and the 70 pixels back up widen it by a single step.
TEST(ZoomRealtimeTool, OnAViewWhoseYGrowsDownwardsMovingDownZoomsIn) {
  ToolView v;
  v.view.transform.SetWorldWindow(0, 0, 199, 149, 0);
  ASSERT_EQ(v.view.transform.signY, 1);
  v.view.SetViewMouseTool(plrZoomRealtime);
  const double before = Width(v.view.transform);
  v.view.OnLButtonDown(kMkLButton, {100, 70});
  v.view.OnMouseMove(kMkLButton, {100, 90});
  EXPECT_NEAR(Width(v.view.transform), before * 0.98, 1e-6);
  v.view.OnMouseMove(kMkLButton, {100, 20});
  EXPECT_NEAR(Width(v.view.transform), before * 0.98 * 1.02, 1e-6);
}

TEST(NetTool, TheBandIsDrawnOverTheCachedPictureOnly) {
  ToolView v;
  QImage frame(200, 150, QImage::Format_RGB32);
  const auto paint = [&] {
    platform::gdi::PainterDeviceContext dc(frame);
    v.view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, 200, 150}});
  };
  paint();
  // A deep copy is needed, since the later paints draw into the same frame.
  const QImage blank = frame.copy();
  v.view.SetViewMouseTool(plrNetSelect);
  v.view.OnLButtonDown(kMkLButton, {20, 20});
  v.view.OnMouseMove(kMkLButton, {80, 60});
  paint();
  EXPECT_NE(frame.pixel(20, 20), blank.pixel(20, 20)); // the band's first corner
  EXPECT_EQ(frame.pixel(50, 40), blank.pixel(50, 40)); // inside stays
  EXPECT_EQ(frame.pixel(21, 20), blank.pixel(21, 20)); // every other pixel
  ASSERT_NE(v.view.OffscreenBitmap(), nullptr);
  // The cached bitmap must lack the band even at the corner where the painted frame shows it;
  // otherwise old bands would stay in the picture.
  EXPECT_EQ(v.view.OffscreenBitmap()->pixel(20, 20), blank.pixel(20, 20));
  v.view.OnLButtonUp(0, {80, 60});
  paint();
  EXPECT_EQ(frame, blank);
}

} // namespace
} // namespace plotra
