// The drawing tools driven through the view's mouse handlers: one shape of
// every kind with its tool, checked by type, defining points and events;
// discards, connection points on creation, the persist flag, the text tool's
// guard and the shapes the tools make for the host.
#include "plotra/document/cad_layer.h"
#include "plotra/document/sticky_point.h"
#include "tools_test_support.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::Describe;
using testing::ToolView;

// Builds the events of one undisturbed drawing in firing order. The shape number is always 1
// because the caller draws a single shape in a fresh view, and the selection is reported only
// after DrawEnd.
std::vector<std::string> DrawnEvents(int type, const char *begin, const char *end) {
  return {"DrawBegin " + std::to_string(type) + " " + begin,
          "ShapeNumberAdded " + std::to_string(type) + " 1",
          "DrawEnd " + std::to_string(type) + " " + end,
          "ShapeNumberSelected " + std::to_string(type) + " 1"};
}

// Plays one script per drawing tool and compares the shape's description and the whole event list,
// so a missing, extra or misplaced event fails as well as a wrong point. Coordinates are world
// units, with y growing upwards.
TEST(DrawingTools, EveryToolDrawsItsShapeFromClicks) {
  const struct {
    std::int16_t tool;
    // Each step is a letter and a point: c clicks, m moves with the button up, h presses and
    // holds, M moves with the button held, u releases and d double-clicks. In the freehand script
    // the repeated (12,11) and the release on the last point add no second vertex.
    const char *script;
    // The type code, then the defining points. For the arc, centre (50,50) and a click at (80,70)
    // give radii 30 and 20; (100,50) lies at 0 degrees and (50,90) at 90. The chord's radii are
    // dragged to (20,30), left of and below the centre, and must still come out positive. The
    // picture lists its second corner first.
    const char *shape;
    const char *begin; // DrawBegin's point
    const char *end;   // DrawEnd's point
  } cases[] = {
      {plrRectangle, "c 20 20; m 40 30; m 60 50; c 60 50", "1: (20,20) (60,50)", "20 20", "60 50"},
      {plrRoundRectangle, "c 20 20; m 60 50; c 60 50", "2: (20,20) (60,50) (16,16)", "20 20",
       "60 50"},
      {plrLine, "c 10 10; m 90 40; c 90 40", "3: (10,10) (90,40)", "10 10", "90 40"},
      {plr2PointEllipse, "c 10 10; m 50 30; c 50 30", "4: (10,10) (50,30)", "10 10", "50 30"},
      {plrPolyline, "c 10 10; m 50 10; c 50 10; m 50 60; d 50 60", "5: (10,10) (50,10) (50,60)",
       "10 10", "50 60"},
      {plrPolygon, "c 10 10; m 50 10; c 50 10; m 30 60; d 30 60", "6: (10,10) (50,10) (30,60)",
       "10 10", "30 60"},
      {plrFreehand, "h 10 10; M 12 11; M 12 11; M 15 14; M 20 14; u 20 14",
       "7: (10,10) (12,11) (15,14) (20,14)", "10 10", "20 14"},
      {plrSpline, "c 10 10; m 40 40; c 40 40; m 70 10; d 70 10", "8: (10,10) (40,40) (70,10)",
       "10 10", "70 10"},
      {plrClosedSpline, "c 10 10; m 40 40; c 40 40; m 70 10; d 70 10", "9: (10,10) (40,40) (70,10)",
       "10 10", "70 10"},
      {plr3PointArc, "c 10 10; m 40 40; c 40 40; m 70 10; c 70 10", "10: (10,10) (40,40) (70,10)",
       "10 10", "70 10"},
      {plrText, "c 30 40", "11: (30,40) \"\"", "30 40", "30 40"},
      {plrPicture, "c 20 20; m 60 50; c 60 50", "12: (60,50) (20,20)", "20 20", "60 50"},
      {plrArc, "c 50 50; m 80 70; c 80 70; m 100 50; c 100 50; m 50 90; c 50 90",
       "13: c(50,50) r(30,20) a(0,90)", "50 50", "50 90"},
      {plrPieSlice, "c 50 50; m 80 70; c 80 70; m 50 90; c 50 90; m 0 50; c 0 50",
       "14: c(50,50) r(30,20) a(90,180)", "50 50", "0 50"},
      {plrChord, "c 50 50; m 20 30; c 20 30; m 100 50; c 100 50; m 50 10; c 50 10",
       "15: c(50,50) r(30,20) a(0,270)", "50 50", "50 10"},
      {plrPoint, "c 33 44", "17: (33,44)", "33 44", "33 44"},
      {plrCircle, "c 50 50; m 80 50; c 80 50", "19: c(50,50) r(30,30)", "50 50", "80 50"},
      {plrEllipse, "c 50 50; m 80 50; c 80 50; m 80 70; c 80 70", "20: c(50,50) r(30,20)", "50 50",
       "80 70"},
  };
  for (const auto &c : cases) {
    // A new view for every case keeps shape number 1 valid and lets no tool state leak from one
    // case into the next.
    ToolView v;
    v.view.SetViewMouseTool(c.tool);
    v.Play(c.script);
    SCOPED_TRACE(c.tool);
    ASSERT_EQ(v.view.drawing.RegisteredCount(), 1u);
    const CObjShape *shape = v.view.drawing.FindShape(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Describe(*shape), c.shape);
    std::vector<std::string> expected = DrawnEvents(c.tool, c.begin, c.end);
    // Only the picture tool adds an event, and it must come last, after the selection.
    if (c.tool == plrPicture) expected.push_back("PictureEntry 1");
    EXPECT_EQ(v.ShapeEvents(), expected);
    // The finished shape is the selection, indexed, and the tool is back
    // to select with the mouse released.
    EXPECT_TRUE(shape->IsSelected());
    EXPECT_TRUE(shape->IsIndexed());
    EXPECT_EQ(v.view.viewMouseTool, plrSelect);
    EXPECT_EQ(v.view.toolAction, 0);
    EXPECT_EQ(v.view.drawingInProgress, 0);
    EXPECT_FALSE(v.window.captured);
  }
}

