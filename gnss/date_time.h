// The date-time value of the platform: days since 30 December 1899 with the
// time of day as the fraction. Times are kept to the millisecond.
#pragma once

#include <cstdint>
#include <optional>

namespace gnss {

using TDateTime = double;

struct TDateTimeParts {
  std::uint16_t Year = 1899, Month = 12, Day = 30;
  std::uint16_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Nothing for a combination that is no valid date and time (years 1..9999).
std::optional<TDateTime> TryEncodeDateTime(const TDateTimeParts &parts);
TDateTimeParts DecodeDateTime(TDateTime value);

// Minutes of UTC minus local time in force now, from the system's time zone;
// nothing when the zone cannot be read.
std::optional<long> CurrentTimeZoneBiasMinutes();

// The computer's clock as local date and time parts.
TDateTimeParts LocalNow();

} // namespace gnss
