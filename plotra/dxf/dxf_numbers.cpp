#include "plotra/dxf/dxf_numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace plotra {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && IsCSpace(v[i]))
    ++i;
  return v.substr(i);
}

// "00" to "99": two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// 10^n for n = 0 to 19.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i)
    p[i] = p[i - 1] * 10;
  return p;
}();

} // namespace

char *WriteDecimal(char *out, std::uint64_t value) {
  if (value < 10) {
    *out = char('0' + value);
    return out + 1;
  }
  // The number of digits from the number of bits: log10(2) is about
  // 1233 / 4096, which is one too many at most.
  const int guess = int(std::bit_width(value | 1) * 1233 >> 12);
  const int digits = guess + 1 - (value < kPowersOfTen[std::size_t(guess)] ? 1 : 0);
  char *const end = out + digits;
  char *p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
  } else {
    p[-1] = char('0' + value);
  }
  return end;
}

std::size_t FormatFixedSix(double value, char *buf, std::size_t size) {
  // Up to 10^15 millionths the value scaled to millionths and rounded is
  // the digits "%.6f" prints, unless the scaled value lies so near a half
  // that the scaling's own rounding could have decided it; those and all
  // larger values take the exact conversion.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e9) {
    const double scaled = magnitude * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) > scaled * 4e-16 + 1e-300) {
      const std::uint64_t n = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
      char *p = buf;
      if (std::signbit(value)) *p++ = '-';
      p = WriteDecimal(p, n / 1000000);
      *p++ = '.';
      const auto millionths = std::uint32_t(n % 1000000);
      std::memcpy(p, kDigitPairs + 2 * (millionths / 10000), 2);
      std::memcpy(p + 2, kDigitPairs + 2 * (millionths / 100 % 100), 2);
      std::memcpy(p + 4, kDigitPairs + 2 * (millionths % 100), 2);
      return std::size_t(p + 6 - buf);
    }
  }
  const auto [end, error] = std::to_chars(buf, buf + size, value, std::chars_format::fixed, 6);
  return error == std::errc() ? std::size_t(end - buf) : 0;
}

std::int32_t DxfInt(std::string_view value) {
  value = SkipBlanks(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  std::int64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(n);
}

namespace {

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain decimals ("-12345.678901") of at most 15 significant digits: the
// digits as an exact integer divided by an exact power of ten, which IEEE
// division rounds correctly. Anything else (exponents, longer numbers) is
// left to the general reader.
bool ReadPlainDecimal(std::string_view v, double &out) {
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  std::size_t i = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++count)
    digits = digits * 10 + std::uint64_t(v[i] - '0');
  if (i < v.size() && v[i] == '.') {
    for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++count, ++fraction)
      digits = digits * 10 + std::uint64_t(v[i] - '0');
  }
  if (count == 0 || count > 15) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) return false;
  out = double(digits) / kExactPowersOfTen[fraction];
  return true;
}

} // namespace

double DxfReal(std::string_view value) {
  value = SkipBlanks(value);
  bool negative = false;
  if (!value.empty() && value.front() == '+')
    value.remove_prefix(1);
  else if (!value.empty() && value.front() == '-') {
    negative = true;
    value.remove_prefix(1);
  }
  // A sign is read only once ("--1" is no number).
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) return 0;
  double result = 0;
  if (ReadPlainDecimal(value, result)) return negative ? -result : result;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinity or zero, as strtod gives.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string text(value.substr(0, std::size_t(end - value.data())));
    result = strtod_l(text.c_str(), nullptr, cLocale);
  } else if (error != std::errc()) {
    return 0;
  }
  return negative ? -result : result;
}

} // namespace plotra
