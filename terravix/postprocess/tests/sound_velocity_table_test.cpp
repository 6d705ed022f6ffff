// The check of the per-metre sound-velocity table and the look-up of a
// depth's velocity.
#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/scan_pattern.h"

#include <gtest/gtest.h>

#include <random>

namespace terravix::postprocess {
namespace {

using Lines = std::vector<std::string>;

// Blank and unreadable lines are deleted as the check goes, and it stops at the first fault with
// the rest left as it was: "text" before the bad line is gone, while "x" after one is still there.
// Depths must run 0, 1, 2 and so on, so "2 1481" in second place is reported as depth 1 missing.
// An empty table passes.
TEST(SoundVelocityTable, CheckCleansAndValidates) {
  struct Case {
    const char *name;
    Lines lines;
    std::string message;
    Lines after;
  } cases[] = {
      {"empty table", {}, "All looking good.", {}},
      {"blank line between 4 and 5",
       {"0\t1485.84", "1\t1485.68", "2\t1485.53", "3\t1485.37", "4\t1485.2", "", "5\t1485.0"},
       "All looking good.",
       {"0\t1485.84", "1\t1485.68", "2\t1485.53", "3\t1485.37", "4\t1485.2", "5\t1485.0"}},
      {"bounds themselves pass", {"0 1300", "1 1600"}, "All looking good.", {"0 1300", "1 1600"}},
      {"just below the lower bound",
       {"0 1300", "1 1299.99", "x", "2 1500"},
       "Check sound velocity at depth 1m.",
       {"0 1300", "1 1299.99", "x", "2 1500"}},
      {"just above the upper bound",
       {"text", "0 1600.01"},
       "Check sound velocity at depth 0m.",
       {"0 1600.01"}},
      {"steps of two metres",
       {"0 1480", "2 1481", "4 1482"},
       "Depth 1m missing",
       {"0 1480", "2 1481", "4 1482"}},
      {"table starting at one metre", {"", "1 1480"}, "Depth 0m missing", {"1 1480"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TableCheck check = checkSoundVelocityTable(c.lines);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.lines, c.after);
  }
}

// The depth serves as the index into the table, and the line found there must name that same
// depth. Index 2 holds "3 1485.37", so depth 2 has no velocity, and depth 3 gets 1485.2 from index
// 3, not the earlier line that also names it. Negative depths and those past the end give none.
TEST(SoundVelocityTable, LooksUpOnlyTheLineOfThatDepth) {
  const Lines table{"0\t1485.84", "1\t1485.68", "3\t1485.37", "3 1485.2", "junk"};
  struct Case {
    long long depth;
    std::optional<float> velocity;
  } cases[] = {
      {0, 1485.84f},      {1, 1485.68f},     {2, std::nullopt}, // line 2 names depth 3
      {3, 1485.2f},       {4, std::nullopt},                    // unreadable line
      {5, std::nullopt},                                        // beyond the table
      {-1, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(soundVelocityAtDepth(table, c.depth), c.velocity) << c.depth;
}

// A line reads as the scanner's "%d %f" reads it, whatever shortcut the
// reading of a plain table line takes: the same lines read, the same depth,
// and the same velocity to the last bit (near the bounds too, where a
// velocity rounded otherwise would land on the other side of one).
TEST(SoundVelocityTable, LinesReadAsTheScannerReadsThem) {
  // Compiled once and static, so the lambda below can use it without a capture.
  static const auto pattern = *platform::text::ScanPattern::compile("%d %f");
  const auto compare = [](const std::string &line) {
    SCOPED_TRACE(line);
    long double values[2] = {0, 0};
    // A line counts as read only if both numbers were found; a depth alone is not enough, and such
    // a line must be deleted.
    const bool reads = pattern.scanNumbers(line, values) == 2;
    // A fresh walk for each line expects depth 0 first, so a readable line is kept only if it
    // names depth 0 and its velocity is within the bounds; any other readable line stops the walk.
    TableCheckWalk walk;
    const auto verdict = walk.examine(line);
    if (!reads) {
      EXPECT_EQ(verdict, TableCheckWalk::Verdict::Deleted);
      return;
    }
    // Rounding to float has to come before the bounds are tested. Floats near 1600 lie 2^-13
    // apart, so 1600.00006103515625, exactly half a step above, rounds to the even 1600 and
    // passes, while 1600.00006103516 rounds up to the next float and is stopped.
    const float velocity = static_cast<float>(values[1]);
    const bool inPlace = values[0] == 0 && velocity >= 1300 && velocity <= 1600;
    EXPECT_EQ(verdict, inPlace ? TableCheckWalk::Verdict::Kept : TableCheckWalk::Verdict::Stopped);
    // The one-line table has only index 0, so the look-up can be compared for depth 0 alone. It is
    // asked for velocities outside the bounds too, because the look-up does not apply them.
    if (values[0] == 0) {
      EXPECT_EQ(soundVelocityAtDepth(Lines{line}, 0), velocity);
    }
  };
  // These are forms where a shortcut for plain digits could part from the scanner: signs,
  // exponents, hexadecimal, a point with no digit on one side, text after the number, more digits
  // than an integer holds exactly, and values within a rounding step of 1300 and 1600.
  const char *const texts[] = {"0 1500",
                               "0\t1500.5",
                               "  0   1485.84  ",
                               "0 1500.",
                               "0 1500.e2",
                               "0 1500e0",
                               "0 .5e4",
                               "0 0x5DC",
                               "0 1500,5",
                               "0 +1500",
                               "0 -1500",
                               "+0 1500",
                               "-0 1500",
                               "00 01500.50",
                               "0 1600.00006103515625",
                               "0 1600.0000610351562",
                               "0 1600.000061035156",
                               "0 1600.00006103516",
                               "0 1299.99997",
                               "0 1299.999969482421875",
                               "0 1600.0000000000001",
                               "0 999999999999999",
                               "0 9999999999999999",
                               "0 1500abc",
                               "0 1500 m/s",
                               "0 1500\r",
                               "01500",
                               "0.5 1500",
                               "0x0 1500",
                               "999999999999999999 1500",
                               "9999999999999999999 1500",
                               "0",
                               "0 ",
                               " ",
                               "",
                               "0 inf",
                               "0 nan",
                               "0 1e39"};
  for (const char *text : texts)
    compare(text);

  // Lines of digits, points, blanks and the characters that continue a
  // number, around the bounds.
  std::mt19937 random(20240611);
  // Whole bounds such as "1300" stand among the pieces because single digits would seldom build a
  // velocity near them; "00000" makes long runs of digits likely.
  const std::string pieces[] = {"0",    "1", "5", "9",  "13", "16", "1299", "1300", "1600",
                                "1599", ".", " ", "\t", "e",  "-",  "+",    "x",    "00000"};
  // The seed is fixed, so a failure comes back on the next run with the same standard library;
  // another library may draw other lines, as the standard leaves the distribution's method open.
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), count(1, 9);
  for (int i = 0; i < 100000; ++i) {
    // Every other line starts with a readable depth of 0, so that the random part falls on the
    // velocity. The rest are random from the first character and try the depth as well.
    std::string line = i % 2 ? "0 " : "";
    for (std::size_t n = count(random); n > 0; --n)
      line += pieces[piece(random)];
    // The trace set inside compare prints the line at fault, which is all that is needed to add it
    // to the fixed texts above.
    compare(line);
  }
}

} // namespace
} // namespace terravix::postprocess
