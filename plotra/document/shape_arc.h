/*
 * Describes curved shapes by a centre and two radii, with a pair of angles added for those that
 * cover only part of the ellipse. The geometry is plain public data, and the conversion code reads
 * and fills it directly, so whoever writes a field keeps the related ones consistent. The shape
 * type lives in the base class and must be set with SetType after default construction, because
 * one class serves several types.
 */
#pragma once
// Elliptic arc, pie slice and chord; circle and ellipse.

#include "plotra/document/shape.h"

namespace plotra {

// GetType() tells the open arc from the closed pie and chord; the geometry is stored alike for
// them. Conversion depends on that type: a pie gets its centre as an extra vertex, and only an
// open arc may become a polyline.
class CArcShape : public CObjShape {
public:
  CArcShape() = default; // type left to the caller
  explicit CArcShape(const CadPoint &centre);

  CadPoint centre;
  // Do not count on positive values: the conversion code takes the absolute value before it
  // samples.
  CadPoint radii;   // rx, ry
  // The sweep runs from start up to end. An end below start means that it passes through angle
  // zero, so 270 to 90 degrees is a half turn. When sampled, equal angles give the whole ellipse.
  double start = 0; // radians, counter-clockwise from the x axis
  double end = 0;

  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  std::int32_t GetHandleCount() const override { return 3; }
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  std::int16_t GetHandleCursor(const ToolCursorIds &table, int handle) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 3; }
  // Handle 2 is of a different kind from the rest; a number out of range is not rejected and
  // yields 1.
  std::int16_t GetHandleKind(int handle) const override { return handle == 2 ? 2 : 1; }
  std::int16_t PointIndexFromHandle(int handle) const override;
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  double GetArea() const override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *member) override;
  std::int16_t PointNear(DevicePoint p, ShapeView &view) override;
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

  // ---- operations of this class ----
  double AngleOfPoint(double x, double y) const;
  // Conversion turns a stored angle into an ellipse parameter by way of this point, so a change
  // here moves the ends of sampled outlines.
  CadPoint PointAtAngle(double angle) const;
  DeviceRect GetArcBoxDevice(const ShapeView &view) const;
};

class CEllipseShape : public CObjShape {
public:
  CEllipseShape() = default; // type left to the caller
  explicit CEllipseShape(const CadPoint &centre);

  CadPoint centre;
  // Nothing in the field itself enforces this, so code that writes the radii of a circle must set
  // both.
  CadPoint radii; // a circle keeps ry equal to rx

  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  // There are more handles than points, so a handle number cannot serve as a point index;
  // PointIndexFromHandle translates it.
  std::int32_t GetHandleCount() const override { return 5; }
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  std::int16_t GetHandleCursor(const ToolCursorIds &table, int handle) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 2; }
  std::int16_t PointIndexFromHandle(int handle) const override;
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  double GetArea() const override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *member) override;
  std::int16_t PointNear(DevicePoint p, ShapeView &view) override;
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

private:
  DeviceRect DeviceBoxPlusOne(const ShapeView &view) const;
};

} // namespace plotra
