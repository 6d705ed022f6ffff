// The view's mouse and keyboard handlers driven with neutral input against
// a recording tool: what reaches the tool, which events fire in which order
// and with which values, the accepted area, snapping, the popup menu, the
// keys, and the event wrappers' rounding and holding.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/tool_menu.h"
#include "view_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numbers>
#include <set>

namespace plotra {
namespace {

using testing::RecordingSink;
using testing::RecordingWindow;
using testing::ShowWorld;

// A tool that records its calls; a press can start a mouse action.
struct FakeTool : CDrawTool {
  // Log appends to both vectors together, so points[i] is where calls[i] happened and
  // points.back() is the place of the latest call of whichever kind.
  std::vector<std::string> calls;
  std::vector<CadPoint> points;
  bool startsAction = false;
  // MouseMove copies these two into the view, which passes them on as the last two numbers of
  // WorldMouseMove.
  double magnitude = 0, angle = 0;
  int idled = 0;

  void Log(const char *name, const CadPoint &p) {
    calls.push_back(name);
    points.push_back(p);
  }
  // The action is set before the view fires WorldMouseDown, which is how that event's third number
  // becomes 1. With startsAction false the view's toolAction is left as it was.
  void ButtonDown(CCadView &view, int, const CadPoint &p) override {
    Log("down", p);
    if (startsAction) view.toolAction = 1;
  }
  void DoubleClick(CCadView &, int, const CadPoint &p) override { Log("dblclk", p); }
  void ButtonUp(CCadView &view, int, const CadPoint &p) override {
    Log("up", p);
    view.toolAction = 0;
  }
  void MouseMove(CCadView &view, int, const CadPoint &p) override {
    Log("move", p);
    view.segmentMagnitude = magnitude;
    view.segmentAngle = angle;
  }
  CObjShape *CreateShape(CCadView &, int, std::int32_t) override { return nullptr; }
  // The count shows how often the view reset the tool, and the state going back to 0 is what the
  // menu test reads.
  void SetIdle() override {
    ++idled;
    state = 0;
  }
};

// One FakeTool stands behind all accepted codes, so its log and its state are shared between
// modes: a reset made through one code is seen through another.
struct FakeTools : MouseToolSet {
  FakeTool tool;
  CDrawTool *GetToolForMode(int code) override { return PeekToolForMode(code); }
  CDrawTool *PeekToolForMode(int code) override {
    // The null result for 16 and for codes outside -4 to 20 plays the mode without a tool.
    return code >= -4 && code <= 20 && code != 16 ? &tool : nullptr;
  }
  CDrawTool &SelectTool() override { return tool; }
};

// A 200 x 100 view ready for input, one world unit per pixel, y up.
struct InputView {
  // The view lives on the heap so that an event handler can destroy it with owned.reset() in the
  // middle of a call. From then on the reference below dangles, and a test may look only at owned
  // and the recorders.
  std::unique_ptr<CCadView> owned = std::make_unique<CCadView>();
  CCadView &view = *owned;
  RecordingWindow window;
  RecordingSink sink;
  FakeTools tools;
  InputView() {
    // With 100 rows and y up, world y is 99 minus device y, so device (20, 30) is world (20, 69).
    // The expected values in these tests rest on this.
    ShowWorld(view, 200, 100);
    view.window = &window;
    view.control = &sink;
    view.tools = &tools;
    // The handlers ignore input while this is 0. Both snaps start switched off, so points reach
    // the tool unchanged until a test turns a snap on.
    view.scaleReady = 1;
    view.drawing.settings.viewSnapToShape = 0;
    view.drawing.settings.viewSnapToGrid = 0;
  }
  // The false given to AddShape keeps the addition from being reported, so the sink stays empty
  // for the test's own events. IndexShape then files the shape by hand, so that a click can find
  // it.
  CObjShape *AddRect(double x0, double y0, double x1, double y1) {
    auto *r = new CRectShape(CadPoint{x0, y0});
    r->p1 = CadPoint{x1, y1};
    view.drawing.AddShape(r, -1, -1, false);
    view.drawing.IndexShape(r, view);
    return r;
  }
  // A line uses the same class as a rectangle and differs in its type. It is indexed a second time
  // because AddRect filed it while it was still a rectangle.
  CObjShape *AddLine(double x0, double y0, double x1, double y1) {
    CObjShape *s = AddRect(x0, y0, x1, y1);
    s->SetType(kTypeLine, false);
    view.drawing.IndexShape(s, view);
    return s;
  }
};

TEST(ViewInput, NothingHappensBeforeTheFirstRenderOrForCodesWithoutATool) {
  // The first row has a usable tool but no scale. The others have the scale but a code FakeTools
  // refuses: the gap at 16 and the first values past either end of the range.
  const struct {
    std::uint8_t scaleReady;
    std::int16_t tool;
  } cases[] = {{0, plrSelect}, {1, 16}, {1, 21}, {1, -5}};
  for (const auto &c : cases) {
    InputView v;
    v.view.scaleReady = c.scaleReady;
    v.view.viewMouseTool = c.tool;
    // All points lie inside the 200 x 100 view, so the accepted area cannot be what keeps the
    // handlers silent.
    v.view.OnLButtonDown(kMkLButton, {10, 10});
    v.view.OnMouseMove(kMkLButton, {12, 10});
    v.view.OnLButtonUp(0, {12, 10});
    v.view.OnLButtonDblClk(0, {12, 10});
    v.view.OnRButtonUp(0, {12, 10});
    EXPECT_TRUE(v.sink.events.empty()) << int(c.scaleReady) << " " << c.tool;
    EXPECT_TRUE(v.tools.tool.calls.empty()) << int(c.scaleReady) << " " << c.tool;
  }
}

TEST(ViewInput, ADoubleClickFiresDownUpClickDblClickAndAnUpWithoutClick) {
  InputView v;
  v.tools.tool.startsAction = true;
  // This is the order in which Windows reports a double click: the second press arrives as a
  // double-click message in place of a second button-down.
  v.view.OnLButtonDown(kMkLButton, {20, 30});
  v.view.OnLButtonUp(0, {20, 30});
  v.view.OnLButtonDblClk(kMkLButton, {20, 30});
  v.view.OnLButtonUp(0, {20, 30});
  // The first event reads button 1, key flags 1, action 1 and the world point, with y = 99 - 30 =
  // 69. The first release brings the one Click; the release that closes the double click fires
  // WorldMouseUp alone.
  EXPECT_EQ(v.sink.events,
            (std::vector<std::string>{"WorldMouseDown 1 1 1 20 69", "WorldMouseUp 1 0 20 69",
                                      "Click 20 69", "DblClick 20 69", "WorldMouseUp 1 0 20 69"}));
  EXPECT_EQ(v.tools.tool.calls, (std::vector<std::string>{"down", "up", "dblclk", "up"}));
  // The flag must be down again once the sequence is over, or it would carry into the next press.
  EXPECT_EQ(v.view.doubleClickPending, 0);
}

TEST(ViewInput, TheAcceptedAreaIncludesTheDeviceRectanglesEdges) {
  // Bounds 1 limits input to the device rectangle, bounds 0 takes it from anywhere. The last pixel
  // of the view is (199, 99), yet x = 200 and y = 100 are accepted because the edges count; 201
  // and 101 are the first values refused.
  const struct {
    std::int16_t bounds;
    DevicePoint at;
    bool accepted;
  } cases[] = {
      {1, {-1, 50}, false},  {1, {0, 50}, true},   {1, {200, 50}, true}, {1, {201, 50}, false},
      {1, {50, 101}, false}, {1, {50, 100}, true}, {0, {-1, 50}, true},  {0, {300, 300}, true},
  };
  for (const auto &c : cases) {
    InputView v;
    v.view.drawing.settings.viewMouseBounds = c.bounds;
    v.view.OnLButtonDown(0, c.at);
    v.view.OnMouseMove(0, c.at);
    // An accepted point gives two calls and two events, one each for the press and the move. A
    // refused one gives none of either.
    EXPECT_EQ(v.tools.tool.calls.size(), c.accepted ? 2u : 0u) << c.at.x << "," << c.at.y;
    EXPECT_EQ(v.sink.events.size(), c.accepted ? 2u : 0u) << c.at.x << "," << c.at.y;
    // A move outside still becomes the last mouse position.
    EXPECT_EQ(v.view.lastMouseDevicePoint, c.at);
  }
}

TEST(ViewInput, WorldMouseMoveIsRoundedToTheViewsPrecisions) {
  InputView v;
  // Two decimals apply to the coordinates and to the segment's magnitude, three to its angle.
  v.view.transform.worldCoordPrecision = 2;
  v.view.transform.worldAnglePrecision = 3;
  // A point a snap put the cursor on is taken as it is, not re-converted.
  const CadPoint snapped{1.234567, 2.345678};
  v.view.transform.lastMouseWorld = snapped;
  // The remembered world point counts only together with the device point it maps to, so the pair
  // is made consistent here and the move is sent to exactly that pixel.
  v.view.transform.lastMouseDevice = v.view.transform.WorldToDevice(snapped);
  v.tools.tool.magnitude = 3.14159;
  v.tools.tool.angle = 0.1234567;
  v.view.OnMouseMove(0, v.view.transform.lastMouseDevice);
  ASSERT_EQ(v.tools.tool.points.size(), 1u);
  // The tool gets the full precision; only the event's numbers are shortened. A fresh conversion
  // of the pixel would have given whole units.
  EXPECT_EQ(v.tools.tool.points[0], snapped);
  // The y value 2.345678 arrives as 2.34, so the surplus digits are cut off; rounding to the
  // nearest would give 2.35.
  EXPECT_EQ(v.sink.events, (std::vector<std::string>{"WorldMouseMove 0 1.23 2.34 3.14 0.123"}));
}

TEST(ViewInput, ARememberedPointThatTheMappingNoLongerPutsThereIsNotUsed) {
  InputView v;
  v.view.transform.lastMouseWorld = CadPoint{0, 0};
  v.view.transform.lastMouseDevice = DevicePoint{0, 0};
  // After this call device (0, 0) stands for world (1000, 1099), and the remembered world (0, 0)
  // maps to some other pixel. The device points still match, so comparing those alone would hand
  // the tool a stale position.
  v.view.transform.SetWorldWindow(1000, 1099, 1199, 1000, 0);
  v.view.OnLButtonDown(0, {0, 0});
  ASSERT_EQ(v.tools.tool.points.size(), 1u);
  EXPECT_EQ(v.tools.tool.points[0], (CadPoint{1000, 1099}));
}

TEST(ViewInput, TheMoveDirectionFollowsTheLastMove) {
  InputView v;
  v.view.OnMouseMove(0, {50, 50});
  v.view.OnMouseMove(0, {40, 60});
  // From (50, 50) to (40, 60) the mouse goes left, which gives 1 in x, and down the screen, which
  // gives 2 in y. An axis without movement gives 0, as the repeated point shows.
  EXPECT_EQ(v.view.moveDirectionX, 1);
  EXPECT_EQ(v.view.moveDirectionY, 2);
  v.view.OnMouseMove(0, {40, 60});
  EXPECT_EQ(v.view.moveDirectionX, 0);
  EXPECT_EQ(v.view.moveDirectionY, 0);
}

TEST(ViewInput, TheRightButtonOpensTheMenuOnlyWithBothSnapsOffAndNoDrawingUnderWay) {
  // Pan with state 1 still opens the menu while polyline with state 1 does not: only a drawing
  // tool at work holds it back. The last three rows start from the first and change one setting
  // each, so each setting is seen to block the menu by itself.
  const struct {
    std::int16_t tool;
    std::int32_t state;
    std::int16_t snapToShape, snapToGrid, menuMode;
    bool menu;
  } cases[] = {
      {plrSelect, 0, 0, 0, 1, true},   {plrPan, 1, 0, 0, 1, true},
      {plrPolyline, 0, 0, 0, 1, true}, {plrPolyline, 1, 0, 0, 1, false},
      {plrSelect, 0, 1, 0, 1, false},  {plrSelect, 0, 0, 1, 1, false},
      {plrSelect, 0, 0, 0, 0, false},
  };
  for (const auto &c : cases) {
    InputView v;
    v.view.viewMouseTool = c.tool;
    v.tools.tool.state = c.state;
    v.view.drawing.settings.viewSnapToShape = c.snapToShape;
    v.view.drawing.settings.viewSnapToGrid = c.snapToGrid;
    v.view.viewMenuMode = c.menuMode;
    // The action follows the tool's state so that the event's third number can be checked with
    // both values.
    v.view.toolAction = std::int16_t(c.state != 0 ? 1 : 0);
    v.view.OnRButtonDown(kMkRButton, {30, 40});
    EXPECT_EQ(v.window.menus.size(), c.menu ? 1u : 0u) << c.tool << " " << c.state;
    // WorldMouseDown comes first, with the action in progress; nothing else
    // fires (no snap finds anything here).
    ASSERT_EQ(v.sink.events.size(), 1u);
    EXPECT_EQ(v.sink.events[0],
              "WorldMouseDown 2 2 " + std::to_string(c.state != 0 ? 1 : 0) + " 30 59");
    // The right button is handled by the view itself and does not reach the tool, whether or not
    // the menu opens.
    EXPECT_TRUE(v.tools.tool.calls.empty());
  }
}

TEST(ViewInput, TheRightButtonSnapsToAShapeHandleElseToTheGrid) {
  InputView v;
  v.view.drawing.settings.viewSnapToShape = 1;
  v.view.drawing.settings.viewSnapToGrid = 1;
  v.view.transform.SetGrid(true, 10, 10, 0);
  v.AddRect(40, 40, 80, 70);
  // Near the corner (40, 40), which is device (40, 59).
  v.view.OnRButtonDown(0, {41, 58});
  ASSERT_EQ(v.sink.events.size(), 2u);
  // The first number names what was snapped to, 1 for a shape and 2 for the grid. (40, 40) is a
  // grid node too, so the 1 shows that the shape is tried first.
  EXPECT_EQ(v.sink.events[1], "WorldMouseSnap 1 40 40");
  // Cursor moves are recorded as offsets: from device (41, 58) to the corner at (40, 59) is (-1,
  // 1).
  EXPECT_EQ(v.window.cursorMoves.back(), (DevicePoint{-1, 1}));
  // Over empty space the grid node (20, 80) is taken.
  v.sink.events.clear();
  // Device (22, 21) is world (22, 78), whose nearest node on the grid of ten is (20, 80).
  v.view.OnRButtonDown(0, {22, 21});
  ASSERT_EQ(v.sink.events.size(), 2u);
  EXPECT_EQ(v.sink.events[1], "WorldMouseSnap 2 20 80");
  // The next left click there gets the node exactly.
  v.view.OnLButtonDown(0, v.view.transform.lastMouseDevice);
  EXPECT_EQ(v.tools.tool.points.back(), (CadPoint{20, 80}));
}

TEST(ViewInput, ARightButtonSnapToAGridNodeFarOffTheViewMovesTheCursorAsFarAsTheRangeGoes) {
  // A close view between two nodes of a coarse grid: the nearest node lies
  // billions of pixels off, at the edge of the 32-bit device range, and the
  // cursor's move towards it stops at that edge instead of wrapping round.
  InputView v;
  v.view.drawing.settings.viewSnapToGrid = 1;
  v.view.transform.SetGrid(true, 1e6, 1e6, 0);
  // The view is 0.002 units wide over 200 pixels, about 100000 pixels to the unit. The 900000
  // units from its left edge to the node at -1000000 are then some 9e10 pixels, while a 32-bit
  // coordinate ends near 2.1e9.
  v.view.transform.SetWorldWindow(-1e5, 1e5 + 0.001, -1e5 + 0.002, 1e5, 0);
  v.view.OnRButtonDown(0, {100, 50});
  ASSERT_EQ(v.sink.events.size(), 2u);
  EXPECT_EQ(v.sink.events[1], "WorldMouseSnap 2 -1000000 1000000");
  EXPECT_EQ(v.view.transform.lastMouseDevice, (DevicePoint{INT32_MIN, INT32_MIN}));
  ASSERT_EQ(v.window.cursorMoves.size(), 1u);
  // The true offset from (100, 50) to the clamped position would be 100 and 50 below INT32_MIN, so
  // the subtraction has to be held at the limit as well.
  EXPECT_EQ(v.window.cursorMoves[0], (DevicePoint{INT32_MIN, INT32_MIN}));
}

TEST(ViewInput, ARightButtonSnapFindsShapesReachingFarBeyondTheViewAndTheirHandles) {
  // Shapes round a close view whose boxes span the whole 32-bit device
  // range: the click hits them and snaps to the handle it is nearest (the
  // round rectangle's rounding handle sits inside its corner, which is off
  // the device range: only that it snaps is checked).
  const double far = 1e10;
  const struct {
    const char *name;
    std::function<CObjShape *(InputView &)> add;
    const char *snap;
  } cases[] = {
      {"line", [&](InputView &v) { return v.AddLine(-far, 50, far, 50); },
       "WorldMouseSnap 1 1e+10 50"},
      {"round rectangle",
       [&](InputView &v) {
         CObjShape *r = v.AddRect(-far, far, far, -far);
         r->SetType(kTypeRoundRectangle, true);
         return r;
       },
       ""},
      {"circle",
       [&](InputView &v) {
         auto *e = new CEllipseShape(CadPoint{100, 50});
         e->SetType(kTypeCircle, true);
         // The centre is at the clicked point itself, so the expected snap is the centre and not
         // the far point on the rim.
         e->SetPoint(1, 100 + far, 50, nullptr);
         v.view.drawing.AddShape(e, -1, -1, false);
         return e;
       },
       "WorldMouseSnap 1 100 50"},
      {"chord",
       [&](InputView &v) {
         // With the centre 1e10 below the click and a radius of 1e10, the top of the arc passes
         // exactly through (100, 50). Both ends are then about 7.65e9 away, nearer than the
         // centre.
         auto *a = new CArcShape(CadPoint{100, 50 - far});
         a->SetType(kTypeChord, true);
         a->radii = CadPoint{far, far};
         a->start = std::numbers::pi / 4;
         a->end = 3 * std::numbers::pi / 4;
         v.view.drawing.AddShape(a, -1, -1, false);
         return a;
       },
       "WorldMouseSnap 1 -7071067712 -2928932138"}, // the end at 135 degrees
  };
  for (const auto &c : cases) {
    InputView v;
    v.view.drawing.settings.viewSnapToShape = 1;
    CObjShape *shape = c.add(v);
    // The circle and the chord were only added, and the round rectangle changed its type after
    // AddRect had filed it, so the index is brought up to date here for all of them.
    v.view.drawing.IndexShape(shape, v.view);
    v.view.OnRButtonDown(0, {100, 49});
    ASSERT_EQ(v.sink.events.size(), 2u) << c.name;
    EXPECT_EQ(v.sink.Names()[1], "WorldMouseSnap") << c.name;
    if (*c.snap != 0) {
      EXPECT_EQ(v.sink.events[1], c.snap) << c.name;
    }
  }
}

TEST(ViewInput, AShapeHitWithoutAHandlePointEndsTheSnapWithoutTheGrid) {
  InputView v;
  v.view.drawing.settings.viewSnapToShape = 1;
  v.view.drawing.settings.viewSnapToGrid = 1;
  v.view.transform.SetGrid(true, 10, 10, 0);
  CObjShape *filled = v.AddRect(40, 40, 80, 70);
  filled->SetFilled(true);
  // The shape was first filed unfilled and is filed again after the change, so that a click on its
  // inside counts as a hit.
  v.view.drawing.IndexShape(filled, v.view);
  v.view.OnRButtonDown(0, {60, 45}); // inside, far from every handle
  // Device (60, 45) is world (60, 54), where the grid would offer (60, 50). No snap event comes,
  // so a shape that was hit shuts out the grid even when it yields no point.
  EXPECT_EQ(v.sink.Names(), (std::vector<std::string>{"WorldMouseDown"}));
}

TEST(ViewInput, TheSnapMarkerFollowsLineEndsAndAClickTakesIt) {
  InputView v;
  v.view.drawing.settings.viewSnapMode = 1;
  v.view.viewMouseTool = plrLine;
  v.AddLine(20, 50, 120, 50);
  // On the line, 3 pixels from its first end.
  v.view.OnMouseMove(0, {23, 49});
  ASSERT_EQ(v.tools.tool.points.size(), 1u);
  EXPECT_EQ(v.tools.tool.points[0], (CadPoint{20, 50}));
  EXPECT_EQ(v.view.drawing.settings.snapMarkerShown, 1);
  // The press one pixel further on still yields the line's end, and taking the point hides the
  // marker.
  v.view.OnLButtonDown(0, {24, 49});
  EXPECT_EQ(v.tools.tool.points.back(), (CadPoint{20, 50}));
  EXPECT_EQ(v.view.drawing.settings.snapMarkerShown, 0);
  // Away from the line the marker hides and the point is the mouse's.
  v.view.OnMouseMove(0, {90, 90});
  EXPECT_EQ(v.tools.tool.points.back(), (CadPoint{90, 9}));
  EXPECT_EQ(v.view.drawing.settings.snapMarkerShown, 0);
}

TEST(ViewInput, ASnapMarkerOnALineEndFarBeyondTheInt32DeviceRangeStaysOffThePicture) {
  // The mouse on a line through the view whose nearer end lies ten billion
  // pixels to the right: the marker goes to that end, at the edge of the
  // 32-bit device range. Its box and its cross must stay there: the picture
  // shows the line alone.
  InputView v;
  v.view.drawing.settings.viewSnapMode = 1;
  v.view.viewMouseTool = plrLine;
  v.AddLine(-2e10, 50, 1e10, 50);
  // Adding and indexing may have asked for redraws; they are dropped so that the one entry checked
  // below comes from the move.
  v.window.invalidated.clear();
  v.view.OnMouseMove(0, {100, 49});
  ASSERT_EQ(v.view.drawing.settings.snapMarkerShown, 1);
  EXPECT_EQ(v.view.drawing.settings.snapMarkerPoint, (CadPoint{1e10, 50}));
  ASSERT_EQ(v.window.invalidated.size(), 1u);
  ASSERT_TRUE(v.window.invalidated[0].has_value());
  // The marker's centre is clamped to device (INT32_MAX, 49) and its box reaches 9 pixels each
  // way. That gives 40 to 58 in y, while in x the right side stops at INT32_MAX instead of
  // wrapping to a negative number.
  EXPECT_EQ(*v.window.invalidated[0], (DeviceRect{INT32_MAX - 9, 40, INT32_MAX, 58}));
  QImage picture(200, 100, QImage::Format_RGB32);
  {
    // The device context lives in a block of its own so that painting on the image has ended
    // before its pixels are read.
    platform::gdi::PainterDeviceContext dc(picture);
    v.view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, 200, 100}});
  }
  int onLine = 0, elsewhere = 0;
  // World y 50 is device row 49. Each of its 200 pixels must be coloured by the line, and a
  // coloured pixel in another row could only come from the marker.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != qRgb(255, 255, 255)) ++(y == 49 ? onLine : elsewhere);
  EXPECT_EQ(onLine, 200);
  EXPECT_EQ(elsewhere, 0) << "the marker's cross crossed the picture";
}

