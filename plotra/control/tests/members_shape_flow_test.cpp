// The Shape members for connection points and glue, called as a host calls
// them. With connection points made for every new shape: rectangles have
// nine female points (0 at the first corner, 4 in the middle, 8 at the
// second corner), lines two male ends (0, 1) and a female middle (2),
// points one female point.
#include "members_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

using platform::com::Variant;
using testing::IntegersOf;

struct FlowControl : testing::MembersFixture {
  FlowControl() { View().SetFlowInitMode(1); }
};

TEST(ShapeFlowMembers, PointsAreCreatedClearedCountedAndRead) {
  FlowControl c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 0, 0, 20, 20, 1);
  const LONG line = DrawLine(c.View(), 50, 50, 70, 50, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  h.ShapeFlowClearStickyPoints(rect, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  SHORT count = -1;
  h.ShapeFlowStickyPointCount(rect, 15, &count);
  EXPECT_EQ(count, 0);
  h.ShapeFlowCreateStickyPoints(rect, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointCount(rect, 2 | 8, &count);
  EXPECT_EQ(count, 9);
  h.ShapeFlowStickyPointCount(rect, 16, &count);
  EXPECT_EQ(count, 0);

  double x = 0, y = 0;
  h.ShapeFlowStickyPointGetX(rect, 8, &x);
  h.ShapeFlowStickyPointGetY(rect, 4, &y);
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 10);
  SHORT sex = -5;
  h.ShapeFlowStickyPointGetSex(line, 0, &sex);
  EXPECT_EQ(sex, 0);
  h.ShapeFlowStickyPointGetSex(line, 2, &sex);
  EXPECT_EQ(sex, 1);
  h.ShapeFlowStickyPointIsValid(line, 2, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointIsValid(line, 3, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);

  // The lists by criteria (a point is taken when both its kind and its
  // state are asked for), as a script host reads them.
  const struct {
    SHORT criteria;
    std::vector<long> points;
  } cases[] = {{1 | 8, {0, 1}}, {2 | 8, {2}}, {15, {0, 1, 2}}, {1 | 4, {}}, {1, {}}, {16, {}}};
  for (const auto &k : cases) {
    Variant list;
    ASSERT_EQ(testing::CallByName(h, u"ShapeFlowGetStickyPoints", DISPATCH_METHOD,
                                  {Variant(int(line)), Variant(short(k.criteria))}, &list),
              S_OK);
    EXPECT_EQ(list.vt, VT_ARRAY | VT_I2);
    EXPECT_EQ(IntegersOf(list), k.points) << k.criteria;
  }
  Variant unknown;
  h.ShapeFlowGetStickyPoints(999, 15, &unknown);
  EXPECT_EQ(unknown.vt, VT_ARRAY | VT_I2);
  EXPECT_TRUE(IntegersOf(unknown).empty());

  SHORT nearest = -5;
  h.ShapeFlowStickyPointGetNearest(rect, 2 | 8, 19, 12, &nearest);
  EXPECT_EQ(nearest, 7); // (20, 10)
  h.ShapeFlowStickyPointGetNearest(rect, 1 | 8, 19, 12, &nearest);
  EXPECT_EQ(nearest, -1); // a rectangle has no male points
}

TEST(ShapeFlowMembers, GlueLinksArePartnersBothWaysUntilUnglued) {
  FlowControl c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 0, 0, 20, 20, 1);
  const LONG a = DrawLine(c.View(), 50, 50, 70, 50, 1);
  const LONG b = DrawLine(c.View(), 80, 80, 90, 95, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  h.ShapeFlowStickyPointGlue(a, 0, rect, 4, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointGlue(b, 1, rect, 4, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointGlue(a, 1, b, 0, &ok); // two male points
  EXPECT_EQ(ok, VARIANT_FALSE);

  // The male end followed the female point in the middle of the rectangle.
  double x = 0, y = 0;
  h.ShapeFlowStickyPointGetX(a, 0, &x);
  h.ShapeFlowStickyPointGetY(a, 0, &y);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 10);

  // A point glued to two partners answers four numbers.
  Variant partners;
  h.ShapeFlowStickyPointGetGlued(rect, 4, &partners);
  EXPECT_EQ(partners.vt, VT_ARRAY | VT_I4);
  EXPECT_EQ(IntegersOf(partners), (std::vector<long>{a, 0, b, 1}));
  partners.Clear();
  Variant direct;
  h.ShapeFlowGetGluedShapes(rect, 0, -1, &direct);
  EXPECT_EQ(IntegersOf(direct), (std::vector<long>{a, b}));

  h.ShapeFlowStickyPointIsGlued(a, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointIsGlued(a, 1, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeFlowIsGlued(rect, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);

  h.ShapeFlowStickyPointUnglue(a, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointGetGlued(rect, 4, &partners);
  EXPECT_EQ(IntegersOf(partners), (std::vector<long>{b, 1}));
  h.ShapeFlowUnglue(rect, 3); // not a kind: nothing
  h.ShapeFlowIsGlued(b, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowUnglue(rect, 0);
  h.ShapeFlowIsGlued(b, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeFlowStickyPointUnglue(a, 9, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(ShapeFlowMembers, AShapeGluesToFreePointsItTouches) {
  FlowControl c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 0, 0, 20, 20, 1);
  const LONG near = DrawLine(c.View(), 20.4, 20.3, 60, 60, 1); // half a pixel off the corner
  const LONG far = DrawLine(c.View(), 100, 100, 140, 100, 1);
  h.ShapeFlowGlueWithinAperture(near);
  VARIANT_BOOL ok = VARIANT_FALSE;
  h.ShapeFlowStickyPointIsGlued(near, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The two points are one afterwards.
  double lineX = 0, cornerX = 1;
  h.ShapeFlowStickyPointGetX(near, 0, &lineX);
  h.ShapeFlowStickyPointGetX(rect, 8, &cornerX);
  EXPECT_DOUBLE_EQ(lineX, cornerX);
  h.ShapeFlowGlueWithinAperture(far);
  h.ShapeFlowIsGlued(far, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(ShapeFlowMembers, OnlyPointsAndTextsChangeTheKindOfAPoint) {
  FlowControl c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 0, 0, 20, 20, 1);
  const LONG point = DrawPoint(c.View(), 50, 50, 1);
  VARIANT_BOOL ok = VARIANT_TRUE;
  h.ShapeFlowStickyPointSetSex(rect, 0, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeFlowStickyPointSetSex(point, 0, 2, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeFlowStickyPointSetSex(point, 0, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  SHORT sex = -5;
  h.ShapeFlowStickyPointGetSex(point, 0, &sex);
  EXPECT_EQ(sex, 0);

  h.ShapeFlowStickyPointDelete(point, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeFlowStickyPointDelete(point, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeFlowStickyPointIsValid(point, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

} // namespace
} // namespace plotra
