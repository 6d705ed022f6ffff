#pragma once
// CPrinter: printing the drawing of one view on one page, the page set-up
// dialog and printer resolutions. The settings it works with (margins,
// orientation, resolutions, frame lines, aspect ratio) are the view's
// (CCadView::printer), as are the document name and the pen-width
// multiplier; CPrinter itself holds only the way to the printers and the
// dialogs, so it can be made wherever the view is at hand.
//
// A job runs synchronously on the caller's thread and dispatches no events:
// nothing can re-enter the view while it is set up for the printer. No
// message is ever shown.

#include "plotra/view/cad_view.h"

#include <cstdint>
#include <string_view>

class QPrinter;

namespace plotra {

class PrintDialogs;
class PrinterSource;

class CPrinter {
public:
  // `printers` and `dialogs` must outlive the printer object.
  CPrinter(CCadView &view, PrinterSource &printers, PrintDialogs &dialogs)
      : view_(view), printers_(printers), dialogs_(dialogs) {}

  // Prints the drawing on one page. `flags` 1: on the printer named (UTF-8,
  // used whole), or on the default printer when the name is empty; 2: on
  // the printer chosen in the print dialog, which opens on the default
  // printer (the name is not used). The world window is mapped onto the
  // printable rectangle (ComputePrintableRect); the frame lines, the
  // background picture and the layers are drawn, clipped to it, with the
  // printer's resolution and the view's pen-width multiplier; the document
  // is named after the view's print document name (none when empty).
  // Answers 1 printed; 0 failed (other flags, or the printer refused the
  // document or the page); -1 no printer, the dialog cancelled, or a frame
  // line failed (the job is abandoned). The view is the same afterwards on
  // every path (PrintViewFrame); its selection is kept and not printed as a
  // selection. The printer's resolution and, after the dialog, the chosen
  // orientation (1 portrait, 0 landscape) are stored in the settings.
  std::int16_t PrintDrawing(std::int16_t flags, std::string_view printerName);

  // Stores the resolution of the named printer (the default printer when the
  // name is empty) and the orientation normalised to 1 or 0; false, with
  // nothing stored, when there is no such printer.
  bool QueryPrinterDpi(std::string_view printerName);

  // The page set-up dialog on the default printer, opened with the stored
  // margins and orientation; when confirmed, the margins (hundredths of an
  // inch, rounded down) and the orientation (1 portrait, 0 landscape) come
  // back from it. Nothing without a default printer.
  void PageSetup();

  // ---- what the automation members call ----
  // PrintView: flags other than 1 and 2 do nothing at all; otherwise the
  // mouse operation in progress ends, the selection is emptied, the drawing
  // prints (the outcome is not reported) and the view redraws in full.
  void PrintView(std::int16_t flags, std::string_view printerName);
  // PrinterWidthDPI, PrinterHeightDPI: the resolution, -1 without printer.
  std::int16_t PrinterWidthDpi(std::string_view printerName);
  std::int16_t PrinterHeightDpi(std::string_view printerName);

private:
  bool DrawFrameLines(platform::gdi::DeviceContext &dc, const DeviceRect &printable,
                      const DeviceRect &page) const;

  CCadView &view_;
  PrinterSource &printers_;
  PrintDialogs &dialogs_;
};

// 1 portrait, any other value landscape.
void ApplyOrientation(QPrinter &printer, std::int16_t orientation);
// 1 when the printer's page is portrait, else 0.
std::int16_t ReadOrientation(const QPrinter &printer);

// The property putters with a rule: PrintLineWidth stores 0 for a negative
// value; PrintRatioSameAsView stores 1 or 0.
void SetPrintLineWidth(CCadView &view, std::int16_t width);
void SetPrintRatioSameAsView(CCadView &view, bool keep);

} // namespace plotra
