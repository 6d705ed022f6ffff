// The grids of the conversion and estimation pages as plain tables of texts.
//
// Row 0 is the header row; every row below holds one point, column 0 its
// identifier. Cells are addressed (column, row) like the windows address them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terravix {

class StringGrid {
public:
  StringGrid(int colCount = 4, int rowCount = 10);

  int colCount() const { return colCount_; }
  int rowCount() const { return rowCount_; }

  // Growing adds empty cells; shrinking drops the cells beyond the new size.
  void setColCount(int count);
  void setRowCount(int count);
  // Room for `count` rows without moving the cells again while rows are
  // added one by one, as a reader adds them.
  void reserveRows(int count);

  // Cells outside the grid read as empty; writing outside it is ignored.
  const std::string &cell(int col, int row) const;
  void setCell(int col, int row, std::string text);

  // Moves a whole column (header cell included) or row to another index,
  // shifting the ones between, as dragging it in a grid does.
  void moveColumn(int from, int to);
  void moveRow(int from, int to);

  bool operator==(const StringGrid &) const = default;

private:
  std::size_t index(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) +
           static_cast<std::size_t>(col);
  }

  int colCount_;
  int rowCount_ = 0;
  // Row after row in one block: a grid of many rows is one allocation, not
  // one per row.
  std::vector<std::string> cells_;
};

// A grid of the same columns holding only the header row of `grid`.
StringGrid headerOf(const StringGrid &grid);

// Empties every cell below the header, then leaves the header and 8 empty
// rows.
void ClearGrid(StringGrid &grid);

// Splits the title at blanks: word k becomes the header of column k - 1 (the
// first 12 words at most); columns after the last word keep their header.
void SetGridHeader(StringGrid &grid, std::string_view title);

// Whether a row below the header has text (blanks aside) in one of the
// columns `firstColumn` to `lastColumn`: a grid without one holds no point
// for a command to work on, whatever its identifiers.
bool holdsPoints(const StringGrid &grid, int firstColumn, int lastColumn);

// Column 0 of every row below the header becomes the row's number.
void RenumberPoints(StringGrid &grid);

// The column width that fits `colCount` columns into a grid `gridWidth` wide.
int FitColumnWidth(int gridWidth, int colCount);

} // namespace terravix
