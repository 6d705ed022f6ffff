/*
 * Checks the angle functions against worked values: unit conversion, reading and writing degrees,
 * minutes and seconds, and the way from an angle to its text and back. Several cases turn on the
 * sign, which belongs to the degrees field and has to survive even when that field is zero.
 */
#include "geodetic/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using geodetic::ConvertAngle;
using geodetic::FormatAngle;
using geodetic::ParseDMS;

TEST(ConvertAngle, UsesTheDoublePrecisionPiAndTheUnitLetter) {
  // 180 degrees are exactly the double constant, not the extended pi.
  EXPECT_EQ(ConvertAngle(180, "r"), static_cast<long double>(3.141592653589793));
  // The extended pi departs from the double constant after about 16 digits, so this fails if the
  // more precise constant is ever used for the conversion.
  EXPECT_NE(ConvertAngle(180, "R"), 3.14159265358979323846264338327950288L);
  EXPECT_EQ(ConvertAngle(90, "R"), static_cast<long double>(3.141592653589793) / 2);
  EXPECT_EQ(ConvertAngle(static_cast<long double>(3.141592653589793), "d"), 180);
  EXPECT_EQ(ConvertAngle(static_cast<long double>(3.141592653589793) / 4, "D"), 45);
  // "rad" and "dd" begin with a valid letter, so these cases show that the whole unit text must
  // match, not just its start.
  for (const char *unit : {"x", "", "rad", "deg", " r", "dd"})
    EXPECT_EQ(ConvertAngle(1, unit), 0) << "unit '" << unit << "'";
}

TEST(ParseDMS, ReadsDegreesMinutesSecondsWithTheSignOfTheDegrees) {
  struct Case {
    const char *text;
    long double degrees;
  };
  const Case cases[] = {
      {"41 30 36", 41.51L},
      {"-41 30 36", -41.51L},
      {"-0 30 0", -0.5L},
      {"-0 30", -0.5L}, // minus zero degrees still make the minutes negative
      {"0 30", 0.5L},
      {"12.5", 12.5L},
      {"12 45", 12.75L},
      {"\t41   30\t36  ", 41.51L},
      {"41 30 36 99", 41.51L}, // a fourth number is not read
      {"41 30 x", 41.5L},      // reading stops at the first non-number
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"N41 30", 0},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(ParseDMS(c.text), c.degrees, 1e-15L) << "'" << c.text << "'";
  // Minus zero compares equal to zero, so the sign bit is tested instead of the value.
  EXPECT_TRUE(std::signbit(ParseDMS("-0")));
}

TEST(FormatAngle, WritesDegreesMinutesAndSecondsInTheChosenMode) {
  struct Case {
    long double degrees;
    const char *mode;
    int secondsDecimals, minutesDecimals;
    const char *text;
  };
  // The fraction 0.51 is 30.6 minutes, or 30 minutes and 36 seconds; with no minute decimals 30.6
  // is written as 31.
  const Case cases[] = {
      {41.51L, "DMS", 4, 6, "41  30  36.0000"},
      {41.51L, "dms", 2, 6, "41  30  36.00"},
      {41.51L, "DM", 4, 6, "41  30.600000"},
      {41.51L, "dm", 4, 0, "41  31"},
      {-41.51L, "DMS", 4, 6, "-41  30  36.0000"},
      {-0.5L, "DMS", 4, 6, "-0  30  0.0000"},
      {-0.5L, "DM", 4, 3, "-0  30.000"},
      {0.5L, "DMS", 0, 6, "0  30  0"},
      {0, "DMS", 4, 6, "0  0  0.0000"},
      {179.999L, "DMS", 1, 6, "179  59  56.4"},
      // Seconds that round up at the chosen decimals do not carry.
      {10 + 59.0L / 60 + 59.99996L / 3600, "DMS", 4, 6, "10  59  60.0000"},
      {41.51L, "D", 4, 6, ""},
      {41.51L, "Dms", 4, 6, ""},
      {41.51L, "", 4, 6, ""},
      // Not a number of degrees: no angle text.
      {std::numeric_limits<long double>::quiet_NaN(), "DMS", 4, 6, ""},
      {-std::numeric_limits<long double>::infinity(), "DM", 4, 6, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatAngle(c.degrees, c.mode, c.secondsDecimals, c.minutesDecimals), c.text)
        << static_cast<double>(c.degrees) << " " << c.mode;
}

TEST(FormatAngle, ParseDMSReadsItsTextsBack) {
  // Each angle is a whole number of seconds, 0.0125 degrees being 45, so six decimals lose
  // nothing. -0.5 and -0.0125 keep their sign only through the written "-0".
  for (long double degrees : {-0.5L, 41.51L, -41.51L, -179.25L, 0.0125L, -0.0125L}) {
    const std::string text = FormatAngle(degrees, "DMS", 6, 6);
    EXPECT_NEAR(ParseDMS(text), degrees, 1e-10L) << text;
  }
}

} // namespace
