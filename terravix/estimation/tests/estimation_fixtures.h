// Control-point tables for the estimation tests.
#pragma once

#include "terravix/estimation/control_points.h"

#include "platform/text/number_format.h"

#include <array>
#include <string>
#include <vector>

namespace terravix::testing {

inline estimation::TextRows planeTable(const std::vector<std::array<long double, 4>> &points) {
  estimation::TextRows rows{{"No", "X(E)old", "Y(N)old", "X(E)new", "Y(N)new"}};
  int id = 1;
  for (const auto &p : points) {
    std::vector<std::string> row{std::to_string(id++)};
    for (long double v : p)
      row.push_back(platform::text::formatGeneral(v));
    rows.push_back(row);
  }
  return rows;
}

// One "x y X Y" (or six-number) line per point, for a reference tool.
inline std::string pointLines(const estimation::TextRows &rows) {
  std::string text;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t c = 1; c < rows[r].size(); ++c)
      text += rows[r][c] + (c + 1 < rows[r].size() ? " " : "\n");
  }
  return text;
}

} // namespace terravix::testing
