// The line tools: joining two lines at their meeting point, rounding the
// corner of two crossing lines, and snapping a line onto a nearby line.

#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

namespace plotra {

HRESULT CPlotra::DoLineJoin(LONG lineNumber1, LONG lineNumber2, bool &result) {
  result = plotra::LineJoin(View(), lineNumber1, lineNumber2);
  return S_OK;
}

HRESULT CPlotra::DoLineFillet(LONG lineNumber1, LONG lineNumber2, SHORT layerNumber, bool &result) {
  result = plotra::LineFillet(View(), lineNumber1, lineNumber2, layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoLineSnap(LONG snapLineNumber, SHORT snapAperture, LONG &result) {
  result = plotra::LineSnap(View(), snapLineNumber, snapAperture);
  return S_OK;
}

} // namespace plotra
