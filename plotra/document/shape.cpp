/*
 * Gives shapes their default answers and the geometry that derived classes share. The base class
 * holds no geometry, so its point, draw and hit operations report nothing until a class overrides
 * them. Handle drawing and handle hits work through the virtual GetHandleCount and GetHandlePoint,
 * so a class that supplies those gets both. Arc bounds in device and in world coordinates are
 * brought to one screen-oriented rule that works from the quadrants of the two ends. Type and
 * filled state share one flag byte, and the extent helpers widen a box that the caller has already
 * computed.
 */
#include "plotra/document/shape.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_view.h"
#include "plotra/document/sticky_point.h"
#include "plotra/document/tool_cursors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace plotra {

namespace gdi = platform::gdi;

bool IsOutlineOnlyType(int type) {
  switch (type) {
  case kTypeLine:
  case kTypePolyline:
  case kTypeFreehand:
  case kTypeSpline:
  case kTypeThreePointArc:
  case kTypeArc:
  // ShapeType has no name for 16, so it stands here as a number.
  case 16:
  case kTypePoint:
    return true;
  default:
    return false;
  }
}

// The product is formed in 64 bits, where two 32-bit operands cannot overflow. Rounding works on
// magnitudes and the sign is put back last, so halves go away from zero: 7 * 1 / 2 gives (7 + 1) /
// 2 = 4, and -7 * 1 / 2 gives -4. The quotient itself must fit 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t p = std::int64_t(a) * b;
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (p < 0) != (c < 0);
  const std::int64_t q = (std::llabs(p) + half) / std::llabs(c);
  return std::int32_t(negative ? -q : q);
}

