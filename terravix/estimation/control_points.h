// The control-point tables of the estimation pages, read as numbers.
//
// A table arrives as the rows of its grid: row 0 the titles, every further
// row one point with its identifier in column 0 and its coordinates as texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace terravix::estimation {

using TextRows = std::vector<std::vector<std::string>>;

// The cell, or the empty text when the row is shorter.
const std::string &cellText(const TextRows &rows, std::size_t row, std::size_t column);

// Columns first..first+count-1 of every point row as numbers, point after
// point; std::nullopt when any of those cells is not a number (an empty cell
// included), so a table is accepted whole or not at all.
std::optional<std::vector<long double>> readPointColumns(const TextRows &rows, std::size_t first,
                                                         std::size_t count);

// What opening a control-point file of `rowCount` rows (titles included)
// tells the operator: the single-solution note at exactly the minimum, the
// incorrect-file warning below it, nothing above it.
std::optional<std::string> controlPointCountMessage(int rowCount, int minimumPoints);

// The first report section's lines: every cell of every row, each followed
// by a tab.
void appendTableLines(const TextRows &rows, std::vector<std::string> &report);

} // namespace terravix::estimation
