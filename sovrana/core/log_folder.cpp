/*
 * Cuts the log file name after its last slash, so "logs/a.txt" gives "logs/", and otherwise
 * returns DayLogFolder.
 */
#include "sovrana/core/log_folder.h"

namespace sovrana {

std::filesystem::path LogFolderToOpen(std::string_view logFile, const DayFolders &folders) {
  const std::size_t separator = logFile.find_last_of('/');
  if (separator == std::string_view::npos) return folders.DayLogFolder;
  return std::filesystem::path(logFile.substr(0, separator + 1));
}

} // namespace sovrana
