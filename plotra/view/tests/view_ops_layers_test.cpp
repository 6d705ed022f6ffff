// Layers, the selection, groups and action flags as the host changes them.
#include "plotra/document/cad_buf.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_picture.h"
#include "view_ops_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotra {
namespace {

using testing::OpsView;

// Gives the shape numbers in the layer's own list order, so comparing the result with a vector
// checks both which shapes are on the layer and how they are stacked.
std::vector<std::int32_t> Numbers(const CadLayer &layer) {
  std::vector<std::int32_t> out;
  for (const CObjShape *s : layer.Shapes())
    out.push_back(s->Number());
  return out;
}

// Indexes count from 0, and a new view already has the buffer layer at 0 and "Layer 1" at 1, so
// the first layer opened here gets 2. The steps build on one another: each index and count below
// depends on the calls before it.
TEST(LayerOperations, TheLayerList) {
  OpsView o;
  CCadView &v = o.view;
  EXPECT_EQ(GetLayerNames(v), "Buffer Layer,Layer 1,");
  EXPECT_EQ(LayerOpen(v, "A"), 2);
  // A name need not be unique. Opening "A" again adds a second layer at 3 and makes it current,
  // rather than returning the one at 2.
  EXPECT_EQ(LayerOpen(v, "A"), 3);
  EXPECT_EQ(v.drawing.CurrentLayerIndex(), 3);
  // With two layers named "A" the lowest index wins, and the search is not a plain query: it also
  // makes the found layer current, here changing it from 3 to 2.
  EXPECT_EQ(LayerFindByName(v, "A"), 2);
  EXPECT_EQ(v.drawing.CurrentLayerIndex(), 2);
  // Names are matched by case, and a miss answers -1.
  EXPECT_EQ(LayerFindByName(v, "a"), -1);
  SetLayerName(v, 3, "Soundings");
  SetLayerNotes(v, 3, "line 12");
  EXPECT_EQ(GetLayerName(v, 3), "Soundings");
  EXPECT_EQ(GetLayerNotes(v, 3), "line 12");
  EXPECT_EQ(GetLayerNames(v), "Buffer Layer,Layer 1,A,Soundings,");
  // Four layers fill indexes 0 to 3, so 4 is the first index past the end, and the getter gives no
  // name for it.
  EXPECT_FALSE(GetLayerName(v, 4));
  // The buffer layer cannot be closed even though it exists; index 4 is refused because there is
  // no such layer. Both refusals leave the count at 4.
  EXPECT_FALSE(LayerClose(v, 0));
  EXPECT_FALSE(LayerClose(v, 4));
  EXPECT_EQ(v.drawing.LayerCount(), 4);
  DrawPoint(v, 1, 1, 3);
  // A shape on the buffer layer counts towards the drawing's total: one here and one on layer 3
  // make 2.
  DrawPoint(v, 2, 2, 0);
  EXPECT_EQ(GetLayerShapeCount(v, 3), 1);
  EXPECT_EQ(GetLayerShapeCount(v, 1), 0);
  // A missing layer answers -1, which keeps it apart from an empty layer's 0.
  EXPECT_EQ(GetLayerShapeCount(v, 9), -1);
  EXPECT_EQ(GetCadShapeCount(v), 2);
  // Closing a layer deletes its shapes with it: the total falls from 2 to 1, and what is left is
  // the point on the buffer layer.
  EXPECT_TRUE(LayerClose(v, 3));
  EXPECT_EQ(GetCadShapeCount(v), 1);
  EXPECT_EQ(GetLayerNames(v), "Buffer Layer,Layer 1,A,");
}

TEST(LayerOperations, LayerCopyIntoAMissingLayerOpensLayerN) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = DrawRectangle(v, 0, 0, 10, 10, 1);
  DrawLine(v, 0, 0, 5, 5, 1);
  o.sink.events.clear();
  // A layer cannot be copied onto itself, and a source that does not exist is refused even when
  // the target does.
  EXPECT_FALSE(LayerCopy(v, 1, 1));
  EXPECT_FALSE(LayerCopy(v, 5, 1));
  // The number asked for is not kept. With layers 0 and 1 present the new layer is appended at 2,
  // takes its default name from that index, and becomes current.
  ASSERT_TRUE(LayerCopy(v, 1, 42));
  ASSERT_EQ(v.drawing.LayerCount(), 3);
  const CadLayer &copy = *v.drawing.GetLayer(2);
  EXPECT_EQ(copy.name, "Layer 2");
  EXPECT_EQ(v.drawing.CurrentLayerIndex(), 2);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_NE(copy.Shapes()[0]->Number(), a);
  EXPECT_TRUE(copy.Shapes()[0]->IsIndexed());
  EXPECT_EQ(o.sink.events.size(), 2u); // ShapeNumberAdded for each copy
  // Onto an existing layer: its shapes go, the copies come.
  const std::int32_t old = DrawPoint(v, 3, 3, 2);
  // The source is renamed so the next copy can show that an existing target takes over the
  // source's name as well as its shapes.
  v.drawing.GetLayer(1)->name = "Source";
  ASSERT_TRUE(LayerCopy(v, 1, 2));
  EXPECT_EQ(v.drawing.FindShape(old), nullptr);
  // The target held three shapes, the two earlier copies and the point. Two remain, so the new
  // copies replace the old contents and are not added to them.
  EXPECT_EQ(v.drawing.GetLayer(2)->Count(), 2);
  EXPECT_EQ(v.drawing.GetLayer(2)->name, "Source");
}

