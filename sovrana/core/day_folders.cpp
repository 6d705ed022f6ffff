/*
 * Works out where a survey day's folders and files lie, and makes the folders. The path functions
 * only join names; CreateDataFolders alone touches the disk, and it makes the folders the file
 * paths point into.
 */
#include "sovrana/core/day_folders.h"

#include "platform/io/log_syncer.h"

#include <system_error>

namespace sovrana {

DayFolders DayFoldersFor(const std::filesystem::path &home, const std::string &startDate) {
  DayFolders f;
  f.root = home / "SOV";
  f.DayFolder = f.root / startDate;
  f.DayProjectFolder = f.DayFolder / "SOV";
  f.DayLogFolder = f.DayFolder / "LOG";
  f.DaySvpFolder = f.DayFolder / "SVP";
  // Dated by the start, unlike the files named below, so its name stays the same past midnight.
  f.CoordinatesFile = f.DayLogFolder / (startDate + " Coordinates.csv");
  return f;
}

// A run started on 2014-03-05 and writing a day later gives "2014-03-05/LOG/2014-03-06 Events.log"
// under the root.
std::filesystem::path EventsLogFile(const DayFolders &folders, const std::string &today) {
  return folders.DayLogFolder / (today + " Events.log");
}

std::filesystem::path OffsetsFile(const DayFolders &folders, const std::string &today) {
  return folders.DayLogFolder / (today + " Offsets.log");
}

std::filesystem::path GnssLogFile(const DayFolders &folders, const std::string &today) {
  return folders.DayLogFolder / (today + " SVR_GNSS_V3.log");
}

std::filesystem::path SounderLogFile(const DayFolders &folders, const std::string &today) {
  return folders.DayLogFolder / (today + " SVR_SBES_V3.log");
}

std::filesystem::path ProjectFile(const DayFolders &folders, const std::string &today,
                                  const std::string &timeText) {
  return folders.DayProjectFolder / (today + " " + timeText + ".sov");
}

FolderResult CreateDataFolders(const DayFolders &folders) {
  // Parents stand before their children, so each folder's parent is there when its turn comes.
  for (const std::filesystem::path *folder :
       {&folders.root, &folders.DayFolder, &folders.DayProjectFolder, &folders.DayLogFolder,
        &folders.DaySvpFolder}) {
    // With an error code the check does not throw; a failed check counts as a missing folder and
    // leads to the attempt to make it.
    std::error_code ec;
    if (std::filesystem::is_directory(*folder, ec)) continue;
    // Made durable with the logs: a folder lost in a power cut loses them.
    if (!platform::io::MakeFolder(folder->string())) {
      FolderResult result;
      result.ok = false;
      result.failedFolder = *folder;
      result.message = "Cannot create log folder " + folder->string() +
                       "/. Check if you are authorized create folder at this address.";
      return result;
    }
  }
  // The default result has ok set, also when every folder was there already.
  return {};
}

} // namespace sovrana
