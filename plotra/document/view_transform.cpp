#include "plotra/document/view_transform.h"
#include "plotra/document/device_range.h"

#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cmath>

namespace plotra {

namespace {

// The smallest world window edge difference SetWorldWindow accepts: 0.001
// less the drawing's tolerance of 1e-7 absolute plus 1e-7 relative.
constexpr double kMinWindowExtent = 0.001 - Epsilon - Epsilon * 0.001;
// The smallest window ZoomWorld produces: 0.75 less the same tolerance.
constexpr double kMinZoomExtent = 0.75 - Epsilon - Epsilon * 0.75;

} // namespace

void ViewTransform::InitViewTransform() {
  windowLeft = 0;
  windowTop = 100;
  windowBottom = 0;
  windowRight = 100;
  scaleX = scaleY = 0;
  originX = originY = 0;
  signX = 1;
  signY = -1;
  deviceRect = DeviceRect{};
  worldSquare = 1;
  scaleChanged = 1;
  angleMode = 0;
  worldCoordPrecision = 8;
  worldAnglePrecision = 8;
  gridOn = 0;
  gridColor = 0;
  gridSpacingX = gridSpacingY = 10;
  lastMouseWorld = CadPoint{};
  lastMouseDevice = DevicePoint{};
  lastRotationAngle = 0;
  platformId = 2;
  RecalcViewScale(0);
}

void ViewTransform::SetDeviceRect(std::int32_t width, std::int32_t height) {
  deviceRect = DeviceRect{0, 0, width, height};
}

std::int16_t ViewTransform::RecalcViewScale(int mode) {
  const double w = std::fabs(double(deviceRect.right) - deviceRect.left);
  const double h = std::fabs(double(deviceRect.bottom) - deviceRect.top);
  // One pixel or less is no device: its scale would be 0 and every
  // conversion back to the world a division by zero.
  if (w <= 1 || h <= 1) return 0;
  const double width = windowRight - windowLeft, height = windowBottom - windowTop;
  if (width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height)) return 0;
  if ((mode < 0 || mode > 2) && !HasDevice()) mode = 0; // there are no scales yet to keep
  scaleChanged = 1;

  if (mode == 0 || !worldSquare) {
    scaleX = std::fabs((w - 1) / width);
    scaleY = std::fabs((h - 1) / height);
  } else if (mode == 1) {
    scaleX = scaleY = std::fabs((h - 1) / height);
  } else if (mode == 2) {
    scaleX = scaleY = std::fabs((w - 1) / width);
  }

  const std::int16_t oldSignX = signX, oldSignY = signY;
  signX = windowLeft > windowRight ? -1 : 1;
  signY = windowTop > windowBottom ? -1 : 1;
  originX = windowLeft;
  originY = windowTop;
  const std::int16_t changed = (signX != oldSignX || signY != oldSignY) ? 1 : 0;
  if (!worldSquare) return changed;

  // One scale for both axes: the smaller wins and the window widens on the
  // other axis, keeping its edge with the smaller world coordinate.
  if (scaleX > scaleY) {
    scaleX = scaleY;
    originX = signX == 1 ? windowLeft : windowRight + (w - 1) / scaleY;
  } else {
    scaleY = scaleX;
    originY = signY == 1 ? windowTop : windowBottom + (h - 1) / scaleX;
  }
  const double ex = RoundToDecimals((w - 1) / scaleX, worldCoordPrecision);
  if (signX == 1)
    windowRight = windowLeft + ex;
  else
    windowLeft = windowRight + ex;
  const double ey = RoundToDecimals((h - 1) / scaleY, worldCoordPrecision);
  if (signY == 1)
    windowBottom = windowTop + ey;
  else
    windowTop = windowBottom + ey;
  return changed;
}

