#pragma once
// The window the drawing view shows in, as far as the view needs it: areas
// are invalidated (the window paints them later by calling the view back),
// the text caret lives in it, the mouse is captured and released through it,
// the screen cursor is moved by it and the tool popup menu opens on it.
// The control supplies a real window (plotra/widgets has one for any
// QWidget); tests record the calls.
//
// What the view reports to its control (ViewEventSink) is declared here too.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <optional>

namespace plotra {

class ViewWindow {
public:
  virtual ~ViewWindow() = default;

  // Marks an area (none: the whole window) as needing a paint. With
  // `erase` the background is erased before the paint.
  virtual void InvalidateRect(const std::optional<DeviceRect> &area, bool erase) = 0;

  // The system caret: a solid box of the given size, placed, shown, hidden
  // and destroyed.
  virtual void CreateCaret(int width, int height) = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void DestroyCaret() = 0;

  // Ends a mouse capture held by the window.
  virtual void ReleaseCapture() = 0;

  // ---- mouse tools and input (a window without them does nothing) ----
  // Sends every mouse message to this window until ReleaseCapture.
  virtual void SetCapture() {}
  // Moves the screen cursor by a device offset (snapping puts the cursor on
  // the snapped point).
  virtual void MoveCursorBy(std::int32_t dx, std::int32_t dy) {
    (void)dx;
    (void)dy;
  }
  // Opens the tool popup menu (ToolMenuItems) at a point of the window; the
  // choice comes back later through CCadView::OnToolMenuCommand.
  virtual void ShowToolMenu(DevicePoint at) { (void)at; }
  // Dispatches the input and paint messages waiting for this thread; the key
  // handlers call it last, so the view may have been re-entered (or
  // destroyed) when it returns.
  virtual void PumpMessages() {}
};

// What the view reports to its control: the events of the control's
// outgoing dispatch interface, with the type library's argument names and
// types (std::int16_t travels as VT_I2, std::int32_t as VT_I4, double as
// VT_R8; dispatch identifiers in brackets). The control forwards each call
// to every connected sink, in connection order; a view without a control
// (CCadView::control null) reports nothing. Every call is synchronous: the
// handler may call back into the view, change its tool, delete shapes or
// destroy the view (CCadView keeps itself safe for that, see its event
// section). Empty bodies: a sink overrides what it forwards.
class ViewEventSink {
public:
  virtual ~ViewEventSink() = default;

  // [1] Left button pressed, after the tool has handled it (Button 1,
  // Action 1 when the tool started a mouse action); right button pressed,
  // before anything else (Button 2, Action = the tool action at that
  // moment). Shift: the MK_ key-state flags. X, Y: the world point (the
  // snapped point or the snap marker where snapping applies).
  virtual void WorldMouseDown(std::int16_t Button, std::int16_t Shift, std::int16_t Action,
                              double X, double Y) {
    (void)Button, (void)Shift, (void)Action, (void)X, (void)Y;
  }
  // [2] Every accepted mouse move, after the tool's move. X, Y, Magnitude
  // rounded to WorldCoordPrecision decimals, Angle to WorldAnglePrecision
  // (the view's wrapper rounds). Magnitude and Angle: the segment the tool
  // is drawing, else 0.
  virtual void WorldMouseMove(std::int16_t Shift, double X, double Y, double Magnitude,
                              double Angle) {
    (void)Shift, (void)X, (void)Y, (void)Magnitude, (void)Angle;
  }
  // [3] Left button released (Button 1), before Click and before the tool's
  // release; right button released (Button 2).
  virtual void WorldMouseUp(std::int16_t Button, std::int16_t Shift, double X, double Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
  }
  // [4] Right button with snapping: Action 1 snapped to a shape's handle,
  // Action 2 to a grid node; X, Y the point the cursor was put on.
  virtual void WorldMouseSnap(std::int16_t Action, double X, double Y) {
    (void)Action, (void)X, (void)Y;
  }
  // [5] The net select and net zoom tools on release: where the band
  // started and where it ended.
  virtual void WorldRectPos(double StartX, double StartY, double EndX, double EndY) {
    (void)StartX, (void)StartY, (void)EndX, (void)EndY;
  }
  // [6] A picture shape was finished by the picture tool or created for
  // the host; it may now give it an image.
  virtual void PictureEntry(std::int32_t ShapeNumber) { (void)ShapeNumber; }
  // [7] A drawing tool started a shape (18 for the group tool) at X, Y.
  virtual void DrawBegin(std::int16_t ShapeType, double X, double Y) {
    (void)ShapeType, (void)X, (void)Y;
  }
  // [8] A drawing tool finished a shape; X, Y the finishing click.
  virtual void DrawEnd(std::int16_t ShapeType, double X, double Y) {
    (void)ShapeType, (void)X, (void)Y;
  }
  // [10] A font was opened (or was open already) under this handle.
  virtual void FontOpened(std::int16_t FontHandle) { (void)FontHandle; }
  // [11] The drawing added a shape (tools, the Draw members, TextAdd,
  // ShapeAdd).
  virtual void ShapeNumberAdded(std::int16_t ShapeType, std::int32_t ShapeNumber) {
    (void)ShapeType, (void)ShapeNumber;
  }
  // [12] A shape was selected (once per shape): the select tool, a
  // finished drawing tool, selection in a rectangle, duplication,
  // ShapeSelect and what selects through it.
  virtual void ShapeNumberSelected(std::int16_t ShapeType, std::int32_t ShapeNumber) {
    (void)ShapeType, (void)ShapeNumber;
  }
  // [13] The radius handle of an arc or ellipse was dragged.
  virtual void DrawRadius(double X, double Y) { (void)X, (void)Y; }
  // [14] A shape was deleted with renumbering (once per member of a
  // deleted group too).
  virtual void ShapeNumberDeleted(std::int32_t ShapeNumber) { (void)ShapeNumber; }
  // [195] Left button released, unless the press was part of a
  // double-click.
  virtual void Click(double X, double Y) { (void)X, (void)Y; }
  // [196] Left double-click, before the tool's double-click.
  virtual void DblClick(double X, double Y) { (void)X, (void)Y; }
  // [197] Two connection points were glued.
  virtual void FlowGlue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                        std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) {
    (void)ShapeWithMale, (void)MaleStickyPoint, (void)ShapeWithFemale, (void)FemaleStickyPoint;
  }
  // [198] The select tool snapped a moved shape's connection point onto
  // another shape's.
  virtual void FlowSnap(std::int32_t MovingShapeNumber, std::int16_t MovingStickyPoint,
                        std::int32_t SnappedToShapeNumber, std::int16_t SnappedToStickyPoint) {
    (void)MovingShapeNumber, (void)MovingStickyPoint, (void)SnappedToShapeNumber,
        (void)SnappedToStickyPoint;
  }
  // [199] The select tool pulled glued connection points apart.
  virtual void FlowUnglue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                          std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) {
    (void)ShapeWithMale, (void)MaleStickyPoint, (void)ShapeWithFemale, (void)FemaleStickyPoint;
  }
};

} // namespace plotra
