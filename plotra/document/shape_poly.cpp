/*
 * Draws, hit-tests, measures and edits shapes given by a list of world vertices: polylines,
 * polygons, freehand lines, splines and arcs through three points, told apart by GetType(). The
 * vertices are the geometry kept here; spline points and arc circles are worked out again when
 * asked for. Splines go through ForEachSplineSegment and ForEachT, in device points for drawing
 * and in world points for the extent. Arcs start from CircleThrough, whose turning sense is then
 * fitted to the view's axes, and fall back to the straight chord when there is no usable circle.
 */
#include "plotra/document/shape_poly.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/device_range.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"
#include "plotra/document/tool_cursors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace plotra {

namespace {

constexpr double kSplineStep = 0.05;
constexpr double kSplineTension = 0.5;

// One point of the cardinal spline segment P1..P2 with neighbours P0, P3.
template <typename P>
CadPoint SplinePoint(const P &p0, const P &p1, const P &p2, const P &p3, double s, double t) {
  // The four weights add up to 1 for any t, so the curve moves along with its vertices. At t = 0
  // only b1 is left and the point is P1, at t = 1 only b2, so neighbouring segments meet in their
  // common vertex. For s = 0.5 and t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625; the negative
  // ones let the curve swing outside its vertices.
  const double t2 = t * t, t3 = t2 * t;
  const double b0 = -s * t + 2 * s * t2 - s * t3;
  const double b1 = 1 + (s - 3) * t2 + (2 - s) * t3;
  const double b2 = s * t + (3 - 2 * s) * t2 + (s - 2) * t3;
  const double b3 = -s * t2 + s * t3;
  return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
          b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

// Walks the spline windows of a vertex list: calls onSegment(P0, P1, P2, P3) per
// segment.
template <typename List, typename Emit>
void ForEachSplineSegment(const List &v, bool closed, Emit onSegment) {
  using P = typename List::value_type;
  const std::size_t n = v.size();
  // Needs three vertices or more, which the callers check first, as v[2] is read at once. A closed
  // curve wraps round for its missing neighbours; an open one doubles its end vertices. Vertices 0
  // to 3 of an open list give the windows 0012, 0123 and 1233.
  std::array<P, 4> w = {closed ? v[n - 1] : v[0], v[0], v[1], v[2]};
  const std::size_t segments = closed ? n : n - 1;
  std::size_t next = 3;
  for (std::size_t k = 0; k < segments; ++k) {
    const P &p0 = w[0], &p1 = w[1], &p2 = w[2], &p3 = w[3];
    onSegment(p0, p1, p2, p3);
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    if (closed)
      w[3] = v[next % n];
    else if (next < n)
      w[3] = v[next];
    ++next;
  }
}

// Parameter values 0, step, 2 step, ... up to and including 1.
template <typename F> void ForEachT(double step, F f) {
  // The limit lies just under 1 + step, so the rounding that adds up in t neither loses the value
  // near 1 nor lets in another near 1 + step. A step of 0.05 gives 21 values, and min() pulls a
  // last one slightly over 1 back to 1.
  const double limit = 1 + step - (std::fabs(1 + step) * Epsilon + Epsilon);
  for (double t = 0; t < limit; t += step)
    f(std::min(t, 1.0));
}

bool SlopesClose(double ax, double ay, double bx, double by, double cx, double cy,
                 double maxDifference) {
  // Slopes are compared, not angles, so the tolerance gets stricter with steepness: slopes 10 and
  // 11 differ by 1 although the directions are only about half a degree apart. A pair that
  // LineSlope does not call Sloped counts as 0.
  double s1 = 0, s2 = 0;
  if (LineSlope(ax, ay, bx, by, s1) != SlopeKind::Sloped) s1 = 0;
  if (LineSlope(bx, by, cx, cy, s2) != SlopeKind::Sloped) s2 = 0;
  return std::fabs(s1 - s2) <= maxDifference;
}

} // namespace

CPolyShape::~CPolyShape() = default;

std::int32_t CPolyShape::GetHandleCount() const {
  return GetType() == kTypeFreehand ? 2 : std::int32_t(vertices_.size());
}

// Handles count from 1, so handle h is vertex h - 1, except on a freehand line, whose two handles
// are its first and last vertex.
bool CPolyShape::GetHandlePoint(int handle, const ShapeView &, CadPoint &out) const {
  if (GetType() == kTypeFreehand) {
    if (vertices_.size() < 2 || (handle != 1 && handle != 2)) return false;
    out = handle == 1 ? vertices_.front() : vertices_.back();
    return true;
  }
  if (handle < 1 || handle > std::int32_t(vertices_.size())) return false;
  out = vertices_[std::size_t(handle - 1)];
  return true;
}

// Dragging either handle of a freehand line moves the whole shape (see MoveHandle), hence the move
// cursor for both.
std::int16_t CPolyShape::GetHandleCursor(const ToolCursorIds &table, int handle) const {
  if (GetType() == kTypeFreehand) return CObjShape::GetHandleCursor(table, kHandleMove);
  return CObjShape::GetHandleCursor(table, handle == kHandleMove ? kHandleMove : kHandleCursor);
}

CadPoint CPolyShape::GetPoint(int n, const ShapeView *) const {
  if (n < 0 || n >= std::int32_t(vertices_.size())) return {};
  return vertices_[std::size_t(n)];
}

// An index outside the list appends the point instead of failing, so the new vertex may get
// another index than n: n = 5 on two vertices makes vertex 2. Only a three-point arc refuses
// indices other than 0 to 2.
bool CPolyShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (GetType() == kTypeThreePointArc && (n < 0 || n > 2)) return false;
  if (n >= 0 && n < std::int32_t(vertices_.size()))
    vertices_[std::size_t(n)] = {x, y};
  else
    vertices_.push_back({x, y});
  FixDegenerateArc();
  return true;
}

