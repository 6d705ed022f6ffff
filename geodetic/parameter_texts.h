// Reading the parameter texts that the programs pass to the library: the
// 18-number datum pair, the TM parameters and the ellipsoid pair. Each gives
// std::nullopt when the text does not hold all of its numbers, or when they
// lie outside the domain: an ellipsoid needs a > 0 and 0 <= f < 1, the TM
// parameters a reference latitude within +-90 and a scale factor k0 > 0.
// (The readers take only finite numbers.)
#pragma once

#include "geodetic/datum_pair.h"
#include "geodetic/tm_projection.h"
#include "geodetic/transverse_mercator.h"

#include <optional>
#include <string_view>

namespace geodetic {

// How the numbers of a datum pair are read: rounded to double (as the
// geographic transformation reads them) or at full extended precision.
enum class PairPrecision { Double, Extended };

std::optional<DatumPair> readDatumPair(std::string_view text, PairPrecision precision);
std::optional<TMParameters> readTMParameters(std::string_view text);
std::optional<Ellipsoid> readGridEllipsoid(std::string_view text, GridEllipsoid which);

} // namespace geodetic
