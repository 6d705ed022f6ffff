// The mapping between world coordinates (doubles in the host's unit) and the
// pixels of the view's device rectangle, with the coordinate settings that go
// with it: isotropic mapping, precisions, angle mode and grid.
#pragma once

#include "platform/gdi/types.h"
#include "plotra/document/geometry.h"
#include "plotra/picture/plotra_export.h"

#include <cstdint>
#include <functional>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class PLOTRA_EXPORT ViewTransform {
public:
  ViewTransform() { InitViewTransform(); }

  // ---- the transform record ----
  // The world window; note the order left, top, bottom, right.
  double windowLeft = 0;
  double windowTop = 100;
  double windowBottom = 0;
  double windowRight = 100;
  double scaleX = 0; // pixels per world unit, 0 while there is no device
  double scaleY = 0;
  double originX = 0; // world coordinates at the device's left/top pixel
  double originY = 0;
  std::int16_t signX = 1;
  std::int16_t signY = -1;

  // ---- coordinate settings ----
  DeviceRect deviceRect{};
  std::uint8_t worldSquare = 1; // one scale for both axes
  // Non-zero: shapes rebuild device-dependent caches, and the next draw
  // hands every shape its own clip test instead of culling by extents.
  // kScaleKeptByPan says the window only moved since the extents were
  // measured, so they still tell which shapes a draw can leave out.
  std::uint8_t scaleChanged = 1;
  static constexpr std::uint8_t kScaleKeptByPan = 2;
  std::int16_t angleMode = 0; // 0 radians, 1 degrees at the host interface
  std::int16_t worldCoordPrecision = 8;
  std::int16_t worldAnglePrecision = 8;
  std::uint8_t gridOn = 0;
  platform::gdi::ColorRef gridColor = 0;
  double gridSpacingX = 10;
  double gridSpacingY = 10;
  CadPoint lastMouseWorld;
  DevicePoint lastMouseDevice;
  double lastRotationAngle = 0; // degrees, recorded by BuildTransformMatrix
  int platformId = 2;           // the original code's platform identifier (2: NT family)

  AxisSigns Signs() const { return {signX, signY}; }
  // True while a device rectangle of more than one pixel each way exists.
  bool HasDevice() const { return scaleX > 0 && scaleY > 0; }

  void InitViewTransform();
  void SetDeviceRect(std::int32_t width, std::int32_t height);
  void SetDeviceRect(const DeviceRect &rect) { deviceRect = rect; }
  // Mode 0: independent scales; 1: both from y; 2: both from x (1 and 2 only
  // with worldSquare). Answers 1 when an axis sign changed. A device
  // rectangle of one pixel or less in either direction is no device: nothing
  // changes and the answer is 0.
  std::int16_t RecalcViewScale(int mode);
  std::int16_t SetWorldWindow(double left, double top, double right, double bottom, int mode);
  void SetWorldSquare(bool on);
  // Zooms about (x, y): factor 0 keeps the size, 0.5 halves it, negative
  // factors enlarge. A factor of 1 or more would mirror (or collapse) the
  // window and is refused; so is a window that would become narrower than
  // 0.75. Answers whether the window changed.
  bool ZoomWorld(double factor, double x, double y);

  DevicePoint WorldToDevice(const CadPoint &p) const;
  CadPoint DeviceToWorld(DevicePoint p) const;
  CadPoint DeviceSizeToWorld(const CadPoint &d) const;
  CadPoint DeviceSizeToWorldXY(std::int32_t dx, std::int32_t dy) const;
  double PixelsToWorldX(double n) const;
  double PixelsToWorldY(double n) const;
  DevicePoint WorldSizeToPixels(const CadPoint &v) const;
  std::int32_t WorldHeightToPixels(double h) const;
  void WorldPointsToDeviceRect(const CadPoint &p1, const CadPoint &p2, DeviceRect &out) const;
  void WorldRectToDevice(const CadRect &r, DeviceRect &out) const;
  CadRect DeviceRectToWorld(const DeviceRect &r) const;
  void OrderCornersByAxis(CadPoint &p1, CadPoint &p2) const;
  bool IsWithinPixels(const CadPoint &p1, const CadPoint &p2, std::int32_t n) const;
  bool IsNearRectBorder(const CadRect &r, const CadPoint &p, std::int32_t n) const;

  // Grid. SetGrid changes nothing when a spacing is 0 or less.
  void SetGrid(bool on, double spacingX, double spacingY, platform::gdi::ColorRef color);
  // Draws the grid nodes as single pixels inside `clip` (the whole device
  // rectangle when fullView is set, as for the metafile pass).
  void DrawGrid(platform::gdi::DeviceContext &dc, const DeviceRect &clip,
                bool fullView = false) const;
  std::int32_t SnapToGrid(CadPoint &p) const;
  // Moves the screen cursor by a device offset (the window system's part).
  using CursorMover = std::function<void(std::int32_t dx, std::int32_t dy)>;
  std::int32_t SnapCursorToGrid(DevicePoint p, const CursorMover &moveCursor);
  std::int32_t MoveCursorToWorldPoint(const CadPoint &p, DevicePoint current,
                                      const CursorMover &moveCursor);

  // Flags of BuildTransformMatrix.
  enum : int {
    kRotate = 1,
    kScale = 2,
    kTranslate = 4,
    kReflect = 8,
    kShear = 16,
  };
  void BuildTransformMatrix(CadMatrix &m, int flags, double cx, double cy, double angle, double sx,
                            double sy, double tx, double ty, int reflectAxis, int shearAxis,
                            double shearFactor);
};

} // namespace plotra