void CPolyShape::FixDegenerateArc() {
  if (GetType() != kTypeThreePointArc || vertices_.size() < 3) return;
  // With start and end in one place the cross product in CircleThrough is 0 and no circle is
  // defined, so the end is shifted a little. Methods that set single vertices or transform them
  // call this last.
  if (vertices_[0] == vertices_[2]) {
    vertices_[2].x += 2e-7;
    vertices_[2].y += 2e-7;
  }
}

bool CPolyShape::AppendPoint(const CadPoint &p) {
  vertices_.push_back(p);
  FixDegenerateArc();
  return true;
}

// An index equal to the vertex count is refused; a vertex at the end goes through AppendPoint.
bool CPolyShape::InsertPoint(std::int32_t index, double x, double y) {
  if (index < 0 || index >= std::int32_t(vertices_.size())) return false;
  vertices_.insert(vertices_.begin() + index, CadPoint{x, y});
  FixDegenerateArc();
  return true;
}

bool CPolyShape::DeletePoint(std::int32_t index) {
  if (index < 0 || index >= std::int32_t(vertices_.size())) return false;
  vertices_.erase(vertices_.begin() + index);
  // The index passed on is the vertex's place before the erase.
  DropVertexStickyPoint(index);
  return true;
}

void CPolyShape::Transform(const CadMatrix &m, ShapeView &) {
  for (CadPoint &v : vertices_)
    v = m.Apply(v);
  FixDegenerateArc();
}

double CPolyShape::GetArea() const {
  if (GetType() != kTypePolygon || vertices_.size() < 3) return 0;
  double minX = vertices_[0].x, minY = vertices_[0].y;
  for (const CadPoint &v : vertices_) {
    minX = std::min(minX, v.x);
    minY = std::min(minY, v.y);
  }
  // Trapezoid sum over the edges, the last one closing the ring. Taking coordinates from the
  // minimum corner keeps the products small for a polygon far from the origin. The rectangle
  // (0,0), (2,0), (2,1), (0,1) gives 0 - 4 + 0 + 0, so the area is 2; the sign only tells the
  // direction of the vertices.
  double sum = 0;
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    const CadPoint &a = vertices_[i];
    const CadPoint &b = vertices_[(i + 1) % vertices_.size()];
    sum += (a.x + b.x - 2 * minX) * ((a.y - minY) - (b.y - minY));
  }
  return std::fabs(sum) / 2;
}