// Bit 0 of the flags is the one that shows a layer. 14 is binary 1110 and clears it, which drops
// the selection and the glue; 13 is 1101, leaves it set, and both stay. 16 does not fit in four
// bits and is ignored, so the layer keeps the 15 it started with.
TEST(LayerOperations, LayerActionFlags) {
  const struct {
    const char *name;
    int flags;
    int expectedFlags;
    bool deselected;
  } cases[] = {
      {"hidden", 14, 14, true},
      {"shown", 13, 13, false},
      {"out of range on a shown layer", 16, 15, false},
  };
  for (const auto &c : cases) {
    OpsView o;
    CCadView &v = o.view;
    v.SetFlowInitMode(1);
    const std::int32_t rect = DrawRectangle(v, 0, 0, 10, 10, 1);
    const std::int32_t line = DrawLine(v, 20, 20, 30, 30, 1);
    // Asserted, not just expected: without a glue in place, the later check that it was released
    // would pass for the wrong reason.
    ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 0));
    ShapeSelect(v, rect, false);
    SetLayerAction(v, 1, c.flags);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetLayerAction(v, 1), c.expectedFlags);
    EXPECT_EQ(GetShapeSelectCount(v), c.deselected ? 0 : 1);
    EXPECT_EQ(ShapeFlowIsGlued(v, rect), !c.deselected);
  }
  // A hidden layer given flags out of range stays hidden and still lets
  // its shapes go.
  OpsView o;
  const std::int32_t rect = DrawRectangle(o.view, 0, 0, 10, 10, 1);
  SetLayerAction(o.view, 1, 14);
  ShapeSelect(o.view, rect, false);
  SetLayerAction(o.view, 1, 16);
  EXPECT_EQ(GetLayerAction(o.view, 1), 14);
  EXPECT_EQ(GetShapeSelectCount(o.view), 0);
  EXPECT_EQ(GetLayerAction(o.view, 7), -1);
  SetLayerActionFlow(o.view, 1, 0);
  EXPECT_EQ(GetLayerActionFlow(o.view, 1), 0);
  // A missing layer answers 0 here, the same as a layer whose flow flags were set to 0. Only
  // GetLayerAction, with its -1, tells the two apart.
  EXPECT_EQ(GetLayerActionFlow(o.view, 7), 0);
}

