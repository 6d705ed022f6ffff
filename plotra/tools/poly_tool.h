#pragma once
// The polyline tool for polylines, polygons, freehand strokes, splines,
// closed splines and three-point arcs (codes 5-10). The first click starts
// the shape with one vertex; after that the last vertex follows the mouse
// and each click fixes it and adds a new moving one. A double-click ends
// the shape (the moving vertex goes); a freehand stroke gets a vertex per
// move with the button held and ends with the release; a three-point arc
// ends on its third click.

#include "plotra/tools/tool_base.h"

namespace plotra {

class CPolyShape;

class CPolyTool final : public ToolBase {
public:
  using ToolBase::ToolBase;

  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void DoubleClick(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;
  // A polyline-family shape without vertices; the drawing in progress is
  // left alone.
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
  void SetIdle() override;

private:
  // The polyline being drawn in this view; null when there is none (or it
  // belongs to another view, or went away).
  CPolyShape *Current(CCadView &view);
  // Ends the shape as a double-click does; discards one that is too short.
  void Finish(CCadView &view, CPolyShape &poly);

  HeldShape polyline_;
};

} // namespace plotra
