// A pair of datums (ellipsoid and seven parameters each) and the
// transformation from a point of the first to the second, numeric core.
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/datum_estimate.h"
#include "geodetic/helmert.h"

namespace geodetic {

struct Datum {
  Ellipsoid ellipsoid;
  SevenParameters toWgs84;
};

struct DatumPair {
  Datum first;
  Datum second;
};

class DatumTransformation {
public:
  explicit DatumTransformation(const DatumPair &pair);

  // A geographic point of the first datum to ECEF of the second.
  EcefPoint firstToSecondEcef(const GeodeticPoint &point) const;
  // ... and to geographic coordinates of the second; std::nullopt for a
  // latitude of exactly pi/2 (see ecefToGeodetic).
  std::optional<GeodeticPoint> firstToSecond(const GeodeticPoint &point) const;

  // firstToSecond in double arithmetic with error bounds (see
  // DatumEstimator); std::nullopt where it gives none.
  std::optional<GeodeticEstimate> estimateFirstToSecond(const GeodeticPoint &point) const {
    return estimator_.firstToSecond(point);
  }

  const DatumPair &pair() const { return pair_; }

private:
  DatumPair pair_;
  Helmert first_;
  Helmert second_;
  DatumEstimator estimator_;
};

} // namespace geodetic