std::int16_t ViewTransform::SetWorldWindow(double left, double top, double right, double bottom,
                                           int mode) {
  left = RoundToDecimals(left, worldCoordPrecision);
  top = RoundToDecimals(top, worldCoordPrecision);
  right = RoundToDecimals(right, worldCoordPrecision);
  bottom = RoundToDecimals(bottom, worldCoordPrecision);
  // A NaN fails these comparisons too and keeps the old edges.
  if (std::fabs(right - left) >= kMinWindowExtent && std::isfinite(right - left)) {
    windowLeft = left;
    windowRight = right;
  }
  if (std::fabs(bottom - top) >= kMinWindowExtent && std::isfinite(bottom - top)) {
    windowTop = top;
    windowBottom = bottom;
  }
  return RecalcViewScale(mode);
}

void ViewTransform::SetWorldSquare(bool on) {
  worldSquare = on ? 1 : 0;
  RecalcViewScale(0);
}

bool ViewTransform::ZoomWorld(double factor, double x, double y) {
  // A factor of 1 collapses the window and a larger one turns it inside
  // out, mirroring the view.
  if (!(factor < 1)) return false;
  const double w = std::fabs(windowRight - windowLeft);
  const double h = std::fabs(windowTop - windowBottom);
  const double e = w / 2 - w * factor / 2;
  const double f = h / 2 - h * factor / 2;
  if (2 * e < kMinZoomExtent || 2 * f < kMinZoomExtent) return false;
  const double left = signX == 1 ? x - e : x + e;
  const double right = signX == 1 ? x + e : x - e;
  const double top = signY == -1 ? y + f : y - f;
  const double bottom = signY == -1 ? y - f : y + f;
  SetWorldWindow(left, top, right, bottom, 0);
  return true;
}

DevicePoint ViewTransform::WorldToDevice(const CadPoint &p) const {
  return DevicePoint{AddClamped(RoundToInt((p.x - originX) * signX * scaleX), deviceRect.left),
                     AddClamped(RoundToInt((p.y - originY) * signY * scaleY), deviceRect.top)};
}

CadPoint ViewTransform::DeviceToWorld(DevicePoint p) const {
  // Without a device every pixel shows the window's first corner.
  const double dx = scaleX > 0 ? (double(p.x) - deviceRect.left) / scaleX * signX : 0;
  const double dy = scaleY > 0 ? (double(p.y) - deviceRect.top) / scaleY * signY : 0;
  return CadPoint{RoundToDecimals(dx + originX, 8), RoundToDecimals(dy + originY, 8)};
}

CadPoint ViewTransform::DeviceSizeToWorld(const CadPoint &d) const {
  return CadPoint{scaleX > 0 ? RoundToDecimals(d.x / scaleX * signX, 8) : 0,
                  scaleY > 0 ? RoundToDecimals(d.y / scaleY * signY, 8) : 0};
}

CadPoint ViewTransform::DeviceSizeToWorldXY(std::int32_t dx, std::int32_t dy) const {
  return DeviceSizeToWorld(CadPoint{double(dx), double(dy)});
}

double ViewTransform::PixelsToWorldX(double n) const {
  return scaleX > 0 ? RoundToDecimals(n / scaleX, 8) : 0;
}

double ViewTransform::PixelsToWorldY(double n) const {
  return scaleY > 0 ? RoundToDecimals(n / scaleY, 8) : 0;
}

DevicePoint ViewTransform::WorldSizeToPixels(const CadPoint &v) const {
  return DevicePoint{RoundToInt(v.x * scaleX), RoundToInt(v.y * scaleY)};
}

std::int32_t ViewTransform::WorldHeightToPixels(double h) const {
  return RoundToInt(h * scaleY);
}

void ViewTransform::WorldPointsToDeviceRect(const CadPoint &p1, const CadPoint &p2,
                                            DeviceRect &out) const {
  const DevicePoint a = WorldToDevice(p1), b = WorldToDevice(p2);
  out = DeviceRect{a.x, a.y, b.x, b.y};
}

