#include "geodetic/sincos_estimate.h"

#include <array>
#include <cmath>

namespace geodetic {

namespace {

// Table nodes every 1/64 radian up to past kSinCosLimit.
constexpr int kNodesPerRadian = 64;
constexpr int kNodes = 104;
static_assert(kNodes - 1 > kSinCosLimit * kNodesPerRadian + 0.5);

struct Table {
  std::array<long double, kNodes> sin, cos;
};

const Table &table() {
  static const Table nodes = [] {
    Table t{};
    for (int k = 0; k < kNodes; ++k) {
      const long double x = static_cast<long double>(k) / kNodesPerRadian;
      t.sin[static_cast<std::size_t>(k)] = std::sin(x);
      t.cos[static_cast<std::size_t>(k)] = std::cos(x);
    }
    return t;
  }();
  return nodes;
}

} // namespace

SinCos sinCosEstimate(long double x) {
  // The nearest node t, and d = |x| - t with |d| <= 1/128 (plus the
  // rounding of the index through double): exact by Sterbenz's lemma but
  // for the first node, where it is off by at most 2^-71.
  const Table &nodes = table();
  const long double magnitude = std::fabs(x);
  if (!(magnitude <= kSinCosLimit)) return {NAN, NAN};
  const int k = static_cast<int>(static_cast<double>(magnitude) * kNodesPerRadian + 0.5);
  const long double d = magnitude - static_cast<long double>(k) / kNodesPerRadian;
  // sin d and cos d - 1 by their Taylor series; the first terms left out
  // are below 1e-21 for |d| <= 1/128. All but sin d's first term (d, exact)
  // are below 3.1e-5 and are summed in double from d rounded to double: a
  // relative error of a few 2^-53, below 2^-65 absolutely.
  const double dd = static_cast<double>(d), dd2 = dd * dd;
  const long double sinD =
      d + static_cast<long double>(dd * dd2 * (-1.0 / 6 + dd2 * (1.0 / 120 - dd2 * (1.0 / 5040))));
  const long double cosDMinus1 = dd2 * (-0.5 + dd2 * (1.0 / 24 - dd2 * (1.0 / 720)));
  // The angle sum, the node's value first: the correction (at most 0.008)
  // carries only a fraction of a unit of rounding. Error: the node's
  // (2^-63), the final rounding (2^-65) and the corrections' (2^-65), well
  // within kSinCosError.
  const auto i = static_cast<std::size_t>(k);
  const long double s = nodes.sin[i], c = nodes.cos[i];
  const long double sinMagnitude = s + (s * cosDMinus1 + c * sinD);
  const long double cos = c + (c * cosDMinus1 - s * sinD);
  return {x < 0 ? -sinMagnitude : sinMagnitude, cos};
}

} // namespace geodetic
