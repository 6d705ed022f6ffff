// The numeric steps between reading and writing that the grid conversions'
// text functions and their row-by-row counterparts (grid_rows.h) share, so
// that both give the same numbers.
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/datum_pair.h"
#include "geodetic/helmert.h"
#include "geodetic/output_decimals.h"
#include "geodetic/tm_projection.h"

#include <optional>

namespace geodetic {

// The number "%lf" reads from the general text of `value`: std::nullopt
// beyond the double range (that text reads as no number).
std::optional<double> generalTextAsDouble(long double value);

// The seven parameters as a seven-parameter text written in the general
// format gives them to HelmertTransform ("%lf"); std::nullopt when one of
// them reads as no number there.
std::optional<SevenParameters> parametersAsWritten(const SevenParameters &parameters);

// GeographicToGrid after reading: a point of datum 1 (latitude, longitude,
// height 0, as doubles) carried to datum 2 and projected; std::nullopt for
// its answer "0".
std::optional<GridPoint> geographicToGrid(const DatumTransformation &transformation,
                                          const TransverseMercator &projection,
                                          const GeodeticPoint &point);

// The inverse projection's latitude and longitude each rounded to double
// (height 0), as a reader of its point text with "%lf" gets them; taken
// from the estimate wherever its bounds decide both doubles, else from the
// exact inverse. std::nullopt where the inverse answers no point.
std::optional<GeodeticPoint> unprojectedAsDoubles(const TransverseMercator &projection,
                                                  long double easting, long double northing);

// GridToGeographic after reading: the latitude and longitude that its
// answer writes, each the value of its text rounded to decimals.angle (a
// longitude rounded to -180 as 180); std::nullopt for its answer "0".
std::optional<GeographicPoint> gridToGeographic(const DatumTransformation &transformation,
                                                const TransverseMercator &projection,
                                                long double easting, long double northing,
                                                OutputDecimals decimals);

} // namespace geodetic
