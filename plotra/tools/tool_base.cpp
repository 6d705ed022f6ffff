/*
 * Takes a drawn shape from the first press to a finished, selected member of the drawing, and ends
 * or abandons that action. StartShape goes through BeginShape and then adds the shape;
 * FinishWithDrawEnd later fires the end event and closes through FinishShape, while CancelShape is
 * the way out. Progress is shared through the view's action flags, this tool's `state` and the
 * select tool's `state`. Host handlers can run inside these steps, so the life watch and the
 * shape's number are taken beforehand and tested afterwards.
 */
#include "plotra/tools/tool_base.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/tools/select_tool.h"

namespace plotra {

CObjShape *HeldShape::Resolve(const CCadView &asking) const {
  // The life watch is tested first, and the held pointers are only compared, not followed. If
  // shape 5 was deleted and another now bears number 5, the lookup succeeds but the addresses
  // differ, so the answer is null.
  if (!life || view != &asking || number == -1) return nullptr;
  CObjShape *found = asking.drawing.FindShape(number);
  return found == shape ? found : nullptr;
}

void ToolBase::ButtonDown(CCadView &view, int, const CadPoint &point) {
  if (view.window != nullptr) view.window->SetCapture();
  view.toolAction = 1;
  Drag().pressPoint = point;
  Drag().cursorHeight = view.mouseDevicePoint.y;
}

void ToolBase::EndAction(CCadView &view) {
  if (view.window != nullptr) view.window->ReleaseCapture();
  view.toolAction = 0;
  view.drawingInProgress = 0;
  // Callers that zero `state` before this call also drop the selected point; FinishShape zeroes it
  // afterwards, so the point index survives a normal finish.
  if (state == 0) view.shapeSelectPoint = -1;
  if (view.viewPersistMouseTool == 0) {
    DocumentSettings &s = view.Settings();
    if (s.snapMarkerShown != 0) {
      view.InvalidateSnapMarker();
      s.snapMarkerShown = 0;
    }
    view.viewMouseTool = plrSelect;
  }
  view.pendingUnglue = 0;
}

bool ToolBase::LayerFindsInterior(const CCadView &view, std::int32_t layerIndex, int type) {
  const CadLayer *layer =
      layerIndex == -1 ? view.drawing.CurrentLayer() : view.drawing.GetLayer(layerIndex);
  return layer != nullptr && layer->searchMethods.GetField(type) != 0;
}

bool ToolBase::BeginShape(CCadView &view, CObjShape &shape, std::int32_t newState, int handle,
                          const CadPoint &point) {
  // A flag left from an earlier drawing would make the check after DrawBegin abandon this one.
  view.actionCancelled = 0;
  view.drawingInProgress = 1;
  view.toolAction = 1;
  if (view.window != nullptr) view.window->SetCapture();
  view.RefreshView(2); // the old selection's handles go
  view.drawing.Deselect(nullptr);
  Drag().pressPoint = point;
  state = newState;
  // With the old selection gone this shape is at the front, which is where DrawnShape looks for
  // it.
  view.drawing.Select(&shape);
  view.InvalidateShape(&shape, true);
  Drag().draggedHandle = handle;
  tools_.SelectTool().state = 2;
  view.shapeSelectPoint = shape.PointIndexFromHandle(handle);
  return view.FireDrawBegin(shape.GetType(), point.x, point.y);
}

void ToolBase::CancelShape(CCadView &view, CObjShape *shape, bool remove) {
  if (shape == nullptr) return;
  view.drawing.RemoveFromNumberMap(shape);
  // Without `remove` the shape stays in the drawing and this tool's `state` keeps its value.
  if (remove) {
    view.ShapeBeforeChange(*shape);
    view.drawing.UnregisterShape(shape); // selection, index, numbers
    shape->DetachFromLayer();            // the layer renumbers the positions behind it
    delete shape;
    state = 0;
  }
  tools_.SelectTool().state = 0;
  EndAction(view);
  view.actionCancelled = 0;
}

void ToolBase::CreateStickyPointsIfAuto(CCadView &view, CObjShape &shape) {
  if (view.FlowInitMode() != 1) return;
  view.ShapeBeforeChange(shape);
  shape.CreateStickyPoints(&view);
}

bool ToolBase::FinishShape(CCadView &view, CObjShape &shape) {
  EndAction(view);
  state = 0;
  view.drawing.Select(&shape);
  view.ShapeGeometryChanged(shape, true, true, 1);
  return view.FireShapeNumberSelected(shape.GetType(), shape.Number());
}

bool ToolBase::StillThere(const CCadView &view, std::int32_t number, const CObjShape *shape) {
  // Only addresses are compared, so `shape` may already have been deleted.
  return number != -1 && view.drawing.FindShape(number) == shape;
}

CObjShape *ToolBase::StartShape(CCadView &view, std::unique_ptr<CObjShape> owned, int handle,
                                const CadPoint &point,
                                const std::function<void(CObjShape &)> &beforeAdding) {
  const ViewLife life = view.Life();
  CObjShape *shape = owned.get();
  if (!BeginShape(view, *shape, 1, handle, point)) return nullptr; // the view is gone
  if (IsCancelled(view)) {
    // Ended from outside (EndToolAction let go of the shape): it is only
    // the tool's to delete, and the tool the host chose stays.
    view.InvalidateShape(shape, true);
    // The selection still refers to the shape, so it must let go before the shape is freed.
    view.drawing.UnregisterShape(shape);
    owned.reset();
    state = 0;
    tools_.SelectTool().state = 0;
    view.actionCancelled = 0;
    return nullptr;
  }
  if (view.drawing.CurrentLayer() == nullptr) {
    // Ownership is released because CancelShape deletes the shape itself.
    CancelShape(view, owned.release(), true);
    return nullptr;
  }
  if (beforeAdding) beforeAdding(*shape);
  // Fetched before adding, so the check afterwards need not read the number from a shape a handler
  // may have deleted.
  const std::int32_t number = view.drawing.NextShapeNumber();
  view.drawing.AddShape(owned.release(), -1, number, true);
  if (!life || IsCancelled(view)) return nullptr; // cancelling removed it
  if (!StillThere(view, number, shape)) {
    // Removed by the host without cancelling: nothing left to draw.
    state = 0;
    tools_.SelectTool().state = 0;
    EndAction(view);
    return nullptr;
  }
  return shape;
}

bool ToolBase::FinishWithDrawEnd(CCadView &view, CObjShape &shape, const CadPoint &point) {
  const ViewLife life = view.Life();
  const std::int16_t type = shape.GetType();
  // Copied before DrawEnd fires, for the same lookup by number afterwards.
  const std::int32_t number = shape.Number();
  CreateStickyPointsIfAuto(view, shape);
  if (!view.FireDrawEnd(type, point.x, point.y)) return false;
  if (IsCancelled(view)) return false;
  if (!StillThere(view, number, &shape)) {
    state = 0;
    EndAction(view);
    return false;
  }
  if (!FinishShape(view, shape)) return false;
  return bool(life);
}

CObjShape *ToolBase::DrawnShape(const CCadView &view) {
  if (view.drawingInProgress == 0 || view.drawing.Selection().empty()) return nullptr;
  return view.drawing.Selection().front();
}

CObjShape *ToolBase::AddForHost(CCadView &view, std::unique_ptr<CObjShape> shape,
                                std::int32_t layerIndex) {
  const CadLayer *layer =
      layerIndex == -1 ? view.drawing.CurrentLayer() : view.drawing.GetLayer(layerIndex);
  // The shape is still owned here, so returning deletes it and no number is taken.
  if (layer == nullptr) return nullptr;
  const ViewLife life = view.Life();
  CObjShape *raw = shape.get();
  const std::int32_t number = view.drawing.NextShapeNumber();
  view.drawing.AddShape(shape.release(), layerIndex, number, true);
  if (!life || !StillThere(view, number, raw)) return nullptr;
  return raw;
}

} // namespace plotra
