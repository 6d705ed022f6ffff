/*
 * Implements two shape classes: arcs, pies and chords, told apart by their type, and ellipses with
 * circles. An arc keeps a centre, two radii and a start and end angle in radians; PointAtAngle
 * turns an angle into a point on the curve, and drawing, hit testing, extents and handles go
 * through it. Points and handles are numbered separately, and PointIndexFromHandle links them.
 * Draw and HitTest prepare the same device box, so a shape is hit where it is drawn. HitTest first
 * tries the world extent and only then the exact curve.
 */
#include "plotra/document/shape_arc.h"
#include "plotra/document/device_range.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_view.h"
#include "plotra/document/tool_cursors.h"

#include <algorithm>
#include <cmath>

namespace plotra {

namespace {

constexpr double kTwoPi = 2 * Pi;
// Up to this many turns an angle is reduced a turn at a time, as always.
constexpr double kTurnsTakenOneByOne = 64;

bool OrthogonalEditing(const ShapeView &view) {
  // Orthogonal drawing gives way while a snap marker is shown, so that it does not alter a snapped
  // position.
  return view.drawOrthogonal != 0 && view.Settings().snapMarkerShown == 0;
}

CadRect CentredBox(const CadPoint &c, const CadPoint &r, AxisSigns s) {
  // Radii can be negative, since MoveHandle stores a dragged vector in them, so their magnitudes
  // build the box.
  const double rx = std::fabs(r.x), ry = std::fabs(r.y);
  CadRect box{c.x - rx, c.y - ry, c.x + rx, c.y + ry};
  box.Normalize(s);
  return box;
}

} // namespace

// ---- CArcShape ----

CArcShape::CArcShape(const CadPoint &c) : centre(c) {
  SetType(kTypeArc, false);
}

double CArcShape::AngleOfPoint(double x, double y) const {
  double a = std::atan2(y - centre.y, x - centre.x);
  // atan2 answers from minus half a turn to half a turn; negative angles gain a full turn, so -Pi
  // / 2 becomes 3 * Pi / 2.
  if (a < 0) a += kTwoPi;
  return a;
}

// Finds where the ray from the centre at this angle meets the ellipse. The angle is the true
// direction that AngleOfPoint measures, not the ellipse's parameter, so the usual rx * cos, ry *
// sin would give another point. With radii 4 and 2 at 45 degrees, n is 2 + 8 = 10 and r is sqrt(64
// / 10), about 2.53.
CadPoint CArcShape::PointAtAngle(double angle) const {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rx2 = radii.x * radii.x, ry2 = radii.y * radii.y;
  const double n = ry2 * c * c + rx2 * s * s;
  // Two radii of 0 make n 0, and the division below must not be reached.
  if (n == 0) return {};
  const double r = std::sqrt(rx2 * ry2 / n);
  return {centre.x + r * c, centre.y + r * s};
}

// The box of the whole ellipse, not of the arc alone. Draw and HitTest put its sides in order
// before they use it.
DeviceRect CArcShape::GetArcBoxDevice(const ShapeView &view) const {
  const double rx = std::fabs(radii.x), ry = std::fabs(radii.y);
  DeviceRect d;
  view.transform.WorldPointsToDeviceRect({centre.x - rx, centre.y - ry},
                                         {centre.x + rx, centre.y + ry}, d);
  return d;
}

bool CArcShape::GetHandlePoint(int handle, const ShapeView &, CadPoint &out) const {
  switch (handle) {
  case 1:
    out = centre;
    return true;
  case 2:
    out = PointAtAngle(start);
    return true;
  case 3:
    out = PointAtAngle(end);
    return true;
  default:
    return false;
  }
}

std::int16_t CArcShape::GetHandleCursor(const ToolCursorIds &table, int handle) const {
  // Each handle shows the same cursor whatever its number; only kHandleMove has its own.
  return CObjShape::GetHandleCursor(table, handle == kHandleMove ? kHandleMove : kHandleCursor);
}

CadPoint CArcShape::GetPoint(int n, const ShapeView *view) const {
  switch (n) {
  case 0:
    return centre;
  case 1:
    return radii;
  // Point 2 is no position: it carries the start angle in x and the end angle in y. They are in
  // radians unless a view with angleMode 1 is given.
  case 2: {
    if (view == nullptr || view->transform.angleMode != 1) return {start, end};
    auto degrees = [&](double a) {
      const double d = a * DegreesPerRadian;
      return IsAxisOrDiagonal(centre, PointAtAngle(a)) ? std::floor(d) : d;
    };
    return {degrees(start), degrees(end)};
  }
  default:
    return {};
  }
}

std::int16_t CArcShape::PointIndexFromHandle(int handle) const {
  // The start and end handles both edit the angle pair. The centre handle reaches the radii as
  // kHandleExtra, the number HitTestHandle reports for it.
  if (handle == 2 || handle == 3) return 2;
  return handle == kHandleExtra ? 1 : -1;
}

bool CArcShape::SetPoint(int n, double x, double y, ShapeView *view) {
  switch (n) {
  case 0:
    centre = {x, y};
    return true;
  case 1:
    radii = {x, y};
    return true;
  case 2:
    // Mirrors GetPoint: degrees are expected only from a view with angleMode 1, and without a view
    // the values are taken as radians.
    if (view != nullptr && view->transform.angleMode == 1) {
      x *= RadiansPerDegree;
      y *= RadiansPerDegree;
    }
    start = x;
    end = y;
    return true;
  default:
    return false;
  }
}

// Whether m is a rotation is read from the view's lastRotationAngle, not from the matrix. The view
// must therefore hold the angle that belongs to m, and 0 for a move, scaling or mirror.
void CArcShape::Transform(const CadMatrix &m, ShapeView &view) {
  const double rotation = view.transform.lastRotationAngle;
  const double m00 = m.m[0][0], m11 = m.m[1][1];
  // Mirrors turn the sweep round. A rotation reaches here with both
  // diagonal entries negative between 90 and 270 degrees; it is no mirror
  // and is handled by the rotation step alone.
  if (rotation == 0) {
    // Mirroring both axes equals half a turn, which keeps the direction of the sweep, so the ends
    // do not change places.
    if (m00 < 0 && m11 < 0) {
      start += Pi;
      end += Pi;
    } else if (m00 < 0) {
      // Mirroring x takes an angle a to Pi - a, written here one full turn lower. The ends change
      // places to keep the sweep counter-clockwise: 0 to Pi / 2 becomes -3 * Pi / 2 to -Pi, the
      // same directions as Pi / 2 to Pi. The old start is saved because it is overwritten first.
      const double s = start;
      start = -(end + Pi);
      end = -(s + Pi);
    } else if (m11 < 0) {
      // Mirroring y negates the angles, and again the ends change places: 0 to Pi / 2 becomes -Pi
      // / 2 to 0.
      const double s = start;
      start = -end;
      end = -s;
    }
  }
  centre = m.Apply(centre);
  if (rotation == 0) {
    radii.x *= std::fabs(m00);
    radii.y *= std::fabs(m11);
  } else {
    start += rotation * RadiansPerDegree;
    end += rotation * RadiansPerDegree;
  }
  for (double *a : {&start, &end}) {
    // An angle of many turns (a file may give any number) is brought
    // within a turn at once: turn by turn it took as long as it has turns,
    // and for ever where a turn is below its precision.
    if (std::fabs(*a) > kTurnsTakenOneByOne * kTwoPi) *a = std::fmod(*a, kTwoPi);
    // The angles end within one turn either side of 0; negative ones stay negative.
    while (*a > kTwoPi)
      *a -= kTwoPi;
    while (*a < -kTwoPi)
      *a += kTwoPi;
  }
}

// A pie is closed through its centre and a chord by a straight line between its ends. An open arc
// encloses nothing.
double CArcShape::GetArea() const {
  switch (GetType()) {
  case kTypePie:
    return EllipseSectorArea(radii.x, radii.y, start, end);
  case kTypeChord:
    return EllipseSegmentArea(radii.x, radii.y, start, end);
  default:
    return 0;
  }
}

bool CArcShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view,
                     bool selectedDraw) {
  const ViewTransform &t = view.transform;
  const DevicePoint s = t.WorldToDevice(PointAtAngle(start));
  const DevicePoint e = t.WorldToDevice(PointAtAngle(end));
  DeviceRect box = GetArcBoxDevice(view);
  // The view's axes may run either way, so the sides are put in order. GDI leaves out the right
  // and bottom edges, hence the extra pixel, which is clamped because the box may already touch
  // the end of the device range.
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  box.right = AddClamped(box.right, 1);
  box.bottom = AddClamped(box.bottom, 1);
  DeviceRect visible = box;
  // Starts from the full box and narrows it to the arc, so that an arc whose ellipse meets the
  // clip but whose curve does not is skipped. A selected draw takes in the centre, where handle 1
  // lies.
  ArcBoundsDevice(visible, s, e, selectedDraw);
  // A flat or upright piece could have a box without width or height; it is kept at least one
  // pixel each way for the clip test.
  visible.right = std::max(visible.right, AddClamped(visible.left, 1));
  visible.bottom = std::max(visible.bottom, AddClamped(visible.top, 1));
  if (!DeviceRectsMeet(visible, clip)) return false;
  switch (GetType()) {
  case kTypePie:
    // These calls take the box of the whole ellipse and cut it at the two end points, so they get
    // box and not visible.
    dc.Pie(box, s, e);
    break;
  case kTypeChord:
    dc.Chord(box, s, e);
    break;
  default:
    dc.Arc(box, s, e);
    break;
  }
  return true;
}

