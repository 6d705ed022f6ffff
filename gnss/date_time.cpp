/*
 * Converts between calendar fields and a day number whose whole part counts days from 30 December
 * 1899 and whose fraction is the time of day. Both directions go through a count of days from 1
 * January of year 1, shifted by epochDays. The local clock and its offset from UTC are read
 * separately, straight from the system.
 */
#include "gnss/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace gnss {

namespace {

constexpr std::int64_t MsPerDay = 86'400'000;

bool isLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// `month` must be 1 to 12, since it indexes the table; callers check or ensure this first.
int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1 January of year 1 (proleptic Gregorian) to the given date.
std::int64_t daysFromCivil(int year, int month, int day) {
  std::int64_t y = year - 1;
  // Adds the leap days of the completed years: for 2000, y is 1999 and 499 - 19 + 4 = 484.
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m)
    days += daysInMonth(year, m);
  return days + day - 1;
}

const std::int64_t epochDays = daysFromCivil(1899, 12, 30);

} // namespace

std::optional<TDateTime> TryEncodeDateTime(const TDateTimeParts &p) {
  if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
      p.Day > daysInMonth(p.Year, p.Month))
    return std::nullopt;
  if (p.Hour >= 24 || p.Minute >= 60 || p.Second >= 60 || p.Millisecond >= 1000)
    return std::nullopt;
  double days = double(daysFromCivil(p.Year, p.Month, p.Day) - epochDays);
  // The fraction is a magnitude, so 06:00 on 29 December 1899 is day -1 with 0.25, encoded as
  // -1.25.
  double time =
      (((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second) * 1000.0 + p.Millisecond) / double(MsPerDay);
  // Before the epoch the time of day still counts forwards from midnight.
  return days >= 0 ? days + time : days - time;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts parts;
  // Bounding the value keeps the conversion to an integer in range.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return parts;
  double whole = std::trunc(value);
  std::int64_t days = std::int64_t(whole) + epochDays;
  std::int64_t ms = std::llround(std::fabs(value - whole) * double(MsPerDay));
  // Rounding to the millisecond can reach a full day just before midnight; without the carry the
  // hour would come out as 24.
  if (ms >= MsPerDay) {
    ms -= MsPerDay;
    ++days;
  }
  if (days < 0) return parts;
  // Walk years and months from day 0 (1 January of year 1).
  int year = int(days / 366) + 1;
  // No year exceeds 366 days, so the first guess is never too late. For day 730119 (1 January
  // 2000) it is 1995, and the loop steps up to 2000.
  while (daysFromCivil(year + 1, 1, 1) <= days)
    ++year;
  std::int64_t rest = days - daysFromCivil(year, 1, 1);
  int month = 1;
  while (rest >= daysInMonth(year, month)) {
    rest -= daysInMonth(year, month);
    ++month;
  }
  parts.Year = std::uint16_t(year);
  parts.Month = std::uint16_t(month);
  parts.Day = std::uint16_t(rest + 1);
  parts.Hour = std::uint16_t(ms / 3'600'000);
  parts.Minute = std::uint16_t(ms / 60'000 % 60);
  parts.Second = std::uint16_t(ms / 1000 % 60);
  parts.Millisecond = std::uint16_t(ms % 1000);
  return parts;
}

std::optional<long> CurrentTimeZoneBiasMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == std::time_t(-1) || localtime_r(&now, &local) == nullptr) return std::nullopt;
  // tm_gmtoff is in seconds east of UTC, so the sign flips: two hours ahead gives -120.
  return -local.tm_gmtoff / 60;
}

TDateTimeParts LocalNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same clock reading as the seconds, because a second reading could fall into the
  // next second.
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  TDateTimeParts parts;
  parts.Year = std::uint16_t(local.tm_year + 1900);
  parts.Month = std::uint16_t(local.tm_mon + 1);
  parts.Day = std::uint16_t(local.tm_mday);
  parts.Hour = std::uint16_t(local.tm_hour);
  parts.Minute = std::uint16_t(local.tm_min);
  parts.Second = std::uint16_t(local.tm_sec);
  parts.Millisecond = std::uint16_t(ms < 0 ? 0 : ms);
  return parts;
}

} // namespace gnss
