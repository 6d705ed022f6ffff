#pragma once
// A control made the way a host makes it, and its automation interface.

#include "plotra/control/plotra_control.h"

#include "platform/com/com_ptr.h"

namespace plotra::testing {

struct ControlUnderTest {
  platform::com::ComPtr<CPlotra> control;
  // The control's IPlotra, as QueryInterface hands it to a host.
  platform::com::ComPtr<::IPlotra> plotra;

  CCadView &View() { return control->View(); }
};

// `ui` (not owned) gives the control its window and About box.
ControlUnderTest MakeControl(ControlUi *ui = nullptr);

} // namespace plotra::testing