namespace {

// MulDiv on operands of up to 33 bits (spans across the whole device
// range), with the same rounding; c is never 0 here.
std::int64_t MulDivWide(std::int64_t a, std::int64_t b, std::int64_t c) {
  // Two 33-bit operands can need 66 bits, more than a 64-bit product holds.
  const __int128 p = __int128(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const __int128 magnitude = p < 0 ? -p : p;
  const std::int64_t divisor = std::llabs(c);
  const __int128 q = (magnitude + divisor / 2) / divisor;
  return std::int64_t(negative ? -q : q);
}

} // namespace

CObjShape::~CObjShape() = default;

// The connection-point operations are in shape_sticky.cpp.

// Serialize, the shape head of the drawing file: shape_records.cpp.

// ---- handles and points ----

std::int32_t CObjShape::GetHandleCount() const {
  // Handles are numbered from 1 to this count, which leaves 0 free to mean no handle in
  // HitTestHandle.
  return 8;
}
// A false answer makes GetHandleRect fail, so DrawHandles and HitTestHandle pass over the handle.
// A class may therefore lack some of the handles it counts.
bool CObjShape::GetHandlePoint(int, const ShapeView &, CadPoint &) const {
  return false;
}

// Handles 1, 3, 5 and 7 share one cursor, and the opposite pairs 2/6 and 4/8 have one each.
// kHandleCursor stands with the first group so that a class can ask for that cursor without owning
// such a handle, as CArcShape does. Other numbers, kHandleMove among them, take the default.
std::int16_t CObjShape::GetHandleCursor(const ToolCursorIds &table, int handle) const {
  switch (handle) {
  case 1:
  case 3:
  case 5:
  case 7:
  case kHandleCursor:
    return table.Get(kModeRoundRectangle);
  case 2:
  case 6:
    return table.Get(kModeLine);
  case 4:
  case 8:
    return table.Get(kModeTwoPointEllipse);
  default:
    return table.Get(kModeFreehand);
  }
}

CadPoint CObjShape::GetPoint(int, const ShapeView *) const {
  return {};
}
std::int32_t CObjShape::GetPointCount() const {
  return -1;
}
std::int16_t CObjShape::GetHandleKind(int) const {
  return 1;
}
std::int16_t CObjShape::PointIndexFromHandle(int) const {
  return -1;
}
bool CObjShape::SetPoint(int, double, double, ShapeView *) {
  return false;
}

void CObjShape::Transform(const CadMatrix &, ShapeView &) {}
double CObjShape::GetArea() const {
  return 0;
}
double CObjShape::GetLength() const {
  return 0;
}
bool CObjShape::Draw(DeviceContext &, const DeviceRect &, ShapeView &, bool) {
  return false;
}

// A rop of 66 selects the primary handle colours and fill mode, any other value the secondary
// ones. The pen, brush, background mode and background colour found in the device context are kept
// and put back after the loop, so the caller's next drawing is not affected.
void CObjShape::DrawHandles(DeviceContext &dc, int rop, ShapeView &view) {
  const DocumentSettings &s = view.Settings();
  if (s.viewShowTracker == 0) return;
  const bool primary = rop == 66;
  const gdi::ColorRef border = primary ? s.handlePrimaryBorderColor : s.handleSecondaryBorderColor;
  const gdi::ColorRef fill = primary ? s.handlePrimaryFillColor : s.handleSecondaryFillColor;
  const int mode = primary ? s.handlePrimaryFillMode : s.handleSecondaryFillMode;
  const gdi::LogPen pen{gdi::PS_SOLID, 1, border};
  const gdi::LogBrush brush =
      mode == 2 ? gdi::LogBrush{gdi::BS_SOLID, fill, 0} : gdi::LogBrush{gdi::BS_HOLLOW, fill, 0};
  // Even modes give OPAQUE and odd ones TRANSPARENT: mode 2 gives 1 & 1 = 1, mode 1 gives 0 & 1 =
  // 0.
  const int bkMode = ((mode - 1) & 1) != 0 ? gdi::OPAQUE : gdi::TRANSPARENT;
  const gdi::LogPen oldPen = dc.SelectPen(pen);
  const gdi::LogBrush oldBrush = dc.SelectBrush(brush);
  const int oldMode = dc.SetBkMode(bkMode);
  const gdi::ColorRef oldColor = dc.SetBkColor(s.handlePrimaryFillColor);
  const std::int32_t count = GetHandleCount();
  for (int h = 1; h <= count; ++h) {
    DeviceRect r;
    if (GetHandleRect(h, r, view)) dc.Rectangle(r.left, r.top, r.right, r.bottom);
  }
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  // GDI's background modes are 1 and 2, so 0 means there is no earlier mode to put back.
  if (oldMode != 0) dc.SetBkMode(oldMode);
  dc.SetBkColor(oldColor);
}

void CObjShape::MoveBy(const CadPoint &) {}

// Handles are tried in rising order, so the lowest number wins where squares overlap. The right
// and bottom sides are exclusive.
std::int16_t CObjShape::HitTestHandle(DevicePoint p, int, const ShapeView &view) const {
  const std::int32_t count = GetHandleCount();
  const int type = GetType();
  for (int h = 1; h <= count; ++h) {
    DeviceRect r;
    if (!GetHandleRect(h, r, view)) continue;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      // Handle 1 of these types lies at the centre but edits the radii. It goes out as
      // kHandleExtra, which CArcShape::MoveHandle takes as a change to add to the radii and
      // PointIndexFromHandle maps to the radii point.
      if (h == 1 && (type == kTypeArc || type == kTypePie || type == kTypeChord))
        return kHandleExtra;
      return std::int16_t(h);
    }
  }
  return 0;
}

// A coarse test that shapes run before their exact device test. The callers in shape_arc.cpp pass
// their filled flag as noAperture, so an interior hit must lie within the extent itself, while an
// outline hit may miss it by the pick aperture.
bool CObjShape::HitTestAperture(const CadPoint &p, const CadRect &extent, bool noAperture,
                                const ShapeView &view) const {
  CadRect r = extent;
  const ViewTransform &t = view.transform;
  if (!noAperture) {
    const CadPoint d = t.DeviceSizeToWorldXY(view.pickAperture, view.pickAperture);
    // The converted size may carry the sign of an axis, so only its magnitude is used; the signs
    // tell Inflate which way is outwards.
    r.Inflate(std::fabs(d.x), std::fabs(d.y), t.Signs());
  }
  return r.Contains(p, t.Signs());
}

bool CObjShape::HitTest(const CadPoint &, bool, ShapeView &) {
  return false;
}
void CObjShape::MoveHandle(int, const CadPoint &, ShapeView &) {}