TEST(LayerOperations, LayerTransformKeepsTheGlueAndTakesTheAngleInAngleModeUnits) {
  // Mode 0 takes the angle in radians and mode 1 in degrees, so both rounds ask for the same
  // quarter turn and must end at the same coordinates.
  for (int angleMode : {0, 1}) {
    OpsView o;
    CCadView &v = o.view;
    v.transform.angleMode = std::int16_t(angleMode);
    v.SetFlowInitMode(1);
    const std::int32_t rect = DrawRectangle(v, 10, 10, 30, 30, 1);
    const std::int32_t line = DrawLine(v, 50, 50, 80, 50, 1);
    // This line lies on a layer of its own, so the rotation of layer 1 is also tested on a glue
    // that reaches across layers.
    const std::int32_t elsewhere = DrawLine(v, 100, 100, 120, 100, LayerOpen(v, "B"));
    ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 8, line, 0));      // (30, 30)
    ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 0, elsewhere, 0)); // (10, 10)
    LayerRotate(v, 1, angleMode == 1 ? 90 : Pi / 2, 10, 10);
    SCOPED_TRACE(angleMode);
    // A quarter turn about (10, 10): (30, 30) goes to (-10, 30).
    EXPECT_NEAR(ShapePointGetX(v, rect, 1), -10, 1e-9);
    EXPECT_NEAR(ShapePointGetY(v, rect, 1), 30, 1e-9);
    // The line's first point must end where the rectangle's corner does. Turned from (50, 50),
    // where it was drawn, it would land at x = -30; -10 shows that it is held by the glue.
    EXPECT_NEAR(ShapePointGetX(v, line, 0), -10, 1e-9);
    EXPECT_TRUE(ShapeFlowStickyPointIsGlued(v, line, 0));
    EXPECT_TRUE(ShapeFlowStickyPointIsGlued(v, elsewhere, 0));
    // The order is part of the check: the line glued second, at sticky point 0, is listed before
    // the one at sticky point 8.
    EXPECT_EQ(ShapeFlowGetGluedShapes(v, rect, 0, -1),
              (std::vector<std::int32_t>{elsewhere, line}));
  }
  OpsView o;
  const std::int32_t line = DrawLine(o.view, 1, 1, 2, 2, 1);
  LayerScale(o.view, 1, 0, 0, 3, 0); // factors as given: a y factor of 0 is no scale
  // The whole scale is refused, not just its y part: with the x factor of 3 applied, this would be
  // 6.
  EXPECT_DOUBLE_EQ(ShapePointGetX(o.view, line, 1), 2);
  // From here each step starts from the last result. The end point (2, 2) moves by (4, 5) to (6,
  // 7).
  LayerTranslate(o.view, 1, 4, 5);
  EXPECT_DOUBLE_EQ(ShapePointGetY(o.view, line, 1), 7);
  // The shear adds y times 1 to x, so 6 + 7 gives 13; the reflection after it turns that into -13.
  LayerShear(o.view, 1, 0, 1);
  EXPECT_DOUBLE_EQ(ShapePointGetX(o.view, line, 1), 13);
  LayerReflect(o.view, 1, 2, 0, 0);
  EXPECT_DOUBLE_EQ(ShapePointGetX(o.view, line, 1), -13);
}

// The last argument of ShapeToLayer chooses between a copy (true), which returns a new number, and
// a move (false), which returns the shape's own number. Failure is -1.
TEST(LayerOperations, ShapeToLayerMovesOrCopiesWithoutEvents) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t layer2 = LayerOpen(v, "B");
  const std::int32_t rect = DrawRectangle(v, 10, 10, 20, 20, 1);
  const std::int32_t member = DrawPoint(v, 1, 1, 1);
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  GroupAddShape(v, group, member);
  ShapeSelect(v, rect, false);
  o.sink.events.clear();
  // A shape inside a group cannot be sent to another layer on its own, and a target layer that
  // does not exist is refused too.
  EXPECT_EQ(ShapeToLayer(v, member, layer2, true), -1);
  EXPECT_EQ(ShapeToLayer(v, rect, 9, true), -1);
  const std::int32_t copy = ShapeToLayer(v, rect, layer2, true);
  // Numbers keep rising, so a real copy must be above the group's, the last one given out.
  // Selection and active shape then pass from the source to the copy.
  ASSERT_GT(copy, group);
  EXPECT_FALSE(v.drawing.FindShape(rect)->IsSelected());
  EXPECT_TRUE(v.drawing.FindShape(copy)->IsSelected());
  EXPECT_EQ(v.drawing.ActiveShape(), v.drawing.FindShape(copy));
  EXPECT_EQ(ShapeOnLayer(v, copy), layer2);
  // The source is filed again: a selection by rectangle finds it.
  ShapeSelectRect(v, 9, 9, 21, 21);
  // The source and its copy lie at the same place, so the rectangle takes both; the group's point
  // at (1, 1) is outside it.
  EXPECT_EQ(GetShapeSelectCount(v), 2);
  EXPECT_EQ(ShapeToLayer(v, rect, layer2, false), rect);
  EXPECT_EQ(Numbers(*v.drawing.GetLayer(layer2)), (std::vector<std::int32_t>{copy, rect}));
  EXPECT_EQ(ShapeOnLayer(v, rect), layer2);
  // The group was drawn after the rectangle. With that moved away and the point held by the group,
  // the group is now first on layer 1.
  EXPECT_EQ(GetShapeZOrder(v, group), 0);
  EXPECT_TRUE(v.drawing.FindShape(rect)->IsSelected());
  EXPECT_TRUE(o.sink.deleted.empty());
  for (const std::string &e : o.sink.events)
    EXPECT_EQ(e.rfind("ShapeNumberAdded", 0), std::string::npos) << e;
}