void CArcShape::MoveBy(const CadPoint &v) {
  if (v.x != 0 || v.y != 0) centre.Add(v);
}

bool CArcShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  // The filled flag goes in as noAperture: an interior hit needs no margin, an outline hit does.
  if (!HitTestAperture(p, extent, filled, view)) return false;
  const ViewTransform &t = view.transform;
  ArcHitDescription arc;
  arc.box = GetArcBoxDevice(view);
  if (arc.box.left > arc.box.right) std::swap(arc.box.left, arc.box.right);
  if (arc.box.top > arc.box.bottom) std::swap(arc.box.top, arc.box.bottom);
  arc.box.right = AddClamped(arc.box.right, 1);
  arc.box.bottom = AddClamped(arc.box.bottom, 1);
  arc.start = t.WorldToDevice(PointAtAngle(start));
  arc.end = t.WorldToDevice(PointAtAngle(end));
  arc.point = t.WorldToDevice(p);
  arc.type = GetType();
  arc.filled = filled;
  return HitTestArcDevice(arc, view);
}

// The meaning of p depends on the handle. For handle 1 it is the new pair of radii, for
// kHandleExtra a change to add to them, and for handles 2 and 3 a position of which only the
// direction from the centre counts.
void CArcShape::MoveHandle(int handle, const CadPoint &p, ShapeView &view) {
  if (handle == 1 || handle == kHandleExtra) {
    if (handle == 1)
      radii = p;
    else
      radii.Add(p);
    if (OrthogonalEditing(view)) {
      // The axis on which p is larger decides and the other radius follows, which makes a circular
      // arc: p (5, 3) sets radii.y to radii.x.
      if (std::fabs(p.y) < std::fabs(p.x))
        radii.y = radii.x;
      else
        radii.x = radii.y;
    }
    view.FireDrawRadius(radii.x, radii.y);
    return;
  }
  if (handle != 2 && handle != 3) return;
  const double a = AngleOfPoint(p.x, p.y);
  (handle == 2 ? start : end) = a;
  if (view.transform.angleMode == 1) {
    const double d = a * DegreesPerRadian;
    view.segmentAngle = IsAxisOrDiagonal(centre, p) ? std::floor(d) : d;
  } else {
    view.segmentAngle = a;
  }
}

