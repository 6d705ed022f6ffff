// The datum transformation of a geographic point in double arithmetic, with
// a bound on how far each result can lie from the exact computation in
// extended precision (DatumTransformation::firstToSecond).
//
// The results that the programs write (angles to at most 10 decimals,
// heights to the millimetre) hold far fewer digits than double arithmetic
// resolves, so a written text is decided from the estimate and its bound
// (platform::text::formatFixedWithin), and only the rare result whose
// rounding the bound leaves open goes the exact way. The estimate follows the
// exact latitude iteration round by round, with its stopping rule, so it
// estimates the value that the iteration stops at, not the fixed point.
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/helmert.h"

#include <optional>

namespace geodetic {

struct GeodeticEstimate {
  GeodeticPoint point;
  // The exact result lies within these of `point` (degrees, degrees, m).
  long double latitudeBound, longitudeBound, heightBound;
};

class DatumEstimator {
public:
  DatumEstimator(const Ellipsoid &first, const Helmert &firstToWgs84, const Ellipsoid &second,
                 const Helmert &secondToWgs84);

  // std::nullopt where no bound is known or the exact computation may take
  // another branch: a flattening above 0.005, points nearer the centre than
  // half the semi-major axis or beyond 1e9 m, near the polar axis or the
  // antimeridian's sign change, a stopping decision of the iteration closer
  // to its threshold than the error, or a latitude near pi/2.
  std::optional<GeodeticEstimate> firstToSecond(const GeodeticPoint &point) const;

private:
  double a1_, e2First_, a2_, e2Second_;
  double rotation_[3][3]; // scaled, datum 1 to WGS-84
  double shift1_[3];
  double inverse_[3][3]; // WGS-84 to datum 2
  double shift2_[3];
  double transformMagnitude_; // |shifts| for the error bound
  bool usable_ = true;
};

} // namespace geodetic
