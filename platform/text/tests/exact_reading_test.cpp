// Both number readers against an independent reference: Python's exact
// fractions rounded to the extended and the double format
// (exact_decimal_reference.py), at the ends of the ranges, in the extended
// subnormals and for numbers written with thousands of digits.
#include "platform/text/number_format.h"

#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace platform::text {
namespace {

const std::string kScript = HS_SOURCE_DIR "/platform/text/tests/exact_decimal_reference.py";

struct Expected {
  std::string text;
  std::optional<long double> extended;
  std::optional<double> narrow;
};

std::optional<long double> extendedOf(const std::string &field) {
  if (field == "none") return std::nullopt;
  const auto colon = field.find(':');
  const bool negative = field[0] == '-';
  std::uint64_t m = 0;
  int q = 0;
  std::from_chars(field.data() + (negative ? 1 : 0), field.data() + colon, m);
  std::from_chars(field.data() + colon + 1, field.data() + field.size(), q);
  const long double magnitude = std::ldexp(static_cast<long double>(m), q);
  return negative ? -magnitude : magnitude;
}

std::optional<double> doubleOf(std::string field) {
  if (field == "none") return std::nullopt;
  const bool negative = field[0] == '-';
  if (negative) field.erase(0, 1);
  double value = 0;
  std::from_chars(field.data() + 2, field.data() + field.size(), value, std::chars_format::hex);
  return negative ? -value : value;
}

std::optional<std::vector<Expected>> reference(const std::vector<std::string> &lines) {
  std::string input;
  for (const auto &line : lines)
    input += line + "\n";
  const auto output = testsupport::runTool(testsupport::kDebianPython, {kScript}, input);
  if (!output) return std::nullopt;
  std::vector<Expected> expected;
  std::istringstream rows(*output);
  std::string text, extended, narrow;
  while (rows >> text >> extended >> narrow)
    expected.push_back({text, extendedOf(extended), doubleOf(narrow)});
  return expected;
}

bool sameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

TEST(NumberReaders, RoundSubnormalsAndRangeEndsAsExactFractionsDo) {
  const std::string zeros(5000, '0');
  const std::vector<std::string> lines = {
      // Extended subnormals, from the least one up to the least normal value.
      "3.6451995318824746025e-4951", "-3.6451995318824746025e-4951", "1e-4940", "2.5e-4945",
      "3.3621031431120935062e-4932", "3.3621031431120935063e-4932", "5e-4950",
      // Half the least subnormal is a tie that goes to the even zero; a
      // hair above it gives the least subnormal; one and a half of it
      // rounds to two.
      "binary 1 -16446 0", "binary 1 -16446 1", "binary 1 -16446 -1", "binary 3 -16446 0",
      // The largest value, the tie above it (to the even infinity: none)
      // and a hair below that tie.
      "binary 18446744073709551615 16320 0", "binary 36893488147419103231 16319 0",
      "binary 36893488147419103231 16319 -1",
      // Out of range by the size of the number, whatever the written
      // exponent's sign.
      "1" + zeros + "e-10", "0." + zeros + "1e+10", "0." + zeros + "1e+100", "1" + zeros + "e-4990",
      "12" + zeros + "e-10000", "1e5000", "1e-5000",
      // Below the range, a zero that keeps the number's sign.
      "-0." + zeros + "1e+10", "-1e-5000",
      // Thousands of digits whose last ones decide the rounding.
      "1." + zeros + zeros + "1", "9007199254740993" + zeros + "e-5000",
      "9007199254740993" + zeros + "1e-5000",
      // Beyond the digits the readers keep, one non-zero digit still tips
      // a tie: 2^53 + 1 in double, 2^64 + 1 in extended.
      "9007199254740993" + std::string(12000, '0') + "1e-12001",
      "18446744073709551617" + std::string(12000, '0') + "1e-12001",
      "18446744073709551617" + std::string(12000, '0') + "e-12000",
      // Double subnormals, for the double reader.
      "4.9406564584124654e-324", "2.4703282292062328e-324", "2.2250738585072011e-308",
      // A hair off the double ties that the extended value lands on exactly:
      // rounded twice, through extended, they would go to the even side.
      "binary 1 -1075 1", "binary 9007199254740991 -1075 -1", "binary 18014398509481983 970 -1"};
  const auto expected = reference(lines);
  if (!expected) HS_SKIP_MISSING("the Debian python3 is not installed");
  ASSERT_EQ(expected->size(), lines.size());
  for (const Expected &e : *expected) {
    SCOPED_TRACE(e.text.substr(0, 60) + " (" + std::to_string(e.text.size()) + " characters)");
    std::size_t length = 0;
    const auto extended = readNumberPrefix(e.text, length);
    ASSERT_EQ(extended.has_value(), e.extended.has_value());
    if (extended) {
      EXPECT_TRUE(sameBits(*extended, *e.extended))
          << static_cast<double>(*extended) << " against " << static_cast<double>(*e.extended);
      EXPECT_EQ(length, e.text.size());
    }
    const auto narrow = readDoublePrefix(e.text, length);
    // Beyond the double range no number; below it a zero of the number's
    // sign (the reference's zero for a negative text carries it too).
    ASSERT_EQ(narrow.has_value(), e.narrow.has_value());
    if (narrow) {
      EXPECT_EQ(std::memcmp(&*narrow, &*e.narrow, sizeof(double)), 0) << *narrow;
    }
  }
}

} // namespace
} // namespace platform::text
