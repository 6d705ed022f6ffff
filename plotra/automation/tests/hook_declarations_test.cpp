// PLOTRA_AUTOMATION_HOOK_DECLARATIONS is how a control declares its hooks:
// in a class of any namespace it must declare every hook of the base, each
// one overriding the base's, so that the class can be instantiated. The
// recorder declares its hooks the same way, so every test that calls a
// function through it also runs the hook the macro declared.
#include "plotra/automation/plotra_automation_hooks.h"
#include "plotra/automation/recording_plotra.h"

#include "platform/com/com_object.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace elsewhere {

// Declared only: nothing constructs it, so its hooks need no definitions.
class DeclaredControl : public platform::com::ComObject<plotra::automation::PlotraAutomationBase> {
private:
  IOleClientSite *AutomationClientSite() const override;
  PLOTRA_AUTOMATION_HOOK_DECLARATIONS
};

} // namespace elsewhere

namespace {

TEST(HookDeclarations, OverrideEveryHookOfTheBaseFromAnyNamespace) {
  // `override` on each declaration stops the build if a hook's signature is
  // not the base's; a hook left out leaves the class abstract.
  static_assert(!std::is_abstract_v<elsewhere::DeclaredControl>);
  static_assert(!std::is_abstract_v<plotra::automation::RecordingPlotra>);
  static_assert(std::is_base_of_v<IPlotra, elsewhere::DeclaredControl>);
}

} // namespace
