/*
 * Checks the text table behind the coordinate lists: clearing, numbering, headers, moving and
 * resizing, and access outside its bounds. Cells are addressed by column first and row second, and
 * row 0 holds the header. Most tests build a small grid from literal rows and compare it with an
 * expected one. A long random run applies each command to the grid and to a plain table of
 * strings, and compares both after every step.
 */
#include "terravix/core/string_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace terravix {
namespace {

// Takes the column count from the first row, so there must be at least one row. Cells beyond that
// width are ignored by setCell, and those missing from a shorter row stay empty.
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
  // Makes the grid larger than the cleared size, so that ClearGrid has to cut rows as well as
  // empty them.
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
  // Leading, trailing and repeated blanks produce no empty words, which would push the titles into
  // the wrong columns.
  SetGridHeader(g, "  ID Latitude  Longitude Height  ");
  EXPECT_EQ(g.cell(1, 0), "Latitude");
  EXPECT_EQ(g.cell(2, 0), "Longitude");
  EXPECT_EQ(g.cell(3, 0), "Height");
}

TEST(StringGrid, MovedColumnCarriesItsDataAndTheHeaderIsRewritten) {
  // Dragging the easting column one place to the right swaps the data of the
  // easting and northing columns; the header is then written again.
  StringGrid g = gridOf({{"No", "Easting", "Northing", "Elevation"}, {"1", "500", "4000", "7"}});
  // The header cells move along with the data, so the titles are out of place until the header is
  // written again.
  g.moveColumn(1, 2);
  SetGridHeader(g, "No Easting Northing");
  EXPECT_EQ(g.cell(1, 0), "Easting");
  EXPECT_EQ(g.cell(2, 0), "Northing");
  EXPECT_EQ(g.cell(3, 0), "Elevation");
  EXPECT_EQ(g.cell(1, 1), "4000");
  EXPECT_EQ(g.cell(2, 1), "500");

  StringGrid rows = gridOf({{"h", "H"}, {"a", "A"}, {"b", "B"}, {"c", "C"}});
  // A move takes the row out and inserts it at the target, shifting those between; it is not a
  // swap. Row c goes to 1, and a and b each slide down by one.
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
  // Narrowing discards the cut columns, including the z just written, and leaves the remaining
  // cells of each row in place.
  g.setColCount(2);
  EXPECT_EQ(g, gridOf({{"No", "X"}, {"1", "10"}, {"2", "30"}}));
  g.setRowCount(2);
  EXPECT_EQ(g, gridOf({{"No", "X"}, {"1", "10"}}));
}

TEST(StringGrid, OutOfRangeCellsReadEmptyAndIgnoreWrites) {
  StringGrid g(4, 2);
  // Valid columns are 0 to 3 and valid rows 0 to 1. The three writes go past the right, bottom and
  // left edge, and the comparison with a fresh grid shows that no neighbouring cell was hit
  // instead.
  g.setCell(4, 1, "x");
  g.setCell(0, 2, "x");
  g.setCell(-1, 0, "x");
  EXPECT_EQ(g.cell(4, 1), "");
  EXPECT_EQ(g.cell(0, 5), "");
  EXPECT_EQ(g, StringGrid(4, 2));
}

