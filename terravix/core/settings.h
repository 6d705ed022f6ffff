// The program's settings file: where it lives and every key the main window's
// show step reads and its close step writes.
#pragma once

#include "terravix/core/datum.h"
#include "terravix/core/parameter_texts.h"

#include "platform/profile/profile_file.h"
#include "platform/profile/settings_location.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace terravix {

// The name of the environment variable that points the program at another
// settings file (tests, several set-ups side by side).
inline constexpr const char *kSettingsEnvironmentVariable = "TERRAVIX_INI";

// The settings file, found as Sovrana finds its own: beside the program
// unless the variable names another file or the program's folder cannot
// take it.
using platform::profile::LocateSettingsFile;
using platform::profile::SettingsLocation;

// Every value the show step reads, as the controls show them.
struct GeoSettings {
  std::string affineFileName;
  std::array<std::string, 6> affine; // A0 A1 A2 B0 B1 B2
  std::string similarityFileName;
  std::string similarityXso, similarityYso;
  std::string similarityRotation; // stored under the key "Scale"
  std::string similarityScale;    // stored under the key "Rotation"
  DatumDefinition blueDatum;      // datum A
  DatumDefinition greenDatum;     // datum B
  TMParameters tm;
  std::array<std::string, 8> datumNames; // Datum1 .. Datum8
  std::array<std::string, 3> ecefGeographic, ecefCartesian;
  std::array<std::string, 3> datumLeft, datumRight;
  std::array<std::string, 3> tmGeographic;
  std::array<std::string, 2> tmGrid;
  std::array<std::string, 3> cartesianLeft, cartesianRight;
  int activePageIndex = 0;
  bool closeToTray = false;
  std::string sensorStringFormat;
  std::string zeroDepthClean;

  bool operator==(const GeoSettings &) const = default;
};

// One text key and the value it holds.
struct TextKey {
  const char *section;
  const char *key;
  std::string &(*value)(GeoSettings &);
};

// The text keys that the close step writes, in the order it writes them (the
// projection parameters and the close-to-tray choice have writers of their
// own).
const std::vector<TextKey> &closeStepTextKeys();

// Every section of the file (missing keys give the empty text, missing
// integers 0).
GeoSettings readGeoSettings(const platform::profile::ProfileFile &file);

// The close step's keys; false when a write failed.
bool writeGeoSettings(platform::profile::ProfileFile &file, const GeoSettings &settings);

// The projection parameters' five keys, in one replacement of the file.
bool WriteTMParameters(platform::profile::ProfileFile &file, const TMParameters &tm);

bool writeCloseToTray(platform::profile::ProfileFile &file, bool checked);

} // namespace terravix
