/*
 * Reads and checks point grids whose row 0 holds titles, which is why the reading of points starts
 * at row 1 and the number of points is the row count less one.
 */
#include "terravix/estimation/control_points.h"

#include "terravix/estimation/messages.h"

#include "platform/text/number_format.h"

namespace terravix::estimation {

const std::string &cellText(const TextRows &rows, std::size_t row, std::size_t column) {
  // Static, so the returned reference stays valid after the call; a reference to a real cell lasts
  // only while `rows` is left unchanged.
  static const std::string empty;
  if (row >= rows.size() || column >= rows[row].size()) return empty;
  return rows[row][column];
}

std::optional<std::vector<long double>> readPointColumns(const TextRows &rows, std::size_t first,
                                                         std::size_t count) {
  std::vector<long double> values;
  // Without the test for no rows, size() - 1 would wrap round to a huge number. A grid with titles
  // only gives an empty list, not std::nullopt.
  values.reserve(rows.empty() ? 0 : (rows.size() - 1) * count);
  for (std::size_t row = 1; row < rows.size(); ++row)
    for (std::size_t column = first; column < first + count; ++column) {
      auto value = platform::text::parseNumber(cellText(rows, row, column));
      if (!value) return std::nullopt;
      values.push_back(*value);
    }
  return values;
}

std::optional<std::string> controlPointCountMessage(int rowCount, int minimumPoints) {
  // With a minimum of 3, four rows are exactly enough; no rows at all give -1 and count as too
  // few.
  const int points = rowCount - 1;
  if (points == minimumPoints) return std::string(kSingleSolution);
  if (points < minimumPoints) return std::string(kIncorrectCoordinateFile);
  return std::nullopt;
}

void appendTableLines(const TextRows &rows, std::vector<std::string> &report) {
  for (const auto &row : rows) {
    std::string line;
    for (const auto &cell : row) {
      line += cell;
      line += '\t';
    }
    report.push_back(std::move(line));
  }
}

} // namespace terravix::estimation
