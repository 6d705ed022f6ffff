// The check of the per-metre sound-velocity table and the look-up of a
// depth's velocity.
#include "terravix/postprocess/sound_velocity_table.h"

#include <gtest/gtest.h>

namespace terravix::postprocess {
namespace {

using Lines = std::vector<std::string>;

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

} // namespace
} // namespace terravix::postprocess
