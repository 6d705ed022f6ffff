// Seven-parameter (Helmert) transformation and the datum transformations that
// chain it with the ECEF conversions. Inputs and results are texts of blank-
// or tab-separated numbers; "0" means an input did not hold the numbers it
// needs.
#pragma once

#include "geodetic/output_decimals.h"

#include <string>
#include <string_view>

namespace geodetic {

// `parameters`: X Y Z m rx ry rz dx dy dz (m, ppm, arc-seconds, m), read at
// double precision. Mode "WGS": from the datum to WGS-84; any other mode
// ("Local"): from WGS-84 to the datum. X, Y, Z tab-separated in the general
// format, or "0" for fewer than ten numbers or a result beyond the range of
// numbers.
std::string HelmertTransform(std::string_view mode, std::string_view parameters);

// A geographic point of datum 1 (latitude longitude height, read at double
// precision) to datum 2 of the 18-number datum pair (a f m rx ry rz dx dy dz
// of datum 1, then of datum 2). Mode "XYZ": X, Y, Z of datum 2; any other
// mode ("BLH"): ECEFToGeodetic's text on datum 2's ellipsoid. "0" when the
// point or the pair lacks numbers or lies outside the domain (a latitude
// beyond +-90, an ellipsoid without a > 0 and 0 <= f < 1).
std::string TransformDatum(std::string_view mode, std::string_view point,
                           std::string_view datumPair, OutputDecimals decimals);

// An ECEF point (X Y Z) of datum 2 of the pair to datum 1: the inverse of
// TransformDatum with the same pair. Results as TransformDatum's.
std::string TransformDatumECEF(std::string_view mode, std::string_view point,
                               std::string_view datumPair, OutputDecimals decimals);

} // namespace geodetic
