/*
 * Maps a mouse mode code to the tool object that handles it. Several codes can share one tool, so
 * such a tool learns the exact mode elsewhere: the polyline tool reads it from the view, the net
 * tool from its own state. Peeking is a plain lookup, while getting a tool also prepares the net
 * tool's state for the drag that follows.
 */
#include "plotra/tools/mouse_tools.h"

#include "plotra/tools/navigation_tools.h"
#include "plotra/tools/poly_tool.h"
#include "plotra/tools/select_tool.h"
#include "plotra/tools/shape_tools.h"

namespace plotra {

// Members initialise in declaration order, so `drag` already exists when the first tool receives
// this set.
MouseTools::MouseTools()
    : select_(std::make_unique<CSelectTool>(*this)), pan_(std::make_unique<CPanTool>(*this)),
      net_(std::make_unique<CNetTool>(*this)), zoom_(std::make_unique<CZoomRealtimeTool>(*this)),
      rect_(std::make_unique<CRectTool>(*this)), poly_(std::make_unique<CPolyTool>(*this)),
      text_(std::make_unique<CTextTool>(*this)), picture_(std::make_unique<CPictTool>(*this)),
      arc_(std::make_unique<CArcTool>(*this)), point_(std::make_unique<CPointTool>(*this)),
      group_(std::make_unique<CGroupTool>(*this)), ellipse_(std::make_unique<CEllipseTool>(*this)) {
}

// Defined here, where the tool types are complete: unique_ptr cannot delete the types the header
// merely forward-declares.
MouseTools::~MouseTools() = default;

CDrawTool *MouseTools::PeekToolForMode(int code) {
  switch (code) {
  case plrSelect:
    return select_.get();
  case plrRectangle:
  case plrRoundRectangle:
  case plrLine:
  case plr2PointEllipse:
    return rect_.get();
  case plrPolyline:
  case plrPolygon:
  case plrFreehand:
  case plrSpline:
  case plrClosedSpline:
  case plr3PointArc:
    return poly_.get();
  case plrText:
    return text_.get();
  case plrPicture:
    return picture_.get();
  case plrArc:
  case plrPieSlice:
  case plrChord:
    return arc_.get();
  case plrPoint:
    return point_.get();
  case plrGroup:
    return group_.get();
  case plrCircle:
  case plrEllipse:
    return ellipse_.get();
  case plrZoomRealtime:
    return zoom_.get();
  case plrPan:
    return pan_.get();
  case plrNetSelect:
  case plrNetZoom:
    return net_.get();
  default:
    return nullptr;
  }
}

// Both net codes lead to the same object, and a finished drag leaves its state at 0, so the mode
// has to be written again before the tool is used.
CDrawTool *MouseTools::GetToolForMode(int code) {
  if (code == plrNetSelect) net_->state = CNetTool::kSelectMode;
  if (code == plrNetZoom) net_->state = CNetTool::kZoomMode;
  return PeekToolForMode(code);
}

CDrawTool &MouseTools::SelectTool() {
  return *select_;
}

MouseTools &ProcessMouseTools() {
  static MouseTools *const tools = new MouseTools;
  return *tools;
}

} // namespace plotra