TEST(ViewInput, TheMenuTableHoldsTwentyThreeToolsAndOneSeparator) {
  std::set<int> ids;
  int separators = 0;
  for (const ToolMenuItem &item : kToolMenuItems) {
    if (item.IsSeparator()) {
      ++separators;
      EXPECT_EQ(item.id, 99);
    } else {
      ids.insert(item.id);
    }
  }
  EXPECT_EQ(separators, 1);
  // A set drops duplicates, so 23 means 23 different ids. The codes -4 to 20 are 25 values, less
  // 16 and 18.
  EXPECT_EQ(ids.size(), 23u);
  // Every tool code but the group tool's (and the missing 16).
  for (int code = -4; code <= 20; ++code)
    EXPECT_EQ(ids.count(code), code == 16 || code == 18 ? 0u : 1u) << code;
  EXPECT_EQ(kToolMenuItems[0].caption, "Zoom Realtime");
  EXPECT_EQ(kToolMenuItems[7].caption, "Arc (Three-Point)");
  EXPECT_EQ(kToolMenuItems[23].caption, "Text");
}

TEST(ViewInput, AMenuChoiceEndsTheActionAndSetsTheTool) {
  // Menu ids may come as unsigned 16-bit words: 0xFFFC is 65532, which read as a signed 16-bit
  // number is -4, the same tool as the plain -4 in the next row.
  const struct {
    int id;
    std::int16_t tool;
  } cases[] = {{11, plrText}, {0xFFFC, plrZoomRealtime}, {-4, plrZoomRealtime}, {0, plrSelect}};
  for (const auto &c : cases) {
    InputView v;
    v.view.viewMouseTool = plrNetZoom;
    v.tools.tool.state = 2;
    v.view.drawing.settings.snapMarkerShown = 1;
    v.view.OnToolMenuCommand(c.id);
    EXPECT_EQ(v.view.viewMouseTool, c.tool) << c.id;
    EXPECT_EQ(v.tools.tool.state, 0) << "the net tool is reset";
    // The marker survives a change to a drawing tool, here text, and is hidden for the zoom and
    // select tools.
    EXPECT_EQ(v.view.drawing.settings.snapMarkerShown, IsDrawingToolCode(c.tool) ? 1 : 0);
  }
}

