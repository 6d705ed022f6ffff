/*
 * Finds the points where the outlines of two shapes cross and appends them to the caller's list,
 * which is not cleared first. IntersectPoints chooses by the shape's own type: paths and
 * rectangles are walked edge by edge against the other shape, while pairs of lines and circles are
 * solved directly. A line or circle facing any other type swaps the roles and lets the other shape
 * be walked.
 */
#include "plotra/document/shape_intersection.h"

#include "plotra/document/shape.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_conversion.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"

#include <algorithm>
#include <cmath>

namespace plotra {

namespace {

// Grows with the value: 0 allows Epsilon, 1000 allows 1001 * Epsilon, so rounding in large
// coordinates is still forgiven.
double Tolerance(double v) {
  return std::fabs(v) * Epsilon + Epsilon;
}

bool InWidenedRange(double a, double b, double v) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  return v >= lo - Tolerance(lo) && v <= hi + Tolerance(hi);
}

// Enough only for a point already known to lie on the segment's line; the box then tells whether
// it is between the ends.
bool InSegmentBox(const CadPoint &a0, const CadPoint &a1, const CadPoint &p) {
  return InWidenedRange(a0.x, a1.x, p.x) && InWidenedRange(a0.y, a1.y, p.y);
}

bool IsPathType(int type) {
  return type == kTypePolyline || type == kTypePolygon || type == kTypeFreehand;
}

// The edges of a path: its vertices with the closing edge of a polygon.
std::vector<CadPoint> PathPoints(const CObjShape &shape) {
  std::vector<CadPoint> points;
  if (const auto *p = dynamic_cast<const CPolyShape *>(&shape);
      p != nullptr && IsPathType(p->GetType())) {
    points.assign(p->Vertices().begin(), p->Vertices().end());
    // The closing edge needs the first vertex again: a triangle gives 4 points and so 3 edges.
    if (p->GetType() == kTypePolygon && points.size() > 1) points.push_back(points.front());
  } else if (const auto *r = dynamic_cast<const CRectShape *>(&shape);
             r != nullptr && r->GetType() == kTypeRectangle) {
    // A rectangle walks its outline, as the polygon it converts to.
    points = RectangleCorners(*r);
    points.push_back(points.front());
  }
  return points;
}

// Null for an ellipse, so callers can take radii.x as the one radius.
const CEllipseShape *AsCircle(const CObjShape &shape) {
  return shape.GetType() == kTypeCircle ? dynamic_cast<const CEllipseShape *>(&shape) : nullptr;
}

// CRectShape carries rectangles too, so the type decides, not the class.
const CRectShape *AsLine(const CObjShape &shape) {
  return shape.GetType() == kTypeLine ? dynamic_cast<const CRectShape *>(&shape) : nullptr;
}

// One edge of a path against the other shape.
bool EdgeAgainst(const CadPoint &a0, const CadPoint &a1, const CObjShape &other,
                 std::vector<CadPoint> &out) {
  if (const CRectShape *line = AsLine(other)) {
    CadPoint p;
    if (!IntersectSegments(a0, a1, line->p0, line->p1, p)) return false;
    // A crossing at a vertex shared by two edges is found twice but listed once; the result is
    // true both times.
    AppendDistinct(out, p);
    return true;
  }
  if (const CEllipseShape *circle = AsCircle(other))
    return IntersectSegmentCircle(a0, a1, circle->centre, circle->radii.x, out);
  if (IsPathType(other.GetType())) {
    const std::vector<CadPoint> b = PathPoints(other);
    bool any = false;
    for (std::size_t j = 1; j < b.size(); ++j) {
      CadPoint p;
      if (!IntersectSegments(b[j - 1], b[j], a0, a1, p)) continue;
      AppendDistinct(out, p);
      any = true;
    }
    return any;
  }
  return false;
}

} // namespace

// Solves a0 + t * dA = b0 + u * dB by cross products; both parameters must lie in 0..1, ends
// included. For (0,0)-(4,0) and (1,-1)-(1,3), det is -16, t and u are 0.25 and the point is (1,0).
// On false, `out` is left alone.
bool IntersectSegments(const CadPoint &a0, const CadPoint &a1, const CadPoint &b0,
                       const CadPoint &b1, CadPoint &out) {
  const CadPoint dA = a1 - a0, dB = b1 - b0, w = b0 - a0;
  const double det = dB.x * dA.y - dB.y * dA.x;
  // Parallel segments, overlapping ones among them, and segments of no length give no point.
  if (det == 0) return false;
  const double t = (dB.x * w.y - dB.y * w.x) / det;
  const double u = (dA.x * w.y - dA.y * w.x) / det;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  out = {a0.x + t * dA.x, a0.y + t * dA.y};
  return true;
}

void AppendDistinct(std::vector<CadPoint> &points, const CadPoint &p) {
  const bool known = std::any_of(points.begin(), points.end(), [&](const CadPoint &q) {
    return std::fabs(q.x - p.x) <= Tolerance(p.x) && std::fabs(q.y - p.y) <= Tolerance(p.y);
  });
  if (!known) points.push_back(p);
}

