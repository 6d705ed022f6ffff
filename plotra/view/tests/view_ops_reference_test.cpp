// Meeting and crossing points of the line tools and the intersection
// query against an independent geometry library: ezdxf's construction
// tools (Debian's python3-ezdxf), given the same shapes.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "testing/child_process.h"
#include "testing/missing.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace plotra {
namespace {

using testing::OpsView;

// Reads one case a line: "join ax0 ay0 ax1 ay1 bx0 by0 bx1 by1" answers the
// meeting point of the two infinite lines; "circle x0 y0 x1 y1 cx cy r"
// the points where the segment crosses the circle; "poly n x y ... m x y
// ..." the points where two open polylines cross. Each answer is one line
// of coordinates.
constexpr const char *kReferenceScript = R"PY(
import sys
from ezdxf.math import (Vec2, ConstructionCircle, ConstructionLine,
                        intersection_line_line_2d, intersect_polylines_2d)
def points(values):
    return [Vec2(values[i], values[i + 1]) for i in range(0, len(values), 2)]
for line in sys.stdin:
    f = line.split()
    kind, v = f[0], [float(x) for x in f[1:]]
    if kind == "join":
        a, b = points(v[0:4]), points(v[4:8])
        found = [intersection_line_line_2d(a, b, virtual=True)]
    elif kind == "circle":
        a, b = points(v[0:4])
        circle = ConstructionCircle(Vec2(v[4], v[5]), v[6])
        found = circle.intersect_line(ConstructionLine(a, b))
    else:
        n = int(v[0])
        first = points(v[1:1 + 2 * n])
        second = points(v[2 + 2 * n:])
        found = intersect_polylines_2d(first, second)
    print(" ".join("%.12f %.12f" % (p.x, p.y) for p in found))
)PY";

// The reference's answer to each request, as points.
std::vector<std::vector<CadPoint>> AskEzdxf(const std::vector<std::string> &requests) {
  std::string input;
  for (const std::string &r : requests)
    input += r + "\n";
  const std::optional<std::string> out =
      testsupport::runTool(testsupport::kDebianPython, {"-c", kReferenceScript}, input);
  std::vector<std::vector<CadPoint>> answers;
  if (!out) return answers;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<CadPoint> points;
    for (double x, y; numbers >> x >> y;)
      points.push_back({x, y});
    answers.push_back(points);
  }
  return answers;
}

std::string Numbers(const std::vector<CadPoint> &points) {
  std::ostringstream s;
  s.precision(17);
  for (const CadPoint &p : points)
    s << ' ' << p.x << ' ' << p.y;
  return s.str();
}

