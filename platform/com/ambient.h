// Ambient properties: what a container tells its controls about itself
// (design or run mode, colours, locale), read by the control through the
// IDispatch of its client site.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "platform/com/ole.h"
#include "platform/com/variant.h"

#include <utility>
#include <vector>

inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
inline constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr DISPID DISPID_AMBIENT_SCALEUNITS = -707;
inline constexpr DISPID DISPID_AMBIENT_TEXTALIGN = -708;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
inline constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
inline constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
inline constexpr DISPID DISPID_AMBIENT_SUPPORTSMNEMONICS = -714;
inline constexpr DISPID DISPID_AMBIENT_AUTOCLIP = -715;
inline constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;

namespace platform::com {

// The control's side: asks the container for one ambient property (a
// property get through the site's IDispatch, no arguments). `result` holds
// a valid variant and is cleared first. E_NOINTERFACE when there is no site
// or it has no IDispatch; otherwise what Invoke answers.
HRESULT GetAmbientProperty(IOleClientSite *site, DISPID dispid, VARIANT *result);

// Whether the container reports design mode: only an answer of VT_BOOL
// VARIANT_FALSE to UserMode counts. No site, no ambient IDispatch, a failing
// call and an answer of another type all mean run mode.
bool AmbientIsDesignMode(IOleClientSite *site);

// The container's side: a client site with its ambient properties, for a
// host that embeds controls. UserMode is VARIANT_TRUE until set otherwise.
// Its IDispatch answers property gets of the ambient properties it holds
// (DISP_E_MEMBERNOTFOUND for others and for puts, DISP_E_BADPARAMCOUNT
// when arguments are given) and knows their documented names
// ("UserMode", "BackColor", ...) in GetIDsOfNames.
class ClientSite : public ComObject<IOleClientSite, IDispatch> {
public:
  ClientSite();

  // Sets or replaces an ambient property. The host tells its controls with
  // IOleControl::OnAmbientPropertyChange.
  void SetAmbient(DISPID dispid, const VARIANT &value);
  void RemoveAmbient(DISPID dispid);
  const VARIANT *FindAmbient(DISPID dispid) const;

  HRESULT SaveObject() override;
  HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) override;
  HRESULT GetContainer(IOleContainer **ppContainer) override;
  HRESULT ShowObject() override;
  HRESULT OnShowWindow(BOOL fShow) override;
  HRESULT RequestNewObjectLayout() override;

  HRESULT GetTypeInfoCount(UINT *pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                        DISPID *rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS *pDispParams,
                 VARIANT *pVarResult, EXCEPINFO *pExcepInfo, UINT *puArgErr) override;

private:
  std::vector<std::pair<DISPID, Variant>> ambients_;
};

} // namespace platform::com
