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
  colCount_ = std::max(count, 0);
  for (auto &row : rows_)
    row.resize(static_cast<std::size_t>(colCount_));
}

void StringGrid::setRowCount(int count) {
  rows_.resize(static_cast<std::size_t>(std::max(count, 0)),
               std::vector<std::string>(static_cast<std::size_t>(colCount_)));
}

const std::string &StringGrid::cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount()) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::setCell(int col, int row, std::string text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount()) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

namespace {
template <typename Sequence> void moveElement(Sequence &items, int from, int to) {
  const int size = static_cast<int>(items.size());
  if (from < 0 || to < 0 || from >= size || to >= size || from == to) return;
  auto first = items.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}
} // namespace

void StringGrid::moveColumn(int from, int to) {
  for (auto &row : rows_)
    moveElement(row, from, to);
}

void StringGrid::moveRow(int from, int to) {
  moveElement(rows_, from, to);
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

void RenumberPoints(StringGrid &grid) {
  for (int row = 1; row < grid.rowCount(); ++row)
    grid.setCell(0, row, std::to_string(row));
}

int FitColumnWidth(int gridWidth, int colCount) {
  return colCount > 0 ? (gridWidth - 10) / colCount : 0;
}

} // namespace terravix
