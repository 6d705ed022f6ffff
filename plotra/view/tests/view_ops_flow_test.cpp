// Connection points and glue as the host works with them.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "plotra/document/sticky_point.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace plotra {
namespace {

using testing::OpsView;

// With connection points from the start: rectangles have nine female
// points (0 at the first corner, 4 in the middle, 8 at the second corner),
// lines two male ends (0, 1) and a female middle (2), points one female.
struct FlowView : OpsView {
  // Only shapes made after this call get points, so a test that wants a bare shape sets the mode
  // back to 0 first.
  FlowView() { view.SetFlowInitMode(1); }
};

TEST(FlowOperations, CreatingAndClearingPoints) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 10, 10, 1);
  EXPECT_FALSE(ShapeFlowCreateStickyPoints(v, rect)); // has them already
  EXPECT_TRUE(ShapeFlowClearStickyPoints(v, rect));
  EXPECT_FALSE(v.drawing.FindShape(rect)->HasStickyPoints());
  EXPECT_TRUE(ShapeFlowCreateStickyPoints(v, rect));
  EXPECT_EQ(v.drawing.FindShape(rect)->StickyPoints()->Count(), 9u);
  // Point 8 is the second corner, x = 10, so the points made afresh are numbered as before.
  EXPECT_DOUBLE_EQ(ShapeFlowStickyPointGetX(v, rect, 8), 10);
  // With the mode off, the member and the group start without points, and what the member has
  // later can only come from the call on the group.
  v.SetFlowInitMode(0);
  const std::int32_t member = DrawPoint(v, 5, 5, 1);
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  GroupAddShape(v, group, member);
  // A group has no points of its own; the call passes on to its members and succeeds through them.
  EXPECT_TRUE(ShapeFlowCreateStickyPoints(v, group));
  EXPECT_TRUE(v.drawing.FindShape(member)->HasStickyPoints());
  // Clearing a layer reaches shapes inside groups too. Layer 5 does not exist, so both layer calls
  // on it return false.
  EXPECT_TRUE(LayerFlowClearStickyPoints(v, 1));
  EXPECT_FALSE(v.drawing.FindShape(member)->HasStickyPoints());
  EXPECT_FALSE(LayerFlowClearStickyPoints(v, 5));
  EXPECT_FALSE(LayerFlowCreateStickyPoints(v, 5));
  CadFlowCreateStickyPoints(v);
  EXPECT_TRUE(v.drawing.FindShape(rect)->HasStickyPoints());
  CadFlowClearStickyPoints(v);
  EXPECT_FALSE(v.drawing.FindShape(rect)->HasStickyPoints());
  EXPECT_FALSE(ShapeFlowCreateStickyPoints(v, 99));
}

TEST(FlowOperations, GluingNeedsDifferentSexesAndAFreeMale) {
  // A male point holds one partner at most while a female point takes several: gluing l1 a second
  // time fails, but l2 may join l1 at the rectangle's point 4.
  const struct {
    const char *name;
    std::function<bool(CCadView &, std::int32_t rect, std::int32_t l1, std::int32_t l2)> glue;
    bool ok;
  } cases[] = {
      {"free male to female",
       [](CCadView &v, auto rect, auto l1, auto) {
         return ShapeFlowStickyPointGlue(v, l1, 0, rect, 4);
       },
       true},
      {"two males",
       [](CCadView &v, auto, auto l1, auto l2) {
         return ShapeFlowStickyPointGlue(v, l1, 0, l2, 1);
       },
       false},
      {"two females",
       [](CCadView &v, auto rect, auto l1, auto) {
         return ShapeFlowStickyPointGlue(v, rect, 0, l1, 2);
       },
       false},
      {"a glued male to a free female",
       [](CCadView &v, auto rect, auto l1, auto) {
         ShapeFlowStickyPointGlue(v, l1, 0, rect, 4);
         return ShapeFlowStickyPointGlue(v, l1, 0, rect, 8);
       },
       false},
      {"a free male to a female glued to another male",
       [](CCadView &v, auto rect, auto l1, auto l2) {
         ShapeFlowStickyPointGlue(v, l1, 0, rect, 4);
         return ShapeFlowStickyPointGlue(v, l2, 1, rect, 4);
       },
       true},
      {"a shape whose flow flags are off",
       [](CCadView &v, auto rect, auto l1, auto) {
         SetShapeActionFlow(v, rect, 0);
         return ShapeFlowStickyPointGlue(v, l1, 0, rect, 4);
       },
       false},
      {"a missing point",
       [](CCadView &v, auto rect, auto l1, auto) {
         return ShapeFlowStickyPointGlue(v, l1, 7, rect, 4);
       },
       false},
  };
  for (const auto &c : cases) {
    // Each case gets its own view, because some of them glue points or switch off flags before the
    // call that is checked.
    FlowView o;
    CCadView &v = o.view;
    const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
    const std::int32_t l1 = DrawLine(v, 50, 50, 70, 50, 1);
    const std::int32_t l2 = DrawLine(v, 80, 80, 90, 95, 1);
    EXPECT_EQ(c.glue(v, rect, l1, l2), c.ok) << c.name;
  }
  // The male side follows the female point.
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t line = DrawLine(v, 50, 50, 70, 50, 1);
  // The female point is named first here, yet the line still does the moving: its end goes from
  // (50, 50) to the rectangle's middle at (10, 10). The order of the arguments does not decide who
  // moves.
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 0));
  EXPECT_DOUBLE_EQ(ShapeFlowStickyPointGetX(v, line, 0), 10);
  EXPECT_DOUBLE_EQ(ShapeFlowStickyPointGetY(v, line, 0), 10);
  EXPECT_TRUE(ShapeFlowStickyPointIsGlued(v, line, 0));
  EXPECT_FALSE(ShapeFlowStickyPointIsGlued(v, line, 1));
  EXPECT_TRUE(ShapeFlowStickyPointUnglue(v, line, 0));
  // Ungluing from the line's side frees the rectangle as well, since glue is a link between two
  // points and must vanish at both.
  EXPECT_FALSE(ShapeFlowIsGlued(v, rect));
  EXPECT_FALSE(ShapeFlowStickyPointUnglue(v, line, 9));
}

