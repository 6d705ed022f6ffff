// The World, Grid and BackPic members: the world window and the mapping
// to device pixels, the grid, and the background picture.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/member_file_names.h"
#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_world.h"

namespace plotra {

using namespace members;

namespace {

// Precisions outside 0 .. 8 decimals store 8.
std::int16_t Precision(const CCadView &, SHORT value) {
  return value < 0 || value > 8 ? std::int16_t(8) : std::int16_t(value);
}

// One edge of the world window set from the host: rounded, the scales
// computed anew with the axis that edge belongs to (1 y, 2 x); a change of
// that axis' sign files every shape anew.
HRESULT PutEdge(CCadView &view, double ViewTransform::*edge, int recalcMode, double value) {
  view.transform.*edge = RoundCoord(view, value);
  if (view.transform.RecalcViewScale(recalcMode) != 0) plotra::ReindexAllShapes(view);
  FullRedraw(view);
  return S_OK;
}

} // namespace

// ---- the world window ----

HRESULT CPlotra::DoWorldSet(double left, double top, double right, double bottom) {
  CCadView &view = View();
  if (view.transform.SetWorldWindow(left, top, right, bottom, 0) != 0)
    plotra::ReindexAllShapes(view);
  else
    plotra::RemeasureTextShapes(view);
  view.RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::DoWorldExtents() {
  plotra::ZoomExtents(View());
  plotra::RemeasureTextShapes(View());
  return S_OK;
}

HRESULT CPlotra::DoWorldPan(double deltaX, double deltaY) {
  plotra::WorldPan(View(), deltaX, deltaY);
  return S_OK;
}

HRESULT CPlotra::DoWorldZoom(SHORT mode, double percentage, double zoomPointX, double zoomPointY,
                             bool &result) {
  result = plotra::WorldZoom(View(), mode, percentage, zoomPointX, zoomPointY);
  View().RequestRedraw();
  return S_OK;
}

// X(Name, CadRect field, ViewTransform field, recalculation mode)
#define PLOTRA_WORLD_EDGES(X)                                                                      \
  X(Left, left, windowLeft, 2)                                                                     \
  X(Right, right, windowRight, 2)                                                                  \
  X(Top, top, windowTop, 1)                                                                        \
  X(Bottom, bottom, windowBottom, 1)

#define PLOTRA_WORLD_EDGE_MEMBER(Name, edge, windowEdge, recalcMode)                               \
  HRESULT CPlotra::GetWorld##Name(double &value) {                                                 \
    value = View().GetWorldRect().edge;                                                            \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutWorld##Name(double value) {                                                  \
    return PutEdge(View(), &ViewTransform::windowEdge, recalcMode, value);                         \
  }

PLOTRA_WORLD_EDGES(PLOTRA_WORLD_EDGE_MEMBER)

HRESULT CPlotra::DoWorldToAbsX(double worldX, LONG &result) {
  result = plotra::WorldToAbsX(View(), worldX);
  return S_OK;
}

HRESULT CPlotra::DoWorldToAbsY(double worldY, LONG &result) {
  result = plotra::WorldToAbsY(View(), worldY);
  return S_OK;
}

HRESULT CPlotra::GetWorldSquare(bool &value) {
  value = View().transform.worldSquare != 0;
  return S_OK;
}

HRESULT CPlotra::PutWorldSquare(bool value) {
  plotra::SetWorldSquare(View(), value);
  return S_OK;
}

// X(Name, HostType, place, rule, redraw)
#define PLOTRA_WORLD_SETTINGS(X)                                                                   \
  X(WorldCoordPrecision, SHORT, transform.worldCoordPrecision, Precision, None)                    \
  X(WorldAnglePrecision, SHORT, transform.worldAnglePrecision, Precision, None)

PLOTRA_WORLD_SETTINGS(PLOTRA_STORED_MEMBER)

// ---- the grid ----

HRESULT CPlotra::DoGridSet(bool on, double width, double height, OLE_COLOR color) {
  View().transform.SetGrid(on, width, height, color);
  FullRedraw(View());
  return S_OK;
}

// X(Name, HostType, place, rule, redraw); the x spacing is rounded as a
// coordinate.
#define PLOTRA_GRID_SETTINGS(X)                                                                    \
  X(GridOn, bool, transform.gridOn, AsGiven, Full)                                                 \
  X(GridColor, OLE_COLOR, transform.gridColor, AsGiven, Full)                                      \
  X(GridWidth, double, transform.gridSpacingX, RoundCoord, Full)

PLOTRA_GRID_SETTINGS(PLOTRA_STORED_MEMBER)

HRESULT CPlotra::GetGridHeight(double &value) {
  value = View().transform.gridSpacingY;
  return S_OK;
}

// The grid's y spacing is a stock-style property: an unchanged value does
// nothing at all, a new one repaints the whole view.
HRESULT CPlotra::PutGridHeight(double value) {
  CCadView &view = View();
  if (value == view.transform.gridSpacingY) return S_OK;
  view.transform.gridSpacingY = RoundCoord(view, value);
  view.rebuildBitmap = 1;
  view.RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::GetGridDrawOrder(SHORT &value) {
  value = View().gridDrawOrder;
  return S_OK;
}

HRESULT CPlotra::PutGridDrawOrder(SHORT value) {
  if (value != 0 && value != 1) return S_OK;
  if (View().gridDrawOrder == value) return S_OK;
  View().gridDrawOrder = value;
  FullRedraw(View());
  return S_OK;
}

// ---- the background picture ----

HRESULT CPlotra::DoBackPicSet(std::u16string_view fileName, SHORT style, double x, double y,
                              bool &result) {
  const std::string name = HostFileName(fileName);
  std::string why;
  result = plotra::BackPicSet(View(), name, style, x, y, &why);
  if (!result && !why.empty()) LogRefusedFile("picture file", name, why);
  return S_OK;
}

HRESULT CPlotra::DoBackPicRemove(bool &result) {
  result = plotra::BackPicRemove(View());
  return S_OK;
}

HRESULT CPlotra::GetBackPicWidth(LONG &value) {
  value = plotra::GetBackPicWidth(View());
  return S_OK;
}

HRESULT CPlotra::GetBackPicHeight(LONG &value) {
  value = plotra::GetBackPicHeight(View());
  return S_OK;
}

} // namespace plotra
