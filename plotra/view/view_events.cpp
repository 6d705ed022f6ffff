// The view's event wrappers: one per event of the control's outgoing
// interface, each delivering to the control's sink (or nothing without
// one), and the hold that makes events of document loops wait.
#include "plotra/view/cad_view.h"

namespace plotra {

// Returns false when the view was destroyed by the handler, and the caller must then leave without
// touching a member. Without a sink, or while a hold is open, no handler runs and the answer is
// true.
bool CCadView::Deliver(HeldEvent event) {
  if (control == nullptr) return true;
  // A waiting event keeps the arguments it was fired with, since the wrappers capture copies.
  if (holdDepth_ > 0) {
    heldEvents_.push_back(std::move(event));
    return true;
  }
  // The watch is a local taken before the call, because afterwards the view's own members may be
  // gone.
  const ViewLife life = Life();
  event(*control);
  return bool(life);
}

// Holds nest by counting. The watch is taken here so that Release can tell later whether there is
// still a view to count down.
CCadView::HeldEvents::HeldEvents(CCadView &view) : view_(&view), life_(view.Life()) {
  ++view.holdDepth_;
}

// Leaving the scope can therefore run host handlers, and their outcome is lost. Code that goes on
// using the view calls Release itself and checks the result.
CCadView::HeldEvents::~HeldEvents() {
  Release();
}

bool CCadView::HeldEvents::Release() {
  // A second call, such as the destructor's after an explicit Release, just reports whether the
  // view lives.
  if (view_ == nullptr) return bool(life_);
  CCadView &view = *view_;
  // Cleared before any handler runs, so that this hold is counted down once.
  view_ = nullptr;
  if (!life_) return false;
  // With two holds open, the first release takes the count from 2 to 1 and leaves the queue alone;
  // the second reaches 0 and delivers it.
  if (--view.holdDepth_ > 0) return true;
  // Handlers may fire (and hold) anew; each delivery sees the view's sink
  // as it is then, and a view destroyed by one drops the rest.
  std::vector<HeldEvent> events;
  // The queue is emptied into a local first, because a handler may add to the member or destroy it
  // during the loop. With the count at 0, an event fired by a handler outside a new hold goes out
  // at once, ahead of the rest of this batch.
  events.swap(view.heldEvents_);
  for (HeldEvent &event : events) {
    if (view.control != nullptr) event(*view.control);
    if (!life_) return false;
  }
  return true;
}

// The hooks keep a bare this and so must not be called after the view is gone. They also drop the
// wrappers' result, so a loop that triggers them needs a hold or its own ViewLife.
void CCadView::ConnectDocumentEvents() {
  drawing.onShapeNumberAdded = [this](int type, std::int32_t number) {
    FireShapeNumberAdded(std::int16_t(type), number);
  };
  drawing.onShapeNumberSelected = [this](int type, std::int32_t number) {
    FireShapeNumberSelected(std::int16_t(type), number);
  };
  onDrawRadius = [this](double x, double y) { FireDrawRadius(x, y); };
  onFlowGlue = [this](std::int32_t male, std::int16_t malePoint, std::int32_t female,
                      std::int16_t femalePoint) {
    FireFlowGlue(male, malePoint, female, femalePoint);
  };
  onFlowUnglue = [this](std::int32_t male, std::int16_t malePoint, std::int32_t female,
                        std::int16_t femalePoint) {
    FireFlowUnglue(male, malePoint, female, femalePoint);
  };
}

// The point goes out unrounded, unlike that of a mouse move. The result is Deliver's, as in the
// other wrappers below.
bool CCadView::FireWorldMouseDown(std::int16_t button, std::int16_t shift, std::int16_t action,
                                  double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.WorldMouseDown(button, shift, action, x, y); });
}

