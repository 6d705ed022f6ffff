#pragma once
// The control's way to the printers: the printer object of its view and
// the printers and dialogs it works with. By default those are the
// system's (Qt's print support, dialogs modal over the control's window);
// a test, or a host that answers the dialogs itself, puts others in place.

#include "plotra/print/print_devices.h"
#include "plotra/print/printer.h"
#include "plotra/view/cad_view.h"

#include <memory>

class QWidget;

namespace plotra {

class ControlPrinting {
public:
  explicit ControlPrinting(CCadView &view);
  ControlPrinting(const ControlPrinting &) = delete;
  ControlPrinting &operator=(const ControlPrinting &) = delete;

  CPrinter &Printer() { return *printer_; }

  // Puts other printers and dialogs in place of the system's; a null one
  // puts the system's back. Not owned: each must outlive its use here.
  void UseDevices(PrinterSource *printers, PrintDialogs *dialogs);
  // The window the system's dialogs are modal over (none: no parent).
  void SetDialogParent(QWidget *parent) { systemDialogs_.SetParent(parent); }

private:
  CCadView &view_;
  QtPrinterSource systemPrinters_;
  QtPrintDialogs systemDialogs_;
  std::unique_ptr<CPrinter> printer_;
};

} // namespace plotra