TEST(FlowOperations, ReadingPointsOfMissingShapesAndPoints) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t bare = ShapeAdd(v, kTypeGroup, 1); // a group has no points
  // The rectangle's points run from 0 to 8, so 9 and -1 are the nearest misses on either side.
  for (const auto &[shape, point] :
       {std::pair{99, 0}, std::pair{rect, 9}, std::pair{rect, -1}, std::pair{bare, 0}}) {
    // A coordinate of 0 is also a possible real position, so a caller needs
    // ShapeFlowStickyPointIsValid to tell the two apart.
    EXPECT_EQ(ShapeFlowStickyPointGetX(v, shape, point), 0);
    EXPECT_FALSE(ShapeFlowStickyPointIsValid(v, shape, point));
    EXPECT_EQ(ShapeFlowStickyPointGetSex(v, shape, point), -1);
    EXPECT_FALSE(ShapeFlowStickyPointIsGlued(v, shape, point));
    EXPECT_TRUE(ShapeFlowStickyPointGetGlued(v, shape, point).empty());
  }
  // Sex 1 is female and 0 is male; -1 above means there is no such point.
  EXPECT_EQ(ShapeFlowStickyPointGetSex(v, rect, 8), 1);
}

TEST(FlowOperations, SexChangesOnlyOnPointsAndTexts) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t point = DrawPoint(v, 50, 50, 1);
  const std::int32_t line = DrawLine(v, 60, 60, 70, 70, 1);
  EXPECT_FALSE(ShapeFlowStickyPointSetSex(v, rect, 0, 0));
  // Setting the sex a point already has counts as success, while a value other than 0 and 1 is
  // refused.
  EXPECT_TRUE(ShapeFlowStickyPointSetSex(v, point, 0, 1)); // already female
  EXPECT_FALSE(ShapeFlowStickyPointSetSex(v, point, 0, 2));
  // The point is female and the line's end is male, so they can be glued. Turning the point male
  // would leave two males joined, hence the glue is dropped.
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, point, 0, line, 0));
  EXPECT_TRUE(ShapeFlowStickyPointSetSex(v, point, 0, 0));
  EXPECT_EQ(ShapeFlowStickyPointGetSex(v, point, 0), 0);
  EXPECT_FALSE(ShapeFlowIsGlued(v, line)); // a changed point lets go
  EXPECT_FALSE(ShapeFlowStickyPointDelete(v, point, 4));
  EXPECT_TRUE(ShapeFlowStickyPointDelete(v, point, 0));
  EXPECT_FALSE(ShapeFlowStickyPointIsValid(v, point, 0));
}

