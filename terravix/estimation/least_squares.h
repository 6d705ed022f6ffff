// Equal-weight least squares through the normal equations, with a guard
// against normal matrices that have no trustworthy inverse.
#pragma once

#include <stdexcept>
#include <vector>

namespace terravix::estimation {

// The normal matrix is singular or so nearly singular that its inverse would
// be noise: collinear or coincident points, or too few of them.
class SingularSystemError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A column is accepted only when the part of it that the columns before it
// cannot explain keeps at least this share of its squared length (the
// elimination pivot over the original diagonal element). 1e-10 is an angle
// of 1e-5 rad between a column and the span of the others: far beyond the
// rounding of extended precision, yet only met by a network that is
// degenerate for every practical purpose.
inline constexpr long double kMinimumPivotShare = 1e-10L;

struct LeastSquaresSolution {
  std::vector<long double> parameters;    // u values
  std::vector<long double> residuals;     // A x - l, m values (computed minus observed)
  std::vector<long double> inverseNormal; // N^-1, u x u row by row
};

// Solves A x = l (A m x u row by row, l m values) in the least-squares sense
// with unit weights. Throws SingularSystemError when N = A^T A fails the
// pivot test above, when the inversion meets a zero or non-finite pivot, or
// when any result is not finite.
LeastSquaresSolution solveLeastSquares(const std::vector<long double> &design, int observations,
                                       int unknowns, const std::vector<long double> &l);

// The diagonal of A N^-1 A^T: the cofactors of the adjusted observations.
std::vector<long double> adjustedCofactorDiagonal(const std::vector<long double> &design,
                                                  int observations, int unknowns,
                                                  const std::vector<long double> &inverseNormal);

} // namespace terravix::estimation
