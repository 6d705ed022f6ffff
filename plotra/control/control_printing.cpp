/*
 * Ties a view to a CPrinter over the system's devices; UseDevices replaces that object, so a
 * reference obtained earlier from Printer() must not be kept.
 */
#include "plotra/control/control_printing.h"

namespace plotra {

ControlPrinting::ControlPrinting(CCadView &view)
    : view_(view), printer_(std::make_unique<CPrinter>(view, systemPrinters_, systemDialogs_)) {}

void ControlPrinting::UseDevices(PrinterSource *printers, PrintDialogs *dialogs) {
  printer_ = std::make_unique<CPrinter>(view_, printers != nullptr ? *printers : systemPrinters_,
                                        dialogs != nullptr ? *dialogs : systemDialogs_);
}

} // namespace plotra
