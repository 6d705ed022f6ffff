/*
 * Covers both ends of ambient properties: the functions with which a control asks its site for a
 * value, and ClientSite, a site that answers from a list of DISPID and value pairs. A request goes
 * from GetAmbientProperty through the site's IDispatch to Invoke, which finds the pair and copies
 * its value out. The host fills the list with SetAmbient and RemoveAmbient. The remaining site
 * methods give fixed answers.
 */
#include "platform/com/ambient.h"

#include <algorithm>

namespace platform::com {

namespace {

// Serves callers that ask by name. A name resolves whether or not the site holds a value for it;
// Invoke then answers DISP_E_MEMBERNOTFOUND if it holds none.
constexpr DispatchName kAmbientNames[] = {
    {u"BackColor", DISPID_AMBIENT_BACKCOLOR},
    {u"DisplayName", DISPID_AMBIENT_DISPLAYNAME},
    {u"Font", DISPID_AMBIENT_FONT},
    {u"ForeColor", DISPID_AMBIENT_FORECOLOR},
    {u"LocaleID", DISPID_AMBIENT_LOCALEID},
    {u"MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT},
    {u"ScaleUnits", DISPID_AMBIENT_SCALEUNITS},
    {u"TextAlign", DISPID_AMBIENT_TEXTALIGN},
    {u"UserMode", DISPID_AMBIENT_USERMODE},
    {u"UIDead", DISPID_AMBIENT_UIDEAD},
    {u"ShowGrabHandles", DISPID_AMBIENT_SHOWGRABHANDLES},
    {u"ShowHatching", DISPID_AMBIENT_SHOWHATCHING},
    {u"DisplayAsDefault", DISPID_AMBIENT_DISPLAYASDEFAULT},
    {u"SupportsMnemonics", DISPID_AMBIENT_SUPPORTSMNEMONICS},
    {u"AutoClip", DISPID_AMBIENT_AUTOCLIP},
    {u"Appearance", DISPID_AMBIENT_APPEARANCE},
};

} // namespace

HRESULT GetAmbientProperty(IOleClientSite *site, DISPID dispid, VARIANT *result) {
  if (result == nullptr) return E_POINTER;
  ComPtr<IDispatch> ambient = QueryAs<IDispatch>(site);
  if (!ambient) return E_NOINTERFACE;
  // `result` must be an initialised VARIANT, since what it holds is released here before the new
  // value arrives.
  HRESULT hr = VariantClear(result);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return ambient->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result,
                         nullptr, nullptr);
}

// Only an explicit VT_BOOL false counts as design mode. A site without the property, a failed call
// or a value of another type, such as an integer 0, counts as run mode.
bool AmbientIsDesignMode(IOleClientSite *site) {
  Variant userMode;
  return SUCCEEDED(GetAmbientProperty(site, DISPID_AMBIENT_USERMODE, &userMode)) &&
         userMode.vt == VT_BOOL && userMode.boolVal == VARIANT_FALSE;
}

ClientSite::ClientSite() {
  // A new site reports run mode until the host sets otherwise.
  SetAmbient(DISPID_AMBIENT_USERMODE, Variant(true));
}

void ClientSite::SetAmbient(DISPID dispid, const VARIANT &value) {
  // Copied before the list is touched, so `value` may be one that FindAmbient returned from this
  // same list. Replacing in place keeps each DISPID at most once.
  Variant copy(value);
  for (auto &[id, stored] : ambients_)
    if (id == dispid) {
      stored = std::move(copy);
      return;
    }
  ambients_.emplace_back(dispid, std::move(copy));
}

void ClientSite::RemoveAmbient(DISPID dispid) {
  std::erase_if(ambients_, [&](const auto &a) { return a.first == dispid; });
}

// The pointer leads into the list: use it before the next SetAmbient or RemoveAmbient.
const VARIANT *ClientSite::FindAmbient(DISPID dispid) const {
  for (const auto &[id, value] : ambients_)
    if (id == dispid) return &value;
  return nullptr;
}

HRESULT ClientSite::SaveObject() {
  return E_NOTIMPL;
}

HRESULT ClientSite::GetMoniker(DWORD, DWORD, IMoniker **ppmk) {
  if (ppmk != nullptr) *ppmk = nullptr;
  return E_NOTIMPL;
}

HRESULT ClientSite::GetContainer(IOleContainer **ppContainer) {
  if (ppContainer != nullptr) *ppContainer = nullptr;
  return E_NOINTERFACE;
}

HRESULT ClientSite::ShowObject() {
  return S_OK;
}

HRESULT ClientSite::OnShowWindow(BOOL) {
  return S_OK;
}

HRESULT ClientSite::RequestNewObjectLayout() {
  return E_NOTIMPL;
}

HRESULT ClientSite::GetTypeInfoCount(UINT *pctinfo) {
  // A count of 0 agrees with GetTypeInfo, which refuses every index.
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT ClientSite::GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT ClientSite::GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID,
                                  DISPID *rgDispId) {
  return GetIDsOfNamesFromTable(kAmbientNames, riid, rgszNames, cNames, rgDispId);
}

HRESULT ClientSite::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                           DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *, UINT *) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const VARIANT *value = FindAmbient(dispIdMember);
  // The flag is tested as a bit, so a caller that combines DISPATCH_METHOD with
  // DISPATCH_PROPERTYGET is served; a put alone is refused, which leaves ambients read-only to
  // controls.
  if (value == nullptr || (wFlags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
  if (pDispParams != nullptr && pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
  // Without a place for the result, S_OK still tells the caller that the property exists.
  // Otherwise the caller gets a copy of its own to clear.
  return pVarResult == nullptr ? S_OK : VariantCopy(pVarResult, value);
}

} // namespace platform::com
