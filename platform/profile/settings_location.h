// Where a program's settings file lives: both programs look for it the same
// way, beside the program unless told otherwise.
#pragma once

#include <filesystem>

namespace platform::profile {

struct SettingsLocation {
  std::filesystem::path path;
  // True when the program's folder cannot take the file and the settings
  // went to the user's configuration folder instead: the operator is told.
  bool fallback = false;
};

// `environmentPath` when given and not empty; otherwise the program's path
// with its extension replaced by ".INI"; when that file (or, while it does
// not exist, its folder) is not writable, the same file name in
// `fallbackFolder` (created when missing). An empty `fallbackFolder` keeps
// the file beside the program.
SettingsLocation LocateSettingsFile(const std::filesystem::path &programPath,
                                    const char *environmentPath,
                                    const std::filesystem::path &fallbackFolder);

} // namespace platform::profile
