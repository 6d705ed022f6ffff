// Terravix: coordinate conversion and estimation.
#include "terravix/core/settings.h"
#include "terravix/windows/terravix_windows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <exception>

namespace {

// An empty answer from Qt means that it knows no such location, and ~/.config stands in. main()
// works this folder out on every start; settings.fallback tells whether it was taken.
std::filesystem::path fallbackSettingsFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) folder = QDir::home().filePath(".config");
  return std::filesystem::path(folder.toStdString()) / "terravix";
}

// Only text with "://" is parsed as an address. A plain path, such as that of the help document,
// goes through fromLocalFile, which gives it the file scheme.
void openDocument(const QString &pathOrAddress) {
  // The result is not examined: a missing document or viewer shows nothing.
  const QUrl url =
      pathOrAddress.contains("://") ? QUrl(pathOrAddress) : QUrl::fromLocalFile(pathOrAddress);
  QDesktopServices::openUrl(url);
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(terravix::kApplicationTitle);
  // Hiding the main window in the notification area must not end the
  // program; it ends when the main window really closes.
  QApplication::setQuitOnLastWindowClosed(false);

  // Declared before the windows, which are handed references to them, so they are destroyed later;
  // outside the try block, so both handlers can still show a message.
  platform::qt::QtMessageBoxes messages;
  platform::qt::QtFileDialogs files;
  platform::qt::QtModalRunner modal;
  try {
    const terravix::SettingsLocation settings = terravix::LocateSettingsFile(
        QCoreApplication::applicationFilePath().toStdString(),
        std::getenv(terravix::kSettingsEnvironmentVariable), fallbackSettingsFolder());
    // The null tray makes the main window create its own icon.
    terravix::WindowServices services{messages, files, modal, nullptr, settings.path, openDocument};
    terravix::TerravixWindows windows(services);
    // With quitting on the last closed window switched off, this connection is what ends
    // app.exec(). Being queued, it lets closeEvent, which emits the signal, finish first.
    QObject::connect(windows.GeoForm.get(), &terravix::TGeoForm::closed, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    windows.GeoForm->show();
    if (settings.fallback)
      messages.show(windows.GeoForm.get(), terravix::kApplicationTitle,
                    "The program's folder cannot take the settings file, so the settings are "
                    "kept in " +
                        QString::fromStdString(settings.path.string()) + ".",
                    platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
    app.exec();
  } catch (const std::exception &e) {
    messages.show(nullptr, terravix::kApplicationTitle, QString::fromUtf8(e.what()),
                  platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
  } catch (...) {
    messages.show(nullptr, terravix::kApplicationTitle, QString(), platform::qt::MessageIcon::Error,
                  platform::qt::MessageButtons::Ok);
  }
  // Reached after a reported exception too, so the exit code is 0 in both cases.
  return 0;
}
