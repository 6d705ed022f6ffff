/*
 * Computes grid convergence on an ellipsoid and lays out the crosses of an automatic map grid. The
 * view's width alone picks the step; the left and bottom edges are then moved to the first grid
 * line, and the crosses are counted before two strokes are stored for each. Rounding works in
 * whole micro-units, so multiples of a step are exact until the final conversion to double. The
 * functions share no state, and the convergence is independent of the grid layout.
 */
#include "sovrana/core/grid_geometry.h"

#include "platform/text/number_format.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace sovrana {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kMicro = 1000000;
} // namespace

std::optional<double> GridFactor(std::string_view selector, const GridFactorInput &in) {
  if (selector != "GrdConv") return std::nullopt;
  const double phi = in.latitude * kPi / 180;
  const double lambda = in.longitude * kPi / 180;
  const double lambda0 = in.centralMeridian * kPi / 180;
  // Every term below holds an odd power of this radian difference, so the result is zero on the
  // central meridian and changes sign across it.
  const double w = lambda - lambda0;
  const double e2 = in.f * (2 - in.f);
  const double s = std::sin(phi), c = std::cos(phi);
  const double den = 1 - e2 * s * s;
  const double nu = in.a / std::sqrt(den);
  const double rho = in.a * (1 - e2) / std::pow(den, 1.5);
  // The ratio of the two radii of curvature; with f = 0 both equal a and it is 1.
  const double psi = nu / rho;
  const double t = std::tan(phi), t2 = t * t;
  const double c2 = c * c, c4 = c2 * c2, c6 = c4 * c2;
  const double w3 = w * w * w, w5 = w3 * w * w, w7 = w5 * w * w;
  const double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi3 * psi;
  const double gamma =
      -w * s - (w3 / 3) * s * c2 * (2 * psi2 - psi) -
      (w5 / 15) * s * c4 *
          (psi4 * (11 - 24 * t2) - psi3 * (11 - 36 * t2) + 2 * psi2 * (1 - 7 * t2) + psi * t2) -
      (w7 / 315) * s * c6 * (17 - 26 * t2 + 2 * t2 * t2);
  return gamma * 180 / kPi;
}

// The magnitude limit keeps the scaled value near 2.1e15 at most, well inside 64 bits.
double RoundToGridStep(double v, double s) {
  if (!std::isfinite(v) || !std::isfinite(s) || std::fabs(v) >= 2147483648.0 || s >= 2147483648.0)
    return v;
  const std::int64_t S = static_cast<std::int64_t>(s * kMicro);
  if (S <= 0) return v;
  if (s > 1) {
    const std::int64_t V = static_cast<std::int64_t>(v * kMicro);
    const std::int64_t r = V % S;
    std::int64_t m = S * (V / S);
    // Division truncates toward zero, so a negative value has no positive remainder and is never
    // moved on: -17 with step 10 gives -10, while 17 gives 20.
    if (S <= 2 * r) m += S;
    return static_cast<double>(m) / kMicro;
  }
  // The value as text with six decimals, split at the point: the integer
  // part keeps its sign, the six digits of the fraction are rounded alone.
  const std::string text = platform::text::formatFixed(v, 6);
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = text.substr(point + 1);
  const std::int64_t I = *platform::text::parseInteger(whole);
  const std::int64_t F = *platform::text::parseInteger(fraction);
  const std::int64_t r = F % S;
  std::int64_t m = S * (F / S);
  // For 12.96 and step 0.1, F is 960000 and r is 60000, so m goes from 900000 to 1000000 and the
  // carry yields 13.
  if (S <= 2 * r) m += S;
  return static_cast<double>(I) + static_cast<double>(m) / kMicro;
}

// Rows meet without gaps, and each step fits at least 5 and fewer than 12.5 times into its widths:
// 30 takes step 5. A NaN width matches no row and gives 0.
double GridStepFor(double w) {
  struct Row {
    double from, below, step;
  };
  static constexpr std::array<Row, 24> kRows{{
      {0.5, 1, 0.1},
      {1, 1.25, 0.2},
      {1.25, 2.5, 0.25},
      {2.5, 5, 0.5},
      {5, 12.5, 1},
      {12.5, 25, 2.5},
      {25, 50, 5},
      {50, 100, 10},
      {100, 125, 20},
      {125, 250, 25},
      {250, 500, 50},
      {500, 1000, 100},
      {1000, 1250, 200},
      {1250, 2500, 250},
      {2500, 5000, 500},
      {5000, 10000, 1000},
      {10000, 12500, 2000},
      {12500, 25000, 2500},
      {25000, 50000, 5000},
      {50000, 100000, 10000},
      {100000, 125000, 20000},
      {125000, 250000, 25000},
      {250000, 500000, 50000},
      {500000, 1000000, 100000},
  }};
  for (const Row &row : kRows)
    if (row.from <= w && w < row.below) return row.step;
  return 0;
}

double FirstGridLine(double edge, double step) {
  // With step 10, edge 104 rounds down to 100 and moves on to 110; edge 107 already rounds to 110
  // and stays.
  double first = RoundToGridStep(edge, step);
  if (edge > first) first += step;
  return first;
}

GridDrawing AutomaticGrid(const ViewExtents &view) {
  GridDrawing grid;
  grid.step = GridStepFor(view.right - view.left);
  if (grid.step == 0) return grid;
  const double step = grid.step;
  const double x0 = FirstGridLine(view.left, step);
  const double y0 = FirstGridLine(view.bottom, step);
  // Counted before anything is drawn: the loops below then end for any
  // extents, also where adding a step no longer changes a huge coordinate.
  const double columns = view.right > x0 ? std::ceil((view.right - x0) / step) : 0;
  const double rows = view.top > y0 ? std::ceil((view.top - y0) / step) : 0;
  // Negated so that a NaN product, such as no columns times infinite rows, is refused too.
  if (!(columns * rows <= static_cast<double>(kMaxGridCrosses))) {
    grid.tooMany = true;
    return grid;
  }
  const double arm = step / 40;
  std::size_t rowCount = 0;
  for (double y = y0; y < view.top && rowCount <= rows; y += step, ++rowCount) {
    std::size_t columnCount = 0;
    for (double x = x0; x < view.right && columnCount <= columns; x += step, ++columnCount) {
      grid.lines.push_back({{x - arm, y}, {x + arm, y}});
      grid.lines.push_back({{x, y - arm}, {x, y + arm}});
    }
  }
  return grid;
}

std::string GridSizeText(double step) {
  return platform::text::formatFixed(step, 1);
}

} // namespace sovrana