// Makes a plain CObjShape, so a derived class has to override this to keep its class and geometry;
// the overrides repeat these steps and then copy their own fields. Without copyStyle the clone has
// no own style and takes its layer's.
std::unique_ptr<CObjShape> CObjShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CObjShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  return clone;
}

// Answers one of two questions. With crossing set, it tells whether the segment crosses the row of
// p to the left of p, which lets a caller count edges to decide whether p is inside an outline.
// Otherwise it tells whether p lies on the segment within a few pixels.
bool CObjShape::HitTestSegment(DevicePoint a, DevicePoint b, DevicePoint p, bool crossing) const {
  // From here on a is the left end, so dx is never negative; the formulas below depend on that.
  if (a.x > b.x) SwapDevicePoints(a, b);
  // In 64 bits: an end far off the view sits at the edge of the 32-bit
  // device range, and the segment may span all of it.
  const std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y, px = p.x, py = p.y;
  const std::int64_t ymin = std::min(ay, by);
  const std::int64_t ymax = std::max(ay, by);
  const std::int64_t ady = std::llabs(by - ay);
  const std::int64_t dx = bx - ax;
  if (crossing) {
    // The row range leaves out ymax, so a corner between an upper and a lower edge counts for one
    // of them only. A horizontal edge has an empty range and never counts.
    if (py < ymin || py > ymax - 1) return false;
    const std::int64_t k = MulDivWide(dx + 1, ymax - py, ady + 1);
    // k is the horizontal distance from the end with the larger y, so it is added to a or taken
    // from b. From (0,0) to (10,10) with py 4, k is 11 * 6 / 11 = 6 and x is 10 - 6 = 4.
    const std::int64_t x = ymax == ay ? ax + k : bx - k;
    return x < px;
  }
  // A fixed reach in pixels; the view's pick aperture is not available here.
  constexpr int kNear = 3;
  if (px < ax - kNear || px > bx + kNear || py < ymin - kNear || py > ymax + kNear) return false;
  // The tolerance applies across the segment only, not beyond its ends. A segment of zero length
  // also comes here.
  if (dx == 0) return std::llabs(px - ax) <= kNear && py >= ymin && py <= ymax;
  if (ay == by) return px >= ax && px <= bx && std::llabs(py - ay) <= kNear;
  // A flat segment is solved for y and a steep one for x, so that one pixel along the segment
  // moves the result by about a pixel at most. From (0,0) to (10,5) with px 4, y is 5 - round(6 *
  // 6 / 11) = 5 - 3 = 2.
  if (ady < dx) {
    const std::int64_t y = ay < by ? by - MulDivWide(ady + 1, bx - px, dx + 1)
                                   : ay - MulDivWide(ady + 1, px - ax + 1, dx + 1);
    return std::llabs(y - py) <= kNear && px >= ax && px <= bx;
  }
  const std::int64_t k = MulDivWide(dx + 1, ymax - py, ady + 1);
  const std::int64_t x = ymax == ay ? ax + k : bx - k;
  return std::llabs(x - px) <= kNear && py >= ymin && py <= ymax;
}

std::int16_t CObjShape::HandleAtDevicePoint(DevicePoint, ShapeView &, std::int32_t *) {
  return 0;
}
std::int16_t CObjShape::PointNear(DevicePoint, ShapeView &) {
  return -1;
}

// ---- arc bounds ----

