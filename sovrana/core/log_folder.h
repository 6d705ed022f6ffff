// The folder the "open log folder" command shows.
#pragma once

#include "sovrana/core/day_folders.h"

#include <filesystem>
#include <string_view>

namespace sovrana {

// The folder part of the GNSS receiver's log file (everything up to its last
// separator). A name without a folder part (the receiver's name before the
// first acquisition of a run sets it) gives the day's log folder, where the
// logs of the run go.
std::filesystem::path LogFolderToOpen(std::string_view logFile, const DayFolders &folders);

} // namespace sovrana
