/*
 * Cuts a sentence into fields and turns their text into numbers, coordinates, times and dates.
 * FieldCursor returns views into the sentence, so the text must outlive them, and fields must be
 * taken or skipped in the order sent. The Extract functions cut digits at positions counted from
 * the right, so leading digits may be missing, and one unreadable piece makes the whole result
 * nothing. They do not check ranges: minute 75 comes back as 75.
 */
#include "gnss/nmea_fields.h"

#include "gnss/nmea_text.h"
#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gnss {

FieldCursor::FieldCursor(std::string_view sentence) : rest_(sentence) {
  std::size_t comma = sentence.find(',');
  if (comma != std::string_view::npos) rest_ = sentence.substr(comma + 1);
}

// The cursor moves on even when the piece is empty and the default is returned. consumed must not
// exceed the remaining length, or substr throws; it is one more than length when a comma is
// dropped too.
std::string_view FieldCursor::take(std::size_t length, std::size_t consumed,
                                   std::string_view defaultText) {
  std::string_view piece = rest_.substr(0, length);
  rest_ = rest_.substr(consumed);
  return piece.empty() ? defaultText : piece;
}

std::string_view FieldCursor::Field(std::string_view defaultText) {
  std::size_t comma = rest_.find(',');
  // Without a comma the cursor stays put, so the last field can still be read with FieldToStar.
  if (comma == std::string_view::npos) return defaultText;
  if (commas_ > 0) --commas_;
  return take(comma, comma + 1, defaultText);
}

std::string_view FieldCursor::FieldToCommaOrStar(std::string_view defaultText) {
  if (rest_.find(',') != std::string_view::npos) return Field(defaultText);
  return FieldToStar(defaultText);
}

std::string_view FieldCursor::FieldToStar(std::string_view defaultText) {
  std::size_t star = std::min(rest_.find('*'), rest_.size());
  // This field may span several commas. They are counted before take moves the cursor, so that
  // RemainingCommas stays right.
  std::size_t commasTaken = 0;
  for (std::size_t i = 0; i < star; ++i)
    commasTaken += rest_[i] == ',';
  // A negative count means not counted yet and must stay so, or the first real count would be
  // skipped.
  if (commas_ >= 0) commas_ -= std::int32_t(commasTaken);
  return take(star, star, defaultText);
}

std::int32_t FieldCursor::RemainingCommas() {
  if (commas_ < 0) commas_ = CommasCount(rest_);
  return commas_;
}

namespace {

// With a 64-bit significand these powers are all exact, since 5 to the 27th is below 2 to the
// 64th.
constexpr long double powersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                       1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                       1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                       1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

long double scaleByPowerOfTen(long double mantissa, int exponent) {
  int magnitude = exponent < 0 ? -exponent : exponent;
  long double power = magnitude < 28 ? powersOfTen[magnitude] : std::pow(10.0L, magnitude);
  // Dividing by an exact power avoids multiplying by an inexact one such as 0.1: "12.5" becomes
  // 125 / 10.
  return exponent < 0 ? mantissa / power : mantissa * power;
}

// [sign] digits [. digits], at least one digit. Up to 19 significant digits
// the value is exact before one correctly rounded scaling; longer texts go
// through the platform's reader.
std::optional<long double> readPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t mantissa = 0;
  int significant = 0, exponent = 0, digits = 0;
  bool point = false, overflow = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    // Leading zeros use up none of the 19 digits, but those after the point still shift the value:
    // "0.05" ends as mantissa 5 with exponent -2.
    if (mantissa == 0 && c == '0') {
      if (point) --exponent;
      continue;
    }
    // Nineteen nines still fit in 64 unsigned bits; a twentieth digit might not.
    if (significant < 19) {
      mantissa = mantissa * 10 + unsigned(c - '0');
      ++significant;
      if (point) --exponent;
    } else {
      overflow = true;
      // A dropped digit before the point still multiplies the value by ten; one after it only adds
      // precision.
      if (!point) ++exponent;
    }
  }
  if (digits == 0) return std::nullopt;
  // If the platform's reader fails, the first 19 digits and the exponent give the value.
  if (overflow) {
    if (auto exact = platform::text::parseNumber(text)) return *exact;
  }
  long double value = scaleByPowerOfTen(static_cast<long double>(mantissa), exponent);
  return negative ? -value : value;
}

} // namespace

// "1e5" gives 0 because of the letter, while "4-2" has only permitted characters and gives
// nothing.
std::optional<long double> ReadDecimalField(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return 0.0L;
  if (text.empty()) return 0.0L;
  return readPlainDecimal(text);
}

std::optional<long double> ReadNumber(std::string_view text) {
  if (auto plain = readPlainDecimal(text)) return plain;
  return platform::text::parseNumber(text);
}