TEST(ViewInput, DeleteRemovesTheSelectionOnlyWhenTheKeyIsOn) {
  for (std::uint8_t on : {0, 1}) {
    InputView v;
    v.view.viewKeyDelete = on;
    CObjShape *a = v.AddRect(10, 10, 20, 20);
    CObjShape *b = v.AddRect(30, 10, 40, 20);
    // The third rectangle is not selected, so it is the one that remains when the key works.
    v.AddRect(50, 10, 60, 20);
    v.view.drawing.Select(a);
    v.view.drawing.Select(b);
    v.view.OnKeyDown(kVkDelete);
    EXPECT_EQ(v.sink.deleted.size(), on ? 2u : 0u);
    EXPECT_EQ(v.view.drawing.RegisteredCount(), on ? 1u : 3u);
    // Delete does not make the window pump messages, unlike Control in the next test.
    EXPECT_EQ(v.window.pumps, 0);
  }
}

TEST(ViewInput, ControlShowsTheCopyCursorWhileTheSelectToolIsIdle) {
  InputView v;
  v.view.OnKeyDown(kVkControl);
  // Slot 11 holds the copy cursor and slot 0 the select tool's. The ids are read from the table,
  // so the test does not depend on their values.
  const std::int16_t copy = v.view.cursors.GetViewMousePointer(11);
  EXPECT_EQ(v.view.cursors.GetCurrentCursor(), copy);
  v.view.OnKeyUp(kVkControl);
  EXPECT_EQ(v.view.cursors.GetCurrentCursor(), v.view.cursors.GetViewMousePointer(0));
  // One pump for the key going down and one for its release.
  EXPECT_EQ(v.window.pumps, 2);
  // Not during an action.
  v.view.toolAction = 1;
  v.view.OnKeyDown(kVkControl);
  EXPECT_NE(v.view.cursors.GetCurrentCursor(), copy);
}

