/*
 * Estimates a scale, three rotations and three shifts from points known in two Cartesian frames.
 * estimateHelmert checks and parses the inputs, then solves twice: the first pass gives the scale
 * that the second one's rotation columns need. setParameters and computeStatistics fill the
 * estimate from the second pass, and the append functions turn it into report lines. Points,
 * design rows, observations and residuals share one order, point by point and X, Y, Z within a
 * point, so index 3 * i + axis links them. A failure in the numerical steps discards the partly
 * filled estimate.
 */
#include "terravix/estimation/helmert_estimation.h"

#include "terravix/estimation/least_squares.h"
#include "terravix/estimation/messages.h"

#include "geodetic/coordinates.h"
#include "geodetic/ecef.h"
#include "geodetic/vincenty.h"
#include "platform/text/number_format.h"

#include <cmath>
#include <numbers>

namespace terravix::estimation {
namespace {

using platform::text::formatFixed;
using platform::text::formatGeneral;

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kArcSecondsPerRadian = 180 / kPi * 3600;
constexpr int kUnknowns = 7;

// The points of both frames, paired by index, with the mean of each set. The means are subtracted
// before the solve and put back by setParameters, so both steps must use the same values.
struct CommonPoints {
  std::vector<Vector3> wgs, local;
  Vector3 wgsCentre{}, localCentre{};
};

std::optional<CommonPoints> readCommonPoints(const TextRows &rows) {
  // Six columns per point: 1 to 3 are the WGS-84 X, Y, Z and 4 to 6 the local ones. One unreadable
  // cell refuses the whole table.
  auto values = readPointColumns(rows, 1, 6);
  if (!values) return std::nullopt;
  CommonPoints points;
  for (std::size_t i = 0; i + 5 < values->size(); i += 6) {
    const auto *v = values->data() + i;
    points.wgs.push_back({v[0], v[1], v[2]});
    points.local.push_back({v[3], v[4], v[5]});
  }
  const auto n = static_cast<long double>(points.wgs.size());
  for (std::size_t i = 0; i < points.wgs.size(); ++i)
    for (int axis = 0; axis < 3; ++axis) {
      // Dividing each term before adding keeps the running sum at the size of a coordinate.
      // Without points the loop does not run, so n = 0 divides nothing.
      points.wgsCentre[axis] += points.wgs[i][axis] / n;
      points.localCentre[axis] += points.local[i][axis] / n;
    }
  return points;
}

// The three design rows of a local point for zero approximate rotations:
// scale, the three rotations (scaled by s) and the three shifts.
void appendDesignRows(const Vector3 &p, long double s, std::vector<long double> &design) {
  // For p = (1, 2, 3) and s = 1 the X row is 1, 0, -3, 2, 1, 0, 0, that is X = k - 3 ry + 2 rz +
  // tx. The scale column holds the coordinate itself, so the unknown is the full factor k, not its
  // difference from 1.
  const long double x = p[0], y = p[1], z = p[2];
  design.insert(design.end(), {x, 0, -s * z, s * y, 1, 0, 0});
  design.insert(design.end(), {y, s * z, 0, -s * x, 0, 1, 0});
  design.insert(design.end(), {z, -s * y, s * x, 0, 0, 0, 1});
}

// The design of one pass on coordinates reduced to their centroids: the
// shifts then carry only what the centroids leave, and the scale and
// rotation columns are not drowned by six-million-metre coordinates.
std::vector<long double> reducedDesign(const CommonPoints &points, long double s) {
  std::vector<long double> design;
  for (const auto &p : points.local)
    appendDesignRows(
        {p[0] - points.localCentre[0], p[1] - points.localCentre[1], p[2] - points.localCentre[2]},
        s, design);
  return design;
}

// The right-hand side, in the same point and axis order as the design rows; another order would
// pair equations with the wrong coordinates.
std::vector<long double> reducedObservations(const CommonPoints &points) {
  std::vector<long double> l;
  for (const auto &w : points.wgs)
    for (int axis = 0; axis < 3; ++axis)
      l.push_back(w[axis] - points.wgsCentre[axis]);
  return l;
}

// Design and solution travel together because the cofactors in computeStatistics need the very
// design from which inverseNormal was formed.
struct Pass {
  std::vector<long double> design;
  LeastSquaresSolution solution;
};

Pass solvePass(const CommonPoints &points, long double s) {
  Pass pass{reducedDesign(points, s), {}};
  pass.solution = solveLeastSquares(pass.design, 3 * static_cast<int>(points.wgs.size()), kUnknowns,
                                    reducedObservations(points));
  return pass;
}

// Point 0 stands in row 1, below the titles.
std::string idOf(const TextRows &rows, std::size_t point) {
  return cellText(rows, point + 1, 0);
}

std::string vectorLine(const std::string &id, const Vector3 &v, int decimals) {
  return id + "\t" + formatFixed(v[0], decimals) + "\t" + formatFixed(v[1], decimals) + "\t" +
         formatFixed(v[2], decimals);
}

// The identifier is looked up by index, so `values` must follow the order of the grid's points.
void appendVectorSection(const char *title, const TextRows &rows,
                         const std::vector<Vector3> &values, int decimals, bool trailingTab,
                         std::vector<std::string> &report) {
  report.push_back("");
  report.push_back(title);
  for (std::size_t i = 0; i < values.size(); ++i)
    report.push_back(vectorLine(idOf(rows, i), values[i], decimals) + (trailingTab ? "\t" : ""));
}

// `f` is the flattening itself, not its inverse as in the input text.
struct Ellipsoid {
  long double a, f;
};

// North, east and height differences of two points, in metres: the angular
// differences turned into metres with the length of one arc-second at the
// mean position.
std::optional<Vector3> ellipsoidalResidual(const Vector3 &adjusted, const Vector3 &observed,
                                           const Ellipsoid &e) {
  const geodetic::Ellipsoid ellipsoid{e.a, e.f};
  auto adj = geodetic::ecefToGeodetic({adjusted[0], adjusted[1], adjusted[2]}, ellipsoid);
  auto obs = geodetic::ecefToGeodetic({observed[0], observed[1], observed[2]}, ellipsoid);
  if (!adj || !obs) return std::nullopt;
  const long double phi = (obs->latitude + adj->latitude) / 2;
  const long double lam = (obs->longitude + adj->longitude) / 2;
  const long double second = 1.0L / 3600;
  // Within an arc-second of a pole the arc-second is measured towards the
  // equator: beyond the pole there is no latitude to measure to.
  const long double northward = phi + second <= 90 ? second : -second;
  const long double mNorth =
      std::fabs(geodetic::VincentyDistance(e.a, e.f, phi, lam, phi + northward, lam));
  const long double mEast = geodetic::VincentyDistance(e.a, e.f, phi, lam, phi, lam + second);
  // Degrees times 3600 are arc-seconds, and times metres per arc-second they are metres: 1e-8
  // degrees of latitude is 0.000036 arc-seconds, at roughly 31 m each about 1.1 mm. The sign is
  // adjusted minus observed.
  return Vector3{(adj->latitude - obs->latitude) * 3600 * mNorth,
                 (adj->longitude - obs->longitude) * 3600 * mEast, adj->height - obs->height};
}

void appendGeodeticSection(const char *title, const TextRows &rows,
                           const std::vector<Vector3> &points, const Ellipsoid &e,
                           const ReportDecimals &decimals, std::vector<std::string> &report) {
  report.push_back("");
  report.push_back(title);
  for (std::size_t i = 0; i < points.size(); ++i)
    report.push_back(idOf(rows, i) + "\t" +
                     geodetic::ECEFToGeodetic(points[i][0], points[i][1], points[i][2], e.a, e.f,
                                              {decimals.degrees, decimals.distance}));
}

// Starts from a fresh estimate, so nothing of a broken-off solve reaches the caller; `solved`
// keeps its default of false.
HelmertEstimate failed(std::string message) {
  HelmertEstimate estimate;
  estimate.warning = std::move(message);
  return estimate;
}

void computeStatistics(const CommonPoints &points, const Pass &pass, HelmertEstimate &estimate) {
  const std::size_t n = points.wgs.size();
  const auto &v = pass.solution.residuals;
  // Three equations per point less seven unknowns: 2 for three points, 5 for four. estimateHelmert
  // lets no fewer than three points through, so the division below has a positive divisor.
  estimate.degreesOfFreedom = 3 * static_cast<int>(n) - kUnknowns;
  long double vtv = 0;
  for (long double r : v)
    vtv += r * r;
  estimate.varianceOfUnitWeight = vtv / estimate.degreesOfFreedom;
  const auto q = adjustedCofactorDiagonal(pass.design, 3 * static_cast<int>(n), kUnknowns,
                                          pass.solution.inverseNormal);
  for (std::size_t i = 0; i < n; ++i) {
    Vector3 adjusted, deviation, residual;
    for (int axis = 0; axis < 3; ++axis) {
      const std::size_t j = 3 * i + axis;
      // Residuals are computed minus observed, so adding one to the observation gives the adjusted
      // value. They come from reduced coordinates but fit the full ones, because the centroid
      // cancels in the difference.
      adjusted[axis] = points.wgs[i][axis] + v[j];
      residual[axis] = adjusted[axis] - points.wgs[i][axis];
      // q[j] is the cofactor of adjusted coordinate j; times the variance of unit weight it
      // becomes a variance, hence the root.
      deviation[axis] = std::sqrt(estimate.varianceOfUnitWeight * q[j]);
    }
    estimate.adjusted.push_back(adjusted);
    estimate.deviations.push_back(deviation);
    estimate.residuals.push_back(residual);
  }
}

void setParameters(const CommonPoints &points, const Pass &pass, long double s,
                   HelmertEstimate &estimate) {
  // The order is that of the design columns: k, the three rotations, the three reduced shifts.
  const auto &x = pass.solution.parameters;
  estimate.scaleFactor = x[0];
  estimate.rotations = {x[1], x[2], x[3]};
  // Back from the centroids: W = Wc + t' + k (p - pc) + s D(p - pc) r.
  const Vector3 &pc = points.localCentre;
  const long double rx = x[1], ry = x[2], rz = x[3];
  // D(pc) r: the rotation columns of appendDesignRows applied to the centroid, without their
  // factor s. The signs here and there must change together.
  const Vector3 rotated{-pc[2] * ry + pc[1] * rz, pc[2] * rx - pc[0] * rz,
                        -pc[1] * rx + pc[0] * ry};
  // Setting p to zero in the formula above leaves the shift for unreduced coordinates: the
  // subtracted terms move the origin from the local centroid back to the frame's own origin.
  for (int axis = 0; axis < 3; ++axis)
    estimate.shifts[axis] =
        points.wgsCentre[axis] + x[4 + axis] - x[0] * pc[axis] - s * rotated[axis];
  // The scale is given as parts per million away from 1: a factor of 1.0000025 becomes 2.5. The
  // shifts stay in metres.
  estimate.datumParameters = {(x[0] - 1) * 1e6L,         rx * kArcSecondsPerRadian,
                              ry * kArcSecondsPerRadian, rz * kArcSecondsPerRadian,
                              estimate.shifts[0],        estimate.shifts[1],
                              estimate.shifts[2]};
}

void appendParameters(const ReportDecimals &decimals, HelmertEstimate &estimate) {
  const auto &d = estimate.datumParameters;
  auto &report = estimate.report;
  // The page shows the inverse transformation: every value negated.
  const long double scalePpm = -d.scalePpm;
  const Vector3 seconds{-d.rx, -d.ry, -d.rz};
  const Vector3 shifts{-d.dx, -d.dy, -d.dz};
  report.push_back("");
  report.push_back("ESTIMATED TRANSFORMATION PARAMETERS");
  report.push_back("Scale Diff:\t" + formatFixed(scalePpm, 3) + " ppm");
  static const char *const rotationNames[] = {"X Rotation:\t", "Y Rotation:\t", "Z Rotation:\t"};
  static const char *const shiftNames[] = {"X Shifting:\t", "Y Shifting:\t", "Z Shifting:\t"};
  for (int axis = 0; axis < 3; ++axis)
    report.push_back(rotationNames[axis] + formatFixed(seconds[axis], decimals.seconds) + " ''");
  for (int axis = 0; axis < 3; ++axis)
    report.push_back(shiftNames[axis] + formatFixed(shifts[axis], decimals.distance) + " m");
  report.push_back("PLEASE TEST THE PARAMETERS BEFORE USE");
  // The labels keep three decimals for scale and rotations whatever decimals.seconds says; that
  // setting governs the report's rotation lines. Shifts follow decimals.distance in both places.
  estimate.labels = {formatFixed(scalePpm, 3),
                     formatFixed(seconds[0], 3),
                     formatFixed(seconds[1], 3),
                     formatFixed(seconds[2], 3),
                     formatFixed(shifts[0], decimals.distance),
                     formatFixed(shifts[1], decimals.distance),
                     formatFixed(shifts[2], decimals.distance)};
}

} // namespace

HelmertEstimate estimateHelmert(const TextRows &rows, const std::string &semiMajorAxis,
                                const std::string &inverseFlattening, ReportDecimals decimals) {
  // Three points need four rows because of the titles. Tested before parsing, so a short table
  // gets the message on the number of points even when its cells are unreadable too.
  if (rows.size() < kHelmertMinimumPoints + 1)
    return failed(noSolutionMessage(kHelmertMinimumPoints));
  const auto points = readCommonPoints(rows);
  const auto a = platform::text::parseNumber(semiMajorAxis);
  const auto inverseF = platform::text::parseNumber(inverseFlattening);
  // Zero has to be refused before the division that follows; a text of 298.25 gives a flattening
  // of about 0.003353.
  if (!points || !a || !inverseF || *inverseF == 0)
    return failed(incorrectDataMessage(kHelmertMinimumPoints));
  const Ellipsoid ellipsoid{*a, 1 / *inverseF};

  HelmertEstimate estimate;
  auto &report = estimate.report;
  report.push_back("INVERSE 3-D HELMERT SOLUTION WITH LEAST SQUARE CALCULATION REPORT");
  report.push_back("");
  report.push_back("INITIAL CONTROL POINTS IN CARTESIAN COORDINATE SYSTEM");
  appendTableLines(rows, report);
  try {
    // The rotation columns contain the scale, unknown at first and taken as 1. The second pass
    // only rescales those columns by the estimated s: scale and shifts stay the same but for
    // rounding, and the rotations come out divided by s. Further passes would therefore gain
    // nothing.
    const Pass first = solvePass(*points, 1);
    const long double s = first.solution.parameters[0];
    const Pass second = solvePass(*points, s);
    setParameters(*points, second, s, estimate);
    computeStatistics(*points, second, estimate);
    // Needs estimate.adjusted, which computeStatistics has just filled.
    for (std::size_t i = 0; i < points->wgs.size(); ++i)
      estimate.ellipsoidalResiduals.push_back(
          ellipsoidalResidual(estimate.adjusted[i], points->wgs[i], ellipsoid));
  } catch (const std::exception &) {
    // A singular system, or a distance that does not converge: the page's
    // one warning for a solve that went wrong.
    return failed(incorrectDataMessage(kHelmertMinimumPoints));
  }

  appendVectorSection("ADJUSTED WGS-84 ECEF COORDINATES", rows, estimate.adjusted,
                      decimals.distance, false, report);
  appendVectorSection("STANDARD DEVIATIONS OF ADJUSTED ECEF COORDINATES", rows, estimate.deviations,
                      decimals.distance, false, report);
  appendVectorSection("RESIDUALS OF WGS-84 CARTESIAN COORDINATES", rows, estimate.residuals,
                      decimals.distance, true, report);
  appendGeodeticSection("ADJUSTED WGS-84 ELLIPSOIDAL COORDINATES (DECIMAL DEGREES & METERS)", rows,
                        estimate.adjusted, ellipsoid, decimals, report);
  appendGeodeticSection("INITIAL WGS-84 ELLIPSOIDAL COORDINATES (DECIMAL DEGREES & METERS)", rows,
                        points->wgs, ellipsoid, decimals, report);
  report.push_back("");
  report.push_back("RESIDUALS OF ELLIPSOIDAL COORDINATES (METERS)");
  for (std::size_t i = 0; i < points->wgs.size(); ++i) {
    const auto &residual = estimate.ellipsoidalResiduals[i];
    // A point at a pole has no longitude to take a difference of.
    report.push_back(residual ? vectorLine(idOf(rows, i), *residual, decimals.distance)
                              : idOf(rows, i));
  }
  appendParameters(decimals, estimate);
  // Set last, so a solved estimate has its report and labels complete.
  estimate.solved = true;
  return estimate;
}

// The signs are those of the model, opposite to the page's labels. The values fill the fields by
// position, so their order must follow HelmertLabels.
HelmertLabels datumDefinitionTexts(const geodetic::SevenParameters &p) {
  return {formatGeneral(p.scalePpm), formatGeneral(p.rx), formatGeneral(p.ry), formatGeneral(p.rz),
          formatGeneral(p.dx),       formatGeneral(p.dy), formatGeneral(p.dz)};
}

} // namespace terravix::estimation
