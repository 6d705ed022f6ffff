/*
 * Rebuilds a shape as another type inside a target object that the caller supplies. ConvertTo
 * picks a routine by the class of the source; that routine checks the pair of types, then either
 * copies geometry or samples a curve into a local list that FillVertices hands to the target. The
 * target is changed only after the checks and the sampling have succeeded, so a false result
 * leaves it as it was. Counts and steps pass through the clamping helpers before a curve is
 * sampled from them, which bounds the work a caller can request.
 */
#include "plotra/document/shape_conversion.h"

#include "plotra/document/shape.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace plotra {

namespace {

constexpr double kTwoPi = 2 * Pi;

bool IsPolylineFamilyTarget(int type) {
  return type == kTypePolyline || type == kTypePolygon;
}

// Opening at a vertex is not a sampled mode, since its value is an index and neither a count nor a
// step.
bool IsSampledMode(int mode) {
  return mode == kConvertSegments || mode == kConvertStep;
}

// Fails before any change when the target is null or not of the poly class. Points are appended,
// and nothing here clears vertices the target may already hold.
bool FillVertices(CObjShape *target, int type, std::span<const CadPoint> points) {
  auto *poly = dynamic_cast<CPolyShape *>(target);
  if (poly == nullptr) return false;
  poly->SetType(type, false);
  for (const CadPoint &p : points)
    poly->AppendPoint(p);
  return true;
}

// The parameter of an arc point on the ellipse: arccos of its x offset,
// placed in the point's quadrant (y axis up).
double ParameterOfArcPoint(const CArcShape &arc, double angle) {
  const CadPoint p = arc.PointAtAngle(angle);
  const double rx = std::fabs(arc.radii.x);
  // A zero radius would divide by zero below, so the angle itself serves as the parameter.
  if (rx <= 0) return angle;
  // Rounding can push the ratio slightly above 1, where acos gives no number; hence the clamp. The
  // absolute offset folds the point into the first quadrant, and the switch unfolds it: with rx 10
  // and a point 5 left of the centre in quadrant 2, t is Pi/3 and the result 2*Pi/3.
  const double t = std::acos(std::clamp(std::fabs(p.x - arc.centre.x) / rx, 0.0, 1.0));
  switch (arc.QuadrantWorldUp(p, arc.centre)) {
  case 2:
    return Pi - t;
  case 3:
    return Pi + t;
  case 4:
    return kTwoPi - t;
  default:
    return t;
  }
}

// Samples the part of the ellipse between two parameters by the mode's rule.
bool SampleArc(const CadPoint &centre, const CadPoint &radii, double start, double end, int mode,
               double value, AxisSigns signs, std::vector<CadPoint> &out) {
  // The sweep crosses parameter zero: 3*Pi/2 to Pi/2 becomes 3*Pi/2 to 5*Pi/2, a half turn.
  if (start > end) end += kTwoPi;
  // Equal ends are drawn as the whole ellipse; a zero sweep would also
  // never advance.
  if (end - start <= Epsilon) end = start + kTwoPi;
  const double span = end - start;
  double from = start, to = end, step = 0;
  if (mode == kConvertSegments) {
    // The count stays a double and may be fractional: 2.5 makes two full steps and a shorter last
    // one.
    const auto n = ClampSegmentCount(value);
    if (!n) return false;
    const bool usual = (signs.x == 1 && signs.y == -1) || (signs.x == -1 && signs.y == 1);
    if (usual) {
      step = span / *n;
    } else {
      // With both axis signs alike, the remaining part of the ellipse is sampled, from end on to
      // start. For start 0, end Pi/2 and a count of 3, that is Pi/2 to 2*Pi in steps of Pi/2.
      from = end;
      to = start + kTwoPi;
      step = (kTwoPi - span) / *n;
      if (!(step > 0)) step = kTwoPi / *n; // a full sweep the other way round
      if (to - from <= Epsilon) to = from + kTwoPi;
    }
  } else {
    const auto s = ClampAngleStep(value, span);
    if (!s) return false;
    step = *s;
  }
  // Appends to out without clearing it, which keeps the centre that ConvertArc puts first for a
  // pie.
  SampleEllipseParameters(centre, radii, from, to, step, out);
  return true;
}

// Unlike SampleEllipseParameters, this leaves out the end point, because a polygon closes itself.
// A count of 4 gives the parameters 0, Pi/2, Pi and 3*Pi/2.
bool EllipseToPolygon(const CadPoint &centre, const CadPoint &radii, int mode, double value,
                      std::vector<CadPoint> &out) {
  double step;
  if (mode == kConvertSegments) {
    const auto n = ClampSegmentCount(value);
    if (!n) return false;
    step = kTwoPi / *n;
  } else if (mode == kConvertStep) {
    const auto s = ClampAngleStep(value, kTwoPi);
    if (!s) return false;
    step = *s;
  } else {
    return false;
  }
  const double rx = std::fabs(radii.x), ry = std::fabs(radii.y);
  // Parameters i * step below a full turn (a last one within rounding of
  // the full turn would repeat the first point).
  for (int i = 0; i <= kMaxConversionSegments; ++i) {
    // Multiplying instead of adding up steps keeps rounding errors from accumulating over many
    // vertices.
    const double t = i * step;
    if (t >= kTwoPi - 1e-9) break;
    out.push_back({centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)});
  }
  return true;
}

