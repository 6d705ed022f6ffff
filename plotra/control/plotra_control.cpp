#include "plotra/control/plotra_control.h"

namespace plotra {

CPlotra::CPlotra() : view_(std::make_unique<CCadView>()) {}

// The view goes first: it destroys the drawing, fonts and bitmaps, and may
// still fire nothing once it is gone.
CPlotra::~CPlotra() {
  view_.reset();
}

IOleClientSite *CPlotra::AutomationClientSite() const {
  return nullptr;
}

} // namespace plotra
