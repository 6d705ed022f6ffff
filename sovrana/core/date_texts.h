// The date and time texts of Sovrana: file names, log stamps and the clock.
//
// Every function takes the moment as parts, so that the caller decides what
// "now" is (the clock for the program, a fixed moment for tests). The texts
// follow the number and date formats the program fixes for the whole run:
// short date "YYYY-MM-DD", long time "hhnnsszzz".
#pragma once

#include "gnss/date_time.h"
#include "gnss/date_time_format.h"

#include <chrono>
#include <string>

namespace sovrana {

// The process-wide formats: short date "YYYY-MM-DD", long time "hhnnsszzz",
// date separator ':' and time separator ':' (neither appears in the formats).
const gnss::TFormatSettings &SovranaFormats();

// `DateText`: "YYYY-MM-DD" (the year as a plain decimal number, month and day
// with two digits). 5 March 2014 gives "2014-03-05".
std::string DateText(const gnss::TDateTimeParts &when);

// `TimeText`: the hour (0..23) and the minute, two digits each, no seconds.
// 09:05:59 gives "0905".
std::string TimeText(const gnss::TDateTimeParts &when);

// The platform's date-time text under the process-wide formats: the short
// date, a blank and the long time, the time omitted when the moment is
// exactly midnight. 14:25:01.123 on 5 March 2014 gives "2014-03-05 142501123".
// Used by the events log, the sounding log and the offsets window's clock.
std::string DateTimeText(const gnss::TDateTimeParts &when);

// The moment `by` before `when` on the calendar (back over midnight when it
// must); `when` itself when `by` is not above 0 or `when` is no valid date.
gnss::TDateTimeParts Earlier(const gnss::TDateTimeParts &when, std::chrono::milliseconds by);

} // namespace sovrana