double CPolyShape::GetLength() const {
  double length = 0;
  for (std::size_t i = 1; i < vertices_.size(); ++i)
    length += PointDistance(vertices_[i - 1].x, vertices_[i - 1].y, vertices_[i].x, vertices_[i].y);
  return length;
}

std::vector<DevicePoint> CPolyShape::DeviceVertices(const ShapeView &view) const {
  std::vector<DevicePoint> d;
  d.reserve(vertices_.size());
  for (const CadPoint &v : vertices_)
    d.push_back(view.transform.WorldToDevice(v));
  return d;
}

// ---- splines ----

std::size_t CPolyShape::BuildSplinePoints(double step, double tension,
                                          const std::vector<DevicePoint> &in,
                                          std::vector<DevicePoint> &out) const {
  out.clear();
  if (in.size() <= 2) {
    out = in;
    return out.size();
  }
  // Room for 21 points a segment, which is what Draw's step of 0.05 yields. The end of one segment
  // and the start of the next are both stored.
  out.reserve(in.size() * 21 + 21);
  const bool closed = GetType() == kTypeClosedSpline;
  ForEachSplineSegment(in, closed, [&](auto p0, auto p1, auto p2, auto p3) {
    ForEachT(step, [&](double t) {
      const CadPoint q = SplinePoint(p0, p1, p2, p3, tension, t);
      out.push_back(DevicePoint{RoundToInt(q.x), RoundToInt(q.y)});
    });
  });
  return out.size();
}

// The box encloses the samples, not the exact curve, so fewer steps can make it slightly too
// small. It stays cleared when there are no vertices. Samples are appended to `points`, whose
// earlier content is kept.
void CPolyShape::SampleSpline(int steps, double tension, CadRect &box,
                              std::vector<CadPoint> *points, AxisSigns signs) const {
  std::vector<CadPoint> curve;
  if (vertices_.size() <= 2) {
    curve.assign(vertices_.begin(), vertices_.end());
  } else {
    const bool closed = GetType() == kTypeClosedSpline;
    ForEachSplineSegment(vertices_, closed, [&](auto p0, auto p1, auto p2, auto p3) {
      ForEachT(1.0 / steps,
               [&](double t) { curve.push_back(SplinePoint(p0, p1, p2, p3, tension, t)); });
    });
  }
  box.Clear();
  if (!curve.empty()) {
    double x0 = curve[0].x, x1 = x0, y0 = curve[0].y, y1 = y0;
    for (const CadPoint &p : curve) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    box.Set(x0, y0, x1, y1);
    box.Normalize(signs);
  }
  if (points != nullptr) points->insert(points->end(), curve.begin(), curve.end());
}

bool CPolyShape::HitTestSpline(DevicePoint p, bool crossing, double step, double tension,
                               const ShapeView &view) const {
  // The curve is evaluated on single-precision vertices, as drawn.
  std::vector<CadPoint> v;
  for (const CadPoint &w : vertices_)
    v.push_back({double(float(w.x)), double(float(w.y))});
  std::vector<DevicePoint> curve;
  if (v.size() <= 2) {
    for (const CadPoint &w : v)
      curve.push_back(view.transform.WorldToDevice(w));
  } else {
    ForEachSplineSegment(
        v, GetType() == kTypeClosedSpline, [&](auto p0, auto p1, auto p2, auto p3) {
          ForEachT(step, [&](double t) {
            curve.push_back(view.transform.WorldToDevice(SplinePoint(p0, p1, p2, p3, tension, t)));
          });
        });
  }
  // With `crossing` set, hits are counted over the whole curve and an odd count means inside. A
  // closed curve's last sample falls on its first vertex, so no extra closing edge is needed.
  int crossings = 0;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (HitTestSegment(curve[i - 1], curve[i], p, crossing)) {
      if (!crossing) return true;
      ++crossings;
    }
  }
  return crossing && (crossings % 2) == 1;
}