void ViewTransform::WorldRectToDevice(const CadRect &r, DeviceRect &out) const {
  const DevicePoint a = WorldToDevice({r.left, r.top});
  const DevicePoint b = WorldToDevice({r.right, r.bottom});
  out = DeviceRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

CadRect ViewTransform::DeviceRectToWorld(const DeviceRect &r) const {
  const CadPoint a = DeviceToWorld({r.left, r.top});
  const CadPoint b = DeviceToWorld({r.right, r.bottom});
  CadRect out{a.x, a.y, b.x, b.y};
  out.Normalize(Signs());
  return out;
}

void ViewTransform::OrderCornersByAxis(CadPoint &p1, CadPoint &p2) const {
  if ((signX == 1) == (p1.x > p2.x)) std::swap(p1.x, p2.x);
  if ((signY == 1) == (p1.y > p2.y)) std::swap(p1.y, p2.y);
}

bool ViewTransform::IsWithinPixels(const CadPoint &p1, const CadPoint &p2, std::int32_t n) const {
  const DevicePoint a = WorldToDevice(p1), b = WorldToDevice(p2);
  return RoundToInt(std::hypot(double(a.x) - b.x, double(a.y) - b.y)) <= n;
}

bool ViewTransform::IsNearRectBorder(const CadRect &r, const CadPoint &p, std::int32_t n) const {
  const double d = std::fabs(PixelsToWorldX(n));
  CadRect outer = r, inner = r;
  outer.Inflate(d, d, Signs());
  inner.Inflate(-d, -d, Signs());
  return outer.Contains(p, Signs()) && !inner.Contains(p, Signs());
}

void ViewTransform::SetGrid(bool on, double spacingX, double spacingY,
                            platform::gdi::ColorRef color) {
  if (!(spacingX > 0) || !(spacingY > 0)) return;
  gridOn = on ? 1 : 0;
  gridSpacingX = spacingX;
  gridSpacingY = spacingY;
  gridColor = color;
}

void ViewTransform::DrawGrid(platform::gdi::DeviceContext &dc, const DeviceRect &clip,
                             bool fullView) const {
  if (!gridOn || !HasDevice()) return;
  DeviceRect r = fullView ? deviceRect : clip;
  r.left -= 2;
  r.top -= 2;
  r.right += 2;
  r.bottom += 2;
  const CadPoint a = DeviceToWorld({r.left, r.top});
  const CadPoint b = DeviceToWorld({r.right, r.bottom});
  const double xMin = signX == 1 ? a.x : b.x, xMax = signX == 1 ? b.x : a.x;
  const double yMin = signY == 1 ? a.y : b.y, yMax = signY == 1 ? b.y : a.y;
  const double xStart = std::ceil(xMin / gridSpacingX) * gridSpacingX;
  const double yStart = std::ceil(yMin / gridSpacingY) * gridSpacingY;
  // Nodes closer than 4 pixels would only grey the view. The steps are
  // measured from the view's first node: the world origin may lie so far off
  // that it and its neighbours all sit at the edge of the device range.
  const DevicePoint node = WorldToDevice({xStart, yStart});
  const DevicePoint stepX = WorldToDevice({xStart + gridSpacingX, yStart});
  const DevicePoint stepY = WorldToDevice({xStart, yStart + gridSpacingY});
  if (PixelDistance(node.x, node.y, stepX.x, stepX.y) <= 3 ||
      PixelDistance(node.x, node.y, stepY.x, stepY.y) <= 3)
    return;
  // Nodes are counted, not accumulated, so no rounding drift builds up
  // across a wide view. Four pixels apart or more, no more of them fit
  // across the area than these: a window whose edge lies past the largest
  // double has an edge at infinity that no node would ever pass.
  const long long mostAcross = (std::int64_t(r.right) - r.left) / 4 + 2;
  const long long mostDown = (std::int64_t(r.bottom) - r.top) / 4 + 2;
  for (long long j = 0; j < mostDown; ++j) {
    const double y = yStart + double(j) * gridSpacingY;
    if (y > yMax) break;
    for (long long i = 0; i < mostAcross; ++i) {
      const double x = xStart + double(i) * gridSpacingX;
      if (x > xMax) break;
      const DevicePoint d = WorldToDevice({x, y});
      dc.SetPixel(d.x, d.y, gridColor);
    }
  }
}

namespace {

// The nearest whole number, halves to the lower one as RoundToInt rounds,
// without its 32-bit range (NaN counts 0, as there).
double NodeCount(double x) {
  if (std::isnan(x)) return 0;
  return std::fabs(x) < 0x1p52 ? std::ceil(x - 0.5) : x;
}

} // namespace

std::int32_t ViewTransform::SnapToGrid(CadPoint &p) const {
  if (!gridOn) return 0;
  // The node count is rounded as a real: at a northing of millions and a
  // spacing of a millimetre it passes the 32-bit range.
  double x = NodeCount(p.x / gridSpacingX) * gridSpacingX;
  double y = NodeCount(p.y / gridSpacingY) * gridSpacingY;
  const double xHigh = std::max(windowLeft, windowRight);
  const double xLow = std::min(windowLeft, windowRight);
  if (x > xHigh)
    x -= gridSpacingX;
  else if (x < xLow)
    x += gridSpacingX;
  const double h = std::fabs(double(deviceRect.bottom) - deviceRect.top);
  const double yFar = signY == 1 ? originY + (scaleY > 0 ? (h - 1) / scaleY : 0) : windowBottom;
  const double yHigh = std::max(originY, yFar), yLow = std::min(originY, yFar);
  if (y > yHigh)
    y -= gridSpacingY;
  else if (y < yLow)
    y += gridSpacingY;
  p = CadPoint{x, y};
  return 1;
}

std::int32_t ViewTransform::SnapCursorToGrid(DevicePoint p, const CursorMover &moveCursor) {
  if (!gridOn) return 0;
  CadPoint world = DeviceToWorld(p);
  if (SnapToGrid(world) == 1) MoveCursorToWorldPoint(world, p, moveCursor);
  return 1;
}

std::int32_t ViewTransform::MoveCursorToWorldPoint(const CadPoint &p, DevicePoint current,
                                                   const CursorMover &moveCursor) {
  const DevicePoint d = WorldToDevice(p);
  // A point far off the view sits at the edge of the device range; the
  // move towards it stops there.
  if (moveCursor) moveCursor(SubtractClamped(d.x, current.x), SubtractClamped(d.y, current.y));
  lastMouseWorld = p;
  lastMouseDevice = d;
  return 1;
}

void ViewTransform::BuildTransformMatrix(CadMatrix &m, int flags, double cx, double cy,
                                         double angle, double sx, double sy, double tx, double ty,
                                         int reflectAxis, int shearAxis, double shearFactor) {
  m.Identity();
  lastRotationAngle = 0;
  if ((flags & kScale) && std::fabs(sx) > Epsilon && std::fabs(sy) > Epsilon)
    m.Scale(sx, sy, cx, cy);
  if (flags & kReflect) {
    m.Reflect(reflectAxis);
    if (reflectAxis == 0)
      m.Translate(0, 2 * cy);
    else if (reflectAxis == 1)
      m.Translate(2 * cx, 0);
    else if (reflectAxis == 2)
      m.Translate(2 * cx, 2 * cy);
  }
  if (flags & kShear) {
    m.Translate(-cx, -cy);
    m.Shear(shearAxis, shearFactor);
    m.Translate(cx, cy);
  }
  if ((flags & kRotate) && std::fabs(angle) > Epsilon) {
    m.Rotate(angle, cx, cy);
    lastRotationAngle = angle;
  }
  if (flags & kTranslate) m.Translate(tx, ty);
}

} // namespace plotra
