// The status line of the events log.
#pragma once

#include "gnss/date_time.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sovrana {

// `AutoEventRecord`: a line feed, "Auto Event:", a tab, the date-time text of
// `when` (`DateTimeText`), a tab and the message; no line break at its end.
// A new log file therefore begins with an empty line.
std::string AutoEventRecord(std::string_view message, const gnss::TDateTimeParts &when);

// `AppendAutoEvent`: appends one `AutoEventRecord` to the file (created when
// missing), the line feed written as CR LF, and closes the file. False when
// the file cannot be opened or written, for instance while the day's folder
// tree does not exist yet; nothing is thrown.
bool AppendAutoEvent(std::string_view message, const std::filesystem::path &file,
                     const gnss::TDateTimeParts &when);

} // namespace sovrana
