#pragma once
// CPlotra: the drawing control as the COM object a host creates. It owns one
// drawing view (CCadView), which owns the drawing and does the work; the
// control adds the COM identity, the automation interface IPlotra, the
// events, the persisted properties and the registration.
//
// Interfaces: IPlotra (dual, so IDispatch), IOleObject, IOleInPlaceObject
// (IOleWindow), IOleControl, IPersistStreamInit and IPersistPropertyBag
// (IPersist), IConnectionPointContainer with the points _CADEvents and
// IPropertyNotifySink, IPerPropertyBrowsing, ISpecifyPropertyPages and
// ISupportErrorInfo. IObjectSafety is deliberately absent: the control
// writes files and fetches addresses, so it never declares itself safe for
// untrusted callers (E_NOINTERFACE). The control always activates in place
// with a window of its own, never windowless.
//
// The hooks of IPlotra are declared here once, by the generated macro, and
// defined by family in members_*.cpp: one file per family of members, each
// a thin binding of the automation conventions (neutral results, rounding,
// VARIANT_BOOL) to the view operations.
//
// Apartment-threaded: every call, window message and event of one control
// runs on the thread that created it; nothing is locked.

#include "plotra/automation/cad_events.h"
#include "plotra/automation/plotra_automation_hooks.h"
#include "plotra/control/control_events.h"
#include "plotra/view/cad_view.h"

#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/qt_ole_control.h"

#include <memory>

namespace plotra {

class ControlUi;
class ControlPrinting;

// IPersistStreamInit and IPersistPropertyBag share GetClassID and InitNew;
// CPlotra answers both once.
class ControlPersistence : public IPersistStreamInit, public IPersistPropertyBag {
public:
  using Interfaces = platform::com::InterfaceList<IPersistStreamInit, IPersistPropertyBag>;
};

class CPlotra : public platform::com::ComObject<
                    automation::PlotraAutomationBase, platform::com::QtOleControl,
                    ControlPersistence, platform::com::ConnectionPointContainerImpl,
                    IPerPropertyBrowsing, ISpecifyPropertyPages, ISupportErrorInfo> {
public:
  // `ui` supplies the window and the About box (not owned; it outlives the
  // control). Without one the control cannot activate in place and has no
  // About box; the class factory always gives one.
  explicit CPlotra(ControlUi *ui = nullptr);
  ~CPlotra() override;

  // The view the control owns, alive from construction to final release.
  CCadView &View() noexcept { return *view_; }
  const CCadView &View() const noexcept { return *view_; }
  // The view's printer and the printers and dialogs it works with.
  ControlPrinting &Printing() noexcept { return *printing_; }

  // The stock-pattern property setters (BackColor, GridHeight): asks the
  // property-change sinks whether `dispid` may change (false: refused;
  // always true while events are frozen) and tells them it has changed.
  bool RequestPropertyEdit(DISPID dispid);
  void PropertyChanged(DISPID dispid);
  // The persisted state has changed since the last save.
  void SetDirty() noexcept { dirty_ = true; }

  // IPersist, IPersistStreamInit, IPersistPropertyBag: the extent and the
  // persisted properties (control_persistence.h), loaded all or nothing.
  HRESULT GetClassID(CLSID *pClassID) override;
  HRESULT InitNew() override;
  HRESULT IsDirty() override;
  HRESULT Load(LPSTREAM pStm) override;
  HRESULT Save(LPSTREAM pStm, BOOL fClearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER *pCbSize) override;
  HRESULT Load(IPropertyBag *pPropBag, IErrorLog *pErrorLog) override;
  HRESULT Save(IPropertyBag *pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;

  // IPerPropertyBrowsing: E_NOTIMPL for the persisted properties (a browser
  // shows their values itself); any other property's value as text, or the
  // error of reading it.
  HRESULT GetDisplayString(DISPID dispID, BSTR *pBstr) override;
  // BackColor goes to the standard colour page; no other property has one.
  HRESULT MapPropertyToPage(DISPID dispID, CLSID *pClsid) override;
  HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR *pCaStringsOut,
                               CADWORD *pCaCookiesOut) override;
  HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT *pVarOut) override;

  // ISpecifyPropertyPages: only the standard colour page.
  HRESULT GetPages(CAUUID *pPages) override;

  // ISupportErrorInfo: IPlotra supports it, though no member sets an
  // error object.
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

protected:
  IOleClientSite *AutomationClientSite() const override;

  // OleControlImpl and QtOleControl.
  const CLSID &ControlClassId() const override;
  DWORD ControlMiscStatus() const override;
  QWidget *CreateControlWidget(QWidget *parent) override;
  void OnInPlaceActivated(const RECT &position) override;
  bool IsDirtyForClose() const override { return dirty_; }

  PLOTRA_AUTOMATION_HOOK_DECLARATIONS

private:
  ControlUi *ui_;
  std::unique_ptr<CCadView> view_;
  // The view's printer and the printers and dialogs it works with; goes
  // before the view it works on.
  std::unique_ptr<ControlPrinting> printing_;
  platform::com::ConnectionPoint eventPoint_;
  platform::com::ConnectionPoint propertyNotifyPoint_;
  ControlEvents events_;
  OLE_COLOR backColor_ = 0xFFFFFF;
  SHORT hiddenViewDialogType_ = 0;
  LONG hiddenViewDialogData_ = 0;
  bool dirty_ = false;
};

} // namespace plotra
