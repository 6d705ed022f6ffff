// What Sovrana's windows share with the program: the message boxes (which
// tests answer), the settings file, the day's folders, the clock and the
// process-wide language flag.
#pragma once

#include "sovrana/core/day_folders.h"

#include "gnss/date_time.h"
#include "platform/qt/dialogs.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sovrana {

struct WindowEnvironment {
  platform::qt::MessageBoxes &messages;
  // `SettingsFile`: opened anew for every access.
  std::filesystem::path settingsPath;
  DayFolders folders;
  // The computer's local date and time (tests give a fixed moment).
  std::function<gnss::TDateTimeParts()> now = gnss::LocalNow;
  // `LanguageTurkish`, owned by the main window; null reads as English.
  const bool *LanguageTurkish = nullptr;

  bool turkish() const { return LanguageTurkish && *LanguageTurkish; }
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
