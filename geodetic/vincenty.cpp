#include "geodetic/vincenty.h"

#include "geodetic/angles.h"
#include "geodetic/coordinates.h"
#include "geodetic/errors.h"

#include <cmath>
#include <stdexcept>

namespace geodetic {

namespace {

constexpr int kMaxRounds = 200;
// A change of lambda this small is rounding noise: the iteration has settled
// even if it alternates between two neighbouring values.
constexpr long double kSettledChange = 1e-15L;

} // namespace

long double VincentyDistance(long double a, long double f, long double lat1, long double lon1,
                             long double lat2, long double lon2) {
  for (long double v : {a, f, lat1, lon1, lat2, lon2})
    if (!std::isfinite(v)) throw std::invalid_argument("VincentyDistance: non-finite argument");
  // No ellipsoid has these: a = 0 answers NaN, a < 0 a negative distance.
  if (!isValid(Ellipsoid{a, f}))
    throw std::invalid_argument(
        "VincentyDistance: no ellipsoid (the semi-major axis must be above 0 and the flattening "
        "at least 0 and below 1)");
  // Beyond a pole the tangent folds the latitude back onto another one.
  if (!isValidLatitude(lat1) || !isValidLatitude(lat2))
    throw std::invalid_argument("VincentyDistance: a latitude beyond 90 degrees");
  const long double phi1 = lat1 * kPi / 180, phi2 = lat2 * kPi / 180;
  const long double U1 = std::atan((1 - f) * std::tan(phi1));
  const long double U2 = std::atan((1 - f) * std::tan(phi2));
  const long double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const long double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  // Across the antimeridian, and for longitudes of any size, the difference
  // the short way round: each reduced exactly before they are subtracted.
  const long double difference = lon2 - lon1;
  const long double L =
      difference > -180 && difference <= 180
          ? lon2 * kPi / 180 - lon1 * kPi / 180
          : ReducedLongitude(ReducedLongitude(lon2) - ReducedLongitude(lon1)) * kPi / 180;

  long double lambda = L, lambdaPrev = L + 0.00001L;
  long double sinSigma = 0, cosSigma = 0, sigma = 0, sinAlpha = 0, cos2Alpha = 0, cos2SigmaM = 0;
  int rounds = 0;
  while (lambda != lambdaPrev) {
    if (rounds++ == kMaxRounds) {
      if (std::fabs(lambda - lambdaPrev) <= kSettledChange) break;
      throw ConvergenceError("Vincenty's iteration did not settle (nearly antipodal points)");
    }
    const long double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const long double t1 = cosU2 * sinLambda;
    const long double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    sinAlpha = sigma == 0 ? 0 : cosU1 * cosU2 * sinLambda / sinSigma;
    const long double cosAlpha = std::cos(std::asin(sinAlpha));
    cos2Alpha = cosAlpha * cosAlpha;
    cos2SigmaM = cos2Alpha == 0 ? 0 : cosSigma - 2 * sinU1 * sinU2 / cos2Alpha;
    const long double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
    lambdaPrev = lambda;
    lambda = L + (1 - C) * f * sinAlpha *
                     (sigma + C * sinSigma *
                                  (cos2SigmaM + C * cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)));
    if (std::isnan(lambda)) throw ConvergenceError("Vincenty's iteration met an undefined value");
  }

  // u^2 from the second eccentricity, f (2 - f) / (1 - f)^2, which does not
  // depend on the size of the axes: (a^2 - b^2) / b^2 underflows or
  // overflows for an axis far from the metre.
  const long double b = a * (1 - f);
  const long double u2 = cos2Alpha * (f * (2 - f)) / ((1 - f) * (1 - f));
  const long double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const long double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const long double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1) -
                         B / 6 * cos2SigmaM * (4 * sinSigma * sinSigma - 3) *
                             (4 * cos2SigmaM * cos2SigmaM - 3)));
  const long double distance = b * A * (sigma - deltaSigma);
  if (!std::isfinite(distance))
    throw std::invalid_argument("VincentyDistance: the distance is beyond the number range");
  return distance;
}

} // namespace geodetic