TEST(FlowOperations, PointsByCriteria) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t line = DrawLine(v, 50, 50, 70, 50, 1);
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, rect, 4, line, 1));
  // The vector is used again without being cleared, so each call must replace its contents, even
  // one that fails: the row with criteria 0 follows one that left {4} in it.
  std::vector<std::int32_t> points;
  // The criteria are bits: 1 male, 2 female, 4 glued, 8 free. A point must match one bit of each
  // pair, so 1 alone is valid but finds nothing. With no bits, or with an unknown one such as 16,
  // the call fails.
  const struct {
    std::int32_t shape;
    int criteria;
    bool ok;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {line, 1 | 8, true, {0}}, {line, 1 | 4, true, {1}}, {line, 1 | 2 | 4 | 8, true, {0, 1, 2}},
      {line, 1, true, {}},      {rect, 2 | 4, true, {4}}, {line, 0, false, {}},
      {line, 16, false, {}},    {99, 15, false, {}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ShapeFlowGetStickyPoints(v, c.shape, c.criteria, false, points), c.ok) << c.criteria;
    EXPECT_EQ(points, c.expected) << c.criteria;
    EXPECT_EQ(ShapeFlowStickyPointCount(v, c.shape, c.criteria), std::int32_t(c.expected.size()));
  }
}

TEST(FlowOperations, NearestPoints) {
  OpsView empty;
  // An empty drawing gives -1 for both parts, so a caller can test either.
  const StickyPointFound none = CadFlowStickyPointGetNearest(empty.view, 15, 0, 0);
  EXPECT_EQ(none.shape, -1);
  EXPECT_EQ(none.point, -1);
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t line = DrawLine(v, 30, 30, 60, 30, 1);
  const std::int32_t hidden = DrawPoint(v, 31, 31, LayerOpen(v, "hidden"));
  // 14 is 15 without the bit 1, which takes layer 2 out of the search.
  SetLayerAction(v, 2, 14);
  EXPECT_EQ(ShapeFlowStickyPointGetNearest(v, rect, 2 | 8, 19, 12), 7); // (20, 10)
  // A rectangle has no male points, so asking for free males finds none however close the position
  // is.
  EXPECT_EQ(ShapeFlowStickyPointGetNearest(v, rect, 1 | 8, 19, 12), -1);
  EXPECT_EQ(ShapeFlowStickyPointGetNearest(v, 99, 15, 0, 0), -1);
  // The hidden point at (31, 31) is about 1.4 away and the line's start at (30, 30) about 2.8, so
  // the line wins only because the hidden layer is skipped.
  const StickyPointFound found = CadFlowStickyPointGetNearest(v, 15, 32, 32);
  EXPECT_EQ(found.shape, line);
  EXPECT_EQ(found.point, 0);
  EXPECT_NE(found.shape, hidden);
  // Inside a group the members are searched.
  const std::int32_t group = ShapeAdd(v, kTypeGroup, 1);
  GroupAddShape(v, group, rect);
  const StickyPointFound member = CadFlowStickyPointGetNearest(v, 2 | 8, 1, 1);
  EXPECT_EQ(member.shape, rect);
  EXPECT_EQ(member.point, 0);
}

TEST(FlowOperations, ConnectorsAreGluedToBothEnds) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t a = DrawRectangle(v, 0, 0, 20, 20, 1);
  const std::int32_t b = DrawRectangle(v, 100, 0, 120, 20, 1);
  // Criteria 2 names no glue state and so matches no point, which leaves the connector without a
  // start. The next two calls fail on the buffer layer 0 and on polyline, a type not accepted as a
  // connector.
  EXPECT_EQ(FlowConnectShapes(v, a, 2, b, 2 | 8, kTypeLine, 1), -1);
  EXPECT_EQ(FlowConnectShapes(v, a, 2 | 8, b, 2 | 8, kTypeLine, 0), -1);
  EXPECT_EQ(FlowConnectShapes(v, a, 2 | 8, b, 2 | 8, kTypePolyline, 1), -1);
  const std::int32_t line = FlowConnectShapes(v, a, 2 | 8, b, 2 | 8, kTypeLine, 1);
  ASSERT_GT(line, 0);
  // From the side of a facing b to the side of b facing a.
  EXPECT_DOUBLE_EQ(ShapePointGetX(v, line, 0), 20);
  EXPECT_DOUBLE_EQ(ShapePointGetX(v, line, 1), 100);
  // With 0 the direct partners are listed without the line itself, in the order of its ends.
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, line, 0, -1), (std::vector<std::int32_t>{a, b}));
  // A connector from a point to the same point is refused.
  EXPECT_EQ(FlowConnectStickyPoints(v, a, 4, a, 4, kTypeLine, 1), -1);
  const std::int32_t arc = FlowConnectStickyPoints(v, a, 8, b, 6, kTypeThreePointArc, 1);
  ASSERT_GT(arc, 0);
  EXPECT_EQ(v.drawing.FindShape(arc)->GetType(), kTypeThreePointArc);
  // Without connection points of its own the connector stays unglued.
  v.SetFlowInitMode(0);
  // The connector is still made and its number returned; it has no points of its own to glue, so
  // it will not follow the rectangles.
  const std::int32_t loose = FlowConnectStickyPoints(v, a, 0, b, 2, kTypeLine, 1);
  ASSERT_GT(loose, 0);
  EXPECT_FALSE(ShapeFlowIsGlued(v, loose));
}

