#include "platform/text/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::text {
namespace {

constexpr int kSignificantDigits = 15;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Adds one unit in the last place to a decimal magnitude string ("0.129",
// "99"), carrying through the '.'; "99" becomes "100".
void incrementMagnitude(std::string &digits) {
  for (auto i = digits.size(); i-- > 0;) {
    char &c = digits[i];
    if (c == '.') continue;
    if (c != '9') {
      ++c;
      return;
    }
    c = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Decimal digits and decimal exponent of |value| rounded to 15 significant
// digits, ties away from zero: value ~ 0.d1d2...d15 * 10^(exponent + 1).
struct Decimal {
  std::string digits; // exactly kSignificantDigits characters
  int exponent = 0;
};

Decimal toSignificantDigits(long double magnitude) {
  std::array<char, 96> buffer{};
  auto write = [&](int precision) {
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                std::chars_format::scientific, precision);
    return std::string_view(buffer.data(), result.ptr - buffer.data());
  };
  auto split = [](std::string_view sci, Decimal &out, std::size_t count) {
    // sci is "d.ddddde+XX"
    auto ePos = sci.find('e');
    out.digits.clear();
    out.digits.push_back(sci[0]);
    for (std::size_t i = 2; i < ePos && out.digits.size() < count; ++i)
      out.digits.push_back(sci[i]);
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    out.exponent = exponent;
  };

  // One conversion to 16 digits decides the rounding at the 15th, except
  // when the 16th reads 5: it may have been rounded up from below the half,
  // or be an exact tie (which to_chars would round to even, where ties go
  // away from zero here). 40 digits then show which side the value is on.
  Decimal decimal;
  std::string_view sixteen = write(kSignificantDigits);
  char next = sixteen[sixteen.find('e') - 1];
  if (next == '5') {
    std::string_view exact = write(40);
    split(exact, decimal, kSignificantDigits);
    next = exact[kSignificantDigits + 1]; // digit k (1-based) stands at index k for k >= 2
  } else {
    split(sixteen, decimal, kSignificantDigits);
  }
  if (next >= '5') {
    incrementMagnitude(decimal.digits);
    if (decimal.digits.size() > kSignificantDigits) {
      decimal.digits.pop_back();
      ++decimal.exponent;
    }
  }
  return decimal;
}

// Powers of ten up to 10^27 are exact in extended precision.
constexpr std::array<long double, 28> kPowersOfTen = [] {
  std::array<long double, 28> powers{};
  long double p = 1;
  for (auto &power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// floor(log10(magnitude)) or one less, from the binary exponent of the
// nearest double (no log10l, no x87 comparisons): 1233 / 2^12 is log10(2)
// rounded down.
int decimalExponentEstimate(long double magnitude) {
  const double nearest = static_cast<double>(magnitude);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &nearest, sizeof bits);
  const int binary = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  return (binary * 1233) >> 12;
}

// The integer part of 0 <= value < 2^62 without a floor call or a switch of
// the x87 rounding mode. Below 2^52 the double nearest the value is within
// one half of it, so its truncation (an SSE conversion) is the integer part
// or one off, which the exact difference then corrects. Above, adding and
// subtracting 2^63 rounds to the nearest integer in the 64-bit significand,
// corrected down when it rounded up, and converts in the current mode.
std::uint64_t wholePart(long double value) {
  if (value < 0x1p52L) {
    auto whole = static_cast<std::uint64_t>(static_cast<double>(value));
    const long double rest = value - static_cast<long double>(static_cast<std::int64_t>(whole));
    if (rest < 0)
      --whole;
    else if (rest >= 1)
      ++whole;
    return whole;
  }
  const long double nearest = (value + 0x1p63L) - 0x1p63L;
  const long double whole = nearest > value ? nearest - 1 : nearest;
  return static_cast<std::uint64_t>(std::llrint(whole));
}

// Rounds a scaled magnitude (at most 2^62) to an integer, ties away from
// zero, when one extended multiplication was exact enough to decide it:
// the product carries a relative error of at most 2^-64, so a fraction
// closer than that to one half is left to the exact conversion.
std::optional<std::uint64_t> roundScaled(long double scaled) {
  if (!(scaled < 4.6e18L)) return std::nullopt;
  const std::uint64_t whole = wholePart(scaled);
  const long double fraction = scaled - static_cast<long double>(static_cast<std::int64_t>(whole));
  const long double margin = scaled * 0x1p-62L + 0x1p-62L;
  if (std::fabs(fraction - 0.5L) <= margin) return std::nullopt;
  return whole + (fraction > 0.5L ? 1 : 0);
}

// The common case of formatGeneral without a long decimal conversion:
// magnitudes in the fixed-notation range, scaled to a 15-digit integer.
bool fastSignificantDigits(long double magnitude, std::uint64_t &digits, int &exponent) {
  if (!(magnitude >= 1e-5L && magnitude < 1e15L)) return false;
  exponent = decimalExponentEstimate(magnitude);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int shift = kSignificantDigits - 1 - exponent;
    if (shift < 0 || shift >= static_cast<int>(kPowersOfTen.size())) return false;
    const long double scaled = magnitude * kPowersOfTen[shift];
    if (scaled >= 1e15L) {
      ++exponent;
      continue;
    }
    if (scaled < 1e14L) {
      --exponent;
      continue;
    }
    auto rounded = roundScaled(scaled);
    if (!rounded) return false;
    if (*rounded == 1000000000000000ULL) {
      *rounded = 100000000000000ULL;
      ++exponent;
    }
    digits = *rounded;
    return true;
  }
  return false;
}

// Fixed digits of a magnitude from its exact decimal expansion.
std::string exactFixed(long double magnitude, int decimals) {
  // The value lies exactly half-way between two results at `decimals` digits
  // only when its lowest set bit is 2^-(decimals + 1).
  const long double scaled = std::ldexp(magnitude, decimals + 1);
  const bool tie = magnitude != 0 && std::isfinite(scaled) && std::floor(scaled) == scaled &&
                   std::fmod(scaled, 2.0L) == 1.0L;
  std::array<char, 5200> buffer{};
  auto write = [&](int precision) {
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr - buffer.data());
  };
  if (!tie) return write(decimals);
  std::string digits = write(decimals + 1); // exact: the expansion ends in that 5
  digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  incrementMagnitude(digits);
  return digits;
}

// Appends the general text of a non-zero finite value from its 15 rounded
// significant digits and the decimal exponent of the first.
void appendGeneralDigits(std::string &text, bool negative, std::string_view digits, int exponent) {
  while (digits.size() > 1 && digits.back() == '0')
    digits.remove_suffix(1);
  if (negative) text.push_back('-');
  if (exponent < -5 || exponent >= kSignificantDigits) {
    text.push_back(digits[0]);
    if (digits.size() > 1) {
      text.push_back('.');
      text.append(digits.substr(1));
    }
    text.push_back('E');
    if (exponent < 0) text.push_back('-');
    char buffer[8];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, std::abs(exponent)).ptr);
  } else if (exponent >= 0) {
    const auto integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral) {
      text.append(digits);
      text.append(integral - digits.size(), '0');
    } else {
      text.append(digits.substr(0, integral));
      text.push_back('.');
      text.append(digits.substr(integral));
    }
  } else {
    text.append("0.");
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text.append(digits);
  }
}

