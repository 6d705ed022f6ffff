/*
 * Implements the shapes held by two corners, p0 and p1 (line, rectangle, rounded rectangle and
 * two-point ellipse), and the shape made of a single point. The corners are kept unsorted, so p0
 * may lie on any side of p1; code that needs an ordered box builds one from them. Handles 1 to 8
 * run round the box starting at p0, and a line's handle 2 stands for handle 5, which is p1.
 * GetHandlePoint, PointIndexFromHandle, MoveBoxHandle and HandleAtDevicePoint share this numbering
 * and must change together. Drawing and hit testing both work in device pixels and need the same
 * box and corner sizes to agree.
 */
#include "plotra/document/shape_rect.h"
#include "plotra/document/device_range.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_view.h"
#include "plotra/document/tool_cursors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace plotra {

// Keeps the larger of the two offsets and drops the other. With fixed at (0, 0), the point (10, 3)
// becomes (10, 0); equal offsets take the second branch and give a vertical line.
void AlignOrthogonal(CadPoint &p, const CadPoint &fixed) {
  if (std::fabs(p.y - fixed.y) < std::fabs(p.x - fixed.x))
    p.y = fixed.y;
  else
    p.x = fixed.x;
}

// Angle mode 1 reports degrees; in the other modes the result of DirectionAngle passes through
// unconverted.
double ReportedAngle(const ShapeView &view, const CadPoint &from, const CadPoint &to) {
  const double a = CObjShape::DirectionAngle(view, from, to);
  if (view.transform.angleMode != 1) return a;
  const double degrees = a * DegreesPerRadian;
  return CObjShape::IsAxisOrDiagonal(from, to) ? std::floor(degrees) : degrees;
}

namespace {

// A visible snap marker switches the constraint off, so a snapped position is not pulled away from
// its target.
bool OrthogonalEditing(const ShapeView &view) {
  return view.drawOrthogonal != 0 && view.Settings().snapMarkerShown == 0;
}

// Whether a pixel lies in a rounded rectangle (corner ellipse cw x ch).
bool InRoundRectRegion(const DeviceRect &box, int cw, int ch, DevicePoint p) {
  // Right and bottom are exclusive, so a box with no width or height contains no pixel. The ring
  // test in HitTest relies on this when it shrinks a small box.
  if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) return false;
  // The corner ellipse cannot exceed the box. At the full box size the four corners join into one
  // ellipse, and at zero the shape is a plain rectangle.
  cw = int(std::min<std::int64_t>(cw, box.Width()));
  ch = int(std::min<std::int64_t>(ch, box.Height()));
  if (cw <= 0 || ch <= 0) return true;
  // Inside one of the corner squares the point must be in its ellipse.
  const bool left = p.x < box.left + cw / 2, right = p.x >= box.right - cw / 2;
  const bool top = p.y < box.top + ch / 2, bottom = p.y >= box.bottom - ch / 2;
  if (!((left || right) && (top || bottom))) return true;
  const int x0 = left ? box.left : box.right - cw;
  const int y0 = top ? box.top : box.bottom - ch;
  return InEllipticRegion(DeviceRect{x0, y0, x0 + cw, y0 + ch}, p);
}

} // namespace

// ---- CRectShape ----

CRectShape::CRectShape(const CadPoint &p) : p0(p), p1(p) {
  SetType(kTypeRectangle, false);
}

// Rounded rectangles and ellipses have a ninth handle besides the eight on the box. The count does
// not depend on the size on screen, so GetHandlePoint can still answer false for handle 9 of a
// small rounded rectangle.
std::int32_t CRectShape::GetHandleCount() const {
  switch (GetType()) {
  case kTypeLine:
    return 2;
  case kTypeRoundRectangle:
  case kTypeTwoPointEllipse:
    return 9;
  default:
    return 8;
  }
}

// Normalizing first puts the corners in order for the view's axis directions. The extra pixel is
// there because GDI leaves out the right and bottom edge of a box, and the clamped addition keeps
// a box at the end of the device range from overflowing.
DeviceRect CRectShape::DeviceBoxPlusOne(const ShapeView &view) const {
  CadRect r{p0.x, p0.y, p1.x, p1.y};
  r.Normalize(view.transform.Signs());
  DeviceRect d;
  view.transform.WorldRectToDevice(r, d);
  d.right = AddClamped(d.right, 1);
  d.bottom = AddClamped(d.bottom, 1);
  return d;
}

