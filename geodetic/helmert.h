// Seven-parameter transformation between a datum's Cartesian frame and
// WGS-84 (coordinate-frame rotation convention), numeric core.
#pragma once

#include "geodetic/coordinates.h"

namespace geodetic {

struct SevenParameters {
  long double scalePpm;   // scale difference (ppm)
  long double rx, ry, rz; // rotations (arc-seconds)
  long double dx, dy, dz; // shifts (m)
};

// The rotation matrix, its scaled inverse and the shifts of one datum,
// computed once and applied to many points.
class Helmert {
public:
  explicit Helmert(const SevenParameters &parameters);

  // Datum frame to WGS-84: s R X + T.
  EcefPoint toWgs84(const EcefPoint &point) const;
  // WGS-84 to the datum frame: (s R)^-1 (X - T). Throws SingularMatrixError
  // when s R has no inverse (a scale of -1e6 ppm).
  EcefPoint fromWgs84(const EcefPoint &point) const;

  // The pieces, for a caller that applies them at another precision:
  // toWgs84 is rotation * X * scale + shift, fromWgs84 inverse * (X - shift).
  long double rotation(int row, int column) const { return rotation_[row][column]; }
  long double scale() const { return scale_; }
  long double inverse(int row, int column) const { return inverse_[row][column]; }
  long double shift(int axis) const { return shift_[axis]; }
  bool invertible() const { return invertible_; }

private:
  long double rotation_[3][3];
  long double scale_;
  long double inverse_[3][3]; // of the scaled rotation
  bool invertible_ = true;
  long double shift_[3];
};

} // namespace geodetic