// A shape, a font and a background picture are put in first, so that each store checked below has
// had something to lose. The picture has to be a real file that loads, hence the temporary
// directory.
TEST(LayerOperations, ClearAllLeavesNothing) {
  OpsView o;
  CCadView &v = o.view;
  DrawRectangle(v, 0, 0, 5, 5, 1);
  FontOpen(v, "Liberation Sans,20,B");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QTemporaryDir dir;
  const QString path = dir.filePath("p.bmp");
  ASSERT_TRUE(image.save(path, "BMP"));
  ASSERT_TRUE(BackPicSet(v, path.toStdString(), 2, 0, 0));
  ClearAll(v);
  // Even the buffer layer and "Layer 1" go, so the view does not return to its starting state, and
  // the list of names has no value at all.
  EXPECT_EQ(v.drawing.LayerCount(), 0);
  EXPECT_EQ(v.fonts.Count(), 0);
  EXPECT_EQ(v.palette.Count(), 0);
  EXPECT_TRUE(v.drawing.pictures.Entries().empty());
  EXPECT_EQ(v.drawing.backgroundPicture, nullptr);
  EXPECT_EQ(v.drawing.Index().Size(), 0u);
  EXPECT_FALSE(GetLayerNames(v));
  EXPECT_EQ(GetCadShapeCount(v), 0);
}

// ---- selection ----

TEST(SelectionOperations, ShapeSelect) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = DrawRectangle(v, 0, 0, 5, 5, 1);
  const std::int32_t b = DrawCircle(v, 20, 20, 3, 1);
  const std::int32_t hidden = DrawPoint(v, 9, 9, 1);
  SetShapeAction(v, hidden, 14);
  o.sink.events.clear();
  EXPECT_TRUE(ShapeSelect(v, a, false));
  EXPECT_TRUE(ShapeSelect(v, b, true));
  EXPECT_EQ(GetShapeSelectNumbers(v), (std::vector<std::int32_t>{a, b}));
  // An event carries the shape's type, 1 for the rectangle and 19 for the circle, and then its
  // number. Adding the circle does not announce the rectangle again.
  EXPECT_EQ(o.sink.events,
            (std::vector<std::string>{"ShapeNumberSelected 1 " + std::to_string(a),
                                      "ShapeNumberSelected 19 " + std::to_string(b)}));
  EXPECT_FALSE(ShapeSelect(v, hidden, false)); // the selection stays
  EXPECT_FALSE(ShapeSelect(v, 77, false));
  EXPECT_EQ(GetShapeSelectCount(v), 2);
  EXPECT_TRUE(ShapeSelect(v, a, false));
  EXPECT_EQ(GetShapeSelectNumbers(v), std::vector<std::int32_t>{a});
  // -1 is a request to select nothing and succeeds, unlike the unknown number 77, which fails and
  // changes nothing.
  EXPECT_TRUE(ShapeSelect(v, -1, false));
  EXPECT_EQ(GetShapeSelectCount(v), 0);
  EXPECT_FALSE(ShapeDeselect(v, 77));
  // Deselecting needs only a shape that exists: this one is no longer selected, and the call still
  // succeeds.
  EXPECT_TRUE(ShapeDeselect(v, a));
}