namespace {

// Sides pulled in to the end points, by start and end quadrant: 1 left,
// 2 top, 4 right, 8 bottom.
constexpr int kArcSides[4][4] = {
    {0, 13, 12, 4},
    {2, 0, 14, 6},
    {3, 1, 0, 7},
    {11, 9, 8, 0},
};

// The arc-bounds rule on screen-oriented coordinates (x right, y down).
template <typename T, typename Point>
void ArcBounds(T &left, T &top, T &right, T &bottom, Point start, Point end, Point c, int qs,
               int qe, bool withCentre) {
  // The box comes in as that of the full ellipse and is narrowed in place. The minima and maxima
  // of the two ends are the limits for each side the arc does not reach.
  const T minX = std::min(start.x, end.x), maxX = std::max(start.x, end.x);
  const T minY = std::min(start.y, end.y), maxY = std::max(start.y, end.y);
  if (qs != qe) {
    // Rows are the start quadrant and columns the end quadrant. From quadrant 1 to 2 the arc
    // passes over the top of the ellipse, so the entry is 13 = 1 + 4 + 8: left, right and bottom
    // are pulled in and the top stays.
    const int sides = kArcSides[qs - 1][qe - 1];
    if (sides & 1) left = minX;
    if (sides & 2) top = minY;
    if (sides & 4) right = maxX;
    if (sides & 8) bottom = maxY;
  } else {
    // With both ends in one quadrant the arc is either a short piece or nearly the whole ellipse.
    // Counter-clockwise on the screen runs leftwards in the upper quadrants 1 and 2 and rightwards
    // in the lower ones, which tells the two apart. In the long case, and for ends with equal x,
    // the full box stays.
    const bool isShort = qs <= 2 ? start.x > end.x : end.x > start.x;
    if (isShort) {
      left = minX;
      top = minY;
      right = maxX;
      bottom = maxY;
    }
  }
  // The straight edges of a pie meet at the centre, so its box has to include it even where the
  // curve stays to one side.
  if (withCentre) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
}

// Quadrants count counter-clockwise as seen on the screen: 1 upper right, 2 upper left, 3 lower
// left, 4 lower right. A point level with the centre counts as below it and one straight above or
// below counts as left, so straight right gives 4 and straight up gives 2. kArcSides relies on
// this numbering.
int ScreenQuadrant(double dxRight, double dyDown) {
  const bool above = dyDown < 0;
  const bool right = dxRight > 0;
  if (above) return right ? 1 : 2;
  return right ? 4 : 3;
}

} // namespace

// On entry rect must be the box of the full ellipse with left <= right and top <= bottom, as
// CArcShape::Draw prepares it; on return it bounds the arc. The centre is taken from rect before
// any side moves.
void CObjShape::ArcBoundsDevice(DeviceRect &rect, DevicePoint start, DevicePoint end,
                                bool centre) const {
  // In 64 bits: a box may span the whole 32-bit device range.
  const auto middle = [](std::int32_t a, std::int32_t b) {
    return std::int32_t(a + (std::int64_t(b) - a) / 2);
  };
  const DevicePoint c{middle(rect.left, rect.right), middle(rect.top, rect.bottom)};
  const int qs = QuadrantDevice(start, c);
  const int qe = QuadrantDevice(end, c);
  ArcBounds(rect.left, rect.top, rect.right, rect.bottom, start, end, c, qs, qe,
            centre || GetType() == kTypePie);
}

void CObjShape::ArcBoundsWorld(CadRect &rect, CadPoint start, CadPoint end, AxisSigns signs,
                               bool centre) const {
  // Work in screen orientation: x grows to the right, y downwards.
  auto toScreen = [&](CadPoint p) { return CadPoint{p.x * signs.x, p.y * signs.y}; };
  // Multiplying by a sign of 1 or -1 undoes itself, so the same step leads into screen orientation
  // and back. With signs.y -1, a world box from 10 down to 0 becomes -10 to 0, with the smaller
  // value on top.
  const CadPoint a = toScreen({rect.left, rect.top});
  const CadPoint b = toScreen({rect.right, rect.bottom});
  double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  const CadPoint c{left + (right - left) / 2, top + (bottom - top) / 2};
  // QuadrantWorld applies the signs itself, so it needs the centre back in world coordinates.
  const CadPoint centreWorld{c.x * signs.x, c.y * signs.y};
  const int qs = QuadrantWorld(start, centreWorld, signs);
  const int qe = QuadrantWorld(end, centreWorld, signs);
  ArcBounds(left, top, right, bottom, toScreen(start), toScreen(end), c, qs, qe,
            centre || GetType() == kTypePie);
  rect.Set(left * signs.x, top * signs.y, right * signs.x, bottom * signs.y);
  rect.Normalize(signs);
}

int CObjShape::QuadrantWorld(CadPoint p, CadPoint c, AxisSigns signs) const {
  return ScreenQuadrant((p.x - c.x) * signs.x, (p.y - c.y) * signs.y);
}

int CObjShape::QuadrantDevice(DevicePoint p, DevicePoint c) const {
  // Converted to double before subtracting, as the difference of two device coordinates may not
  // fit 32 bits.
  return ScreenQuadrant(double(p.x) - c.x, double(p.y) - c.y);
}

