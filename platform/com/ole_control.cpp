/*
 * Drives a control's in-place life from the container's calls and leaves the window work and
 * reactions to virtual functions of derived classes. DoVerb leads to ActivateInPlace, which
 * creates the window once and later moves or shows it; Close ends in InPlaceDeactivate, which
 * destroys it. A non-null window_ is what marks the control as active, so it is set and cleared at
 * fixed points around the hooks. The site, extent and freeze count are kept independently of
 * activation.
 */
#include "platform/com/ole_control.h"

#include "platform/com/ambient.h"

namespace platform::com {

OleControlImpl::~OleControlImpl() = default;

// The mode is not cached: each call passes the current site, which is null when none is set.
bool OleControlImpl::InDesignMode() const {
  return AmbientIsDesignMode(site_.Get());
}

HRESULT OleControlImpl::SetClientSite(IOleClientSite *pClientSite) {
  site_ = pClientSite;
  // The hook runs after the assignment, so ClientSite() already gives the new site, or null on
  // release.
  OnClientSiteChanged();
  return S_OK;
}

HRESULT OleControlImpl::GetClientSite(IOleClientSite **ppClientSite) {
  if (ppClientSite == nullptr) return E_POINTER;
  return site_.CopyTo(ppClientSite);
}

HRESULT OleControlImpl::SetHostNames(LPCOLESTR, LPCOLESTR) {
  return S_OK;
}

HRESULT OleControlImpl::Close(DWORD dwSaveOption) {
  // Saving comes before deactivation, so the control's window, if active, still exists while the
  // site saves it.
  if ((dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE) && site_ &&
      IsDirtyForClose())
    site_->SaveObject();
  return InPlaceDeactivate();
}

HRESULT OleControlImpl::SetMoniker(DWORD, IMoniker *) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::GetMoniker(DWORD, DWORD, IMoniker **ppmk) {
  // Clearing the result before failing keeps the caller from using a stale pointer.
  if (ppmk != nullptr) *ppmk = nullptr;
  return E_NOTIMPL;
}

HRESULT OleControlImpl::InitFromData(IDataObject *, BOOL, DWORD) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::GetClipboardData(DWORD, IDataObject **ppDataObject) {
  if (ppDataObject != nullptr) *ppDataObject = nullptr;
  return E_NOTIMPL;
}

HRESULT OleControlImpl::ActivateInPlace(HWND parent, LPCRECT position) {
  // An active control keeps its window, so the parent is ignored here and a null position means
  // show it where it is.
  if (window_ != nullptr) {
    if (position != nullptr) SetObjectRects(position, position);
    ShowControlWindow(true);
    return S_OK;
  }
  if (parent == nullptr || position == nullptr) return E_INVALIDARG;
  HWND window = nullptr;
  const HRESULT hr = CreateControlWindow(parent, *position, &window);
  if (FAILED(hr)) return hr;
  if (window == nullptr) return E_UNEXPECTED;
  // Set before the hook, so IsInPlaceActive() and ControlWindow() already work inside
  // OnInPlaceActivated. A failed creation returns earlier and leaves the control inactive.
  window_ = window;
  OnInPlaceActivated(*position);
  ShowControlWindow(true);
  return S_OK;
}

HRESULT OleControlImpl::DoVerb(LONG iVerb, LPMSG, IOleClientSite *, LONG, HWND hwndParent,
                               LPCRECT lprcPosRect) {
  switch (iVerb) {
  case OLEIVERB_PRIMARY:
  case OLEIVERB_SHOW:
  case OLEIVERB_UIACTIVATE:
  case OLEIVERB_INPLACEACTIVATE:
    return ActivateInPlace(hwndParent, lprcPosRect);
  case OLEIVERB_HIDE:
    if (window_ != nullptr) ShowControlWindow(false);
    return S_OK;
  case OLEIVERB_DISCARDUNDOSTATE:
    return S_OK;
  default:
    // Zero was handled above, so the rest is positive: verb 7 activates the control and answers
    // OLEOBJ_S_INVALIDVERB. An activation failure is returned instead, since that success code
    // would hide it.
    if (iVerb < 0) return E_NOTIMPL;
    {
      const HRESULT hr = ActivateInPlace(hwndParent, lprcPosRect);
      return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
    }
  }
}

HRESULT OleControlImpl::EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) {
  if (ppEnumOleVerb != nullptr) *ppEnumOleVerb = nullptr;
  return E_NOTIMPL;
}