// The reported segment runs from the last fixed vertex to the mouse, and its last two numbers are
// length and angle. From (10,10) to (40,50) the offsets are 30 and 40, so the length is 50 and the
// angle 0.92729522 radians or 53.13010235 degrees. The polyline measures from its second vertex
// (50,10), not from its first, and with no drawing under way both numbers are 0.
TEST(DrawingTools, WorldMouseMoveReportsTheSegmentBeingDrawn) {
  const struct {
    std::int16_t tool;
    std::int16_t angleMode;
    const char *script;
    const char *lastMove; // the segment from the last fixed point to the mouse
  } cases[] = {
      {plrLine, 0, "c 10 10; m 40 50", "WorldMouseMove 0 40 50 50 0.92729522"},
      {plrLine, 1, "c 10 10; m 40 50", "WorldMouseMove 0 40 50 50 53.13010235"},
      {plrPolyline, 0, "c 10 10; m 50 10; c 50 10; m 50 40",
       "WorldMouseMove 0 50 40 30 1.57079633"},
      {plrPolyline, 1, "c 10 10; m 50 10; c 50 10; m 50 40", "WorldMouseMove 0 50 40 30 90"},
      {plrSelect, 0, "m 50 40", "WorldMouseMove 0 50 40 0 0"},
  };
  for (const auto &c : cases) {
    ToolView v;
    // Mode 0 reports radians and mode 1 degrees; it changes the report only, not the drawing.
    v.view.transform.angleMode = c.angleMode;
    v.view.SetViewMouseTool(c.tool);
    v.Play(c.script);
    ASSERT_FALSE(v.sink.events.empty());
    EXPECT_EQ(v.sink.events.back(), c.lastMove) << c.tool << " " << c.angleMode;
  }
}

// The group tool finishes within a single click. Unlike the other drawing tools it reports no
// selection after DrawEnd, which the exact event list pins down.
TEST(DrawingTools, TheGroupToolLeavesAnEmptyGroupOnTheCurrentLayer) {
  ToolView v;
  v.view.drawing.AddLayer("second");
  v.view.SetViewMouseTool(plrGroup);
  v.Click(25, 35);
  const CObjShape *group = v.view.drawing.FindShape(1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Describe(*group), "18: members 0");
  EXPECT_EQ(group->Layer(), v.view.drawing.CurrentLayer());
  EXPECT_EQ(v.ShapeEvents(),
            (std::vector<std::string>{"DrawBegin 18 25 35", "ShapeNumberAdded 18 1",
                                      "DrawEnd 18 25 35"}));
}