// A two-point ellipse as centre and radii; none when it is flat.
std::optional<std::pair<CadPoint, CadPoint>> TwoPointEllipse(const CRectShape &r) {
  // Corners (0,0) and (10,4) give the centre (5,2) and the radii 5 and 2.
  const CadPoint c{r.p0.x + (r.p1.x - r.p0.x) / 2, r.p0.y + (r.p1.y - r.p0.y) / 2};
  const CadPoint radii{std::fabs(r.p1.x - c.x), std::fabs(r.p1.y - c.y)};
  if (radii.x <= Epsilon || radii.y <= Epsilon) return std::nullopt;
  return std::make_pair(c, radii);
}

// Points P0, then every length / value along the line below index value,
// then P1.
std::vector<CadPoint> LineToPolyline(const CadPoint &p0, const CadPoint &p1, double value) {
  // A value that is not a number counts as one segment, which leaves just the two ends. With 2.5
  // the inner points lie at 0.4 and 0.8 of the line, and P1 is added exactly.
  const double n = ClampSegmentCount(value).value_or(1);
  std::vector<CadPoint> points{p0};
  for (int i = 1; i < n; ++i) {
    const double f = i / n;
    points.push_back({p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f});
  }
  points.push_back(p1);
  return points;
}

bool ConvertRect(const CRectShape &r, int type, CObjShape *target, int mode, double value,
                 ShapeView &view) {
  switch (r.GetType()) {
  case kTypeRectangle:
    return type == kTypePolygon && FillVertices(target, type, RectangleCorners(r));
  case kTypeLine:
    // The mode plays no part for a line; value is always read as a segment count.
    return type == kTypePolyline && FillVertices(target, type, LineToPolyline(r.p0, r.p1, value));
  case kTypeTwoPointEllipse: {
    if (type != kTypeEllipse && type != kTypePolygon) return false;
    const auto e = TwoPointEllipse(r);
    if (!e) return false;
    CEllipseShape ellipse(e->first);
    ellipse.SetType(kTypeEllipse, false);
    ellipse.radii = e->second;
    // Going through the temporary ellipse gives this source the same sampling and mode checks as a
    // real ellipse.
    if (type == kTypePolygon) return ellipse.ConvertTo(type, target, mode, value, view);
    auto *out = dynamic_cast<CEllipseShape *>(target);
    if (out == nullptr) return false;
    out->SetType(type, false);
    out->centre = ellipse.centre;
    out->radii = ellipse.radii;
    return true;
  }
  default:
    return false;
  }
}

bool ConvertEllipse(const CEllipseShape &e, int type, CObjShape *target, int mode, double value,
                    ShapeView &view) {
  if (type == kTypePolygon) {
    std::vector<CadPoint> points;
    return IsSampledMode(mode) && EllipseToPolygon(e.centre, e.radii, mode, value, points) &&
           FillVertices(target, type, points);
  }
  if (type == kTypeTwoPointEllipse) {
    auto *out = dynamic_cast<CRectShape *>(target);
    if (out == nullptr) return false;
    const double rx = std::fabs(e.radii.x), ry = std::fabs(e.radii.y);
    CadRect box{e.centre.x - rx, e.centre.y - ry, e.centre.x + rx, e.centre.y + ry};
    // Which corner becomes p0 is settled here, with the axis signs of the view, and not by the
    // order in which the box was built.
    box.Normalize(view.transform.Signs());
    out->SetType(type, false);
    out->p0 = {box.left, box.top};
    out->p1 = {box.right, box.bottom};
    return true;
  }
  // Only a circle widens to an ellipse; the reverse is refused, as two different radii have no
  // single equivalent.
  if (type == kTypeEllipse && e.GetType() == kTypeCircle) {
    auto *out = dynamic_cast<CEllipseShape *>(target);
    if (out == nullptr) return false;
    out->SetType(type, false);
    out->centre = e.centre;
    out->radii = {e.radii.x, e.radii.x};
    return true;
  }
  return false;
}

