#include "sovrana/core/echogram.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace sovrana;

TEST(EchogramWindow, IsAsWideAsItsColumnsAndNoWider) {
  struct Case {
    long long count, width, windowWidth;
  };
  const Case cases[] = {
      {20, 4, 150},
      {200, 4, 1050},
      {0, 4, 50},
      {5000, 4, 1050},       // beyond the history: 200 columns
      {200, 1000000, 16384}, // one column as wide as the widest window allows
      {200, std::numeric_limits<long long>::max(), 16384},
      {200, 200, 16331}, // 201 x 81 + 50: the count lowered to fit
      {-7, -3, 50},
  };
  for (const Case &c : cases) {
    const long long width = EchogramWindowWidth(c.count, c.width);
    EXPECT_EQ(width, c.windowWidth) << c.count << " x " << c.width;
    EXPECT_LE(width, kMaxEchogramWidth);
    EXPECT_LE(ClampEchogramColumns(c.count, c.width).count, kEchogramColumns);
  }
}

TEST(EchogramWindow, LabelsTheMiddleDepthAndKeepsTheRangeOpen) {
  EXPECT_EQ(MiddleDepthLabel(0, 50), "25.0 m");
  EXPECT_EQ(MiddleDepthLabel(0, 5), "2.0 m"); // whole-number halving
  EXPECT_EQ(MiddleDepthLabel(-3, 0), "-1.0 m");
  EXPECT_EQ(DownDepthAfterUpChange(50, 50), 55);
  EXPECT_EQ(DownDepthAfterUpChange(10, 50), std::nullopt);
  EXPECT_EQ(UpDepthAfterDownChange(0, 0), -5);
  EXPECT_EQ(UpDepthAfterDownChange(0, 5), std::nullopt);
}

TEST(EchogramStrip, ScrollsTheNewestDepthInAtTheRight) {
  EXPECT_EQ(EchogramRow(12.5, 0, 50, 100), 25);
  EXPECT_EQ(EchogramRow(60, 0, 50, 100), 120); // below the window, stored unclamped
  EXPECT_EQ(EchogramRow(7, 10, 10, 100), 0);   // an empty range draws at the top

  EchogramHistory history;
  const EchogramColumns columns = ClampEchogramColumns(3, 4);
  history.push(columns.count, 25);
  history.push(columns.count, 120.5); // halves to even: row 120
  const EchogramStrip strip = EchogramStripLines(history, columns, 100);
  ASSERT_EQ(strip.water.size(), 3u);
  EXPECT_EQ(strip.water[0], (PlaneLine{{0, 0}, {0, 0}})); // not filled yet
  EXPECT_EQ(strip.water[1], (PlaneLine{{5, 0}, {5, 25}}));
  EXPECT_EQ(strip.water[2], (PlaneLine{{10, 0}, {10, 120}}));
  ASSERT_EQ(strip.bottom.size(), 2u);
  EXPECT_EQ(strip.bottom[1], (PlaneLine{{10, 120}, {5, 25}}));
  EXPECT_EQ(strip.middle, (PlaneLine{{0, 50}, {15, 50}}));

  // No columns: only the middle line, of length 0.
  const EchogramStrip empty = EchogramStripLines(history, ClampEchogramColumns(0, 4), 100);
  EXPECT_TRUE(empty.water.empty());
  EXPECT_EQ(empty.middle, (PlaneLine{{0, 50}, {0, 50}}));
}

} // namespace
