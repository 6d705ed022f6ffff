// The time-stamped log lines of a survey day, as the survey program writes
// them: a date "YYYY-MM-DD", a blank, the time "hhnnsszzz" (hours, minutes,
// seconds, milliseconds), a blank, the NMEA sentence.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace terravix::postprocess {

// The line's time stamp as milliseconds since 1970-01-01 (date included), so
// differences across a minute, an hour or midnight are true durations.
// std::nullopt when the date or the time is not a valid stamp.
std::optional<std::int64_t> readLogTime(std::string_view line);

// A GGA record of the GNSS log.
struct GgaRecord {
  std::int64_t time = 0;     // of the log stamp, as readLogTime gives it
  long double latitude = 0;  // decimal degrees, south negative
  long double longitude = 0; // decimal degrees, west negative
  long fixQuality = 0;
  long satellites = 0;
  long double hdop = 0;
  long double altitude = 0;
};

// Reads a stamped GGA line: UTC time, latitude ddmm.mmmm with N or S,
// longitude dddmm.mmmm with E or W, fix quality, satellites, HDOP and
// altitude must all be present, the latitude within 90 degrees and the
// longitude within 180. std::nullopt otherwise (another sentence, a line
// without a fix, a position no place on the earth has).
std::optional<GgaRecord> readGgaRecord(std::string_view line);

// The sounder sentences whose depth the processing reads.
enum class SounderMessage { Smt, Dpt, Dbt, Other };

// "SMT", "DPT" and "DBT" exactly; any other text is Other.
SounderMessage sounderMessageFromText(std::string_view text);

// The depth in metres of a stamped sounder line of the given kind;
// std::nullopt when it does not read (always for Other).
std::optional<double> readSoundingDepth(std::string_view line, SounderMessage message);

} // namespace terravix::postprocess
