// The general members that read or set the view itself: the unit of angles
// at the interface, the real-time zoom step, and device to world x and y.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops_world.h"

#include <cmath>

namespace plotra {

// 0 radians, 1 degrees; any other value stores 0.
HRESULT CPlotra::GetAngleMode(SHORT &value) {
  value = View().transform.angleMode;
  return S_OK;
}

HRESULT CPlotra::PutAngleMode(SHORT value) {
  View().transform.angleMode = value == 1 ? std::int16_t(1) : std::int16_t(0);
  return S_OK;
}

// The step of the real-time zoom tool; a negative step stores its size.
HRESULT CPlotra::GetZoomRealtimePercentage(double &value) {
  value = View().Settings().zoomRealtimePercentage;
  return S_OK;
}

HRESULT CPlotra::PutZoomRealtimePercentage(double value) {
  View().Settings().zoomRealtimePercentage = std::fabs(value);
  return S_OK;
}

HRESULT CPlotra::DoAbsToWorldX(LONG absX, double &result) {
  result = plotra::AbsToWorldX(View(), absX);
  return S_OK;
}

HRESULT CPlotra::DoAbsToWorldY(LONG absY, double &result) {
  result = plotra::AbsToWorldY(View(), absY);
  return S_OK;
}

} // namespace plotra