std::unique_ptr<CObjShape> CArcShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CArcShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->centre = centre;
  clone->radii = radii;
  clone->start = start;
  clone->end = end;
  return clone;
}

std::int16_t CArcShape::HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *) {
  const CadPoint w = view.transform.DeviceToWorld(p);
  const CadPoint s = PointAtAngle(start), e = PointAtAngle(end);
  // Only the two ends compete, and a tie goes to the start. The centre is never the answer, and
  // there is no distance limit.
  return PointDistance(w.x, w.y, e.x, e.y) < PointDistance(w.x, w.y, s.x, s.y) ? 3 : 2;
}

std::int16_t CArcShape::PointNear(DevicePoint p, ShapeView &view) {
  const CadPoint w = view.transform.DeviceToWorld(p);
  const CadPoint s = PointAtAngle(start), e = PointAtAngle(end);
  const double dc = PointDistance(w.x, w.y, centre.x, centre.y);
  // The centre wins ties; otherwise the answer is the angle pair, whichever end is nearer.
  return dc <= PointDistance(w.x, w.y, s.x, s.y) && dc <= PointDistance(w.x, w.y, e.x, e.y) ? 0 : 2;
}

void CArcShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen, bool) {
  const AxisSigns s = view.transform.Signs();
  // ArcBoundsWorld needs the full ellipse's box to narrow, so this has to come first.
  out = CentredBox(centre, radii, s);
  // During drawing the whole ellipse's box is the answer, without margins.
  if (view.drawingInProgress != 0) return;
  // Passing false still includes the centre for a pie, as ArcBoundsWorld checks the type itself.
  ArcBoundsWorld(out, PointAtAngle(start), PointAtAngle(end), s, false);
  out.Normalize(s);
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
}

