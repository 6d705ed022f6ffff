// Sine and cosine in extended precision from a table and short series, for
// estimates that carry an error bound (several times faster than the C
// library's, whose values they do not reproduce bit for bit).
//
// Accuracy: each result lies within kSinCosError of the exact value
// (absolute). This takes the C library's extended sine and cosine, which
// fill the table, to lie within two units in the last place.
//
// Domain: |x| <= kSinCosLimit radians; outside it both are not-a-number.
#pragma once

namespace geodetic {

struct SinCos {
  long double sin, cos;
};

inline constexpr long double kSinCosLimit = 1.6L;
inline constexpr long double kSinCosError = 0x1p-62L;

SinCos sinCosEstimate(long double x);

} // namespace geodetic