// ---- three-point arc ----

bool CPolyShape::NearlyCollinearWorld() const {
  if (GetType() != kTypeThreePointArc || vertices_.size() != 3) return false;
  const CadPoint &a = vertices_[0], &b = vertices_[1], &c = vertices_[2];
  // The tolerance is a little over 0.1 in slope. CircleThrough asks this only after the cross
  // product has come out as practically 0, and it then decides whether nudging is worth a try.
  return SlopesClose(a.x, a.y, b.x, b.y, c.x, c.y, 0.1 + (0.1 * Epsilon + Epsilon));
}

bool CPolyShape::NearlyCollinearDevice(const ShapeView &view) const {
  if (GetType() != kTypeThreePointArc || vertices_.size() != 3) return false;
  const auto d = DeviceVertices(view);
  const DevicePoint &a = d[0], &b = d[1], &c = d[2];
  if (SlopesClose(a.x, a.y, b.x, b.y, c.x, c.y, Epsilon + (Epsilon * Epsilon + Epsilon)))
    return true;
  // 64-bit: vertices far off the view lie at the edges of the device range.
  using I64 = std::int64_t;
  // Near a vertical line a step of one pixel turns the slope round: columns 10, 11, 10 in rows 0,
  // 50, 100 have the slopes 50 and -50, yet look straight. So three points within a pixel of each
  // other's column, or below of each other's row, count as collinear too.
  if (std::abs(I64(a.x) - b.x) <= 1 && std::abs(I64(b.x) - c.x) <= 1 && InRange(a.y, b.y, c.y))
    return true;
  return std::abs(I64(a.y) - b.y) <= 1 && std::abs(I64(b.y) - c.y) <= 1 && InRange(a.x, b.x, c.x);
}

// The circle through the three vertices in world terms; `nudge` is the
// world distance by which the middle vertex is moved while the three lie on
// one line.
ArcCircle CPolyShape::CircleThrough(double nudge) const {
  // A direction of 0 in the result means no circle, and callers must test it before using centre
  // or radius. 1 is a turn with a positive cross product from first to last vertex, 2 one with a
  // negative. Only local copies are nudged, never the shape's own vertices.
  ArcCircle c;
  if (vertices_.size() < 3) return c;
  CadPoint a = vertices_[0], b = vertices_[1], e = vertices_[2];
  auto cross = [&] { return (b.x - a.x) * (e.y - a.y) - (b.y - a.y) * (e.x - a.x); };
  double d = cross();
  for (int i = 0; i < 4 && std::fabs(d) <= Epsilon && NearlyCollinearWorld(); ++i) {
    b.x += nudge;
    b.y += nudge;
    d = cross();
  }
  if (std::fabs(d) <= Epsilon) return c;
  c.direction = 1;
  // The formula below is worked with a positive cross product, so the ends change places for a
  // negative one. (0,0), (1,1), (2,0) has d = -2; after the swap d is 2, the offset from (2,0) is
  // (-1,0), and the circle has centre (1,0), radius 1 and direction 2.
  if (d < -Epsilon) {
    std::swap(a, e);
    c.direction = 2;
    d = cross();
  }
  const double m = 1 / (2 * d);
  const CadPoint ba = b - a, ea = e - a;
  const double o = ba.x * ba.x + ba.y * ba.y, t = ea.x * ea.x + ea.y * ea.y;
  const CadPoint offset{m * (ea.y * o - ba.y * t), m * (ba.x * t - ea.x * o)};
  c.centre = a + offset;
  c.radius = std::hypot(offset.x, offset.y);
  return c;
}

