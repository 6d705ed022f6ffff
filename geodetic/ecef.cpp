/*
 * Puts a text interface on the numeric conversions; failure reads "0" towards Cartesian
 * coordinates and empty towards geodetic ones.
 */
#include "geodetic/ecef.h"

#include "geodetic/coordinates.h"
#include "geodetic/point_texts.h"

namespace geodetic {

std::string GeodeticToECEF(long double latitude, long double longitude, long double height,
                           long double a, long double f) {
  const GeodeticPoint point{latitude, longitude, height};
  const Ellipsoid ellipsoid{a, f};
  // geodeticToEcef leaves the domain check to its caller, so it must come first.
  if (!isFinite(point) || !isValidLatitude(latitude) || !isValid(ellipsoid)) return "0";
  const EcefPoint ecef = geodeticToEcef(point, ellipsoid);
  // Far beyond the Earth the coordinates can overflow: no number either.
  return isFinite(ecef) ? ecefText(ecef) : "0";
}

std::string ECEFToGeodetic(long double x, long double y, long double z, long double a,
                           long double f, OutputDecimals decimals) {
  // No check is needed here, as ecefToGeodetic rejects bad input itself.
  const auto point = ecefToGeodetic({x, y, z}, {a, f});
  return point ? geodeticText(*point, decimals) : std::string();
}

} // namespace geodetic
