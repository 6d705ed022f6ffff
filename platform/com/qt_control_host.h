// ControlHost: a widget that embeds one control, as a container does: it
// creates the control by class (or takes an existing object), gives it a
// client site with ambient properties, initialises it (new, or from a saved
// stream), activates it in place in itself, keeps its window and extent
// following its own size, and closes it when done.
//
//   auto *map = new ControlHost(parentWidget);
//   std::string error;
//   if (FAILED(map->CreateControl(CLSID_Plotra, nullptr, &error))) ...;
//   ComPtr<IDispatch> calls = map->Dispatch();
//
// Runs on the widget's (main) thread.
#pragma once

#include "platform/com/ambient.h"
#include "platform/com/com_ptr.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"

#include <QWidget>

#include <string>

namespace platform::com {

class ControlHost : public QWidget {
public:
  explicit ControlHost(QWidget *parent = nullptr);
  ~ControlHost() override;

  // Creates the control registered as `clsid` (CoCreateInstance's rules and
  // results) and embeds it. `state`, when given, is loaded instead of
  // initialising the control as new.
  HRESULT CreateControl(REFCLSID clsid, IStream *state = nullptr, std::string *error = nullptr);

  // Embeds an object that exists already. E_NOINTERFACE when it has no
  // IOleObject; otherwise the first failing step's result, with the object
  // let go again.
  HRESULT AttachControl(IUnknown *control, IStream *state = nullptr);

  // Closes the control (without saving), takes its site away and releases it.
  void DestroyControl();

  IUnknown *Control() const noexcept { return control_.Get(); }
  ComPtr<IDispatch> Dispatch() const;
  ClientSite &Site() noexcept { return *site_; }

  // Sets an ambient property and tells the control (OnAmbientPropertyChange).
  void SetAmbientProperty(DISPID dispid, const VARIANT &value);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  RECT ClientRect() const;
  SIZEL ClientExtent() const;

  ComPtr<ClientSite> site_;
  ComPtr<IUnknown> control_;
  ComPtr<IOleObject> ole_;
  ComPtr<IOleInPlaceObject> inPlace_;
};

} // namespace platform::com
