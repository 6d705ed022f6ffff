// Errors the geodetic library raises instead of answering with a wrong number.
#pragma once

#include <stdexcept>

namespace geodetic {

// MatrixInvert met a zero or non-finite pivot: the matrix has no inverse that
// the sweep without pivoting can find. The matrix is left partly swept.
class SingularMatrixError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An iteration did not settle within its bound of rounds (VincentyDistance on
// nearly antipodal points).
class ConvergenceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace geodetic
