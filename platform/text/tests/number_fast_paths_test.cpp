// The fast readers and writers against the exact conversions: the C
// library's correctly rounded strtold and strtod for reading, the exact digit
// expansions for writing. Every value must come out bit for bit (or byte for
// byte) the same.
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <optional>
#include <random>
#include <stdlib.h>
#include <string>

namespace platform::text {
namespace {

bool sameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// What the readers must answer, from the C library's correctly rounded
// conversions in the C locale: beyond the format's range no number, below
// it a zero of the number's sign, subnormals as they round.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

std::optional<long double> referenceExtended(const std::string &text) {
  char *end = nullptr;
  const long double v = strtold_l(text.c_str(), &end, cLocale());
  if (end != text.c_str() + text.size() || std::isinf(v)) return std::nullopt;
  return v;
}

std::optional<double> referenceDouble(const std::string &text) {
  char *end = nullptr;
  const double v = strtod_l(text.c_str(), &end, cLocale());
  if (end != text.c_str() + text.size() || std::isinf(v)) return std::nullopt;
  return v;
}

void expectReadersAgree(const std::string &text) {
  std::size_t length = 0;
  const auto extended = readNumberPrefix(text, length);
  const auto expected = referenceExtended(text);
  ASSERT_EQ(extended.has_value(), expected.has_value()) << text;
  if (extended) {
    EXPECT_TRUE(sameBits(*extended, *expected)) << text;
    EXPECT_EQ(length, text.size()) << text;
  }
  const auto narrow = readDoublePrefix(text, length);
  const auto expectedNarrow = referenceDouble(text);
  ASSERT_EQ(narrow.has_value(), expectedNarrow.has_value()) << text;
  if (narrow) {
    EXPECT_EQ(std::memcmp(&*narrow, &*expectedNarrow, sizeof(double)), 0) << text;
    EXPECT_EQ(length, text.size()) << text;
  }
}

TEST(NumberFastPaths, ReadersAgreeWithTheExactConversionOnBoundaryTexts) {
  const char *texts[] = {
      // 19 and 20 significant digits, around 2^63 and 2^64.
      "9999999999999999999", "99999999999999999999", "9223372036854775807", "9223372036854775808",
      "9223372036854775808.5", "18446744073709551615", "18446744073709551616",
      "18446744073709551617", "1844674407370955161.7", "0.1234567890123456789",
      "0.12345678901234567891", "1.0000000000000000000000", "12345678901234567890000000",
      "-0.00000000000000000000000000001",
      // Double ties and the largest exactly scaled powers of ten.
      "9007199254740993", "9007199254740992", "9007199254740995", "1e22", "1e23", "1e27", "1e28",
      "1e-27", "1e-28", "123456789012345678.9e-27", "4.35e26", "7e-23",
      // Ties at 20 digits and more, where the fast path must step aside.
      "0.50000000000000000000000000001", "2.0000000000000000000000000000000000001",
      // Subnormals and the ends of both ranges.
      "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400",
      "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623159e308", "1.8e308",
      "3.6451995318824746025e-4951", "1e-4951", "1e-4952", "1e-5000", "1.18973149535723176502e4932",
      "1.2e4932", "1e99999999999", "1e-99999999999",
      // Signs, zeros and short forms.
      "-0", "+0", "0.000", "-0e10", ".5", "5.", "+7.25e+2", "-3E-1", "000000000000000000000012.5"};
  for (const char *text : texts)
    expectReadersAgree(text);
  // Below the extended range without a negative exponent: a zero.
  expectReadersAgree("0." + std::string(5000, '0') + "1");
  expectReadersAgree("0." + std::string(400, '0') + "1");
}

TEST(NumberFastPaths, ReadersAgreeWithTheExactConversionOnSeededTexts) {
  std::mt19937_64 random(20260601);
  std::uniform_int_distribution<int> digitCount(1, 22), digit(0, 9), point(0, 23),
      exponent(-40, 40), kind(0, 9);
  for (int i = 0; i < 1500000; ++i) {
    std::string text;
    if (kind(random) < 3) text += '-';
    const int count = digitCount(random), at = point(random);
    for (int k = 0; k < count; ++k) {
      if (k == at) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (kind(random) < 4) text += "e" + std::to_string(exponent(random));
    expectReadersAgree(text);
    if (::testing::Test::HasFailure()) return;
  }
}

void expectWritersAgree(long double v, int decimals) {
  EXPECT_EQ(formatGeneral(v), exact::formatGeneral(v)) << static_cast<double>(v);
  EXPECT_EQ(formatFixed(v, decimals), exact::formatFixed(v, decimals))
      << static_cast<double>(v) << " with " << decimals;
}

TEST(NumberFastPaths, WritersAgreeWithTheExactConversionOnBoundaryValues) {
  std::vector<long double> values = {0.5L,
                                     1.5L,
                                     2.5L,
                                     0.125L,
                                     0.375L,
                                     1234567890123.125L,
                                     123456789012.0625L,
                                     999999999999999.5L,
                                     99999999999999.95L,
                                     1e15L,
                                     1e14L,
                                     1e-5L,
                                     0.00001234567890123455L,
                                     4.6e18L,
                                     1e20L,
                                     1e-20L,
                                     std::numeric_limits<long double>::denorm_min(),
                                     std::numeric_limits<long double>::min(),
                                     std::numeric_limits<long double>::max(),
                                     std::numeric_limits<long double>::lowest(),
                                     0x1p62L,
                                     0x1p62L + 0.5L,
                                     6378137.0005L,
                                     41.000000005L,
                                     59.99996L};
  const std::size_t base = values.size();
  // Every value's neighbours: a tie of the decimal rounding, and the values
  // one unit in the last place beside it.
  for (std::size_t i = 0; i < base; ++i) {
    values.push_back(std::nextafter(values[i], 0.0L));
    values.push_back(std::nextafter(values[i], std::numeric_limits<long double>::infinity()));
  }
  for (long double v : values)
    for (int decimals : {0, 1, 2, 3, 4, 8, 10, 15, 30})
      for (long double sign : {1.0L, -1.0L})
        expectWritersAgree(sign * v, decimals);
}

TEST(NumberFastPaths, WritersAgreeWithTheExactConversionOnSeededValues) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> exponent(-8.0, 20.0);
  std::uniform_int_distribution<std::uint64_t> bits;
  std::uniform_int_distribution<int> decimals(0, 12);
  for (int i = 0; i < 1000000; ++i) {
    // A power of ten times a random 64-bit significand: every bit of the
    // extended value in play.
    long double v = std::pow(10.0L, static_cast<long double>(exponent(random)));
    v *= 1 + static_cast<long double>(bits(random) >> 11) * 0x1p-64L;
    // Short decimals (ties at the written digits) now and then.
    if (i % 4 == 0) v = std::round(v * 8) / 8;
    if (i % 2) v = -v;
    expectWritersAgree(v, decimals(random));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(NumberFastPaths, TextsWithinABoundAreTheTextsOfTheWholeInterval) {
  EXPECT_EQ(formatFixedWithin(41.123456784L, 1e-12L, 8), "41.12345678");
  EXPECT_EQ(formatFixedWithin(41.123456785L, 1e-12L, 8), std::nullopt); // a tie inside
  EXPECT_EQ(formatFixedWithin(-0.0001L, 0.0002L, 3), "0.000");          // both signs, all zero
  EXPECT_EQ(formatFixedWithin(-0.0003L, 0.0001L, 3), "0.000");
  EXPECT_EQ(formatFixedWithin(-0.0004L, 0.0002L, 3), std::nullopt); // reaches -0.0006
  EXPECT_EQ(formatFixedWithin(0.0004L, 0.0002L, 3), std::nullopt);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1e7, 1e7), scale(-14, -2);
  std::uniform_int_distribution<int> decimals(0, 10);
  for (int i = 0; i < 200000; ++i) {
    const long double v = value(random);
    const long double bound = std::fabs(v) * std::pow(10.0L, scale(random));
    const int d = decimals(random);
    if (const auto fixed = formatFixedWithin(v, bound, d)) {
      EXPECT_EQ(*fixed, formatFixed(v - bound, d)) << static_cast<double>(v);
      EXPECT_EQ(*fixed, formatFixed(v + bound, d)) << static_cast<double>(v);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(NumberFastPaths, GeneralTextsWithinABoundAreTheTextsOfTheWholeInterval) {
  auto within = [](long double v, long double bound) -> std::optional<std::string> {
    std::string text = "x";
    if (!appendGeneralWithin(text, v, bound)) {
      EXPECT_EQ(text, "x"); // left as it was
      return std::nullopt;
    }
    return text.substr(1);
  };
  EXPECT_EQ(within(626154.3315678904L, 1e-12L), "626154.33156789");
  EXPECT_EQ(within(626154.3315678945L, 1e-12L), std::nullopt); // a tie inside
  EXPECT_EQ(within(-4539840.58312345L, 1e-11L), "-4539840.58312345");
  EXPECT_EQ(within(99999.9999999999L, 1e-12L), "99999.9999999999");
  EXPECT_EQ(within(99999.99999999996L, 1e-12L), "100000"); // rounded up to the next power
  EXPECT_EQ(within(999999999999999.4L, 0.01L), "999999999999999");
  EXPECT_EQ(within(999999999999999.7L, 0.01L), "1E15");
  EXPECT_EQ(within(0.0000123L, 0), "0.0000123");
  EXPECT_EQ(within(0.0000099L, 0), std::nullopt); // written in scientific notation
  EXPECT_EQ(within(1e-3L, 2e-3L), std::nullopt);  // both signs
  EXPECT_EQ(within(std::numeric_limits<long double>::infinity(), 0), std::nullopt);
  // Every value of a decided interval has the text: its ends, its middle and
  // the values one unit in the last place inside them.
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> exponent(-5.0, 15.0), scale(-19, -14), unit(0, 1);
  int decided = 0;
  for (int i = 0; i < 200000; ++i) {
    long double v = std::pow(10.0L, static_cast<long double>(exponent(random)));
    if (i % 3 == 0) v = std::round(v * 1024) / 1024; // ties at the written digits
    if (i % 2) v = -v;
    const long double bound = std::fabs(v) * std::pow(10.0L, scale(random));
    const auto text = within(v, bound);
    if (!text) continue;
    ++decided;
    const long double inside = v - bound + 2 * bound * static_cast<long double>(unit(random));
    for (long double w : {v, v - bound, v + bound, inside, std::nextafter(v - bound, v),
                          std::nextafter(v + bound, v)})
      ASSERT_EQ(*text, formatGeneral(w)) << static_cast<double>(v) << " within " << bound;
    ASSERT_EQ(*text, exact::formatGeneral(v));
    ASSERT_TRUE(sameBits(*generalValueWithin(v, bound), generalValue(v))) << *text;
  }
  EXPECT_GT(decided, 125000); // a bound far below the last digit rarely leaves it open
}

TEST(NumberFastPaths, ValuesOfTextsAreWhatTheirReadersGet) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> exponent(-8.0, 20.0);
  std::uniform_int_distribution<int> decimals(0, 12);
  auto read = [](const std::string &text) {
    std::size_t length = 0;
    return readNumberPrefix(text, length).value_or(-1);
  };
  for (int i = 0; i < 300000; ++i) {
    long double v = std::pow(10.0L, static_cast<long double>(exponent(random)));
    if (i % 4 == 0) v = std::round(v * 8) / 8; // ties at the written digits
    if (i % 2) v = -v;
    const int d = decimals(random);
    ASSERT_TRUE(sameBits(fixedValue(v, d), read(formatFixed(v, d))))
        << static_cast<double>(v) << " with " << d;
    ASSERT_TRUE(sameBits(generalValue(v), read(formatGeneral(v)))) << static_cast<double>(v);
    std::size_t length = 0;
    const auto narrow = readDoublePrefix(formatGeneral(v), length);
    ASSERT_EQ(generalDouble(v), narrow) << static_cast<double>(v);
    if (narrow) {
      ASSERT_EQ(std::signbit(*generalDouble(v)), std::signbit(*narrow));
    }
  }
  // Values just below 1E15 that round up to it: the text "1E15" reads 1e15
  // (they took a power of ten from before the table).
  int decidedNear1E15 = 0;
  for (const long double v : {999999999999999.5L, 999999999999999.75L, 999999999999999.875L,
                              999999999999999.9999L, -999999999999999.625L}) {
    ASSERT_EQ(formatGeneral(v), v < 0 ? "-1E15" : "1E15");
    EXPECT_TRUE(sameBits(generalValue(v), read(formatGeneral(v)))) << static_cast<double>(v);
    if (const std::optional<long double> within = generalValueWithin(v, 1e-3L)) {
      ++decidedNear1E15;
      EXPECT_TRUE(sameBits(*within, read(formatGeneral(v)))) << static_cast<double>(v);
    }
  }
  EXPECT_GT(decidedNear1E15, 0);
  EXPECT_EQ(fixedValue(-0.0004L, 3), 0);
  EXPECT_FALSE(std::signbit(fixedValue(-0.0004L, 3))); // "0.000" carries no sign
  EXPECT_TRUE(std::isnan(generalValue(std::numeric_limits<long double>::infinity())));
}

} // namespace
} // namespace platform::text
