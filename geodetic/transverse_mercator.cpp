#include "geodetic/transverse_mercator.h"

#include "geodetic/datum_pair.h"
#include "geodetic/parameter_cache.h"
#include "geodetic/point_reading.h"
#include "geodetic/point_texts.h"
#include "geodetic/tm_projection.h"

#include "platform/text/number_format.h"

#include <cmath>

namespace geodetic {

namespace {

const std::string kNoNumbers = "0";

// The value as the fixed text with `decimals` decimals gives it back.
long double roundedTo(long double value, int decimals) {
  return platform::text::parseNumber(platform::text::formatFixed(value, decimals)).value_or(value);
}

} // namespace

std::string GeographicToTM(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid) {
  const auto geographic = readNumberPair(point);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!geographic || !projection || !isValidLatitude(geographic->first)) return kNoNumbers;
  const GridPoint grid = projection->forward(geographic->first, geographic->second);
  if (!std::isfinite(grid.easting) || !std::isfinite(grid.northing)) return kNoNumbers;
  return pairText(grid.easting, grid.northing);
}

std::string TMToGeographic(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid) {
  const auto grid = readNumberPair(point);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!grid || !projection) return kNoNumbers;
  const auto geographic = projection->inverse(grid->first, grid->second);
  if (!geographic) return kNoNumbers;
  return pairText(geographic->latitude, geographic->longitude);
}

std::string GeographicToGrid(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid) {
  // A height of 0 follows the point, as the datum transformation reads it.
  std::string withHeight(point);
  withHeight += " 0";
  const auto geographic = readGeographicPoint3(withHeight);
  const DatumTransformation *transformation =
      cachedDatumTransformation(datumPair, PairPrecision::Double);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!geographic || !transformation || !projection || !isValidLatitude(geographic->latitude))
    return kNoNumbers;
  // The transformed point goes into the projection at full precision: a
  // rounding to the display decimals would move the grid point.
  const auto onSecond = transformation->firstToSecond(*geographic);
  if (!onSecond || !isFinite(*onSecond)) return kNoNumbers;
  const GridPoint grid = projection->forward(onSecond->latitude, onSecond->longitude);
  if (!std::isfinite(grid.easting) || !std::isfinite(grid.northing)) return kNoNumbers;
  return pairText(grid.easting, grid.northing);
}

std::string GridToGeographic(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid, OutputDecimals decimals) {
  const auto grid = readNumberPair(point);
  const DatumTransformation *transformation =
      cachedDatumTransformation(datumPair, PairPrecision::Double);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!grid || !transformation || !projection) return kNoNumbers;
  const auto unprojected = projection->inverse(grid->first, grid->second);
  if (!unprojected) return kNoNumbers;
  // The unprojected point enters the datum transformation at double
  // precision, as its point text is read.
  const GeodeticPoint onFirst{static_cast<double>(unprojected->latitude),
                              static_cast<double>(unprojected->longitude), 0};
  if (!isFinite(onFirst) || !isValidLatitude(onFirst.latitude)) return kNoNumbers;
  const auto onSecond = transformation->firstToSecond(onFirst);
  if (!onSecond || !isFinite(*onSecond)) return kNoNumbers;
  // The answer is shown to the user: rounded to the angle decimals.
  return pairText(roundedTo(onSecond->latitude, decimals.angle),
                  roundedTo(onSecond->longitude, decimals.angle));
}

} // namespace geodetic