void appendGeneralExact(std::string &text, long double value) {
  const Decimal decimal = toSignificantDigits(std::fabs(value));
  appendGeneralDigits(text, value < 0, decimal.digits, decimal.exponent);
}

// Appends the fixed text of a value from the digits of its rounded
// magnitude; no minus sign when every written digit is 0.
void appendFixedDigits(std::string &text, bool negative, std::string_view digits) {
  const bool allZero =
      std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
  if (negative && !allZero) text.push_back('-');
  text.append(digits);
}

bool appendNonFinite(std::string &text, long double value) {
  if (std::isnan(value)) {
    text.append("NAN");
    return true;
  }
  if (std::isinf(value)) {
    text.append(value < 0 ? "-INF" : "INF");
    return true;
  }
  return false;
}

} // namespace

bool isGeneralText(std::string_view text) {
  constexpr std::size_t kDigits = static_cast<std::size_t>(kSignificantDigits);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (integer.empty() || integer.size() > kDigits ||
      !std::all_of(integer.begin(), integer.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit))
    return false;
  // "5." and "5.10" drop what follows the last digit that is not 0.
  if (point != std::string_view::npos && (fraction.empty() || fraction.back() == '0')) return false;
  if (integer != "0") return integer.front() != '0' && integer.size() + fraction.size() <= kDigits;
  // Below 1: no minus before zero, and from 1e-5 on.
  const std::size_t zeros = fraction.find_first_not_of('0');
  if (zeros == std::string_view::npos) return !negative && fraction.empty();
  return zeros <= 4 && fraction.size() - zeros <= kDigits;
}