TEST(SelectionOperations, ByRectangleLayerAndDrawing) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = DrawRectangle(v, 0, 0, 5, 5, 1);
  const std::int32_t b = DrawRectangle(v, 50, 50, 60, 60, 1);
  const std::int32_t c = DrawPoint(v, 70, 70, LayerOpen(v, "B"));
  DrawPoint(v, 3, 3, 0);              // the buffer layer is never selected by the drawing
  ShapeSelectRect(v, 65, 65, 45, 45); // corners in any order
  EXPECT_EQ(GetShapeSelectNumbers(v), std::vector<std::int32_t>{b});
  // With true the layer's shapes join the selection, so the rectangle found before stays in it.
  EXPECT_TRUE(LayerSelectShapes(v, 2, true));
  EXPECT_EQ(GetShapeSelectNumbers(v), (std::vector<std::int32_t>{b, c}));
  EXPECT_FALSE(LayerSelectShapes(v, 5, true));
  EXPECT_TRUE(CadSelectShapes(v));
  EXPECT_EQ(GetShapeSelectNumbers(v), (std::vector<std::int32_t>{a, b, c}));
  EXPECT_TRUE(LayerDeselectShapes(v, 1));
  EXPECT_EQ(GetShapeSelectNumbers(v), std::vector<std::int32_t>{c});
  EXPECT_TRUE(CadDeselectShapes(v));
  EXPECT_EQ(GetShapeSelectCount(v), 0);
  OpsView empty;
  EXPECT_TRUE(CadSelectShapes(empty.view));
  EXPECT_TRUE(CadDeselectShapes(empty.view));
}

TEST(SelectionOperations, DuplicateSelectionCopiesShapesAndTheirGlue) {
  OpsView o;
  CCadView &v = o.view;
  v.SetFlowInitMode(1);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 10, 10, 1);
  const std::int32_t line = DrawLine(v, 40, 40, 60, 40, 1);
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 0));
  ShapeSelect(v, rect, false);
  ShapeSelect(v, line, true);
  DuplicateSelection(v);
  const std::vector<std::int32_t> copies = GetShapeSelectNumbers(v);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_FALSE(v.drawing.FindShape(rect)->IsSelected());
  for (std::int32_t n : copies) {
    // Numbers above the line's, the last one drawn, prove that the selection now holds new shapes
    // and not the originals.
    EXPECT_GT(n, line);
    EXPECT_TRUE(ShapeFlowIsGlued(v, n));
    EXPECT_TRUE(v.drawing.FindShape(n)->IsIndexed());
  }
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, copies[0], 1, -1).size(), 2u);
}

// ---- groups ----

TEST(GroupOperations, AddAndRemoveMembers) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  const std::int32_t other = ShapeAdd(v, kTypeGroup, 1);
  const std::int32_t a = DrawRectangle(v, 0, 0, 5, 5, 1);
  const std::int32_t b = DrawCircle(v, 20, 20, 3, 1);
  const std::int32_t c = DrawPoint(v, 9, 9, 1);
  EXPECT_FALSE(GroupAddShape(v, a, b));         // not a group
  EXPECT_FALSE(GroupAddShape(v, group, group)); // itself
  EXPECT_FALSE(GroupAddShape(v, group, 99));
  EXPECT_TRUE(GroupAddShape(v, group, a));
  EXPECT_FALSE(GroupAddShape(v, other, a));  // already in a group
  EXPECT_FALSE(GroupAddSelection(v, group)); // nothing selected
  // Selected against their drawing order, the point before the circle, so that the member list
  // below can tell drawing order from selection order.
  ShapeSelect(v, c, false);
  ShapeSelect(v, b, true);
  EXPECT_TRUE(GroupAddSelection(v, group));
  // Shapes that join a group stop being selected themselves, so the active shape and the selected
  // point must be reset along with the selection.
  EXPECT_EQ(GetShapeSelectCount(v), 0);
  EXPECT_EQ(v.drawing.ActiveShape(), nullptr);
  EXPECT_EQ(v.shapeSelectPoint, -1);
  // Members in drawing order: the selected shapes by their order.
  EXPECT_EQ(GetGroupShapeNumbers(v, group), (std::vector<std::int32_t>{a, b, c}));
  EXPECT_EQ(GetGroupShapeCount(v, group), 3);
  EXPECT_EQ(GetGroupShapeCount(v, a), -1);
  EXPECT_FALSE(GetGroupShapeNumbers(v, a));
  EXPECT_FALSE(GroupRemoveShape(v, other, b));
  EXPECT_TRUE(GroupRemoveShape(v, group, b));
  EXPECT_EQ(ShapeOnGroup(v, b), -1);
  EXPECT_TRUE(v.drawing.FindShape(b)->IsIndexed());
  // The group is on layer 1, but the current layer is now 2. Members let go by GroupRemoveAll land
  // on the current layer, not on the group's.
  v.drawing.SetCurrentLayer(LayerOpen(v, "B"));
  EXPECT_TRUE(GroupRemoveAll(v, group));
  EXPECT_EQ(GetGroupShapeCount(v, group), 0);
  EXPECT_EQ(ShapeOnLayer(v, a), 2);
  EXPECT_EQ(ShapeOnLayer(v, c), 2);
  EXPECT_TRUE(v.drawing.FindShape(c)->IsIndexed());
  EXPECT_FALSE(GroupRemoveAll(v, a));
}

