/*
 * Builds a control and fetches its IPlotra through QueryInterface, so tests hold the same counted
 * pointer a host would.
 */
#include "control_test_support.h"

#include <gtest/gtest.h>

namespace plotra::testing {

ControlUnderTest MakeControl(ControlUi *ui) {
  ControlUnderTest made;
  made.control = platform::com::MakeCom<CPlotra>(ui);
  ::IPlotra *plotra = nullptr;
  EXPECT_EQ(made.control->QueryInterface(IID_IPlotra, reinterpret_cast<void **>(&plotra)), S_OK);
  // Attach takes over the reference that QueryInterface added, without counting another.
  made.plotra.Attach(plotra);
  return made;
}

} // namespace plotra::testing
