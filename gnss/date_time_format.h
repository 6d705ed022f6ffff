// Date and time formats of the NMEA log stamp (short date and long time
// format), written with the platform's format letters:
//   d dd  day          m mm  month (minutes right after h/hh)   yy yyyy year
//   h hh  hour         n nn  minute        s ss  second          z zzz millisecond
//   am/pm a/p ampm     12-hour clock with its marker
//   /  date separator  :  time separator   "text" 'text' literal text
// Letters are case-insensitive; every other character is copied as it is.
#pragma once

#include "gnss/date_time.h"

#include <string>
#include <string_view>

namespace gnss {

struct TFormatSettings {
  std::string ShortDateFormat = "yyyy-mm-dd";
  std::string LongTimeFormat = "hh:nn:ss";
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  // The formats of the locale named by the environment (LC_ALL, LC_TIME,
  // LANG), read without touching the process locale.
  static TFormatSettings FromSystemLocale();
};

std::string FormatDateTime(std::string_view format, const TDateTimeParts &when,
                           const TFormatSettings &settings);

} // namespace gnss
