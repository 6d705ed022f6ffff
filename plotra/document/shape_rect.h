#pragma once
// Shapes defined by two opposite corners (rectangle, rounded rectangle,
// line, two-point ellipse) and the point symbol.

#include "platform/gdi/device_context.h"
#include "plotra/document/shape.h"
#include "plotra/document/view_transform.h"
#include "plotra/picture/plotra_export.h"

namespace plotra {

class PLOTRA_EXPORT CRectShape : public CObjShape {
public:
  CRectShape() = default; // type left to the caller
  explicit CRectShape(const CadPoint &p);

  CadPoint p0; // first corner (a line's first end)
  CadPoint p1; // opposite corner (a line's second end)
  CadPoint p2; // corner ellipse size of the rounded rectangle (world units)

  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  void FollowStickyPoint(StickyPoint *point, ShapeView *view) override;
  StickyPoint *StickyPointAtHandle(int handle, bool *male) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  std::int32_t GetHandleCount() const override;
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  std::int16_t GetHandleCursor(const ToolCursorIds &table, int handle) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override;
  std::int16_t PointIndexFromHandle(int handle) const override;
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  double GetArea() const override;
  double GetLength() const override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *member) override;
  std::int16_t PointNear(DevicePoint p, ShapeView &view) override;
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

protected:
  // Moves the corner or edge of the box that handle 1 to 8 stands for
  // (clockwise from p0); false for any other handle.
  bool MoveBoxHandle(int handle, const CadPoint &p);

private:
  // The device box of the ordered world box with right and bottom + 1.
  DeviceRect DeviceBoxPlusOne(const ShapeView &view) const;
};

// Draws a point's mark at `point` as a point shape draws itself: a segment
// one pixel long from the point's pixel, with the pen selected on `dc`.
// `penReach()` tells how far the pen reaches beyond the point; it is asked
// only for a point outside the clip, where a wide pen may still reach in.
// False when nothing can show in the clip.
template <class PenReach>
bool DrawPointMark(platform::gdi::DeviceContext &dc, const DeviceRect &clip,
                   const ViewTransform &transform, const CadPoint &point, PenReach penReach) {
  const DevicePoint d = transform.WorldToDevice(point);
  // In 64 bits: a point far from the view sits at the edge of the 32-bit
  // device range.
  const auto outside = [&clip, &d](std::int64_t reach) {
    const std::int64_t x = d.x, y = d.y;
    return x + reach < clip.left || x - reach >= clip.right || y + reach < clip.top ||
           y - reach >= clip.bottom;
  };
  // A wide pen reaches into the clip from a point just beyond it, as far as
  // the extent says: the same reach decides here, or a point by the view's
  // edge would show in a partial repaint and not in a full one.
  if (outside(0) && outside(penReach())) return false;
  dc.MoveTo(d.x, d.y);
  dc.LineTo(d.x + 1, d.y);
  return true;
}

class CPointShape : public CObjShape {
public:
  CPointShape() = default;
  explicit CPointShape(const CadPoint &p);

  CadPoint point;

  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  void FollowStickyPoint(StickyPoint *point, ShapeView *view) override;
  StickyPoint *StickyPointAtHandle(int handle, bool *male) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  std::int32_t GetHandleCount() const override { return 1; }
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 1; }
  std::int16_t PointIndexFromHandle(int) const override { return 0; }
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  void MoveHandle(int handle, const CadPoint &p, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint, ShapeView &, std::int32_t *) override { return 1; }
  std::int16_t PointNear(DevicePoint, ShapeView &) override { return 0; }
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;
};

// Aligns `p` with `fixed` along the axis it is closer to (orthogonal drawing).
void AlignOrthogonal(CadPoint &p, const CadPoint &fixed);
// The segment angle shape editing reports: radians, or degrees when the
// view's angle mode is 1 (floored to a whole degree on axes and diagonals).
double ReportedAngle(const ShapeView &view, const CadPoint &from, const CadPoint &to);

} // namespace plotra
