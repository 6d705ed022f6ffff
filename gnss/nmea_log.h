// The NMEA log: one line per accepted sentence, optionally stamped with the
// computer's local date and time, appended to a text file that is opened and
// closed for every line; the shared log syncer brings each line to the disk
// within a second (a new log file with its folder entry).
#pragma once

#include "gnss/date_time_format.h"

#include <string>
#include <string_view>

namespace gnss {

// "<date> <time> <sentence>" with the stamp, "<sentence>" without, then CR LF.
std::string NmeaLogLine(std::string_view sentence, bool withDateTime, const TFormatSettings &format,
                        const TDateTimeParts &now);

// Appends `line` to the file (created when missing, and its folders with
// it when they went away); false on any failure.
bool AppendToFile(const std::string &fileName, std::string_view line);

} // namespace gnss
