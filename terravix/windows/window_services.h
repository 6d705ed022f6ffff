// What the windows need from outside: dialogs that tests can answer, the
// settings file and the desktop's document opener.
#pragma once

#include "platform/qt/dialogs.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace terravix {

struct WindowServices {
  platform::qt::MessageBoxes &messages;
  platform::qt::FileDialogs &files;
  platform::qt::ModalRunner &modal;
  // The notification-area icon; null: the main window's own.
  platform::qt::TrayIcon *tray = nullptr;
  std::filesystem::path settingsPath;
  // Opens a document or web address with the desktop's viewer.
  std::function<void(const QString &)> openDocument;
};

inline constexpr const char *kApplicationTitle = "Terravix";

} // namespace terravix
