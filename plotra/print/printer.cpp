/*
 * Prints the view's drawing on one page and keeps the view's printer settings in step with the
 * printer and its dialogs. No printer is kept between calls: each job or query opens one through
 * printers_, and what it learns stays in view_.printer. A job settles orientation and dialog
 * first, because the page can only be measured after them. It then maps the view onto the page and
 * paints frame lines, background picture and drawing, in that order.
 */
#include "plotra/print/printer.h"

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_picture.h"
#include "plotra/print/print_devices.h"
#include "plotra/print/print_layout.h"
#include "plotra/print/print_view_frame.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace plotra {

namespace gdi = platform::gdi;

namespace {

// The device becomes the area the printer can print on, its origin at that
// area's top-left corner: the page less the printer's own unprintable
// borders (none on a PDF file).
void UsePrintableArea(QPrinter &printer) {
  printer.setFullPage(false);
  const QPageLayout layout = printer.pageLayout();
  // minimumMargins() is given in the layout's own units, so those units have to go with it.
  printer.setPageMargins(layout.minimumMargins(), layout.units());
}

// A one-pixel border inside `box`, as four filled strips, so that it has the
// same pixels on every device.
bool FrameBox(gdi::DeviceContext &dc, const DeviceRect &box, const gdi::LogBrush &brush) {
  // An empty box has no border to draw and counts as success.
  if (box.right <= box.left || box.bottom <= box.top) return true;
  bool ok = dc.FillRect(DeviceRect{box.left, box.top, box.right, box.top + 1}, brush);
  // Later strips are drawn even after one has failed, since the call stands before `&& ok`. The
  // side strips leave out the top and bottom rows, so no corner is filled twice: a 10 x 5 box
  // takes 10 + 10 + 3 + 3 pixels.
  ok = dc.FillRect(DeviceRect{box.left, box.bottom - 1, box.right, box.bottom}, brush) && ok;
  ok = dc.FillRect(DeviceRect{box.left, box.top + 1, box.left + 1, box.bottom - 1}, brush) && ok;
  ok = dc.FillRect(DeviceRect{box.right - 1, box.top + 1, box.right, box.bottom - 1}, brush) && ok;
  return ok;
}

std::int16_t ClampToI16(std::int64_t value) {
  return std::int16_t(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

// Any value but 1 means landscape. ReadOrientation gives back only 1 or 0, so a stored 2 becomes 0
// once it has been through a printer.
void ApplyOrientation(QPrinter &printer, std::int16_t orientation) {
  printer.setPageOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

std::int16_t ReadOrientation(const QPrinter &printer) {
  return printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 0;
}

bool CPrinter::DrawFrameLines(gdi::DeviceContext &dc, const DeviceRect &printable,
                              const DeviceRect &page) const {
  const gdi::LogBrush black{gdi::BS_SOLID, 0, 0};
  for (std::int32_t n = 1; n <= view_.printer.frame; ++n) {
    const DeviceRect box = FrameLineBox(printable, n);
    // Lines wholly beyond every edge of the page cannot show; nor can the
    // ones after them.
    if (box.left < page.left && box.top < page.top && box.right > page.right &&
        box.bottom > page.bottom)
      break;
    if (!FrameBox(dc, box, black)) return false;
  }
  return true;
}

// Returns 1 when printed; 0 for unknown flags or a painter that didn't start or end properly; -1
// without a printer, after a cancelled dialog or when the frame lines failed.
std::int16_t CPrinter::PrintDrawing(std::int16_t flags, std::string_view printerName) {
  if (flags != 1 && flags != 2) return 0;
  PrinterSettings &settings = view_.printer;
  // The name counts only with flags 1; with 2 the default printer is opened and the dialog makes
  // the choice.
  const bool named = flags == 1 && !printerName.empty();
  const std::unique_ptr<QPrinter> printer =
      printers_.Open(named ? printerName : std::string_view());
  if (!printer) return -1;
  ApplyOrientation(*printer, settings.orientation);
  if (flags == 2) {
    if (!dialogs_.RunPrintDialog(*printer)) return -1;
    settings.orientation = ReadOrientation(*printer);
  }
  // Has to follow the dialog, which may have changed printer or paper, and precede the reading of
  // width and height below.
  UsePrintableArea(*printer);
  if (!view_.printDocumentName.empty())
    printer->setDocName(QString::fromUtf8(view_.printDocumentName.data(),
                                          qsizetype(view_.printDocumentName.size())));

  const PrintPage page{printer->width(), printer->height(), printer->logicalDpiX(),
                       printer->logicalDpiY()};
  settings.resolutionX = page.dpiX;
  settings.resolutionY = page.dpiY;
  // Needs the view's own device rectangle, so it must run before the frame below replaces it with
  // the printable one.
  const DeviceRect printable = ComputePrintableRect(settings, page, view_.transform.deviceRect);

  // Gives the view back its state on every return below. It is declared before dc, so painting has
  // ended by the time the view is restored.
  const PrintViewFrame frame(view_, page.dpiX, page.dpiY, printable);
  gdi::PainterDeviceContext dc(*printer);
  if (!dc.Painter().isActive()) return 0; // the document or its page was refused

  if (!DrawFrameLines(dc, printable, DeviceRect{0, 0, page.width, page.height})) {
    printer->abort();
    return -1;
  }
  // Set only now because the frame lines lie outside the printable rectangle and would be clipped
  // away.
  dc.SetClipRect(printable);
  CPictShape *picture = view_.drawing.backgroundPicture.get();
  if (picture != nullptr && picture->HasPicture())
    picture->DrawPicture(dc, printable, printable.right, printable.bottom);
  view_.drawing.Draw(dc, printable, view_);
  dc.SetClipRect(std::nullopt);
  // Ended here rather than by the destructor, so that the outcome can still be returned.
  return dc.Painter().end() ? 1 : 0;
}

bool CPrinter::QueryPrinterDpi(std::string_view printerName) {
  const std::unique_ptr<QPrinter> printer = printers_.Open(printerName);
  if (!printer) return false;
  PrinterSettings &settings = view_.printer;
  ApplyOrientation(*printer, settings.orientation);
  // Stores the orientation the printer actually took, which may differ from the one asked for.
  // Without a printer the settings stay as they were.
  settings.orientation = ReadOrientation(*printer);
  settings.resolutionX = printer->logicalDpiX();
  settings.resolutionY = printer->logicalDpiY();
  return true;
}

void CPrinter::PageSetup() {
  const std::unique_ptr<QPrinter> printer = printers_.Open({});
  if (!printer) return;
  PrinterSettings &settings = view_.printer;
  ApplyOrientation(*printer, settings.orientation);
  // The dialog opens on the stored margins, as far as the page takes them.
  const QPageLayout layout = printer->pageLayout();
  const QMarginsF least = layout.minimumMargins();
  const QMarginsF most = layout.maximumMargins();
  // std::clamp requires its lower bound not to exceed the upper one, so the two limits are put in
  // order first. A stored margin of 150 becomes 1.5, and a negative one counts as 0.
  const auto inches = [&](std::int16_t hundredths, qreal low, qreal high) {
    const qreal wanted = MarginThousandths(hundredths) / 1000.0;
    return std::clamp(wanted, std::min(low, high), std::max(low, high));
  };
  const QMarginsF wanted(inches(settings.marginLeft, least.left(), most.left()),
                         inches(settings.marginTop, least.top(), most.top()),
                         inches(settings.marginRight, least.right(), most.right()),
                         inches(settings.marginBottom, least.bottom(), most.bottom()));
  printer->setPageMargins(wanted, QPageLayout::Inch);
  // A cancelled dialog leaves the stored settings unchanged.
  if (!dialogs_.RunPageSetupDialog(*printer)) return;

  settings.orientation = ReadOrientation(*printer);
  const QMarginsF chosen = printer->pageLayout().margins(QPageLayout::Inch);
  // Rounding to thousandths first keeps a value such as 0.29, which may come out a hair low, from
  // dropping to 28. 0.787 inches gives 787 and then 78.
  const auto hundredths = [](qreal inch) {
    return ClampToI16(std::llround(inch * 1000) / 10); // thousandths, then rounded down
  };
  settings.marginLeft = hundredths(chosen.left());
  settings.marginTop = hundredths(chosen.top());
  settings.marginRight = hundredths(chosen.right());
  settings.marginBottom = hundredths(chosen.bottom());
}

// Unknown flags return before the tool action and the selection are touched. The result of the job
// is dropped, and the redraw is requested even if it was cancelled or failed.
void CPrinter::PrintView(std::int16_t flags, std::string_view printerName) {
  if (flags != 1 && flags != 2) return;
  view_.EndToolAction();
  view_.drawing.Deselect(nullptr);
  PrintDrawing(flags, printerName);
  view_.RequestRedraw();
}

// Asking also updates the stored orientation and both resolutions, through QueryPrinterDpi; -1
// means that no printer was opened.
std::int16_t CPrinter::PrinterWidthDpi(std::string_view printerName) {
  return QueryPrinterDpi(printerName) ? ClampToI16(view_.printer.resolutionX) : std::int16_t(-1);
}

std::int16_t CPrinter::PrinterHeightDpi(std::string_view printerName) {
  return QueryPrinterDpi(printerName) ? ClampToI16(view_.printer.resolutionY) : std::int16_t(-1);
}

// Negative widths are stored as 0.
void SetPrintLineWidth(CCadView &view, std::int16_t width) {
  view.penScaling.printLineWidth = std::max<std::int16_t>(0, width);
}

void SetPrintRatioSameAsView(CCadView &view, bool keep) {
  view.printer.keepAspect = keep ? 1 : 0;
}

} // namespace plotra
