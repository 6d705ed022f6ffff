/*
 * Checks scanf-style patterns: the field count a scan reports, the values it stores and the
 * patterns that fail to compile. A pattern is compiled first and then run over an input into an
 * array the test owns, as long doubles by scanNumbers or as ScanValue entries by scan. The last
 * test calls scanBlankSeparated, which takes no pattern.
 */
#include "platform/text/scan_pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace platform::text {
namespace {

// EXPECT_TRUE records a failure but lets the test go on, so the empty pattern stands in rather
// than dereferencing an empty result.
ScanPattern compiled(const char *pattern) {
  auto p = ScanPattern::compile(pattern);
  EXPECT_TRUE(p) << pattern;
  return p ? *p : *ScanPattern::compile("");
}

struct NumberCase {
  const char *pattern;
  const char *input;
  // -1 when the input ends before the first field, 0 when text is there but gives no first field.
  int count;
  std::vector<long double> numbers;
};

TEST(ScanPattern, NumberFieldsAsScanfCountsThem) {
  // Skipped %* fields do not count, and a width ends a number early: "%3lf%lf" reads "12345" as
  // 123 and 45.
  const NumberCase cases[] = {
      {"%Lf %Lf %Lf", "41 30 36", 3, {41, 30, 36}},
      {"%Lf %Lf %Lf", "-41 30", 2, {-41, 30}},
      {"%Lf %Lf %Lf", "12.5", 1, {12.5L}},
      {"%Lf %Lf %Lf", "", -1, {}},
      {"%Lf %Lf %Lf", "   ", -1, {}},
      {"%Lf %Lf %Lf", "abc", 0, {}},
      {"%Lf%Lf", "1\t2", 2, {1, 2}},
      {"%Lf%Lf", "1-2", 2, {1, -2}},
      {"%lf,%lf", "1;2", 1, {1}},
      {"%lf,%lf", "1,2", 2, {1, 2}},
      {"%*20s %*20s %Lf%Lf", "6378137 0.00335 6378388 0.0033670", 2, {6378388, 0.0033670L}},
      {"%*23s %lf,%lf", "2026-12-14T10:00:00.000 1.5,1480.25", 2, {1.5, 1480.25}},
      {"%3lf%lf", "12345", 2, {123, 45}},
      {"%Lf %Lf", "1e", 1, {1}},
      {"%lf %lf", "1e400 2", 0, {}}, // beyond double: no number, as beyond extended
      {"%lf", "-1e-400", 1, {0}},
      {"%f", "1e39", 0, {}},
      {"%Lf", "1e400", 1, {1e400L}},
      {"%Lf", "1e5000", 0, {}},
      {"%Lf %Lf", "inf 2", 0, {}},
      {"%Lf%Lf", "0x10", 1, {0}},
      {"%d %Lf", "7 2.5", 2, {7, 2.5L}},
      {"$%*5s,%lf", "$SDDBT,12.3", 1, {12.3}},
      {"%%%Lf", "%4", 1, {4}},
  };
  for (const auto &c : cases) {
    auto pattern = compiled(c.pattern);
    std::array<long double, 8> numbers{};
    EXPECT_EQ(pattern.scanNumbers(c.input, numbers), c.count) << c.pattern << " / " << c.input;
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
      EXPECT_EQ(numbers[i], c.numbers[i]) << c.pattern << " / " << c.input << " field " << i;
  }
}

TEST(ScanPattern, PrecisionOfTheStoredValue) {
  std::array<long double, 1> n{};
  // The text is rounded to double before widening, so it differs from 0.1L where long double is
  // more precise.
  compiled("%lf").scanNumbers("0.1", n);
  EXPECT_EQ(n[0], static_cast<long double>(0.1));
  EXPECT_NE(n[0], 0.1L);
  compiled("%Lf").scanNumbers("0.1", n);
  EXPECT_EQ(n[0], 0.1L);
  compiled("%f").scanNumbers("0.1", n);
  EXPECT_EQ(n[0], static_cast<long double>(0.1f));
  // -0 compares equal to 0, so the sign bit has to be tested.
  compiled("%Lf").scanNumbers("-0", n);
  EXPECT_TRUE(std::signbit(n[0]));
}

TEST(ScanPattern, WordsAndCharacters) {
  auto pattern = compiled("%s %3s%c");
  std::array<ScanValue, 3> values{};
  ASSERT_EQ(pattern.scan("GGA abcdef", values), 3);
  EXPECT_EQ(values[0].text, "GGA");
  EXPECT_EQ(values[1].text, "abc");
  EXPECT_EQ(values[2].text, "d");
  EXPECT_EQ(pattern.assignedFields(), 3u);
  EXPECT_EQ(pattern.numberFields(), 0u);
}

TEST(ScanPattern, InvalidPatternsAreRefused) {
  const char *invalid[] = {"%[abc]", "%n", "%p", "%", "%5", "%*", "%lx", "%99999f"};
  for (const char *p : invalid) {
    std::string error;
    EXPECT_FALSE(ScanPattern::compile(p, &error)) << p;
    EXPECT_FALSE(error.empty()) << p;
  }
}

TEST(ScanBlankSeparated, ReadsUpToTheRequestedCount) {
  // The array's size is the requested count, so the 4 in the first input stays unread.
  std::array<long double, 3> n{};
  EXPECT_EQ(scanBlankSeparated("  1 2\t3 4", n), 3u);
  EXPECT_EQ(n[2], 3);
  EXPECT_EQ(scanBlankSeparated("1 x 3", n), 1u);
  EXPECT_EQ(scanBlankSeparated("", n), 0u);
}

} // namespace
} // namespace platform::text
