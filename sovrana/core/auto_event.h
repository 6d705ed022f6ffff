// The status line of the events log.
#pragma once

#include "gnss/date_time.h"

#include <string>
#include <string_view>

namespace sovrana {

// `AutoEventRecord`: a line feed, "Auto Event:", a tab, the date-time text of
// `when` (`DateTimeText`), a tab and the message; no line break at its end.
// A new log file therefore begins with an empty line.
std::string AutoEventRecord(std::string_view message, const gnss::TDateTimeParts &when);

// The record as `AppendAutoEvent` writes it to the events log (see
// EventsLog): its line feed written as CR LF.
std::string AutoEventLine(std::string_view message, const gnss::TDateTimeParts &when);

} // namespace sovrana
