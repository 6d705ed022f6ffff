// What Sovrana's windows share: the dialogs that tests answer, the settings
// file, the language of the moment; window placement in the settings file;
// and one column of the language table put onto a window's controls.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/windows/language_captions.h"

#include "platform/qt/dialogs.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>

class QWidget;

namespace sovrana {

struct WindowServices {
  platform::qt::MessageBoxes &messages;
  platform::qt::FileDialogs &files;
  std::filesystem::path settingsPath;
  // `LanguageTurkish` of the main window, read at the moment a message is
  // composed; unset: English.
  std::function<bool()> languageTurkish;

  bool turkish() const { return languageTurkish && languageTurkish(); }
};

inline constexpr const char *kApplicationTitle = "Sovrana";

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `LoadFormPlacement`: the window's position (and, with `restoreSize`, its
// size) from its section, kept on the primary screen.
void LoadPlacement(QWidget &window, const std::filesystem::path &settings,
                   std::string_view windowName, bool restoreSize);
// `SaveFormPlacement`: false when the settings file could not be written.
bool SavePlacement(const QWidget &window, const std::filesystem::path &settings,
                   std::string_view windowName);

// Shows a field's error in a warning box and puts the focus on the field
// (the child of `window` named by the error's control).
void ShowFieldError(const WindowServices &services, QWidget &window, const FieldError &error);

// Runs a handler under the application's error display.
void Guarded(const WindowServices &services, QWidget *window, const std::function<void()> &handler);

} // namespace sovrana
