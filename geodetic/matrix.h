// Extended-precision matrices as tables of row pointers.
//
// The dimensions are not stored with a matrix; every function takes them.
// Every matrix a function returns is new and owned by the caller, who frees
// it with MatrixFree and the row count it was created with (or hands it to a
// ScopedMatrix).
#pragma once

namespace geodetic {

using Matrix = long double **;

// A new rows x cols matrix of zeros. Throws std::invalid_argument for a
// negative dimension; allocation failure propagates as std::bad_alloc.
Matrix MatrixNew(int rows, int cols);

// Frees each row, then the table. A null matrix is ignored.
void MatrixFree(Matrix m, int rows);

// Inverts the n x n matrix in place (Gauss-Jordan sweep without pivoting) and
// returns it. Throws SingularMatrixError on a zero or non-finite pivot or a
// non-finite result.
Matrix MatrixInvert(Matrix a, int n);

// A (ra x ca) times B (rb x cb): a new ra x cb matrix. The inner dimensions
// must agree (ca == rb), otherwise std::invalid_argument.
Matrix MatrixMultiply(Matrix a, int ra, int ca, Matrix b, int rb, int cb);

// Element by element; both of one size, otherwise std::invalid_argument.
Matrix MatrixAdd(Matrix a, int ra, int ca, Matrix b, int rb, int cb);
Matrix MatrixSubtract(Matrix a, int ra, int ca, Matrix b, int rb, int cb);

// A new c x r matrix holding the transpose of the r x c matrix a.
Matrix MatrixTranspose(Matrix a, int r, int c);

// Frees its matrix when it goes out of scope, so an exception between
// creation and MatrixFree leaks nothing.
class ScopedMatrix {
public:
  ScopedMatrix(Matrix m, int rows) : m_(m), rows_(rows) {}
  ~ScopedMatrix() { MatrixFree(m_, rows_); }
  ScopedMatrix(const ScopedMatrix &) = delete;
  ScopedMatrix &operator=(const ScopedMatrix &) = delete;
  ScopedMatrix(ScopedMatrix &&other) noexcept : m_(other.release()), rows_(other.rows_) {}
  ScopedMatrix &operator=(ScopedMatrix &&) = delete;
  Matrix get() const { return m_; }
  long double *operator[](int row) const { return m_[row]; }
  // Gives up ownership.
  Matrix release() {
    Matrix m = m_;
    m_ = nullptr;
    return m;
  }

private:
  Matrix m_;
  int rows_;
};

} // namespace geodetic