TEST(ViewInput, TheCursorRequestShowsTheSelectOrDrawingCursorAndLeavesTheNavigationOnes) {
  // The select tool's cursor is 13 here, the drawing tools' 15, and 12
  // shows before the request.
  const struct {
    std::int16_t tool;
    std::int16_t shown;
  } cases[] = {{plrSelect, 13},  {plrRectangle, 15}, {plrPolyline, 15},
               {plrEllipse, 15}, {plrPan, 12},       {plrNetZoom, 12}};
  for (const auto &c : cases) {
    InputView v;
    v.view.cursors.SetViewMousePointer(plrSelect, 13);
    // The rectangle's slot serves the other drawing tools as well: polyline and ellipse are
    // expected to show 15 though only this one is set.
    v.view.cursors.SetViewMousePointer(plrRectangle, 15);
    v.view.cursors.SetCursorById(12);
    v.view.viewMouseTool = c.tool;
    v.view.OnSetCursor();
    EXPECT_EQ(v.view.cursors.GetCurrentCursor(), c.shown) << c.tool;
  }
}

TEST(ViewInput, TypingGoesIntoTheOnlySelectedTextWhereSizingIsAllowed) {
  // Layer action 7 lacks the bit 8 that 15 has, and without it typing changes nothing. Backspace
  // removes the last character, Enter is stored as a carriage return with a line feed, and U+00E7
  // becomes its two UTF-8 bytes.
  const struct {
    std::uint8_t layerAction;
    std::u32string typed;
    std::string expected;
  } cases[] = {
      {15, U"ab", "ab"},           {15, U"ab\b", "a"}, {15, U"a\rb", "a\r\nb"},
      {15, U"\u00e7", "\xc3\xa7"}, {7, U"ab", ""},
  };
  for (const auto &c : cases) {
    InputView v;
    v.view.drawing.CurrentLayer()->action = c.layerAction;
    auto *text = new CTextShape(0, CadPoint{20, 20}, "");
    v.view.drawing.AddShape(text, -1, -1, false);
    v.view.drawing.Select(text);
    for (char32_t ch : c.typed)
      v.view.OnChar(ch);
    EXPECT_EQ(text->text, c.expected) << int(c.layerAction);
  }
}

