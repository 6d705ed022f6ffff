#include "plotra/control/plotra_control.h"

#include "plotra/control/control_printing.h"

namespace plotra {

CPlotra::CPlotra()
    : view_(std::make_unique<CCadView>()), printing_(std::make_unique<ControlPrinting>(*view_)) {}

// The view goes first: it destroys the drawing, fonts and bitmaps, and may
// still fire nothing once it is gone.
CPlotra::~CPlotra() {
  printing_.reset(); // it works on the view
  view_.reset();
}

IOleClientSite *CPlotra::AutomationClientSite() const {
  return nullptr;
}

} // namespace plotra
