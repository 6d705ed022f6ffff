/*
 * Embeds one COM control in a Qt widget and drives it through start, resizing and closing.
 * CreateControl makes the object and hands it to AttachControl, which sets the site, initialises
 * or loads the state, sets the extent and activates in place, in that order. The control's
 * interfaces are stored in the members only once all that has succeeded, so a null ole_ means that
 * no control is running. The client site is made once and serves each control in turn.
 */
#include "platform/com/qt_control_host.h"

#include "platform/com/activation.h"
#include "platform/com/persist.h"
#include "platform/com/qt_window_handle.h"
#include "platform/com/registry_file.h"

#include <QResizeEvent>

namespace platform::com {

ControlHost::ControlHost(QWidget *parent) : QWidget(parent), site_(MakeCom<ClientSite>()) {}

ControlHost::~ControlHost() {
  DestroyControl();
}

RECT ControlHost::ClientRect() const {
  return RECT{0, 0, width(), height()};
}

// OLE extents are in HIMETRIC, hundredths of a millimetre, while rectangles are in pixels: at 96
// dpi a width of 96 pixels is one inch, or 2540 units.
SIZEL ControlHost::ClientExtent() const {
  return SIZEL{PixelsToHimetric(width(), logicalDpiX()), PixelsToHimetric(height(), logicalDpiY())};
}

HRESULT ControlHost::CreateControl(REFCLSID clsid, IStream *state, std::string *error) {
  ComPtr<IUnknown> control;
  HRESULT hr = CreateInstance(RegistrationFilePath(), clsid, IID_IUnknown,
                              reinterpret_cast<void **>(control.ReleaseAndGetAddressOf()), error);
  if (FAILED(hr)) return hr;
  hr = AttachControl(control.Get(), state);
  // AttachControl gives no text of its own, so a general one is set here; the HRESULT tells which
  // failure it was.
  if (FAILED(hr) && error != nullptr) *error = "the control did not start in its window";
  return hr;
}

HRESULT ControlHost::AttachControl(IUnknown *control, IStream *state) {
  DestroyControl();
  ComPtr<IOleObject> ole = QueryAs<IOleObject>(control);
  if (!ole) return E_NOINTERFACE;
  DWORD misc = 0;
  if (FAILED(ole->GetMiscStatus(DVASPECT_CONTENT, &misc))) misc = 0;
  // A control with this flag wants its site, and so the ambient properties, before it loads or
  // initialises. Others get the site after that step.
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  IOleClientSite *site = site_.Get();
  HRESULT hr = siteFirst ? ole->SetClientSite(site) : S_OK;

  if (SUCCEEDED(hr)) {
    // A stream is preferred. A property bag serves only to start as new, and a control with
    // neither interface is accepted when there is no state to load.
    if (ComPtr<IPersistStreamInit> persist = QueryAs<IPersistStreamInit>(control))
      hr = state != nullptr ? persist->Load(state) : persist->InitNew();
    else if (ComPtr<IPersistPropertyBag> bag = QueryAs<IPersistPropertyBag>(control);
             bag && state == nullptr)
      hr = bag->InitNew();
    else if (state != nullptr)
      hr = E_NOINTERFACE; // a saved state that nothing can load
  }
  if (SUCCEEDED(hr) && !siteFirst) hr = ole->SetClientSite(site);
  SIZEL extent = ClientExtent();
  if (SUCCEEDED(hr)) ole->SetExtent(DVASPECT_CONTENT, &extent);
  const RECT position = ClientRect();
  if (SUCCEEDED(hr))
    hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, HwndFromWidget(this), &position);
  if (FAILED(hr)) {
    // The members are not set yet, so DestroyControl would do nothing here and the object has to
    // be closed through the local pointer.
    ole->Close(OLECLOSE_NOSAVE);
    ole->SetClientSite(nullptr);
    return hr;
  }
  control_ = control;
  ole_ = ole;
  inPlace_ = QueryAs<IOleInPlaceObject>(control);
  return S_OK;
}

// Closing comes before the site is taken away, so the control can still reach its site while it
// shuts down. A second call finds null pointers and does nothing.
void ControlHost::DestroyControl() {
  if (ole_) {
    ole_->Close(OLECLOSE_NOSAVE);
    ole_->SetClientSite(nullptr);
  }
  inPlace_.Reset();
  ole_.Reset();
  control_.Reset();
}

ComPtr<IDispatch> ControlHost::Dispatch() const {
  return QueryAs<IDispatch>(control_.Get());
}

void ControlHost::SetAmbientProperty(DISPID dispid, const VARIANT &value) {
  // The value is stored first, so that a control asking for it during the notification gets the
  // new one. It also stays in the site for a control attached later.
  site_->SetAmbient(dispid, value);
  if (ComPtr<IOleControl> control = QueryAs<IOleControl>(control_.Get()))
    control->OnAmbientPropertyChange(dispid);
}

void ControlHost::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (!ole_) return;
  SIZEL extent = ClientExtent();
  ole_->SetExtent(DVASPECT_CONTENT, &extent);
  if (inPlace_) {
    const RECT position = ClientRect();
    inPlace_->SetObjectRects(&position, &position);
  }
}

} // namespace platform::com
