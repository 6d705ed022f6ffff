#include "geodetic/ecef.h"

#include "geodetic/coordinates.h"
#include "geodetic/point_texts.h"

namespace geodetic {

std::string GeodeticToECEF(long double latitude, long double longitude, long double height,
                           long double a, long double f) {
  return ecefText(geodeticToEcef({latitude, longitude, height}, {a, f}));
}

std::string ECEFToGeodetic(long double x, long double y, long double z, long double a,
                           long double f, OutputDecimals decimals) {
  const auto point = ecefToGeodetic({x, y, z}, {a, f});
  return point ? geodeticText(*point, decimals) : std::string();
}

} // namespace geodetic