int CPolyShape::GetArcCircleWorld(const ShapeView &view, CadPoint &centre, CadPoint &radii,
                                  CadRect &box) const {
  ArcCircle c = CircleThrough(1.0);
  if (c.direction == 0) return 0;
  const AxisSigns s = view.transform.Signs();
  // The sense of turning was found in world terms; with equal axis signs it is the opposite one
  // for the view, and 3 - direction exchanges 1 and 2.
  if (s.x == s.y) c.direction = 3 - c.direction;
  centre = c.centre;
  radii = {c.radius, c.radius};
  // The box is rounded to single precision while centre and radii stay double, so they need not
  // agree to the last digit.
  box.Set(float(c.centre.x - c.radius), float(c.centre.y - c.radius), float(c.centre.x + c.radius),
          float(c.centre.y + c.radius));
  box.Normalize(s);
  return c.direction;
}

int CPolyShape::GetArcCircleDevice(const ShapeView &view, DeviceRect &box) const {
  // Two device units in world terms, so the bulge given to a straight arc looks the same at any
  // zoom.
  const CadPoint nudge = view.transform.DeviceSizeToWorldXY(2, 2);
  ArcCircle c = CircleThrough(std::fabs(nudge.x));
  if (c.direction == 0) return 0;
  const AxisSigns s = view.transform.Signs();
  if (s.x == s.y) c.direction = 3 - c.direction;
  view.transform.WorldRectToDevice(CadRect{c.centre.x - c.radius, c.centre.y - c.radius,
                                           c.centre.x + c.radius, c.centre.y + c.radius},
                                   box);
  return c.direction;
}

bool CPolyShape::ArcDeviceEnds(const ShapeView &view, const ArcCircle &, DeviceRect &box,
                               DevicePoint &start, DevicePoint &end) const {
  // The circle argument is not used: the circle is found again from the vertices. When this
  // answers false, box, start and end are left as they came.
  const int code = GetArcCircleDevice(view, box);
  if (code == 0) return false;
  start = view.transform.WorldToDevice(vertices_.front());
  end = view.transform.WorldToDevice(vertices_.back());
  // GDI's Arc runs one way from start to end, so the opposite sense is had by exchanging the ends.
  if (code == 2) std::swap(start, end);
  // GDI leaves out the right and bottom edges of a box; the clamp keeps a coordinate at the end of
  // the device range from overflowing.
  box.right = AddClamped(box.right, 1);
  box.bottom = AddClamped(box.bottom, 1);
  return true;
}

void CPolyShape::DrawArcHeads(DeviceContext &dc, ShapeView &view, const ArcCircle &c) {
  // A head points from its end vertex to where a circle of the head's size
  // around that vertex crosses the arc (the crossing farther from the other
  // end vertex).
  const ViewTransform &t = view.transform;
  auto head = [&](const CadPoint &tip, const CadPoint &other, int type, int h, int w) {
    if (type <= 0) return;
    const double rho = std::fabs(t.PixelsToWorldX(std::min(h, w)));
    const double d = PointDistance(tip.x, tip.y, c.centre.x, c.centre.y);
    // The two circles do not meet when one lies outside or inside the other. As the tip lies on
    // the arc, this happens mostly when the head is longer than the circle's diameter.
    if (d <= 0 || rho <= 0 || d > rho + c.radius || d < std::fabs(c.radius - rho)) return;
    // a is the distance from the tip towards the centre at which the line through both crossings
    // passes, hh the crossings' distance from that point. A radius and d of 5 with rho = 6 give a
    // = 3.6 and hh = 4.8. The max() guards the root against a tiny negative value from rounding.
    const double a = (rho * rho - c.radius * c.radius + d * d) / (2 * d);
    const double hh = std::sqrt(std::max(0.0, rho * rho - a * a));
    const CadPoint u{(c.centre.x - tip.x) / d, (c.centre.y - tip.y) / d};
    const CadPoint m{tip.x + a * u.x, tip.y + a * u.y};
    const CadPoint x1{m.x - hh * u.y, m.y + hh * u.x}, x2{m.x + hh * u.y, m.y - hh * u.x};
    const CadPoint &cross =
        PointDistance(x1.x, x1.y, other.x, other.y) >= PointDistance(x2.x, x2.y, other.x, other.y)
            ? x1
            : x2;
    // With a circle of astronomical size the crossing overflows: no head.
    const double degrees = DirectionAngle(view, tip, cross) * DegreesPerRadian;
    if (!std::isfinite(degrees)) return;
    // Whole degrees in tenths: 37.8 becomes 370. The finite test must come first, as converting
    // NaN or infinity to int is undefined.
    const int tenths = int(degrees) * 10;
    DrawLineHead(view, dc, t.WorldToDevice(tip), tenths, type, h, w);
  };
  head(vertices_.front(), vertices_.back(), view.ShapeLineHeadType(*this, false),
       view.lineHeadStartHeight, view.lineHeadStartWidth);
  head(vertices_.back(), vertices_.front(), view.ShapeLineHeadType(*this, true),
       view.lineHeadEndHeight, view.lineHeadEndWidth);
}

