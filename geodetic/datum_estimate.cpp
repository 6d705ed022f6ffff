#include "geodetic/datum_estimate.h"

#include "geodetic/angles.h"

#include <cmath>

namespace geodetic {

namespace {

constexpr double kUnit = 0x1p-53; // unit roundoff of double
constexpr double kRadians = static_cast<double>(kPi / 180);
constexpr double kDegrees = static_cast<double>(180 / kPi);
// The exact iteration's stopping threshold and its bound on rounds.
constexpr double kTolerance = 1e-12;
constexpr int kMaxRounds = 30;

// The tangent of the change of latitude between two rounds, from their
// tangents (of one sign), without an arctangent per round. Near the
// stopping threshold of 1e-12 the tangent and the angle differ by a part in
// 1e24, far below the decision's margin; far from it only the side counts.
double latitudeChange(double t, double tPrevious) {
  return std::fabs(t - tPrevious) / (1 + t * tPrevious);
}

} // namespace

DatumEstimator::DatumEstimator(const Ellipsoid &first, const Helmert &firstToWgs84,
                               const Ellipsoid &second, const Helmert &secondToWgs84)
    : a1_(static_cast<double>(first.a)), e2First_(static_cast<double>(first.e2())),
      a2_(static_cast<double>(second.a)), e2Second_(static_cast<double>(second.e2())) {
  // The error analysis below holds for Earth-like ellipsoids only.
  usable_ = first.f >= 0 && first.f <= 0.005L && second.f >= 0 && second.f <= 0.005L &&
            secondToWgs84.invertible();
  transformMagnitude_ = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      rotation_[i][j] = static_cast<double>(firstToWgs84.rotation(i, j) * firstToWgs84.scale());
      inverse_[i][j] = static_cast<double>(secondToWgs84.inverse(i, j));
      if (!std::isfinite(rotation_[i][j]) || !std::isfinite(inverse_[i][j]) ||
          std::fabs(rotation_[i][j]) > 2 || std::fabs(inverse_[i][j]) > 2)
        usable_ = false;
    }
    shift1_[i] = static_cast<double>(firstToWgs84.shift(i));
    shift2_[i] = static_cast<double>(secondToWgs84.shift(i));
    transformMagnitude_ += std::fabs(shift1_[i]) + std::fabs(shift2_[i]);
  }
  if (!(transformMagnitude_ < 1e7)) usable_ = false;
}

std::optional<GeodeticEstimate> DatumEstimator::firstToSecond(const GeodeticPoint &point) const {
  if (!usable_) return std::nullopt;
  const double latitude = static_cast<double>(point.latitude);
  const double longitude = static_cast<double>(point.longitude);
  const double height = static_cast<double>(point.height);
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 720 && std::fabs(height) < 1e8))
    return std::nullopt;

  // Geodetic to ECEF on the first ellipsoid.
  double sinPhi, cosPhi, sinLambda, cosLambda;
  sincos(latitude * kRadians, &sinPhi, &cosPhi);
  sincos(longitude * kRadians, &sinLambda, &cosLambda);
  const double n1 = a1_ / std::sqrt(1 - e2First_ * sinPhi * sinPhi);
  const double in[3] = {(n1 + height) * cosPhi * cosLambda, (n1 + height) * cosPhi * sinLambda,
                        ((1 - e2First_) * n1 + height) * sinPhi};
  // To WGS-84 and on to the second datum.
  double wgs[3];
  for (int i = 0; i < 3; ++i)
    wgs[i] = rotation_[i][0] * in[0] + rotation_[i][1] * in[1] + rotation_[i][2] * in[2] +
             shift1_[i] - shift2_[i];
  const double x = inverse_[0][0] * wgs[0] + inverse_[0][1] * wgs[1] + inverse_[0][2] * wgs[2];
  const double y = inverse_[1][0] * wgs[0] + inverse_[1][1] * wgs[1] + inverse_[1][2] * wgs[2];
  const double z = inverse_[2][0] * wgs[0] + inverse_[2][1] * wgs[1] + inverse_[2][2] * wgs[2];
  // Each coordinate lies within this of the exact one: a few dozen
  // roundings of numbers no larger than the point's distance plus the
  // shifts (the conversions of the inputs, sines, matrices included).
  const double ecefBound = 64 * kUnit * (n1 + std::fabs(height) + transformMagnitude_);

  // ECEF to geodetic on the second ellipsoid: the latitude iteration of the
  // exact computation, round by round, on the tangent of the latitude. With
  // h = p / cos(lat) - N inside the rounds, e2 N / (N + h) is
  // e2 a / (p sqrt(1 + (1 - e2) t^2)).
  const double p = std::sqrt(x * x + y * y);
  const double r = std::sqrt(p * p + z * z);
  // Away from the centre the rounds contract by at most 2 e2, so errors do
  // not grow from round to round; near the polar axis the latitude nears
  // pi/2, where the exact computation answers nothing.
  if (!(r > 0.5 * a2_ && r < 1e9 && p > 1e-6 * r)) return std::nullopt;
  const double e2 = e2Second_;
  const double angleError = 4 * ecefBound / r + 32 * kUnit;
  const double changeMargin = 2 * angleError;
  const double zOverP = z / p;
  double t = zOverP / (1 - e2); // the first round: N / (N + h) = 1 at h = 0
  double change = std::fabs(t); // from latitude 0
  for (int round = 1;; ++round) {
    if (change <= kTolerance - changeMargin) break; // the exact iteration stops too
    if (change < kTolerance + changeMargin || round == kMaxRounds) return std::nullopt;
    const double previous = t;
    t = zOverP / (1 - e2 * a2_ / (p * std::sqrt(1 + (1 - e2) * t * t)));
    change = latitudeChange(t, previous);
  }

  const double phi = std::atan(t);
  const double cos = 1 / std::sqrt(1 + t * t), sin = t * cos;
  GeodeticEstimate estimate{};
  estimate.point.latitude = phi * kDegrees;
  estimate.latitudeBound = kDegrees * angleError + 90 * 8 * kUnit;
  // The exact height is the same expression at the exact latitude; it is
  // stationary in the latitude, so only the rounding and the position count.
  estimate.point.height = p * cos + z * sin - a2_ * std::sqrt(1 - e2 * sin * sin);
  estimate.heightBound = 4 * ecefBound + 32 * kUnit * (p + std::fabs(z) + a2_) + 1e-12;
  // The longitude as the exact computation takes it: +-90 on x = 0 and 180
  // for y = 0 west of the meridian; near those the sign of an exact zero
  // decides, so the estimate steps aside.
  if (std::fabs(x) <= 2 * ecefBound || (x < 0 && std::fabs(y) <= 2 * ecefBound))
    return std::nullopt;
  estimate.point.longitude = std::atan2(y, x) * kDegrees;
  estimate.longitudeBound = kDegrees * (4 * ecefBound / p + 16 * kUnit) + 180 * 8 * kUnit;
  return estimate;
}

} // namespace geodetic