void SortPoints(std::vector<CadPoint> &points) {
  std::sort(points.begin(), points.end(), [](const CadPoint &a, const CadPoint &b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
}

// A polyline (type 5), polygon (6) or other vertex shape through the points.
std::int32_t DrawVertices(CCadView &view, int type, const std::vector<CadPoint> &points) {
  const std::int32_t shape = ShapeAdd(view, type, 1);
  for (std::size_t i = 0; i < points.size(); ++i)
    ShapePointSet(view, shape, int(i), points[i].x, points[i].y);
  return shape;
}

TEST(ViewOperationsAgainstEzdxf, LinesMeetWhereTheReferenceSays) {
  if (!testsupport::pythonHasModule("ezdxf")) HS_SKIP_MISSING("python3-ezdxf is not installed");
  const struct {
    CadPoint a0, a1, b0, b1;
  } cases[] = {
      {{2, 10}, {2, 30}, {5, 5}, {9, 9}},                // vertical and sloped
      {{0, 4}, {10, 4}, {20, 0}, {22, 2}},               // horizontal and sloped
      {{-3.5, 1.25}, {7.75, 9.5}, {12, -4}, {3.3, 8.8}}, // two sloped, meeting between
      {{100, 0}, {101, 0.001}, {0, 50}, {1, 49.5}},      // nearly level, far away
      {{0.1, 0.2}, {0.1, 5}, {-7, 3.3}, {9, 3.3}},       // vertical and horizontal
  };
  std::vector<std::string> requests;
  for (const auto &c : cases)
    requests.push_back("join" + Numbers({c.a0, c.a1, c.b0, c.b1}));
  const auto expected = AskEzdxf(requests);
  ASSERT_EQ(expected.size(), std::size(cases)) << "ezdxf did not answer";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto &c = cases[i];
    SCOPED_TRACE(requests[i]);
    ASSERT_EQ(expected[i].size(), 1u);
    OpsView o;
    CCadView &v = o.view;
    const std::int32_t a = DrawLine(v, c.a0.x, c.a0.y, c.a1.x, c.a1.y, 1);
    const std::int32_t b = DrawLine(v, c.b0.x, c.b0.y, c.b1.x, c.b1.y, 1);
    ASSERT_TRUE(LineJoin(v, a, b));
    const CadPoint meet = expected[i].front();
    // Each line has an end on the meeting point (coordinates rounded to
    // WorldCoordPrecision, 8 decimals).
    for (const std::int32_t line : {a, b}) {
      const int end = ShapePointGetNearest(v, line, meet.x, meet.y);
      EXPECT_NEAR(ShapePointGetX(v, line, end), meet.x, 1e-6);
      EXPECT_NEAR(ShapePointGetY(v, line, end), meet.y, 1e-6);
    }
  }
}

TEST(ViewOperationsAgainstEzdxf, ShapesCrossWhereTheReferenceSays) {
  if (!testsupport::pythonHasModule("ezdxf")) HS_SKIP_MISSING("python3-ezdxf is not installed");
  struct Case {
    const char *name;
    // The shape asked about: a line or polyline through these points.
    std::vector<CadPoint> shape;
    // The other shape: a circle (centre, radius) when radius > 0, else a
    // shape of `otherType` through `other` (a rectangle by its corners).
    int otherType;
    std::vector<CadPoint> other;
    CadPoint centre;
    double radius;
  };
  const Case cases[] = {
      {"line through a circle", {{0, 45}, {120, 60}}, 19, {}, {50, 50}, 20},
      {"line ending inside a circle", {{10.5, 3.25}, {48, 52.5}}, 19, {}, {60, 60}, 17.5},
      {"zigzag over a polyline",
       {{0, 0}, {10, 10.5}, {20, 0.25}, {30, 12}},
       5,
       {{-1, 5.5}, {31, 6.75}},
       {},
       0},
      {"line across a polygon", {{-5, 3.1}, {40, 17.9}}, 6, {{0, 0}, {30, 2}, {22, 25}}, {}, 0},
      {"polyline across a rectangle",
       {{-2, 20.2}, {15.5, 1.5}, {33, 18.8}},
       1,
       {{3.5, 4.5}, {27.25, 14}},
       {},
       0},
  };
  std::vector<std::string> requests;
  for (const Case &c : cases) {
    if (c.radius > 0) {
      requests.push_back("circle" + Numbers(c.shape) + Numbers({c.centre}) + " " +
                         std::to_string(c.radius));
      continue;
    }
    std::vector<CadPoint> other = c.other;
    if (c.otherType == 1) // the rectangle's outline, corner by corner
      other = {other[0], {other[1].x, other[0].y}, other[1], {other[0].x, other[1].y}};
    if (c.otherType != 5) other.push_back(other.front()); // closed
    requests.push_back("poly " + std::to_string(c.shape.size()) + Numbers(c.shape) + " " +
                       std::to_string(other.size()) + Numbers(other));
  }
  const auto expected = AskEzdxf(requests);
  ASSERT_EQ(expected.size(), std::size(cases)) << "ezdxf did not answer";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    OpsView o;
    CCadView &v = o.view;
    const std::int32_t shape =
        c.shape.size() == 2 ? DrawLine(v, c.shape[0].x, c.shape[0].y, c.shape[1].x, c.shape[1].y, 1)
                            : DrawVertices(v, kTypePolyline, c.shape);
    std::int32_t other = -1;
    if (c.radius > 0)
      other = DrawCircle(v, c.centre.x, c.centre.y, c.radius, 1);
    else if (c.otherType == kTypeRectangle)
      other = DrawRectangle(v, c.other[0].x, c.other[0].y, c.other[1].x, c.other[1].y, 1);
    else
      other = DrawVertices(v, c.otherType, c.other);
    std::vector<CadPoint> found;
    for (const ShapeIntersection &hit : ShapeIntersectPoints(v, shape, -1)) {
      EXPECT_EQ(hit.shape, other);
      found.push_back({hit.x, hit.y});
    }
    std::vector<CadPoint> reference = expected[i];
    ASSERT_FALSE(reference.empty());
    SortPoints(found);
    SortPoints(reference);
    ASSERT_EQ(found.size(), reference.size()) << Numbers(found) << " /" << Numbers(reference);
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_NEAR(found[k].x, reference[k].x, 1e-6);
      EXPECT_NEAR(found[k].y, reference[k].y, 1e-6);
    }
  }
}

} // namespace
} // namespace plotra
