#pragma once
// What the view operations (view_ops_*.h) share and do not offer to their
// callers: shapes and layers found by the numbers a host passes, snapshots
// of shape lists to walk while handlers may change them, the end of the
// change bracket, the events the operations fire themselves, and the one
// transform step of the shape and layer transformations.

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/view/cad_view.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plotra::view_ops_detail {

// Null for a number the drawing does not hold.
inline CObjShape *FindShape(const CCadView &view, std::int32_t number) {
  return view.drawing.FindShape(number);
}
// Null for an index outside 0 .. LayerCount - 1.
inline CadLayer *FindLayer(const CCadView &view, std::int32_t layer) {
  return view.drawing.GetLayer(layer);
}

// Whether the shape lives in a group's member list.
bool IsInGroup(const CObjShape &shape);

// The end of nearly every single-shape change: extents up to the top-level
// shape, connection points moved along, re-indexed and repainted.
inline void Changed(CCadView &view, CObjShape &shape) {
  view.ShapeGeometryChanged(shape, true, true, 1);
}

// A copy of a layer's list: event handlers of the host and glued shapes
// that follow may change the list while it is walked.
inline std::vector<CObjShape *> ShapesOf(const CadLayer &layer) {
  return {layer.Shapes().begin(), layer.Shapes().end()};
}
// Whether `shape` is still the drawing's shape of that number (a host's
// event handler may have deleted it meanwhile).
inline bool StillRegistered(const CCadView &view, const CObjShape *shape, std::int32_t number) {
  return shape != nullptr && view.drawing.FindShape(number) == shape;
}
// Whether the shape is still in the layer's list.
bool LayerHolds(const CadLayer &layer, const CObjShape *shape);

// LayerHolds for the shapes of a copy of the layer's list asked in their
// order: each answer costs one comparison while the list keeps that order,
// and a search of the list only where a handler changed it. No shape is
// dereferenced, so one deleted meanwhile is answered false safely.
class LayerCursor {
public:
  explicit LayerCursor(const CadLayer &layer) : layer_(layer) {}
  bool Holds(const CObjShape *shape);

private:
  const CadLayer &layer_;
  std::size_t next_ = 0; // where the next shape of the copy is expected
};

// Holds back what the buffer reports (ShapeNumberAdded, ShapeNumberSelected)
// while one of its operations runs, so that no handler of the host changes
// the drawing under it; Release reports everything in the order it
// happened. Without Release (an exception) nothing is reported.
class HeldDrawingEvents {
public:
  explicit HeldDrawingEvents(CCadView &view);
  ~HeldDrawingEvents();
  HeldDrawingEvents(const HeldDrawingEvents &) = delete;
  HeldDrawingEvents &operator=(const HeldDrawingEvents &) = delete;
  void Release();

private:
  struct Report {
    bool selected;
    int type;
    std::int32_t number;
  };
  CadBuf &drawing_;
  std::function<void(int, std::int32_t)> added_, selected_;
  std::vector<Report> held_;
  bool released_ = false;
};

// Events the operations fire themselves (the buffer reports additions and
// its own selections through the view's event wrappers).
void FireShapeNumberSelected(CCadView &view, const CObjShape &shape);
void FireFontOpened(CCadView &view, std::int32_t handle);
void FirePictureEntry(CCadView &view, std::int32_t number);

// An angle of the host interface in the unit AngleMode names (0 radians,
// 1 degrees) in the degrees the transform matrix takes.
double HostAngleToDegrees(const CCadView &view, double angle);

// Before-change, the shape's Transform with the matrix of the flags (see
// ViewTransform::BuildTransformMatrix; the angle in degrees), after-change.
void TransformShape(CCadView &view, CObjShape &shape, int flags, double cx, double cy,
                    double degrees, double sx, double sy, double tx, double ty, int reflectAxis,
                    int shearAxis, double shearFactor);

// Before-change and after-change of every text and group shape of a layer,
// and of every shape when `all` is set: extents follow a change of fonts,
// text formats or pen widths that the shapes inherit.
void RemeasureLayer(CCadView &view, CadLayer &layer, bool all);

} // namespace plotra::view_ops_detail