// Rounding happens here and not inside the lambda, so a held event keeps the precision in force
// when it was fired, and the lambda needs no access to the view.
bool CCadView::FireWorldMouseMove(std::int16_t shift, double x, double y, double magnitude,
                                  double angle) {
  const int digits = transform.worldCoordPrecision;
  const double rx = RoundToDecimals(x, digits), ry = RoundToDecimals(y, digits);
  const double rm = RoundToDecimals(magnitude, digits);
  const double ra = RoundToDecimals(angle, transform.worldAnglePrecision);
  return Deliver([=](ViewEventSink &s) { s.WorldMouseMove(shift, rx, ry, rm, ra); });
}

bool CCadView::FireWorldMouseUp(std::int16_t button, std::int16_t shift, double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.WorldMouseUp(button, shift, x, y); });
}

bool CCadView::FireWorldMouseSnap(std::int16_t action, double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.WorldMouseSnap(action, x, y); });
}

bool CCadView::FireWorldRectPos(double startX, double startY, double endX, double endY) {
  return Deliver([=](ViewEventSink &s) { s.WorldRectPos(startX, startY, endX, endY); });
}

bool CCadView::FirePictureEntry(std::int32_t shapeNumber) {
  return Deliver([=](ViewEventSink &s) { s.PictureEntry(shapeNumber); });
}

bool CCadView::FireDrawBegin(std::int16_t shapeType, double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.DrawBegin(shapeType, x, y); });
}

bool CCadView::FireDrawEnd(std::int16_t shapeType, double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.DrawEnd(shapeType, x, y); });
}

bool CCadView::FireFontOpened(std::int16_t fontHandle) {
  return Deliver([=](ViewEventSink &s) { s.FontOpened(fontHandle); });
}

bool CCadView::FireShapeNumberAdded(std::int16_t shapeType, std::int32_t shapeNumber) {
  return Deliver([=](ViewEventSink &s) { s.ShapeNumberAdded(shapeType, shapeNumber); });
}

bool CCadView::FireShapeNumberSelected(std::int16_t shapeType, std::int32_t shapeNumber) {
  return Deliver([=](ViewEventSink &s) { s.ShapeNumberSelected(shapeType, shapeNumber); });
}

bool CCadView::FireDrawRadius(double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.DrawRadius(x, y); });
}

// Passes the number alone, whereas the added and selected events carry the shape's type as well.
bool CCadView::FireShapeNumberDeleted(std::int32_t shapeNumber) {
  return Deliver([=](ViewEventSink &s) { s.ShapeNumberDeleted(shapeNumber); });
}

bool CCadView::FireClick(double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.Click(x, y); });
}

bool CCadView::FireDblClick(double x, double y) {
  return Deliver([=](ViewEventSink &s) { s.DblClick(x, y); });
}

bool CCadView::FireFlowGlue(std::int32_t shapeWithMale, std::int16_t malePoint,
                            std::int32_t shapeWithFemale, std::int16_t femalePoint) {
  return Deliver([=](ViewEventSink &s) {
    s.FlowGlue(shapeWithMale, malePoint, shapeWithFemale, femalePoint);
  });
}

// Takes the same four argument types as FlowGlue, so the compiler cannot catch a mix-up: the
// moving shape and its point come first, then the shape and point it snapped to.
bool CCadView::FireFlowSnap(std::int32_t movingShape, std::int16_t movingPoint,
                            std::int32_t snappedToShape, std::int16_t snappedToPoint) {
  return Deliver([=](ViewEventSink &s) {
    s.FlowSnap(movingShape, movingPoint, snappedToShape, snappedToPoint);
  });
}

bool CCadView::FireFlowUnglue(std::int32_t shapeWithMale, std::int16_t malePoint,
                              std::int32_t shapeWithFemale, std::int16_t femalePoint) {
  return Deliver([=](ViewEventSink &s) {
    s.FlowUnglue(shapeWithMale, malePoint, shapeWithFemale, femalePoint);
  });
}

} // namespace plotra