// The grid keeps its texts in one block: every command must leave each cell
// with its own text whatever the texts around it, their lengths (also past
// the 127 and 16383 bytes that take more room to note), a text taken from
// another cell of the same grid, and the dropping of texts no cell holds.
TEST(StringGrid, EveryCommandLeavesTheTextsAPlainTableWouldHold) {
  using Table = std::vector<std::vector<std::string>>;
  std::mt19937 random(20261215);
  const auto pick = [&](int count) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(random));
  };
  const std::size_t lengths[] = {0, 1, 5, 127, 128, 300, 16383, 16384, 40000};
  const auto someText = [&] {
    const std::size_t length = lengths[pick(std::size(lengths))];
    return std::string(length, static_cast<char>('a' + pick(26)));
  };
  StringGrid grid(3, 4);
  Table table(4, std::vector<std::string>(3));
  // Kept apart from the table, because a table without rows cannot tell its width.
  int columns = 3;
  const auto expectSame = [&](int step) {
    ASSERT_EQ(grid.rowCount(), static_cast<int>(table.size())) << step;
    ASSERT_EQ(grid.colCount(), columns) << step;
    for (int r = 0; r < grid.rowCount(); ++r)
      for (int c = 0; c < grid.colCount(); ++c)
        ASSERT_EQ(grid.cell(c, r), table[r][c]) << "step " << step << " cell " << c << "," << r;
  };
  for (int step = 0; step < 3000; ++step) {
    const int rows = static_cast<int>(table.size());
    switch (pick(10)) {
    case 0: // a cell's text into another cell of the same grid
      if (rows > 0) {
        // Both picks may name the same cell, so copying a text onto itself is covered too.
        const int c = pick(columns), r = pick(rows), c2 = pick(columns), r2 = pick(rows);
        grid.setCell(c, r, grid.cell(c2, r2));
        table[r][c] = table[r2][c2];
      }
      break;
    case 1: {
      // The count may be 0. The cases that pick a row therefore check rows > 0 first, since
      // pick(0) would ask for a number from an empty range.
      const int count = pick(12);
      grid.setRowCount(count);
      table.resize(count, std::vector<std::string>(columns));
      break;
    }
    case 2: {
      // At least one column always remains, so pick(columns) has a valid range.
      columns = 1 + pick(5);
      grid.setColCount(columns);
      for (auto &row : table)
        row.resize(columns);
      break;
    }
    case 3:
      if (rows > 0) {
        const int from = pick(rows), to = pick(rows);
        grid.moveRow(from, to);
        // This must be a copy, as the erase destroys the original. The target index counts after
        // the removal, and the grid has to follow the same rule.
        const auto row = table[from];
        table.erase(table.begin() + from);
        table.insert(table.begin() + to, row);
      }
      break;
    case 4: {
      const int from = pick(columns), to = pick(columns);
      grid.moveColumn(from, to);
      for (auto &row : table) {
        const std::string cell = row[from];
        row.erase(row.begin() + from);
        row.insert(row.begin() + to, cell);
      }
      break;
    }
    case 5: { // a row shorter or longer than the grid is wide
      std::vector<std::string> texts(static_cast<std::size_t>(pick(7)));
      for (auto &text : texts)
        text = someText();
      const std::vector<std::string_view> views(texts.begin(), texts.end());
      grid.appendRow(views);
      // Mirrors what appendRow must do: in a grid three columns wide, a row of five texts loses
      // the last two and a row of one gets two empty cells. The views are no longer used by then.
      texts.resize(columns);
      table.push_back(texts);
      break;
    }
    // The remaining four of the ten picks write a fresh text, so texts of all lengths keep coming
    // in between the structural changes.
    default:
      if (rows > 0) {
        const int c = pick(columns), r = pick(rows);
        const std::string text = someText();
        grid.setCell(c, r, text);
        table[r][c] = text;
      }
    }
    expectSame(step);
    // An ASSERT inside the lambda only leaves the lambda, so the loop has to stop here itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The first three results agree with (width - 10) / columns: 403 / 4 is 100.75 and gives 100. With
// no columns the answer is 0 instead of a division by zero.
TEST(StringGrid, FitColumnWidthRoundsTowardZero) {
  EXPECT_EQ(FitColumnWidth(410, 4), 100);
  EXPECT_EQ(FitColumnWidth(413, 4), 100);
  EXPECT_EQ(FitColumnWidth(17, 7), 1);
  EXPECT_EQ(FitColumnWidth(100, 0), 0);
}

} // namespace
} // namespace terravix
