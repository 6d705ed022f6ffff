// The projection's estimates: forward() and inverse() with the sines and
// cosines of sinCosEstimate, and bounds on their distance to the exact
// results.
//
// The estimate and the exact computation evaluate the same series on the
// same angles, so they differ by the roundings of each (bounded by the unit
// roundoff u = 2^-64, or 2^-53 for the parts done in double, times the sums
// of the magnitudes of the terms) and by the difference of their
// trigonometric values (at most kTrig) carried through the series. The
// inverse estimate runs the very steps of inverse() (tm_projection.cpp);
// the forward one evaluates its small corrections in double. The bounds
// below are those sums with generous factors; the tests check that the
// estimates stay well within them.
#include "geodetic/tm_projection.h"

#include "geodetic/angles.h"
#include "geodetic/sincos_estimate.h"

#include <cmath>

namespace geodetic {

namespace {

constexpr long double kUnit = 0x1p-64L;
constexpr long double kDoubleUnit = 0x1p-53L;
// Ours within kSinCosError of the exact sine and cosine, the C library's
// within two units in the last place (2^-63 below 1).
constexpr long double kTrig = kSinCosError + 0x1p-63L;
constexpr long double kDegreesPerRadian = 180 / static_cast<long double>(kPi);
// The estimates' domain: longitude differences (forward) and footpoint
// latitudes (inverse) in radians.
constexpr long double kMaxDeltaLambda = 0.6L;
constexpr long double kMaxForwardLatitude = 1.5L;
constexpr long double kMaxFootpoint = 1.5L;

} // namespace

TransverseMercator::ForwardBounds TransverseMercator::forwardBounds() const {
  // Each coefficient rounded up to double.
  const auto up = [](long double x) { return static_cast<double>(x * (1 + 0x1p-40L)); };
  const long double k0 = p_.scaleFactor, radius = 1.02L * k0 * a_;
  // The bounds below: easting 64 u (|FE| + radius dl) + 16 uDouble radius
  // dl^3; northing 64 u (|FN| + k0 (a (|phi| + 1) + |m0|) + radius dl^2) +
  // uDouble (32 k0 a (arc2 + arc4 + arc6) + 8 radius dl^4).
  ForwardBounds b{};
  b.easting0 = up(64 * kUnit * std::fabs(p_.falseEasting));
  b.easting1 = up(64 * kUnit * radius);
  b.easting3 = up(16 * kDoubleUnit * radius);
  b.northing0 = up(64 * kUnit * (std::fabs(p_.falseNorthing) + k0 * (a_ + std::fabs(m0_))) +
                   kDoubleUnit * 32 * k0 * a_ * (arc2_ + arc4_ + arc6_));
  b.northingPhi = up(64 * kUnit * k0 * a_);
  b.northing2 = up(64 * kUnit * radius);
  b.northing4 = up(8 * kDoubleUnit * radius);
  return b;
}

std::optional<GridEstimate> TransverseMercator::estimateForward(long double latitude,
                                                                long double longitude) const {
  if (!estimable_ || !std::isfinite(latitude) || !std::isfinite(longitude) ||
      !(std::fabs(latitude) <= 90))
    return std::nullopt;
  const ForwardAngles angles = forwardAngles(latitude, longitude);
  const long double phi = angles.phi, deltaLambda = angles.deltaLambda;
  const long double dl = std::fabs(deltaLambda);
  if (!(dl <= kMaxDeltaLambda) || !(std::fabs(phi) <= kMaxForwardLatitude)) return std::nullopt;
  const SinCos trig = sinCosEstimate(phi);
  const long double s = trig.sin, c = trig.cos;
  const long double k0 = p_.scaleFactor;

  // The leading terms in extended precision: k0 N A for the easting, k0 N
  // tan(phi) A^2 = k0 N sin cos dl^2 for the northing.
  const long double kN = k0 * (a_ / std::sqrt(1 - e2_ * s * s));
  const long double P = kN * (deltaLambda * c);
  const long double Q = kN * (s * c) * (deltaLambda * deltaLambda);
  // Their relative corrections, X for the easting and Y for the northing
  // (at most 0.07 and 0.1 within 0.6 rad), and the meridian arc's periodic
  // terms (at most 0.008 a), in double.
  const double sd = static_cast<double>(s), cd = static_cast<double>(c);
  const double dd = static_cast<double>(deltaLambda), e = ep2Double_;
  const double T = (sd * sd) / (cd * cd), C = e * cd * cd;
  const double A = dd * cd, A2 = A * A, A4 = A2 * A2;
  const double X =
      (1 - T + C) * A2 * (1.0 / 6) + (5 - 18 * T + T * T + 72 * C - 58 * e) * A4 * (1.0 / 120);
  const double Y = (5 - T + 9 * C + 4 * C * C) * A2 * (1.0 / 24) +
                   (61 - 58 * T + T * T + 600 * C - 330 * e) * A4 * (1.0 / 720);
  const double sin2 = 2 * sd * cd, cos2 = cd * cd - sd * sd;
  const double sin4 = 2 * sin2 * cos2, cos4 = cos2 * cos2 - sin2 * sin2;
  const double sin6 = sin4 * cos2 + cos4 * sin2;
  const double periodic = arc2Double_ * sin2 - arc4Double_ * sin4 + arc6Double_ * sin6;
  const long double arc = aArc0_ * phi - a_ * periodic;

  GridEstimate estimate{};
  estimate.point.easting = p_.falseEasting + (P + P * X);
  estimate.point.northing = p_.falseNorthing + (k0 * (arc - m0_) + (Q / 2 + Q * Y));

  // Both computations round at most 12 u of the easting's terms (k0 N
  // bounded by k0 a / sqrt(1 - e2) <= 1.02 k0 a, the series by 1.15 k0 N
  // dl), at most 5 u of the meridian arc a (arc0 phi + at most 0.008) and
  // at most 30 u of k0 N dl^2 in the northing's series. Sines and cosines
  // that differ by kTrig move the easting by at most 1.3 k0 N dl kTrig, the
  // northing by at most 0.01 k0 a kTrig + k0 N dl^2 kTrig. The corrections
  // in double, from sines and cosines rounded to double (by at most
  // uDouble absolutely): each of X and Y moves by at most 4 uDouble dl^2
  // (the sensitivities to sin and cos and the roundings, taken over the
  // sums of the magnitudes of their terms: T A^2 = sin^2 dl^2, T^2 A^4 =
  // sin^4 dl^4), so the easting by 4 uDouble k0 N dl^3 and the northing by
  // 2 uDouble k0 N dl^4; the periodic terms, with coefficients rounded to
  // double, by at most 8 uDouble (arc2 + arc4 + arc6). Each bound below
  // takes several times these sums.
  // Evaluated in double, with non-negative terms only: within 5 units of
  // double rounding of the formulas, which 1 + 2^-40 covers.
  const ForwardBounds &b = forwardBounds_;
  const double d = static_cast<double>(dl), d2 = d * d;
  estimate.eastingBound = (b.easting0 + d * (b.easting1 + d2 * b.easting3)) * (1 + 0x1p-40);
  estimate.northingBound = (b.northing0 + static_cast<double>(std::fabs(phi)) * b.northingPhi +
                            d2 * (b.northing2 + d2 * b.northing4)) *
                           (1 + 0x1p-40);
  return estimate;
}

std::optional<GeographicEstimate> TransverseMercator::estimateInverse(long double easting,
                                                                      long double northing) const {
  if (!estimable_ || !std::isfinite(easting) || !std::isfinite(northing)) return std::nullopt;
  const long double mu = rectifyingLatitude(northing);
  if (!(std::fabs(mu) <= kSinCosLimit)) return std::nullopt;
  // The multiples of mu from its sine and cosine: each within a few dozen
  // kTrig of the C library's sines, which the footpoint series scales by
  // at most 0.008.
  const SinCos m = sinCosEstimate(mu);
  const long double sin2 = 2 * m.sin * m.cos, cos2 = m.cos * m.cos - m.sin * m.sin;
  const long double sin4 = 2 * sin2 * cos2, cos4 = cos2 * cos2 - sin2 * sin2;
  const long double sin6 = sin4 * cos2 + cos4 * sin2, sin8 = 2 * sin4 * cos4;
  const long double phi1 = footpointLatitude(mu, sin2, sin4, sin6, sin8);
  if (!(std::fabs(phi1) <= kMaxFootpoint)) return std::nullopt;
  const SinCos f = sinCosEstimate(phi1);
  const long double tan = f.sin / f.cos;
  const long double w = 1 - e2_ * f.sin * f.sin;
  const auto point = inverseSeries(easting, phi1, {f.sin, f.cos, tan, w, w * std::sqrt(w)});
  if (!point) return std::nullopt;

  // The footpoints of the two computations differ by the roundings of the
  // sum (5 u of its magnitude each) and the scaled sines.
  const long double footError = 16 * kUnit * (std::fabs(mu) + 1);
  // A change of the footpoint's sine, cosine and tangent, as the change of
  // an angle: the footpoint's change and the trigonometric values' own
  // (the tangent's times cos^2).
  const long double change = footError + 4 * kTrig;
  // The series' magnitudes and their rates of change with T1.
  const long double c = std::fabs(f.cos), t = std::fabs(tan), T1 = tan * tan;
  const long double C1 = ep2_ * f.cos * f.cos;
  const long double N1 = a_ / std::sqrt(w), R1 = a_ * (1 - e2_) / (w * std::sqrt(w));
  const long double D = std::fabs((easting - p_.falseEasting) / (N1 * p_.scaleFactor));
  const long double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
  const long double P =
      D2 / 2 + (5 + 3 * T1 + 10 * C1 + 4 * C1 * C1 + 9 * ep2_) * D4 / 24 +
      (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 + 252 * ep2_ + 3 * C1 * C1) * D6 / 720;
  const long double PT = 3 * D4 / 24 + (90 + 90 * T1) * D6 / 720;
  const long double L = D + (1 + 2 * T1 + C1) * D3 / 6 +
                        (5 + 2 * C1 + 28 * T1 + 3 * C1 * C1 + 8 * ep2_ + 24 * T1 * T1) * D5 / 120;
  const long double LT = 2 * D3 / 6 + (28 + 48 * T1) * D5 / 120;
  // Latitude: phi1 - Q, Q = (N1 / R1) tan P. Each computation rounds Q by
  // at most 16 u of its magnitude, the powers w^1.5 differ by 6 u; d(tan
  // P)/dphi1 is at most (P + 2 T1 PT) / cos^2, N1 / R1 and D change by
  // parts in fifty per radian.
  const long double ratio = N1 / R1;
  const long double Q = ratio * t * P;
  const long double latitudeError = footError + 38 * kUnit * Q +
                                    change * (ratio * (P + 2 * T1 * PT) / (c * c) + 0.15L * Q) +
                                    2 * kUnit * std::fabs(phi1);
  // Longitude: lambda0 + L / cos. Each computation rounds L / cos by at
  // most 16 u of its magnitude; d(L / cos)/dphi1 is at most (2 LT tan /
  // cos^2 + L (tan + 0.05)) / cos.
  const long double lambda = std::fabs(lambda0_) + L / c;
  const long double longitudeError =
      34 * kUnit * lambda + change * (2 * LT * t / (c * c) + L * (1.1L * t + 0.05L)) / c;
  // Both turned into degrees with two roundings each.
  GeographicEstimate estimate{*point, 0, 0};
  estimate.latitudeBound =
      1.01L * kDegreesPerRadian * latitudeError + 4 * kUnit * std::fabs(point->latitude);
  estimate.longitudeBound = 1.01L * kDegreesPerRadian * (longitudeError + 4 * kUnit * lambda);
  // Near a pole the exact computation may answer no point; near the
  // antimeridian it may reduce its longitude the other way.
  if (!(std::fabs(point->latitude) + estimate.latitudeBound < 90) ||
      !(std::fabs(point->longitude) + estimate.longitudeBound < 180))
    return std::nullopt;
  return estimate;
}

} // namespace geodetic
