/*
 * Runs pairs of shapes through IntersectPoints and compares the points it appends with points
 * worked out by hand. The small factories build each shape and return it as a CObjShape, so the
 * tests call through the base class, and many pairs appear in both orders. Results are compared as
 * sets because the order of the points found is not part of what is checked. The last two tests
 * start from a list that already holds a point, which must survive the call.
 */
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_intersection.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace plotra {
namespace {

// A line is a CRectShape switched to kTypeLine: its two ends are stored in the points that serve a
// rectangle as opposite corners.
std::unique_ptr<CObjShape> Line(CadPoint a, CadPoint b) {
  auto r = std::make_unique<CRectShape>(a);
  r->SetType(kTypeLine, false);
  r->p1 = b;
  return r;
}

std::unique_ptr<CObjShape> Rect(CadPoint a, CadPoint b) {
  auto r = std::make_unique<CRectShape>(a);
  r->p1 = b;
  return r;
}

std::unique_ptr<CObjShape> Circle(CadPoint c, double r) {
  auto e = std::make_unique<CEllipseShape>(c);
  e->SetType(kTypeCircle, false);
  e->radii = {r, r};
  return e;
}

std::unique_ptr<CObjShape> Ellipse(CadPoint c, double rx, double ry) {
  auto e = std::make_unique<CEllipseShape>(c);
  e->radii = {rx, ry};
  return e;
}

std::unique_ptr<CObjShape> Poly(int type, std::initializer_list<CadPoint> points) {
  auto p = std::make_unique<CPolyShape>();
  p->SetType(type, false);
  for (const CadPoint &v : points)
    p->AppendPoint(v);
  return p;
}

// Points compared as sets, to 1e-9.
void ExpectPoints(std::vector<CadPoint> got, std::vector<CadPoint> want) {
  // An x within 1e-9 counts as equal and y then decides. Without this, (3, 4) and (3, -4) could be
  // ordered by rounding noise in x and be paired with the wrong wanted point. It relies on the
  // points of one list being clearly apart.
  auto less = [](const CadPoint &a, const CadPoint &b) {
    return a.x < b.x - 1e-9 || (a.x <= b.x + 1e-9 && a.y < b.y - 1e-9);
  };
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  // The loop below indexes both lists, so unequal counts must stop here. The ASSERT leaves only
  // this helper; the caller goes on to its next case.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST(Intersection, PairsOfShapes) {
  struct Case {
    const char *what;
    std::unique_ptr<CObjShape> a, b;
    std::vector<CadPoint> points;
  };
  std::vector<Case> cases;
  cases.push_back({"parallel lines", Line({0, 0}, {10, 0}), Line({0, 1}, {10, 1}), {}});
  cases.push_back({"collinear lines", Line({0, 0}, {10, 0}), Line({5, 0}, {15, 0}), {}});
  cases.push_back({"crossing lines", Line({0, 0}, {10, 10}), Line({0, 10}, {10, 0}), {{5, 5}}});
  cases.push_back(
      {"lines meeting at an end", Line({0, 0}, {10, 0}), Line({10, 0}, {10, 5}), {{10, 0}}});
  // The infinite lines meet at (5, 5), but the first segment ends at (1, 1).
  cases.push_back(
      {"lines crossing beyond the segments", Line({0, 0}, {1, 1}), Line({0, 10}, {10, 0}), {}});
  cases.push_back({"tangent line", Line({-10, 5}, {10, 5}), Circle({0, 0}, 5), {{0, 5}}});
  cases.push_back({"secant", Line({-10, 0}, {10, 0}), Circle({0, 0}, 5), {{-5, 0}, {5, 0}}});
  // The circle crosses the axis at -5 and 5; only 5 lies on the segment from 0 to 10.
  cases.push_back({"secant ending inside", Line({0, 0}, {10, 0}), Circle({0, 0}, 5), {{5, 0}}});
  cases.push_back({"line inside the circle", Line({-1, 0}, {1, 0}), Circle({0, 0}, 5), {}});
  cases.push_back({"line missing the circle", Line({-10, 6}, {10, 6}), Circle({0, 0}, 5), {}});
  // The point lies exactly on the circle, yet a segment of zero length yields nothing.
  cases.push_back({"point-long line", Line({5, 0}, {5, 0}), Circle({0, 0}, 5), {}});
  cases.push_back(
      {"circle and secant", Circle({0, 0}, 5), Line({0, -10}, {0, 10}), {{0, -5}, {0, 5}}});
  cases.push_back({"concentric circles", Circle({0, 0}, 5), Circle({0, 0}, 3), {}});
  cases.push_back({"touching circles", Circle({0, 0}, 5), Circle({10, 0}, 5), {{5, 0}}});
  // With equal radii the crossings lie halfway between the centres, at x = 3, and sqrt(25 - 9) = 4
  // above and below the axis.
  cases.push_back({"crossing circles", Circle({0, 0}, 5), Circle({6, 0}, 5), {{3, 4}, {3, -4}}});
  cases.push_back(
      {"crossing circles off axis", Circle({1, 1}, 5), Circle({1, 7}, 5), {{-3, 4}, {5, 4}}});
  cases.push_back({"distant circles", Circle({0, 0}, 5), Circle({20, 0}, 5), {}});
  cases.push_back(
      {"rectangle and line", Rect({0, 0}, {10, 10}), Line({-5, 5}, {15, 5}), {{0, 5}, {10, 5}}});
  cases.push_back(
      {"line and rectangle", Line({-5, 5}, {15, 5}), Rect({0, 0}, {10, 10}), {{0, 5}, {10, 5}}});
  cases.push_back(
      {"rectangle and circle", Rect({0, 0}, {10, 10}), Circle({10, 10}, 5), {{10, 5}, {5, 10}}});
  cases.push_back(
      {"circle and rectangle", Circle({10, 10}, 5), Rect({0, 0}, {10, 10}), {{10, 5}, {5, 10}}});
  // The line at y = 5 meets the edge from (0, 10) back to (0, 0) at (0, 5), and ends on the
  // slanted edge at (5, 5). The polyline below has the same vertices but loses the first point.
  cases.push_back({"polygon's closing edge",
                   Poly(kTypePolygon, {{0, 0}, {10, 0}, {0, 10}}),
                   Line({-5, 5}, {5, 5}),
                   {{0, 5}, {5, 5}}});
  cases.push_back({"polyline has no closing edge",
                   Poly(kTypePolyline, {{0, 0}, {10, 0}, {0, 10}}),
                   Line({-5, 5}, {5, 5}),
                   {{5, 5}}});
  // The vertex (0, 0) ends one segment and starts the next, so both touch the line there, but the
  // point may be listed only once.
  cases.push_back({"vertex on the line counts once",
                   Poly(kTypePolyline, {{-5, -5}, {0, 0}, {5, -5}}),
                   Line({-10, 0}, {10, 0}),
                   {{0, 0}}});
  cases.push_back({"polyline and polygon",
                   Poly(kTypeFreehand, {{-5, 5}, {15, 5}}),
                   Poly(kTypePolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                   {{0, 5}, {10, 5}}});
  cases.push_back({"polyline and circle",
                   Poly(kTypePolyline, {{-10, 0}, {0, 0}, {0, 10}}),
                   Circle({0, 0}, 5),
                   {{-5, 0}, {0, 5}}});
  cases.push_back({"line and polyline",
                   Line({0, -10}, {0, 10}),
                   Poly(kTypePolyline, {{-5, 1}, {5, 1}, {5, 2}, {-5, 2}}),
                   {{0, 1}, {0, 2}}});
  cases.push_back({"one-vertex path", Poly(kTypePolyline, {{0, 0}}), Line({-1, 0}, {1, 0}), {}});
  // The line does cross this ellipse at (-5, 0) and (5, 0); the empty result states that no points
  // are reported for unequal radii, whichever shape is asked.
  cases.push_back({"ellipse has no rule", Ellipse({0, 0}, 5, 3), Line({-10, 0}, {10, 0}), {}});
  cases.push_back({"path against an ellipse", Line({-10, 0}, {10, 0}), Ellipse({0, 0}, 5, 3), {}});
  cases.push_back({"path against a spline",
                   Poly(kTypePolyline, {{-10, 0}, {10, 0}}),
                   Poly(kTypeSpline, {{0, -5}, {0, 5}}),
                   {}});
  cases.push_back({"text has no rule",
                   std::make_unique<CTextShape>(std::int16_t(0), "t"),
                   Line({-10, 0}, {10, 0}),
                   {}});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CadPoint> out;
    c.a->IntersectPoints(*c.b, out);
    ExpectPoints(out, c.points);
  }
}

// Two calls share one list: (99, 99) stays, the lines add (5, 5) and the touching circles add (5,
// 0).
TEST(Intersection, PointsAreAppendedToWhatTheListHolds) {
  std::vector<CadPoint> out{{99, 99}};
  Line({0, 0}, {10, 10})->IntersectPoints(*Line({0, 10}, {10, 0}), out);
  Circle({0, 0}, 5)->IntersectPoints(*Circle({10, 0}, 5), out);
  ExpectPoints(out, {{99, 99}, {5, 5}, {5, 0}});
}

TEST(Intersection, SegmentCircleIgnoresPointsAlreadyListed) {
  // The crossing at (5, 0) is within 1e-9 of the point listed here, so it must not be added again.
  // The count of two proves it, since a repeat would make three.
  std::vector<CadPoint> out{{5, 1e-9}};
  EXPECT_TRUE(IntersectSegmentCircle({-10, 0}, {10, 0}, {0, 0}, 5, out));
  ExpectPoints(out, {{5, 1e-9}, {-5, 0}});
}

} // namespace
} // namespace plotra
