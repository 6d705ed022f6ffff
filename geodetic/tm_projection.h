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

// A result computed with faster sines and cosines (sinCosEstimate), and how
// far the exact result can lie from it.
struct GridEstimate {
  GridPoint point;
  long double eastingBound, northingBound; // m
};
struct GeographicEstimate {
  GeographicPoint point;
  long double latitudeBound, longitudeBound; // degrees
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

  // Faster computations of the same series with a bound on the distance to
  // forward()'s and inverse()'s results. Written texts that every value
  // within the bounds shares are those of the exact results. Both take
  // their sines and cosines from sinCosEstimate (and the inverse its
  // tangent and power from them); the forward estimate also computes the
  // small corrections of its series (and of the meridian arc) in double
  // precision, its leading terms in extended. std::nullopt where no bound
  // is known: a flattening above 0.01, a scale factor outside 0.001 to
  // 1000, a longitude difference beyond 0.6 rad or a latitude beyond 1.5
  // rad (forward), a footpoint beyond 1.5 rad (inverse), and where the
  // exact inverse may answer no point or reduce its longitude.
  std::optional<GridEstimate> estimateForward(long double latitude, long double longitude) const;
  std::optional<GeographicEstimate> estimateInverse(long double easting,
                                                    long double northing) const;

  // The meridian arc from the equator to `latitude` (radians), in metres.
  long double meridianArc(long double latitude) const;

private:
  struct ForwardAngles {
    long double phi, deltaLambda; // radians
  };
  ForwardAngles forwardAngles(long double latitude, long double longitude) const;
  GridPoint forwardSeries(const ForwardAngles &angles, long double sinPhi,
                          long double cosPhi) const;
  long double rectifyingLatitude(long double northing) const;
  long double footpointLatitude(long double mu, long double sin2mu, long double sin4mu,
                                long double sin6mu, long double sin8mu) const;
  // The footpoint latitude's sine, cosine and tangent, w = 1 - e2 sin^2 and
  // w^1.5.
  struct InverseTerms {
    long double sin, cos, tan, w, wPower;
  };
  std::optional<GeographicPoint> inverseSeries(long double easting, long double phi1,
                                               const InverseTerms &terms) const;
  long double meridianArc(long double latitude, long double sinLatitude,
                          long double cosLatitude) const;

  TMParameters p_;
  long double a_, e2_, ep2_;
  long double arc0_, arc2_, arc4_, arc6_;     // meridian arc series coefficients
  long double m0_;                            // meridian arc at the reference latitude
  long double lambda0_;                       // central meridian in radians
  long double foot2_, foot4_, foot6_, foot8_; // footpoint latitude series
  bool estimable_;                            // the estimates' bounds hold
  // The forward estimate's constants: a arc0 in extended precision, the
  // corrections' in double.
  long double aArc0_;
  double ep2Double_, arc2Double_, arc4Double_, arc6Double_;
  // The coefficients of the forward estimate's bounds in the longitude
  // difference dl and the latitude phi (radians).
  struct ForwardBounds {
    double easting0, easting1, easting3;                 // 1, dl, dl^3
    double northing0, northingPhi, northing2, northing4; // 1, |phi|, dl^2, dl^4
  };
  ForwardBounds forwardBounds() const;
  ForwardBounds forwardBounds_;
};

} // namespace geodetic