TEST(GroupOperations, GroupActionReachesTheMemberList) {
  OpsView o;
  CCadView &v = o.view;
  v.SetFlowInitMode(1);
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  const std::int32_t member = DrawRectangle(v, 0, 0, 10, 10, 1);
  const std::int32_t line = DrawLine(v, 30, 30, 40, 40, 1);
  ASSERT_TRUE(GroupAddShape(v, group, member));
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, member, 4, line, 0));
  SetGroupAction(v, group, 14);
  EXPECT_EQ(GetGroupAction(v, group), 14);
  // The flags were set on the group alone, yet the member's glue to a line outside the group is
  // released.
  EXPECT_FALSE(ShapeFlowIsGlued(v, member));
  SetGroupAction(v, group, 20); // out of range: the flags stay
  EXPECT_EQ(GetGroupAction(v, group), 14);
  EXPECT_EQ(GetGroupAction(v, member), -1);
}

// ---- action flags ----

TEST(ActionFlags, TheDrawingsShowFlagTakesTheSelectionAndTheGlueApart) {
  OpsView o;
  CCadView &v = o.view;
  v.SetFlowInitMode(1);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 10, 10, 1);
  const std::int32_t line = DrawLine(v, 30, 30, 40, 40, 1);
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 1));
  CadSelectShapes(v);
  // This must come before the 14 below: the value still being 15 shows that 16 was ignored and the
  // starting flags kept.
  SetCadAction(v, 16);
  EXPECT_EQ(v.cadAction, 15);
  SetCadAction(v, 14);
  EXPECT_EQ(v.cadAction, 14);
  EXPECT_EQ(GetShapeSelectCount(v), 0);
  EXPECT_FALSE(ShapeFlowIsGlued(v, rect));
  SetCadActionFlow(v, 0);
  EXPECT_EQ(v.cadActionFlow, 0);
}

TEST(ActionFlags, AShapesOwnFlags) {
  const struct {
    const char *name;
    int flags;
    int expected;
    // One column serves both checks, because selection and glue are kept or lost together when a
    // shape's flags change.
    bool staysSelectedAndGlued;
  } cases[] = {
      {"hidden", 14, 14, false},
      {"not findable", 13, 13, true},
      {"out of range", 16, 15, true},
  };
  for (const auto &c : cases) {
    OpsView o;
    CCadView &v = o.view;
    v.SetFlowInitMode(1);
    const std::int32_t rect = DrawRectangle(v, 0, 0, 10, 10, 1);
    const std::int32_t line = DrawLine(v, 30, 30, 40, 40, 1);
    ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 1));
    ShapeSelect(v, rect, false);
    SetShapeAction(v, rect, c.flags);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetShapeAction(v, rect), c.expected);
    EXPECT_EQ(v.drawing.FindShape(rect)->IsSelected(), c.staysSelectedAndGlued);
    EXPECT_EQ(ShapeFlowIsGlued(v, rect), c.staysSelectedAndGlued);
  }
  OpsView o;
  const std::int32_t point = DrawPoint(o.view, 1, 1, 1);
  SetShapeActionFlow(o.view, point, 0);
  EXPECT_EQ(GetShapeActionFlow(o.view, point), 0);
  EXPECT_EQ(GetShapeAction(o.view, 99), -1);
  EXPECT_EQ(GetShapeActionFlow(o.view, 99), 0);
}

} // namespace
} // namespace plotra
