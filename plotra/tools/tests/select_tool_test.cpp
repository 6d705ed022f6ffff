// The select tool through the view's mouse handlers: picking, adding and
// removing with Shift, moving (free and constrained), dragging handles,
// copying with Control, and glue that holds inside the flow aperture and
// breaks beyond it.
#include "plotra/document/glue.h"
#include "plotra/document/sticky_point.h"
#include "tools_test_support.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::Describe;
using testing::ToolView;

TEST(SelectTool, AClickSelectsAShapeAndAClickOnEmptySpaceDeselects) {
  ToolView v;
  CObjShape *a = v.AddRect(20, 20, 60, 50, true);
  v.Click(40, 35);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(v.ShapeEvents(), (std::vector<std::string>{"ShapeNumberSelected 1 1"}));
  // Shift keeps the selection on empty space, a plain click clears it.
  v.Click(150, 120, kMkShift);
  EXPECT_TRUE(a->IsSelected());
  v.Click(150, 120);
  EXPECT_TRUE(v.view.drawing.Selection().empty());
  EXPECT_EQ(v.view.toolAction, 0);
}

TEST(SelectTool, ShiftAddsAShapeAndTakesASelectedOneAway) {
  ToolView v;
  CObjShape *a = v.AddRect(20, 20, 60, 50, true);
  CObjShape *b = v.AddRect(100, 20, 140, 50, true);
  v.Click(40, 35);
  v.Click(120, 35, kMkShift);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  v.Click(40, 35, kMkShift);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // With ViewKeySelect off Shift is an ordinary click.
  v.view.viewKeySelect = 0;
  v.Click(40, 35, kMkShift);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(v.ShapeEvents(),
            (std::vector<std::string>{"ShapeNumberSelected 1 1", "ShapeNumberSelected 1 2",
                                      "ShapeNumberSelected 1 1"}));
}

TEST(SelectTool, DraggingMovesTheSelectionAsTheMoveModeAllows) {
  const struct {
    std::int16_t mode;
    const char *moved;
  } cases[] = {{0, "1: (40,30) (80,60)"}, {1, "1: (20,30) (60,60)"}, {2, "1: (40,20) (80,50)"}};
  for (const auto &c : cases) {
    ToolView v;
    v.view.drawing.settings.SetViewShapeMoveMode(c.mode);
    CObjShape *a = v.AddRect(20, 20, 60, 50, true);
    v.DragFromTo(40, 35, 60, 45);
    EXPECT_EQ(Describe(*a), c.moved) << c.mode;
    EXPECT_TRUE(a->IsIndexed());
    EXPECT_EQ(v.view.toolAction, 0);
    EXPECT_FALSE(v.window.captured);
    // The index follows: the shape is found where it went.
    const auto *r = static_cast<const CRectShape *>(a);
    const CadPoint inside{(r->p0.x + r->p1.x) / 2, (r->p0.y + r->p1.y) / 2};
    EXPECT_EQ(v.view.FindShapeAtPoint(inside, true), a) << c.mode;
  }
}

TEST(SelectTool, DraggingAHandleOfTheSelectedShapeSizesIt) {
  ToolView v;
  CObjShape *a = v.AddRect(20, 20, 60, 50, true);
  v.Click(40, 35);
  v.DragFromTo(60, 50, 80, 70); // the corner opposite the first
  EXPECT_EQ(Describe(*a), "1: (20,20) (80,70)");
  // Where sizing is forbidden the press on a handle does nothing.
  a->SetAction(kActionShow | kActionFind | kActionMove);
  v.DragFromTo(80, 70, 100, 90);
  EXPECT_EQ(Describe(*a), "1: (20,20) (80,70)");
  EXPECT_EQ(v.window.captures, 2); // the forbidden press captured nothing
}

TEST(SelectTool, ACircleGrabbedAtItsCentreMovesWhenOnlyMovingIsAllowed) {
  ToolView v;
  auto *circle = new CEllipseShape(CadPoint{50, 50});
  circle->radii = CadPoint{20, 20};
  circle->SetType(kTypeCircle, false);
  circle->SetAction(kActionShow | kActionFind | kActionMove);
  v.view.drawing.AddShape(circle, -1, -1, false);
  v.view.drawing.IndexShape(circle, v.view);
  v.view.drawing.Select(circle);
  v.DragFromTo(50, 50, 70, 40);
  EXPECT_EQ(Describe(*circle), "19: c(70,40) r(20,20)");
}