// Projects the centre on the segment's line: e is the distance along it, h the offset across it, s
// half the chord. From (0,0) to (10,0) with centre (5,3) and radius 5, e is 5, h is -3 and s is 4,
// giving x = 1 and x = 9.
bool IntersectSegmentCircle(const CadPoint &a0, const CadPoint &a1, const CadPoint &centre,
                            double radius, std::vector<CadPoint> &out) {
  const CadPoint d = a1 - a0;
  const double length = std::hypot(d.x, d.y);
  if (length == 0) return false;
  const CadPoint u{d.x / length, d.y / length};
  const CadPoint c = centre - a0;
  const double e = c.x * u.x + c.y * u.y;
  const double h = c.x * u.y - c.y * u.x;
  const double disc = radius * radius - h * h;
  if (disc < 0) return false;
  std::vector<double> along;
  if (disc == 0) {
    along.push_back(e);
  } else {
    const double s = std::sqrt(disc);
    along.push_back(e - s);
    along.push_back(e + s);
  }
  bool any = false;
  for (double k : along) {
    const CadPoint p{a0.x + k * u.x, a0.y + k * u.y};
    // The roots belong to the endless line; those beyond the segment's ends are dropped.
    if (!InSegmentBox(a0, a1, p)) continue;
    AppendDistinct(out, p);
    any = true;
  }
  return any;
}

bool IntersectCircles(const CadPoint &c1, double r1, const CadPoint &c2, double r2,
                      std::vector<CadPoint> &out) {
  const CadPoint D = c1 - c2;
  const double l = D.x * D.x + D.y * D.y;
  // Circles with practically the same centre give no point, even when they coincide; this also
  // keeps dist from being a zero divisor.
  if (l <= Epsilon) return false;
  // m equals 4 * l * h * h, so its sign tells the case before any root is taken: negative when the
  // circles are apart or one lies inside the other. For radii 5 and centres (0,0) and (6,0), m is
  // 2304, a is 3 and h is 4: the points are (3,4) and (3,-4).
  const double m = 2 * l * (r1 * r1 + r2 * r2) - l * l - (r2 * r2 - r1 * r1) * (r2 * r2 - r1 * r1);
  if (m < -Epsilon) return false;
  const double dist = std::sqrt(l);
  // Along the line of centres from c1 towards c2, then across it.
  const CadPoint toward{-D.x / dist, -D.y / dist};
  const double a = (r1 * r1 - r2 * r2 + l) / (2 * dist);
  const CadPoint foot{c1.x + a * toward.x, c1.y + a * toward.y};
  // Touching circles: one point, and no root of an m slightly below zero.
  if (std::fabs(m) <= Epsilon) {
    out.push_back(foot);
    return true;
  }
  const double h = std::sqrt(m) / (2 * dist);
  out.push_back({foot.x - h * toward.y, foot.y + h * toward.x});
  out.push_back({foot.x + h * toward.y, foot.y - h * toward.x});
  return true;
}

bool IntersectPath(const CObjShape &path, const CObjShape &other, std::vector<CadPoint> &out) {
  const std::vector<CadPoint> a = PathPoints(path);
  if (a.size() < 2) return false;
  bool any = false;
  // EdgeAgainst stands left of the ||, so later edges are still tested after a hit.
  for (std::size_t i = 1; i < a.size(); ++i)
    any = EdgeAgainst(a[i - 1], a[i], other, out) || any;
  return any;
}

void CObjShape::IntersectPoints(const CObjShape &other, std::vector<CadPoint> &out) const {
  switch (GetType()) {
  case kTypePolyline:
  case kTypePolygon:
  case kTypeFreehand:
  case kTypeRectangle:
    IntersectPath(*this, other, out);
    return;
  case kTypeLine: {
    const CRectShape *self = AsLine(*this);
    if (self == nullptr) return;
    if (const CRectShape *line = AsLine(other)) {
      CadPoint p;
      if (IntersectSegments(self->p0, self->p1, line->p0, line->p1, p)) out.push_back(p);
    } else if (const CEllipseShape *circle = AsCircle(other)) {
      IntersectSegmentCircle(self->p0, self->p1, circle->centre, circle->radii.x, out);
    } else {
      // Roles swapped: the other shape supplies the edges. One without edges yields an empty path
      // and adds nothing.
      IntersectPath(other, *this, out);
    }
    return;
  }
  case kTypeCircle: {
    const CEllipseShape *self = AsCircle(*this);
    if (self == nullptr) return;
    if (const CRectShape *line = AsLine(other))
      IntersectSegmentCircle(line->p0, line->p1, self->centre, self->radii.x, out);
    else if (const CEllipseShape *circle = AsCircle(other))
      IntersectCircles(self->centre, self->radii.x, circle->centre, circle->radii.x, out);
    else
      IntersectPath(other, *this, out);
    return;
  }
  default:
    return;
  }
}

} // namespace plotra