void appendGeneral(std::string &text, long double value) {
  if (appendNonFinite(text, value)) return;
  if (value == 0) {
    text.push_back('0');
    return;
  }
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!fastSignificantDigits(std::fabs(value), digits, exponent)) {
    appendGeneralExact(text, value);
    return;
  }
  char buffer[24];
  const char *end = std::to_chars(buffer, buffer + sizeof buffer, digits).ptr;
  appendGeneralDigits(text, value < 0, std::string_view(buffer, end - buffer), exponent);
}

void appendFixed(std::string &text, long double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  if (appendNonFinite(text, value)) return;
  const long double magnitude = std::fabs(value);
  std::optional<std::uint64_t> rounded;
  if (decimals < static_cast<int>(kPowersOfTen.size()))
    rounded = roundScaled(magnitude * kPowersOfTen[decimals]);
  if (!rounded) {
    appendFixedDigits(text, value < 0, exactFixed(magnitude, decimals));
    return;
  }
  // The integer, with leading zeros up to one digit before the point.
  char digits[64];
  const auto width = static_cast<std::size_t>(decimals) + 1;
  char *integer = digits + width;
  const char *end = std::to_chars(integer, digits + sizeof digits, *rounded).ptr;
  const auto count = static_cast<std::size_t>(end - integer);
  const std::size_t total = std::max(count, width);
  char *first = integer + count - total;
  std::fill(first, integer, '0');
  if (value < 0 && *rounded != 0) text.push_back('-');
  const std::size_t integral = total - static_cast<std::size_t>(decimals);
  text.append(first, integral);
  if (decimals > 0) {
    text.push_back('.');
    text.append(first + integral, static_cast<std::size_t>(decimals));
  }
}

std::string formatGeneral(long double value) {
  std::string text;
  appendGeneral(text, value);
  return text;
}

std::string formatFixed(long double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

std::optional<std::string> formatFixedWithin(long double value, long double bound, int decimals) {
  std::string text;
  if (!appendFixedWithin(text, value, bound, decimals)) return std::nullopt;
  return text;
}

namespace {

// Whether every number within `bound` of `value` has one fixed text.
bool fixedTextDecided(long double value, long double bound, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  if (!std::isfinite(value) || !(bound >= 0) || decimals >= static_cast<int>(kPowersOfTen.size()))
    return false;
  const long double scale = kPowersOfTen[decimals];
  // The scaled ends of the interval, widened by the rounding of the scaling.
  const long double magnitude = std::fabs(value);
  const long double widen = (magnitude + bound) * scale * 0x1p-60L;
  const long double low = (magnitude - bound) * scale - widen;
  const long double high = (magnitude + bound) * scale + widen;
  if (!(high < 4.6e18L)) return false;
  // Every value of the interval rounds (half away from zero) to the same
  // integer when its ends do. An interval that reaches across zero holds
  // values of both signs: one text only while all of them round to zero,
  // whose text carries no sign.
  const long double lowest = low < 0 ? 0 : low;
  return wholePart(lowest + 0.5L) == wholePart(high + 0.5L);
}

// Whether every number within `bound` of `value` has one general text, and
// if so the 15 digits and the decimal exponent of that text. Only
// magnitudes of the fixed-notation range, all of one sign, are decided.
bool generalTextDecided(long double value, long double bound, std::uint64_t &digits,
                        int &exponent) {
  if (!std::isfinite(value) || !(bound >= 0)) return false;
  const long double magnitude = std::fabs(value);
  const long double low = magnitude - bound, high = magnitude + bound;
  if (!(low >= 1e-5L && high < 1e15L)) return false;
  exponent = decimalExponentEstimate(magnitude);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int shift = kSignificantDigits - 1 - exponent;
    if (shift < 0 || shift >= static_cast<int>(kPowersOfTen.size())) return false;
    // The scaled ends, widened by the roundings of the ends and the scaling
    // (each at most 2^-64 of the value).
    const long double scale = kPowersOfTen[shift];
    const long double widen = high * scale * 0x1p-62L;
    const long double scaledLow = low * scale - widen, scaledHigh = high * scale + widen;
    if (scaledLow >= 1e15L) {
      ++exponent;
      continue;
    }
    if (scaledHigh < 1e14L) {
      --exponent;
      continue;
    }
    // An interval across a power of ten has texts of two exponents.
    if (scaledLow < 1e14L || scaledHigh >= 1e15L) return false;
    // Every value between two ends that round (half away from zero) to one
    // integer rounds to it too: the upper end's integer part is that of the
    // lower one when it lies below the next integer.
    const std::uint64_t rounded = wholePart(scaledLow + 0.5L);
    if (!(scaledHigh + 0.5L < static_cast<long double>(rounded + 1))) return false;
    digits = rounded;
    if (digits == 1000000000000000ULL) {
      digits = 100000000000000ULL;
      ++exponent;
    }
    return true;
  }
  return false;
}

// The number 15 significant `digits` with the first at 10^`exponent` hold,
// as the reader of their text computes it: one correctly rounded division by
// an exact power of ten. A value that rounds up to 1E15 (exponent 15) is a
// whole number, its digits times ten.
long double generalDigitsValue(std::uint64_t digits, int exponent) {
  const int shift = kSignificantDigits - 1 - exponent;
  return shift >= 0 ? static_cast<long double>(digits) / kPowersOfTen[shift]
                    : static_cast<long double>(digits) * kPowersOfTen[-shift];
}

} // namespace

