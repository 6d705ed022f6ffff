// The grids of the conversion and estimation pages as plain tables of texts.
//
// Row 0 is the header row; every row below holds one point, column 0 its
// identifier. Cells are addressed (column, row) like the windows address them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terravix {

class StringGrid {
public:
  StringGrid(int colCount = 4, int rowCount = 10);

  int colCount() const { return colCount_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }

  // Growing adds empty cells; shrinking drops the cells beyond the new size.
  void setColCount(int count);
  void setRowCount(int count);
  // Adds a row of these cells (the first colCount() of them; empty ones
  // after a shorter span), as a reader adds the points it reads.
  void appendRow(std::span<const std::string_view> cells);
  // Room for `bytes` of cell text, so that a reader that knows the size of
  // what it reads moves no text while adding rows; then giving back what a
  // reader reserved and left unused.
  void reserveText(std::size_t bytes);
  void releaseUnusedText();

  // Cells outside the grid read as empty; writing outside it is ignored. A
  // cell's text stays valid until the grid is next changed.
  std::string_view cell(int col, int row) const;
  void setCell(int col, int row, std::string_view text);
  // Cells `firstCol` onwards of a row written at once (those beyond the
  // grid ignored): the row is stored anew once for all of them, where a
  // setCell per cell would store it once per cell.
  void setCells(int row, int firstCol, std::span<const std::string_view> texts);

  // Moves a whole column (header cell included) or row to another index,
  // shifting the ones between, as dragging it in a grid does.
  void moveColumn(int from, int to);
  void moveRow(int from, int to);

  // Equal sizes and equal texts cell by cell.
  bool operator==(const StringGrid &other) const;

private:
  // A row whose cells are all empty holds no text.
  static constexpr std::size_t kEmptyRow = static_cast<std::size_t>(-1);

  // The `colCount` cells of the row stored at `offset` of `text`, in order.
  static void readRow(std::string_view text, std::size_t offset, int colCount,
                      std::vector<std::string_view> &cells);
  // Stores the cells as row `row` (the first colCount() of them, empty
  // ones after a shorter list).
  void writeRow(std::size_t row, std::span<const std::string_view> cells);
  std::size_t rowBytes(std::size_t offset) const;
  // Drops the texts no row holds any more once they outweigh the rest.
  void compactIfWasteful();
  // Every row written anew through `change`, which edits its cells.
  template <typename Change> void rewriteRows(int newColCount, Change change);

  int colCount_;
  // The text of every row in one block, and where each row's lies: a grid
  // of many points is two allocations, not one per cell. A row is its
  // cells one after another, each its length (7 bits a byte, the last byte
  // below 128) and its bytes. A row written anew leaves its old text in the
  // block until compactIfWasteful drops it.
  std::string text_;
  std::vector<std::size_t> rows_;
  std::size_t heldBytes_ = 0;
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