TEST(ViewInput, TheToolSetterEndsADrawingAndIdlesTheTools) {
  InputView v;
  // These lines imitate a rectangle half drawn: the flag is up and the unfinished shape is the
  // selected one, which is how the setter finds what to remove.
  v.view.drawingInProgress = 1;
  v.view.viewMouseTool = plrRectangle;
  CObjShape *drawn = v.AddRect(10, 10, 30, 30);
  v.view.drawing.Select(drawn);
  v.view.SetViewMouseTool(plrPan);
  EXPECT_EQ(v.view.viewMouseTool, plrPan);
  EXPECT_GE(v.tools.tool.idled, 2); // the select tool and the drawing tool
  // The unfinished rectangle, number 1, is deleted and reported, not left in the drawing.
  EXPECT_EQ(v.sink.deleted, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(v.view.actionCancelled, 1);
}

TEST(ViewEvents, AViewWithoutAControlFiresNothingAndHeldEventsKeepTheirOrder) {
  InputView v;
  v.view.control = nullptr;
  // Without a control the call still returns true, so a caller does not take the silence for a
  // failure.
  EXPECT_TRUE(v.view.FireClick(1, 2));
  v.view.control = &v.sink;
  {
    CCadView::HeldEvents outer(v.view);
    v.view.FireDrawBegin(1, 2, 3);
    {
      // Holds nest: the end of the inner one releases nothing while the outer one lasts. Click
      // therefore waits, and all three events come out in the order they were fired.
      CCadView::HeldEvents inner(v.view);
      v.view.FireClick(4, 5);
    }
    EXPECT_TRUE(v.sink.events.empty());
    v.view.FireDrawEnd(1, 6, 7);
  }
  EXPECT_EQ(v.sink.events,
            (std::vector<std::string>{"DrawBegin 1 2 3", "Click 4 5", "DrawEnd 1 6 7"}));
}

TEST(ViewEvents, AHandlerMayDestroyTheViewInTheMiddleOfADeletion) {
  // The view is destroyed during the first, the second and the last of three reports, so the
  // deletion must cope with losing the view at each step, the final one included.
  for (int atEvent : {1, 2, 3}) {
    InputView v;
    for (int i = 0; i < 3; ++i)
      v.view.drawing.Select(v.AddRect(10 + 20 * i, 10, 20 + 20 * i, 20));
    int seen = 0;
    // Counting starts only now, after the shapes were added and selected, so atEvent refers to
    // reports made by the deletion.
    v.sink.onEvent = [&](const std::string &) {
      if (++seen == atEvent) v.owned.reset();
    };
    v.view.OnKeyDown(kVkDelete);
    EXPECT_FALSE(v.owned);
    // The sink outlives the view, so its list can still be read: it holds the reports up to the
    // one that destroyed the view.
    EXPECT_EQ(v.sink.deleted.size(), std::size_t(atEvent)) << "later reports are dropped";
  }
}

TEST(ViewEvents, TheDocumentsReportsReachTheSink) {
  InputView v;
  CObjShape *r = v.AddRect(10, 10, 20, 20);
  // AddShape with its default arguments does report, so this second shape appears in the events
  // while the one from AddRect does not.
  v.view.drawing.AddShape(new CRectShape(CadPoint{1, 1}));
  v.view.drawing.SelectInRect(CadRect{0, 30, 30, 0}, false, v.view);
  v.view.FireFontOpened(3);
  EXPECT_EQ(v.sink.events,
            (std::vector<std::string>{"ShapeNumberAdded 1 2",
                                      "ShapeNumberSelected 1 " + std::to_string(r->Number()),
                                      "FontOpened 3"}));
}

} // namespace
} // namespace plotra
