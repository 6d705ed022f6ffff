#pragma once
// The drawing tools that make one shape from a few clicks: rectangle family
// (codes 1-4), picture (12), circle and ellipse (19, 20), arc family
// (13-15), point (17), text (11) and group (18). Each creates its shape on
// the first click, adds it to the current layer at once and lets mouse
// moves drag a handle of it through the select tool; later clicks move on
// to other handles or finish it. A second click exactly on the first one
// discards a rectangle, picture, circle, ellipse or arc.
//
// Their CreateShape makes the same shapes empty for the host.

#include "plotra/tools/tool_base.h"

namespace plotra {

// Drags handles through the select tool between the clicks.
class ClickShapeTool : public ToolBase {
public:
  using ToolBase::ToolBase;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;
};

class CRectTool final : public ClickShapeTool {
public:
  using ClickShapeTool::ClickShapeTool;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

class CPictTool final : public ClickShapeTool {
public:
  using ClickShapeTool::ClickShapeTool;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

// State 1 drags the horizontal radius (handle 2), state 2 (ellipse only)
// the vertical one (handle 1).
class CEllipseTool final : public ClickShapeTool {
public:
  using ClickShapeTool::ClickShapeTool;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

// Clicks: centre, radii, start angle, end angle.
class CArcTool final : public ClickShapeTool {
public:
  using ClickShapeTool::ClickShapeTool;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

class CPointTool final : public ClickShapeTool {
public:
  using ClickShapeTool::ClickShapeTool;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

// One click makes an empty text that typing then fills (CCadView::OnChar);
// nothing happens where the drawing or the current layer forbids sizing.
class CTextTool final : public ToolBase {
public:
  using ToolBase::ToolBase;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

// One click makes an empty group on the current layer.
class CGroupTool final : public ToolBase {
public:
  using ToolBase::ToolBase;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) override;
};

} // namespace plotra
