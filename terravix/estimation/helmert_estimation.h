// Seven-parameter (Helmert) estimation between the WGS-84 Cartesian frame
// and a local datum's Cartesian frame from common ECEF points.
//
// The model is W = T + k R(rx, ry, rz) p with R the coordinate-frame
// rotation; the page presents the inverse (every value negated), while the
// datum definition takes the model as it is (local datum to WGS-84).
#pragma once

#include "terravix/estimation/control_points.h"

#include "geodetic/helmert.h"

#include <array>
#include <string>
#include <vector>

namespace terravix::estimation {

inline constexpr int kHelmertMinimumPoints = 3;

// Decimals of the output-precision window at the moment of the solve.
struct ReportDecimals {
  int distance = 3;
  int degrees = 8;
  int seconds = 4;
};

using Vector3 = std::array<long double, 3>;

// The seven value labels of the page, as texts.
struct HelmertLabels {
  std::string scale, rx, ry, rz, dx, dy, dz;
};

struct HelmertEstimate {
  bool solved = false;
  std::string warning; // message box text when not solved

  long double scaleFactor = 1; // k
  Vector3 rotations{};         // rx, ry, rz in radians
  Vector3 shifts{};            // tx, ty, tz in metres

  int degreesOfFreedom = 0;             // 3n - 7
  long double varianceOfUnitWeight = 0; // s0^2
  std::vector<Vector3> adjusted;        // adjusted WGS-84 ECEF points
  std::vector<Vector3> deviations;      // standard deviations of the adjusted coordinates
  std::vector<Vector3> residuals;       // adjusted minus observed
  // North, east and height residuals (m) from the full-precision geodetic
  // coordinates; absent for a point whose latitude comes out at a pole.
  std::vector<std::optional<Vector3>> ellipsoidalResiduals;

  HelmertLabels labels; // the page's presentation: the inverse, rounded
  // The model itself (local datum to WGS-84) as a datum definition takes it,
  // at full precision.
  geodetic::SevenParameters datumParameters{};
  std::vector<std::string> report;
};

// The control-point grid: titles "No Xwgs Ywgs Zwgs Xloc Yloc Zloc" in row 0,
// then per point its identifier, the WGS-84 X, Y, Z and the local X, Y, Z.
// The semi-major axis and inverse flattening texts give the WGS-84 ellipsoid
// of the report's geodetic sections.
HelmertEstimate estimateHelmert(const TextRows &controlPoints, const std::string &semiMajorAxis,
                                const std::string &inverseFlattening, ReportDecimals decimals);

// The datum-window texts of a datum made from an estimate, in the order
// scale (ppm), rx, ry, rz (arc-seconds), dx, dy, dz (m): general format, so
// nothing of the estimate is rounded away.
HelmertLabels datumDefinitionTexts(const geodetic::SevenParameters &parameters);

} // namespace terravix::estimation