// ---- CEllipseShape ----

CEllipseShape::CEllipseShape(const CadPoint &c) : centre(c) {
  SetType(kTypeEllipse, false);
}

bool CEllipseShape::GetHandlePoint(int handle, const ShapeView &, CadPoint &out) const {
  // Handles 1 to 4 lie at the ends of the two axes, with opposite ones two numbers apart, and 5 is
  // the centre.
  switch (handle) {
  case 1:
    out = {centre.x, centre.y + radii.y};
    return true;
  case 2:
    out = {centre.x + radii.x, centre.y};
    return true;
  case 3:
    out = {centre.x, centre.y - radii.y};
    return true;
  case 4:
    out = {centre.x - radii.x, centre.y};
    return true;
  case 5:
    out = centre;
    return true;
  default:
    return false;
  }
}

std::int16_t CEllipseShape::GetHandleCursor(const ToolCursorIds &table, int handle) const {
  if (handle == 1 || handle == 3) return table.Get(kModeLine);
  if (handle == 2 || handle == 4) return table.Get(kModeTwoPointEllipse);
  return table.Get(kModeFreehand);
}

CadPoint CEllipseShape::GetPoint(int n, const ShapeView *) const {
  if (n == 0) return centre;
  if (n == 1) return radii;
  return {};
}

std::int16_t CEllipseShape::PointIndexFromHandle(int handle) const {
  // The four rim handles all edit the radii pair; the centre handle edits point 0.
  if (handle >= 1 && handle <= 4) return 1;
  return handle == 5 ? 0 : -1;
}

bool CEllipseShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (n == 0) {
    centre = {x, y};
    return true;
  }
  if (n == 1) {
    // A circle takes x for both radii and ignores y, so the two stay equal.
    radii = {x, GetType() == kTypeCircle ? x : y};
    return true;
  }
  return false;
}

void CEllipseShape::Transform(const CadMatrix &m, ShapeView &view) {
  centre = m.Apply(centre);
  // A circle keeps its radius; an ellipse takes a scaling's factors. Under a
  // rotation the axes cannot turn with it, so the radii stay.
  if (GetType() == kTypeEllipse && view.transform.lastRotationAngle == 0) {
    radii.x *= std::fabs(m.m[0][0]);
    radii.y *= std::fabs(m.m[1][1]);
  }
}

