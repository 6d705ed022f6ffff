/*
 * Builds point-list shapes click by click, or move by move for freehand. Between messages the tool
 * holds the unfinished shape by view life and number, and each handler looks it up again before
 * using it. That lookup can end a drawing left open in another view, so the handlers check that
 * their own view survived it. While the mouse moves, the last vertex is dragged by the select tool
 * through the shared drag data, and finishing removes that moving vertex.
 */
#include "plotra/tools/poly_tool.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_poly.h"
#include "plotra/tools/select_tool.h"

namespace plotra {

void CPolyTool::SetIdle() {
  state = 0;
  polyline_.Clear();
}

CPolyShape *CPolyTool::Current(CCadView &view) {
  if (state == 0) return nullptr;
  CObjShape *shape = polyline_.Resolve(view);
  if (shape == nullptr && polyline_.life && polyline_.view != &view) {
    // A polyline left unfinished in another view ends there first.
    CCadView &other = *polyline_.view;
    // The tool goes idle before the other view ends its action, so nothing run by that call finds
    // the old polyline still held.
    SetIdle();
    other.EndToolAction();
    return nullptr;
  }
  // Checked before the cast below: the number must still lead to a shape of the polyline family.
  if (shape == nullptr || !IsPointListShapeType(shape->GetType()) ||
      shape->GetType() < kTypePolyline || shape->GetType() > kTypeThreePointArc) {
    SetIdle();
    return nullptr;
  }
  return static_cast<CPolyShape *>(shape);
}

void CPolyTool::ButtonDown(CCadView &view, int, const CadPoint &point) {
  const ViewLife life = view.Life();
  CPolyShape *poly = Current(view);
  if (!life) return;
  if (poly == nullptr) {
    const int type = view.viewMouseTool;
    auto made = std::make_unique<CPolyShape>();
    made->SetType(type, LayerFindsInterior(view, -1, type));
    CObjShape *shape = StartShape(view, std::move(made), 1, point, [&point](CObjShape &s) {
      static_cast<CPolyShape &>(s).AppendPoint(point);
    });
    if (shape == nullptr) return;
    poly = static_cast<CPolyShape *>(shape);
    polyline_ = HeldShape{view.Life(), &view, poly->Number(), poly};
  } else {
    view.ShapeBeforeChange(*poly);
    poly->AppendPoint(point);
    view.ShapeGeometryChanged(*poly, true, true, 0);
  }
  // The handle count doubles as the number of the last vertex's handle, the one the following
  // moves drag.
  const std::int32_t count = poly->GetHandleCount();
  Drag().draggedHandle = count;
  view.shapeSelectPoint = count == 1 ? 1 : poly->PointIndexFromHandle(count);
  Drag().pressPoint = point;
  // The third click leaves four vertices, the three clicked ones and a new moving one; Finish
  // removes the fourth.
  if (poly->GetType() == kTypeThreePointArc && count == 4) Finish(view, *poly);
}

void CPolyTool::Finish(CCadView &view, CPolyShape &poly) {
  const VertexList &v = poly.Vertices();
  const std::size_t n = v.size();
  const int type = poly.GetType();
  polyline_.Clear(); // in every case the tool forgets the shape
  // Too short means fewer than two vertices, two equal ones, or a three-vertex polygon whose first
  // two coincide.
  if (n < 2 || (n == 2 && v[0] == v[1]) || (n == 3 && type == kTypePolygon && v[0] == v[1])) {
    CancelShape(view, &poly, true);
    return;
  }
  // Copied before DeletePoint removes this vertex, because the end of drawing is still reported
  // with its position.
  const CadPoint last = v.back();
  // After clicks at A and B the list is A, B and a moving vertex, and dropping the last leaves A,
  // B. A freehand stroke has no moving vertex, so all its points stay.
  if (type != kTypeFreehand) {
    view.ShapeBeforeChange(poly);
    poly.DeletePoint(std::int32_t(n - 1));
  }
  const std::int32_t count = poly.GetHandleCount();
  Drag().draggedHandle = count;
  view.shapeSelectPoint = poly.PointIndexFromHandle(count);
  FinishWithDrawEnd(view, poly, last);
}

void CPolyTool::DoubleClick(CCadView &view, int, const CadPoint &) {
  if (state == 0) return;
  const ViewLife life = view.Life();
  CPolyShape *poly = Current(view);
  if (life && poly != nullptr) Finish(view, *poly);
}

void CPolyTool::ButtonUp(CCadView &view, int, const CadPoint &) {
  const ViewLife life = view.Life();
  CPolyShape *poly = Current(view);
  // The other types go on between clicks, so a release means nothing to them.
  if (life && poly != nullptr && poly->GetType() == kTypeFreehand) Finish(view, *poly);
}

void CPolyTool::MouseMove(CCadView &view, int flags, const CadPoint &point) {
  const ViewLife life = view.Life();
  CPolyShape *poly = Current(view);
  if (!life || poly == nullptr) return;
  DragData &d = Drag();
  if ((flags & kMkLButton) != 0 && poly->GetType() == kTypeFreehand) {
    // A move that stays on the last vertex would add a duplicate.
    if (!poly->Vertices().empty() && poly->Vertices().back() == point) return;
    view.ShapeBeforeChange(*poly);
    poly->AppendPoint(point);
    d.draggedHandle = poly->GetHandleCount();
    d.pressPoint = point;
    view.ShapeGeometryChanged(*poly, true, true, 0);
    return;
  }
  // The moving second vertex is added on the first move, at the press point, so a click without a
  // move leaves one vertex.
  if (poly->GetPointCount() == 1) {
    view.ShapeBeforeChange(*poly);
    poly->AppendPoint(d.pressPoint);
    d.draggedHandle = poly->GetHandleCount();
    view.ShapeGeometryChanged(*poly, true, true, 0);
  }
  // The select tool moves `draggedHandle` of the selected shape, which gives the drawing its grid
  // and glue snapping as well.
  tools_.Select().MouseMove(view, flags, point);
}

// Codes outside the family give null, and `polyline_` is not used here, so a host can add shapes
// during a drawing.
CObjShape *CPolyTool::CreateShape(CCadView &view, int type, std::int32_t layerIndex) {
  if (type < kTypePolyline || type > kTypeThreePointArc) return nullptr;
  auto shape = std::make_unique<CPolyShape>();
  shape->SetType(type, LayerFindsInterior(view, layerIndex, type));
  return AddForHost(view, std::move(shape), layerIndex);
}

} // namespace plotra
