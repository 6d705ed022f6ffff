/*
 * Prepares a seven-parameter transformation once, as a rotation, a scale, a shift and the inverse
 * of the scaled rotation, and then applies it to points in either direction. The constructor does
 * all trigonometry and the inversion; the two point methods only multiply and add. A failed
 * inversion is remembered rather than thrown, so the forward direction stays usable.
 */
#include "geodetic/helmert.h"

#include "geodetic/angles.h"
#include "geodetic/errors.h"
#include "geodetic/gauss_jordan.h"

#include <cmath>

namespace geodetic {

namespace {

// 3600 arc-seconds are one degree and give about 0.0174533.
long double arcSecondsToRadians(long double seconds) {
  return seconds / 3600 * kPi / 180;
}

} // namespace

Helmert::Helmert(const SevenParameters &p) : shift_{p.dx, p.dy, p.dz} {
  const long double rx = arcSecondsToRadians(p.rx);
  const long double ry = arcSecondsToRadians(p.ry);
  const long double rz = arcSecondsToRadians(p.rz);
  const long double cx = std::cos(rx), sx = std::sin(rx);
  const long double cy = std::cos(ry), sy = std::sin(ry);
  const long double cz = std::cos(rz), sz = std::sin(rz);
  // R3(rz) R2(ry) R1(rx), rotating the coordinate frame.
  const long double rotation[3][3] = {
      {cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz},
      {-cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz},
      {sy, -sx * cy, cx * cy},
  };
  // A difference of 2 ppm gives the factor 1.000002, and 0 gives 1.
  scale_ = 1 + p.scalePpm * 1e-6L;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      rotation_[i][j] = rotation[i][j];
      // The sweep overwrites its input, so it gets a scaled copy and rotation_ stays intact for
      // toWgs84.
      inverse_[i][j] = rotation[i][j] * scale_;
    }
  try {
    detail::sweepInvert(inverse_, 3);
  } catch (const SingularMatrixError &) {
    // inverse_ may now be half swept, so its elements mean nothing while this flag is false.
    invertible_ = false; // reported when the inverse is used
  }
}

EcefPoint Helmert::toWgs84(const EcefPoint &point) const {
  const long double in[3] = {point.x, point.y, point.z};
  long double out[3];
  for (int i = 0; i < 3; ++i)
    out[i] =
        (rotation_[i][0] * in[0] + rotation_[i][1] * in[1] + rotation_[i][2] * in[2]) * scale_ +
        shift_[i];
  return {out[0], out[1], out[2]};
}

EcefPoint Helmert::fromWgs84(const EcefPoint &point) const {
  if (!invertible_)
    throw SingularMatrixError("the seven parameters give a transformation without inverse");
  // The shift comes off before the matrix is applied, since toWgs84 added it last.
  const long double in[3] = {point.x - shift_[0], point.y - shift_[1], point.z - shift_[2]};
  long double out[3];
  for (int i = 0; i < 3; ++i) {
    long double sum = 0;
    for (int t = 0; t < 3; ++t)
      sum += inverse_[i][t] * in[t];
    out[i] = sum;
  }
  return {out[0], out[1], out[2]};
}

} // namespace geodetic
