/*
 * Pins down the texts that numbers are written as and the values that texts are read as. Fixed
 * tables hold the exact spellings, and seeded random values are compared with the standard library
 * or sent through writer and reader in turn, so a failure repeats on the next run. The tables go
 * through expectTables(), which runs once under the locale in force and once under one with a
 * decimal comma. That second run changes the locale of the whole process and has to put it back.
 */
#include "platform/text/number_format.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace platform::text {
namespace {

// The rows show the rules of the general text: at most 15 significant digits, no trailing zeros,
// and scientific notation below 0.00001 and from 1E15 up. The choice follows the rounded value, so
// 0.99999999999999999 becomes "1".
struct GeneralCase {
  long double value;
  const char *text;
};

// Values whose texts are fixed by the files and screens that show them.
const GeneralCase kGeneralCases[] = {
    {0.0L, "0"},
    {-0.0L, "0"},
    {1.0L, "1"},
    {-1.5L, "-1.5"},
    {0.1L, "0.1"},
    {6378137.0L, "6378137"},
    {0.0033528106647474L, "0.0033528106647474"},
    {1.0L / 298.257223563L, "0.00335281066474748"},
    {1e-5L, "0.00001"},
    {9.99e-6L, "9.99E-6"},
    {1e-6L, "1E-6"},
    {2.5e-7L, "2.5E-7"},
    {999999999999999.0L, "999999999999999"},
    {1e15L, "1E15"},
    {123456789012345678.0L, "1.23456789012346E17"},
    {-1.5e20L, "-1.5E20"},
    {46.425070833333333333L, "46.4250708333333"},
    {0.99999999999999999L, "1"},
    {9999999999999999.0L, "1E16"},
    // Exact ties at the 15th digit round away from zero.
    {1234567890123.125L, "1234567890123.13"},
    {-1234567890123.125L, "-1234567890123.13"},
    {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    {std::numeric_limits<long double>::infinity(), "INF"},
    {-std::numeric_limits<long double>::infinity(), "-INF"},
};

struct FixedCase {
  long double value;
  int decimals;
  const char *text;
};

// The L suffix matters in the tie rows, since a plain literal is rounded to double first and may
// leave the tie. In the 59.99996 row the rounding carries through every decimal into the integer
// part.
const FixedCase kFixedCases[] = {
    {0.0L, 3, "0.000"},
    {46.425070833333L, 8, "46.42507083"},
    {-30.748854444444L, 8, "-30.74885444"},
    {123.456L, 0, "123"},
    {0.125L, 2, "0.13"}, // tie: away from zero, not to even
    {-0.125L, 2, "-0.13"},
    {2.5L, 0, "3"},
    {-2.5L, 0, "-3"},
    {0.5L, 0, "1"},
    {static_cast<long double>(9.995), 2, "9.99"}, // the double lies below the tie
    {99.5L, 0, "100"},
    {-0.0001L, 3, "0.000"},                         // no minus on a text of zeros
    {static_cast<long double>(1.0005), 3, "1.000"}, // the double lies below the tie
    {1e20L, 2, "100000000000000000000.00"},
    {59.99996L, 4, "60.0000"},
    {1.5L, -3, "2"}, // decimals clamped to 0
};

void expectTables() {
  for (const auto &c : kGeneralCases)
    EXPECT_EQ(formatGeneral(c.value), c.text) << "general " << static_cast<double>(c.value);
  for (const auto &c : kFixedCases)
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text)
        << "fixed " << static_cast<double>(c.value) << " with " << c.decimals;
}

TEST(NumberFormat, GeneralAndFixedTexts) {
  expectTables();
}

// The texts must not change with a locale whose decimal separator is ','.
TEST(NumberFormat, IndependentOfProcessLocale) {
  const char *locales[] = {"tr_TR.UTF-8", "de_DE.UTF-8", "tr_TR.utf8", "de_DE.utf8"};
  const char *chosen = nullptr;
  // setlocale() returns null and changes nothing for a name that is not installed, so the first
  // success is the locale in force afterwards.
  for (const char *name : locales)
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen)
    HS_SKIP_MISSING("no locale with ',' as decimal separator is installed "
                    "(tools/ensure-locales.sh generates them)");
  // Without a real ',' here the tables would pass and prove nothing about the locale.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  expectTables();
  EXPECT_EQ(parseNumber("12.5"), 12.5L);
  EXPECT_FALSE(parseNumber("12,5"));
  // The locale is shared by the whole process, so tests that run later would otherwise inherit it.
  std::setlocale(LC_ALL, "C");
}