bool CRectShape::GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const {
  const int type = GetType();
  if (type == kTypeLine && handle == 2) handle = 5;
  // Halfway values for the handles on the sides and for the centre; they hold whichever way round
  // the corners lie.
  const double mx = (p0.x + p1.x) / 2, my = (p0.y + p1.y) / 2;
  switch (handle) {
  case 1:
    out = p0;
    return true;
  case 2:
    out = {mx, p0.y};
    return true;
  case 3:
    out = {p1.x, p0.y};
    return true;
  case 4:
    out = {p1.x, my};
    return true;
  case 5:
    out = p1;
    return true;
  case 6:
    out = {mx, p1.y};
    return true;
  case 7:
    out = {p0.x, p1.y};
    return true;
  case 8:
    out = {p0.x, my};
    return true;
  case 9:
    if (type == kTypeTwoPointEllipse) {
      out = {mx, my};
      return true;
    }
    if (type == kTypeRoundRectangle) {
      // The handle sits 10 pixels in from the top right corner, wherever the rounding itself ends.
      // A device box (0, 0, 101, 51) puts it at (91, 10); below 20 pixels either way it would
      // crowd the other handles and is left out.
      const DeviceRect d = DeviceBoxPlusOne(view);
      if (d.Width() < 20 || d.Height() < 20) return false;
      out = view.transform.DeviceToWorld(DevicePoint{d.right - 10, d.top + 10});
      return true;
    }
    return false;
  default:
    return false;
  }
}

std::int16_t CRectShape::GetHandleCursor(const ToolCursorIds &table, int handle) const {
  const int type = GetType();
  // The ends of a line and the ninth handle do not stretch a box side, so they get the general
  // handle cursor instead of a directional one.
  if ((type == kTypeLine && handle != kHandleMove) ||
      (handle == kHandleExtra && (type == kTypeRoundRectangle || type == kTypeTwoPointEllipse)))
    handle = kHandleCursor;
  return CObjShape::GetHandleCursor(table, handle);
}

// Point 2 is the width and height of the corner ellipse, a size and not a position. It is answered
// for every type, though GetPointCount includes it for the rounded rectangle alone.
CadPoint CRectShape::GetPoint(int n, const ShapeView *) const {
  switch (n) {
  case 0:
    return p0;
  case 1:
    return p1;
  case 2:
    return p2;
  default:
    return {};
  }
}

std::int32_t CRectShape::GetPointCount() const {
  return GetType() == kTypeRoundRectangle ? 3 : 2;
}

// Handles 1 and 5 are stored points, and handle 9 of a rounded rectangle maps to the corner size.
// The rest mix coordinates of both corners or lie between them, so no single point index fits and
// the answer is -1.
std::int16_t CRectShape::PointIndexFromHandle(int handle) const {
  if (GetType() == kTypeLine && handle == 2) handle = 5;
  switch (handle) {
  case 1:
    return 0;
  case 5:
    return 1;
  case 9:
    return GetType() == kTypeRoundRectangle ? 2 : -1;
  default:
    return -1;
  }
}

bool CRectShape::SetPoint(int n, double x, double y, ShapeView *) {
  switch (n) {
  case 0:
    p0 = {x, y};
    return true;
  case 1:
    p1 = {x, y};
    return true;
  case 2:
    p2 = {x, y};
    return true;
  default:
    return false;
  }
}

void CRectShape::Transform(const CadMatrix &m, ShapeView &) {
  p0 = m.Apply(p0);
  p1 = m.Apply(p1);
}

double CRectShape::GetArea() const {
  // Either difference can be negative, since the corners are unsorted.
  const double w = p0.x - p1.x, h = p0.y - p1.y;
  switch (GetType()) {
  case kTypeRectangle:
    return RectangleArea(w, h);
  case kTypeRoundRectangle:
    // p2 holds full widths and the area needs radii, hence the halves; the ellipse below halves
    // its box for the same reason.
    return RoundRectArea(w, h, p2.x / 2, p2.y / 2);
  case kTypeTwoPointEllipse:
    return EllipseArea(w / 2, h / 2);
  default:
    return 0;
  }
}