// ---- drawing ----

bool CPolyShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  if (vertices_.empty()) return false;
  const int type = GetType();
  const std::vector<DevicePoint> d = DeviceVertices(view);
  // Widened as a line's own box is: points on one row or column give a box
  // of no height or width, and the line on them must still be drawn.
  const DeviceRect box = Inflated(DeviceBox(d), type > kTypeFreehand ? 3 : 1);
  if (!DeviceRectsMeet(box, clip)) return false;
  // A line one pixel long on the diagonal, which marks its starting pixel, since GDI's LineTo does
  // not paint the end point.
  auto onePixel = [&](DevicePoint p) {
    dc.MoveTo(p.x, p.y);
    dc.LineTo(AddClamped(p.x, 1), AddClamped(p.y, 1)); // a far end sits at the range's edge
  };
  switch (type) {
  case kTypePolygon:
    dc.Polygon(d);
    break;
  case kTypeSpline:
  case kTypeClosedSpline:
    if (d.size() == 1) {
      onePixel(d[0]);
    } else {
      std::vector<DevicePoint> curve;
      BuildSplinePoints(kSplineStep, kSplineTension, d, curve);
      if (type == kTypeClosedSpline)
        dc.Polygon(curve);
      else
        dc.Polyline(curve);
    }
    break;
  case kTypeThreePointArc: {
    if (d.size() < 3) {
      dc.Polyline(d);
      break;
    }
    // Nudged by two pixels, in step with GetArcCircleDevice, so that the fallback polyline and the
    // heads follow the same circle as dc.Arc.
    const ArcCircle circle = CircleThrough(std::fabs(view.transform.PixelsToWorldX(2)));
    DeviceRect arcBox;
    DevicePoint s, e;
    // Nearly straight arcs are drawn as their chord, and the break also passes over the arc heads.
    // HitTest makes the same choice, so a click finds what is shown.
    if (NearlyCollinearDevice(view) || !ArcDeviceEnds(view, circle, arcBox, s, e)) {
      const std::array<DevicePoint, 2> chord{d.front(), d.back()};
      dc.Polyline(chord);
      break;
    }
    // The sizes in 64 bits: the box of a huge circle spans the whole device
    // range.
    const bool huge =
        arcBox.Height() >= 32768 || (arcBox.Width() >= 32768 && view.transform.platformId == 1);
    if (huge || !dc.Arc(arcBox, s, e)) {
      // A temporary polyline of 200 segments along the arc.
      CadPoint a = vertices_.front(), b = vertices_.back();
      // atan2 jumps at 180 degrees, so the end angle is shifted by a full turn where needed to go
      // round in the circle's own direction. From 170 to -170 degrees in direction 1 the end
      // becomes 190: a sweep of 20 degrees, not 340 the other way. This uses the world direction,
      // not the one fitted to the view.
      const double a0 = std::atan2(a.y - circle.centre.y, a.x - circle.centre.x);
      double a1 = std::atan2(b.y - circle.centre.y, b.x - circle.centre.x);
      if (circle.direction == 1 && a1 < a0) a1 += 2 * Pi;
      if (circle.direction == 2 && a1 > a0) a1 -= 2 * Pi;
      std::vector<DevicePoint> poly;
      for (int i = 0; i <= 200; ++i) {
        const double ang = a0 + (a1 - a0) * i / 200;
        poly.push_back(
            view.transform.WorldToDevice({circle.centre.x + circle.radius * std::cos(ang),
                                          circle.centre.y + circle.radius * std::sin(ang)}));
      }
      dc.Polyline(poly);
    }
    if (circle.direction != 0) DrawArcHeads(dc, view, circle);
    break;
  }
  default: // polyline, freehand
    dc.Polyline(d);
    // GDI's Polyline leaves out its last pixel; this paints it, and also makes a single vertex
    // visible.
    onePixel(d.back());
    if (d.size() >= 2) DrawLineHeads(dc, view, d[0], d[1], d.back(), d[d.size() - 2]);
    break;
  }
  return true;
}

