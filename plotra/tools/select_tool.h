#pragma once
// The select tool (plrSelect): picks shapes, moves the selection, drags a
// handle of a single selected shape, copies with Ctrl, adds and removes
// with Shift, and pulls glued connection points apart or snaps them
// together while moving. The drawing tools drag the handles of the shape
// they draw through its MouseMove (state 2).
//
// States: 0 idle, 1 moving the selection, 2 dragging a handle, 3 a shape
// was hit that may not move.

#include "plotra/tools/tool_base.h"

namespace plotra {

class CSelectTool final : public ToolBase {
public:
  using ToolBase::ToolBase;

  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void DoubleClick(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;

private:
  // The move cursor of the current ViewShapeMoveMode.
  static void ShowMoveCursor(CCadView &view);
  static void ShowHandleCursor(CCadView &view, const CObjShape &shape, int handle);
  // The press on a handle of the single selected shape; false when the
  // press ends there (the shape may not be sized).
  bool PressHandle(CCadView &view, CObjShape &shape, int handle);
  // Releases the glue of what is being dragged and queues the reports.
  void BreakGlue(CCadView &view);
  // Moves one selected shape (state 1) or its dragged handle; answers the
  // snapped pair of connection points, if any.
  struct SnapNumbers {
    std::int32_t shape = -1;
    std::int16_t point = -1;
    std::int32_t partner = -1;
    std::int16_t partnerPoint = -1;
  };
  void MoveOne(CCadView &view, CObjShape &shape, const CadPoint &point, const CadPoint &offset,
               bool alone, SnapNumbers &snap);
};

} // namespace plotra
