#pragma once
// The printers and the two printing dialogs, behind small interfaces so that
// tests can supply a printer that writes a PDF file and answer the dialogs
// without showing them. The Qt implementations reach the system's printers
// (CUPS) through QPrinterInfo and show QPrintDialog and QPageSetupDialog.

#include <memory>
#include <string_view>

class QPrinter;
class QWidget;

namespace plotra {

class PrinterSource {
public:
  virtual ~PrinterSource() = default;
  // A printer set up for the printer of that name (UTF-8, used whole), or
  // for the default printer when the name is empty, at the printer's own
  // resolution; null when there is no such printer, no default printer or
  // no printer at all.
  virtual std::unique_ptr<QPrinter> Open(std::string_view name) = 0;
};

class PrintDialogs {
public:
  virtual ~PrintDialogs() = default;
  // The print dialog on `printer`: true when the user prints; the printer
  // then holds what the user chose (printer, orientation, file).
  virtual bool RunPrintDialog(QPrinter &printer) = 0;
  // The page set-up dialog on `printer`: true when the user confirms; the
  // printer's page layout then holds the chosen margins and orientation.
  virtual bool RunPageSetupDialog(QPrinter &printer) = 0;
};

// The system's printers through Qt's print support.
class QtPrinterSource : public PrinterSource {
public:
  std::unique_ptr<QPrinter> Open(std::string_view name) override;
};

// The Qt dialogs, modal over `parent`. Where no one could answer them (no
// widget application, or the offscreen or minimal platform of a test or a
// headless run) they are not shown and count as cancelled, so nothing
// waits for an answer that cannot come.
class QtPrintDialogs : public PrintDialogs {
public:
  explicit QtPrintDialogs(QWidget *parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget *parent) { parent_ = parent; }

  bool RunPrintDialog(QPrinter &printer) override;
  bool RunPageSetupDialog(QPrinter &printer) override;

  // Whether a modal dialog can be shown and answered here.
  static bool CanShowDialogs();

private:
  QWidget *parent_;
};

} // namespace plotra