// For coordinates whose y grows upwards, whatever the view's axis signs: a point above the centre
// makes c.y - p.y negative, which ScreenQuadrant reads as above.
int CObjShape::QuadrantWorldUp(CadPoint p, CadPoint c) const {
  return ScreenQuadrant(p.x - c.x, c.y - p.y);
}

bool CObjShape::HitTestArcDevice(const ArcHitDescription &arc, const ShapeView &view) const {
  return HitArcDevice(arc, view.pickAperture, *this);
}

void CObjShape::SwapInts(std::int32_t &a, std::int32_t &b) const {
  std::swap(a, b);
}
void CObjShape::SwapDevicePoints(DevicePoint &a, DevicePoint &b) const {
  std::swap(a, b);
}
void CObjShape::SwapWorldPoints(CadPoint &a, CadPoint &b) const {
  std::swap(a, b);
}

// ---- type and filled flag ----

void CObjShape::SetType(int type, bool filled) {
  // The whole byte is written first, which drops the old fill bits. SetFilled then reads the new
  // type to decide whether it may be filled, so the two steps cannot change places.
  flags_ = std::uint8_t(type);
  SetFilled(filled);
}

std::int16_t CObjShape::GetType() const {
  // The type takes the low five bits, enough for codes up to 31.
  return std::int16_t(flags_ & 0x1F);
}
bool CObjShape::IsFilledOrClosed() const {
  // True when either of the two top bits is set. SetFilled sets only 0x80; 0x40 can arrive through
  // SetFlagByte.
  return flags_ >= 64;
}

void CObjShape::SetFilled(bool filled) {
  // Clearing removes both top bits and leaves the type alone. A filled type 4 is 0x84, and 0x84 &
  // 0x3F gives 0x04 again. Asking to fill an outline-only type clears the bits as well.
  if (filled && !IsOutlineOnlyType(GetType()))
    flags_ |= 0x80;
  else
    flags_ &= 0x3F;
}

void CObjShape::GetExtent(CadRect &out, ShapeView &, bool, bool, bool) {
  out.Clear();
}
// IntersectPoints is in shape_intersection.cpp, ConvertTo in shape_conversion.cpp.

// ---- helpers ----

bool CObjShape::GetHandleRect(int handle, DeviceRect &out, const ShapeView &view) const {
  CadPoint p;
  if (!GetHandlePoint(handle, view, p)) return false;
  // Held to the device range: a handle far off the view maps to its edge.
  const DevicePoint d = view.transform.WorldToDevice(p);
  // Grown by 3 pixels on each side. For a handle at x 100 the sides are 97 and 103, and with its
  // exclusive right side HitTestHandle takes 97 to 102.
  out = Inflated(DeviceRect{d.x, d.y, d.x, d.y}, 3);
  return true;
}

// Unfilled, the hit area is a ring: inside the ellipse grown by the pick aperture and outside the
// one shrunk by it. With an aperture of 3 and a box 100 wide, it lies between ellipses 106 and 94
// wide.
bool CObjShape::HitTestEllipseDevice(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, DevicePoint p, bool filled,
                                     const ShapeView &view) const {
  const DeviceRect box{left, top, right, bottom};
  if (filled) return InEllipticRegion(box, p);
  const int a = view.pickAperture;
  return InEllipticRegion(Inflated(box, a), p) && !InEllipticRegion(Inflated(box, -a), p);
}