TEST(FlowOperations, GlueIsFollowedFromShapeToShape) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t b = DrawRectangle(v, 40, 40, 60, 60, 1);
  const std::int32_t a = DrawLine(v, 0, 0, 10, 10, 1);
  const std::int32_t c = DrawLine(v, 90, 90, 95, 99, 1);
  const std::int32_t d = DrawPoint(v, 150, 10, 1);
  const std::int32_t bare = ShapeAdd(v, kTypeGroup, 1);
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, a, 1, b, 0));
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, c, 0, b, 8));
  // Mode 1 walks the whole network and lists the starting shape first; mode 0 stops at the direct
  // partners and leaves it out. Other modes give an empty list.
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, b, 1, -1), (std::vector<std::int32_t>{b, a, c}));
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, b, 0, -1), (std::vector<std::int32_t>{a, c}));
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, a, 1, -1), (std::vector<std::int32_t>{a, b, c}));
  // The type filters the result and not the walk: c is reached through the rectangle b, which is
  // itself left out.
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, a, 1, kTypeLine), (std::vector<std::int32_t>{a, c}));
  EXPECT_TRUE(ShapeFlowGetGluedShapes(v, a, 2, -1).empty());
  EXPECT_TRUE(ShapeFlowGetGluedShapes(v, bare, 1, -1).empty());
  EXPECT_TRUE(FlowAreShapesOnSamePath(v, a, c));
  EXPECT_FALSE(FlowAreShapesOnSamePath(v, a, d));
  EXPECT_FALSE(FlowAreShapesOnSamePath(v, a, bare));
  // A female point glued to two male points names both partners.
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, d, 0, c, 1));
  ASSERT_TRUE(ShapeFlowStickyPointGlue(v, d, 0, a, 0));
  // The result is a flat list of shape and point pairs in the order of gluing, so its length is
  // twice the number of partners.
  EXPECT_EQ(ShapeFlowStickyPointGetGlued(v, d, 0), (std::vector<std::int32_t>{c, 1, a, 0}));
  ShapeFlowUnglue(v, d, 2);
  EXPECT_FALSE(ShapeFlowIsGlued(v, d));
  ShapeFlowUnglue(v, b, 3); // no such kind: nothing
  EXPECT_TRUE(ShapeFlowIsGlued(v, b));
}

TEST(FlowOperations, GlueWithinTheApertureIsReported) {
  FlowView o;
  CCadView &v = o.view;
  const std::int32_t point = DrawPoint(v, 50, 50, 1);
  // The line starts exactly on the point, but drawing it does not glue the two; that is left to
  // the call below.
  const std::int32_t line = DrawLine(v, 50, 50, 80, 80, 1);
  o.sink.events.clear();
  ShapeFlowGlueWithinAperture(v, line);
  EXPECT_TRUE(ShapeFlowStickyPointIsGlued(v, line, 0));
  // The event names the shape the call was made for and its point first, then the partner and its
  // point.
  EXPECT_EQ(o.sink.events, std::vector<std::string>{"FlowGlue " + std::to_string(line) + " 0 " +
                                                    std::to_string(point) + " 0"});
}

// A long chain of glued shapes is followed without recursion.
TEST(FlowOperations, ALongChainIsFollowedToItsEnd) {
  FlowView o;
  CCadView &v = o.view;
  std::int32_t previous = DrawPoint(v, 0, 0, 1);
  const std::int32_t first = previous;
  for (int i = 1; i <= 2000; ++i) {
    const std::int32_t line = DrawLine(v, i, 0, i + 1, 0, 1);
    // Each line hangs with its male end 0 on a female point of its predecessor. That is point 0 on
    // the first shape, which is a point, and the middle, 2, on a line.
    ASSERT_TRUE(ShapeFlowStickyPointGlue(v, line, 0, previous, previous == first ? 0 : 2));
    previous = line;
  }
  // The 2000 lines and the starting point, which mode 1 includes.
  EXPECT_EQ(ShapeFlowGetGluedShapes(v, first, 1, -1).size(), 2001u);
}

} // namespace
} // namespace plotra