bool ConvertArc(const CArcShape &a, int type, CObjShape *target, int mode, double value,
                ShapeView &view) {
  const int source = a.GetType();
  // An open arc may stay open or be closed, while a pie or chord is a closed figure and only
  // becomes a polygon.
  const bool allowed = source == kTypeArc ? IsPolylineFamilyTarget(type) : type == kTypePolygon;
  if (!allowed || !IsSampledMode(mode)) return false;
  // Lifts a negative angle by one turn, so -Pi/2 becomes 3*Pi/2, before it is turned into a
  // parameter.
  auto positive = [](double angle) { return angle < 0 ? angle + kTwoPi : angle; };
  const double start = ParameterOfArcPoint(a, positive(a.start));
  const double end = ParameterOfArcPoint(a, positive(a.end));
  std::vector<CadPoint> points;
  // With the centre first, the polygon runs along one radius, round the arc and back along the
  // other. A chord needs no extra vertex, since the closing edge is the chord.
  if (source == kTypePie) points.push_back(a.centre);
  if (!SampleArc(a.centre, {std::fabs(a.radii.x), std::fabs(a.radii.y)}, start, end, mode, value,
                 view.transform.Signs(), points))
    return false;
  return FillVertices(target, type, points);
}

bool ConvertPoly(const CPolyShape &p, int type, CObjShape *target, int mode, double value,
                 ShapeView &view) {
  const VertexList &v = p.Vertices();
  switch (p.GetType()) {
  case kTypePolyline:
    return type == kTypePolygon && FillVertices(target, type, v);
  case kTypeFreehand:
    return IsPolylineFamilyTarget(type) && FillVertices(target, type, v);
  case kTypeSpline:
  case kTypeClosedSpline: {
    // The two spline types convert into each other by copying the same vertices, whatever the mode
    // and value.
    const int other = p.GetType() == kTypeSpline ? kTypeClosedSpline : kTypeSpline;
    if (type == other) return FillVertices(target, type, v);
    if (!IsPolylineFamilyTarget(type)) return false;
    // Converted to double before subtracting, so an empty list gives -1 instead of a huge unsigned
    // number.
    const double segments = double(v.size()) - 1;
    // With 5 vertices there are 4 segments: a value of 3 is raised to 4 and the vertices are
    // copied unsampled, while 10 goes on to the sampling below.
    double n = std::isnan(value) ? segments : std::max(value, segments);
    if (n == segments || v.size() == 1) return FillVertices(target, type, v);
    // Steps per segment, so that the whole curve stays within the limit.
    const double perSegment =
        std::max(1.0, double(kMaxConversionSegments) / std::max(1.0, segments));
    n = std::min(n, perSegment);
    std::vector<CadPoint> points;
    CadRect box;
    p.SampleSpline(int(n), 0.5, box, &points, view.transform.Signs());
    return FillVertices(target, type, points);
  }
  case kTypePolygon: {
    if (type != kTypePolyline) return false;
    if (mode != kConvertOpenAt) return FillVertices(target, type, v);
    // Written as a negation so that a value that is not a number fails too. An empty polygon also
    // fails here, which keeps the iterator arithmetic below in range.
    if (!(value >= 0) || value >= double(v.size())) return false;
    const auto k = std::size_t(value);
    std::vector<CadPoint> ring(v.begin() + std::ptrdiff_t(k), v.end());
    // Vertex k is repeated at the end so that no edge is lost: A B C D opened at 1 gives B C D A
    // B.
    ring.insert(ring.end(), v.begin(), v.begin() + std::ptrdiff_t(k) + 1);
    return FillVertices(target, type, ring);
  }
  case kTypeThreePointArc: {
    if (v.size() < 3) return false;
    const auto circle = CircleThrough(v[0], v[1], v[2]);
    CArcShape arc(circle ? circle->centre : CadPoint{});
    if (circle) {
      arc.radii = {circle->radius, circle->radius};
      arc.start = arc.AngleOfPoint(v[0].x, v[0].y);
      arc.end = arc.AngleOfPoint(v[2].x, v[2].y);
      // Arc angles run counter-clockwise, so for clockwise points the arc starts at the third
      // point and ends at the first. Without the swap it would cover the other part of the circle.
      if (circle->direction == 2) std::swap(arc.start, arc.end);
    }
    if (type == kTypeArc) {
      auto *out = dynamic_cast<CArcShape *>(target);
      if (!circle || out == nullptr) return false;
      out->SetType(type, false);
      out->centre = arc.centre;
      out->radii = arc.radii;
      out->start = arc.start;
      out->end = arc.end;
      return true;
    }
    if (!IsPolylineFamilyTarget(type) || !IsSampledMode(mode)) return false;
    // Points on one line have no circle, so a straight run from the first to the third replaces
    // the arc. The target then becomes a polyline whichever of the two types was requested.
    if (!circle) return FillVertices(target, kTypePolyline, LineToPolyline(v[0], v[2], value));
    std::vector<CadPoint> points;
    // On a circle the angle equals the ellipse parameter, so the translation that ConvertArc needs
    // is not required.
    if (!SampleArc(arc.centre, arc.radii, arc.start, arc.end, mode, value, view.transform.Signs(),
                   points))
      return false;
    return FillVertices(target, type, points);
  }
  default:
    return false;
  }
}

} // namespace

