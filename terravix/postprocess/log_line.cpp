/*
 * Reads time stamps, GGA positions and sounder depths from the stamped lines of a survey log. The
 * stamp has fixed columns and is checked digit by digit, and a GGA line must pass that check
 * before its fields are split at the commas. Sounder lines take another path: a scan pattern for
 * each kind of sentence skips the stamp without checking it. Input that does not read gives
 * std::nullopt, not a partly filled result.
 */
#include "terravix/postprocess/log_line.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <array>
#include <cmath>

namespace terravix::postprocess {
namespace {

using platform::text::ScanPattern;

// Takes digits alone, with no sign or blank. The count may be at most 9, the longest run that is
// sure to fit a 32-bit int. After a failure the value may be partly read and must not be used.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int &value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
std::int64_t daysFromCivil(int y, int m, int d) {
  // Counts the year from March, so that a leap day is the last day of its year and shifts no later
  // month. January and February belong to the year before.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the year becomes 1969, with era 4, year of
  // era 369 and day of year 306; 4 * 146097 + 135080 = 719468, and the subtraction gives day 0.
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool isLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be known to lie in 1 to 12, as it indexes the table.
int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The comma-separated fields of a sentence, at most `N`.
template <std::size_t N>
std::size_t splitFields(std::string_view s, std::array<std::string_view, N> &out) {
  // Empty fields are kept, so positions stay fixed. Whatever follows the Nth field is dropped, and
  // entries beyond the returned count are not written.
  std::size_t count = 0;
  while (count < N) {
    const auto comma = s.find(',');
    out[count++] = s.substr(0, comma);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return count;
}

// An angle written ddmm.mmmm (latitude) or dddmm.mmmm (longitude) with its
// hemisphere letter, as decimal degrees. A value beyond `maxDegrees` ("4e60",
// "9130.0" for a latitude) is no position on the earth: nothing.
std::optional<long double> decimalDegrees(std::string_view field, std::string_view hemisphere,
                                          char positive, char negative, long double maxDegrees) {
  auto value = platform::text::parseNumber(field);
  if (!value || *value < 0 || hemisphere.size() != 1) return std::nullopt;
  if (hemisphere[0] != positive && hemisphere[0] != negative) return std::nullopt;
  // Taken apart without an integer conversion, which a value of any size
  // would overflow.
  const long double degrees = std::floor(*value / 100);
  // For "4530.5" the degrees are floor(45.305) = 45 and the minutes 4530.5 - 4500 = 30.5, giving
  // 45.50833. The sign comes from the hemisphere letter, which is why a negative number was
  // refused above.
  const long double result = degrees + (*value - degrees * 100) / 60;
  // Written as a negated "at most" so that a NaN, which fails every comparison, is refused too.
  if (!(result <= maxDegrees)) return std::nullopt;
  return hemisphere[0] == negative ? -result : result;
}

} // namespace

std::optional<std::int64_t> readLogTime(std::string_view line) {
  int year, month, day, time;
  // Ten characters of date, a blank and nine digits of time make 20. The length is tested first,
  // which makes the fixed positions valid to read.
  if (line.size() < 20 || line[4] != '-' || line[7] != '-' || line[10] != ' ') return std::nullopt;
  if (!readDigits(line, 0, 4, year) || !readDigits(line, 5, 2, month) ||
      !readDigits(line, 8, 2, day) || !readDigits(line, 11, 9, time))
    return std::nullopt;
  if (line.size() > 20 && line[20] != ' ') return std::nullopt;
  // The month is tested before the day, because daysInMonth relies on it.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  // The time was read as one number: 143005250 splits into 14 hours, 30 minutes, 5 seconds and 250
  // milliseconds.
  const int hours = time / 10000000, minutes = time / 100000 % 100;
  const int seconds = time / 1000 % 100, milliseconds = time % 1000;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return daysFromCivil(year, month, day) * 86400000 +
         ((hours * 60 + minutes) * 60 + seconds) * 1000LL + milliseconds;
}

std::optional<GgaRecord> readGgaRecord(std::string_view line) {
  auto time = readLogTime(line);
  // The sentence starts at position 21, so a line with a stamp and nothing after it ends here.
  if (!time || line.size() < 22) return std::nullopt;
  std::array<std::string_view, 11> f;
  if (splitFields(line.substr(21), f) < 10) return std::nullopt;
  GgaRecord record;
  record.time = *time;
  // The UTC field must be a number but is not stored; the record's time is that of the log stamp.
  auto utc = platform::text::parseNumber(f[1]);
  auto latitude = decimalDegrees(f[2], f[3], 'N', 'S', 90);
  auto longitude = decimalDegrees(f[4], f[5], 'E', 'W', 180);
  auto quality = platform::text::parseInteger(f[6]);
  auto satellites = platform::text::parseInteger(f[7]);
  auto hdop = platform::text::parseNumber(f[8]);
  auto altitude = platform::text::parseNumber(f[9]);
  if (!utc || !latitude || !longitude || !quality || !satellites || !hdop || !altitude)
    return std::nullopt;
  record.latitude = *latitude;
  record.longitude = *longitude;
  record.fixQuality = static_cast<long>(*quality);
  record.satellites = static_cast<long>(*satellites);
  record.hdop = *hdop;
  record.altitude = *altitude;
  return record;
}

SounderMessage sounderMessageFromText(std::string_view text) {
  if (text == "SMT") return SounderMessage::Smt;
  if (text == "DPT") return SounderMessage::Dpt;
  if (text == "DBT") return SounderMessage::Dbt;
  return SounderMessage::Other;
}

std::optional<double> readSoundingDepth(std::string_view line, SounderMessage message) {
  // The depth field of each sentence after the date, the time and the
  // sentence's address.
  static const ScanPattern smt = *ScanPattern::compile("%*s %*s %*8s,%lf");
  static const ScanPattern dpt = *ScanPattern::compile("%*s %*s %*6s,%lf");
  // The DBT sentence gives the depth in feet first, then the unit letter, then metres. The feet
  // and the letter are skipped so that the one number stored is in metres.
  static const ScanPattern dbt = *ScanPattern::compile("%*s %*s %*6s,%*lf,%*1s,%lf");
  const ScanPattern *pattern = message == SounderMessage::Smt   ? &smt
                               : message == SounderMessage::Dpt ? &dpt
                               : message == SounderMessage::Dbt ? &dbt
                                                                : nullptr;
  if (!pattern) return std::nullopt;
  long double depth = 0;
  if (pattern->scanNumbers(line, std::span<long double>(&depth, 1)) != 1) return std::nullopt;
  return static_cast<double>(depth);
}

} // namespace terravix::postprocess