// A discarded drawing must leave nothing behind: no registered number, no entry in the layer, no
// selection and no DrawEnd. The picture case moves away and comes back, so the click position
// decides and not the path; the arc case clicks on its centre although the last move was
// elsewhere. A lone double click makes no polyline, and a click without a drag makes no freehand
// line.
TEST(DrawingTools, ASecondClickOnTheFirstOrATooShortLineDiscardsTheShape) {
  const struct {
    std::int16_t tool;
    const char *script;
  } cases[] = {
      {plrRectangle, "c 20 20; c 20 20"},
      {plrPicture, "c 20 20; m 40 40; m 20 20; c 20 20"},
      {plrCircle, "c 20 20; c 20 20"},
      {plrEllipse, "c 20 20; c 20 20"},
      {plrArc, "c 20 20; m 30 30; c 20 20"},
      {plrPolyline, "d 20 20"},
      {plrPolygon, "c 20 20; m 40 40; m 20 20; d 20 20"},
      {plrFreehand, "c 20 20"},
  };
  for (const auto &c : cases) {
    ToolView v;
    v.view.SetViewMouseTool(c.tool);
    v.Play(c.script);
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(v.view.drawing.RegisteredCount(), 0u);
    EXPECT_TRUE(v.view.drawing.CurrentLayer()->Shapes().empty());
    EXPECT_TRUE(v.view.drawing.Selection().empty());
    // DrawBegin may well have been fired, so only DrawEnd is ruled out. An rfind from position 0
    // that answers 0 means that the text starts with the given prefix.
    for (const std::string &e : v.ShapeEvents())
      EXPECT_NE(e.rfind("DrawEnd", 0), 0u) << e;
    EXPECT_EQ(v.view.toolAction, 0);
    EXPECT_EQ(v.view.viewMouseTool, plrSelect);
  }
}

// The same script discards a polygon in the test above, but a polyline counts the double click as
// its second vertex even though it equals the first.
TEST(DrawingTools, APolylineDoubleClickedOnItsFirstVertexKeepsTwoEqualVertices) {
  ToolView v;
  v.view.SetViewMouseTool(plrPolyline);
  v.Play("c 20 20; m 40 40; m 20 20; d 20 20");
  const CObjShape *shape = v.view.drawing.FindShape(1);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(Describe(*shape), "5: (20,20) (20,20)");
}

TEST(DrawingTools, NewShapesGetTheirConnectionPointsOnlyInFlowInitModeOne) {
  for (int mode : {0, 1}) {
    ToolView v;
    v.view.SetFlowInitMode(mode);
    v.view.SetViewMouseTool(plrRectangle);
    v.Play("c 20 20; m 60 50; c 60 50");
    const CObjShape *shape = v.view.drawing.FindShape(1);
    ASSERT_NE(shape, nullptr);
    // HasStickyPoints is asked first because the && then keeps StickyPoints from being
    // dereferenced on a shape without any.
    EXPECT_EQ(shape->HasStickyPoints() && shape->StickyPoints()->Count() > 0, mode == 1);
  }
}

// Two complete lines are drawn without choosing the tool again. Had the tool gone back to select
// after the first, the later clicks would draw nothing and the count would stay at 1.
TEST(DrawingTools, WithThePersistFlagTheToolDrawsAgain) {
  ToolView v;
  v.view.viewPersistMouseTool = 1;
  v.view.SetViewMouseTool(plrLine);
  v.Play("c 10 10; m 50 10; c 50 10; c 10 30; m 50 30; c 50 30");
  EXPECT_EQ(v.view.viewMouseTool, plrLine);
  ASSERT_EQ(v.view.drawing.RegisteredCount(), 2u);
  EXPECT_EQ(Describe(*v.view.drawing.FindShape(2)), "3: (10,30) (50,30)");
}

// The action value 7 lacks the kActionSize bit. It is set once on the layer and once on the view,
// with the other left at its default, so each of the two guards has to stop the click by itself.
TEST(DrawingTools, TheTextToolDoesNothingWhereSizingIsForbidden) {
  for (bool onLayer : {true, false}) {
    ToolView v;
    if (onLayer)
      v.view.drawing.CurrentLayer()->action = 7;
    else
      v.view.cadAction = 7;
    v.view.SetViewMouseTool(plrText);
    v.Click(30, 30);
    EXPECT_EQ(v.view.drawing.RegisteredCount(), 0u);
    EXPECT_TRUE(v.ShapeEvents().empty());
  }
}

// No click or selection comes between placing the text and typing: the finished text has to be
// ready for OnChar at once, and the space and the digit are kept like letters.
TEST(DrawingTools, ATextIsTypedIntoRightAfterItsClick) {
  ToolView v;
  v.view.SetViewMouseTool(plrText);
  v.Click(30, 30);
  for (char32_t ch : std::u32string(U"Hg 7"))
    v.view.OnChar(ch);
  EXPECT_EQ(Describe(*v.view.drawing.FindShape(1)), "11: (30,30) \"Hg 7\"");
}