std::optional<std::int32_t> ReadInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Nine digits cannot overflow 32 bits. Longer texts, and those holding other characters, go to
  // the platform's reader below.
  if (i < text.size() && text.size() - i <= 9) {
    std::int32_t value = 0;
    std::size_t j = i;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
      value = value * 10 + (text[j] - '0');
    if (j == text.size()) return negative ? -value : value;
  }
  std::optional<std::int64_t> wide = platform::text::parseInteger(text);
  // A value beyond 32 bits is refused rather than wrapped.
  if (!wide || *wide < std::numeric_limits<std::int32_t>::min() ||
      *wide > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return std::int32_t(*wide);
}

namespace {
// Splits at a "." standing at position 2 or later; "0" when nothing follows.
void splitFraction(std::string_view text, std::string_view &integerPart, std::string_view &fraction,
                   bool &hasFraction) {
  std::size_t point = text.find('.');
  // A leading point does not split: ".5" stays whole as the integer part.
  hasFraction = point != std::string_view::npos && point >= 1;
  if (hasFraction) {
    integerPart = text.substr(0, point);
    fraction = text.substr(point + 1);
    if (fraction.empty()) fraction = "0";
  } else {
    integerPart = text;
    fraction = {};
  }
}
} // namespace

// "4807.038" gives degree 48, minute 7 and second 38 * 60 / 1000 = 2.28.
std::optional<CoordinateField> ExtractCoord(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view integerPart, fraction;
  bool hasFraction;
  splitFraction(text, integerPart, fraction, hasFraction);
  CoordinateField result;
  if (hasFraction) {
    auto value = ReadNumber(fraction);
    if (!value) return std::nullopt;
    // The divisor follows the fraction's length, so its leading zeros count. The cap keeps the
    // exponent within the range of an 80-bit long double.
    result.Second =
        *value * 60 / scaleByPowerOfTen(1, int(std::min<std::size_t>(fraction.size(), 4000)));
  }
  // Two digits or fewer are minutes alone, and the degree stays 0.
  if (integerPart.size() <= 2) {
    auto minute = ReadInteger(integerPart);
    if (!minute) return std::nullopt;
    result.Minute = *minute;
  } else {
    auto minute = ReadInteger(integerPart.substr(integerPart.size() - 2));
    auto degree = ReadInteger(integerPart.substr(0, integerPart.size() - 2));
    if (!minute || !degree) return std::nullopt;
    result.Minute = *minute;
    result.Degree = *degree;
  }
  return result;
}

std::optional<TimeField> ExtractUTCTime(std::string_view text) {
  std::string_view integerPart, fraction;
  bool hasFraction;
  splitFraction(text, integerPart, fraction, hasFraction);
  TimeField result;
  if (hasFraction) {
    // Padding on the right makes ".5" 500 milliseconds; digits after the third are cut off, not
    // rounded.
    char padded[3] = {'0', '0', '0'};
    for (std::size_t i = 0; i < 3 && i < fraction.size(); ++i)
      padded[i] = fraction[i];
    auto ms = ReadInteger(std::string_view(padded, 3));
    if (!ms) return std::nullopt;
    result.Millisecond = *ms;
  }
  std::size_t n = integerPart.size();
  if (n == 0) return result;
  auto second = ReadInteger(integerPart.substr(n >= 2 ? n - 2 : 0));
  if (!second) return std::nullopt;
  result.Second = *second;
  if (n >= 3) {
    // Three or four digits leave the hour at 0: "519" is minute 5, second 19.
    std::size_t minuteStart = n >= 5 ? n - 4 : 0;
    auto minute = ReadInteger(integerPart.substr(minuteStart, n - 2 - minuteStart));
    if (!minute) return std::nullopt;
    result.Minute = *minute;
    if (n >= 5) {
      auto hour = ReadInteger(integerPart.substr(0, n - 4));
      if (!hour) return std::nullopt;
      result.Hour = *hour;
    }
  }
  return result;
}

std::optional<DateField> ExtractUTCDate(std::string_view text) {
  std::size_t n = text.size();
  if (n < 5) return std::nullopt;
  // Five or six characters mean a two-digit year, seven or more a four-digit one. The day may lack
  // its leading zero: "50326" is day 5, month 3, year 2026.
  std::size_t yearDigits = n >= 7 ? 4 : 2;
  auto year = ReadInteger(text.substr(n - yearDigits));
  auto month = ReadInteger(text.substr(n - yearDigits - 2, 2));
  auto day = ReadInteger(text.substr(0, n - yearDigits - 2));
  if (!year || !month || !day) return std::nullopt;
  DateField result;
  result.Year = yearDigits == 2 ? 2000 + *year : *year;
  result.Month = *month;
  result.Day = *day;
  return result;
}

} // namespace gnss