double CRectShape::GetLength() const {
  return GetType() == kTypeLine ? PointDistance(p0.x, p0.y, p1.x, p1.y) : 0;
}

// Answers false when the shape lies outside the clip and nothing was drawn. The tests use device
// boxes, so they also cover rounding to pixels.
bool CRectShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  const ViewTransform &t = view.transform;
  const int type = GetType();
  const DevicePoint d0 = t.WorldToDevice(p0), d1 = t.WorldToDevice(p1);
  if (type == kTypeLine) {
    const std::array<DevicePoint, 2> ends{d0, d1};
    // A horizontal or vertical line has a box without height or width; growing it by one pixel
    // gives the clip test an area to meet.
    if (!DeviceRectsMeet(Inflated(DeviceBox(ends), 1), clip)) return false;
    dc.Polyline(ends);
    DrawLineHeads(dc, view, d0, d1, d1, d0);
    return true;
  }
  // The order walks round the outline from p0 by way of p1, so the polygon does not cross itself.
  const std::array<DevicePoint, 4> corners{d0, t.WorldToDevice({p0.x, p1.y}), d1,
                                           t.WorldToDevice({p1.x, p0.y})};
  DeviceRect box = DeviceBox(corners);
  DeviceRect grown = box;
  grown.right = AddClamped(grown.right, 1);
  grown.bottom = AddClamped(grown.bottom, 1);
  // RoundRect and Ellipse are given the box grown to the right and bottom, and the clip test
  // follows that box. The polygon runs along the corners themselves, so its box is grown on all
  // sides.
  const bool oneSided = type == kTypeRoundRectangle || type == kTypeTwoPointEllipse;
  if (!DeviceRectsMeet(oneSided ? grown : Inflated(box, 1), clip)) return false;
  switch (type) {
  case kTypeRoundRectangle:
    // The sizes in 64 bits: a box reaching far beyond the view spans the
    // whole device range.
    if (box.Width() < 2 || box.Height() < 2) {
      dc.Polygon(corners);
    } else {
      const DevicePoint c = t.WorldSizeToPixels(p2);
      // The converted size can carry the sign of an axis, while RoundRect needs plain widths.
      // HitTest takes the same absolute values, so the pickable corners match the drawn ones.
      dc.RoundRect(grown.left, grown.top, grown.right, grown.bottom, std::abs(c.x), std::abs(c.y));
    }
    break;
  case kTypeTwoPointEllipse:
    dc.Ellipse(grown.left, grown.top, grown.right, grown.bottom);
    break;
  default:
    dc.Polygon(corners);
    break;
  }
  return true;
}

// p2 stays as it is: it is a size, and moving the shape must not change its rounding.
void CRectShape::MoveBy(const CadPoint &v) {
  if (v.x == 0 && v.y == 0) return;
  p0.Add(v);
  p1.Add(v);
}

bool CRectShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  // A quick rejection by the extent; the exact test for each type follows.
  if (!HitTestAperture(p, extent, filled, view)) return false;
  const ViewTransform &t = view.transform;
  const DevicePoint dp = t.WorldToDevice(p);
  switch (GetType()) {
  case kTypeRectangle:
    // For a filled rectangle the aperture test has already decided, so the border needs checking
    // just for an unfilled one.
    return filled || t.IsNearRectBorder(extent, p, view.pickAperture);
  case kTypeRoundRectangle: {
    const DeviceRect box = DeviceBoxPlusOne(view);
    // A box this thin is drawn as a polygon, so it is picked like a segment between its corners.
    if (box.Width() < 2 || box.Height() < 2)
      return HitTestSegment(t.WorldToDevice(p0), t.WorldToDevice(p1), dp, false);
    const DevicePoint c = t.WorldSizeToPixels(p2);
    const int cw = std::abs(c.x), ch = std::abs(c.y);
    if (filled) return InRoundRectRegion(box, cw, ch, dp);
    const int a = view.pickAperture;
    // The outline is hit when the pixel is inside the box grown by the aperture but outside the
    // one shrunk by it. If shrinking leaves nothing, the second test finds no pixel inside and the
    // whole small shape can be picked.
    return InRoundRectRegion(Inflated(box, a), cw, ch, dp) &&
           !InRoundRectRegion(Inflated(box, -a), cw, ch, dp);
  }
  case kTypeLine:
    return HitTestSegment(t.WorldToDevice(p0), t.WorldToDevice(p1), dp, false);
  case kTypeTwoPointEllipse: {
    const DeviceRect box = DeviceBoxPlusOne(view);
    return HitTestEllipseDevice(box.left, box.top, box.right, box.bottom, dp, filled, view);
  }
  default:
    return false;
  }
}

