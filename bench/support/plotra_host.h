// The drawing control as a host holds it: the control object and its
// IPlotra function table, with a view of the size the host's window gives
// it, and a layer of its own opened by name.
#pragma once

#include "platform/com/bstr.h"
#include "plotra/control/plotra_control.h"

#include <string>

namespace bench_support {

struct PlotraHost {
  platform::com::ComPtr<plotra::CPlotra> control = platform::com::MakeCom<plotra::CPlotra>(nullptr);
  platform::com::ComPtr<::IPlotra> plotra;
  SHORT layer = 0;

  PlotraHost(int width, int height, const std::u16string &layerName) {
    ::IPlotra *p = nullptr;
    control->QueryInterface(IID_IPlotra, reinterpret_cast<void **>(&p));
    plotra.Attach(p);
    control->View().transform.SetDeviceRect(width, height);
    plotra->LayerOpen(platform::com::Bstr(layerName).Get(), &layer);
  }
};

} // namespace bench_support
