// Reading the point texts of the text functions.
#pragma once

#include "geodetic/coordinates.h"

#include <optional>
#include <string_view>
#include <utility>

namespace geodetic {

// Latitude, longitude and height, each rounded to double as the geographic
// datum transformation reads them.
std::optional<GeodeticPoint> readGeographicPoint3(std::string_view text);
// Two numbers (latitude longitude, or easting northing) at extended precision.
std::optional<std::pair<long double, long double>> readNumberPair(std::string_view text);

} // namespace geodetic
