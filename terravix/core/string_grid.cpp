/*
 * Keeps the cell texts of a grid packed in one block, with one offset per row, so a cell is found
 * by walking the lengths before it. An edit decodes the row into views of the block, replaces some
 * of them and appends the whole row at the end. The old bytes stay behind, and heldBytes_, the
 * count of bytes still in use, tells compaction when they outweigh the rest. Changing columns
 * rewrites the rows that hold text, while moving a row only reorders offsets. The free functions
 * at the end work through the public methods alone.
 */
#include "terravix/core/string_grid.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

namespace terravix {
namespace {
constexpr int kMaxHeaderWords = 12;
constexpr int kRowsAfterClear = 9;
} // namespace

namespace {

// Low seven bits go first, and a set high bit means that more follow: 300 becomes 0xAC 0x02, and 0
// is a single zero byte.
void appendLength(std::string &text, std::size_t length) {
  while (length >= 0x80) {
    text.push_back(static_cast<char>(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  text.push_back(static_cast<char>(length));
}

// Leaves `pos` on the first byte after the length. `pos` must stand at the start of a stored
// length, as only a byte below 128 ends the loop.
std::size_t readLength(std::string_view text, std::size_t &pos) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(text[pos++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return length;
  }
}

} // namespace

StringGrid::StringGrid(int colCount, int rowCount) : colCount_(std::max(colCount, 0)) {
  setRowCount(rowCount);
}

void StringGrid::readRow(std::string_view text, std::size_t offset, int colCount,
                         std::vector<std::string_view> &cells) {
  // The list gets its full size before the early return, so callers may index any column of an
  // empty row.
  cells.assign(static_cast<std::size_t>(colCount), std::string_view());
  if (offset == kEmptyRow) return;
  std::size_t pos = offset;
  for (auto &cell : cells) {
    const std::size_t length = readLength(text, pos);
    cell = text.substr(pos, length);
    pos += length;
  }
}

// Walks colCount_ cells, so it is right only while colCount_ is the count the row was written
// with.
std::size_t StringGrid::rowBytes(std::size_t offset) const {
  if (offset == kEmptyRow) return 0;
  std::size_t pos = offset;
  // The right side of `+=` is evaluated first, so `pos` is already past the length bytes when the
  // length is added.
  for (int col = 0; col < colCount_; ++col)
    pos += readLength(text_, pos);
  return pos - offset;
}

void StringGrid::writeRow(std::size_t row, std::span<const std::string_view> cells) {
  cells = cells.first(std::min(cells.size(), static_cast<std::size_t>(colCount_)));
  // Must come before rows_[row] changes, because the old offset is what finds the bytes to give
  // up.
  heldBytes_ -= rowBytes(rows_[row]);
  if (std::all_of(cells.begin(), cells.end(), [](std::string_view c) { return c.empty(); })) {
    rows_[row] = kEmptyRow;
    return;
  }
  // Each missing cell costs one zero byte, which reads back as length 0.
  const std::size_t padding = static_cast<std::size_t>(colCount_) - cells.size();
  std::size_t bytes = padding;
  // A length takes one byte per seven bits: 300 has 9 bits, and (9 + 6) / 7 is 2. A length of 0
  // has no bits, hence the extra 1.
  for (std::string_view cell : cells)
    bytes += cell.size() + (std::bit_width(cell.size()) + 6) / 7 + (cell.empty() ? 1 : 0);
  // The cells may lie in text_ itself: a text_ that must grow for them gets
  // a new block before they are copied, and the old one lives until then.
  const bool grows = text_.capacity() - text_.size() < bytes;
  std::string grown;
  if (grows) {
    grown.reserve(std::max(2 * text_.capacity(), text_.size() + bytes));
    grown = text_;
  }
  std::string &target = grows ? grown : text_;
  rows_[row] = target.size();
  for (std::string_view cell : cells) {
    appendLength(target, cell.size());
    target.append(cell);
  }
  target.append(padding, '\0');
  if (grows) text_ = std::move(grown);
  heldBytes_ += bytes;
}

void StringGrid::compactIfWasteful() {
  constexpr std::size_t kSmallWaste = 4096;
  // Waste may reach the held bytes or 4096, whichever is more: with 10000 bytes held, 10001 wasted
  // ones trigger the copy, while a small grid is left alone.
  if (text_.size() - heldBytes_ <= std::max(heldBytes_, kSmallWaste)) return;
  std::string text;
  text.reserve(heldBytes_);
  for (std::size_t &offset : rows_) {
    if (offset == kEmptyRow) continue;
    // Still measured in the old block, which is replaced only after the last row has been copied.
    const std::size_t bytes = rowBytes(offset);
    const std::size_t moved = text.size();
    text.append(text_, offset, bytes);
    offset = moved;
  }
  text_ = std::move(text);
}

template <typename Change> void StringGrid::rewriteRows(int newColCount, Change change) {
  // The old block stays alive in `old` because the views handed to `change` point into it.
  const std::string old = std::exchange(text_, std::string());
  const int oldColCount = std::exchange(colCount_, newColCount);
  heldBytes_ = 0;
  std::vector<std::string_view> cells;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row] == kEmptyRow) continue;
    readRow(old, rows_[row], oldColCount, cells);
    change(cells);
    // The old offset means nothing in the new block; marking the row empty keeps writeRow from
    // subtracting bytes for it.
    rows_[row] = kEmptyRow;
    writeRow(row, cells);
  }
}

void StringGrid::setColCount(int count) {
  count = std::max(count, 0);
  if (count == colCount_) return;
  rewriteRows(count, [count](std::vector<std::string_view> &cells) {
    cells.resize(static_cast<std::size_t>(count));
  });
}

void StringGrid::setRowCount(int count) {
  const auto rows = static_cast<std::size_t>(std::max(count, 0));
  for (std::size_t row = rows; row < rows_.size(); ++row)
    heldBytes_ -= rowBytes(rows_[row]);
  rows_.resize(rows, kEmptyRow);
  compactIfWasteful();
}

void StringGrid::appendRow(std::span<const std::string_view> cells) {
  // rowCount() returns an int, so a row beyond INT_MAX could not be counted.
  if (rows_.size() >= INT_MAX) return;
  rows_.push_back(kEmptyRow);
  writeRow(rows_.size() - 1, cells);
}

void StringGrid::reserveText(std::size_t bytes) {
  text_.reserve(text_.size() + bytes);
}

void StringGrid::releaseUnusedText() {
  // Slack of up to the text's own size plus 4096 bytes is kept, so that small leftovers cause no
  // reallocation.
  if (text_.capacity() > 2 * text_.size() + 4096) text_.shrink_to_fit();
}

std::string_view StringGrid::cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount()) return {};
  const std::size_t offset = rows_[static_cast<std::size_t>(row)];
  if (offset == kEmptyRow) return {};
  std::size_t pos = offset;
  for (int skipped = 0; skipped < col; ++skipped)
    pos += readLength(text_, pos);
  const std::size_t length = readLength(text_, pos);
  return std::string_view(text_).substr(pos, length);
}

