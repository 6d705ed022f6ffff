// The Shape members of the automation interface for connection ("sticky")
// points: creating and clearing a shape's points, reading them, changing
// their kind, gluing and ungluing, the nearest point and the shapes reached
// through glue.

#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops.h"

namespace plotra {

// Each member here forwards to the view operation of the same name without the Do prefix, passing
// the control's View() first and the host's arguments unchanged. The answer travels back through
// the reference parameter, and no state is kept between calls. The return value is S_OK on every
// path, so a refusal can reach the host only through result, and the members without a result
// report nothing. Point numbers and counts are narrowed to SHORT on the way out, while lists of
// shape numbers are copied into LONG elements.
HRESULT CPlotra::DoShapeFlowCreateStickyPoints(LONG shapeNumber, bool &result) {
  result = plotra::ShapeFlowCreateStickyPoints(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowClearStickyPoints(LONG shapeNumber, bool &result) {
  result = plotra::ShapeFlowClearStickyPoints(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointCount(LONG shapeNumber, SHORT criteria, SHORT &result) {
  // The count leaves as a 16-bit SHORT, so only values up to 32767 reach the host unchanged.
  result = SHORT(plotra::ShapeFlowStickyPointCount(View(), shapeNumber, criteria));
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowGetStickyPoints(LONG shapeNumber, SHORT criteria,
                                            std::vector<SHORT> &result) {
  // An unknown shape or criteria answer an empty list, not a failure.
  std::vector<std::int32_t> points;
  // Points are copied only when the call answers true, so a partly filled list is never passed on.
  // They are appended and result is not cleared first: if it already held 3 and the view gives 1
  // and 2, it ends as 3, 1, 2.
  if (plotra::ShapeFlowGetStickyPoints(View(), shapeNumber, criteria, false, points))
    for (const std::int32_t point : points)
      result.push_back(SHORT(point));
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointIsValid(LONG shapeNumber, SHORT stickyPoint, bool &result) {
  result = plotra::ShapeFlowStickyPointIsValid(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGetX(LONG shapeNumber, SHORT stickyPoint, double &result) {
  result = plotra::ShapeFlowStickyPointGetX(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGetY(LONG shapeNumber, SHORT stickyPoint, double &result) {
  result = plotra::ShapeFlowStickyPointGetY(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGetSex(LONG shapeNumber, SHORT stickyPoint, SHORT &result) {
  result = SHORT(plotra::ShapeFlowStickyPointGetSex(View(), shapeNumber, stickyPoint));
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointSetSex(LONG shapeNumber, SHORT stickyPoint, SHORT sex,
                                              bool &result) {
  // The kind is passed on without a range check here; result carries the view operation's answer.
  result = plotra::ShapeFlowStickyPointSetSex(View(), shapeNumber, stickyPoint, sex);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointDelete(LONG shapeNumber, SHORT stickyPoint, bool &result) {
  result = plotra::ShapeFlowStickyPointDelete(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointIsGlued(LONG shapeNumber, SHORT stickyPoint, bool &result) {
  result = plotra::ShapeFlowStickyPointIsGlued(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowIsGlued(LONG shapeNumber, bool &result) {
  result = plotra::ShapeFlowIsGlued(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGlue(LONG sourceShapeNumber, SHORT sourceStickyPoint,
                                            LONG destShapeNumber, SHORT destStickyPoint,
                                            bool &result) {
  // Source comes before destination, each as a shape number followed by its point. Both pairs have
  // the same types, so a swapped pair would still compile.
  result = plotra::ShapeFlowStickyPointGlue(View(), sourceShapeNumber, sourceStickyPoint,
                                            destShapeNumber, destStickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointUnglue(LONG shapeNumber, SHORT stickyPoint, bool &result) {
  result = plotra::ShapeFlowStickyPointUnglue(View(), shapeNumber, stickyPoint);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowUnglue(LONG shapeNumber, SHORT unglueType) {
  // There is no result to pass back; a host that needs to know the outcome has to ask
  // DoShapeFlowIsGlued afterwards.
  plotra::ShapeFlowUnglue(View(), shapeNumber, unglueType);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowGlueWithinAperture(LONG shapeNumber) {
  plotra::ShapeFlowGlueWithinAperture(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGetNearest(LONG shapeNumber, SHORT criteria, double x,
                                                  double y, SHORT &result) {
  // The criteria go before the position, and the point number found is narrowed to SHORT like the
  // ones in DoShapeFlowGetStickyPoints.
  result = SHORT(plotra::ShapeFlowStickyPointGetNearest(View(), shapeNumber, criteria, x, y));
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowStickyPointGetGlued(LONG shapeNumber, SHORT stickyPoint,
                                                std::vector<LONG> &result) {
  // The list is kept in a local so that begin and end below belong to one vector; calling the
  // operation once for each would pair iterators of two different lists.
  const std::vector<std::int32_t> glued =
      plotra::ShapeFlowStickyPointGetGlued(View(), shapeNumber, stickyPoint);
  // LONG and std::int32_t are distinct types on Windows, so the vectors can't be assigned whole
  // and the elements are converted one by one. Unlike the appending in DoShapeFlowGetStickyPoints,
  // assign replaces what result held, and an empty list empties it.
  result.assign(glued.begin(), glued.end());
  return S_OK;
}

HRESULT CPlotra::DoShapeFlowGetGluedShapes(LONG shapeNumber, SHORT flowPathType,
                                           SHORT shapeTypeFilter, std::vector<LONG> &result) {
  // The path type precedes the shape type filter; both are SHORT, so the compiler won't catch an
  // exchange.
  const std::vector<std::int32_t> shapes =
      plotra::ShapeFlowGetGluedShapes(View(), shapeNumber, flowPathType, shapeTypeFilter);
  result.assign(shapes.begin(), shapes.end());
  return S_OK;
}

} // namespace plotra
