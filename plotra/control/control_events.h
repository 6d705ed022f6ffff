#pragma once
// The control's side of the view's events: every report of the view goes,
// unchanged, to each sink connected to the control's _CADEvents point, in
// connection order (CadEventsProxy: VT_I2, VT_I4 and VT_R8 arguments in
// reverse order, locale 0x400, DISPATCH_METHOD, results ignored).
//
// A sink's handler may call back into the control, change its tool, delete
// the shape being reported or let go of the control's last reference: the
// connection point holds the sink and the control while it calls, so the
// control goes only after the last sink has returned, and the view's
// wrappers stop as soon as they see the view gone.

#include "plotra/automation/cad_events.h"
#include "plotra/view/view_window.h"

namespace plotra {

class ControlEvents final : public ViewEventSink {
public:
  explicit ControlEvents(platform::com::ConnectionPoint &point) : proxy_(point) {}

  void WorldMouseDown(std::int16_t Button, std::int16_t Shift, std::int16_t Action, double X,
                      double Y) override;
  void WorldMouseMove(std::int16_t Shift, double X, double Y, double Magnitude,
                      double Angle) override;
  void WorldMouseUp(std::int16_t Button, std::int16_t Shift, double X, double Y) override;
  void WorldMouseSnap(std::int16_t Action, double X, double Y) override;
  void WorldRectPos(double StartX, double StartY, double EndX, double EndY) override;
  void PictureEntry(std::int32_t ShapeNumber) override;
  void DrawBegin(std::int16_t ShapeType, double X, double Y) override;
  void DrawEnd(std::int16_t ShapeType, double X, double Y) override;
  void FontOpened(std::int16_t FontHandle) override;
  void ShapeNumberAdded(std::int16_t ShapeType, std::int32_t ShapeNumber) override;
  void ShapeNumberSelected(std::int16_t ShapeType, std::int32_t ShapeNumber) override;
  void DrawRadius(double X, double Y) override;
  void ShapeNumberDeleted(std::int32_t ShapeNumber) override;
  void Click(double X, double Y) override;
  void DblClick(double X, double Y) override;
  void FlowGlue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) override;
  void FlowSnap(std::int32_t MovingShapeNumber, std::int16_t MovingStickyPoint,
                std::int32_t SnappedToShapeNumber, std::int16_t SnappedToStickyPoint) override;
  void FlowUnglue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                  std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) override;

private:
  automation::CadEventsProxy proxy_;
};

} // namespace plotra
