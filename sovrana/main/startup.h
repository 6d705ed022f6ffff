// Sovrana's start: where its settings file and the day's folders are, the
// visual style, the application, every window in its order, the message
// loop, and the error display around all of it.
#pragma once

#include "sovrana/core/day_folders.h"
#include "sovrana/core/settings_file.h"

#include "platform/qt/dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

namespace sovrana {

class StyleManager;

struct StartupPaths {
  SettingsLocation settings;
  DayFolders folders; // from the start date, kept for the whole run
  std::filesystem::path programPath;
  // The path whose name the sound-velocity stage files take: the program's
  // own, or, when its folder cannot take the settings file, the same name in
  // the folder the settings went to (a folder that refuses one file refuses
  // the stages too, and "Save && Close" could never succeed there).
  std::filesystem::path profileStagesBase;
};

// The settings file (SOVRANA_INI when set; otherwise beside the program,
// or, when the program's folder cannot take it, in the user's configuration
// folder: $XDG_CONFIG_HOME/Sovrana, else ~/.config/Sovrana) and the day's
// folders under the home folder for `startDate`. `variable` reads the
// environment.
StartupPaths StartupPathsFor(const std::filesystem::path &programPath, const std::string &startDate,
                             const std::function<const char *(const char *)> &variable);

// The start's visual style: a name other than the default look (compared
// exactly, letter case included) is handed to the style manager, whose
// failure is shown with its reason; start-up goes on either way. Answers
// whether a style was applied.
bool ApplyStartStyle(const std::string &styleName, StyleManager &styles,
                     platform::qt::MessageBoxes &messages);

// The running program's own path.
std::filesystem::path ProgramPath(const char *argv0);

// The program entry: runs Sovrana until its main window closes; 0. An error
// that escapes start-up or the message loop is shown in an error box.
int RunSovrana(int argc, char **argv);

} // namespace sovrana
