// The general members: redraw, the About box, the stock background colour,
// the version text, the layer and shape property sheets and the dialog
// request their pages read back.
#include "plotra/control/plotra_control.h"

#include "plotra/control/control_ui.h"
#include "plotra/control/plotra_class_ids.h"

#include <array>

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

// The sheet's pages learn what they edit by reading the request back
// through IPlotra, so the request is stored before the sheet opens; a type
// outside 1..2 stores nothing, a number the drawing lacks stores only the
// type. The sheet's own answer is not examined.
HRESULT CPlotra::DoViewDialogShow(SHORT dialogType, LONG dialogData, bool &result) {
  result = false;
  if (dialogType < 1 || dialogType > 2) return S_OK;
  hiddenViewDialogType_ = dialogType;
  static constexpr std::array<CLSID, 3> kLayerPages{CLSID_LayerActionPage, CLSID_BrushPage,
                                                    CLSID_LayerSearchPage};
  static constexpr std::array<CLSID, 3> kShapePages{CLSID_ShapeGeneralPage, CLSID_BrushPage,
                                                    CLSID_ShapePointPage};
  const bool layer = dialogType == 1;
  if (layer ? View().drawing.GetLayer(dialogData) == nullptr
            : View().drawing.FindShape(dialogData) == nullptr)
    return S_OK;
  hiddenViewDialogData_ = dialogData;
  // Without a user interface (a control made outside the class factory)
  // there is nothing to show the sheet with.
  if (ui_ == nullptr) return E_FAIL;
  ui_->ShowPropertySheet(ControlWidget(), layer ? u"Layer" : u"Shape", GetUnknown(),
                         layer ? std::span<const CLSID>(kLayerPages)
                               : std::span<const CLSID>(kShapePages));
  result = true;
  return S_OK;
}

} // namespace plotra