bool appendGeneralWithin(std::string &text, long double value, long double bound) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!generalTextDecided(value, bound, digits, exponent)) return false;
  char buffer[24];
  const char *end = std::to_chars(buffer, buffer + sizeof buffer, digits).ptr;
  appendGeneralDigits(text, value < 0, std::string_view(buffer, end - buffer), exponent);
  return true;
}

std::optional<long double> generalValueWithin(long double value, long double bound) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!generalTextDecided(value, bound, digits, exponent)) return std::nullopt;
  const long double magnitude = generalDigitsValue(digits, exponent);
  return value < 0 ? -magnitude : magnitude;
}

bool appendFixedWithin(std::string &text, long double value, long double bound, int decimals) {
  if (!fixedTextDecided(value, bound, decimals)) return false;
  appendFixed(text, value, decimals);
  return true;
}

long double fixedValue(long double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  if (std::isfinite(value) && decimals < static_cast<int>(kPowersOfTen.size())) {
    // The text's digits are this integer; reading them back divides it by
    // the exact power of ten, as readNumberPrefix does.
    if (const auto rounded = roundScaled(std::fabs(value) * kPowersOfTen[decimals])) {
      if (*rounded == 0) return 0;
      const long double magnitude = static_cast<long double>(*rounded) / kPowersOfTen[decimals];
      return value < 0 ? -magnitude : magnitude;
    }
  }
  std::size_t length = 0;
  return readNumberPrefix(formatFixed(value, decimals), length)
      .value_or(std::numeric_limits<long double>::quiet_NaN());
}

std::optional<long double> fixedValueWithin(long double value, long double bound, int decimals) {
  if (!fixedTextDecided(value, bound, decimals)) return std::nullopt;
  return fixedValue(value, decimals);
}

long double generalValue(long double value) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (std::isfinite(value) && value != 0 &&
      fastSignificantDigits(std::fabs(value), digits, exponent)) {
    const long double magnitude = generalDigitsValue(digits, exponent);
    return value < 0 ? -magnitude : magnitude;
  }
  std::size_t length = 0;
  return readNumberPrefix(formatGeneral(value), length)
      .value_or(std::numeric_limits<long double>::quiet_NaN());
}

namespace exact {

std::string formatGeneral(long double value) {
  if (!std::isfinite(value) || value == 0) return text::formatGeneral(value);
  std::string text;
  appendGeneralExact(text, value);
  return text;
}

std::string formatFixed(long double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  if (!std::isfinite(value)) return text::formatFixed(value, decimals);
  std::string text;
  appendFixedDigits(text, value < 0, exactFixed(std::fabs(value), decimals));
  return text;
}

} // namespace exact

std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

