// Writing result points as the texts the library answers with.
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/datum_estimate.h"
#include "geodetic/output_decimals.h"

#include <optional>
#include <string>

namespace geodetic {

// X, Y, Z in the general number format, tab-separated.
std::string ecefText(const EcefPoint &point);
// Latitude, longitude and height in fixed notation, tab-separated.
std::string geodeticText(const GeodeticPoint &point, OutputDecimals decimals);
// The same text for every point within the estimate's bounds, or
// std::nullopt when the bounds leave a written digit open.
std::optional<std::string> geodeticText(const GeodeticEstimate &estimate, OutputDecimals decimals);
// Two numbers in the general format separated by one blank.
std::string pairText(long double first, long double second);
// The same text for every pair of numbers within the bounds, or
// std::nullopt when the bounds leave a written digit open.
std::optional<std::string> pairText(long double first, long double firstBound, long double second,
                                    long double secondBound);

// Latitude and longitude as pairText writes them, the longitude's text kept
// within (-180, 180]: a longitude whose 15 digits round to -180 is written
// 180, the same meridian.
std::string geographicPairText(long double latitude, long double longitude);
std::optional<std::string> geographicPairText(long double latitude, long double latitudeBound,
                                              long double longitude, long double longitudeBound);

} // namespace geodetic
