/*
 * Exercises the matrix functions, which work on bare pointers with separately passed sizes. Tables
 * written as nested lists become owned matrices through fromRows, go as bare pointers into the
 * function under test and are compared element by element by expectMatrix. Since a pointer does
 * not carry its size, a ScopedMatrix gets the row count along with each new matrix.
 */
#include "geodetic/errors.h"
#include "geodetic/matrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using namespace geodetic;

// A new matrix filled row by row from a table.
ScopedMatrix fromRows(std::initializer_list<std::initializer_list<long double>> rows) {
  const int r = static_cast<int>(rows.size());
  // The first row sets the width, so later rows must not be longer. An empty table has no first
  // row to ask and becomes 0 by 0.
  const int c = r ? static_cast<int>(rows.begin()->size()) : 0;
  ScopedMatrix m(MatrixNew(r, c), r);
  int i = 0;
  for (const auto &row : rows) {
    int j = 0;
    for (long double v : row)
      m[i][j++] = v;
    ++i;
  }
  return m;
}

// Only the elements listed in the table are read, so a larger matrix passes unnoticed. EXPECT_NEAR
// compares doubles: next to 0.6 a tolerance of 1e-18 admits only the same double, next to 0 it
// admits a residue of that size.
void expectMatrix(Matrix m, std::initializer_list<std::initializer_list<long double>> expected,
                  long double tolerance = 0) {
  int i = 0;
  for (const auto &row : expected) {
    int j = 0;
    for (long double v : row) {
      EXPECT_NEAR(m[i][j], v, tolerance) << "element " << i << "," << j;
      ++j;
    }
    ++i;
  }
}

TEST(MatrixNew, IsZeroFilledAndRejectsNegativeSizes) {
  ScopedMatrix m(MatrixNew(2, 3), 2);
  expectMatrix(m.get(), {{0, 0, 0}, {0, 0, 0}});
  EXPECT_THROW(MatrixNew(-1, 2), std::invalid_argument);
  MatrixFree(nullptr, 3); // freeing nothing is harmless
}

TEST(MatrixInvert, InvertsInPlaceWithTheClosedFormsOfSmallMatrices) {
  {
    // [[a, b], [c, d]]^-1 = [[d, -b], [-c, a]] / (ad - bc)
    auto m = fromRows({{4, 7}, {2, 6}});
    // The result is the argument itself, so m stays the sole owner. Here ad - bc = 24 - 14 = 10,
    // which gives 6/10 and -7/10 in the first row.
    EXPECT_EQ(MatrixInvert(m.get(), 2), m.get());
    expectMatrix(m.get(), {{0.6L, -0.7L}, {-0.2L, 0.4L}}, 1e-18L);
  }
  {
    auto m = fromRows({{8}});
    MatrixInvert(m.get(), 1);
    // 1/8 is a power of two and has no rounding, hence the exact comparison.
    EXPECT_EQ(m[0][0], 0.125L);
  }
  {
    // A normal-equation matrix of the estimations: symmetric, positive
    // definite; its inverse is known exactly.
    auto m = fromRows({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}});
    MatrixInvert(m.get(), 3);
    expectMatrix(m.get(), {{0.75L, 0.5L, 0.25L}, {0.5L, 1, 0.5L}, {0.25L, 0.5L, 0.75L}}, 1e-18L);
  }
}

TEST(MatrixInvert, ThrowsOnAZeroOrNonFinitePivotInsteadOfReturningNaN) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  auto zeroFirst = fromRows({{0, 1}, {1, 0}});     // invertible, but not without pivoting
  // Eliminating the first column leaves 4 - 2 * 2 = 0.
  auto singular = fromRows({{1, 2}, {2, 4}});      // second pivot becomes zero
  auto notANumber = fromRows({{1, 0}, {0, nan}});  // non-finite pivot
  auto overflowing = fromRows({{1, inf}, {1, 1}}); // infinity spreads into the pivot
  auto nanOffPivot = fromRows({{1, nan}, {0, 1}}); // NaN would reach the result
  for (Matrix m :
       {zeroFirst.get(), singular.get(), notANumber.get(), overflowing.get(), nanOffPivot.get()})
    EXPECT_THROW(MatrixInvert(m, 2), SingularMatrixError);
}

TEST(MatrixProducts, MultiplyAddSubtractTranspose) {
  auto a = fromRows({{1, 2, 3}, {4, 5, 6}});
  auto b = fromRows({{7, 8}, {9, 10}, {11, 12}});
  // A 2x3 times a 3x2 matrix has 2 rows, the count its owner needs; the first element is 1*7 + 2*9
  // + 3*11 = 58.
  ScopedMatrix product(MatrixMultiply(a.get(), 2, 3, b.get(), 3, 2), 2);
  expectMatrix(product.get(), {{58, 64}, {139, 154}});

  ScopedMatrix bt(MatrixTranspose(b.get(), 3, 2), 2);
  expectMatrix(bt.get(), {{7, 9, 11}, {8, 10, 12}});
  ScopedMatrix sum(MatrixAdd(a.get(), 2, 3, bt.get(), 2, 3), 2);
  expectMatrix(sum.get(), {{8, 11, 14}, {12, 15, 18}});
  ScopedMatrix difference(MatrixSubtract(a.get(), 2, 3, bt.get(), 2, 3), 2);
  expectMatrix(difference.get(), {{-6, -7, -8}, {-4, -5, -6}});
  // The operands are unchanged.
  expectMatrix(a.get(), {{1, 2, 3}, {4, 5, 6}});
  expectMatrix(b.get(), {{7, 8}, {9, 10}, {11, 12}});

  // A times its inverse is the identity.
  auto m = fromRows({{3, 1, 2}, {1, 4, 1}, {2, 1, 5}});
  // A second copy, because the inversion overwrites its argument and the product needs both.
  auto inverse = fromRows({{3, 1, 2}, {1, 4, 1}, {2, 1, 5}});
  MatrixInvert(inverse.get(), 3);
  ScopedMatrix identity(MatrixMultiply(m.get(), 3, 3, inverse.get(), 3, 3), 3);
  expectMatrix(identity.get(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1e-18L);
}

TEST(MatrixProducts, RejectMismatchedDimensionsInsteadOfReadingOutOfBounds) {
  auto a = fromRows({{1, 2, 3}, {4, 5, 6}});
  auto b = fromRows({{1, 2}, {3, 4}});
  EXPECT_THROW(MatrixMultiply(a.get(), 2, 3, b.get(), 2, 2), std::invalid_argument);
  EXPECT_THROW(MatrixAdd(a.get(), 2, 3, b.get(), 2, 2), std::invalid_argument);
  EXPECT_THROW(MatrixSubtract(a.get(), 2, 3, b.get(), 2, 2), std::invalid_argument);
  // The sizes agree here, so the null operand alone must cause the exception.
  EXPECT_THROW(MatrixAdd(a.get(), 2, 3, nullptr, 2, 3), std::invalid_argument);
  EXPECT_THROW(MatrixTranspose(a.get(), -2, 3), std::invalid_argument);
}

} // namespace
