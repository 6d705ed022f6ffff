// The Shape members for points, measures, hit tests, intersections,
// conversion, alignment and transformations, called as a host calls them.
// Expected coordinates are worked out by hand from the figures.
#include "members_fixture.h"

#include "plotra/document/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <utility>

namespace plotra {
namespace {

using testing::MembersFixture;

// Reads a point as a host has to, with one call per coordinate. The HRESULTs are dropped, so a
// failed read shows up only through the coordinates the caller then compares.
CadPoint PointOf(::IPlotra &h, LONG number, SHORT point) {
  CadPoint p;
  h.ShapePointGetX(number, point, &p.x);
  h.ShapePointGetY(number, point, &p.y);
  return p;
}

// The order is left, top, right, bottom. Callers that want the extent along an axis take the
// minimum and maximum of a pair, so they need not know which side holds the larger value.
std::array<double, 4> BoundsOf(::IPlotra &h, LONG number) {
  std::array<double, 4> b{};
  h.get_ShapeBoundsLeft(number, &b[0]);
  h.get_ShapeBoundsTop(number, &b[1]);
  h.get_ShapeBoundsRight(number, &b[2]);
  h.get_ShapeBoundsBottom(number, &b[3]);
  return b;
}

TEST(ShapeGeometryMembers, PointsAreSetAndReadRoundedToTheCoordinatePrecision) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  c.View().transform.worldCoordPrecision = 2;
  const LONG line = DrawLine(c.View(), 0, 0, 100, 100, 1);
  SHORT count = 0;
  h.get_ShapePointCount(line, &count);
  EXPECT_EQ(count, 2);

  // The drawing's rounding: the digit after the last kept one decides, and
  // an exact half goes down (12.345 -> 12.34, -2.346 -> -2.35).
  h.ShapePointSet(line, 1, 12.3478, 7.891);
  // The third decimal of 12.3478 is 7, so x goes up to 12.35; that of 7.891 is 1, so y stays at
  // 7.89.
  CadPoint p = PointOf(h, line, 1);
  EXPECT_DOUBLE_EQ(p.x, 12.35);
  EXPECT_DOUBLE_EQ(p.y, 7.89);
  // The one-coordinate setters round too and must leave the other coordinate alone. In 60.125001
  // the deciding digit is 5, which goes down to 60.12 although a small remainder follows it.
  h.ShapePointSetX(line, 0, -3.004);
  h.ShapePointSetY(line, 1, 60.125001);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 0).x, -3);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 0).y, 0); // kept
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).x, 12.35);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).y, 60.12);
  h.ShapePointSetX(line, 1, -2.346);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).x, -2.35);

  // The line now runs from (-3, 0) to (-2.35, 60.12), so (10, 55) is closest to its end and (-2,
  // 1) to its start.
  SHORT nearest = -5;
  h.ShapePointGetNearest(line, 10, 55, &nearest);
  EXPECT_EQ(nearest, 1);
  h.ShapePointGetNearest(line, -2, 1, &nearest);
  EXPECT_EQ(nearest, 0);
}

TEST(ShapeGeometryMembers, VerticesAreInsertedAndDeletedOnlyInPolylines) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  // The triangle is given without repeating its first corner, and the closing side adds nothing to
  // the count: three points here, four after the insertion.
  const CadPoint corners[] = {{0, 0}, {40, 0}, {0, 30}};
  const LONG polygon = CreateApiShape(c.View(), kTypePolygon, 1, corners);
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The new vertex takes index 1 and pushes the former point 1, (40, 0), up to index 2.
  h.ShapePointInsert(polygon, 1, 20, -10, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  SHORT count = 0;
  h.get_ShapePointCount(polygon, &count);
  EXPECT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(PointOf(h, polygon, 1).x, 20);
  EXPECT_DOUBLE_EQ(PointOf(h, polygon, 1).y, -10);
  EXPECT_DOUBLE_EQ(PointOf(h, polygon, 2).x, 40);
  // Deleting the same index brings back the original triangle, which the area check further down
  // relies on.
  h.ShapePointDelete(polygon, 1, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.get_ShapePointCount(polygon, &count);
  EXPECT_EQ(count, 3);

  // The flag is set to true before each refused call, so a member that left it untouched would
  // fail the test.
  ok = VARIANT_TRUE;
  h.ShapePointInsert(rect, 1, 20, 20, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  ok = VARIANT_TRUE;
  h.ShapePointDelete(rect, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);

  // Shoelace area of the right triangle with legs 40 and 30.
  double area = 0;
  h.get_ShapeArea(polygon, &area);
  EXPECT_DOUBLE_EQ(area, 600);
  h.get_ShapeArea(rect, &area);
  EXPECT_DOUBLE_EQ(area, 40 * 30);
}

TEST(ShapeGeometryMembers, APointSnapsToTheGridOnlyWhileTheGridIsOn) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG line = DrawLine(c.View(), 0, 0, 23, 47, 1);
  // With the grid still off the call must leave the point where it is. Once the spacing is 10 each
  // way, 23 goes to the nearer 20 and 47 to the nearer 50.
  h.ShapePointSnapToGrid(line, 1);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).x, 23);
  c.View().transform.SetGrid(true, 10, 10, 0);
  h.ShapePointSnapToGrid(line, 1);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).x, 20);
  EXPECT_DOUBLE_EQ(PointOf(h, line, 1).y, 50);
}