TEST(NumberFormat, GeneralTextReadsBackToTheSameFifteenDigits) {
  const long double values[] = {0.1L, 1.0L / 3.0L, 6378137.123456789L, -4.2e-9L, 7.77e14L};
  for (long double v : values) {
    auto back = parseNumber(formatGeneral(v));
    ASSERT_TRUE(back);
    // Comparing the ratio gives one tolerance for all magnitudes. Rounding to 15 digits moves a
    // value by at most half a unit of the last digit, relatively 5e-15 when the leading digit is
    // 1, which stays inside 1e-14.
    EXPECT_NEAR(static_cast<double>(*back / v), 1.0, 1e-14) << formatGeneral(v);
  }
}

// Away from exact ties the texts must hold the correctly rounded digits;
// the standard library's exact conversion is the reference.
TEST(NumberFormat, AgreesWithTheExactConversionOnRandomValues) {
  std::mt19937_64 rng(2026);
  std::uniform_real_distribution<double> exponent(-7.0, 17.0);
  std::uniform_int_distribution<int> decimals(0, 10);
  // Returns the value of the library's text, not the text itself, because the spellings differ in
  // trailing zeros and exponent form. Precision 14 in scientific format means 15 significant
  // digits, the same as formatGeneral() keeps.
  auto reference = [](long double v, std::chars_format format, int precision) {
    char buffer[128];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision).ptr;
    long double back = 0;
    std::from_chars(buffer, end, back);
    return back;
  };
  for (int i = 0; i < 200000; ++i) {
    long double v = std::pow(10.0L, static_cast<long double>(exponent(rng)));
    if (i % 2) v = -v;
    EXPECT_EQ(parseNumber(formatGeneral(v)), reference(v, std::chars_format::scientific, 14))
        << formatGeneral(v);
    // Exact ties (common among large values with few fraction bits) round
    // away from zero here and to even in the reference; the table has them.
    const int d = decimals(rng);
    // A tie at d decimals means that v * 10^d ends in exactly one half, which for a binary value
    // holds just when v * 2^(d+1) is an odd integer. With d = 2, 0.125 gives 1 and is a tie, while
    // 0.25 gives 2 and is not. ldexp() scales by a power of two, so the test itself adds no
    // rounding.
    const long double halves = std::ldexp(std::fabs(v), d + 1);
    const bool tie = std::floor(halves) == halves && std::fmod(halves, 2.0L) == 1.0L;
    if (!tie && std::fabs(v) < 1e17L) {
      EXPECT_EQ(parseNumber(formatFixed(v, d)), reference(v, std::chars_format::fixed, d))
          << formatFixed(v, d);
    }
  }
}