std::optional<double> ClampSegmentCount(double value) {
  // Tested first because clamp would pass such a value straight through. Zero and negative counts
  // become 1, and fractions are kept.
  if (std::isnan(value)) return std::nullopt;
  return std::clamp(value, 1.0, double(kMaxConversionSegments));
}

std::optional<double> ClampAngleStep(double step, double span) {
  if (!(step > 0)) return std::nullopt;
  // Over a full turn the smallest step is 2*Pi/65536. A step larger than the span is let through
  // and leaves only the two ends of an arc.
  const double smallest = std::fabs(span) / kMaxConversionSegments;
  return std::max(step, smallest);
}

void SampleEllipseParameters(const CadPoint &centre, const CadPoint &radii, double from, double to,
                             double step, std::vector<CadPoint> &out) {
  auto at = [&](double t) {
    return CadPoint{centre.x + radii.x * std::cos(t), centre.y + radii.y * std::sin(t)};
  };
  // Added before the checks, so an empty range or a useless step still yields one point.
  out.push_back(at(from));
  if (!(step > 0) || !(to > from)) return;
  // Rounding may leave the last regular step a hair short of the end.
  const double reach = to - (to - from) * 1e-12;
  // A step clamped for this same range reaches the end before the cap does. From 0 to 1 with step
  // 0.4 the loop adds 0.4 and 0.8, and the exact end follows.
  for (long i = 1; i <= kMaxConversionSegments + 1; ++i) {
    const double t = from + double(i) * step;
    if (t >= reach) break;
    out.push_back(at(t));
  }
  out.push_back(at(to));
}

std::vector<CadPoint> RectangleCorners(const CRectShape &rect) {
  // The corners follow the outline, so consecutive vertices are edges of the rectangle and never
  // its diagonals.
  return {rect.p0, {rect.p1.x, rect.p0.y}, rect.p1, {rect.p0.x, rect.p1.y}};
}

std::optional<CircleThroughPoints> CircleThrough(const CadPoint &a, const CadPoint &b,
                                                 const CadPoint &c) {
  const CadPoint ba = b - a, ca = c - a;
  // Twice the signed area of the triangle: positive for counter-clockwise points, near zero when
  // they are in line or coincide. The tolerance is absolute, so a tiny triangle also counts as a
  // line.
  const double d = ba.x * ca.y - ba.y * ca.x;
  if (std::fabs(d) <= Epsilon) return std::nullopt;
  const double m = 1 / (2 * d);
  const double o = ba.x * ba.x + ba.y * ba.y, t = ca.x * ca.x + ca.y * ca.y;
  // The centre relative to a, so its length is the radius. For (0,0), (2,0) and (0,2), d is 4, m
  // is 1/8 and both squared lengths are 4, giving the offset (1,1) and direction 1.
  const CadPoint offset{m * (ca.y * o - ba.y * t), m * (ba.x * t - ca.x * o)};
  return CircleThroughPoints{a + offset, std::hypot(offset.x, offset.y), d > 0 ? 1 : 2};
}

bool CObjShape::ConvertTo(int type, CObjShape *target, int mode, double value, ShapeView &view) {
  // Converting a shape into itself would append to the vertex list that is being read.
  if (target == nullptr || target == this) return false;
  if (const auto *r = dynamic_cast<const CRectShape *>(this))
    return ConvertRect(*r, type, target, mode, value, view);
  if (const auto *e = dynamic_cast<const CEllipseShape *>(this))
    return ConvertEllipse(*e, type, target, mode, value, view);
  if (const auto *a = dynamic_cast<const CArcShape *>(this))
    return ConvertArc(*a, type, target, mode, value, view);
  if (const auto *p = dynamic_cast<const CPolyShape *>(this))
    return ConvertPoly(*p, type, target, mode, value, view);
  return false;
}

} // namespace plotra
