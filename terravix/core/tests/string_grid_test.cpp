#include "terravix/core/string_grid.h"

#include <gtest/gtest.h>

namespace terravix {
namespace {

StringGrid gridOf(std::initializer_list<std::initializer_list<const char *>> rows) {
  StringGrid g(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
  int r = 0;
  for (const auto &row : rows) {
    int c = 0;
    for (const char *text : row)
      g.setCell(c++, r, text);
    ++r;
  }
  return g;
}

TEST(StringGrid, ClearKeepsHeaderAndLeavesEightEmptyRowsThatRenumberOneToEight) {
  StringGrid g = gridOf({{"No", "X", "Y", "Z"}, {"p1", "1", "2", "3"}, {"p2", "4", "5", "6"}});
  g.setRowCount(20);
  ClearGrid(g);
  ASSERT_EQ(g.rowCount(), 9);
  EXPECT_EQ(g.cell(1, 0), "X");
  for (int r = 1; r < 9; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(g.cell(c, r), "");
  RenumberPoints(g);
  for (int r = 1; r < 9; ++r)
    EXPECT_EQ(g.cell(0, r), std::to_string(r));
}

TEST(StringGrid, HeaderTakesWordsAndKeepsColumnsAfterTheLastWord) {
  StringGrid g = gridOf({{"a", "b", "c", "Elevation"}});
  SetGridHeader(g, "No Easting Northing");
  EXPECT_EQ(g.cell(0, 0), "No");
  EXPECT_EQ(g.cell(1, 0), "Easting");
  EXPECT_EQ(g.cell(2, 0), "Northing");
  EXPECT_EQ(g.cell(3, 0), "Elevation");
  SetGridHeader(g, "  ID Latitude  Longitude Height  ");
  EXPECT_EQ(g.cell(1, 0), "Latitude");
  EXPECT_EQ(g.cell(2, 0), "Longitude");
  EXPECT_EQ(g.cell(3, 0), "Height");
}

TEST(StringGrid, MovedColumnCarriesItsDataAndTheHeaderIsRewritten) {
  // Dragging the easting column one place to the right swaps the data of the
  // easting and northing columns; the header is then written again.
  StringGrid g = gridOf({{"No", "Easting", "Northing", "Elevation"}, {"1", "500", "4000", "7"}});
  g.moveColumn(1, 2);
  SetGridHeader(g, "No Easting Northing");
  EXPECT_EQ(g.cell(1, 0), "Easting");
  EXPECT_EQ(g.cell(2, 0), "Northing");
  EXPECT_EQ(g.cell(3, 0), "Elevation");
  EXPECT_EQ(g.cell(1, 1), "4000");
  EXPECT_EQ(g.cell(2, 1), "500");

  StringGrid rows = gridOf({{"h", "H"}, {"a", "A"}, {"b", "B"}, {"c", "C"}});
  rows.moveRow(3, 1);
  EXPECT_EQ(rows, gridOf({{"h", "H"}, {"c", "C"}, {"a", "A"}, {"b", "B"}}));
  rows.moveRow(1, 3);
  EXPECT_EQ(rows, gridOf({{"h", "H"}, {"a", "A"}, {"b", "B"}, {"c", "C"}}));
}

TEST(StringGrid, ColumnCountChangesKeepEveryRowsCellsInTheirColumns) {
  StringGrid g = gridOf({{"No", "X", "Y"}, {"1", "10", "20"}, {"2", "30", "40"}});
  g.setColCount(4);
  g.setCell(3, 2, "z");
  EXPECT_EQ(g, gridOf({{"No", "X", "Y", ""}, {"1", "10", "20", ""}, {"2", "30", "40", "z"}}));
  g.setColCount(2);
  EXPECT_EQ(g, gridOf({{"No", "X"}, {"1", "10"}, {"2", "30"}}));
  g.setRowCount(2);
  EXPECT_EQ(g, gridOf({{"No", "X"}, {"1", "10"}}));
}

TEST(StringGrid, OutOfRangeCellsReadEmptyAndIgnoreWrites) {
  StringGrid g(4, 2);
  g.setCell(4, 1, "x");
  g.setCell(0, 2, "x");
  g.setCell(-1, 0, "x");
  EXPECT_EQ(g.cell(4, 1), "");
  EXPECT_EQ(g.cell(0, 5), "");
  EXPECT_EQ(g, StringGrid(4, 2));
}

TEST(StringGrid, FitColumnWidthRoundsTowardZero) {
  EXPECT_EQ(FitColumnWidth(410, 4), 100);
  EXPECT_EQ(FitColumnWidth(413, 4), 100);
  EXPECT_EQ(FitColumnWidth(17, 7), 1);
  EXPECT_EQ(FitColumnWidth(100, 0), 0);
}

} // namespace
} // namespace terravix
