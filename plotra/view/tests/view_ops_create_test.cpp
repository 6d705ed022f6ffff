// Shapes created for the host: classes, defining points, layers, events,
// connection points, the font of a new text, and a host that deletes the
// new shape from its event handler.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace plotra {
namespace {

using testing::OpsView;

// Reads the points back by shape number through the functions a host would call, so the tests
// compare what a host sees and not the shape's fields.
std::vector<CadPoint> PointsOf(const CCadView &view, std::int32_t number) {
  std::vector<CadPoint> points;
  for (int n = 0; n < GetShapePointCount(view, number); ++n)
    points.push_back({ShapePointGetX(view, number, n), ShapePointGetY(view, number, n)});
  return points;
}

TEST(CreateOperations, EachMakesItsTypeWithItsPointsInOrder) {
  // The points after the first differ in meaning by type. An ellipse keeps its centre and then its
  // radii, a circle of radius 5 keeps (5, 5), and the arc, pie slice and chord add a third pair
  // with the start and end angles.
  const struct {
    const char *name;
    std::function<std::int32_t(CCadView &)> draw;
    int type;
    std::vector<CadPoint> points;
  } cases[] = {
      {"line", [](CCadView &v) { return DrawLine(v, 1, 2, 30, 40, 1); }, 3, {{1, 2}, {30, 40}}},
      {"rectangle",
       [](CCadView &v) { return DrawRectangle(v, 5, 6, 7, 8, 1); },
       1,
       {{5, 6}, {7, 8}}},
      {"two-point ellipse",
       [](CCadView &v) { return DrawTwoPointEllipse(v, 0, 0, 9, 4, 1); },
       4,
       {{0, 0}, {9, 4}}},
      {"ellipse",
       [](CCadView &v) { return DrawEllipse(v, 50, 40, 20, 10, 1); },
       20,
       {{50, 40}, {20, 10}}},
      {"circle", [](CCadView &v) { return DrawCircle(v, 0, 0, 5, 1); }, 19, {{0, 0}, {5, 5}}},
      {"arc",
       [](CCadView &v) { return DrawArc(v, 10, 10, 8, 6, 0.5, 2.5, 1); },
       13,
       {{10, 10}, {8, 6}, {0.5, 2.5}}},
      {"pie slice",
       [](CCadView &v) { return DrawPieSlice(v, 10, 10, 8, 6, 1, 2, 1); },
       14,
       {{10, 10}, {8, 6}, {1, 2}}},
      {"chord",
       [](CCadView &v) { return DrawChord(v, 10, 10, 8, 6, 1, 2, 1); },
       15,
       {{10, 10}, {8, 6}, {1, 2}}},
      {"three-point arc",
       [](CCadView &v) { return DrawThreePointArc(v, 0, 0, 10, 10, 20, 0, 1); },
       10,
       {{0, 0}, {10, 10}, {20, 0}}},
      {"point", [](CCadView &v) { return DrawPoint(v, 7, 9, 1); }, 17, {{7, 9}}},
      {"line on the buffer layer",
       [](CCadView &v) { return DrawLine(v, 1, 1, 2, 2, 0); },
       3,
       {{1, 1}, {2, 2}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new view for each case, so the event list checked below holds the events of one creation.
    OpsView o;
    const std::int32_t number = c.draw(o.view);
    ASSERT_GT(number, 0);
    const CObjShape *shape = o.view.drawing.FindShape(number);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetType(), c.type);
    const std::vector<CadPoint> points = PointsOf(o.view, number);
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t n = 0; n < points.size(); ++n) {
      // Points are compared one by one so that a failure names the index, and with DOUBLE_EQ
      // because the values have passed through the shape's own storage.
      EXPECT_DOUBLE_EQ(points[n].x, c.points[n].x) << n;
      EXPECT_DOUBLE_EQ(points[n].y, c.points[n].y) << n;
    }
    // One creation gives exactly one report, carrying the type and the same number that was
    // returned.
    EXPECT_EQ(o.sink.events, std::vector<std::string>{"ShapeNumberAdded " + std::to_string(c.type) +
                                                      " " + std::to_string(number)});
    // Filed in the index and drawn.
    EXPECT_TRUE(shape->IsIndexed() || shape->Layer() == o.view.drawing.GetLayer(0));
  }
}

TEST(CreateOperations, RefuseMissingLayersAndTypesWithoutATool) {
  // Layers count from 0, so LayerCount() is the first missing one and -1 lies just below the
  // range. Types 0 and 21 lie beside the range 1 to 20, and 16 is the gap inside it.
  const struct {
    const char *name;
    std::function<std::int32_t(CCadView &)> draw;
  } cases[] = {
      {"layer count", [](CCadView &v) { return DrawLine(v, 0, 0, 1, 1, v.drawing.LayerCount()); }},
      {"layer -1", [](CCadView &v) { return DrawCircle(v, 0, 0, 1, -1); }},
      {"type 16", [](CCadView &v) { return ShapeAdd(v, 16, 1); }},
      {"type 21", [](CCadView &v) { return ShapeAdd(v, 21, 1); }},
      {"type 0", [](CCadView &v) { return ShapeAdd(v, 0, 1); }},
      {"text on a missing layer", [](CCadView &v) { return TextAdd(v, 5, "x", 0, 0, 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OpsView o;
    // A refusal returns -1 and must leave no trace: no shape that was added and then abandoned,
    // and no event for one.
    EXPECT_EQ(c.draw(o.view), -1);
    EXPECT_EQ(GetCadShapeCount(o.view), 0);
    EXPECT_TRUE(o.sink.events.empty());
  }
}

TEST(CreateOperations, ShapeAddGivesEveryDrawnTypeItsClassAndAPictureItsEntry) {
  OpsView o;
  for (int type = 1; type <= 20; ++type) {
    // Type 16 has no tool, so ShapeAdd refuses it; the other nineteen must all succeed.
    if (type == 16) continue;
    const std::int32_t number = ShapeAdd(o.view, type, 1);
    ASSERT_GT(number, 0) << type;
    EXPECT_EQ(o.view.drawing.FindShape(number)->GetType(), type);
  }
  // The loop has already made a picture, so its events are cleared and only those of the next one
  // are compared.
  o.sink.events.clear();
  const std::int32_t picture = ShapeAdd(o.view, 12, 1);
  // The host hears of the shape first and of the picture entry second, so it already knows the
  // number when asked for the picture.
  EXPECT_EQ(o.sink.events,
            (std::vector<std::string>{"ShapeNumberAdded 12 " + std::to_string(picture),
                                      "PictureEntry " + std::to_string(picture)}));
}

TEST(CreateOperations, TakeTheFilledFlagOfTheLayerButNeverForLinesAndPoints) {
  OpsView o;
  CadLayer &layer = *o.view.drawing.GetLayer(1);
  // The flag is set for rectangle, line, point and circle. The ellipse, type 20, is left out and
  // must come out unfilled, which shows that the flag is kept by type and not for the whole layer.
  for (int type : {1, 3, 17, 19})
    layer.searchMethods.SetField(type, 1);
  EXPECT_TRUE(o.view.drawing.FindShape(DrawRectangle(o.view, 0, 0, 5, 5, 1))->IsFilledOrClosed());
  EXPECT_TRUE(o.view.drawing.FindShape(DrawCircle(o.view, 0, 0, 5, 1))->IsFilledOrClosed());
  // The layer asks for a fill here too, but lines and points have no inside, so it is ignored.
  EXPECT_FALSE(o.view.drawing.FindShape(DrawLine(o.view, 0, 0, 5, 5, 1))->IsFilledOrClosed());
  EXPECT_FALSE(o.view.drawing.FindShape(DrawPoint(o.view, 1, 1, 1))->IsFilledOrClosed());
  EXPECT_FALSE(o.view.drawing.FindShape(DrawEllipse(o.view, 0, 0, 5, 3, 1))->IsFilledOrClosed());
}

TEST(CreateOperations, ARoundRectangleHasCornersOfSixteenPixels) {
  OpsView o; // one world unit per pixel
  // The cast relies on round rectangles, type 2, being CRectShape objects. Their p2 holds the size
  // of the rounding in world units, which equals pixels at this scale.
  const auto *r = static_cast<const CRectShape *>(o.view.drawing.FindShape(ShapeAdd(o.view, 2, 1)));
  EXPECT_DOUBLE_EQ(r->p2.x, 16);
  EXPECT_DOUBLE_EQ(r->p2.y, 16);
}

TEST(CreateOperations, ConnectionPointsFollowFlowInitMode) {
  for (int mode : {0, 1}) {
    OpsView o;
    // The mode is read when a shape is made, so it has to be set before the draw call.
    o.view.SetFlowInitMode(mode);
    EXPECT_EQ(o.view.drawing.FindShape(DrawRectangle(o.view, 0, 0, 10, 10, 1))->HasStickyPoints(),
              mode == 1);
  }
}

TEST(CreateOperations, TextAddUsesItsFontAndLeavesTheCurrentFontAsItWas) {
  OpsView o;
  const std::int32_t serif = FontOpen(o.view, "Liberation Serif,14,");
  ASSERT_GT(serif, 0);
  // The current font is set explicitly, so the later checks for 0 show that TextAdd put back what
  // it found, not what FontOpen may have left.
  o.view.fonts.SetCurrent(0);
  // A handle that names no open font, such as 2 or -7, does not stop the creation: the text is
  // made with font -1.
  const struct {
    std::int32_t handle;
    std::int16_t expectedFont;
  } cases[] = {{serif, std::int16_t(serif)}, {2, -1}, {-7, -1}};
  for (const auto &c : cases) {
    const std::int32_t number = TextAdd(o.view, 1, "Depth\r\n12.5", 30, 40, c.handle);
    const auto *text = static_cast<const CTextShape *>(o.view.drawing.FindShape(number));
    ASSERT_NE(text, nullptr) << c.handle;
    EXPECT_EQ(text->text, "Depth\r\n12.5");
    EXPECT_EQ(text->fontHandle, c.expectedFont) << c.handle;
    EXPECT_DOUBLE_EQ(ShapePointGetX(o.view, number, 0), 30);
    EXPECT_EQ(o.view.fonts.Current(), 0) << c.handle;
  }
  // The early exit for a missing layer must leave the current font alone as well, even with a
  // valid handle.
  EXPECT_EQ(TextAdd(o.view, 9, "x", 0, 0, serif), -1);
  EXPECT_EQ(o.view.fonts.Current(), 0);
}

// A host that deletes every shape it is told of.
struct DeletingSink : testing::RecordingSink {
  CCadView *view = nullptr;
  void ShapeNumberAdded(std::int16_t type, std::int32_t number) override {
    RecordingSink::ShapeNumberAdded(type, number);
    ShapeDelete(*view, number);
  }
};

TEST(CreateOperations, AShapeTheHostDeletesAtOnceIsNoShape) {
  OpsView o;
  DeletingSink sink;
  sink.view = &o.view;
  o.view.control = &sink;
  // After firing the event the creating function must look again whether its shape exists:
  // returning the number would name a deleted shape, and using the old pointer would touch freed
  // memory.
  EXPECT_EQ(DrawLine(o.view, 0, 0, 10, 10, 1), -1);
  EXPECT_EQ(TextAdd(o.view, 1, "gone", 0, 0, 0), -1);
  EXPECT_EQ(GetCadShapeCount(o.view), 0);
  // Both shapes were really added and then deleted, so the -1 does not come from a refused
  // creation.
  EXPECT_EQ(sink.deleted.size(), 2u);
}

} // namespace
} // namespace plotra
