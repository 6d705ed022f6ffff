// OleControlImpl: the OLE side of an embedded control that has a window of
// its own: the client site, in-place activation into the container's window,
// the extent, the miscellaneous status, and freezing of events.
//
//   class Control : public ComObject<IControl, QtOleControl, ...> {
//     const CLSID &ControlClassId() const override { return CLSID_Control; }
//     DWORD ControlMiscStatus() const override { return OLEMISC_SETCLIENTSITEFIRST | ...; }
//   };
//
// The windowing glue (QtOleControl in platform/com/qt_ole_control.h)
// creates, moves, shows and destroys the window; the control itself hears
// about activation and ambient changes through the On... hooks. The order a
// container follows: SetClientSite, then InitNew or Load of a persistence
// interface, SetExtent, then DoVerb(OLEIVERB_INPLACEACTIVATE, ...,
// hwndParent, position); SetObjectRects on every move or resize; Close and
// SetClientSite(nullptr) at the end.
//
// Not provided (E_NOTIMPL or the documented "not supported" result):
// monikers, data transfer, advise sinks, verb enumeration, colour schemes,
// opening in a separate window, windowless activation.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/ole.h"

namespace platform::com {

class OleControlImpl : public IOleObject, public IOleInPlaceObject, public IOleControl {
public:
  using Interfaces = InterfaceList<IOleObject, IOleInPlaceObject, IOleControl>;

  // IOleObject.
  // Keeps a reference to the site (null releases it).
  HRESULT SetClientSite(IOleClientSite *pClientSite) override;
  HRESULT GetClientSite(IOleClientSite **ppClientSite) override;
  HRESULT SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
  // Asks the site to save the control first when it is dirty and the option
  // is OLECLOSE_SAVEIFDIRTY or OLECLOSE_PROMPTSAVE; then deactivates.
  HRESULT Close(DWORD dwSaveOption) override;
  HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker *pmk) override;
  HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker **ppmk) override;
  HRESULT InitFromData(IDataObject *pDataObject, BOOL fCreation, DWORD dwReserved) override;
  HRESULT GetClipboardData(DWORD dwReserved, IDataObject **ppDataObject) override;
  // OLEIVERB_PRIMARY, _SHOW, _UIACTIVATE and _INPLACEACTIVATE activate the
  // control in place (its window created in hwndParent at lprcPosRect; both
  // required the first time: E_INVALIDARG) and show it; when already
  // active they move it to lprcPosRect (if given) and show it.
  // OLEIVERB_HIDE hides the window; OLEIVERB_DISCARDUNDOSTATE does nothing.
  // OLEIVERB_OPEN and other negative verbs: E_NOTIMPL. Positive verbs the
  // control does not know run the primary verb and answer
  // OLEOBJ_S_INVALIDVERB.
  HRESULT DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite *pActiveSite, LONG lindex, HWND hwndParent,
                 LPCRECT lprcPosRect) override;
  HRESULT EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) override;
  HRESULT Update() override;
  HRESULT IsUpToDate() override;
  HRESULT GetUserClassID(CLSID *pClsid) override;
  HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR *pszUserType) override;
  // The extent in HIMETRIC, for DVASPECT_CONTENT only (DV_E_DVASPECT).
  HRESULT SetExtent(DWORD dwDrawAspect, SIZEL *psizel) override;
  HRESULT GetExtent(DWORD dwDrawAspect, SIZEL *psizel) override;
  HRESULT Advise(IAdviseSink *pAdvSink, DWORD *pdwConnection) override;
  HRESULT Unadvise(DWORD dwConnection) override;
  HRESULT EnumAdvise(IEnumSTATDATA **ppenumAdvise) override;
  // The control's status for every aspect; E_POINTER for a null result.
  HRESULT GetMiscStatus(DWORD dwAspect, DWORD *pdwStatus) override;
  HRESULT SetColorScheme(LOGPALETTE *pLogpal) override;

  // IOleWindow and IOleInPlaceObject.
  // The control's window while it is active in place, else E_FAIL.
  HRESULT GetWindow(HWND *phwnd) override;
  HRESULT ContextSensitiveHelp(BOOL fEnterMode) override;
  HRESULT InPlaceDeactivate() override;
  HRESULT UIDeactivate() override;
  // Moves the window to lprcPosRect (the clip rectangle is not used: the
  // parent window clips). OLE_E_NOT_INPLACEACTIVE when not active.
  HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
  HRESULT ReactivateAndUndo() override;

  // IOleControl.
  HRESULT GetControlInfo(CONTROLINFO *pCI) override;
  HRESULT OnMnemonic(MSG *pMsg) override;
  HRESULT OnAmbientPropertyChange(DISPID dispID) override;
  // Counted: events stay frozen until every freeze is thawed.
  HRESULT FreezeEvents(BOOL bFreeze) override;

  // For the control's own members.
  IOleClientSite *ClientSite() const noexcept { return site_.Get(); }
  bool IsInPlaceActive() const noexcept { return window_ != nullptr; }
  HWND ControlWindow() const noexcept { return window_; }
  bool EventsFrozen() const noexcept { return freezeCount_ > 0; }
  SIZEL Extent() const noexcept { return extent_; }
  // Design mode as the container reports it (AmbientIsDesignMode).
  bool InDesignMode() const;

protected:
  // The extent starts at 2 by 2 inches (5080 by 5080 HIMETRIC).
  OleControlImpl() = default;
  virtual ~OleControlImpl();

  void SetExtentValue(SIZEL extent) noexcept { extent_ = extent; }

  // What GetUserClassID and GetMiscStatus (for every aspect) answer.
  virtual const CLSID &ControlClassId() const = 0;
  virtual DWORD ControlMiscStatus() const = 0;

  // The window, supplied by the windowing glue. CreateControlWindow makes
  // the control's window as a child of `parent` at `position` and hidden.
  virtual HRESULT CreateControlWindow(HWND parent, const RECT &position, HWND *window) = 0;
  virtual void MoveControlWindow(const RECT &position) = 0;
  virtual void ShowControlWindow(bool show) = 0;
  virtual void DestroyControlWindow() = 0;

  // Hooks for the control. OnInPlaceActivated runs once the window exists,
  // before it is shown; OnInPlaceDeactivating before the window goes.
  virtual void OnInPlaceActivated(const RECT &) {}
  virtual void OnInPlaceDeactivating() {}
  virtual void OnPositionChanged(const RECT &) {}
  virtual void OnExtentChanged() {}
  virtual void OnAmbientChanged(DISPID) {}
  virtual void OnClientSiteChanged() {}
  // Whether Close should ask the site to save the control.
  virtual bool IsDirtyForClose() const { return false; }

private:
  HRESULT ActivateInPlace(HWND parent, LPCRECT position);

  SIZEL extent_{5080, 5080};
  ComPtr<IOleClientSite> site_;
  HWND window_ = nullptr;
  int freezeCount_ = 0;
};

} // namespace platform::com
