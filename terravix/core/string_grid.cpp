#include "terravix/core/string_grid.h"

#include <algorithm>

namespace terravix {
namespace {
const std::string kEmpty;
constexpr int kMaxHeaderWords = 12;
constexpr int kRowsAfterClear = 9;
} // namespace

StringGrid::StringGrid(int colCount, int rowCount) : colCount_(std::max(colCount, 0)) {
  setRowCount(rowCount);
}

void StringGrid::setColCount(int count) {
  count = std::max(count, 0);
  if (count == colCount_) return;
  std::vector<std::string> cells(static_cast<std::size_t>(rowCount_) *
                                 static_cast<std::size_t>(count));
  const int kept = std::min(count, colCount_);
  for (int row = 0; row < rowCount_; ++row)
    for (int col = 0; col < kept; ++col)
      cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(count) +
            static_cast<std::size_t>(col)] = std::move(cells_[index(col, row)]);
  cells_ = std::move(cells);
  colCount_ = count;
}

void StringGrid::setRowCount(int count) {
  rowCount_ = std::max(count, 0);
  cells_.resize(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(colCount_));
}

void StringGrid::reserveRows(int count) {
  cells_.reserve(static_cast<std::size_t>(std::max(count, 0)) *
                 static_cast<std::size_t>(colCount_));
}

const std::string &StringGrid::cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return kEmpty;
  return cells_[index(col, row)];
}

void StringGrid::setCell(int col, int row, std::string text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  cells_[index(col, row)] = std::move(text);
}

namespace {
// Moves element `from` of `count` elements of `stride` cells each, starting
// at `first`, to index `to`, shifting the ones between.
void moveElement(std::vector<std::string>::iterator first, int count, std::ptrdiff_t stride,
                 int from, int to) {
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  auto at = [&](int i) { return first + stride * i; };
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else
    std::rotate(at(to), at(from), at(from + 1));
}
} // namespace

void StringGrid::moveColumn(int from, int to) {
  for (int row = 0; row < rowCount_; ++row)
    moveElement(cells_.begin() + static_cast<std::ptrdiff_t>(index(0, row)), colCount_, 1, from,
                to);
}

void StringGrid::moveRow(int from, int to) {
  moveElement(cells_.begin(), rowCount_, colCount_, from, to);
}

StringGrid headerOf(const StringGrid &grid) {
  StringGrid header(grid.colCount(), 1);
  for (int col = 0; col < grid.colCount(); ++col)
    header.setCell(col, 0, grid.cell(col, 0));
  return header;
}

void ClearGrid(StringGrid &grid) {
  grid.setRowCount(1);
  grid.setRowCount(kRowsAfterClear);
}

void SetGridHeader(StringGrid &grid, std::string_view title) {
  int column = 0;
  std::size_t pos = 0;
  while (column < kMaxHeaderWords) {
    pos = title.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = title.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = title.size();
    grid.setCell(column++, 0, std::string(title.substr(pos, end - pos)));
    pos = end;
  }
}

bool holdsPoints(const StringGrid &grid, int firstColumn, int lastColumn) {
  for (int row = 1; row < grid.rowCount(); ++row)
    for (int col = firstColumn; col <= lastColumn; ++col)
      if (grid.cell(col, row).find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

void RenumberPoints(StringGrid &grid) {
  for (int row = 1; row < grid.rowCount(); ++row)
    grid.setCell(0, row, std::to_string(row));
}

int FitColumnWidth(int gridWidth, int colCount) {
  return colCount > 0 ? (gridWidth - 10) / colCount : 0;
}

} // namespace terravix