void CPolyShape::MoveBy(const CadPoint &v) {
  if (v.x == 0 && v.y == 0) return;
  for (CadPoint &p : vertices_)
    p.Add(v);
}

bool CPolyShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  // The extent is a cheap first test that spares most shapes the walk along their edges. For a
  // single vertex it is the whole test.
  GetExtent(extent, view, false, false, false);
  if (!HitTestAperture(p, extent, filled, view)) return false;
  if (vertices_.size() == 1) return true;
  const ViewTransform &t = view.transform;
  const DevicePoint dp = t.WorldToDevice(p);
  const std::vector<DevicePoint> d = DeviceVertices(view);
  if (d.size() == 2) return HitTestSegment(d[0], d[1], dp, false);
  const int type = GetType();
  switch (type) {
  case kTypeSpline:
    return HitTestSpline(dp, false, kSplineStep, kSplineTension, view);
  case kTypeClosedSpline:
    return HitTestSpline(dp, filled, kSplineStep, kSplineTension, view);
  case kTypeThreePointArc: {
    DeviceRect box;
    ArcHitDescription arc;
    // The empty circle is enough, as ArcDeviceEnds ignores it. The arc then goes to the test for
    // ordinary arcs, with its ends already in drawing order.
    if (NearlyCollinearDevice(view) || !ArcDeviceEnds(view, ArcCircle{}, box, arc.start, arc.end))
      return HitTestSegment(d.front(), d.back(), dp, false);
    arc.box = box;
    arc.point = dp;
    arc.type = kTypeArc;
    return HitTestArcDevice(arc, view);
  }
  default: {
    const bool closed = type == kTypePolygon;
    // Only a filled polygon is tested by its inside, with the edges counted as crossings;
    // otherwise the first edge hit decides. A polygon has one edge more than a polyline of the
    // same vertices, from the last back to the first.
    const bool crossing = filled && closed;
    int crossings = 0;
    const std::size_t edges = closed ? d.size() : d.size() - 1;
    for (std::size_t i = 0; i < edges; ++i) {
      if (HitTestSegment(d[i], d[(i + 1) % d.size()], dp, crossing)) {
        if (!crossing) return true;
        ++crossings;
      }
    }
    return crossing && crossings % 2 == 1;
  }
  }
}

