/*
 * Fits an affine or a similarity transformation to common points by least squares and builds its
 * text report. Both estimators follow one path: check the row count, read the grid into
 * CommonPoints, set up equations about the two centroids, solve, then turn the solved offsets into
 * parameters for unreduced coordinates. They differ in their design rows and in how the parameters
 * follow from the solution. The report grows in order along the way, so the head goes in first,
 * and appendResults needs the parameters, adjusted points and residuals already filled. A refusal
 * returns a fresh result that carries just a warning.
 */
#include "terravix/estimation/plane_estimation.h"

#include "terravix/estimation/least_squares.h"
#include "terravix/estimation/messages.h"

#include "platform/text/number_format.h"

#include <cmath>
#include <functional>

namespace terravix::estimation {
namespace {

using platform::text::formatFixed;
using platform::text::formatGeneral;

// The value of pi with which the page turns degrees into radians and back.
constexpr long double kPagePi = 3.141592653589793;

// source[i] and target[i] are the same point in the two systems, so both lists have equal length.
// The centres start at zero because they are summed up as means.
struct CommonPoints {
  std::vector<PlanePoint> source, target;
  PlanePoint sourceCentre{0, 0}, targetCentre{0, 0};
};

// Takes four numbers per point, old X and Y and then new X and Y, and passes on the refusal when
// the columns cannot be read.
std::optional<CommonPoints> readCommonPoints(const TextRows &rows) {
  auto values = readPointColumns(rows, 1, 4);
  if (!values) return std::nullopt;
  CommonPoints points;
  for (std::size_t i = 0; i + 3 < values->size(); i += 4) {
    points.source.push_back({(*values)[i], (*values)[i + 1]});
    points.target.push_back({(*values)[i + 2], (*values)[i + 3]});
  }
  const auto n = static_cast<long double>(points.source.size());
  for (std::size_t i = 0; i < points.source.size(); ++i) {
    // Each term is divided by n before adding, so the sum is the mean itself; with no points the
    // loop does not run and nothing is divided by zero.
    points.sourceCentre.x += points.source[i].x / n;
    points.sourceCentre.y += points.source[i].y / n;
    points.targetCentre.x += points.target[i].x / n;
    points.targetCentre.y += points.target[i].y / n;
  }
  return points;
}

// Observations reduced to the target centroid, X then Y of every point:
// normal equations on centroid-reduced coordinates keep the digits that
// large grid coordinates would otherwise swallow.
std::vector<long double> reducedTargets(const CommonPoints &points) {
  std::vector<long double> l;
  for (const auto &t : points.target) {
    l.push_back(t.x - points.targetCentre.x);
    l.push_back(t.y - points.targetCentre.y);
  }
  return l;
}

using DesignRows = std::function<void(long double x, long double y, std::vector<long double> &)>;

// rowsOf must append the X equation before the Y equation of each point, the order of
// reducedTargets, or equations would be paired with the wrong observations.
std::vector<long double> reducedDesign(const CommonPoints &points, const DesignRows &rowsOf) {
  std::vector<long double> design;
  for (const auto &s : points.source)
    rowsOf(s.x - points.sourceCentre.x, s.y - points.sourceCentre.y, design);
  return design;
}

void fillAdjusted(const CommonPoints &points, const LeastSquaresSolution &solution,
                  PlaneEstimate &estimate) {
  for (std::size_t i = 0; i < points.target.size(); ++i) {
    // Residuals come two per point, so i = 2 uses entries 4 and 5. The target centre cancels out
    // of them, so they add to the full coordinates directly.
    const PlanePoint &observed = points.target[i];
    const PlanePoint adjusted{observed.x + solution.residuals[2 * i],
                              observed.y + solution.residuals[2 * i + 1]};
    estimate.adjusted.push_back(adjusted);
    estimate.residuals.push_back({adjusted.x - observed.x, adjusted.y - observed.y});
  }
}

void appendHead(const char *title, const TextRows &rows, std::vector<std::string> &report) {
  report.push_back(title);
  report.push_back("");
  report.push_back("INPUT DATA; IDENTICAL CONTROL POINTS IN BOTH SYSTEM");
  report.push_back("");
  appendTableLines(rows, report);
}

void appendPointSection(const char *title, const TextRows &rows,
                        const std::vector<PlanePoint> &values, std::vector<std::string> &report) {
  report.push_back("");
  report.push_back(title);
  report.push_back("");
  // values[i] belongs to grid row i + 1, because row 0 holds the titles.
  for (std::size_t i = 0; i < values.size(); ++i)
    report.push_back(cellText(rows, i + 1, 0) + "\t" + formatFixed(values[i].x, 3) + "\t" +
                     formatFixed(values[i].y, 3));
}

// Items 6 to 17 of the report; the adjusted coordinates and residuals only
// when the fit has redundancy.
void appendResults(const TextRows &rows, bool redundant, const char *const *parameterNames,
                   PlaneEstimate &estimate) {
  auto &report = estimate.report;
  if (redundant) {
    appendPointSection("ADJUSTED COORDINATES", rows, estimate.adjusted, report);
    appendPointSection("RESIDUALS OF TARGET COORDINATES", rows, estimate.residuals, report);
  }
  report.push_back("");
  report.push_back("TRANSFORMATION PARAMETERS");
  report.push_back("");
  for (std::size_t i = 0; i < estimate.parameters.size(); ++i) {
    // One text serves both the label and the report, so the two show the same digits.
    estimate.parameterTexts.push_back(formatGeneral(estimate.parameters[i]));
    report.push_back(std::string(parameterNames[i]) + estimate.parameterTexts.back());
  }
}

PlaneEstimate failed(std::string message) {
  PlaneEstimate estimate;
  estimate.warning = std::move(message);
  return estimate;
}

} // namespace

PlaneEstimate estimateAffine(const TextRows &rows) {
  // The title row counts too: three points need four rows.
  if (rows.size() < kAffineMinimumPoints + 1)
    return failed(noSolutionMessage(kAffineMinimumPoints));
  const auto points = readCommonPoints(rows);
  if (!points) return failed(incorrectDataMessage(kAffineMinimumPoints));
  const int n = static_cast<int>(points->source.size());

  PlaneEstimate estimate;
  appendHead("SIX PARAMETER 2-D GENERAL AFFINE TRANSFORMATION CALCULATION REPORT", rows,
             estimate.report);
  const auto design = reducedDesign(*points, [](long double x, long double y, auto &out) {
    out.insert(out.end(), {1, x, y, 0, 0, 0, 0, 0, 0, 1, x, y});
  });
  LeastSquaresSolution solution;
  try {
    solution = solveLeastSquares(design, 2 * n, 6, reducedTargets(*points));
  } catch (const SingularSystemError &) {
    // The report head written so far is dropped together with the local estimate.
    return failed(incorrectDataMessage(kAffineMinimumPoints));
  }
  const auto &p = solution.parameters;
  const PlanePoint &sc = points->sourceCentre, &tc = points->targetCentre;
  // Multiplying out tc.x + p[0] + p[1] (x - sc.x) + p[2] (y - sc.y) gathers the constants in A0.
  // With tc.x = 110, sc.x = 10, sc.y = 0, p[0] = 0 and p[1] = 2, A0 is 90, and x = 10 gives 110
  // again.
  estimate.parameters = {tc.x + p[0] - p[1] * sc.x - p[2] * sc.y, p[1], p[2],
                         tc.y + p[3] - p[4] * sc.x - p[5] * sc.y, p[4], p[5]};
  fillAdjusted(*points, solution, estimate);
  static const char *const names[] = {"A0:\t", "A1:\t", "A2:\t", "B0:\t", "B1:\t", "B2:\t"};
  // Three points give 6 equations for 6 unknowns and leave nothing to adjust; a fourth point gives
  // 2 spare equations.
  appendResults(rows, 2 * n - 6 > 0, names, estimate);
  estimate.solved = true;
  return estimate;
}

PlaneEstimate estimateSimilarity(const TextRows &rows) {
  if (rows.size() < kSimilarityMinimumPoints + 1)
    return failed(noSolutionMessage(kSimilarityMinimumPoints));
  const auto points = readCommonPoints(rows);
  if (!points) return failed(incorrectDataMessage(kSimilarityMinimumPoints));
  const int n = static_cast<int>(points->source.size());

  PlaneEstimate estimate;
  appendHead("4 PARAMETERS 2-D SIMILARITY TRANSFORMATION CALCULATION REPORT", rows,
             estimate.report);
  const auto design = reducedDesign(*points, [](long double x, long double y, auto &out) {
    // The X and Y equations share a and b, in columns 2 and 3, which ties the two axes to one
    // rotation and one scale.
    out.insert(out.end(), {1, 0, x, y, 0, 1, y, -x});
  });
  LeastSquaresSolution solution;
  try {
    solution = solveLeastSquares(design, 2 * n, 4, reducedTargets(*points));
  } catch (const SingularSystemError &) {
    return failed(incorrectDataMessage(kSimilarityMinimumPoints));
  }
  const auto &p = solution.parameters;
  const long double a = p[2], b = p[3];
  const PlanePoint &sc = points->sourceCentre, &tc = points->targetCentre;
  const long double x0 = tc.x + p[0] - a * sc.x - b * sc.y;
  const long double y0 = tc.y + p[1] + b * sc.x - a * sc.y;
  // atan stays between -90 and 90 degrees, so a negative a shows up as a negative scale: a = -3, b
  // = 4 gives about -53.13 degrees and scale -5, and -5 cos(-53.13) is -3 again.
  const long double theta = a == 0 ? kPagePi / 2 : std::atan(b / a);
  // With b zero the sine is zero too, so the scale is taken from a instead of dividing.
  const long double scale = b == 0 ? a : b / std::sin(theta);
  estimate.parameters = {x0, y0, theta * 180 / kPagePi, scale};
  fillAdjusted(*points, solution, estimate);
  static const char *const names[] = {"X Origin:\t", "Y origin:\t", "Rotation:\t", "Scl. Fact:\t"};
  appendResults(rows, 2 * n - 4 > 0, names, estimate);
  estimate.solved = true;
  return estimate;
}

} // namespace terravix::estimation
