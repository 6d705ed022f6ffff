// The geodetic and vessel-shape parameters of the map loop: read from the
// settings and vessel-shape windows once per run, checked field by field,
// and composed into the parameter texts of the geodetic library (WGS-84
// first, the local datum second; the projection on the second ellipsoid).
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/grid_geometry.h"

#include <optional>
#include <string>

namespace sovrana {

// The texts of the settings window's geodetic edits, as typed.
struct GeodeticFieldTexts {
  std::string edSMA, edIF, edPPM, edRX, edRY, edRZ, edSX, edSY, edSZ;
  std::string edCM, edRL, edSF, edFE, edFN;
};

// The texts of the vessel-shape window's edits.
struct VesselShapeTexts {
  std::string edAmount, edInterval, edRadious, edBArrow, edLArrow;
};

// `VesselShapeValues`.
struct VesselShapeValues {
  long long circles = 0;     // number of circles
  double circleInterval = 0; // radius added for each further circle
  double firstRadius = 0;    // radius of the first circle
  double arrowHalfWidth = 0; // distance of the side points from the antenna
  double arrowLength = 0;    // distance of the bow point from the antenna
};

struct MapParameters {
  std::string DatumPairText;
  std::string EllipsoidPairText;
  std::string TMParameterText;
  // `MapGridParameters`: a, f, central meridian, reference latitude, scale
  // factor, false easting, false northing.
  double a = 0, f = 0, centralMeridian = 0, referenceLatitude = 0, scaleFactor = 0,
         falseEasting = 0, falseNorthing = 0;
  VesselShapeValues vessel;
};

// Every field checked in the order the loop reads them (the geodetic edits,
// then the vessel shape); the first that is empty or not a number (the
// circle count: not a whole number) is the error, and nothing is composed.
// The texts go into the parameter texts as typed.
FieldResult<MapParameters> ComposeMapParameters(const GeodeticFieldTexts &geodetic,
                                                const VesselShapeTexts &vessel);

struct GridPosition {
  double easting = 0, northing = 0;
};

// WGS-84 latitude and longitude to the local grid; nothing when the
// conversion gives no two numbers (the last position then stays).
std::optional<GridPosition> VesselGridPosition(double latitude, double longitude,
                                               const MapParameters &parameters);

// The grid convergence at the vessel with the local ellipsoid (`GridFactor`
// "GrdConv").
double GridConvergenceAt(double latitude, double longitude, const MapParameters &parameters);

} // namespace sovrana