namespace {

// The syntax of a decimal number at the start of a text and, for up to 19
// significant digits, its value as an integer and a power of ten.
struct DecimalText {
  std::size_t length = 0;        // characters of the number; 0: none
  std::size_t unsignedStart = 0; // where the digits start (after the sign)
  bool negative = false;
  bool exact = true;        // digits * 10^exponent is the whole value
  std::uint64_t digits = 0; // the first 19 significant digits
  std::int64_t exponent = 0;
  int significant = 0; // significant digits, counted up to 20
  // The exponent as written after 'e' (0 without one), held at +-kExponentCap
  // beyond it: no text is long enough for the difference to matter.
  std::int64_t writtenExponent = 0;
};

constexpr int kMaxDigits = 19; // below 2^64
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

DecimalText scanDecimal(std::string_view text) {
  DecimalText d;
  std::size_t pos = 0;
  const std::size_t size = text.size();
  auto isDigit = [&](std::size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    d.negative = text[pos] == '-';
    ++pos;
  }
  d.unsignedStart = pos;
  std::int64_t mantissaDigits = 0, fractionDigits = 0, dropped = 0;
  auto take = [&](char c) {
    ++mantissaDigits;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (d.significant == 0 && digit == 0) return; // a leading zero
    if (d.significant < kMaxDigits) {
      d.digits = d.digits * 10 + digit;
      ++d.significant;
    } else {
      ++dropped;
      if (digit != 0) d.exact = false;
      if (d.significant == kMaxDigits) ++d.significant;
    }
  };
  while (isDigit(pos))
    take(text[pos++]);
  if (pos < size && text[pos] == '.') {
    ++pos;
    while (isDigit(pos)) {
      take(text[pos++]);
      ++fractionDigits;
    }
  }
  if (mantissaDigits == 0) return DecimalText{};
  std::int64_t exponentValue = 0;
  if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponentPos = pos + 1;
    bool negativeExponent = false;
    if (exponentPos < size && (text[exponentPos] == '+' || text[exponentPos] == '-')) {
      negativeExponent = text[exponentPos] == '-';
      ++exponentPos;
    }
    if (isDigit(exponentPos)) {
      pos = exponentPos;
      while (isDigit(pos)) {
        exponentValue = std::min(exponentValue * 10 + (text[pos] - '0'), kExponentCap);
        ++pos;
      }
      // A held exponent says only that the number lies far outside every
      // range: no fast path may take it for its value.
      if (exponentValue == kExponentCap) d.exact = false;
      if (negativeExponent) exponentValue = -exponentValue;
    }
  }
  d.length = pos;
  d.writtenExponent = exponentValue;
  d.exponent = exponentValue - fractionDigits + dropped;
  return d;
}

