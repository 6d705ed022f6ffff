// Geodetic coordinates <-> Earth-centred Cartesian (ECEF) coordinates, as texts.
#pragma once

#include "geodetic/output_decimals.h"

#include <string>

namespace geodetic {

// X, Y and Z in the general number format, tab-separated; "0" outside the
// domain (non-finite numbers, |latitude| > 90, a <= 0, f outside [0, 1)).
std::string GeodeticToECEF(long double latitude, long double longitude, long double height,
                           long double a, long double f);

// Latitude, longitude (fixed, decimals.angle) and height (fixed,
// decimals.height), tab-separated. The empty text when the latitude comes out
// as exactly pi/2 of the library's pi, and outside the domain (non-finite
// numbers, a <= 0, f outside [0, 1)) or when no finite point comes out (a
// flattening next to 1, an axis next to the largest number). A point on the
// polar axis gives
// latitude +-90 and height |Z| - b. The height is accurate to the
// micrometre also within a few metres of the polar axis.
std::string ECEFToGeodetic(long double x, long double y, long double z, long double a,
                           long double f, OutputDecimals decimals);

} // namespace geodetic
