#include "geodetic/coordinates.h"

#include "geodetic/angles.h"

#include <cmath>

namespace geodetic {

namespace {

// The latitude at which the conversion has no geodetic answer: pi/2 of the
// library's (double-precision) pi.
constexpr long double kHalfPi = 1.5707963267948966;
constexpr long double kLatitudeTolerance = 1e-12L;
// The iteration settles within a handful of rounds for any point outside the
// Earth's core; the bound only guards against a pathological input.
constexpr int kMaxRounds = 100;

long double radians(long double degrees) {
  return degrees * kPi / 180;
}
long double degrees(long double radians) {
  return radians * 180 / kPi;
}

long double primeVerticalRadius(long double a, long double e2, long double phi) {
  const long double s = std::sin(phi);
  return a / std::sqrt(1 - e2 * s * s);
}

// The direction of (x, y) over the whole circle, in (-180, 180]; on the
// y-axis (x = 0) it is +90 for y >= 0 and -90 otherwise.
long double longitudeOf(long double x, long double y) {
  if (x == 0) return y >= 0 ? 90 : -90;
  return degrees(std::atan2(y == 0 ? 0.0L : y, x));
}

} // namespace

EcefPoint geodeticToEcef(const GeodeticPoint &point, const Ellipsoid &ellipsoid) {
  const long double phi = radians(point.latitude);
  const long double lambda = radians(point.longitude);
  const long double e2 = ellipsoid.e2();
  // Each sine and cosine once (they are the costly part).
  const long double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  const long double N = ellipsoid.a / std::sqrt(1 - e2 * sinPhi * sinPhi);
  const long double h = point.height;
  return {(N + h) * cosPhi * std::cos(lambda), (N + h) * cosPhi * std::sin(lambda),
          ((1 - e2) * N + h) * sinPhi};
}

std::optional<GeodeticPoint> ecefToGeodetic(const EcefPoint &point, const Ellipsoid &ellipsoid) {
  if (!isFinite(point) || !isValid(ellipsoid)) return std::nullopt;
  const long double e2 = ellipsoid.e2();
  const long double p = std::sqrt(point.x * point.x + point.y * point.y);
  const long double longitude = longitudeOf(point.x, point.y);
  if (p == 0) {
    // On the polar axis the latitude step would divide by zero: the point is
    // above or below a pole.
    return GeodeticPoint{point.z < 0 ? -90.0L : 90.0L, longitude,
                         std::fabs(point.z) - ellipsoid.b()};
  }
  long double phi = 0, phiPrev = 1e-9L, h = 0;
  // N of the latitude of the last round, which is the next round's previous
  // latitude; sin and cos of that latitude for the height.
  long double N = primeVerticalRadius(ellipsoid.a, e2, phi);
  long double sinPhi = 0, cosPhi = 1;
  for (int round = 0; round < kMaxRounds && std::fabs(phi - phiPrev) > kLatitudeTolerance;
       ++round) {
    phiPrev = phi;
    phi = std::atan((point.z / p) / (1 - e2 * N / (N + h)));
    if (phi == kHalfPi) return std::nullopt;
    sinPhi = std::sin(phi);
    cosPhi = std::cos(phi);
    N = ellipsoid.a / std::sqrt(1 - e2 * sinPhi * sinPhi);
    h = p / cosPhi - N;
  }
  // The height of the answer: the distance along the normal of the final
  // latitude, in a form that does not cancel near the poles, where p / cos
  // and N are two large numbers of nearly equal size.
  const long double height =
      p * cosPhi + point.z * sinPhi - ellipsoid.a * std::sqrt(1 - e2 * sinPhi * sinPhi);
  // A flattening next to 1 or an axis next to the largest number leaves the
  // steps without a number: no point rather than "NAN" or "INF".
  const GeodeticPoint result{degrees(phi), longitude, height};
  if (!isFinite(result)) return std::nullopt;
  return result;
}

} // namespace geodetic
