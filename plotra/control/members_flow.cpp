// The drawing-wide sticky-point members: the aperture, whether new shapes
// get sticky points, how male and female points are shown, and the
// connection of two shapes or two sticky points by a new shape.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

namespace plotra {
namespace {

constexpr int kMale = 0;
constexpr int kFemale = 1;

DocumentSettings &Settings(CCadView &view) {
  return view.drawing.settings;
}

// The marker styles only store: the view shows the change at once.
void SetStickyField(CCadView &view, int sex, StyleField field, std::uint32_t value) {
  SetStickyStyleField(view, sex, field, value);
  members::FullRedraw(view);
}

} // namespace

// ---- settings ----

HRESULT CPlotra::GetFlowAperture(SHORT &value) {
  value = plotra::Settings(View()).flowAperture;
  return S_OK;
}

HRESULT CPlotra::PutFlowAperture(SHORT value) {
  plotra::Settings(View()).flowAperture = value;
  return S_OK;
}

HRESULT CPlotra::GetFlowInitMode(SHORT &value) {
  value = View().FlowInitMode();
  return S_OK;
}

HRESULT CPlotra::PutFlowInitMode(SHORT value) {
  View().SetFlowInitMode(value);
  return S_OK;
}

HRESULT CPlotra::GetFlowShowMaleStickyPoints(bool &value) {
  value = plotra::Settings(View()).flowShowMaleStickyPoints != 0;
  return S_OK;
}

HRESULT CPlotra::PutFlowShowMaleStickyPoints(bool value) {
  plotra::Settings(View()).flowShowMaleStickyPoints = value ? 1 : 0;
  members::FullRedraw(View());
  return S_OK;
}

HRESULT CPlotra::GetFlowShowFemaleStickyPoints(bool &value) {
  value = plotra::Settings(View()).flowShowFemaleStickyPoints != 0;
  return S_OK;
}

HRESULT CPlotra::PutFlowShowFemaleStickyPoints(bool value) {
  plotra::Settings(View()).flowShowFemaleStickyPoints = value ? 1 : 0;
  members::FullRedraw(View());
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyMarkerSize(SHORT &value) {
  value = plotra::Settings(View()).flowMaleStickyMarkerSize;
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyMarkerSize(SHORT value) {
  plotra::Settings(View()).flowMaleStickyMarkerSize = value;
  members::FullRedraw(View());
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyMarkerSize(SHORT &value) {
  value = plotra::Settings(View()).flowFemaleStickyMarkerSize;
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyMarkerSize(SHORT value) {
  plotra::Settings(View()).flowFemaleStickyMarkerSize = value;
  members::FullRedraw(View());
  return S_OK;
}

// ---- the marker styles ----

HRESULT CPlotra::GetFlowMaleStickyPenFg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kMale, StyleField::PenFg);
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyPenFg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kMale, StyleField::PenFg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyPenStyle(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kMale, StyleField::PenStyle));
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyPenStyle(SHORT value) {
  plotra::SetStickyField(View(), kMale, StyleField::PenStyle, std::uint16_t(value));
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyBrushFg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kMale, StyleField::BrushFg);
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyBrushFg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kMale, StyleField::BrushFg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyBrushBg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kMale, StyleField::BrushBg);
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyBrushBg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kMale, StyleField::BrushBg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyBrushStyle(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kMale, StyleField::BrushStyle));
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyBrushStyle(SHORT value) {
  plotra::SetStickyField(View(), kMale, StyleField::BrushStyle, std::uint16_t(value));
  return S_OK;
}

HRESULT CPlotra::GetFlowMaleStickyBrushMode(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kMale, StyleField::BrushMode));
  return S_OK;
}

HRESULT CPlotra::PutFlowMaleStickyBrushMode(SHORT value) {
  plotra::SetStickyField(View(), kMale, StyleField::BrushMode, std::uint16_t(value));
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyPenFg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kFemale, StyleField::PenFg);
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyPenFg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kFemale, StyleField::PenFg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyPenStyle(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kFemale, StyleField::PenStyle));
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyPenStyle(SHORT value) {
  plotra::SetStickyField(View(), kFemale, StyleField::PenStyle, std::uint16_t(value));
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyBrushFg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kFemale, StyleField::BrushFg);
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyBrushFg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kFemale, StyleField::BrushFg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyBrushBg(OLE_COLOR &value) {
  value = plotra::GetStickyStyleField(View(), kFemale, StyleField::BrushBg);
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyBrushBg(OLE_COLOR value) {
  plotra::SetStickyField(View(), kFemale, StyleField::BrushBg, value);
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyBrushStyle(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kFemale, StyleField::BrushStyle));
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyBrushStyle(SHORT value) {
  plotra::SetStickyField(View(), kFemale, StyleField::BrushStyle, std::uint16_t(value));
  return S_OK;
}

HRESULT CPlotra::GetFlowFemaleStickyBrushMode(SHORT &value) {
  value = SHORT(plotra::GetStickyStyleField(View(), kFemale, StyleField::BrushMode));
  return S_OK;
}

HRESULT CPlotra::PutFlowFemaleStickyBrushMode(SHORT value) {
  plotra::SetStickyField(View(), kFemale, StyleField::BrushMode, std::uint16_t(value));
  return S_OK;
}

// ---- paths and connections ----

HRESULT CPlotra::DoFlowAreShapesOnSamePath(LONG shapeNumber1, LONG shapeNumber2, bool &result) {
  result = plotra::FlowAreShapesOnSamePath(View(), shapeNumber1, shapeNumber2);
  return S_OK;
}

HRESULT CPlotra::DoFlowConnectShapes(LONG shapeNumber1, SHORT criteria1, LONG shapeNumber2,
                                     SHORT criteria2, SHORT connectShapeType, SHORT layerNumber,
                                     LONG &result) {
  result = plotra::FlowConnectShapes(View(), shapeNumber1, criteria1, shapeNumber2, criteria2,
                                     connectShapeType, layerNumber);
  return S_OK;
}

HRESULT CPlotra::DoFlowConnectStickyPoints(LONG shapeNumber1, SHORT stickyPoint1, LONG shapeNumber2,
                                           SHORT stickyPoint2, SHORT connectShapeType,
                                           SHORT layerNumber, LONG &result) {
  result = plotra::FlowConnectStickyPoints(View(), shapeNumber1, stickyPoint1, shapeNumber2,
                                           stickyPoint2, connectShapeType, layerNumber);
  return S_OK;
}

} // namespace plotra
