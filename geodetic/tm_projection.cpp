#include "geodetic/tm_projection.h"

#include "geodetic/angles.h"

#include <cmath>

namespace geodetic {

namespace {

long double radians(long double degrees) {
  return degrees * kPi / 180;
}
long double degrees(long double radians) {
  return radians * 180 / kPi;
}

} // namespace

TransverseMercator::TransverseMercator(const Ellipsoid &ellipsoid, const TMParameters &parameters)
    : p_(parameters), a_(ellipsoid.a), e2_(ellipsoid.e2()) {
  const long double e4 = e2_ * e2_, e6 = e4 * e2_;
  ep2_ = e2_ / (1 - e2_);
  arc0_ = 1 - e2_ / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  arc2_ = 3 * e2_ / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  arc4_ = 15 * e4 / 256 + 45 * e6 / 1024;
  arc6_ = 35 * e6 / 3072;
  m0_ = meridianArc(radians(p_.referenceLatitude));
  lambda0_ = radians(p_.centralMeridian);
  const long double root = std::sqrt(1 - e2_);
  const long double e1 = (1 - root) / (1 + root);
  const long double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  foot2_ = 3 * e1 / 2 - 27 * e1_3 / 32;
  foot4_ = 21 * e1_2 / 16 - 55 * e1_4 / 32;
  foot6_ = 151 * e1_3 / 96;
  foot8_ = 1097 * e1_4 / 512;
  aArc0_ = a_ * arc0_;
  ep2Double_ = static_cast<double>(ep2_);
  arc2Double_ = static_cast<double>(arc2_);
  arc4Double_ = static_cast<double>(arc4_);
  arc6Double_ = static_cast<double>(arc6_);
  // The estimates' error analysis holds for Earth-like ellipsoids and
  // scale factors.
  estimable_ = a_ > 0 && a_ < 1e12L && e2_ >= 0 && e2_ <= 0.02L && p_.scaleFactor >= 1e-3L &&
               p_.scaleFactor <= 1e3L && std::isfinite(p_.falseEasting) &&
               std::isfinite(p_.falseNorthing) && std::isfinite(m0_) && std::isfinite(lambda0_);
  forwardBounds_ = forwardBounds();
}

long double TransverseMercator::meridianArc(long double phi) const {
  return meridianArc(phi, std::sin(phi), std::cos(phi));
}

long double TransverseMercator::meridianArc(long double phi, long double sinPhi,
                                            long double cosPhi) const {
  // sin 2phi, sin 4phi and sin 6phi by the double-angle identities: no
  // further sine (and no argument reduction) per point.
  const long double sin2 = 2 * sinPhi * cosPhi, cos2 = cosPhi * cosPhi - sinPhi * sinPhi;
  const long double sin4 = 2 * sin2 * cos2, cos4 = cos2 * cos2 - sin2 * sin2;
  const long double sin6 = sin4 * cos2 + cos4 * sin2;
  return a_ * (arc0_ * phi - arc2_ * sin2 + arc4_ * sin4 - arc6_ * sin6);
}

// The longitude difference is shared with the forward estimate, and the
// steps of inverse() with the inverse estimate, which differs only in the
// sines, cosines and powers it passes: the same sequence of roundings.

TransverseMercator::ForwardAngles TransverseMercator::forwardAngles(long double latitude,
                                                                    long double longitude) const {
  // The longitude difference on the nearer side of the central meridian:
  // across the antimeridian it is the short way round. Each longitude is
  // reduced before the subtraction, which would round away the smaller one
  // next to a longitude of many turns.
  const long double difference = longitude - p_.centralMeridian;
  const long double deltaLambda =
      difference > -180 && difference <= 180
          ? radians(longitude) - lambda0_
          : radians(ReducedLongitude(ReducedLongitude(longitude) -
                                     ReducedLongitude(p_.centralMeridian)));
  return {radians(latitude), deltaLambda};
}

GridPoint TransverseMercator::forwardSeries(const ForwardAngles &angles, long double sinPhi,
                                            long double cosPhi) const {
  const long double phi = angles.phi, deltaLambda = angles.deltaLambda;
  const long double tanPhi = sinPhi / cosPhi;
  const long double T = tanPhi * tanPhi;
  const long double C = ep2_ * cosPhi * cosPhi;
  const long double A = deltaLambda * cosPhi;
  const long double N = a_ / std::sqrt(1 - e2_ * sinPhi * sinPhi);
  const long double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
  const long double k0 = p_.scaleFactor;
  const long double easting =
      p_.falseEasting +
      k0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2_) * A5 / 120);
  const long double northing =
      p_.falseNorthing + k0 * (meridianArc(phi, sinPhi, cosPhi) - m0_ +
                               N * tanPhi *
                                   (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                                    (61 - 58 * T + T * T + 600 * C - 330 * ep2_) * A6 / 720));
  return {easting, northing};
}