// The head is laid out with its body to the right of the tip and then turned about the tip. Type 1
// is two open strokes, type 2 a solid triangle and type 3 a solid head with a notch in its back.
void CObjShape::DrawLineHead(const ShapeView &view, DeviceContext &dc, DevicePoint tip,
                             std::int32_t tenths, int type, int height, int width) const {
  if (type < 1 || type > 3) return;
  // A tip this far off is off every device (its coordinates may sit at the
  // edge of the 32-bit range, where the head's points could not be held).
  constexpr std::int32_t kFarOff = std::int32_t(1) << 30;
  if (tip.x > kFarOff || tip.x < -kFarOff || tip.y > kFarOff || tip.y < -kFarOff) return;
  int h = height;
  int half = width / 2;
  if (view.renderTarget == 1) {
    // Only whole factors are applied: 2.9 scales the head by 2.
    const int factor = int(view.lineWidthFactor);
    h *= factor;
    half *= factor;
  }
  std::array<DevicePoint, 4> pts;
  std::size_t n = 0;
  pts[n++] = tip;
  pts[n++] = {tip.x + h, tip.y - half};
  // The notch lies on the axis at two thirds of the height and must come between the two corners,
  // so that the polygon runs round the outline in order.
  if (type == 3) pts[n++] = {tip.x + 2 * h / 3, tip.y};
  pts[n++] = {tip.x + h, tip.y + half};
  DevicePoint lo, hi;
  RotateDevicePoints(tenths, std::span<DevicePoint>(pts.data(), n), tip, lo, hi);
  // Type 1 has no notch point, so pts[1] and pts[2] are its two corners. Only the pen is used.
  if (type == 1) {
    dc.MoveTo(pts[0].x, pts[0].y);
    dc.LineTo(pts[1].x, pts[1].y);
    dc.MoveTo(pts[0].x, pts[0].y);
    dc.LineTo(pts[2].x, pts[2].y);
    return;
  }
  // Solid heads take the colour of the line.
  const gdi::LogBrush old = dc.SelectBrush(gdi::LogBrush{gdi::BS_SOLID, dc.GetPen().color, 0});
  dc.Polygon(std::span<const DevicePoint>(pts.data(), n));
  dc.SelectBrush(old);
}

// Each head is turned along its end segment, looking from the tip towards the neighbouring point.
// Where the two points coincide there is no direction, and that head is left out.
void CObjShape::DrawLineHeads(DeviceContext &dc, ShapeView &view, DevicePoint first,
                              DevicePoint second, DevicePoint last, DevicePoint beforeLast) {
  const int startType = view.ShapeLineHeadType(*this, false);
  const int endType = view.ShapeLineHeadType(*this, true);
  // Angles with the screen's y axis turned upwards; the differences are
  // held to 32 bits, as ends far off the device sit at the range's edge.
  const auto delta = [](std::int32_t a, std::int32_t b) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(a) - b, INT32_MIN, INT32_MAX));
  };
  if (startType > 0 && first != second)
    DrawLineHead(view, dc, first, AngleTenths(delta(second.x, first.x), delta(first.y, second.y)),
                 startType, view.lineHeadStartHeight, view.lineHeadStartWidth);
  if (endType > 0 && last != beforeLast)
    DrawLineHead(view, dc, last,
                 AngleTenths(delta(beforeLast.x, last.x), delta(last.y, beforeLast.y)), endType,
                 view.lineHeadEndHeight, view.lineHeadEndWidth);
}

// Level and upright lines are answered before the division, so dx is never 0 there. From (0,0) to
// (3,-3) the quotient is -1 and its magnitude 1, a diagonal. Coincident points count as true.
bool CObjShape::IsAxisOrDiagonal(const CadPoint &p, const CadPoint &q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  if (std::fabs(dx) <= Epsilon || std::fabs(dy) <= Epsilon) return true;
  return std::fabs(1 - std::fabs(dy / dx)) <= Epsilon;
}

// Gives the direction from p to q in radians, from 0 up to less than a full turn, adjusted to the
// view's axis signs. With signX 1 and signY 1, a step from (0,0) to (0,1) starts as a quarter turn
// and comes out as three quarters.
double CObjShape::DirectionAngle(const ShapeView &view, const CadPoint &p, const CadPoint &q) {
  constexpr double kTwoPi = 2 * Pi;
  double a = std::atan2(q.y - p.y, q.x - p.x);
  if (view.transform.signX == -1) {
    a = Pi - a;
    if (a > kTwoPi) a -= kTwoPi;
  } else if (a < 0) {
    a += kTwoPi;
  }
  if (view.transform.signY == 1 && a > 0) a = kTwoPi - a;
  // Rounding may leave a level direction just above 0 or just under a full turn; both become
  // exactly 0.
  if (a <= Epsilon || a >= 6.2831854071795865) return 0;
  return a;
}

