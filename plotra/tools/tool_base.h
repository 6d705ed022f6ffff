#pragma once
// The steps every mouse tool shares: the press that captures the mouse,
// the end of an action, and for the drawing tools the start, finish,
// discard and cancel of the shape they draw.
//
// Every step that fires an event checks afterwards that the view still
// lives and, for the shape being drawn, that the drawing was not cancelled
// (a handler that changes the tool ends it) and that the shape is still
// the one registered under its number; a step that finds otherwise stops
// without touching the view or the shape.

#include "plotra/tools/mouse_tools.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_life.h"

#include <functional>
#include <memory>

namespace plotra {

// A shape held across messages: the view it belongs to (through its life
// watch) and its number. Resolve answers it only while that view lives, is
// the view asked about, and still registers that very shape under the
// number.
struct HeldShape {
  ViewLife life;
  CCadView *view = nullptr;
  std::int32_t number = -1;
  CObjShape *shape = nullptr;

  CObjShape *Resolve(const CCadView &asking) const;
  void Clear() { *this = HeldShape{}; }
};

class ToolBase : public CDrawTool {
public:
  explicit ToolBase(MouseTools &tools) : tools_(tools) {}

  // The base press: capture the mouse, action in progress, press point and
  // cursor height.
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void DoubleClick(CCadView &, int, const CadPoint &) override {}
  void ButtonUp(CCadView &, int, const CadPoint &) override {}
  void MouseMove(CCadView &, int, const CadPoint &) override {}
  CObjShape *CreateShape(CCadView &, int, std::int32_t) override { return nullptr; }

  // Releases the capture and ends the action; without ViewPersistMouseTool
  // the tool code returns to select (and the snap marker goes).
  void EndAction(CCadView &view);

protected:
  DragData &Drag() { return tools_.drag; }

  // ---- drawing tools ----
  // The search-method value the layer (-1: the current one) holds for a
  // type: whether new shapes of it are found by their interior.
  static bool LayerFindsInterior(const CCadView &view, std::int32_t layerIndex, int type);
  // Takes the new shape into the selection and fires DrawBegin; false when
  // the view is gone.
  bool BeginShape(CCadView &view, CObjShape &shape, std::int32_t newState, int handle,
                  const CadPoint &point);
  static bool IsCancelled(const CCadView &view) { return view.actionCancelled != 0; }
  // Takes the shape out of the number table and, with `remove`, out of the
  // drawing (deleted); then the action ends.
  void CancelShape(CCadView &view, CObjShape *shape, bool remove);
  void CreateStickyPointsIfAuto(CCadView &view, CObjShape &shape);
  // Ends the action, selects the shape and reports it selected; false when
  // the view is gone.
  bool FinishShape(CCadView &view, CObjShape &shape);
  // The start of every drawing tool: BeginShape, `beforeAdding`, then the
  // shape joins the current layer under a new number. Null when the
  // drawing stopped (cancelled, the shape removed, the view gone).
  CObjShape *StartShape(CCadView &view, std::unique_ptr<CObjShape> shape, int handle,
                        const CadPoint &point,
                        const std::function<void(CObjShape &)> &beforeAdding = {});
  // The finish of every drawing tool: sticky points, DrawEnd at `point`,
  // FinishShape. True when the shape was finished and the view lives.
  bool FinishWithDrawEnd(CCadView &view, CObjShape &shape, const CadPoint &point);
  // The shape being drawn: the first selected one while drawing.
  static CObjShape *DrawnShape(const CCadView &view);
  // Whether the shape is still registered under that number.
  static bool StillThere(const CCadView &view, std::int32_t number, const CObjShape *shape);
  // Adds a shape made for the host to a layer; null when the layer does
  // not exist or a handler of ShapeNumberAdded removed it or the view.
  static CObjShape *AddForHost(CCadView &view, std::unique_ptr<CObjShape> shape,
                               std::int32_t layerIndex);

  MouseTools &tools_;
};

} // namespace plotra