void CPolyShape::MoveHandle(int handle, const CadPoint &point, ShapeView &view) {
  const int type = GetType();
  if (type == kTypeFreehand) {
    // A freehand line is moved as a whole by the distance from the grabbed end to the point.
    CadPoint at;
    if (!GetHandlePoint(handle, view, at) || at == point) return;
    MoveBy(point - at);
    return;
  }
  const int i = handle - 1;
  const int n = int(vertices_.size());
  if (i < 0 || i >= n || vertices_[std::size_t(i)] == point) return;
  CadPoint p = point;
  if (view.drawOrthogonal != 0 && view.Settings().snapMarkerShown == 0) {
    if (view.drawingInProgress != 0 || n == 2) {
      // The vertex before the dragged one, or the second for the first handle: handle 3 moves
      // vertex 2 and is aligned with vertex 1. A lone vertex has no neighbour and stays where the
      // point is.
      const int neighbour = handle == 1 ? 1 : handle - 2;
      if (neighbour >= 0 && neighbour < n) AlignOrthogonal(p, vertices_[std::size_t(neighbour)]);
    } else {
      // Here the neighbours give way instead of the point. A run of vertices on either side takes
      // over the point's y if its edge is horizontal, otherwise its x, so right angles survive the
      // drag. With beforeCount 1 and beforeHorizontal set, dragging vertex 3 sets the y of vertex
      // 2. The runs stop at the ends of the list and do not wrap round.
      const ShapeView::OrthoEditRecord &r = view.orthoEdit;
      for (int k = 1; k <= r.beforeCount && i - k >= 0; ++k) {
        CadPoint &v = vertices_[std::size_t(i - k)];
        (r.beforeHorizontal ? v.y : v.x) = r.beforeHorizontal ? p.y : p.x;
      }
      for (int k = 1; k <= r.afterCount && i + k < n; ++k) {
        CadPoint &v = vertices_[std::size_t(i + k)];
        (r.afterHorizontal ? v.y : v.x) = r.afterHorizontal ? p.y : p.x;
      }
    }
  }
  vertices_[std::size_t(i)] = p;
  // Reports the length and angle of the edge leading to the moved vertex, read after the
  // neighbours were adjusted. Handle 1 has no edge before it.
  if ((type == kTypePolyline || type == kTypePolygon) && handle > 1) {
    const CadPoint &a = vertices_[std::size_t(i - 1)];
    view.segmentMagnitude = PointDistance(a.x, a.y, p.x, p.y);
    view.segmentAngle = ReportedAngle(view, a, p);
  }
  FixDegenerateArc();
}

std::unique_ptr<CObjShape> CPolyShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CPolyShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->vertices_ = vertices_;
  return clone;
}

// Answers the nearest handle however far away it is; a caller wanting a limit must check the
// distance itself. The lower handle wins a tie, and 0 means there are no vertices.
std::int16_t CPolyShape::HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *) {
  if (vertices_.empty()) return 0;
  const CadPoint w = view.transform.DeviceToWorld(p);
  auto dist = [&](const CadPoint &v) { return PointDistance(w.x, w.y, v.x, v.y); };
  if (GetType() == kTypeFreehand) return dist(vertices_.back()) < dist(vertices_.front()) ? 2 : 1;
  std::size_t best = 0;
  for (std::size_t i = 1; i < vertices_.size(); ++i)
    if (dist(vertices_[i]) < dist(vertices_[best])) best = i;
  return std::int16_t(best + 1);
}

std::int16_t CPolyShape::PointNear(DevicePoint p, ShapeView &view) {
  return PointIndexFromHandle(HandleAtDevicePoint(p, view, nullptr));
}

void CPolyShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                           bool withHeads) {
  out.Clear();
  if (vertices_.empty()) return;
  const AxisSigns s = view.transform.Signs();
  const int type = GetType();
  if (type == kTypeThreePointArc && vertices_.size() == 3) {
    CadPoint centre, radii;
    CadRect box;
    const int code = GetArcCircleWorld(view, centre, radii, box);
    // Without a circle the arc is shown as its chord, so the two end vertices give the box.
    if (code == 0) {
      out.Set(vertices_[0].x, vertices_[0].y, vertices_[2].x, vertices_[2].y);
    } else {
      out = box;
      const CadPoint &a = vertices_.front(), &b = vertices_.back();
      // The full circle's box is cut down to the part the arc covers. The ends are exchanged for
      // code 2, as in ArcDeviceEnds.
      ArcBoundsWorld(out, code == 1 ? a : b, code == 1 ? b : a, s, false);
    }
  } else if (type == kTypeSpline || type == kTypeClosedSpline) {
    // The curve can leave the box of its vertices, so it is sampled; 20 steps a segment match the
    // step of 0.05 used for drawing.
    SampleSpline(20, kSplineTension, out, nullptr, s);
  } else {
    double x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
    for (const CadPoint &v : vertices_) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
    out.Set(x0, y0, x1, y1);
  }
  out.Normalize(s);
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
  if (withHeads) ExtentLineHeadMargin(out, view);
}

} // namespace plotra
