/*
 * Opens system printers through Qt by UTF-8 name, or the default one for an empty name, and runs
 * Qt's modal print and page set-up dialogs, which count as cancelled where none can be shown.
 */
#include "plotra/print/print_devices.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

namespace plotra {

std::unique_ptr<QPrinter> QtPrinterSource::Open(std::string_view name) {
  const QPrinterInfo info =
      name.empty()
          ? QPrinterInfo::defaultPrinter()
          : QPrinterInfo::printerInfo(QString::fromUtf8(name.data(), qsizetype(name.size())));
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) return nullptr;
  return printer;
}

bool QtPrintDialogs::CanShowDialogs() {
  // The cast gives null both without an application object and for a plain QCoreApplication, under
  // which no widget can be made. It comes before platformName, which belongs to the GUI
  // application.
  if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool QtPrintDialogs::RunPrintDialog(QPrinter &printer) {
  if (!CanShowDialogs()) return false;
  QPrintDialog dialog(&printer, parent_);
  return dialog.exec() == QDialog::Accepted;
}

bool QtPrintDialogs::RunPageSetupDialog(QPrinter &printer) {
  if (!CanShowDialogs()) return false;
  QPageSetupDialog dialog(&printer, parent_);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace plotra
