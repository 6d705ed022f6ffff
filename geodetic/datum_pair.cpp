/*
 * Carries a point from one datum to the other through Cartesian coordinates and WGS-84.
 */
#include "geodetic/datum_pair.h"

namespace geodetic {

// The estimator is built from first_ and second_, so both must stay declared before it in the
// class.
DatumTransformation::DatumTransformation(const DatumPair &pair)
    : pair_(pair), first_(pair.first.toWgs84), second_(pair.second.toWgs84),
      estimator_(pair.first.ellipsoid, first_, pair.second.ellipsoid, second_) {}

EcefPoint DatumTransformation::firstToSecondEcef(const GeodeticPoint &point) const {
  const EcefPoint onFirst = geodeticToEcef(point, pair_.first.ellipsoid);
  return second_.fromWgs84(first_.toWgs84(onFirst));
}

std::optional<GeodeticPoint> DatumTransformation::firstToSecond(const GeodeticPoint &point) const {
  return ecefToGeodetic(firstToSecondEcef(point), pair_.second.ellipsoid);
}

} // namespace geodetic
