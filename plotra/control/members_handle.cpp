// The colours and fill modes of selection handles: settings of the drawing,
// stored as given; every change repaints the whole view.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

namespace plotra {
namespace {

template <typename Field, typename Value> void Store(CCadView &view, Field &field, Value value) {
  field = Field(value);
  members::FullRedraw(view);
}

} // namespace

HRESULT CPlotra::GetHandlePrimaryBorderColor(OLE_COLOR &value) {
  value = View().drawing.settings.handlePrimaryBorderColor;
  return S_OK;
}

HRESULT CPlotra::PutHandlePrimaryBorderColor(OLE_COLOR value) {
  plotra::Store(View(), View().drawing.settings.handlePrimaryBorderColor, value);
  return S_OK;
}

HRESULT CPlotra::GetHandlePrimaryFillColor(OLE_COLOR &value) {
  value = View().drawing.settings.handlePrimaryFillColor;
  return S_OK;
}

HRESULT CPlotra::PutHandlePrimaryFillColor(OLE_COLOR value) {
  plotra::Store(View(), View().drawing.settings.handlePrimaryFillColor, value);
  return S_OK;
}

HRESULT CPlotra::GetHandlePrimaryFillMode(SHORT &value) {
  value = View().drawing.settings.handlePrimaryFillMode;
  return S_OK;
}

HRESULT CPlotra::PutHandlePrimaryFillMode(SHORT value) {
  plotra::Store(View(), View().drawing.settings.handlePrimaryFillMode, value);
  return S_OK;
}

HRESULT CPlotra::GetHandleSecondaryBorderColor(OLE_COLOR &value) {
  value = View().drawing.settings.handleSecondaryBorderColor;
  return S_OK;
}

HRESULT CPlotra::PutHandleSecondaryBorderColor(OLE_COLOR value) {
  plotra::Store(View(), View().drawing.settings.handleSecondaryBorderColor, value);
  return S_OK;
}

HRESULT CPlotra::GetHandleSecondaryFillColor(OLE_COLOR &value) {
  value = View().drawing.settings.handleSecondaryFillColor;
  return S_OK;
}

HRESULT CPlotra::PutHandleSecondaryFillColor(OLE_COLOR value) {
  plotra::Store(View(), View().drawing.settings.handleSecondaryFillColor, value);
  return S_OK;
}

HRESULT CPlotra::GetHandleSecondaryFillMode(SHORT &value) {
  value = View().drawing.settings.handleSecondaryFillMode;
  return S_OK;
}

HRESULT CPlotra::PutHandleSecondaryFillMode(SHORT value) {
  plotra::Store(View(), View().drawing.settings.handleSecondaryFillMode, value);
  return S_OK;
}

} // namespace plotra
