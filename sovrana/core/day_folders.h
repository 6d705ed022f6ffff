// The dated folder tree of a survey day and the files written into it.
//
// The root "c:\SOV" of the Windows layout is the folder SOV under the
// operator's home folder. The folder names are computed once, from the date
// the program started, and kept for the whole run: a run that passes
// midnight keeps writing into the start date's folders, while the names of
// the daily files inside them take the date of the moment of writing.
#pragma once

#include <filesystem>
#include <string>

namespace sovrana {

struct DayFolders {
  std::filesystem::path root;             // ~/SOV
  std::filesystem::path DayFolder;        // ~/SOV/<start date>
  std::filesystem::path DayProjectFolder; // ~/SOV/<start date>/SOV: project files
  std::filesystem::path DayLogFolder;     // ~/SOV/<start date>/LOG: every log of the day
  std::filesystem::path DaySvpFolder;     // ~/SOV/<start date>/SVP: profile stage copies
  std::filesystem::path CoordinatesFile;  // DayLogFolder/"<start date> Coordinates.csv"
};

// The tree under `home` for the start date `startDate` (a `DateText`).
DayFolders DayFoldersFor(const std::filesystem::path &home, const std::string &startDate);

// `EventsLogFile`: DayLogFolder/"<today> Events.log".
std::filesystem::path EventsLogFile(const DayFolders &folders, const std::string &today);

// `OffsetsFile`: DayLogFolder/"<today> Offsets.log".
std::filesystem::path OffsetsFile(const DayFolders &folders, const std::string &today);

// The receivers' NMEA logs: DayLogFolder/"<today> SVR_GNSS_V3.log" and
// "<today> SVR_SBES_V3.log".
std::filesystem::path GnssLogFile(const DayFolders &folders, const std::string &today);
std::filesystem::path SounderLogFile(const DayFolders &folders, const std::string &today);

// The automatic project name: DayProjectFolder/"<today> <TimeText>.sov".
std::filesystem::path ProjectFile(const DayFolders &folders, const std::string &today,
                                  const std::string &timeText);

struct FolderResult {
  bool ok = true;
  std::filesystem::path failedFolder; // the first folder that could not be made
  std::string message;                // the operator's message when !ok
};

// `CreateDataFolders`: makes the root, the day folder and its SOV, LOG and
// SVP folders, in this order, each only when it is missing; the first one
// that cannot be made ends the steps. The tree made is the one the run
// writes into (the start date's), so that a log whose folder is missing
// after midnight finds it at the next write.
FolderResult CreateDataFolders(const DayFolders &folders);

} // namespace sovrana