double CEllipseShape::GetArea() const {
  return GetType() == kTypeCircle ? EllipseArea(radii.x, radii.x) : EllipseArea(radii.x, radii.y);
}

// Draw, HitTest and HandleAtDevicePoint all use this box, so they agree on where the ellipse is.
// The added pixel makes up for the right and bottom edges that GDI leaves out.
DeviceRect CEllipseShape::DeviceBoxPlusOne(const ShapeView &view) const {
  DeviceRect d;
  view.transform.WorldRectToDevice(CentredBox(centre, radii, view.transform.Signs()), d);
  d.right = AddClamped(d.right, 1);
  d.bottom = AddClamped(d.bottom, 1);
  return d;
}

bool CEllipseShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  const DeviceRect box = DeviceBoxPlusOne(view);
  if (!DeviceRectsMeet(box, clip)) return false;
  // An ellipse without height is drawn as a level line through its centre. LineTo leaves out its
  // last point, so ending at box.right, one past the edge, covers the full width.
  if (radii.y != 0) {
    dc.Ellipse(box.left, box.top, box.right, box.bottom);
  } else {
    const int y = view.transform.WorldToDevice(centre).y;
    dc.MoveTo(box.left, y);
    dc.LineTo(box.right, y);
  }
  return true;
}

void CEllipseShape::MoveBy(const CadPoint &v) {
  if (v.x != 0 || v.y != 0) centre.Add(v);
}

bool CEllipseShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  if (!HitTestAperture(p, extent, filled, view)) return false;
  const DeviceRect box = DeviceBoxPlusOne(view);
  return HitTestEllipseDevice(box.left, box.top, box.right, box.bottom,
                              view.transform.WorldToDevice(p), filled, view);
}

void CEllipseShape::MoveHandle(int handle, const CadPoint &p, ShapeView &view) {
  // Moving the centre leaves the radii alone, so no radius is reported.
  if (handle == 5) {
    centre = p;
    return;
  }
  if (GetType() == kTypeCircle) {
    // Any rim handle sizes a circle by its distance from the centre, while an ellipse changes only
    // the radius on the handle's axis. With the centre at (10,10) and p at (13,14), a circle gets
    // radius 5 and handle 2 of an ellipse gives radii.x 3.
    const double r = PointDistance(centre.x, centre.y, p.x, p.y);
    radii = {r, r};
  } else if (handle == 2 || handle == 4) {
    radii.x = std::fabs(centre.x - p.x);
  } else if (handle == 1 || handle == 3) {
    radii.y = std::fabs(centre.y - p.y);
  }
  view.FireDrawRadius(radii.x, radii.y);
}

std::unique_ptr<CObjShape> CEllipseShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CEllipseShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->centre = centre;
  clone->radii = radii;
  return clone;
}

std::int16_t CEllipseShape::HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *) {
  const DeviceRect b = DeviceBoxPlusOne(view);
  // 64-bit: the box of a huge ellipse spans the whole device range.
  const std::int64_t q = b.Width() / 4, r = b.Height() / 4;
  // The box is split into strips a quarter of its size. In a box 100 by 80 the top and bottom
  // strips are 20 high and the side strips 25 wide. Each corner goes to one handle: top left 1,
  // top right 2, bottom right 3, bottom left 4. The middle gives the centre handle 5, and points
  // outside the box still get the handle of their side.
  const bool left = p.x<b.left + q, right = p.x> b.right - q;
  if (p.y < b.top + r) return right ? 2 : 1;
  if (p.y > b.bottom - r) return left ? 4 : 3;
  if (left) return 4;
  return right ? 2 : 5;
}

std::int16_t CEllipseShape::PointNear(DevicePoint p, ShapeView &view) {
  // Near the rim this gives the radii, point 1, and in the middle the centre, point 0.
  return PointIndexFromHandle(HandleAtDevicePoint(p, view, nullptr));
}

void CEllipseShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen, bool) {
  // The ellipse fills its whole box, so nothing has to be narrowed before the margins are added.
  out = CentredBox(centre, radii, view.transform.Signs());
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
}

} // namespace plotra