TEST(SelectTool, ControlDraggingCopiesTheSelection) {
  ToolView v;
  CObjShape *a = v.AddRect(20, 20, 60, 50, true);
  v.Click(40, 35);
  v.DragFromTo(40, 35, 60, 35, kMkControl);
  ASSERT_EQ(v.view.drawing.RegisteredCount(), 2u);
  EXPECT_EQ(Describe(*a), "1: (20,20) (60,50)");
  const CObjShape *copy = v.view.drawing.FindShape(2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Describe(*copy), "1: (40,20) (80,50)");
  EXPECT_TRUE(copy->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(v.ShapeEvents(),
            (std::vector<std::string>{"ShapeNumberSelected 1 1", "ShapeNumberSelected 1 1",
                                      "ShapeNumberAdded 1 2", "ShapeNumberSelected 1 2"}));
}

TEST(SelectTool, ShiftDoubleClickDeselectsTheShapeUnderTheMouse) {
  ToolView v;
  CObjShape *a = v.AddRect(20, 20, 60, 50, true);
  v.view.drawing.Select(a);
  v.DoubleClick(40, 35, kMkShift);
  EXPECT_FALSE(a->IsSelected());
}

// A filled box and a horizontal line 40 long starting at x on the height
// of the middle of the box's right side. At x = 60 the line's first end
// (male) is glued to the box's point there (female); elsewhere nothing is
// glued.
struct GluedPair {
  ToolView v;
  CRectShape *box = v.AddRect(20, 20, 60, 50, true);
  CRectShape *line;
  explicit GluedPair(double x = 60) : line(v.AddRect(x, 35, x + 40, 35)) {
    line->SetType(kTypeLine, false);
    box->CreateStickyPoints(&v.view);
    line->CreateStickyPoints(&v.view);
    UpdateStickyPoints(*box, v.view, kGlueMoveNone);
    UpdateStickyPoints(*line, v.view, kGlueMoveNone);
    for (const auto &m : line->StickyPoints()->Male())
      for (const auto &f : box->StickyPoints()->Female())
        if (m->position == f->position && !m->IsGlued()) Glue(*f, *m, v.view);
    v.view.glueQueue.clear();
    v.view.drawing.IndexShape(box, v.view);
    v.view.drawing.IndexShape(line, v.view);
  }
};

TEST(SelectTool, GlueHoldsInsideTheFlowApertureAndBreaksBeyondIt) {
  GluedPair g;
  ASSERT_TRUE(IsGlued(*g.line)) << "the line's end lies on the box's point";
  ToolView &v = g.v;
  v.Click(80, 35);
  ASSERT_TRUE(g.line->IsSelected());
  v.Down(80, 35);
  v.Drag(83, 35);
  v.Drag(85, 37); // 5 pixels from the press: still inside the aperture of 7
  EXPECT_EQ(Describe(*g.line), "3: (60,35) (100,35)");
  EXPECT_TRUE(IsGlued(*g.line));
  v.Drag(90, 45);
  v.Up(90, 45);
  EXPECT_EQ(Describe(*g.line), "3: (70,45) (110,45)");
  EXPECT_FALSE(IsGlued(*g.line));
  EXPECT_FALSE(IsGlued(*g.box));
  std::vector<std::string> unglued;
  for (const std::string &e : v.sink.events)
    if (e.rfind("FlowUnglue", 0) == 0) unglued.push_back(e);
  EXPECT_EQ(unglued.size(), 1u);
  EXPECT_EQ(Describe(*g.box), "1: (20,20) (60,50)");
}

TEST(SelectTool, AMovedShapeSnapsItsConnectionPointOntoOneWithinTheApertureAndGluesThere) {
  GluedPair g(70);
  ASSERT_FALSE(IsGlued(*g.line));
  ToolView &v = g.v;
  v.Click(90, 35);
  ASSERT_TRUE(g.line->IsSelected());
  v.sink.events.clear();
  v.Down(90, 35);
  v.Drag(88, 35); // its first end 8 from the box's point: outside the aperture of 7
  EXPECT_EQ(Describe(*g.line), "3: (68,35) (108,35)");
  v.Drag(84, 35); // 4 from it: pulled onto it
  EXPECT_EQ(Describe(*g.line), "3: (60,35) (100,35)");
  v.Up(84, 35);
  EXPECT_TRUE(IsGlued(*g.line));
  std::vector<std::string> flow;
  for (const std::string &e : v.sink.events)
    if (e.rfind("Flow", 0) == 0) flow.push_back(e);
  // The moving line's first end (its point 0), then the box's point on the
  // middle of its right side (7); the glue names the male side first.
  EXPECT_EQ(flow, (std::vector<std::string>{"FlowSnap 2 0 1 7", "FlowGlue 2 0 1 7"}));
}

TEST(SelectTool, DraggingAVertexWithOrthogonalDrawingKeepsTheNeighbouringSegmentsStraight) {
  const struct {
    std::uint8_t orthogonal;
    const char *expected;
  } cases[] = {
      {1, "5: (10,20) (60,20) (60,60) (90,60)"},
      {0, "5: (10,10) (60,20) (50,60) (90,60)"},
  };
  for (const auto &c : cases) {
    ToolView v;
    auto *poly = new CPolyShape();
    for (const CadPoint &p :
         {CadPoint{10, 10}, CadPoint{50, 10}, CadPoint{50, 60}, CadPoint{90, 60}})
      poly->AppendPoint(p);
    poly->SetType(kTypePolyline, false);
    v.view.drawing.AddShape(poly, -1, -1, false);
    v.view.drawing.IndexShape(poly, v.view);
    v.view.drawOrthogonal = c.orthogonal;
    v.Click(30, 10);
    ASSERT_TRUE(poly->IsSelected());
    v.DragFromTo(50, 10, 60, 20); // the second vertex's handle
    EXPECT_EQ(Describe(*poly), c.expected) << int(c.orthogonal);
  }
}

TEST(SelectTool, AClickFindsAnOutlineWithinThePickAperture) {
  const struct {
    std::int16_t aperture;
    double above; // world units (pixels) above the rectangle's top edge
    bool found;
  } cases[] = {{3, 0, true}, {3, 3, true}, {3, 5, false}, {6, 5, true}, {6, 8, false}};
  for (const auto &c : cases) {
    ToolView v;
    CObjShape *outline = v.AddRect(20, 20, 60, 50);
    v.view.pickAperture = c.aperture;
    v.Click(40, 50 + c.above);
    EXPECT_EQ(outline->IsSelected(), c.found) << c.aperture << " " << c.above;
  }
}

} // namespace
} // namespace plotra
