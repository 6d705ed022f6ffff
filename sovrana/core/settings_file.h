// Where Sovrana's settings file lives, and the spelling of its keys.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sovrana {

// The environment variable that points the program at another settings
// file (tests, several set-ups side by side).
inline constexpr const char *kSettingsEnvironmentVariable = "SOVRANA_INI";

struct SettingsLocation {
  std::filesystem::path path;
  // True when the program's folder cannot take the file and the settings
  // went to the user's configuration folder instead: the operator is told.
  bool fallback = false;
};

// `SettingsFile`: `environmentPath` when given and not empty; otherwise the
// program's path with its extension replaced by ".INI"; when that file (or,
// while it does not exist, its folder) is not writable, the same file name in
// `fallbackFolder` (created when missing).
SettingsLocation LocateSettingsFile(const std::filesystem::path &programPath,
                                    const char *environmentPath,
                                    const std::filesystem::path &fallbackFolder);

// The key padded with blanks to `width` characters; a longer key stays as it
// is. Keys are matched with surrounding blanks ignored, so the padding only
// shapes the file.
std::string PaddedKey(std::string_view key, std::size_t width);

// Keys of the sections "GPS1 COMUNICATION SETTINGS" and "SENSOR COMUNICATION
// SETTINGS": padded to 15 ("Port No" is written "Port No" and eight blanks).
std::string PortSettingsKey(std::string_view key);

// Keys of "ECHOSOUNDER_OFFSETS": padded to 13 ("SurveyLocation" stays).
std::string OffsetsSettingsKey(std::string_view key);

// The key "Last File Saved" of section "FILE" as it is written, with seven
// trailing blanks; it is read back without them.
inline constexpr std::string_view kLastFileSavedKey = "Last File Saved       ";

// Booleans are written "1" or "0".
inline std::string BooleanText(bool value) {
  return value ? "1" : "0";
}

} // namespace sovrana