// A reader copies a number's own text where isGeneralText says it is the
// general text: it must never say so of another text, and should say so of
// the plain texts files are made of.
TEST(NumberFormat, ATextIsCalledGeneralOnlyWhenItIsTheGeneralTextOfItsNumber) {
  // Zeros before the first non-zero digit do not count towards the 15, so "0.123456789012345"
  // passes and one more digit fails. The last row holds a letter O, not a zero.
  struct Case {
    const char *text;
    bool general;
  } cases[] = {
      {"0", true},
      {"-0", false},
      {"0.0", false},
      {"41", true},
      {"-41.5", true},
      {"41.50", false},
      {"041", false},
      {"+41", false},
      {"41.", false},
      {".5", false},
      {"0.5", true},
      {"0.00001", true},
      {"0.000001", false},
      {"-0.00012", true},
      {"1e5", false},
      {"999999999999999", true},
      {"1000000000000000", false},
      {"123456789012.345", true},
      {"1234567890123.456", false},
      {"0.123456789012345", true},
      {"0.1234567890123456", false},
      {"", false},
      {"-", false},
      {"4O", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isGeneralText(c.text), c.general) << c.text;

  // Texts made of digits, a point, leading and trailing zeros and a minus.
  std::mt19937_64 random(15122026);
  const auto pick = [&](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  int general = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = pick(4) == 0 ? "-" : "";
    const int integerDigits = pick(18), fractionDigits = pick(3) == 0 ? 0 : 1 + pick(18);
    for (int d = 0; d < integerDigits; ++d)
      text += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
    // Keeps a digit in front of the point, so every generated text is a valid number. The extra
    // weight on zeros in both loops makes needless leading and trailing ones frequent.
    if (integerDigits == 0) text += '0';
    if (fractionDigits > 0) text += '.';
    for (int d = 0; d < fractionDigits; ++d)
      text += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
    const auto value = parseNumber(text);
    ASSERT_TRUE(value) << text;
    if (!isGeneralText(text)) continue;
    ++general;
    ASSERT_EQ(formatGeneral(*value), text);
  }
  // Refused texts are skipped above, so a function that always answers no would pass without this
  // count.
  EXPECT_GT(general, 1000);
  // The opposite direction: each general text written without an exponent must be recognised. The
  // scale runs from 2^-20 to 2^59, so some values come out in scientific notation and are left
  // out.
  for (int i = 0; i < 100000; ++i) {
    const long double value =
        std::ldexp(static_cast<long double>(random()) / 0x1p64L, pick(80) - 20) *
        (pick(2) == 0 ? -1 : 1);
    const std::string text = formatGeneral(value);
    if (text.find('E') == std::string::npos) {
      ASSERT_TRUE(isGeneralText(text)) << text;
    }
  }
}

TEST(ParseInteger, ProfileAndEditTexts) {
  struct Case {
    const char *text;
    std::optional<std::int64_t> value;
  };
  // A sign goes before the hexadecimal prefix, blanks are allowed around the number but not
  // inside, and a prefix needs digits after it. INT64_MIN has a magnitude one above INT64_MAX, so
  // negative values need their own limit.
  const Case cases[] = {
      {"3", 3},
      {"  10 ", 10},
      {"-7", -7},
      {"+8", 8},
      {"0x1F", 31},
      {"0XfF", 255},
      {"$10", 16},
      {"-0x10", -16},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"3.0", std::nullopt},
      {"3a", std::nullopt},
      {"0x", std::nullopt},
      {"--3", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNumber, WholeTextsOnly) {
  struct Case {
    const char *text;
    std::optional<long double> value;
  };
  const Case cases[] = {
      {"12.5", 12.5L},       {" -0.25 ", -0.25L},
      {"+3", 3.0L},          {"1e3", 1000.0L},
      {"1.5E-2", 0.015L},    {".5", 0.5L},
      {"5.", 5.0L},          {"", std::nullopt},
      {"-", std::nullopt},   {".", std::nullopt},
      {"1e", std::nullopt},  {"inf", std::nullopt},
      {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"1,5", std::nullopt}, {"1e999999", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
  // -0 equals 0 in a comparison, so the sign has to be tested separately.
  EXPECT_TRUE(std::signbit(*parseNumber("-0")));
}

TEST(ReadNumberPrefix, StopsAtTheFirstCharacterThatIsNotPartOfTheNumber) {
  std::size_t length = 0;
  EXPECT_EQ(readNumberPrefix("1e", length), 1.0L);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(readNumberPrefix("-2.5,3", length), -2.5L);
  EXPECT_EQ(length, 4u);
  // length still holds 4 from the call before, so the 0 below shows that a failed read resets it.
  EXPECT_FALSE(readNumberPrefix(" 1", length));
  EXPECT_EQ(length, 0u);
}

// The length tells a number too large to represent from a text that holds no number: "1e99999"
// counts 7 characters and "abc" none, though readNumberPrefix() returns nothing for either.
TEST(NumberTextLength, CountsANumberBeyondTheRangeThatReadsAsNone) {
  const std::pair<const char *, std::size_t> cases[] = {
      {"1e99999", 7}, {"-1e99999 2", 8}, {"1e999x", 5}, {"12.5", 4}, {"1e", 1},
      {" 1", 0},      {"abc", 0},        {"inf", 0},    {"-", 0},    {"", 0},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(numberTextLength(text), expected) << '"' << text << '"';
  std::size_t length = 1;
  EXPECT_FALSE(readNumberPrefix("1e99999", length));
}

} // namespace
} // namespace platform::text
