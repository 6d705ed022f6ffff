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
#include <type_traits>

namespace plotra {

namespace {

// The shape `draw` makes from its defining coordinates on `layer`, or -1
// when a coordinate is no finite number.
template <typename Draw, typename... Coords>
LONG Drawn(Draw draw, CCadView &view, std::int32_t layer, Coords... coords) {
  static_assert((std::is_same_v<Coords, double> && ...));
  return members::AllFinite({coords...}) ? draw(view, coords..., layer) : -1;
}

} // namespace

HRESULT CPlotra::DoDrawLine(double x1, double y1, double x2, double y2, SHORT layerNumber,
                            LONG &result) {
  result = Drawn(plotra::DrawLine, View(), layerNumber, x1, y1, x2, y2);
  return S_OK;
}

HRESULT CPlotra::DoDrawRectangle(double x1, double y1, double x2, double y2, SHORT layerNumber,
                                 LONG &result) {
  result = Drawn(plotra::DrawRectangle, View(), layerNumber, x1, y1, x2, y2);
  return S_OK;
}

HRESULT CPlotra::DoDrawTwoPointEllipse(double x1, double y1, double x2, double y2,
                                       SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawTwoPointEllipse, View(), layerNumber, x1, y1, x2, y2);
  return S_OK;
}

HRESULT CPlotra::DoDrawEllipse(double centerX, double centerY, double radiusX, double radiusY,
                               SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawEllipse, View(), layerNumber, centerX, centerY, radiusX, radiusY);
  return S_OK;
}

HRESULT CPlotra::DoDrawCircle(double centerX, double centerY, double radius, SHORT layerNumber,
                              LONG &result) {
  result = Drawn(plotra::DrawCircle, View(), layerNumber, centerX, centerY, radius);
  return S_OK;
}

HRESULT CPlotra::DoDrawArc(double centerX, double centerY, double radiusX, double radiusY,
                           double startAngle, double endAngle, SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawArc, View(), layerNumber, centerX, centerY, radiusX, radiusY,
                 startAngle, endAngle);
  return S_OK;
}

HRESULT CPlotra::DoDrawPieSlice(double centerX, double centerY, double radiusX, double radiusY,
                                double startAngle, double endAngle, SHORT layerNumber,
                                LONG &result) {
  result = Drawn(plotra::DrawPieSlice, View(), layerNumber, centerX, centerY, radiusX, radiusY,
                 startAngle, endAngle);
  return S_OK;
}

HRESULT CPlotra::DoDrawChord(double centerX, double centerY, double radiusX, double radiusY,
                             double startAngle, double endAngle, SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawChord, View(), layerNumber, centerX, centerY, radiusX, radiusY,
                 startAngle, endAngle);
  return S_OK;
}

HRESULT CPlotra::DoDrawThreePointArc(double startX, double startY, double curveX, double curveY,
                                     double endX, double endY, SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawThreePointArc, View(), layerNumber, startX, startY, curveX, curveY,
                 endX, endY);
  return S_OK;
}

HRESULT CPlotra::DoDrawPoint(double x, double y, SHORT layerNumber, LONG &result) {
  result = Drawn(plotra::DrawPoint, View(), layerNumber, x, y);
  return S_OK;
}

HRESULT CPlotra::DoTextAdd(SHORT layerNumber, std::u16string_view text, double x, double y,
                           SHORT fontHandle, LONG &result) {
  result = members::AllFinite({x, y})
               ? plotra::TextAdd(View(), layerNumber, members::HostText(text), x, y, fontHandle)
               : -1;
  return S_OK;
}

} // namespace plotra
