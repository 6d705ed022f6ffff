// The Shape members of the automation interface for points, geometry and
// transformations: defining points (rounded by the view to the world
// precisions), area, bounds, hit testing, intersections, conversion,
// alignment and the five transformation steps.

#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops.h"

namespace plotra {

// ---- points ----

HRESULT CPlotra::GetShapePointCount(LONG shapeNumber, SHORT &value) {
  // The plotra:: prefix is required: this member has the same name as the view function and hides
  // it, so an unqualified call would find the member and fail to compile.
  value = SHORT(plotra::GetShapePointCount(View(), shapeNumber));
  return S_OK;
}

HRESULT CPlotra::DoShapePointGetX(LONG shapeNumber, SHORT point, double &result) {
  result = plotra::ShapePointGetX(View(), shapeNumber, point);
  return S_OK;
}

HRESULT CPlotra::DoShapePointGetY(LONG shapeNumber, SHORT point, double &result) {
  result = plotra::ShapePointGetY(View(), shapeNumber, point);
  return S_OK;
}

// Changes one coordinate only. A host that moves a point with this and then DoShapePointSetY makes
// two separate changes, with the point at the new x and old y in between; DoShapePointSet passes
// both at once.
HRESULT CPlotra::DoShapePointSetX(LONG shapeNumber, SHORT point, double x) {
  plotra::ShapePointSetX(View(), shapeNumber, point, x);
  return S_OK;
}

HRESULT CPlotra::DoShapePointSetY(LONG shapeNumber, SHORT point, double y) {
  plotra::ShapePointSetY(View(), shapeNumber, point, y);
  return S_OK;
}

HRESULT CPlotra::DoShapePointSet(LONG shapeNumber, SHORT point, double x, double y) {
  plotra::ShapePointSet(View(), shapeNumber, point, x, y);
  return S_OK;
}

HRESULT CPlotra::DoShapePointInsert(LONG shapeNumber, SHORT point, double x, double y,
                                    bool &result) {
  // The host learns whether the insertion took place from result alone, since the return value is
  // S_OK either way.
  result = plotra::ShapePointInsert(View(), shapeNumber, point, x, y);
  return S_OK;
}

HRESULT CPlotra::DoShapePointDelete(LONG shapeNumber, SHORT point, bool &result) {
  result = plotra::ShapePointDelete(View(), shapeNumber, point);
  return S_OK;
}

HRESULT CPlotra::DoShapePointGetNearest(LONG shapeNumber, double x, double y, SHORT &result) {
  // Takes no criteria, unlike the nearest search for sticky points, and narrows the point number
  // found to SHORT.
  result = SHORT(plotra::ShapePointGetNearest(View(), shapeNumber, x, y));
  return S_OK;
}

HRESULT CPlotra::DoShapePointSnapToGrid(LONG shapeNumber, SHORT point) {
  plotra::ShapePointSnapToGrid(View(), shapeNumber, point);
  return S_OK;
}

// ---- measures ----

HRESULT CPlotra::GetShapeArea(LONG shapeNumber, double &value) {
  // Qualified for the same reason as the point count: the member's own name would otherwise hide
  // the view function.
  value = plotra::GetShapeArea(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::GetShapeBoundsLeft(LONG shapeNumber, double &value) {
  // Each of the four edge members asks for the whole bounds and keeps one field. A host reading
  // all four makes four separate queries, so a shape changed between them yields edges from
  // different states.
  value = plotra::GetShapeBounds(View(), shapeNumber).left;
  return S_OK;
}

HRESULT CPlotra::GetShapeBoundsTop(LONG shapeNumber, double &value) {
  value = plotra::GetShapeBounds(View(), shapeNumber).top;
  return S_OK;
}

HRESULT CPlotra::GetShapeBoundsRight(LONG shapeNumber, double &value) {
  value = plotra::GetShapeBounds(View(), shapeNumber).right;
  return S_OK;
}

HRESULT CPlotra::GetShapeBoundsBottom(LONG shapeNumber, double &value) {
  value = plotra::GetShapeBounds(View(), shapeNumber).bottom;
  return S_OK;
}

HRESULT CPlotra::DoShapeHitTest(double x, double y, SHORT searchMethod, LONG &result) {
  // The only member here that takes no shape number: the shape is what is being looked for, and
  // the view's answer is passed on as it comes.
  result = plotra::ShapeHitTest(View(), x, y, searchMethod);
  return S_OK;
}

HRESULT CPlotra::DoShapeIntersectPoints(LONG shapeNumber, SHORT layerNumber,
                                        std::vector<automation::IntersectionPoint> &result) {
  // Each intersection is rebuilt as the automation type, field by field, in the order the view
  // gives them. They are appended, so entries already in result stay in front, and no
  // intersections leave it as it was.
  for (const ShapeIntersection &point :
       plotra::ShapeIntersectPoints(View(), shapeNumber, layerNumber))
    result.push_back(automation::IntersectionPoint{point.shape, point.x, point.y});
  return S_OK;
}

HRESULT CPlotra::DoShapeConvert(LONG shapeNumber, SHORT convertShapeType, SHORT convertMode,
                                double convertValue, bool &result) {
  // Target type, mode and value go through unchecked; whether the conversion was done shows only
  // in result.
  result = plotra::ShapeConvert(View(), shapeNumber, convertShapeType, convertMode, convertValue);
  return S_OK;
}

HRESULT CPlotra::DoShapeAlignHorizontal(LONG fixedShapeNumber, LONG moveShapeNumber) {
  // The fixed shape is passed first and the moving one second. Both are LONG, so exchanging them
  // would compile and reverse their roles; DoShapeAlignVertical keeps the same order.
  plotra::ShapeAlignHorizontal(View(), fixedShapeNumber, moveShapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeAlignVertical(LONG fixedShapeNumber, LONG moveShapeNumber) {
  plotra::ShapeAlignVertical(View(), fixedShapeNumber, moveShapeNumber);
  return S_OK;
}

// ---- transformations ----

HRESULT CPlotra::DoShapeTransform(LONG shapeNumber, SHORT transformMode, double pivotX,
                                  double pivotY, double angle, double scaleX, double scaleY,
                                  double translateX, double translateY, SHORT reflectMode,
                                  SHORT shearMode, double shearDisplacement) {
  // The order must match the view function exactly: seven doubles stand in a row here, and an
  // exchange among them would compile unnoticed. The pivot comes before the angle, the reverse of
  // DoShapeRotate.
  plotra::ShapeTransform(View(), shapeNumber, transformMode, pivotX, pivotY, angle, scaleX, scaleY,
                         translateX, translateY, reflectMode, shearMode, shearDisplacement);
  return S_OK;
}

HRESULT CPlotra::DoShapeRotate(LONG shapeNumber, double degrees, double pivotX, double pivotY) {
  // The angle comes before the pivot, so a host call with 90, 10, 20 passes 90 degrees about the
  // point (10, 20).
  plotra::ShapeRotate(View(), shapeNumber, degrees, pivotX, pivotY);
  return S_OK;
}

HRESULT CPlotra::DoShapeScale(LONG shapeNumber, double x, double y, double factorX,
                              double factorY) {
  // The point goes first and the two factors after it, so 5, 5, 2, 1 passes the point (5, 5) with
  // factors 2 for x and 1 for y.
  plotra::ShapeScale(View(), shapeNumber, x, y, factorX, factorY);
  return S_OK;
}

HRESULT CPlotra::DoShapeTranslate(LONG shapeNumber, double deltaX, double deltaY) {
  plotra::ShapeTranslate(View(), shapeNumber, deltaX, deltaY);
  return S_OK;
}

HRESULT CPlotra::DoShapeReflect(LONG shapeNumber, SHORT mode, double x, double y) {
  // The mode is passed on unchecked, ahead of the point; the host gets S_OK whatever its value.
  plotra::ShapeReflect(View(), shapeNumber, mode, x, y);
  return S_OK;
}

HRESULT CPlotra::DoShapeShear(LONG shapeNumber, SHORT mode, double displacement) {
  // One displacement serves for either direction, with the mode passed beside it; no pivot is
  // taken.
  plotra::ShapeShear(View(), shapeNumber, mode, displacement);
  return S_OK;
}

} // namespace plotra