// Goes through the type codes the way a host would. No tool answers to 16, while 0 yields the
// select tool, whose CreateShape makes nothing; both must end in null.
TEST(DrawingTools, TheToolsMakeEmptyShapesForTheHost) {
  const struct {
    int type;
    bool made;
  } cases[] = {{1, true},  {2, true},  {3, true},  {4, true},  {5, true},   {10, true},
               {11, true}, {12, true}, {13, true}, {15, true}, {16, false}, {17, true},
               {18, true}, {19, true}, {20, true}, {0, false}};
  for (const auto &c : cases) {
    ToolView v;
    const std::int16_t layer = v.view.drawing.AddLayer("target");
    v.view.drawing.SetCurrentLayer(1);
    CDrawTool *tool = v.tools.PeekToolForMode(c.type);
    // PeekToolForMode may answer null for a code without a tool, so the pointer is tested before
    // CreateShape is called.
    CObjShape *shape = tool != nullptr ? tool->CreateShape(v.view, c.type, layer) : nullptr;
    EXPECT_EQ(shape != nullptr, c.made) << c.type;
    if (shape == nullptr) continue;
    EXPECT_EQ(shape->GetType(), c.type);
    // The shape has to land on the layer whose index was passed in.
    EXPECT_EQ(shape->Layer(), v.view.drawing.GetLayer(layer));
    std::string expected = "ShapeNumberAdded " + std::to_string(c.type) + " 1";
    ASSERT_FALSE(v.sink.events.empty());
    EXPECT_EQ(v.sink.events.front(), expected);
    // Host creation fires neither DrawBegin nor DrawEnd. The added event stands alone, except that
    // a picture also asks for its content with PictureEntry.
    EXPECT_EQ(v.sink.events.size(), c.type == kTypePicture ? 2u : 1u);
  }
  // The select and navigation tools make none.
  ToolView v;
  for (int code : {-4, -3, -2, -1, 0})
    EXPECT_EQ(v.tools.PeekToolForMode(code)->CreateShape(v.view, 1, 1), nullptr);
}

// Codes of one family must share a tool object, since the tool tells them apart by the view's
// current code. 16 is a gap within the range, while 21 and -5 lie just outside it.
TEST(DrawingTools, ToolCodesMapToTheirTools) {
  MouseTools tools;
  EXPECT_EQ(tools.GetToolForMode(16), nullptr);
  EXPECT_EQ(tools.GetToolForMode(21), nullptr);
  EXPECT_EQ(tools.GetToolForMode(-5), nullptr);
  EXPECT_EQ(tools.GetToolForMode(1), tools.GetToolForMode(4));
  EXPECT_EQ(tools.GetToolForMode(5), tools.GetToolForMode(10));
  EXPECT_EQ(tools.GetToolForMode(13), tools.GetToolForMode(15));
  EXPECT_EQ(tools.GetToolForMode(19), tools.GetToolForMode(20));
  EXPECT_NE(tools.GetToolForMode(11), tools.GetToolForMode(12));
  // These two codes are expected to leave their tool in a set state as soon as it is handed out,
  // before any press.
  EXPECT_EQ(tools.GetToolForMode(-1)->state, 1);
  EXPECT_EQ(tools.GetToolForMode(-3)->state, 2);
  EXPECT_EQ(&tools.SelectTool(), tools.GetToolForMode(0));
  // Repeated calls must answer the same object, because views that share these tools rely on
  // common state.
  EXPECT_EQ(&ProcessMouseTools(), &ProcessMouseTools());
}

} // namespace
} // namespace plotra

namespace plotra {
namespace {

// Covers two kinds of snapping. With a grid of 10, the drag to (43,37) lands on (40,40). In the
// second view the move to (12,101) marks the line end at (10,100), and the click there takes that
// end, while (60,60) has no end nearby and stays as it is.
TEST(DrawingTools, DraggedPointsSnapToTheGridAndClicksToTheMarkedLineEnd) {
  testing::ToolView v;
  v.view.transform.SetGrid(true, 10, 10, 0);
  v.view.drawing.settings.viewSnapToGrid = 2;
  v.view.SetViewMouseTool(plrRectangle);
  v.Play("c 20 20; m 43 37; c 43 37");
  EXPECT_EQ(testing::Describe(*v.view.drawing.FindShape(1)), "1: (20,20) (40,40)");

  testing::ToolView w;
  w.view.drawing.settings.viewSnapMode = 1;
  CRectShape *line = w.AddRect(10, 100, 90, 100);
  line->SetType(kTypeLine, false);
  // The type was changed after the shape had been added, so it is indexed again as a line before
  // the mouse looks for it.
  w.view.drawing.IndexShape(line, w.view);
  w.view.SetViewMouseTool(plrLine);
  w.Play("m 12 101; c 12 101; m 60 60; c 60 60");
  ASSERT_NE(w.view.drawing.FindShape(2), nullptr);
  EXPECT_EQ(testing::Describe(*w.view.drawing.FindShape(2)), "3: (10,100) (60,60)");
  // DrawBegin must report the snapped point, not the raw click at (12,101).
  EXPECT_EQ(w.ShapeEvents().front(), "DrawBegin 3 10 100");
}

} // namespace
} // namespace plotra
