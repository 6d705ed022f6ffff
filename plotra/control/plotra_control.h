#pragma once
// CPlotra: the drawing control as the COM object a host creates. It owns one
// drawing view (CCadView), which owns the drawing and does the work; the
// control adds the COM identity, the automation interface IPlotra, the
// events, the persisted properties and the registration.
//
// The hooks of IPlotra are declared here once, by the generated macro, and
// defined by family in members_*.cpp: one file per family of members, each
// a thin binding of the automation conventions (neutral results, rounding,
// VARIANT_BOOL) to the view operations. Members not bound yet are listed in
// unbound_members.txt and answer E_NOTIMPL.
//
// Apartment-threaded: every call, window message and event of one control
// runs on the thread that created it; nothing is locked.

#include "plotra/automation/plotra_automation_hooks.h"
#include "plotra/view/cad_view.h"

#include "platform/com/com_object.h"

#include <memory>

namespace plotra {

class ControlPrinting;

class CPlotra : public platform::com::ComObject<automation::PlotraAutomationBase> {
public:
  CPlotra();
  ~CPlotra() override;

  // The view the control owns, alive from construction to final release.
  CCadView &View() noexcept { return *view_; }
  const CCadView &View() const noexcept { return *view_; }
  // The view's printer and the printers and dialogs it works with.
  ControlPrinting &Printing() noexcept { return *printing_; }

protected:
  IOleClientSite *AutomationClientSite() const override;

  PLOTRA_AUTOMATION_HOOK_DECLARATIONS

private:
  std::unique_ptr<CCadView> view_;
  std::unique_ptr<ControlPrinting> printing_;
};

} // namespace plotra
