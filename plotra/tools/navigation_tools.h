#pragma once
// The tools that move the view or select by area: pan (plrPan), the net
// tool (plrNetSelect and plrNetZoom, its state being the mode the tool set
// gives it: 1 select, 2 zoom) and the realtime zoom (plrZoomRealtime).

#include "plotra/tools/tool_base.h"

namespace plotra {

// Drags the world window with the mouse: the world point under the cursor
// stays the press point.
class CPanTool final : public ToolBase {
public:
  using ToolBase::ToolBase;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;
};

// A rubber band from the press to the mouse; on release the shapes it meets
// are selected (with Shift and ViewKeySelect added to the selection), or it
// becomes the world window (a band of at most 5 x 5 pixels is ignored).
// WorldRectPos reports the band in world coordinates.
class CNetTool final : public ToolBase {
public:
  using ToolBase::ToolBase;
  static constexpr std::int32_t kSelectMode = 1;
  static constexpr std::int32_t kZoomMode = 2;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;

private:
  int CursorMode() const { return state == kZoomMode ? plrNetZoom : plrNetSelect; }
  static void SetBand(CCadView &view, const DeviceRect &band);
};

// Each mouse message with a vertical change zooms the window about its
// centre by ZoomRealtimePercentage: out when the cursor moves down on a view
// whose y grows upwards (up on one whose y grows downwards), else in.
class CZoomRealtimeTool final : public ToolBase {
public:
  using ToolBase::ToolBase;
  void ButtonDown(CCadView &view, int flags, const CadPoint &point) override;
  void ButtonUp(CCadView &view, int flags, const CadPoint &point) override;
  void MouseMove(CCadView &view, int flags, const CadPoint &point) override;
};

} // namespace plotra
