/*
 * Connects the COM interfaces a host calls to one drawing view and the helpers working on it.
 * Construction points the view at the event connection point, and destruction takes that apart
 * again in a fixed order. Saving and sizing read the properties back through the control's own
 * IDispatch into a PersistedState; loading fills such a state first and then applies it through
 * the same IDispatch, so streams and property bags share one route. The dirty flag ties the two
 * together and is cleared only once a load or save has succeeded throughout.
 */
#include "plotra/control/plotra_control.h"

#include "plotra/control/control_persistence.h"
#include "plotra/control/control_printing.h"
#include "plotra/control/control_ui.h"
#include "plotra/control/plotra_class_ids.h"
#include "plotra/tools/mouse_tools.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/task_memory.h"

#include <cstdlib>

namespace plotra {

// Both connection points take the control's own unknown as their owner, and events_ fires through
// eventPoint_, so it has to be declared after that point in the class.
CPlotra::CPlotra(ControlUi *ui)
    : ui_(ui), view_(std::make_unique<CCadView>()),
      printing_(std::make_unique<ControlPrinting>(*view_)),
      eventPoint_(GetUnknown(), DIID_CADEvents),
      propertyNotifyPoint_(GetUnknown(), IID_IPropertyNotifySink), events_(eventPoint_) {
  RegisterConnectionPoint(eventPoint_);
  RegisterConnectionPoint(propertyNotifyPoint_);
  view_->backgroundColor = backColor_;
  // The view holds plain pointers here. events_ is a member that dies with the control, which is
  // why the destructor clears this pointer before the view goes.
  view_->control = &events_;
  view_->tools = &ProcessMouseTools();
}

// The window goes first (it refers to the view), then the view, which
// destroys the drawing, fonts and bitmaps and fires nothing once detached;
// the connection points release their sinks last.
CPlotra::~CPlotra() {
  // Must run while the view and its event link are intact, since the window being closed was
  // created on *view_.
  InPlaceDeactivate();
  view_->control = nullptr;
  printing_.reset(); // it works on the view
  view_.reset();
}

IOleClientSite *CPlotra::AutomationClientSite() const {
  return ClientSite();
}

const CLSID &CPlotra::ControlClassId() const {
  return CLSID_Plotra;
}

DWORD CPlotra::ControlMiscStatus() const {
  return kPlotraMiscStatus;
}

QWidget *CPlotra::CreateControlWidget(QWidget *parent) {
  if (ui_ == nullptr) return nullptr;
  return ui_->CreateControlWindow(parent, *view_);
}

// The window is the view's now: it paints into the position rectangle's
// size, with the scales computed for it and the default font present.
void CPlotra::OnInPlaceActivated(const RECT &position) {
  // The differences are taken as absolute values, so a rectangle with its edges swapped still
  // gives a positive size: left 740 and right 100 make a width of 640. The scale and the default
  // font both depend on this size, hence the order.
  view_->transform.SetDeviceRect(std::abs(position.right - position.left),
                                 std::abs(position.bottom - position.top));
  view_->transform.RecalcViewScale(0);
  view_->fonts.AddDefaultFont(view_->transform);
  view_->RequestRedraw();
}

bool CPlotra::RequestPropertyEdit(DISPID dispid) {
  if (EventsFrozen()) return true;
  return platform::com::FireOnRequestEdit(propertyNotifyPoint_, dispid);
}

// A change made while events are frozen is dropped, not queued: this method sends nothing for it
// after the thaw.
void CPlotra::PropertyChanged(DISPID dispid) {
  if (EventsFrozen()) return;
  platform::com::FireOnChanged(propertyNotifyPoint_, dispid);
}

// ---- persistence ----

HRESULT CPlotra::GetClassID(CLSID *pClassID) {
  if (pClassID == nullptr) return E_POINTER;
  *pClassID = CLSID_Plotra;
  return S_OK;
}

// A new control keeps the defaults it was constructed with.
HRESULT CPlotra::InitNew() {
  return S_OK;
}

// S_FALSE is a success code too, so a caller has to compare with S_OK; SUCCEEDED would report a
// clean control as dirty.
HRESULT CPlotra::IsDirty() {
  return dirty_ ? S_OK : S_FALSE;
}

namespace {

// Reads the whole saved state first, so that bad data changes nothing; the
// current values are the fallback should a setter fail half-way.
template <class Source>
HRESULT LoadInto(IDispatch *self, SIZEL extent, PersistedState &loaded, Source &&read) {
  HRESULT hr = read(loaded);
  if (FAILED(hr)) return hr;
  PersistedState before;
  hr = CapturePersistedState(self, extent, before);
  if (FAILED(hr)) return hr;
  return ApplyPersistedState(self, loaded, before);
}

} // namespace

HRESULT CPlotra::Load(LPSTREAM pStm) {
  if (pStm == nullptr) return E_POINTER;
  PersistedState loaded;
  const HRESULT hr = LoadInto(this, Extent(), loaded, [&](PersistedState &state) {
    return ReadPersistedState(pStm, state);
  });
  if (FAILED(hr)) return hr;
  SetExtentValue(*loaded.extent);
  // Cleared last, so that a setter which marks the control dirty while the state is applied does
  // not leave it dirty after loading.
  dirty_ = false;
  return S_OK;
}

HRESULT CPlotra::Save(LPSTREAM pStm, BOOL fClearDirty) {
  if (pStm == nullptr) return E_POINTER;
  PersistedState state;
  HRESULT hr = CapturePersistedState(this, Extent(), state);
  if (SUCCEEDED(hr)) hr = WritePersistedState(pStm, state);
  if (FAILED(hr)) return hr;
  // A save with fClearDirty false, such as a copy, leaves the control dirty, and so does a failed
  // one.
  if (fClearDirty) dirty_ = false;
  return S_OK;
}

// Measures the state as it is now, so the answer holds only until a persisted property or the
// extent changes.
HRESULT CPlotra::GetSizeMax(ULARGE_INTEGER *pCbSize) {
  if (pCbSize == nullptr) return E_POINTER;
  PersistedState state;
  const HRESULT hr = CapturePersistedState(this, Extent(), state);
  if (FAILED(hr)) return hr;
  pCbSize->QuadPart = PersistedStreamSize(state);
  return S_OK;
}

HRESULT CPlotra::Load(IPropertyBag *pPropBag, IErrorLog *pErrorLog) {
  if (pPropBag == nullptr) return E_POINTER;
  PersistedState loaded;
  const HRESULT hr = LoadInto(this, Extent(), loaded, [&](PersistedState &state) {
    return ReadPersistedState(pPropBag, pErrorLog, state);
  });
  if (FAILED(hr)) return hr;
  // A bag that yields no extent leaves the control at its present size.
  if (loaded.extent) SetExtentValue(*loaded.extent);
  dirty_ = false;
  return S_OK;
}

HRESULT CPlotra::Save(IPropertyBag *pPropBag, BOOL fClearDirty, BOOL) {
  if (pPropBag == nullptr) return E_POINTER;
  PersistedState state;
  HRESULT hr = CapturePersistedState(this, Extent(), state);
  if (SUCCEEDED(hr)) hr = WritePersistedState(pPropBag, state);
  if (FAILED(hr)) return hr;
  if (fClearDirty) dirty_ = false;
  return S_OK;
}

// ---- property browsing and pages ----

HRESULT CPlotra::GetDisplayString(DISPID dispID, BSTR *pBstr) {
  if (pBstr == nullptr) return E_POINTER;
  *pBstr = nullptr;
  if (IsPersistedProperty(dispID)) return E_NOTIMPL;
  platform::com::Variant value;
  HRESULT hr = platform::com::GetProperty(this, dispID, &value);
  if (FAILED(hr)) return hr;
  platform::com::Variant text;
  hr = ::VariantChangeType(&text, &value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  *pBstr = text.bstrVal;
  text.vt = VT_EMPTY; // handed to the caller
  return S_OK;
}

HRESULT CPlotra::MapPropertyToPage(DISPID dispID, CLSID *pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  if (dispID != DISPID_BACKCOLOR) {
    *pClsid = GUID{};
    return E_NOTIMPL;
  }
  *pClsid = CLSID_StockColorPage;
  return S_OK;
}

HRESULT CPlotra::GetPredefinedStrings(DISPID, CALPOLESTR *, CADWORD *) {
  return E_NOTIMPL;
}

HRESULT CPlotra::GetPredefinedValue(DISPID, DWORD, VARIANT *) {
  return E_NOTIMPL;
}

HRESULT CPlotra::GetPages(CAUUID *pPages) {
  if (pPages == nullptr) return E_POINTER;
  // The caller owns this array and frees it with CoTaskMemFree; on failure the count and pointer
  // are zeroed, so nothing is left to free.
  auto *pages = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
  if (pages == nullptr) {
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return E_OUTOFMEMORY;
  }
  pages[0] = CLSID_StockColorPage;
  pPages->cElems = 1;
  pPages->pElems = pages;
  return S_OK;
}

HRESULT CPlotra::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID_IPlotra ? S_OK : S_FALSE;
}

} // namespace plotra
