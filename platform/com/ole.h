// The OLE interfaces of an embedded control: the container's client site,
// the control's IOleObject and in-place activation, IOleControl, and the
// small interfaces a control answers for its host's tools.
//
// In this library a control activates in place inside the parent window
// that DoVerb names (hwndParent), at the position rectangle it gives
// (lprcPosRect, pixels relative to the parent). The container needs no
// IOleInPlaceSite: the client site and the verb's arguments are all a
// control reads. Monikers, data objects, advise sinks, verb enumeration and
// colour schemes are not part of this library; their types exist for the
// signatures, and a control answers those members E_NOTIMPL.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

struct IMoniker;
struct IDataObject;
struct IEnumOLEVERB;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IOleContainer;
struct LOGPALETTE;
struct HACCEL__;
using HACCEL = HACCEL__ *;

// Verbs (IOleObject::DoVerb).
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;

// IOleObject::Close.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

// Aspects.
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

// IOleObject::GetMiscStatus bits.
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
inline constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr DWORD OLEMISC_STATIC = 0x8;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
inline constexpr DWORD OLEMISC_IMEMODE = 0x40000;

struct IOleClientSite : IUnknown {
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) = 0;
  virtual HRESULT GetContainer(IOleContainer **ppContainer) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL fShow) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite *pClientSite) = 0;
  virtual HRESULT GetClientSite(IOleClientSite **ppClientSite) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
  virtual HRESULT Close(DWORD dwSaveOption) = 0;
  virtual HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker *pmk) = 0;
  virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) = 0;
  virtual HRESULT InitFromData(IDataObject *pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
  virtual HRESULT GetClipboardData(DWORD dwReserved, IDataObject **ppDataObject) = 0;
  virtual HRESULT DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite *pActiveSite, LONG lindex,
                         HWND hwndParent, LPCRECT lprcPosRect) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID *pClsid) = 0;
  virtual HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR *pszUserType) = 0;
  virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;
  virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;
  virtual HRESULT Advise(IAdviseSink *pAdvSink, DWORD *pdwConnection) = 0;
  virtual HRESULT Unadvise(DWORD dwConnection) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA **ppenumAdvise) = 0;
  virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD *pdwStatus) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE *pLogpal) = 0;
};

struct IOleWindow : IUnknown {
  virtual HRESULT GetWindow(HWND *phwnd) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

struct IOleInPlaceObject : IOleWindow {
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;
};

struct CONTROLINFO {
  ULONG cb;
  HACCEL hAccel;
  USHORT cAccel;
  DWORD dwFlags;
};

struct IOleControl : IUnknown {
  virtual HRESULT GetControlInfo(CONTROLINFO *pCI) = 0;
  virtual HRESULT OnMnemonic(MSG *pMsg) = 0;
  virtual HRESULT OnAmbientPropertyChange(DISPID dispID) = 0;
  virtual HRESULT FreezeEvents(BOOL bFreeze) = 0;
};

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

struct CALPOLESTR {
  ULONG cElems;
  LPOLESTR *pElems;
};
struct CADWORD {
  ULONG cElems;
  DWORD *pElems;
};
struct CAUUID {
  ULONG cElems;
  GUID *pElems; // freed by the caller with CoTaskMemFree
};

struct IPerPropertyBrowsing : IUnknown {
  virtual HRESULT GetDisplayString(DISPID dispID, BSTR *pBstr) = 0;
  virtual HRESULT MapPropertyToPage(DISPID dispID, CLSID *pClsid) = 0;
  virtual HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR *pCaStringsOut,
                                       CADWORD *pCaCookiesOut) = 0;
  virtual HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT *pVarOut) = 0;
};

struct ISpecifyPropertyPages : IUnknown {
  virtual HRESULT GetPages(CAUUID *pPages) = 0;
};

inline constexpr IID IID_IOleClientSite =
    platform::com::ParseGuid("{00000118-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleObject =
    platform::com::ParseGuid("{00000112-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleWindow =
    platform::com::ParseGuid("{00000114-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleInPlaceObject =
    platform::com::ParseGuid("{00000113-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleControl =
    platform::com::ParseGuid("{B196B288-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_ISupportErrorInfo =
    platform::com::ParseGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
inline constexpr IID IID_IPerPropertyBrowsing =
    platform::com::ParseGuid("{376BD3AA-3845-101B-84ED-08002B2EC713}");
inline constexpr IID IID_ISpecifyPropertyPages =
    platform::com::ParseGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
DECLARE_COM_INTERFACE(IOleClientSite, IUnknown, IID_IOleClientSite)
DECLARE_COM_INTERFACE(IOleObject, IUnknown, IID_IOleObject)
DECLARE_COM_INTERFACE(IOleWindow, IUnknown, IID_IOleWindow)
DECLARE_COM_INTERFACE(IOleInPlaceObject, IOleWindow, IID_IOleInPlaceObject)
DECLARE_COM_INTERFACE(IOleControl, IUnknown, IID_IOleControl)
DECLARE_COM_INTERFACE(ISupportErrorInfo, IUnknown, IID_ISupportErrorInfo)
DECLARE_COM_INTERFACE(IPerPropertyBrowsing, IUnknown, IID_IPerPropertyBrowsing)
DECLARE_COM_INTERFACE(ISpecifyPropertyPages, IUnknown, IID_ISpecifyPropertyPages)

namespace platform::com {

// HIMETRIC units (0.01 mm, 2540 to the inch) and pixels at `dpi` pixels
// per inch, rounded half away from zero. A `dpi` of 0 or less gives 0.
LONG PixelsToHimetric(LONG pixels, int dpi);
LONG HimetricToPixels(LONG himetric, int dpi);

} // namespace platform::com
