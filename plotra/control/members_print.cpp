// The Print members: the print job, the page set-up dialog, printer
// resolutions and the printer settings of the view. The settings are
// stored as given (a negative margin counts as 0 when it is used); only
// PrintLineWidth and PrintRatioSameAsView have a rule of their own.
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/control/control_printing.h"

#include "platform/com/bstr.h"

namespace plotra {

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

HRESULT CPlotra::GetPrintLeft(SHORT &value) {
  value = View().printer.marginLeft;
  return S_OK;
}

HRESULT CPlotra::PutPrintLeft(SHORT value) {
  View().printer.marginLeft = value;
  return S_OK;
}

HRESULT CPlotra::GetPrintTop(SHORT &value) {
  value = View().printer.marginTop;
  return S_OK;
}

HRESULT CPlotra::PutPrintTop(SHORT value) {
  View().printer.marginTop = value;
  return S_OK;
}

HRESULT CPlotra::GetPrintRight(SHORT &value) {
  value = View().printer.marginRight;
  return S_OK;
}

HRESULT CPlotra::PutPrintRight(SHORT value) {
  View().printer.marginRight = value;
  return S_OK;
}

HRESULT CPlotra::GetPrintBottom(SHORT &value) {
  value = View().printer.marginBottom;
  return S_OK;
}

HRESULT CPlotra::PutPrintBottom(SHORT value) {
  View().printer.marginBottom = value;
  return S_OK;
}

HRESULT CPlotra::GetPrintOrientation(SHORT &value) {
  value = View().printer.orientation;
  return S_OK;
}

HRESULT CPlotra::PutPrintOrientation(SHORT value) {
  View().printer.orientation = value;
  return S_OK;
}

HRESULT CPlotra::GetPrintFrame(SHORT &value) {
  value = View().printer.frame;
  return S_OK;
}

HRESULT CPlotra::PutPrintFrame(SHORT value) {
  View().printer.frame = value;
  return S_OK;
}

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
