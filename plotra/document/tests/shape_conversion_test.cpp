/*
 * Runs ConvertTo from each kind of source shape into a target the caller supplies, and checks the
 * returned flag, the type the target ends up with and its vertices or geometry. The mode argument
 * picks how the value is read: as a number of segments, as an angle step, or as the vertex at
 * which a polygon is opened. Most cases sit in tables whose rows own their source and are
 * converted into a new target each time. Further tests cover mirrored axes, extreme values and
 * targets of the wrong class.
 */
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_conversion.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>

namespace plotra {
namespace {

using testing::SetUpView;

// NaN fails every ordered comparison, so a check such as value <= 0 lets it through; the cases
// using it make sure it is dealt with explicitly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the types defined by two points: rectangles, lines and two-point ellipses.
std::unique_ptr<CRectShape> Two(int type, CadPoint a, CadPoint b) {
  auto r = std::make_unique<CRectShape>(a);
  r->SetType(type, false);
  r->p1 = b;
  return r;
}

// The radii are assigned directly, without the step that makes a circle's radii equal, so callers
// pass equal ones for a circle.
std::unique_ptr<CEllipseShape> Round(int type, CadPoint c, CadPoint radii) {
  auto e = std::make_unique<CEllipseShape>(c);
  e->SetType(type, false);
  e->radii = radii;
  return e;
}

std::unique_ptr<CArcShape> Arc(int type, CadPoint c, CadPoint radii, double start, double end) {
  auto a = std::make_unique<CArcShape>(c);
  a->SetType(type, false);
  a->radii = radii;
  a->start = start;
  a->end = end;
  return a;
}

std::unique_ptr<CPolyShape> Poly(int type, std::initializer_list<CadPoint> points) {
  auto p = std::make_unique<CPolyShape>();
  p->SetType(type, false);
  for (const CadPoint &v : points)
    p->AppendPoint(v);
  return p;
}

// The size check comes first because the loop indexes want by the size of got. A failed ASSERT
// leaves only this helper, not the calling test, so the remaining table rows still run.
void ExpectVertices(std::span<const CadPoint> got, const std::vector<CadPoint> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

// Both coordinates of the point at 45 degrees on a circle of radius 10, about 7.07.
const double r2 = 10 / std::sqrt(2.0);

TEST(Conversion, PointListTargets) {
  ShapeView view;
  SetUpView(view);
  // type is what the conversion asks for and resultType what the target must report; they differ
  // where a three-point arc falls back to a polyline. The defaults let rows that expect a refusal
  // leave out the result.
  struct Case {
    const char *what;
    std::unique_ptr<CObjShape> source;
    int type, mode;
    double value;
    bool ok;
    int resultType = 0;
    std::vector<CadPoint> vertices = {};
  };
  // Rows are pushed one at a time because each owns its source through a unique_ptr, which cannot
  // be copied out of an initializer list.
  std::vector<Case> cases;
  auto square = [] { return Poly(kTypePolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}); };
  // The corners start at the first point and run along x first. In this table target types 5 and 6
  // are polyline and polygon, 8 and 9 spline and closed spline.
  cases.push_back({"rectangle to polygon",
                   Two(kTypeRectangle, {1, 2}, {5, 8}),
                   6,
                   0,
                   0,
                   true,
                   6,
                   {{1, 2}, {5, 2}, {5, 8}, {1, 8}}});
  // A closed outline is not turned into an open polyline; the ellipse and the pie further down are
  // refused in the same way.
  cases.push_back({"rectangle to polyline", Two(kTypeRectangle, {1, 2}, {5, 8}), 5, 0, 0, false});
  // A line does not depend on the mode, so 7 works like 1. Four segments make steps of (2, 1) and
  // five vertices, as both ends are included.
  cases.push_back({"line in four",
                   Two(kTypeLine, {0, 0}, {8, 4}),
                   5,
                   7,
                   4,
                   true,
                   5,
                   {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {8, 4}}});
  // A fractional count sets the step, 10 / 2.5 = 4, and the last piece is cut short at the line's
  // end: 0, 4, 8, 10.
  cases.push_back({"line in 2.5",
                   Two(kTypeLine, {0, 0}, {10, 0}),
                   5,
                   1,
                   2.5,
                   true,
                   5,
                   {{0, 0}, {4, 0}, {8, 0}, {10, 0}}});
  // Zero or a negative count is not an error for a line; it yields just the two ends.
  cases.push_back(
      {"line in zero", Two(kTypeLine, {0, 0}, {8, 4}), 5, 1, 0, true, 5, {{0, 0}, {8, 4}}});
  cases.push_back(
      {"line in minus three", Two(kTypeLine, {0, 0}, {8, 4}), 5, 1, -3, true, 5, {{0, 0}, {8, 4}}});
  cases.push_back({"line to polygon", Two(kTypeLine, {0, 0}, {8, 4}), 6, 1, 4, false});
  // A closed curve gives as many vertices as segments, since the polygon closes itself and the
  // first point is not repeated. Sampling starts at angle 0 and runs counter-clockwise.
  cases.push_back({"circle in four",
                   Round(kTypeCircle, {1, 1}, {10, 10}),
                   6,
                   1,
                   4,
                   true,
                   6,
                   {{11, 1}, {1, 11}, {-9, 1}, {1, -9}}});
  cases.push_back({"circle in three",
                   Round(kTypeCircle, {0, 0}, {10, 10}),
                   6,
                   1,
                   3,
                   true,
                   6,
                   {{10, 0},
                    {10 * std::cos(2 * Pi / 3), 10 * std::sin(2 * Pi / 3)},
                    {10 * std::cos(4 * Pi / 3), 10 * std::sin(4 * Pi / 3)}}});
  // Mode 2 reads the value as an angle step, so a quarter turn gives four vertices. A step of zero
  // or NaN would never get round the ellipse and is refused below.
  cases.push_back({"ellipse by quarter turns",
                   Round(kTypeEllipse, {0, 0}, {20, 10}),
                   6,
                   2,
                   Pi / 2,
                   true,
                   6,
                   {{20, 0}, {0, 10}, {-20, 0}, {0, -10}}});
  cases.push_back({"ellipse step 0", Round(kTypeEllipse, {0, 0}, {20, 10}), 6, 2, 0, false});
  cases.push_back({"ellipse step NaN", Round(kTypeEllipse, {0, 0}, {20, 10}), 6, 2, kNaN, false});
  cases.push_back({"ellipse mode 3", Round(kTypeEllipse, {0, 0}, {20, 10}), 6, 3, 4, false});
  cases.push_back({"ellipse to polyline", Round(kTypeEllipse, {0, 0}, {20, 10}), 5, 1, 4, false});
  // The box from (0, 0) to (40, 20) is sampled as an ellipse with centre (20, 10) and radii 20 and
  // 10. A box without height is refused.
  cases.push_back({"two-point ellipse in four",
                   Two(kTypeTwoPointEllipse, {0, 0}, {40, 20}),
                   6,
                   1,
                   4,
                   true,
                   6,
                   {{40, 10}, {20, 20}, {0, 10}, {20, 0}}});
  cases.push_back(
      {"flat two-point ellipse", Two(kTypeTwoPointEllipse, {0, 0}, {40, 0}), 6, 1, 4, false});
  // An open arc has one vertex more than segments: two segments give the start, the point at 45
  // degrees and the end.
  cases.push_back({"quarter arc in two",
                   Arc(kTypeArc, {0, 0}, {10, 10}, 0, Pi / 2),
                   5,
                   1,
                   2,
                   true,
                   5,
                   {{10, 0}, {r2, r2}, {0, 10}}});
  cases.push_back({"arc across zero",
                   Arc(kTypeArc, {0, 0}, {10, 10}, -Pi / 2, Pi / 2),
                   5,
                   1,
                   2,
                   true,
                   5,
                   {{0, -10}, {10, 0}, {0, 10}}});
  cases.push_back({"arc by steps",
                   Arc(kTypeArc, {0, 0}, {10, 10}, 0, Pi / 2),
                   5,
                   2,
                   Pi / 3,
                   true,
                   5,
                   {{10, 0},
                    {10 * std::cos(Pi / 3), 10 * std::sin(Pi / 3)},
                    {0, 10}}}); // the last step is cut at the end
  // Equal angles mean a whole turn, not an empty arc. Unlike the circle above, the arc still lists
  // its end, so the fifth vertex repeats the first.
  cases.push_back({"arc with equal ends is whole",
                   Arc(kTypeArc, {0, 0}, {10, 10}, 1, 1),
                   6,
                   1,
                   4,
                   true,
                   6,
                   {{10 * std::cos(1.0), 10 * std::sin(1.0)},
                    {10 * std::cos(1 + Pi / 2), 10 * std::sin(1 + Pi / 2)},
                    {10 * std::cos(1 + Pi), 10 * std::sin(1 + Pi)},
                    {10 * std::cos(1 + 1.5 * Pi), 10 * std::sin(1 + 1.5 * Pi)},
                    {10 * std::cos(1.0), 10 * std::sin(1.0)}}});
  // The centre is put before the samples of the curve, and the polygon's own edges then form the
  // two straight sides: one segment gives three vertices.
  cases.push_back({"pie starts at its centre",
                   Arc(kTypePie, {5, 5}, {10, 10}, 0, Pi / 2),
                   6,
                   1,
                   1,
                   true,
                   6,
                   {{5, 5}, {15, 5}, {5, 15}}});
  // No centre is added here; the polygon's closing edge from (-10, 0) back to (10, 0) is the chord
  // itself.
  cases.push_back({"chord",
                   Arc(kTypeChord, {0, 0}, {10, 10}, 0, Pi),
                   6,
                   1,
                   2,
                   true,
                   6,
                   {{10, 0}, {0, 10}, {-10, 0}}});
  cases.push_back({"pie to polyline", Arc(kTypePie, {0, 0}, {10, 10}, 0, Pi), 5, 1, 2, false});
  cases.push_back({"arc mode 0", Arc(kTypeArc, {0, 0}, {10, 10}, 0, Pi), 5, 0, 2, false});
  // Between these types only the type changes and the vertices are taken over as they are, even
  // when there are just two.
  cases.push_back({"polyline to polygon",
                   Poly(kTypePolyline, {{0, 0}, {1, 2}}),
                   6,
                   0,
                   0,
                   true,
                   6,
                   {{0, 0}, {1, 2}}});
  cases.push_back({"freehand to polyline",
                   Poly(kTypeFreehand, {{0, 0}, {1, 2}, {3, 3}}),
                   5,
                   0,
                   0,
                   true,
                   5,
                   {{0, 0}, {1, 2}, {3, 3}}});
  cases.push_back({"spline to closed spline",
                   Poly(kTypeSpline, {{0, 0}, {1, 2}, {3, 3}}),
                   9,
                   0,
                   0,
                   true,
                   9,
                   {{0, 0}, {1, 2}, {3, 3}}});
  cases.push_back({"closed spline to spline",
                   Poly(kTypeClosedSpline, {{0, 0}, {1, 2}, {3, 3}}),
                   8,
                   0,
                   0,
                   true,
                   8,
                   {{0, 0}, {1, 2}, {3, 3}}});
  // A single step per span leaves nothing to insert between the vertices, so the curve shrinks to
  // its own points.
  cases.push_back({"spline with few steps keeps its vertices",
                   Poly(kTypeSpline, {{0, 0}, {1, 2}, {3, 3}}),
                   5,
                   1,
                   1,
                   true,
                   5,
                   {{0, 0}, {1, 2}, {3, 3}}});
  cases.push_back({"one-vertex spline", Poly(kTypeSpline, {{4, 4}}), 6, 1, 50, true, 6, {{4, 4}}});
  // Mode 3 opens the polygon at a vertex: the list is turned to begin with vertex 2, and that
  // vertex is repeated at the end so the outline still meets.
  cases.push_back({"polygon opened at 2",
                   square(),
                   5,
                   3,
                   2,
                   true,
                   5,
                   {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}});
  // The value is cut to a whole index, so 0.9 means vertex 0. Valid indexes for the square are 0
  // to 3; 4 and -1 are refused below.
  cases.push_back({"polygon opened at 0",
                   square(),
                   5,
                   3,
                   0.9,
                   true,
                   5,
                   {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}});
  cases.push_back({"polygon opened at 4", square(), 5, 3, 4, false});
  cases.push_back({"polygon opened at -1", square(), 5, 3, -1, false});
  // In mode 1 the vertices are copied without repeating the first, so the closing edge is lost,
  // unlike when the polygon is opened in mode 3.
  cases.push_back(
      {"polygon to polyline", square(), 5, 1, 2, true, 5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  cases.push_back({"polyline to spline", Poly(kTypePolyline, {{0, 0}, {1, 2}}), 8, 0, 0, false});
  // These vertices run clockwise over the circle about (10, 0) with radius 10. The samples run
  // counter-clockwise, so they begin at the last vertex; the next row gives the vertices the other
  // way round and gets the same list.
  cases.push_back({"three-point arc in two",
                   Poly(kTypeThreePointArc, {{0, 0}, {10, 10}, {20, 0}}),
                   5,
                   1,
                   2,
                   true,
                   5,
                   {{20, 0}, {10, 10}, {0, 0}}});
  cases.push_back({"counter-clockwise three-point arc",
                   Poly(kTypeThreePointArc, {{20, 0}, {10, 10}, {0, 0}}),
                   6,
                   1,
                   2,
                   true,
                   6,
                   {{20, 0}, {10, 10}, {0, 0}}});
  // No circle passes through three points on a line. The straight stretch from first to last
  // vertex is divided instead, 20 / 4 = 5 per step, and the target is a polyline although a
  // polygon was asked for.
  cases.push_back({"collinear three-point arc becomes a polyline",
                   Poly(kTypeThreePointArc, {{0, 0}, {5, 0}, {20, 0}}),
                   6,
                   1,
                   4,
                   true,
                   5,
                   {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}});
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    CPolyShape target;
    EXPECT_EQ(c.source->ConvertTo(c.type, &target, c.mode, c.value, view), c.ok);
    // After a refusal the target's contents are not part of what is checked.
    if (!c.ok) continue;
    EXPECT_EQ(target.GetType(), c.resultType);
    // A polyline must come out open, without a filled or closed flag left from its source.
    EXPECT_FALSE(target.IsFilledOrClosed() && target.GetType() == kTypePolyline);
    ExpectVertices(target.Vertices(), c.vertices);
  }
}

TEST(Conversion, ArcSamplesStartAndEndOnTheArc) {
  ShapeView view;
  SetUpView(view);
  // An elliptic arc from the first quadrant into the third: the samples
  // begin and end exactly at the arc's drawn ends.
  auto arc = Arc(kTypeArc, {3, -2}, {20, 10}, Pi / 4, 4.0);
  CPolyShape target;
  ASSERT_TRUE(arc->ConvertTo(kTypePolyline, &target, kConvertSegments, 8, view));
  // Eight segments give nine vertices. This has to be an ASSERT, because front() and back() below
  // need a list that is not empty.
  ASSERT_EQ(target.Vertices().size(), 9u);
  for (auto [vertex, angle] :
       {std::pair{target.Vertices().front(), Pi / 4}, std::pair{target.Vertices().back(), 4.0}}) {
    const CadPoint want = arc->PointAtAngle(angle);
    EXPECT_NEAR(vertex.x, want.x, 1e-9);
    EXPECT_NEAR(vertex.y, want.y, 1e-9);
  }
  for (const CadPoint &v : target.Vertices()) // every sample lies on the ellipse
    EXPECT_NEAR(std::pow((v.x - 3) / 20, 2) + std::pow((v.y + 2) / 10, 2), 1, 1e-9);
}

TEST(Conversion, SegmentModeRunsTheOtherWayOnMirroredAxes) {
  ShapeView view;
  SetUpView(view);
  // SetUpView comes first, so that this sign stays in force. With equal signs the segments go from
  // the arc's end at pi / 2 the long way round to its start at 0: three quarter turns, one for
  // each of the three segments.
  view.transform.signY = 1; // x and y signs equal
  auto arc = Arc(kTypeArc, {0, 0}, {10, 10}, 0, Pi / 2);
  CPolyShape target;
  ASSERT_TRUE(arc->ConvertTo(kTypePolyline, &target, kConvertSegments, 3, view));
  ExpectVertices(target.Vertices(), {{0, 10}, {-10, 0}, {0, -10}, {10, 0}});
}

TEST(Conversion, HostValuesAreClampedToBoundedWork) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    const char *what;
    std::unique_ptr<CObjShape> source;
    int type, mode;
    double value;
    std::size_t vertices;
  };
  // The cap counts segments, so open shapes may reach limit + 1 vertices while closed ones stop at
  // limit.
  const std::size_t limit = kMaxConversionSegments;
  std::vector<Case> cases;
  cases.push_back({"line", Two(kTypeLine, {0, 0}, {1, 0}), 5, 1, 1e12, limit + 1});
  // NaN is treated like a count of zero for a line, leaving the two ends; a circle refuses it, as
  // the last check of this test shows.
  cases.push_back({"line NaN", Two(kTypeLine, {0, 0}, {1, 0}), 5, 1, kNaN, 2});
  cases.push_back({"circle count", Round(kTypeCircle, {0, 0}, {1, 1}), 6, 1, 1e300, limit});
  cases.push_back({"circle infinite count", Round(kTypeCircle, {0, 0}, {1, 1}), 6, 1,
                   std::numeric_limits<double>::infinity(), limit});
  cases.push_back({"circle count 0.5", Round(kTypeCircle, {0, 0}, {1, 1}), 6, 1, 0.5, 1});
  cases.push_back({"circle tiny step", Round(kTypeCircle, {0, 0}, {1, 1}), 6, 2, 1e-300, limit});
  cases.push_back({"arc count", Arc(kTypeArc, {0, 0}, {1, 1}, 0, 1), 5, 1, 1e9, limit + 1});
  cases.push_back({"arc tiny step", Arc(kTypeArc, {0, 0}, {1, 1}, 0, 1), 5, 2, 1e-20, limit + 1});
  cases.push_back({"arc count 0", Arc(kTypeArc, {0, 0}, {1, 1}, 0, 1), 5, 1, 0, 2});
  // Three vertices make two spans that share the cap. Each gets limit / 2 steps and lists both its
  // ends, hence 2 * (limit / 2 + 1).
  cases.push_back({"spline steps", Poly(kTypeSpline, {{0, 0}, {1, 2}, {3, 3}}), 5, 1, 1e15,
                   2 * (limit / 2 + 1)});
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    CPolyShape target;
    ASSERT_TRUE(c.source->ConvertTo(c.type, &target, c.mode, c.value, view));
    EXPECT_EQ(target.Vertices().size(), c.vertices);
  }
  CPolyShape target;
  // A negative step would lead away from the arc's end, so it is refused and not clamped as a tiny
  // positive one is.
  EXPECT_FALSE(Arc(kTypeArc, {0, 0}, {1, 1}, 0, 1)->ConvertTo(5, &target, 2, -1, view));
  EXPECT_FALSE(Round(kTypeCircle, {0, 0}, {1, 1})->ConvertTo(6, &target, 1, kNaN, view));
}

