// Numeric core beneath the text functions: ellipsoids, points and the
// geodetic <-> ECEF conversions in extended precision.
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

inline bool isFinite(const GeodeticPoint &p) {
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::isfinite(p.height);
}
inline bool isFinite(const EcefPoint &p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

EcefPoint geodeticToEcef(const GeodeticPoint &point, const Ellipsoid &ellipsoid);

// Iterates the latitude until two successive values differ by at most 1e-12
// (bounded). std::nullopt when the latitude comes out as exactly pi/2 of the
// library's pi (the text functions answer that with the empty text). Points
// on the polar axis give latitude +-90 and height |Z| - b.
std::optional<GeodeticPoint> ecefToGeodetic(const EcefPoint &point, const Ellipsoid &ellipsoid);

} // namespace geodetic
