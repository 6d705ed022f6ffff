// What Sovrana's windows share with the program: the message boxes and file
// dialogs (which tests answer), the settings file, the day's folders, the
// clock and the process-wide language flag.
#pragma once

#include "sovrana/core/day_folders.h"
#include "sovrana/core/placement.h"

#include "gnss/date_time.h"
#include "platform/qt/dialogs.h"

#include <QString>

class QWidget;

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sovrana {

struct WindowEnvironment {
  platform::qt::MessageBoxes &messages;
  platform::qt::FileDialogs &files;
  // `SettingsFile`: opened anew for every access.
  std::filesystem::path settingsPath;
  DayFolders folders;
  // The computer's local date and time (tests give a fixed moment).
  std::function<gnss::TDateTimeParts()> now = gnss::LocalNow;
  // `LanguageTurkish` of the main window, read at the moment a message is
  // composed; unset: English.
  std::function<bool()> languageTurkish = nullptr;
  bool turkish() const { return languageTurkish && languageTurkish(); }
  // Places a window that the settings file keeps no placement for (every
  // window at a first start); unset: the window stays where it is.
  std::function<void(QWidget &)> placeUnsaved = nullptr;
  // Places a window at the placement the settings file keeps for it (the
  // corner of its frame; its client size when `restoreSize`), kept on the
  // screen and off the main window's bars; `asStored` is false where the
  // placement was taken onto the primary screen and is not the one stored.
  // Unset: the frame's corner is placed as it stands.
  std::function<void(QWidget &, const FormPlacement &, bool restoreSize, bool asStored)>
      placeSaved = nullptr;
};

inline const QString kSovranaTitle = QStringLiteral("Sovrana");

// Texts between the core (UTF-8) and the controls.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStdString(const QString &text) {
  return text.toStdString();
}

} // namespace sovrana