TEST(Conversion, ShapeTargets) {
  ShapeView view;
  SetUpView(view);
  CEllipseShape ellipse;
  // Type 20 is the ellipse with centre and radii. The box from (0, 0) to (40, 20) gives the centre
  // (20, 10) and half its width and height as radii.
  ASSERT_TRUE(Two(kTypeTwoPointEllipse, {0, 0}, {40, 20})->ConvertTo(20, &ellipse, 0, 0, view));
  EXPECT_EQ(ellipse.GetType(), kTypeEllipse);
  EXPECT_EQ(ellipse.centre, (CadPoint{20, 10}));
  EXPECT_EQ(ellipse.radii, (CadPoint{20, 10}));

  CEllipseShape fromCircle;
  ASSERT_TRUE(Round(kTypeCircle, {1, 2}, {5, 5})->ConvertTo(20, &fromCircle, 0, 0, view));
  EXPECT_EQ(fromCircle.GetType(), kTypeEllipse);
  EXPECT_EQ(fromCircle.radii, (CadPoint{5, 5}));
  CEllipseShape notACircle;
  // A circle may become an ellipse, but an ellipse with radii 5 and 3 has no single radius to give
  // to a circle.
  EXPECT_FALSE(Round(kTypeEllipse, {1, 2}, {5, 3})->ConvertTo(19, &notACircle, 0, 0, view));

  CRectShape box;
  // Centre (1, 2) with radii 5 and 3 spans x from -4 to 6 and y from -1 to 5.
  ASSERT_TRUE(Round(kTypeEllipse, {1, 2}, {5, 3})->ConvertTo(4, &box, 0, 0, view));
  EXPECT_EQ(box.GetType(), kTypeTwoPointEllipse);
  EXPECT_EQ(box.p0, (CadPoint{-4, 5})); // left, top with y growing upwards
  EXPECT_EQ(box.p1, (CadPoint{6, -1}));

  CArcShape arc;
  auto three = Poly(kTypeThreePointArc, {{0, 0}, {10, 10}, {20, 0}});
  ASSERT_TRUE(three->ConvertTo(kTypeArc, &arc, 0, 0, view));
  EXPECT_EQ(arc.GetType(), kTypeArc);
  EXPECT_NEAR(arc.centre.x, 10, 1e-9);
  EXPECT_NEAR(arc.centre.y, 0, 1e-9);
  EXPECT_NEAR(arc.radii.x, 10, 1e-9);
  EXPECT_NEAR(arc.radii.y, 10, 1e-9);
  EXPECT_NEAR(arc.start, 0, 1e-9); // clockwise vertices: the ends exchanged
  EXPECT_NEAR(arc.end, Pi, 1e-9);
  CArcShape none;
  // For an arc target there is no polyline to fall back on, so three points on a line are refused
  // here, whereas the conversion into a polygon above succeeds.
  EXPECT_FALSE(
      Poly(kTypeThreePointArc, {{0, 0}, {5, 5}, {20, 20}})->ConvertTo(kTypeArc, &none, 0, 0, view));

  // Wrong target classes, no target, unsupported sources.
  CPolyShape poly;
  // The target's class has to suit the type asked for: an ellipse cannot be written into a
  // CPolyShape, nor a polygon into a CRectShape. A null target is also answered with false.
  EXPECT_FALSE(Two(kTypeTwoPointEllipse, {0, 0}, {40, 20})->ConvertTo(20, &poly, 0, 0, view));
  EXPECT_FALSE(Two(kTypeRectangle, {0, 0}, {4, 2})->ConvertTo(6, &box, 0, 0, view));
  EXPECT_FALSE(Two(kTypeRectangle, {0, 0}, {4, 2})->ConvertTo(6, nullptr, 0, 0, view));
  EXPECT_FALSE(Two(kTypeRoundRectangle, {0, 0}, {4, 2})->ConvertTo(6, &poly, 1, 4, view));
  EXPECT_FALSE(CGroupShape().ConvertTo(6, &poly, 1, 4, view));
}

} // namespace
} // namespace plotra
