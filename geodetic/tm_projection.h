// Transverse Mercator projection by the USGS power series (Snyder's, to
// e^6), numeric core: the constants of one ellipsoid and parameter set are
// computed once.
//
// Accuracy: the series agrees with the exact projection to about 1 to 2 mm
// within 3 degrees of the central meridian (forward and inverse part by up to
// 0.7 mm there); it grows quickly beyond, as the series' own error. The
// meridian arc series loses about a millimetre over 100 degrees of latitude.
//
// Domain: finite numbers, an ellipsoid with a > 0 and 0 <= f < 1, k0 > 0, a
// reference latitude and point latitudes within +-90 degrees (readers of the
// parameter texts and the text functions check it). Longitudes are any
// finite value: the difference to the central meridian is taken the short
// way round, in (-180, 180].
#pragma once

#include "geodetic/coordinates.h"

#include <optional>

namespace geodetic {

struct TMParameters {
  long double centralMeridian;   // degrees
  long double referenceLatitude; // degrees
  long double scaleFactor;
  long double falseEasting;  // m
  long double falseNorthing; // m
};

struct GridPoint {
  long double easting;  // m
  long double northing; // m
};

struct GeographicPoint {
  long double latitude;  // degrees
  long double longitude; // degrees
};

class TransverseMercator {
public:
  TransverseMercator(const Ellipsoid &ellipsoid, const TMParameters &parameters);

  // A point of latitude within +-90 degrees.
  GridPoint forward(long double latitude, long double longitude) const;
  // Longitude in (-180, 180]; std::nullopt when the grid point lies beyond a
  // pole (the series gives a latitude past +-90) or no finite answer comes
  // out.
  std::optional<GeographicPoint> inverse(long double easting, long double northing) const;

  // The meridian arc from the equator to `latitude` (radians), in metres.
  long double meridianArc(long double latitude) const;

private:
  long double meridianArc(long double latitude, long double sinLatitude,
                          long double cosLatitude) const;

  TMParameters p_;
  long double a_, e2_, ep2_;
  long double arc0_, arc2_, arc4_, arc6_;     // meridian arc series coefficients
  long double m0_;                            // meridian arc at the reference latitude
  long double lambda0_;                       // central meridian in radians
  long double foot2_, foot4_, foot6_, foot8_; // footpoint latitude series
};

} // namespace geodetic
