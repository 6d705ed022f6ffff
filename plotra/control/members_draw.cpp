// The members that create shapes from coordinates (and a text shape from a
// text): each makes the shape the drawing tool of its type makes, sets its
// defining points in order and completes it, answering the new shape number
// or -1. A coordinate that is no finite number makes nothing (-1): a shape
// without a position could be neither drawn, found nor stored.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <cmath>
#include <initializer_list>

namespace plotra {
using members::AllFinite;

HRESULT CPlotra::DoDrawLine(double x1, double y1, double x2, double y2, SHORT layerNumber,
                            LONG &result) {
  result = AllFinite({x1, y1, x2, y2}) ? plotra::DrawLine(View(), x1, y1, x2, y2, layerNumber) : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawRectangle(double x1, double y1, double x2, double y2, SHORT layerNumber,
                                 LONG &result) {
  result =
      AllFinite({x1, y1, x2, y2}) ? plotra::DrawRectangle(View(), x1, y1, x2, y2, layerNumber) : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawTwoPointEllipse(double x1, double y1, double x2, double y2,
                                       SHORT layerNumber, LONG &result) {
  result = AllFinite({x1, y1, x2, y2})
               ? plotra::DrawTwoPointEllipse(View(), x1, y1, x2, y2, layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawEllipse(double centerX, double centerY, double radiusX, double radiusY,
                               SHORT layerNumber, LONG &result) {
  result = AllFinite({centerX, centerY, radiusX, radiusY})
               ? plotra::DrawEllipse(View(), centerX, centerY, radiusX, radiusY, layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawCircle(double centerX, double centerY, double radius, SHORT layerNumber,
                              LONG &result) {
  result = AllFinite({centerX, centerY, radius})
               ? plotra::DrawCircle(View(), centerX, centerY, radius, layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawArc(double centerX, double centerY, double radiusX, double radiusY,
                           double startAngle, double endAngle, SHORT layerNumber, LONG &result) {
  result = AllFinite({centerX, centerY, radiusX, radiusY, startAngle, endAngle})
               ? plotra::DrawArc(View(), centerX, centerY, radiusX, radiusY, startAngle, endAngle,
                                 layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawPieSlice(double centerX, double centerY, double radiusX, double radiusY,
                                double startAngle, double endAngle, SHORT layerNumber,
                                LONG &result) {
  result = AllFinite({centerX, centerY, radiusX, radiusY, startAngle, endAngle})
               ? plotra::DrawPieSlice(View(), centerX, centerY, radiusX, radiusY, startAngle,
                                      endAngle, layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawChord(double centerX, double centerY, double radiusX, double radiusY,
                             double startAngle, double endAngle, SHORT layerNumber, LONG &result) {
  result = AllFinite({centerX, centerY, radiusX, radiusY, startAngle, endAngle})
               ? plotra::DrawChord(View(), centerX, centerY, radiusX, radiusY, startAngle, endAngle,
                                   layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawThreePointArc(double startX, double startY, double curveX, double curveY,
                                     double endX, double endY, SHORT layerNumber, LONG &result) {
  result = AllFinite({startX, startY, curveX, curveY, endX, endY})
               ? plotra::DrawThreePointArc(View(), startX, startY, curveX, curveY, endX, endY,
                                           layerNumber)
               : -1;
  return S_OK;
}

HRESULT CPlotra::DoDrawPoint(double x, double y, SHORT layerNumber, LONG &result) {
  result = AllFinite({x, y}) ? plotra::DrawPoint(View(), x, y, layerNumber) : -1;
  return S_OK;
}

HRESULT CPlotra::DoTextAdd(SHORT layerNumber, std::u16string_view text, double x, double y,
                           SHORT fontHandle, LONG &result) {
  result = AllFinite({x, y})
               ? plotra::TextAdd(View(), layerNumber, members::HostText(text), x, y, fontHandle)
               : -1;
  return S_OK;
}

} // namespace plotra
