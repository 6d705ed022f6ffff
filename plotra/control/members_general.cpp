// The general members: redraw, the About box, the stock background colour,
// the version text and the dialog request the property pages read back.
#include "plotra/control/plotra_control.h"

#include "plotra/control/control_ui.h"

namespace plotra {

HRESULT CPlotra::DoRefresh() {
  view_->RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::DoAboutBox() {
  if (ui_ == nullptr) return E_FAIL;
  return ui_->ShowAboutBox();
}

HRESULT CPlotra::GetBackColor(OLE_COLOR &value) {
  value = backColor_;
  return S_OK;
}

// The stock-property pattern: ask the property-change sinks, store, copy
// into the view's background (what rendering fills with and the drawing
// file stores), tell the sinks, redraw.
HRESULT CPlotra::PutBackColor(OLE_COLOR value) {
  if (value == backColor_) return S_OK;
  if (!RequestPropertyEdit(DISPID_BACKCOLOR)) return S_FALSE;
  backColor_ = value;
  SetDirty();
  view_->rebuildBitmap = 1;
  view_->backgroundColor = value;
  PropertyChanged(DISPID_BACKCOLOR);
  view_->RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::GetControlVersion(platform::com::Bstr &value) {
  value = platform::com::Bstr(u"3.100");
  return S_OK;
}

HRESULT CPlotra::GetHiddenViewDialogType(SHORT &value) {
  value = hiddenViewDialogType_;
  return S_OK;
}

HRESULT CPlotra::PutHiddenViewDialogType(SHORT value) {
  hiddenViewDialogType_ = value;
  return S_OK;
}

HRESULT CPlotra::GetHiddenViewDialogData(LONG &value) {
  value = hiddenViewDialogData_;
  return S_OK;
}

HRESULT CPlotra::PutHiddenViewDialogData(LONG value) {
  hiddenViewDialogData_ = value;
  return S_OK;
}

} // namespace plotra
