/*
 * Passes each event of the control on to the proxy's Fire method of the same name, which delivers
 * it to the connected sinks. Nothing is filtered, stored or returned here, so a caller learns
 * nothing about how a sink answered. Arguments go on in declared order, because the reversal that
 * DISPPARAMS needs happens behind the proxy.
 */
#include "plotra/control/control_events.h"

namespace plotra {

void ControlEvents::WorldMouseDown(std::int16_t Button, std::int16_t Shift, std::int16_t Action,
                                   double X, double Y) {
  proxy_.FireWorldMouseDown(Button, Shift, Action, X, Y);
}
void ControlEvents::WorldMouseMove(std::int16_t Shift, double X, double Y, double Magnitude,
                                   double Angle) {
  proxy_.FireWorldMouseMove(Shift, X, Y, Magnitude, Angle);
}
void ControlEvents::WorldMouseUp(std::int16_t Button, std::int16_t Shift, double X, double Y) {
  proxy_.FireWorldMouseUp(Button, Shift, X, Y);
}
void ControlEvents::WorldMouseSnap(std::int16_t Action, double X, double Y) {
  proxy_.FireWorldMouseSnap(Action, X, Y);
}
// All four values are doubles, so the compiler would accept them in any order; start before end
// and X before Y has to be kept by hand.
void ControlEvents::WorldRectPos(double StartX, double StartY, double EndX, double EndY) {
  proxy_.FireWorldRectPos(StartX, StartY, EndX, EndY);
}
void ControlEvents::PictureEntry(std::int32_t ShapeNumber) {
  proxy_.FirePictureEntry(ShapeNumber);
}
void ControlEvents::DrawBegin(std::int16_t ShapeType, double X, double Y) {
  proxy_.FireDrawBegin(ShapeType, X, Y);
}
void ControlEvents::DrawEnd(std::int16_t ShapeType, double X, double Y) {
  proxy_.FireDrawEnd(ShapeType, X, Y);
}
void ControlEvents::FontOpened(std::int16_t FontHandle) {
  proxy_.FireFontOpened(FontHandle);
}
// The type fits in 16 bits but the shape number needs 32: 70001 forced into 16 bits would arrive
// as 4465.
void ControlEvents::ShapeNumberAdded(std::int16_t ShapeType, std::int32_t ShapeNumber) {
  proxy_.FireShapeNumberAdded(ShapeType, ShapeNumber);
}
void ControlEvents::ShapeNumberSelected(std::int16_t ShapeType, std::int32_t ShapeNumber) {
  proxy_.FireShapeNumberSelected(ShapeType, ShapeNumber);
}
void ControlEvents::DrawRadius(double X, double Y) {
  proxy_.FireDrawRadius(X, Y);
}
void ControlEvents::ShapeNumberDeleted(std::int32_t ShapeNumber) {
  proxy_.FireShapeNumberDeleted(ShapeNumber);
}
void ControlEvents::Click(double X, double Y) {
  proxy_.FireClick(X, Y);
}
void ControlEvents::DblClick(double X, double Y) {
  proxy_.FireDblClick(X, Y);
}
// Shape numbers and sticky points alternate, each point belonging to the shape before it. Integer
// conversions are implicit, so a swapped pair would still compile.
void ControlEvents::FlowGlue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                             std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) {
  proxy_.FireFlowGlue(ShapeWithMale, MaleStickyPoint, ShapeWithFemale, FemaleStickyPoint);
}
void ControlEvents::FlowSnap(std::int32_t MovingShapeNumber, std::int16_t MovingStickyPoint,
                             std::int32_t SnappedToShapeNumber, std::int16_t SnappedToStickyPoint) {
  proxy_.FireFlowSnap(MovingShapeNumber, MovingStickyPoint, SnappedToShapeNumber,
                      SnappedToStickyPoint);
}
void ControlEvents::FlowUnglue(std::int32_t ShapeWithMale, std::int16_t MaleStickyPoint,
                               std::int32_t ShapeWithFemale, std::int16_t FemaleStickyPoint) {
  proxy_.FireFlowUnglue(ShapeWithMale, MaleStickyPoint, ShapeWithFemale, FemaleStickyPoint);
}

} // namespace plotra
