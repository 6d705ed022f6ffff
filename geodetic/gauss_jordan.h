// The in-place Gauss-Jordan sweep without pivoting that MatrixInvert and the
// seven-parameter transformation share, over any table of rows (a pointer
// table or a fixed array).
#pragma once

#include "geodetic/errors.h"

#include <cmath>

namespace geodetic::detail {

template <typename Rows> void sweepInvert(Rows &a, int n) {
  for (int i = 0; i < n; ++i) {
    // Without pivoting a zero pivot has no inverse; a non-finite one would
    // spread NaN through every element and still look like a result.
    if (a[i][i] == 0 || !std::isfinite(a[i][i]))
      throw SingularMatrixError("matrix inversion met a zero or non-finite pivot");
    a[i][i] = -1 / a[i][i];
    const long double pivot = a[i][i];
    for (int j = 0; j < n; ++j)
      if (j != i) a[j][i] = pivot * a[j][i];
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      for (int k = 0; k < n; ++k)
        if (k != i) a[j][k] = a[j][i] * a[i][k] + a[j][k];
    }
    for (int k = 0; k < n; ++k)
      if (k != i) a[i][k] = pivot * a[i][k];
  }
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      a[j][k] = -a[j][k];
      if (!std::isfinite(a[j][k]))
        throw SingularMatrixError("matrix inversion produced a non-finite element");
    }
}

} // namespace geodetic::detail