HRESULT OleControlImpl::Update() {
  return S_OK;
}

HRESULT OleControlImpl::IsUpToDate() {
  return S_OK;
}

HRESULT OleControlImpl::GetUserClassID(CLSID *pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = ControlClassId();
  return S_OK;
}

HRESULT OleControlImpl::GetUserType(DWORD, LPOLESTR *pszUserType) {
  if (pszUserType != nullptr) *pszUserType = nullptr;
  // Tells the container to take the type name from the registry.
  return OLE_S_USEREG;
}

HRESULT OleControlImpl::SetExtent(DWORD dwDrawAspect, SIZEL *psizel) {
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (psizel == nullptr) return E_POINTER;
  extent_ = *psizel;
  // Runs after the new extent is stored; SetExtentValue stores one without this hook.
  OnExtentChanged();
  return S_OK;
}

HRESULT OleControlImpl::GetExtent(DWORD dwDrawAspect, SIZEL *psizel) {
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (psizel == nullptr) return E_POINTER;
  *psizel = extent_;
  return S_OK;
}

HRESULT OleControlImpl::Advise(IAdviseSink *, DWORD *pdwConnection) {
  if (pdwConnection != nullptr) *pdwConnection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT OleControlImpl::Unadvise(DWORD) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT OleControlImpl::EnumAdvise(IEnumSTATDATA **ppenumAdvise) {
  if (ppenumAdvise != nullptr) *ppenumAdvise = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT OleControlImpl::GetMiscStatus(DWORD, DWORD *pdwStatus) {
  if (pdwStatus == nullptr) return E_POINTER;
  *pdwStatus = ControlMiscStatus();
  return S_OK;
}

HRESULT OleControlImpl::SetColorScheme(LOGPALETTE *) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::GetWindow(HWND *phwnd) {
  if (phwnd == nullptr) return E_POINTER;
  *phwnd = window_;
  return window_ != nullptr ? S_OK : E_FAIL;
}

HRESULT OleControlImpl::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::InPlaceDeactivate() {
  if (window_ == nullptr) return S_OK;
  // The hook needs the window alive, so it precedes destruction, and window_ is cleared last. A
  // repeated call finds it null and does nothing.
  OnInPlaceDeactivating();
  DestroyControlWindow();
  window_ = nullptr;
  return S_OK;
}

HRESULT OleControlImpl::UIDeactivate() {
  return S_OK;
}

HRESULT OleControlImpl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
  if (lprcPosRect == nullptr) return E_INVALIDARG;
  if (window_ == nullptr) return OLE_E_NOT_INPLACEACTIVE;
  MoveControlWindow(*lprcPosRect);
  // The hook follows the move, also when ActivateInPlace repositions an active control.
  OnPositionChanged(*lprcPosRect);
  return S_OK;
}

HRESULT OleControlImpl::ReactivateAndUndo() {
  return INPLACE_E_NOTUNDOABLE;
}

HRESULT OleControlImpl::GetControlInfo(CONTROLINFO *) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::OnMnemonic(MSG *) {
  return E_NOTIMPL;
}

HRESULT OleControlImpl::OnAmbientPropertyChange(DISPID dispID) {
  OnAmbientChanged(dispID);
  return S_OK;
}

HRESULT OleControlImpl::FreezeEvents(BOOL bFreeze) {
  // Two freezes and one thaw leave the count at 1, still frozen. A thaw at zero is ignored, so it
  // can't cancel a later freeze.
  if (bFreeze)
    ++freezeCount_;
  else if (freezeCount_ > 0)
    --freezeCount_;
  return S_OK;
}

LONG PixelsToHimetric(LONG pixels, int dpi) {
  if (dpi <= 0) return 0;
  // The product is widened to avoid overflowing LONG. Half the divisor is added away from zero
  // because division truncates: 1 pixel at 96 dpi gives (2540 + 48) / 96 = 26, and -1 gives -26.
  const long long n = (long long)pixels * 2540;
  return LONG((n >= 0 ? n + dpi / 2 : n - dpi / 2) / dpi);
}

LONG HimetricToPixels(LONG himetric, int dpi) {
  if (dpi <= 0) return 0;
  // The same rounding with 1270 as half of 2540: 26 at 96 dpi gives (2496 + 1270) / 2540 = 1.
  const long long n = (long long)himetric * dpi;
  return LONG((n >= 0 ? n + 1270 : n - 1270) / 2540);
}

} // namespace platform::com
