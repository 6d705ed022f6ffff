// Numeric core beneath the text functions: ellipsoids, points and the
// geodetic <-> ECEF conversions in extended precision.
//
// Domain of every function of the library: finite numbers, |latitude| <= 90
// degrees, a semi-major axis a > 0 and a flattening 0 <= f < 1. Outside it
// the text functions answer their failure text ("0", or the empty text where
// that is the function's only failure) rather than a number.
#pragma once

#include <cmath>
#include <optional>

namespace geodetic {

struct Ellipsoid {
  long double a; // semi-major axis (m)
  long double f; // flattening
  long double e2() const { return f * (2 - f); }
  long double b() const { return a * (1 - f); }
};

struct GeodeticPoint {
  long double latitude;  // degrees
  long double longitude; // degrees
  long double height;    // metres above the ellipsoid
};

struct EcefPoint {
  long double x, y, z; // metres
};

inline bool isValid(const Ellipsoid &e) {
  return std::isfinite(e.a) && std::isfinite(e.f) && e.a > 0 && e.f >= 0 && e.f < 1;
}
inline bool isValidLatitude(long double degrees) {
  return std::fabs(degrees) <= 90; // also false for NaN
}

inline bool isFinite(const GeodeticPoint &p) {
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::isfinite(p.height);
}
inline bool isFinite(const EcefPoint &p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The point must lie in the domain (isValidLatitude, finite, isValid
// ellipsoid); the caller checks.
EcefPoint geodeticToEcef(const GeodeticPoint &point, const Ellipsoid &ellipsoid);

// Iterates the latitude until two successive values differ by at most 1e-12
// (bounded). The height is then p cos(lat) + Z sin(lat) - a sqrt(1 - e2
// sin^2(lat)), which stays accurate to the micrometre up to the poles (the
// textbook p / cos(lat) - N loses decimetres there). std::nullopt when the
// latitude comes out as exactly pi/2 of the library's pi (the text functions
// answer that with the empty text), for a point or ellipsoid outside the
// domain, and when the steps leave no finite number (a flattening next to 1,
// an axis next to the largest number). Points on the polar axis give
// latitude +-90 and height |Z| - b.
std::optional<GeodeticPoint> ecefToGeodetic(const EcefPoint &point, const Ellipsoid &ellipsoid);

} // namespace geodetic
