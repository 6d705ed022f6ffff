/*
 * Tests a restricted scanf-style reader that takes numbers out of echo sounder sentences using a
 * format and an expected count. The format is vetted first, and a refused one yields no numbers.
 * An accepted one is applied from left to right until something fails to match, and the numbers
 * read up to then are kept.
 */
#include "sovrana/core/scan_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sovrana::IsAcceptedScanFormat;
using sovrana::ScanNumbers;

// The expected count goes to the reader along with the format; values lists what must come back,
// which is shorter when the sentence stops matching.
struct ScanCase {
  std::string sentence, format;
  std::size_t expected;
  std::vector<double> values;
};

TEST(ScanNumbers, ReadsTheSoundersFormats) {
  // Widths count characters, commas included. In the XDHI row %*8s takes "$XDHI,1,", so the comma
  // in the format meets the 8 and nothing is read.
  const ScanCase cases[] = {
      {"$SDDBT,40.2,f,12.25,M,6.7,F", "%*6s,%*lf,%*1s,%lf", 1, {12.25}},
      {"$SDDPT,12.34,0.5*hh", "%*6s,%lf", 1, {12.34}},
      {"$PMSMT,0012.5", "%*8s,%lf", 1, {}}, // the word skip takes eight characters: "$PMSMT,0"
      {"$PMVSMT,0012.5", "%*7s,%lf", 1, {12.5}},
      {"$XDHI,1,8.5,XDLO,2,20.25", "%*8s,%lf,%*8s,%lf", 2, {}},
      {"$PXDHI,ab,8.5,$PXDLO,20.25", "%*6s,%*2s,%lf,%*6s,%lf", 2, {8.5, 20.25}},
      {"$PXDHI,ab,8.5,$PXDLO,", "%*6s,%*2s,%lf,%*6s,%lf", 2, {8.5}}, // ends early: what was read
      {"2014-03-05T101010 1512.3471,12.5", "%*23s %lf,%lf", 2, {1512.3471, 12.5}},
      {"2014-03-05T101010    1512,-1.5e1", "%*23s %lf,%lf", 2, {1512, -15}},
      {"word1512.3,12", "%*23s %lf,%lf", 2, {}}, // the word takes the number with it
      {"  7.25", "%lf", 1, {7.25}},              // numbers skip blanks before them
      {"a,b", "%lf", 1, {}},
      {"1.5 2.5", "%lf%lf", 2, {1.5, 2.5}},
      {".5", "%lf", 1, {0.5}},
  };
  for (const ScanCase &c : cases) {
    const auto result = ScanNumbers(c.sentence, c.format, c.expected);
    EXPECT_EQ(result.values, c.values) << c.sentence << " with " << c.format;
  }
}

TEST(ScanNumbers, RefusesEveryOtherDirective) {
  // "%*6s,%lf,%lf" is refused here only because it stores two numbers while one is expected; with
  // 2 it is accepted below.
  for (const char *format : {"%s", "%d", "%n", "%5lf", "%%", "abc%", "%*s", "%*0s", "%*lfx%f",
                             "%*6s,%lf,%lf", "%c", "%*d", "%Lf", "%x", "%[a]", "%*6d"}) {
    EXPECT_FALSE(IsAcceptedScanFormat(format, 1)) << format;
    // The sentence does hold numbers, so a count of 0 shows that the format was refused before
    // reading.
    EXPECT_EQ(ScanNumbers("12 13", format, 1).count(), 0u) << format;
  }
  EXPECT_TRUE(IsAcceptedScanFormat("%*6s,%lf,%lf", 2));
  EXPECT_TRUE(IsAcceptedScanFormat("", 1));
  // Skipped directives do not add to the count: this format stores one number, from its last %lf.
  EXPECT_TRUE(IsAcceptedScanFormat(" $%*42s , %*lf%lf", 1));
}

} // namespace
