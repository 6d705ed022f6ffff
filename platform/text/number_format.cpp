#include "platform/text/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

  Decimal decimal;
  // A tie at the 15th digit needs an exact 16-digit expansion ending in 5;
  // to_chars rounds ties to even, so those are rounded here instead.
  std::string_view longer = write(kSignificantDigits);
  if (longer[longer.find('e') - 1] == '5') {
    std::string_view exact = write(40);
    auto ePos = exact.find('e');
    // Digit k (1-based) of "d.ddd...e+XX" stands at index k for k >= 2.
    bool tie = exact[kSignificantDigits + 1] == '5' &&
               std::all_of(exact.begin() + kSignificantDigits + 2, exact.begin() + ePos,
                           [](char c) { return c == '0'; });
    if (tie) {
      split(exact, decimal, kSignificantDigits);
      incrementMagnitude(decimal.digits);
      if (decimal.digits.size() > kSignificantDigits) {
        decimal.digits.pop_back();
        ++decimal.exponent;
      }
      return decimal;
    }
  }
  split(write(kSignificantDigits - 1), decimal, kSignificantDigits);
  return decimal;
}

} // namespace

std::string formatGeneral(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  Decimal decimal = toSignificantDigits(std::fabs(value));
  std::string &digits = decimal.digits;
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string text;
  if (value < 0) text.push_back('-');
  const int exponent = decimal.exponent;
  if (exponent < -5 || exponent >= kSignificantDigits) {
    text.push_back(digits[0]);
    if (digits.size() > 1) {
      text.push_back('.');
      text.append(digits, 1);
    }
    text.push_back('E');
    if (exponent < 0) text.push_back('-');
    text.append(std::to_string(std::abs(exponent)));
  } else if (exponent >= 0) {
    const auto integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral) {
      text.append(digits);
      text.append(integral - digits.size(), '0');
    } else {
      text.append(digits, 0, integral);
      text.push_back('.');
      text.append(digits, integral);
    }
  } else {
    text.append("0.");
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text.append(digits);
  }
  return text;
}

std::string formatFixed(long double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  const long double magnitude = std::fabs(value);
  // The value lies exactly half-way between two results at `decimals` digits
  // only when its lowest set bit is 2^-(decimals + 1).
  const long double scaled = std::ldexp(magnitude, decimals + 1);
  const bool tie = magnitude != 0 && std::isfinite(scaled) && std::floor(scaled) == scaled &&
                   std::fmod(scaled, 2.0L) == 1.0L;

  std::string text;
  text.reserve(48);
  std::array<char, 5200> buffer{};
  auto write = [&](int precision) {
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr - buffer.data());
  };
  std::string digits;
  if (tie) {
    digits = write(decimals + 1); // exact: the expansion ends in that 5
    digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    incrementMagnitude(digits);
  } else {
    digits = write(decimals);
  }
  const bool allZero =
      std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
  if (value < 0 && !allZero) text.push_back('-');
  text.append(digits);
  return text;
}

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

std::optional<long double> readNumberPrefix(std::string_view text, std::size_t &length) {
  length = 0;
  std::size_t pos = 0;
  const std::size_t size = text.size();
  auto isDigit = [&](std::size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };

  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t mantissaStart = pos;
  std::size_t digits = 0;
  while (isDigit(pos)) {
    ++pos;
    ++digits;
  }
  if (pos < size && text[pos] == '.') {
    ++pos;
    while (isDigit(pos)) {
      ++pos;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  bool negativeExponent = false;
  if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponentPos = pos + 1;
    if (exponentPos < size && (text[exponentPos] == '+' || text[exponentPos] == '-')) {
      negativeExponent = text[exponentPos] == '-';
      ++exponentPos;
    }
    if (isDigit(exponentPos)) {
      pos = exponentPos;
      while (isDigit(pos))
        ++pos;
    }
  }

  long double magnitude = 0;
  auto [end, error] = std::from_chars(text.data() + mantissaStart, text.data() + pos, magnitude);
  if (error == std::errc::result_out_of_range) {
    if (!negativeExponent) return std::nullopt; // beyond the extended range: no usable number
    magnitude = 0;                              // below the extended range
  } else if (error != std::errc() || end != text.data() + pos) {
    return std::nullopt;
  }
  length = pos;
  return negative ? -magnitude : magnitude;
}

std::optional<long double> parseNumber(std::string_view text) {
  text = trimBlanks(text);
  std::size_t length = 0;
  auto value = readNumberPrefix(text, length);
  if (!value || length != text.size()) return std::nullopt;
  return value;
}

} // namespace platform::text