void StringGrid::setCell(int col, int row, std::string_view text) {
  setCells(row, col, std::span<const std::string_view>(&text, 1));
}

void StringGrid::setCells(int row, int firstCol, std::span<const std::string_view> texts) {
  if (firstCol < 0 || row < 0 || firstCol >= colCount_ || row >= rowCount()) return;
  std::vector<std::string_view> cells;
  // The cells not replaced remain views into text_, which writeRow allows for. Compaction has to
  // wait until the row is stored, since it would leave these views dangling.
  readRow(text_, rows_[static_cast<std::size_t>(row)], colCount_, cells);
  const std::size_t count = std::min(texts.size(), static_cast<std::size_t>(colCount_ - firstCol));
  std::copy_n(texts.begin(), count, cells.begin() + firstCol);
  writeRow(static_cast<std::size_t>(row), cells);
  compactIfWasteful();
}

// Compares decoded cells, not the blocks: equal grids may hold their rows in another order or with
// old text between them.
bool StringGrid::operator==(const StringGrid &other) const {
  if (colCount_ != other.colCount_ || rowCount() != other.rowCount()) return false;
  for (int row = 0; row < rowCount(); ++row)
    for (int col = 0; col < colCount_; ++col)
      if (cell(col, row) != other.cell(col, row)) return false;
  return true;
}

// Moving column 1 to 3 turns A B C D into A C D B; moving 3 to 1 turns it into A D B C.
void StringGrid::moveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to) return;
  rewriteRows(colCount_, [from, to](std::vector<std::string_view> &cells) {
    const auto at = [&](int i) { return cells.begin() + i; };
    if (from < to)
      std::rotate(at(from), at(from + 1), at(to + 1));
    else
      std::rotate(at(to), at(from), at(from + 1));
  });
}

void StringGrid::moveRow(int from, int to) {
  const int count = rowCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  const auto at = [&](int i) { return rows_.begin() + i; };
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else
    std::rotate(at(to), at(from), at(from + 1));
}

StringGrid headerOf(const StringGrid &grid) {
  StringGrid header(grid.colCount(), 1);
  for (int col = 0; col < grid.colCount(); ++col)
    header.setCell(col, 0, grid.cell(col, 0));
  return header;
}

void ClearGrid(StringGrid &grid) {
  // Shrinking to the header first is what drops the old texts; the rows added afterwards start
  // empty.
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
    grid.setCell(column++, 0, title.substr(pos, end - pos));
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

// Ten units are set aside before dividing, so 410 over 4 columns gives 100. No columns gives 0 and
// avoids a division by zero.
int FitColumnWidth(int gridWidth, int colCount) {
  return colCount > 0 ? (gridWidth - 10) / colCount : 0;
}

} // namespace terravix