GridPoint TransverseMercator::forward(long double latitude, long double longitude) const {
  const ForwardAngles angles = forwardAngles(latitude, longitude);
  return forwardSeries(angles, std::sin(angles.phi), std::cos(angles.phi));
}

long double TransverseMercator::rectifyingLatitude(long double northing) const {
  const long double M = m0_ + (northing - p_.falseNorthing) / p_.scaleFactor;
  return M / (a_ * arc0_);
}

long double TransverseMercator::footpointLatitude(long double mu, long double sin2mu,
                                                  long double sin4mu, long double sin6mu,
                                                  long double sin8mu) const {
  return mu + foot2_ * sin2mu + foot4_ * sin4mu + foot6_ * sin6mu + foot8_ * sin8mu;
}

std::optional<GeographicPoint> TransverseMercator::inverseSeries(long double easting,
                                                                 long double phi1,
                                                                 const InverseTerms &terms) const {
  const long double k0 = p_.scaleFactor;
  const long double cosPhi1 = terms.cos, tanPhi1 = terms.tan;
  const long double C1 = ep2_ * cosPhi1 * cosPhi1;
  const long double T1 = tanPhi1 * tanPhi1;
  const long double N1 = a_ / std::sqrt(terms.w);
  const long double R1 = a_ * (1 - e2_) / terms.wPower;
  const long double D = (easting - p_.falseEasting) / (N1 * k0);
  const long double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
  const long double phi =
      phi1 - (N1 * tanPhi1 / R1) *
                 (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * ep2_) * D4 / 24 +
                  (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * ep2_ - 3 * C1 * C1) * D6 / 720);
  const long double deltaLambda =
      (D - (1 + 2 * T1 + C1) * D3 / 6 +
       (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * ep2_ + 24 * T1 * T1) * D5 / 120) /
      cosPhi1;
  const long double lambda = lambda0_ + deltaLambda;
  const long double latitude = degrees(phi);
  // Beyond a pole the series answers latitudes past 90 degrees: no point of
  // the ellipsoid lies there.
  if (!isValidLatitude(latitude) || !std::isfinite(lambda)) return std::nullopt;
  // A central meridian of many turns would round the difference away in the
  // sum: it is reduced before the difference is added.
  const long double cm = p_.centralMeridian;
  return GeographicPoint{latitude, cm > -180 && cm <= 180 ? ReducedLongitude(degrees(lambda))
                                                          : ReducedLongitude(ReducedLongitude(cm) +
                                                                             degrees(deltaLambda))};
}

std::optional<GeographicPoint> TransverseMercator::inverse(long double easting,
                                                           long double northing) const {
  const long double mu = rectifyingLatitude(northing);
  const long double phi1 =
      footpointLatitude(mu, std::sin(2 * mu), std::sin(4 * mu), std::sin(6 * mu), std::sin(8 * mu));
  const long double sinPhi1 = std::sin(phi1);
  const long double w = 1 - e2_ * sinPhi1 * sinPhi1;
  return inverseSeries(easting, phi1,
                       {sinPhi1, std::cos(phi1), std::tan(phi1), w, std::pow(w, 1.5L)});
}

} // namespace geodetic
