// Writing result points as the texts the library answers with.
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/datum_estimate.h"
#include "geodetic/output_decimals.h"

#include <optional>
#include <string>

namespace geodetic {

// Longitudes are answered within (-180, 180]: one whose written digits round
// to -180 is the meridian of 180 and is written 180. Every longitude the
// library answers, as a text or as a rounded value, is written by these.
//
// The value a longitude already rounded as it is written stands for.
long double longitudeInRange(long double written);
// The longitude appended in fixed notation or the general format; the
// Within forms append nothing and answer false when the bound leaves a
// written digit open.
void appendLongitudeFixed(std::string &text, long double longitude, int decimals);
bool appendLongitudeFixedWithin(std::string &text, long double longitude, long double bound,
                                int decimals);
void appendLongitudeGeneral(std::string &text, long double longitude);
bool appendLongitudeGeneralWithin(std::string &text, long double longitude, long double bound);

// X, Y, Z in the general number format, tab-separated.
std::string ecefText(const EcefPoint &point);
// Latitude, longitude and height in fixed notation, tab-separated; the
// longitude within (-180, 180].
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

// Latitude and longitude as pairText writes them, the longitude within
// (-180, 180].
std::string geographicPairText(long double latitude, long double longitude);
std::optional<std::string> geographicPairText(long double latitude, long double latitudeBound,
                                              long double longitude, long double longitudeBound);

} // namespace geodetic