TEST(ShapeGeometryMembers, BoundsHitTestsAndAlignmentFollowTheShapesExtents) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  const LONG small = DrawRectangle(c.View(), 100, 100, 110, 120, 1);
  const std::array<double, 4> b = BoundsOf(h, rect);
  EXPECT_EQ(std::min(b[0], b[2]), 10);
  EXPECT_EQ(std::max(b[0], b[2]), 50);
  EXPECT_EQ(std::min(b[1], b[3]), 10);
  EXPECT_EQ(std::max(b[1], b[3]), 40);

  // Method 1 hits the inside of a shape and method 0 only its outline: (30, 25) lies within rect
  // and misses by 0, while (10, 25) is on its left edge and hits. Method 2 asks the shape's own
  // setting, which for small does not yet count the inside. The point (180, 10) is outside both
  // shapes, and -1 stands for no shape.
  const struct {
    double x, y;
    SHORT method;
    LONG hit;
  } cases[] = {
      {30, 25, 1, rect}, {30, 25, 0, -1}, {10, 25, 0, rect}, {105, 110, 2, -1}, {180, 10, 1, -1},
  };
  for (const auto &k : cases) {
    LONG hit = 0;
    h.ShapeHitTest(k.x, k.y, k.method, &hit);
    EXPECT_EQ(hit, k.hit) << k.x << ", " << k.y << " by " << k.method;
  }
  // The same point and method found nothing in the table above, so the hit now comes from this
  // setting alone.
  h.put_ShapeSearchMethod(small, 1);
  LONG hit = 0;
  h.ShapeHitTest(105, 110, 2, &hit); // by the shape's own filled flag
  EXPECT_EQ(hit, small);
  // 14 is the full set 15 without its lowest bit. Method 1 would otherwise hit small at this
  // point, so the -1 can only come from its being hidden.
  h.put_ShapeAction(small, 14); // hidden: passed over
  h.ShapeHitTest(105, 110, 1, &hit);
  EXPECT_EQ(hit, -1);

  // Centres: rect (30, 25), small (105, 110).
  h.ShapeAlignHorizontal(rect, small);
  // Horizontal alignment shifts the second shape along y only: the centre of small goes from 110
  // to 25 and its x centre stays at 105. The first shape is the reference, and a hidden shape is
  // still moved.
  std::array<double, 4> s = BoundsOf(h, small);
  EXPECT_DOUBLE_EQ((s[1] + s[3]) / 2, 25);
  EXPECT_DOUBLE_EQ((s[0] + s[2]) / 2, 105);
  h.ShapeAlignVertical(rect, small);
  s = BoundsOf(h, small);
  EXPECT_DOUBLE_EQ((s[0] + s[2]) / 2, 30);
  // An unknown number must leave everything in place, so all four bounds are compared exactly with
  // those read just before.
  h.ShapeAlignVertical(rect, 999);
  EXPECT_EQ(BoundsOf(h, small), s);
}

TEST(ShapeGeometryMembers, IntersectionsComeBackOneRowPerPoint) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  // The strokes at x = 20 and x = 40 each cross the rectangle's sides y = 10 and y = 40, which
  // gives four points. The stroke at y = 50 passes outside it.
  const CadPoint zigzag[] = {{20, 0}, {20, 50}, {40, 50}, {40, 0}};
  const LONG polyline = CreateApiShape(c.View(), kTypePolyline, 1, zigzag);

  platform::com::Variant rows;
  ASSERT_EQ(testing::CallByName(
                h, u"ShapeIntersectPoints", DISPATCH_METHOD,
                {platform::com::Variant(int(rect)), platform::com::Variant(short(-1))}, &rows),
            S_OK);
  ASSERT_EQ(rows.vt, VT_ARRAY | VT_VARIANT);
  ASSERT_EQ(SafeArrayGetDim(rows.parray), 2u);
  // The bounds are inclusive and dimensions count from 1: a last row of 3 means four rows, and a
  // last column of 2 means the three cells number, x and y.
  LONG last = -1, lastColumn = -1;
  SafeArrayGetUBound(rows.parray, 1, &last);
  SafeArrayGetUBound(rows.parray, 2, &lastColumn);
  ASSERT_EQ(last, 3);
  ASSERT_EQ(lastColumn, 2);
  // A set makes the check independent of the row order. Duplicates would merge in it, but with
  // four rows and four distinct points expected, a repeated row still fails.
  std::set<std::pair<double, double>> points;
  for (LONG row = 0; row <= last; ++row) {
    platform::com::Variant cell[3];
    for (LONG column = 0; column < 3; ++column) {
      const LONG index[] = {row, column};
      ASSERT_EQ(SafeArrayGetElement(rows.parray, index, &cell[column]), S_OK);
    }
    EXPECT_EQ(cell[0].vt, VT_I4);
    // The first cell names the shape that crosses the one asked about, not the rectangle itself.
    EXPECT_EQ(cell[0].lVal, polyline);
    points.emplace(cell[1].dblVal, cell[2].dblVal);
  }
  EXPECT_EQ(points, (std::set<std::pair<double, double>>{{20, 10}, {20, 40}, {40, 10}, {40, 40}}));
}

