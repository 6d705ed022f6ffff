// Where Sovrana's settings file lives, and the spelling of its keys.
#pragma once

#include "platform/profile/settings_location.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sovrana {

// The environment variable that points the program at another settings
// file (tests, several set-ups side by side).
inline constexpr const char *kSettingsEnvironmentVariable = "SOVRANA_INI";

// `SettingsFile`, found as Terravix finds its own: beside the program unless
// the variable names another file or the program's folder cannot take it.
using platform::profile::LocateSettingsFile;
using platform::profile::SettingsLocation;

// Said once at start when the program's folder cannot take the settings
// file and the settings are kept at `path` instead.
std::string SettingsElsewhereText(std::string_view path, bool turkish);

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
