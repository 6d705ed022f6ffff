#pragma once
// Shapes defined by a list of vertices: polyline, polygon, freehand, spline,
// closed spline and the three-point arc (the circular arc through its three
// vertices).

#include "plotra/document/shape.h"

#include <vector>

namespace plotra {

// The circle through three points.
struct ArcCircle {
  int direction = 0; // 0 none; 1 counter-clockwise on the screen from first to last; 2 reverse
  CadPoint centre;
  double radius = 0;
};

// A shape's vertices.
using VertexList = std::vector<CadPoint>;

class CPolyShape : public CObjShape {
public:
  CPolyShape() = default;

  const VertexList &Vertices() const { return vertices_; }

  ~CPolyShape() override;
  // Connection points (shape_sticky.cpp).
  void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view) override;
  void FollowStickyPoint(StickyPoint *point, ShapeView *view) override;
  StickyPoint *StickyPointAtHandle(int handle, bool *male) override;
  void CreateStickyPoints(ShapeView *view) override;
  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  std::int32_t GetHandleCount() const override;
  bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const override;
  std::int16_t GetHandleCursor(const ToolCursorIds &table, int handle) const override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return std::int32_t(vertices_.size()); }
  std::int16_t PointIndexFromHandle(int handle) const override { return std::int16_t(handle - 1); }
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

  // ---- operations of this family ----
  bool HitTestSpline(DevicePoint p, bool crossing, double step, double tension,
                     const ShapeView &view) const;
  // The curve through device vertices at whole pixels: 21 points per
  // segment at step 0.05 (neighbouring segments repeat their joint).
  std::size_t BuildSplinePoints(double step, double tension, const std::vector<DevicePoint> &in,
                                std::vector<DevicePoint> &out) const;
  // The same curve in world units with t advancing by 1 / steps; answers the
  // box of the points and appends them to `points` when one is given.
  void SampleSpline(int steps, double tension, CadRect &box, std::vector<CadPoint> *points,
                    AxisSigns signs) const;
  int GetArcCircleDevice(const ShapeView &view, DeviceRect &box) const;
  int GetArcCircleWorld(const ShapeView &view, CadPoint &centre, CadPoint &radii,
                        CadRect &box) const;

  bool AppendPoint(const CadPoint &p);
  // Room for `count` vertices, for a caller about to append them.
  void ReservePoints(std::size_t count) { vertices_.reserve(count); }
  bool InsertPoint(std::int32_t index, double x, double y);
  bool DeletePoint(std::int32_t index);
  // Keeps vertex-bound connection points on their vertices after a vertex
  // was inserted (mode 1) or deleted (any other mode) at index k.
  void ShiftStickyPoints(std::int32_t k, int mode);

  // The three vertices lie (nearly) on one line, in world units or pixels.
  bool NearlyCollinearWorld() const;
  bool NearlyCollinearDevice(const ShapeView &view) const;

private:
  // Unglues and removes the connection point bound to a deleted vertex (and
  // a polyline's length point when fewer than two vertices remain).
  void DropVertexStickyPoint(std::int32_t index);
  // A three-point arc whose first and third vertex coincide gets its third
  // one moved a little, so that a circle can still be found.
  void FixDegenerateArc();
  ArcCircle CircleThrough(double nudge) const;
  std::vector<DevicePoint> DeviceVertices(const ShapeView &view) const;
  // Ends of the arc on the screen, counter-clockwise order.
  bool ArcDeviceEnds(const ShapeView &view, const ArcCircle &c, DeviceRect &box, DevicePoint &start,
                     DevicePoint &end) const;
  void DrawArcHeads(DeviceContext &dc, ShapeView &view, const ArcCircle &c);

  VertexList vertices_;
};

} // namespace plotra
