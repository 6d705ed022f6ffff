#include "plotra/document/shape_device.h"
#include "plotra/document/device_range.h"

#include "plotra/document/shape.h"

#include <algorithm>
#include <cmath>

namespace plotra {

bool DeviceRectsMeet(const DeviceRect &a, const DeviceRect &b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

DeviceRect DeviceBox(std::span<const DevicePoint> points) {
  DevicePoint lo, hi;
  DeviceBoundingBox(points, lo, hi);
  return DeviceRect{lo.x, lo.y, hi.x, hi.y};
}

DeviceRect Inflated(const DeviceRect &r, int d) {
  return DeviceRect{AddClamped(r.left, -d), AddClamped(r.top, -d), AddClamped(r.right, d),
                    AddClamped(r.bottom, d)};
}

bool InEllipticRegion(const DeviceRect &box, DevicePoint p) {
  const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
  const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
  const double a = (r - l) / 2, c = (b - t) / 2;
  if (a <= 0 || c <= 0) return false;
  const double u = (p.x + 0.5 - (l + a)) / a;
  const double v = (p.y + 0.5 - (t + c)) / c;
  return u * u + v * v <= 1;
}

int ScreenAngleTenths(DevicePoint c, DevicePoint p) {
  int a = RoundToInt(std::atan2(double(c.y) - p.y, double(p.x) - c.x) * 1800 / Pi);
  if (a < 0) a += 3600;
  return a;
}

bool AngleInSweep(int angle, int start, int end) {
  if (start == end) return true;
  if (end < start) {
    end += 3600;
    if (angle < start) angle += 3600;
  }
  return start <= angle && angle <= end;
}

namespace {

// Whether p lies inside the closed figure of a pie slice or chord whose
// point is already inside the full ellipse: the pie by its sweep, the chord
// on the arc's side of the chord line.
bool InsideClosedFigure(const ArcHitDescription &arc, DevicePoint c) {
  const int s = ScreenAngleTenths(c, arc.start);
  const int e = ScreenAngleTenths(c, arc.end);
  const int a = ScreenAngleTenths(c, arc.point);
  if (arc.type == kTypePie) return AngleInSweep(a, s, e);
  // Chord: compare sides of the chord line (screen coordinates, y down)
  // for the point and for the middle of the arc.
  const int sweep = (e > s ? e - s : e + 3600 - s);
  const double mid = (s + sweep / 2.0) * Pi / 1800;
  const DevicePoint m{c.x + int(std::lround(std::cos(mid) * 1000)),
                      c.y - int(std::lround(std::sin(mid) * 1000))};
  auto side = [&](DevicePoint q) {
    return (double(arc.end.x) - arc.start.x) * (double(q.y) - arc.start.y) -
           (double(arc.end.y) - arc.start.y) * (double(q.x) - arc.start.x);
  };
  const double sp = side(arc.point), sm = side(m);
  if (s == e) return true; // the whole ellipse
  return sp == 0 || (sp > 0) == (sm > 0);
}

} // namespace

bool HitArcDevice(const ArcHitDescription &arc, int aperture, const CObjShape &shape) {
  (void)aperture; // the ring of the arc family is fixed at 4 pixels each side
  const DeviceRect &box = arc.box;
  // The sizes in 64 bits: the box of a huge arc spans the whole device range.
  const DevicePoint c{std::int32_t(box.left + box.Width() / 2),
                      std::int32_t(box.top + box.Height() / 2)};
  const int type = arc.type;
  bool hit;
  if (arc.filled && type != kTypeArc) {
    hit = InEllipticRegion(box, arc.point) && InsideClosedFigure(arc, c);
  } else {
    const DeviceRect outer = Inflated(box, 4);
    const DeviceRect inner = Inflated(outer, -8);
    hit = InEllipticRegion(outer, arc.point) && !InEllipticRegion(inner, arc.point) &&
          AngleInSweep(ScreenAngleTenths(c, arc.point), ScreenAngleTenths(c, arc.start),
                       ScreenAngleTenths(c, arc.end));
  }
  if (hit || type == kTypeArc) return hit;
  if (type == kTypePie)
    return shape.HitTestSegment(arc.start, c, arc.point, false) ||
           shape.HitTestSegment(arc.end, c, arc.point, false);
  return shape.HitTestSegment(arc.start, arc.end, arc.point, false);
}

} // namespace plotra
