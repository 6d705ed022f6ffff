// Transverse Mercator projection (USGS power series) and the grid conversions
// that chain it with a datum transformation, as texts.
//
// TM parameter text: central meridian, reference latitude (degrees), scale
// factor, false easting, false northing (m). Ellipsoid pair text: a1 f1 a2 f2;
// the projection uses the grid datum's pair, which the caller names.
//
// Accuracy: Snyder's series to e^6; within 3 degrees of the central meridian
// it agrees with the exact projection to about 1 to 2 mm, and its inverse
// returns a forward-projected point to below a millimetre. Farther out the
// series' own error grows quickly.
//
// Domain: finite numbers; latitudes (of the point and the reference
// latitude) within +-90 degrees; an ellipsoid with a > 0 and 0 <= f < 1; a
// scale factor k0 > 0. Longitudes may be any finite value: the difference to
// the central meridian is taken the short way round, in (-180, 180], also
// across the antimeridian, and answered longitudes lie in (-180, 180]. Texts
// outside the domain, and grid points beyond a pole, give "0".
#pragma once

#include "geodetic/output_decimals.h"

#include <string>
#include <string_view>

namespace geodetic {

enum class GridEllipsoid {
  FirstPair,  // a1 f1 (Terravix)
  SecondPair, // a2 f2, behind WGS-84 (Sovrana)
};

// "latitude longitude" -> "easting northing" (general format, one blank), or
// "0" when a text lacks numbers.
std::string GeographicToTM(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid);

// "easting northing" -> "latitude longitude", or "0".
std::string TMToGeographic(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid);

// A point of datum 1 ("latitude longitude") to datum 2 of the datum pair, then
// projected: "easting northing", or "0". The transformed point keeps full
// precision on its way into the projection.
std::string GeographicToGrid(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid);

// A grid point unprojected, then carried from datum 1 to datum 2 of the pair:
// "latitude longitude" (general format; the transformed angles rounded to
// decimals.angle), or "0".
std::string GridToGeographic(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid, OutputDecimals decimals);

} // namespace geodetic
