// The Print members: the print job, the page set-up dialog, printer
// resolutions and the printer settings of the view. The settings are
// stored as given (a negative margin counts as 0 when it is used); only
// PrintLineWidth and PrintRatioSameAsView have a rule of their own.
#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/control/control_printing.h"

#include "platform/com/bstr.h"

namespace plotra {

using members::AsGiven;
using members::HostText;
using platform::com::Bstr;

// The outcome of the job is not the host's to see: it prints, or it does
// not, and the view is as before either way.
HRESULT CPlotra::DoPrintView(SHORT flags, std::u16string_view printerName) {
  Printing().Printer().PrintView(flags, HostText(printerName));
  return S_OK;
}

HRESULT CPlotra::DoPrintSetup() {
  Printing().Printer().PageSetup();
  return S_OK;
}

HRESULT CPlotra::DoPrinterWidthDPI(std::u16string_view printerName, SHORT &result) {
  result = Printing().Printer().PrinterWidthDpi(HostText(printerName));
  return S_OK;
}

HRESULT CPlotra::DoPrinterHeightDPI(std::u16string_view printerName, SHORT &result) {
  result = Printing().Printer().PrinterHeightDpi(HostText(printerName));
  return S_OK;
}

// The printer settings stored as given: X(Name, HostType, place, rule, redraw).
#define PLOTRA_PRINTER_SETTINGS(X)                                                                 \
  X(PrintLeft, SHORT, printer.marginLeft, AsGiven, None)                                           \
  X(PrintTop, SHORT, printer.marginTop, AsGiven, None)                                             \
  X(PrintRight, SHORT, printer.marginRight, AsGiven, None)                                         \
  X(PrintBottom, SHORT, printer.marginBottom, AsGiven, None)                                       \
  X(PrintOrientation, SHORT, printer.orientation, AsGiven, None)                                   \
  X(PrintFrame, SHORT, printer.frame, AsGiven, None)

PLOTRA_PRINTER_SETTINGS(PLOTRA_STORED_MEMBER)

HRESULT CPlotra::GetPrintLineWidth(SHORT &value) {
  value = View().penScaling.printLineWidth;
  return S_OK;
}

HRESULT CPlotra::PutPrintLineWidth(SHORT value) {
  SetPrintLineWidth(View(), value);
  return S_OK;
}

HRESULT CPlotra::GetPrintRatioSameAsView(bool &value) {
  value = View().printer.keepAspect != 0;
  return S_OK;
}

HRESULT CPlotra::PutPrintRatioSameAsView(bool value) {
  SetPrintRatioSameAsView(View(), value);
  return S_OK;
}

HRESULT CPlotra::GetPrintDocumentName(Bstr &value) {
  value = Bstr::FromUtf8(View().printDocumentName);
  return S_OK;
}

HRESULT CPlotra::PutPrintDocumentName(std::u16string_view value) {
  View().printDocumentName = HostText(value);
  return S_OK;
}

} // namespace plotra
