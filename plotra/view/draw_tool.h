#pragma once
// The mouse tools as the drawing view sees them. The view keeps the current
// tool code (ViewMouseTool) and hands every left-button event and every
// mouse move, in world coordinates, to the tool that the process's tool set
// answers for that code. The tools themselves (plotra/tools) work on the
// view; the view knows them only through these two interfaces, so that it
// does not depend on them.
//
// One instance of each tool exists per process and serves every view;
// everything runs on the thread of the views' windows.

#include "plotra/document/geometry.h"

#include <cstdint>

namespace plotra {

class CCadView;
class CObjShape;

// The tool codes of the type library (its positive values are also the
// shape type codes; there is no 16).
enum plrViewMouseToolVals : std::int16_t {
  plrZoomRealtime = -4,
  plrNetZoom = -3,
  plrPan = -2,
  plrNetSelect = -1,
  plrSelect = 0,
  plrRectangle = 1,
  plrRoundRectangle = 2,
  plrLine = 3,
  plr2PointEllipse = 4,
  plrPolyline = 5,
  plrPolygon = 6,
  plrFreehand = 7,
  plrSpline = 8,
  plrClosedSpline = 9,
  plr3PointArc = 10,
  plrText = 11,
  plrPicture = 12,
  plrArc = 13,
  plrPieSlice = 14,
  plrChord = 15,
  plrPoint = 17,
  plrGroup = 18,
  plrCircle = 19,
  plrEllipse = 20,
};

// The codes 1 to 20 create shapes.
constexpr bool IsDrawingToolCode(int code) {
  return code >= 1 && code <= 20;
}

// Key-state flags of the mouse messages (the events report them as Shift).
inline constexpr int kMkLButton = 0x01;
inline constexpr int kMkRButton = 0x02;
inline constexpr int kMkShift = 0x04;
inline constexpr int kMkControl = 0x08;
inline constexpr int kMkMButton = 0x10;

// Virtual key codes the view reacts to.
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkDelete = 0x2E;

class CDrawTool {
public:
  virtual ~CDrawTool() = default;

  // Left button pressed, double-clicked, released; mouse moved. `flags`
  // are the key-state flags, `point` the world point after snapping. The
  // device point of the message is the view's mouseDevicePoint.
  virtual void ButtonDown(CCadView &view, int flags, const CadPoint &point) = 0;
  virtual void DoubleClick(CCadView &view, int flags, const CadPoint &point) = 0;
  virtual void ButtonUp(CCadView &view, int flags, const CadPoint &point) = 0;
  virtual void MouseMove(CCadView &view, int flags, const CadPoint &point) = 0;
  // Creates an empty shape of the tool's kind on a layer for the host (the
  // view's automation operations) and adds it (ShapeNumberAdded); null for
  // the tools that make no shapes, for a type the tool does not make, and
  // when a handler of the host deleted the shape or destroyed the view.
  virtual CObjShape *CreateShape(CCadView &view, int type, std::int32_t layerIndex) = 0;
  // Back to idle: state 0, and a drawing tool forgets its shape.
  virtual void SetIdle() { state = 0; }

  // 0 idle; the meaning of other values is the tool's own.
  std::int32_t state = 0;
};

class MouseToolSet {
public:
  virtual ~MouseToolSet() = default;
  // The tool for a code: 0 select; 1-4 rectangle; 5-10 polyline; 11 text;
  // 12 picture; 13-15 arc; 17 point; 18 group; 19-20 ellipse; -4 realtime
  // zoom; -2 pan; -1 and -3 the net tool after setting its mode (its state)
  // to 1 (select) or 2 (zoom); null for any other code.
  virtual CDrawTool *GetToolForMode(int code) = 0;
  // The same tool without touching the net tool's mode.
  virtual CDrawTool *PeekToolForMode(int code) = 0;
  virtual CDrawTool &SelectTool() = 0;
};

} // namespace plotra