// Odd handles move a corner and even ones a single side. With p0 (0, 0) and p1 (5, 5), dragging
// handle 3 to (8, 2) gives p0 (0, 2) and p1 (8, 5). Dragging past the opposite side is allowed:
// the corners then change sides but keep their roles. False means the handle is not on the box.
bool CRectShape::MoveBoxHandle(int handle, const CadPoint &p) {
  switch (handle) {
  case 1:
    p0 = p;
    return true;
  case 2:
    p0.y = p.y;
    return true;
  case 3:
    p1.x = p.x;
    p0.y = p.y;
    return true;
  case 4:
    p1.x = p.x;
    return true;
  case 5:
    p1 = p;
    return true;
  case 6:
    p1.y = p.y;
    return true;
  case 7:
    p0.x = p.x;
    p1.y = p.y;
    return true;
  case 8:
    p0.x = p.x;
    return true;
  default:
    return false;
  }
}

void CRectShape::MoveHandle(int handle, const CadPoint &point, ShapeView &view) {
  const int type = GetType();
  if (type == kTypeLine && handle == 2) handle = 5;
  CadPoint p = point;
  // The end that stays put is the reference, so it must be the one opposite the dragged handle.
  if (type == kTypeLine && OrthogonalEditing(view)) AlignOrthogonal(p, handle == 1 ? p1 : p0);
  if (handle == 9) {
    if (type == kTypeTwoPointEllipse) {
      // Here p serves as an amount and not as a position. Opposite changes to the two corners keep
      // the centre: p (2, 1) turns p0 (0, 10) and p1 (20, 0) into (-2, 11) and (22, -1), both
      // centred on (10, 5).
      p0.x -= p.x;
      p0.y += p.y;
      p1.x += p.x;
      p1.y -= p.y;
    } else if (type == kTypeRoundRectangle) {
      const ViewTransform &t = view.transform;
      // The handle is not placed at the edge of the rounding, so the corner size changes by the
      // distance moved since the last mouse position. That position must still be the previous one
      // when this runs.
      const CadPoint last = t.DeviceToWorld(t.lastMouseDevice);
      const CadPoint d = p - last;
      // With signX 1, a move towards smaller x enlarges the corner: a p2.x of 4 and a move of -3
      // give 7. An axis without a move direction is left alone.
      if (view.moveDirectionX != 0) p2.x += t.signX == 1 ? -d.x : d.x;
      if (view.moveDirectionY != 0) p2.y += t.signY == -1 ? -d.y : d.y;
      // The rounding can neither turn negative nor outgrow the box, whose sides are taken as
      // absolute values because the corners may be reversed.
      p2.x = std::clamp(p2.x, 0.0, std::fabs(p1.x - p0.x));
      p2.y = std::clamp(p2.y, 0.0, std::fabs(p1.y - p0.y));
    }
  } else if (!MoveBoxHandle(handle, p)) {
    p0 = p;
  }
  // Reports the distance between the corners for every type, which is the diagonal for a box. The
  // angle runs from the resting corner to the dragged one and keeps its former value when another
  // handle moves.
  view.segmentMagnitude = PointDistance(p0.x, p0.y, p1.x, p1.y);
  if (handle == 1) view.segmentAngle = ReportedAngle(view, p1, p0);
  if (handle == 5) view.segmentAngle = ReportedAngle(view, p0, p1);
}

std::unique_ptr<CObjShape> CRectShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CRectShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->p0 = p0;
  clone->p1 = p1;
  clone->p2 = p2;
  return clone;
}

