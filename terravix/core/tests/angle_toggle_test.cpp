/*
 * Checks that toggling moves angles from decimal degrees to minutes, then to seconds and back, for
 * a pair of texts and for a whole grid.
 */
#include "terravix/core/angle_toggle.h"

#include <gtest/gtest.h>

namespace terravix {
namespace {

TEST(AngleToggle, CyclesDecimalMinutesSecondsAndBack) {
  Precision p; // 3, 8, 6, 4
  // The fraction is carried down by sixties: 0.4250708333 degrees is 25.50425 minutes, and 0.50425
  // minutes is 30.255 seconds. Each later call takes the texts of the one before.
  auto dm = ToggleAngleFormat("46.4250708333", "-30.7488544444", p);
  EXPECT_EQ(dm.first, "46  25.504250");
  EXPECT_EQ(dm.second, "-30  44.931267");
  auto dms = ToggleAngleFormat(dm.first, dm.second, p);
  EXPECT_EQ(dms.first, "46  25  30.2550");
  EXPECT_EQ(dms.second, "-30  44  55.8760");
  auto d = ToggleAngleFormat(dms.first, dms.second, p);
  EXPECT_EQ(d.first, "46.42507083");
  EXPECT_EQ(d.second, "-30.74885444");
}

TEST(AngleToggle, RicherTextDecidesAndTextsWithoutNumbersStay) {
  Precision p;
  p.degrees = 3;
  // 40 + 30/60 + 36/3600 is 40.51, written with the three decimals set above.
  auto mixed = ToggleAngleFormat("40 30 36", "29.5", p); // one DMS text: both to D
  EXPECT_EQ(mixed.first, "40.510");
  EXPECT_EQ(mixed.second, "29.500");
  auto empty = ToggleAngleFormat("", "abc", p);
  EXPECT_EQ(empty.first, "");
  EXPECT_EQ(empty.second, "abc");
  auto oneEmpty = ToggleAngleFormat("", "29.5", p); // no number counts as 0
  EXPECT_EQ(oneEmpty.first, "0  0.000000");
  EXPECT_EQ(oneEmpty.second, "29  30.000000");
}

TEST(AngleToggle, GridRowOneDecidesAndDecimalFormHasNineDecimals) {
  StringGrid g(4, 5);
  g.setCell(1, 1, "40 30 36");
  g.setCell(2, 1, "29 15 0");
  g.setCell(3, 1, "112.3");
  // Row 2 mixes two notations, yet both end as decimals because row 1 sets the target form.
  g.setCell(1, 2, "40.25");
  g.setCell(2, 2, "29 30");
  g.setCell(0, 3, "id");
  Precision p;
  ToggleGridAngleFormat(g, p);
  EXPECT_EQ(g.cell(1, 1), "40.510000000");
  EXPECT_EQ(g.cell(2, 1), "29.250000000");
  EXPECT_EQ(g.cell(3, 1), "112.3");
  EXPECT_EQ(g.cell(1, 2), "40.250000000");
  EXPECT_EQ(g.cell(2, 2), "29.500000000");
  EXPECT_EQ(g.cell(1, 4), "0.000000000"); // empty rows become zero angles
  EXPECT_EQ(g.cell(0, 3), "id");

  StringGrid empty(4, 3);
  // Row 2 has a number, but row 1 has none to decide the form.
  empty.setCell(1, 2, "5");
  ToggleGridAngleFormat(empty, p); // row 1 without numbers: nothing happens
  EXPECT_EQ(empty.cell(1, 2), "5");
  EXPECT_EQ(empty.cell(1, 1), "");
}

} // namespace
} // namespace terravix
