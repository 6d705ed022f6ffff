// The general members that read or set the view itself: the unit of angles
// at the interface, the real-time zoom step, and device to world x and y.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops_world.h"

#include <cmath>

namespace plotra {

namespace {

// 0 radians, 1 degrees; any other value stores 0.
std::int16_t AngleUnit(const CCadView &, SHORT value) {
  return value == 1 ? std::int16_t(1) : std::int16_t(0);
}

// The step of the real-time zoom tool; a negative step stores its size.
double ZoomStep(const CCadView &, double value) {
  return std::fabs(value);
}

} // namespace

// X(Name, HostType, place, rule, redraw)
#define PLOTRA_GENERAL_VIEW_SETTINGS(X)                                                            \
  X(AngleMode, SHORT, transform.angleMode, AngleUnit, None)                                        \
  X(ZoomRealtimePercentage, double, Settings().zoomRealtimePercentage, ZoomStep, None)

PLOTRA_GENERAL_VIEW_SETTINGS(PLOTRA_STORED_MEMBER)

HRESULT CPlotra::DoAbsToWorldX(LONG absX, double &result) {
  result = plotra::AbsToWorldX(View(), absX);
  return S_OK;
}

HRESULT CPlotra::DoAbsToWorldY(LONG absY, double &result) {
  result = plotra::AbsToWorldY(View(), absY);
  return S_OK;
}

} // namespace plotra
