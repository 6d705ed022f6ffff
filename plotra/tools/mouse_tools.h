#pragma once
// The mouse tools of the drawing control: one instance of each for the
// whole process (ProcessMouseTools), shared by every view, with the drag
// data they share. A view uses them once its `tools` points here:
//
//   view.tools = &plotra::ProcessMouseTools();
//
// The tools keep no pointer into a view between two messages except the
// polyline being drawn, which they hold through the view's life watch and
// the shape's number (HeldShape), so a destroyed view or a deleted shape is
// noticed, never touched. All calls run on the thread of the views'
// windows.

#include "plotra/view/draw_tool.h"

#include <memory>

namespace plotra {

class CSelectTool;
class CPanTool;
class CNetTool;
class CZoomRealtimeTool;
class CRectTool;
class CPolyTool;
class CTextTool;
class CPictTool;
class CArcTool;
class CPointTool;
class CGroupTool;
class CEllipseTool;

// What one drag leaves for the next message, whichever view it comes from.
struct DragData {
  CadPoint pressPoint;            // world point of the last press (moves along a drag)
  std::int32_t cursorHeight = 0;  // device y at the last press or zoom step
  std::int32_t draggedHandle = 0; // the handle mouse moves move (0: none)
  bool moved = false;             // the select tool saw a move since its press
  DevicePoint bandStart;          // the net tool's band corners (device)
  DevicePoint bandEnd;
};

class MouseTools final : public MouseToolSet {
public:
  MouseTools();
  ~MouseTools() override;
  MouseTools(const MouseTools &) = delete;
  MouseTools &operator=(const MouseTools &) = delete;

  CDrawTool *GetToolForMode(int code) override;
  CDrawTool *PeekToolForMode(int code) override;
  CDrawTool &SelectTool() override;

  CSelectTool &Select() { return *select_; }
  CEllipseTool &Ellipse() { return *ellipse_; }
  DragData drag;

private:
  std::unique_ptr<CSelectTool> select_;
  std::unique_ptr<CPanTool> pan_;
  std::unique_ptr<CNetTool> net_;
  std::unique_ptr<CZoomRealtimeTool> zoom_;
  std::unique_ptr<CRectTool> rect_;
  std::unique_ptr<CPolyTool> poly_;
  std::unique_ptr<CTextTool> text_;
  std::unique_ptr<CPictTool> picture_;
  std::unique_ptr<CArcTool> arc_;
  std::unique_ptr<CPointTool> point_;
  std::unique_ptr<CGroupTool> group_;
  std::unique_ptr<CEllipseTool> ellipse_;
};

// The process's tools: made on first use and never freed, so a view
// destroyed during the program's exit still finds them.
MouseTools &ProcessMouseTools();

} // namespace plotra