namespace {

// A margin of `pixels` on both axes in world units, as DeviceSizeToWorldXY
// answers it. Every shape asks for the same few margins of one view, and
// the answer costs four divisions: each kind of margin keeps its last one
// (per thread, as shapes may be measured on several) and gives it again
// while the margin and the scales it depends on are the same.
class MarginMemo {
public:
  CadPoint Get(const ViewTransform &t, std::int32_t pixels) {
    // The scales are compared exactly, so the smallest zoom change brings a new answer.
    if (!held_ || pixels_ != pixels || scaleX_ != t.scaleX || scaleY_ != t.scaleY ||
        signX_ != t.signX || signY_ != t.signY) {
      pixels_ = pixels;
      scaleX_ = t.scaleX;
      scaleY_ = t.scaleY;
      signX_ = t.signX;
      signY_ = t.signY;
      margin_ = t.DeviceSizeToWorldXY(pixels, pixels);
      held_ = true;
    }
    return margin_;
  }

private:
  std::int32_t pixels_ = 0;
  double scaleX_ = 0, scaleY_ = 0;
  std::int16_t signX_ = 0, signY_ = 0;
  CadPoint margin_;
  bool held_ = false;
};

// Pen and line heads usually ask for different margins, often in turn for the same shape; a single
// memo would be overwritten at each call.
thread_local MarginMemo penMargin;
thread_local MarginMemo lineHeadMargin;

} // namespace

void CObjShape::ExtentPenMargin(CadRect &extent, const ShapeView &view) const {
  // Half of the pen lies outside the line. The division drops the remainder, so a width of 5 gives
  // 2 and a width of 1 leaves the extent as it was.
  const int w = view.ShapeStyle(*this).PenWidth() / 2;
  if (w <= 0) return;
  const CadPoint d = penMargin.Get(view.transform, w);
  extent.Inflate(std::fabs(d.x), std::fabs(d.y), view.transform.Signs());
}

void CObjShape::ExtentLineHeadMargin(CadRect &extent, const ShapeView &view) const {
  // The distance from the tip to a head's back corner, which holds whatever way the head is
  // turned. A height of 12 and a width of 10 give sqrt(144 + 25) = 13.
  auto reach = [](int h, int w) {
    const double half = w / 2;
    return int(std::sqrt(double(h) * h + half * half));
  };
  // The larger of the two ends is used for the whole box. Whether this shape has heads is not
  // looked at here, so the caller decides that.
  const int m = std::max(reach(view.lineHeadStartHeight, view.lineHeadStartWidth),
                         reach(view.lineHeadEndHeight, view.lineHeadEndWidth));
  const CadPoint d = lineHeadMargin.Get(view.transform, m);
  extent.Inflate(std::fabs(d.x), std::fabs(d.y), view.transform.Signs());
}

// ExtentStickyMargin is in shape_sticky.cpp.

const std::string &CObjShape::Name() const {
  // One shared empty string lets Name answer by reference without creating the rare part.
  static const std::string none;
  return rare_ ? rare_->name : none;
}

void CObjShape::SetName(std::string name) {
  // An empty name must not create the rare part, as CopyAttributesTo passes one for each unnamed
  // shape. Where the part exists, an empty name does go through and clears the old one.
  if (name.empty() && !rare_) return;
  EnsureRare().name = std::move(name);
}

CObjShape::Rare &CObjShape::EnsureRare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

void CObjShape::CopyAttributesTo(CObjShape &target, bool keepNumber) const {
  // The flag byte carries the type, so a clone built by a default constructor still becomes the
  // right kind, such as a pie or a circle.
  target.flags_ = flags_;
  target.SetName(Name());
  // -1 is also the number a new shape starts with.
  target.number_ = keepNumber ? number_ : -1;
  target.extent_ = extent_;
  target.layer_ = layer_;
  target.headStart_ = headStart_;
  target.headEnd_ = headEnd_;
  // The clone gets a table of its own, made for target, so that the two shapes never share
  // connection points. A source without points clears those of target.
  target.SetStickyPoints(HasStickyPoints() ? StickyPoints()->Clone(&target) : nullptr);
}

void CObjShape::DetachFromLayer() {
  if (layer_ != nullptr) layer_->Detach(this);
}

PackedStyle &CObjShape::EnsureOwnStyle(const PackedStyle &from) {
  // A style that is already there stays as it is, and `from` is ignored.
  if (!hasOwnStyle_) SetOwnStyle(from);
  return style_;
}

} // namespace plotra
