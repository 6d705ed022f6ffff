/*
 * Creates, frees and combines matrices held as tables of separately allocated rows. Operations
 * check dimensions before they allocate or write, and throw std::invalid_argument on a mismatch.
 * Sums, differences, products and transposes go into a fresh matrix from MatrixNew, whereas
 * inversion overwrites its argument.
 */
#include "geodetic/matrix.h"

#include "geodetic/gauss_jordan.h"

#include <stdexcept>
#include <string>

namespace geodetic {

namespace {

// Only the table pointer is tested, not the row pointers in it. A null table passes when rows is
// 0, as no row is then read.
void requireDimensions(Matrix m, int rows, int cols, const char *what) {
  if (rows < 0 || cols < 0)
    throw std::invalid_argument(std::string(what) + ": negative matrix dimension");
  if (m == nullptr && rows > 0)
    throw std::invalid_argument(std::string(what) + ": no matrix given");
}

template <typename Op>
Matrix elementWise(Matrix a, int ra, int ca, Matrix b, int rb, int cb, Op op, const char *what) {
  requireDimensions(a, ra, ca, what);
  requireDimensions(b, rb, cb, what);
  if (ra != rb || ca != cb)
    throw std::invalid_argument(std::string(what) + ": matrices of different sizes");
  Matrix c = MatrixNew(ra, ca);
  for (int i = 0; i < ra; ++i)
    for (int j = 0; j < ca; ++j)
      c[i][j] = op(a[i][j], b[i][j]);
  return c;
}

} // namespace

Matrix MatrixNew(int rows, int cols) {
  if (rows < 0 || cols < 0) throw std::invalid_argument("MatrixNew: negative matrix dimension");
  // The parentheses set the row pointers to null, so the guard can delete rows not yet allocated
  // without harm.
  Matrix m = new long double *[rows]();
  ScopedMatrix guard(m, rows); // frees the rows made so far if one allocation fails
  for (int i = 0; i < rows; ++i)
    m[i] = new long double[cols]();
  // Releasing the guard on success keeps its destructor from freeing the matrix being returned.
  return guard.release();
}

void MatrixFree(Matrix m, int rows) {
  if (m == nullptr) return;
  // The row count must match the one at creation: a smaller one leaks rows, a larger one reads
  // past the table.
  for (int i = 0; i < rows; ++i)
    delete[] m[i];
  delete[] m;
}

Matrix MatrixInvert(Matrix a, int n) {
  requireDimensions(a, n, n, "MatrixInvert");
  detail::sweepInvert(a, n);
  // This is the caller's own pointer, not a copy, so it must be freed only once.
  return a;
}

Matrix MatrixMultiply(Matrix a, int ra, int ca, Matrix b, int rb, int cb) {
  requireDimensions(a, ra, ca, "MatrixMultiply");
  requireDimensions(b, rb, cb, "MatrixMultiply");
  if (ca != rb) throw std::invalid_argument("MatrixMultiply: inner dimensions differ");
  Matrix c = MatrixNew(ra, cb);
  for (int i = 0; i < ra; ++i)
    for (int j = 0; j < cb; ++j) {
      // With an inner dimension of 0 the loop adds nothing and the element is 0.
      long double sum = 0;
      for (int t = 0; t < rb; ++t)
        sum += a[i][t] * b[t][j];
      c[i][j] = sum;
    }
  return c;
}

Matrix MatrixAdd(Matrix a, int ra, int ca, Matrix b, int rb, int cb) {
  return elementWise(
      a, ra, ca, b, rb, cb, [](long double x, long double y) { return x + y; }, "MatrixAdd");
}

Matrix MatrixSubtract(Matrix a, int ra, int ca, Matrix b, int rb, int cb) {
  return elementWise(
      a, ra, ca, b, rb, cb, [](long double x, long double y) { return x - y; }, "MatrixSubtract");
}

Matrix MatrixTranspose(Matrix a, int r, int c) {
  requireDimensions(a, r, c, "MatrixTranspose");
  // The result has c rows, so c is the count to pass to MatrixFree.
  Matrix t = MatrixNew(c, r);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j)
      t[j][i] = a[i][j];
  return t;
}

} // namespace geodetic