// Powers of ten that are exact in the format: up to 10^27 in extended
// precision, 10^22 in double.
template <typename T, std::size_t N> constexpr std::array<T, N> exactPowersOfTen() {
  std::array<T, N> powers{};
  T p = 1;
  for (auto &power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}
constexpr auto kExtendedPowers = exactPowersOfTen<long double, 28>();
constexpr auto kDoublePowers = exactPowersOfTen<double, 23>();

// The correctly rounded value from one exact integer and one exact power of
// ten: a single multiplication or division rounds once, which is exactly
// the rounding of the whole decimal number.
bool fastExtended(const DecimalText &d, long double &magnitude) {
  if (!d.exact) return false;
  if (d.digits == 0) {
    magnitude = 0;
    return true;
  }
  if (d.exponent < -27 || d.exponent > 27) return false;
  const long double digits = static_cast<long double>(d.digits);
  magnitude = d.exponent >= 0 ? digits * kExtendedPowers[d.exponent]
                              : digits / kExtendedPowers[-d.exponent];
  return true;
}

bool fastDouble(const DecimalText &d, double &magnitude) {
  if (!d.exact) return false;
  if (d.digits == 0) {
    magnitude = 0;
    return true;
  }
  if (d.digits > (std::uint64_t{1} << 53) || d.exponent < -22 || d.exponent > 22) return false;
  const double digits = static_cast<double>(d.digits);
  magnitude =
      d.exponent >= 0 ? digits * kDoublePowers[d.exponent] : digits / kDoublePowers[-d.exponent];
  return true;
}

// Every number lies between two neighbouring extended values, and the
// half-way point between them decides its rounding. Those points have at
// most 11,516 significant digits (an odd multiple of 2^-16446 below 2^65
// times that power), so a number shortened to its first kKeptDigits digits,
// with a 1 after them standing for any non-zero digit dropped, lies on the
// same side of every one of them and rounds to the same value: a number of
// millions of digits costs one pass over them, not a conversion of all of
// them.
constexpr std::size_t kKeptDigits = 11600;

// A number as 0.d1d2d3... x 10^exponent; no digits for zero.
struct Significand {
  std::string digits;
  std::int64_t exponent = 0;
};

Significand significandOf(std::string_view text, const DecimalText &d) {
  Significand s;
  std::int64_t integerDigits = 0, leadingFractionZeros = 0;
  bool inFraction = false, nonZeroDropped = false;
  for (std::size_t pos = d.unsignedStart; pos < d.length; ++pos) {
    const char c = text[pos];
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (c == 'e' || c == 'E') break;
    if (s.digits.empty() && c == '0') {
      if (inFraction) ++leadingFractionZeros;
      continue;
    }
    if (!inFraction) ++integerDigits;
    if (s.digits.size() < kKeptDigits)
      s.digits.push_back(c);
    else if (c != '0')
      nonZeroDropped = true;
  }
  if (s.digits.empty()) return s;
  if (nonZeroDropped) s.digits.push_back('1');
  s.exponent = d.writtenExponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
  return s;
}

// The number as "<digits>e<exponent>", for the C library's correctly
// rounded conversion: without a decimal point the text reads the same in
// every locale, so the conversion needs no locale object of its own (which
// the library may fail to make).
std::string integerText(const Significand &s) {
  std::string text = s.digits;
  text += 'e';
  text += std::to_string(s.exponent - static_cast<std::int64_t>(s.digits.size()));
  return text;
}

// The value 0.d x 10^e lies in [10^(e-1), 10^e): beyond the largest value
// from e - 1 = 4933, and below half the least subnormal (1.8e-4951) up to
// e = -4951.
std::optional<long double> slowExtended(std::string_view text, const DecimalText &d) {
  const Significand s = significandOf(text, d);
  if (s.digits.empty() || s.exponent <= -4951) return 0.0L;
  if (s.exponent >= 4934) return std::nullopt;
  const long double value = std::strtold(integerText(s).c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// The standard library's conversion is correctly rounded in double, its
// subnormals included, and takes the text as it stands; only a number out
// of the range needs its size to say on which side.
std::optional<double> slowDouble(std::string_view text, const DecimalText &d) {
  const char *first = text.data() + d.unsignedStart, *last = text.data() + d.length;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    if (significandOf(text, d).exponent > 0) return std::nullopt;
    return 0.0;
  }
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

} // namespace

std::optional<long double> readNumberPrefix(std::string_view text, std::size_t &length) {
  length = 0;
  const DecimalText d = scanDecimal(text);
  if (d.length == 0) return std::nullopt;
  long double magnitude = 0;
  if (!fastExtended(d, magnitude)) {
    const auto slow = slowExtended(text, d);
    if (!slow) return std::nullopt; // beyond the extended range: no usable number
    magnitude = *slow;
  }
  length = d.length;
  return d.negative ? -magnitude : magnitude;
}

std::size_t numberTextLength(std::string_view text) {
  return scanDecimal(text).length;
}

std::optional<double> readDoublePrefix(std::string_view text, std::size_t &length) {
  length = 0;
  const DecimalText d = scanDecimal(text);
  if (d.length == 0) return std::nullopt;
  double magnitude = 0;
  if (!fastDouble(d, magnitude)) {
    const auto slow = slowDouble(text, d);
    if (!slow) return std::nullopt; // beyond the double range: no number
    magnitude = *slow;
  }
  length = d.length;
  return d.negative ? -magnitude : magnitude;
}

std::optional<long double> parseNumber(std::string_view text) {
  text = trimBlanks(text);
  std::size_t length = 0;
  auto value = readNumberPrefix(text, length);
  if (!value || length != text.size()) return std::nullopt;
  return value;
}

std::optional<double> generalDouble(long double value) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (std::isfinite(value) && value != 0 &&
      fastSignificantDigits(std::fabs(value), digits, exponent)) {
    // At most 15 digits (below 2^53) over an exact power of ten up to 10^19:
    // one correctly rounded division, as the reader's own fast path.
    const int shift = kSignificantDigits - 1 - exponent;
    const double magnitude = static_cast<double>(digits) / kDoublePowers[shift];
    return value < 0 ? -magnitude : magnitude;
  }
  std::size_t length = 0;
  return readDoublePrefix(formatGeneral(value), length);
}

} // namespace platform::text
