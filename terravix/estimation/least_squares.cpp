/*
 * Solves an overdetermined linear system by forming N = A^T A, testing it, inverting it and
 * multiplying back. Callers pass flat row-by-row vectors, which toMatrix copies into the matrices
 * the geodetic routines work on. The inverse that solveLeastSquares returns goes into
 * adjustedCofactorDiagonal together with the same design. A system that cannot be solved is
 * reported as SingularSystemError.
 */
#include "terravix/estimation/least_squares.h"

#include "geodetic/errors.h"
#include "geodetic/matrix.h"

#include <cmath>

namespace terravix::estimation {
namespace {

using geodetic::ScopedMatrix;

// Element (r, c) is read from values[r * cols + c], so the caller must supply at least rows * cols
// values.
geodetic::Matrix toMatrix(const std::vector<long double> &values, int rows, int cols) {
  geodetic::Matrix m = geodetic::MatrixNew(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      m[r][c] = values[static_cast<std::size_t>(r) * cols + c];
  return m;
}

// Runs the elimination the inversion will run, on a copy, and refuses a
// pivot that has lost (nearly) all of its diagonal element: the sweep itself
// only stops at an exact zero and would otherwise return noise as a result.
void requireWellConditioned(geodetic::Matrix n, int order) {
  std::vector<long double> work(static_cast<std::size_t>(order) * order);
  for (int r = 0; r < order; ++r)
    for (int c = 0; c < order; ++c)
      work[static_cast<std::size_t>(r) * order + c] = n[r][c];
  auto at = [&](int r, int c) -> long double & {
    return work[static_cast<std::size_t>(r) * order + c];
  };
  for (int i = 0; i < order; ++i) {
    const long double diagonal = n[i][i];
    const long double pivot = at(i, i);
    // Comparisons with NaN are false, so finiteness is tested separately. For N = [1 1; 1 1] the
    // first pivot is 1 and the second 1 - 1 * 1 = 0, which is below 1e-10 of the diagonal element
    // 1: two identical columns are refused.
    if (!std::isfinite(pivot) || !std::isfinite(diagonal) || diagonal <= 0 ||
        pivot <= kMinimumPivotShare * diagonal)
      throw SingularSystemError("the normal matrix is singular or nearly so");
    for (int r = i + 1; r < order; ++r) {
      // Taken before the inner loop, which starts at column i and overwrites at(r, i).
      const long double factor = at(r, i) / pivot;
      for (int c = i; c < order; ++c)
        at(r, c) -= factor * at(i, c);
    }
  }
}

void requireFinite(const std::vector<long double> &values) {
  for (long double v : values)
    if (!std::isfinite(v)) throw SingularSystemError("the solution is not finite");
}

} // namespace

LeastSquaresSolution solveLeastSquares(const std::vector<long double> &design, int observations,
                                       int unknowns, const std::vector<long double> &l) {
  if (observations < unknowns) throw SingularSystemError("fewer observations than unknowns");
  ScopedMatrix a(toMatrix(design, observations, unknowns), observations);
  ScopedMatrix obs(toMatrix(l, observations, 1), observations);
  ScopedMatrix at(geodetic::MatrixTranspose(a.get(), observations, unknowns), unknowns);
  // The weights are all one, so A^T P A is A^T A and the 2n x 2n identity
  // need not be built.
  ScopedMatrix n(
      geodetic::MatrixMultiply(at.get(), unknowns, observations, a.get(), observations, unknowns),
      unknowns);
  // Has to come before the inversion, which works in place: from there on `n` holds N^-1.
  requireWellConditioned(n.get(), unknowns);
  try {
    geodetic::MatrixInvert(n.get(), unknowns);
  } catch (const geodetic::SingularMatrixError &error) {
    // Translated so that callers meet one exception type for a singular system, whichever step
    // found it.
    throw SingularSystemError(error.what());
  }
  ScopedMatrix atl(
      geodetic::MatrixMultiply(at.get(), unknowns, observations, obs.get(), observations, 1),
      unknowns);
  // x = N^-1 A^T l. For a single column A = (1, 1) and l = (2, 4), N is 2, its inverse 0.5 and A^T
  // l is 6, so x = 3 and the residuals are 1 and -1.
  ScopedMatrix x(geodetic::MatrixMultiply(n.get(), unknowns, unknowns, atl.get(), unknowns, 1),
                 unknowns);
  ScopedMatrix ax(geodetic::MatrixMultiply(a.get(), observations, unknowns, x.get(), unknowns, 1),
                  observations);
  ScopedMatrix v(geodetic::MatrixSubtract(ax.get(), observations, 1, obs.get(), observations, 1),
                 observations);

  LeastSquaresSolution solution;
  for (int i = 0; i < unknowns; ++i)
    solution.parameters.push_back(x[i][0]);
  for (int i = 0; i < observations; ++i)
    solution.residuals.push_back(v[i][0]);
  for (int r = 0; r < unknowns; ++r)
    for (int c = 0; c < unknowns; ++c)
      solution.inverseNormal.push_back(n[r][c]);
  // Overflow yields infinity or NaN without raising an error, so the results are tested before
  // they are handed out.
  requireFinite(solution.parameters);
  requireFinite(solution.residuals);
  requireFinite(solution.inverseNormal);
  return solution;
}

std::vector<long double> adjustedCofactorDiagonal(const std::vector<long double> &design,
                                                  int observations, int unknowns,
                                                  const std::vector<long double> &inverseNormal) {
  std::vector<long double> diagonal(static_cast<std::size_t>(observations));
  for (int j = 0; j < observations; ++j) {
    const long double *row = design.data() + static_cast<std::size_t>(j) * unknowns;
    long double sum = 0;
    // The product a N^-1 a^T for one design row a, without building the whole m x m matrix. With A
    // = (1, 1) and N^-1 = 0.5 each observation gets 0.5.
    for (int r = 0; r < unknowns; ++r)
      for (int c = 0; c < unknowns; ++c)
        sum += row[r] * inverseNormal[static_cast<std::size_t>(r) * unknowns + c] * row[c];
    diagonal[static_cast<std::size_t>(j)] = sum;
  }
  return diagonal;
}

} // namespace terravix::estimation
