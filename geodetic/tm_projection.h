// Transverse Mercator projection by the USGS power series, numeric core: the
// constants of one ellipsoid and parameter set are computed once.
#pragma once

#include "geodetic/coordinates.h"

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

  GridPoint forward(long double latitude, long double longitude) const;
  GeographicPoint inverse(long double easting, long double northing) const;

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