TEST(ShapeGeometryMembers, ConversionKeepsTheNumber) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  h.ShapeConvert(rect, kTypePolygon, 0, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  SHORT type = 0;
  h.get_ShapeType(rect, &type);
  EXPECT_EQ(type, kTypePolygon);
  double area = 0;
  h.get_ShapeArea(rect, &area);
  EXPECT_DOUBLE_EQ(area, 1200);
  // 16 is no type a shape can be converted to. The flag is still true from the conversion above,
  // so the refusal has to write false.
  h.ShapeConvert(rect, 16, 0, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(ShapeGeometryMembers, TransformationsMoveTheDefiningPoints) {
  const double s2 = std::sqrt(2.0);
  // Each row says where (10, 0) and (20, 10) must land. For the quarter turn (x, y) becomes (-y,
  // x), so the second point reaches (-10, 20). For the scaling about (10, 0) it reaches 10 + 10 *
  // 2 = 30 and 10 * 3 = 30. Reflecting about x = 15 gives 30 - x, which swaps the two x values.
  const struct {
    const char *name;
    std::function<void(::IPlotra &, LONG)> apply;
    CadPoint first, second; // of the line (10, 0)-(20, 10) afterwards
  } cases[] = {
      {"translate", [](::IPlotra &h, LONG n) { h.ShapeTranslate(n, 5, -2); }, {15, -2}, {25, 8}},
      {"rotate 90 degrees about the origin",
       [](::IPlotra &h, LONG n) { h.ShapeRotate(n, 90, 0, 0); },
       {0, 10},
       {-10, 20}},
      {"scale about (10, 0)",
       [](::IPlotra &h, LONG n) { h.ShapeScale(n, 10, 0, 2, 3); },
       {10, 0},
       {30, 30}},
      {"factors 0 and -2 count as 1",
       [](::IPlotra &h, LONG n) { h.ShapeScale(n, 10, 0, 0, -2); },
       {10, 0},
       {20, 10}},
      {"reflect about x = 15",
       [](::IPlotra &h, LONG n) { h.ShapeReflect(n, 1, 15, 0); },
       {20, 0},
       {10, 10}},
      {"reflect about y = 5",
       [](::IPlotra &h, LONG n) { h.ShapeReflect(n, 0, 0, 5); },
       {10, 10},
       {20, 0}},
      {"shear y += x / 2",
       [](::IPlotra &h, LONG n) { h.ShapeShear(n, 1, 0.5); },
       {10, 5},
       {20, 20}},
      {"transform: rotate pi/4 radians then translate",
       [](::IPlotra &h, LONG n) {
         // Flags 1 and 4 select rotation and translation. Turning (20, 10) by pi/4 gives (10 / s2,
         // 30 / s2), and the shift by 1 comes after it; shifting first would end elsewhere.
         h.ShapeTransform(n, 1 | 4, 0, 0, std::numbers::pi / 4, 1, 1, 1, 1, 0, 0, 0);
       },
       {1 + 10 / s2, 1 + 10 / s2},
       {1 + 10 / s2, 1 + 30 / s2}},
  };
  for (const auto &k : cases) {
    // A new drawing for each row keeps one transformation from building on the result of the last.
    MembersFixture c;
    const LONG line = DrawLine(c.View(), 10, 0, 20, 10, 1);
    k.apply(c.plotra, line);
    const CadPoint a = PointOf(c.plotra, line, 0), b = PointOf(c.plotra, line, 1);
    // The expected values involve roots and the members use angles, so the points are compared
    // within a tolerance instead of exactly.
    EXPECT_NEAR(a.x, k.first.x, 1e-7) << k.name;
    EXPECT_NEAR(a.y, k.first.y, 1e-7) << k.name;
    EXPECT_NEAR(b.x, k.second.x, 1e-7) << k.name;
    EXPECT_NEAR(b.y, k.second.y, 1e-7) << k.name;
  }
}

TEST(ShapeGeometryMembers, ShapeTransformReadsItsAngleInTheAngleModeUnit) {
  MembersFixture c;
  // The mode must be set before the call, since ShapeTransform otherwise takes radians, as the
  // pi/4 case above shows. Read as degrees, 90 turns (20, 0) into (0, 20). ShapeRotate took its 90
  // as degrees without this setting.
  c.View().transform.angleMode = 1; // degrees
  const LONG line = DrawLine(c.View(), 10, 0, 20, 0, 1);
  c.plotra.ShapeTransform(line, 1, 0, 0, 90, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_NEAR(PointOf(c.plotra, line, 1).x, 0, 1e-7);
  EXPECT_NEAR(PointOf(c.plotra, line, 1).y, 20, 1e-7);
}

} // namespace
} // namespace plotra