std::int16_t CRectShape::HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *) {
  const ViewTransform &t = view.transform;
  const DevicePoint d0 = t.WorldToDevice(p0), d1 = t.WorldToDevice(p1);
  // Handles count from p0 and not from the top left of the screen, so a reversed axis must be
  // mirrored after the position has been found.
  const bool swapX = d0.x > d1.x, swapY = d0.y > d1.y;
  // 64-bit: corners far off the view lie at the edges of the device range.
  const std::int64_t left = std::min(d0.x, d1.x), right = std::max(d0.x, d1.x);
  const std::int64_t top = std::min(d0.y, d1.y), bottom = std::max(d0.y, d1.y);
  if (GetType() == kTypeLine) {
    bool nearFirstCorner; // the corner at left (or top)
    bool swapped;
    // The longer direction decides, as it separates the two ends best. With d0 (100, 0), d1 (0,
    // 10) and a pixel at x 10, the pixel is near the left corner, but the axis is swapped, so the
    // answer is 2.
    if (right - left >= bottom - top) {
      nearFirstCorner = p.x < left + (right - left) / 2;
      swapped = swapX;
    } else {
      nearFirstCorner = p.y < top + (bottom - top) / 2;
      swapped = swapY;
    }
    return nearFirstCorner != swapped ? 1 : 2;
  }
  // The outer quarters count as edges and the half between them as middle. In a box from (0, 0) to
  // (100, 40), pixel (90, 5) falls in column 2, row 0 and gives handle 3. Pixels outside the box
  // fall into the outer cells.
  const std::int64_t q = (right - left) / 4, r = (bottom - top) / 4;
  int column = p.x < left + q ? 0 : (p.x > right - q ? 2 : 1);
  int row = p.y < top + r ? 0 : (p.y > bottom - r ? 8 : 4);
  if (swapX && column != 1) column = 2 - column;
  if (swapY && row != 4) row = 8 - row;
  // Rows step by 4 and columns by 1, so each of the nine cells has its own sum.
  switch (column + row) {
  case 0:
    return 1;
  case 1:
    return 2;
  case 2:
    return 3;
  case 6:
    return 4;
  case 10:
    return 5;
  case 9:
    return 6;
  case 8:
    return 7;
  case 4:
    return 8;
  case 5:
    return 9;
  default:
    return 0;
  }
}

// Compares distances in world units; at equal distance point 0 wins.
std::int16_t CRectShape::PointNear(DevicePoint p, ShapeView &view) {
  const CadPoint w = view.transform.DeviceToWorld(p);
  return PointDistance(w.x, w.y, p1.x, p1.y) < PointDistance(w.x, w.y, p0.x, p0.y) ? 1 : 0;
}

void CRectShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                           bool withHeads) {
  out.Set(p0.x, p0.y, p1.x, p1.y);
  // The margins are added after this step because they grow an ordered rectangle outwards.
  out.Normalize(view.transform.Signs());
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
  if (withHeads) ExtentLineHeadMargin(out, view);
}

// ---- CPointShape ----

CPointShape::CPointShape(const CadPoint &p) : point(p) {
  SetType(kTypePoint, false);
}

// The handle number is ignored: whatever it is, the answer is the point itself.
bool CPointShape::GetHandlePoint(int, const ShapeView &, CadPoint &out) const {
  out = point;
  return true;
}

CadPoint CPointShape::GetPoint(int n, const ShapeView *) const {
  return n == 0 ? point : CadPoint{};
}

bool CPointShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (n != 0) return false;
  point = {x, y};
  return true;
}

void CPointShape::Transform(const CadMatrix &m, ShapeView &) {
  point = m.Apply(point);
}

bool CPointShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  // The style is looked up only for a point outside the clip.
  return DrawPointMark(dc, clip, view.transform, point,
                       [&] { return view.ShapeStyle(*this).PenWidth() / 2; });
}

void CPointShape::MoveBy(const CadPoint &v) {
  if (v.x == 0 && v.y == 0) return;
  point.Add(v);
}

bool CPointShape::HitTest(const CadPoint &p, bool, ShapeView &view) {
  CadRect extent;
  // The pen margin is included, since without it the extent would shrink to the bare point.
  GetExtent(extent, view, false, true, false);
  return view.transform.IsNearRectBorder(extent, p, view.pickAperture);
}

void CPointShape::MoveHandle(int handle, const CadPoint &p, ShapeView &) {
  if (handle == 1) point = p;
}

std::unique_ptr<CObjShape> CPointShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CPointShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->point = point;
  return clone;
}

// The rectangle starts without size and needs no normalizing. The flag for line heads is ignored,
// as a point has no ends to carry them.
void CPointShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen, bool) {
  out.Set(point.x, point.y, point.x, point.y);
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
}

} // namespace plotra
