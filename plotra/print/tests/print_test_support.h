#pragma once
// What the printing tests share: the application object, a printer source
// whose printers write PDF files, dialogs answered from the test, a window
// that records the view's requests and the view state a print job must
// leave as it found it (both shared with the view's tests), and poppler's
// reading of a printed PDF.

#include "plotra/document/shape.h"
#include "plotra/print/print_devices.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_window.h"
#include "view_test_support.h"

#include <QApplication>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plotra::printtest {

using testing::RecordingWindow;
using testing::ViewState;

// The one application object of the test program: a widget application, as
// the dialogs need, on the offscreen platform.
inline QApplication &Application() {
  static int argc = 1;
  static char name[] = "plotra_print_tests";
  static char *argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down in the exit handlers crashes.
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

// A first base class, so that the application exists before a fixture's
// views.
struct WithApplication {
  WithApplication() { Application(); }
};

// Printers that write a one-page PDF file at a given resolution on paper of
// a given size (inches, portrait). The printers known are `names`; the
// default one exists while `hasDefault` is set.
struct PdfPrinters : PrinterSource {
  std::string file;
  int dpi = 100;
  QSizeF paperInches{3, 4};
  std::vector<std::string> names{"Plotter"};
  bool hasDefault = true;
  std::vector<std::string> asked; // every name asked for, in order

  std::unique_ptr<QPrinter> Open(std::string_view name) override {
    asked.emplace_back(name);
    const bool known =
        name.empty() ? hasDefault : std::find(names.begin(), names.end(), name) != names.end();
    if (!known) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(paperInches, QPageSize::Inch));
    return printer;
  }
};

// Dialogs answered by the test: `answer` confirms or cancels, `change` acts
// as the user before that; what each dialog opened with is recorded.
struct ScriptedDialogs : PrintDialogs {
  bool answer = true;
  std::function<void(QPrinter &)> change;
  int printDialogs = 0;
  int pageSetups = 0;
  QMarginsF openedMargins; // inches
  QPageLayout::Orientation openedOrientation = QPageLayout::Portrait;

  bool RunPrintDialog(QPrinter &printer) override {
    ++printDialogs;
    return Run(printer);
  }
  bool RunPageSetupDialog(QPrinter &printer) override {
    ++pageSetups;
    return Run(printer);
  }

private:
  bool Run(QPrinter &printer) {
    openedMargins = printer.pageLayout().margins(QPageLayout::Inch);
    openedOrientation = printer.pageLayout().orientation();
    if (change) change(printer);
    return answer;
  }
};

inline constexpr const char *kPdftoppm = "/usr/bin/pdftoppm";
inline constexpr const char *kPdfinfo = "/usr/bin/pdfinfo";

// The page of a PDF file as poppler rasterises it at `dpi`, without
// smoothing, so that one printer pixel is one image pixel.
std::optional<QImage> RasterisePdf(const std::string &pdf, int dpi);
// The document title poppler reads from a PDF file (empty when none).
std::optional<std::string> PdfTitle(const std::string &pdf);

} // namespace plotra::printtest
