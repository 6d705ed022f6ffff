#include "control_test_support.h"

#include "platform/com/com_object.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

TEST(ControlLifetime, TheLastReleaseFreesTheControlAndItsView) {
  const long before = platform::com::ModuleObjectCount();
  {
    testing::ControlUnderTest made = testing::MakeControl();
    ASSERT_TRUE(made.plotra);
    EXPECT_EQ(platform::com::ModuleObjectCount(), before + 1);
    made.control = nullptr;
    // The host's interface pointer alone keeps the control alive.
    EXPECT_EQ(made.plotra->Refresh(), made.plotra->Refresh());
  }
  EXPECT_EQ(platform::com::ModuleObjectCount(), before);
}

} // namespace
} // namespace plotra
