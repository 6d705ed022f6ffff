/*
 * Converts points between geographic and grid coordinates, with texts going in and coming out.
 * Each function parses its point, fetches the projection from a cache (and a datum transformation
 * where one is needed), and tests all of them together before the first use. The two plain
 * projections try a fast estimate with error bounds and run the exact series only if that yields
 * no text; the two datum conversions pass the parsed numbers on in a single call. A failure at any
 * stage gives the same answer, so a caller can't tell which input was at fault.
 */
#include "geodetic/transverse_mercator.h"

#include "geodetic/datum_pair.h"
#include "geodetic/grid_steps.h"
#include "geodetic/parameter_cache.h"
#include "geodetic/point_reading.h"
#include "geodetic/point_texts.h"
#include "geodetic/tm_projection.h"

#include "platform/text/number_format.h"

#include <cmath>

namespace geodetic {

namespace {

const std::string kNoNumbers = "0";

} // namespace

std::string GeographicToTM(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid) {
  const auto geographic = readNumberPair(point);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  // The order matters: the latitude is read only once the point is known to have parsed. The range
  // test belongs here because forward() takes latitudes within +-90 degrees and doesn't check them
  // itself.
  if (!geographic || !projection || !isValidLatitude(geographic->first)) return kNoNumbers;
  // Most texts are decided by the estimate; the exact projection settles the
  // rest.
  if (const auto estimate = projection->estimateForward(geographic->first, geographic->second))
    if (auto text = pairText(estimate->point.easting, estimate->eastingBound,
                             estimate->point.northing, estimate->northingBound))
      return std::move(*text);
  const GridPoint grid = projection->forward(geographic->first, geographic->second);
  // forward() has no way to report failure, so a sum that overflowed arrives here as an infinity
  // or NaN and must be stopped before it is written as a number.
  if (!std::isfinite(grid.easting) || !std::isfinite(grid.northing)) return kNoNumbers;
  return pairText(grid.easting, grid.northing);
}

std::string TMToGeographic(std::string_view point, std::string_view tmParameters,
                           std::string_view ellipsoidPair, GridEllipsoid ellipsoid) {
  const auto grid = readNumberPair(point);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!grid || !projection) return kNoNumbers;
  if (const auto estimate = projection->estimateInverse(grid->first, grid->second))
    if (auto text = geographicPairText(estimate->point.latitude, estimate->latitudeBound,
                                       estimate->point.longitude, estimate->longitudeBound))
      return std::move(*text);
  const auto geographic = projection->inverse(grid->first, grid->second);
  // Unlike forward(), inverse() itself refuses latitudes past a pole and non-finite longitudes, so
  // an empty result is the only case to test.
  if (!geographic) return kNoNumbers;
  return geographicPairText(geographic->latitude, geographic->longitude);
}

std::string GeographicToGrid(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid) {
  // A height of 0 follows the point, as the datum transformation reads it.
  std::string withHeight(point);
  // The blank keeps the height a separate number: "48 11" becomes "48 11 0".
  withHeight += " 0";
  const auto geographic = readGeographicPoint3(withHeight);
  const DatumTransformation *transformation =
      cachedDatumTransformation(datumPair, PairPrecision::Double);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!geographic || !transformation || !projection) return kNoNumbers;
  const auto grid = geographicToGrid(*transformation, *projection, *geographic);
  return grid ? pairText(grid->easting, grid->northing) : kNoNumbers;
}

std::string GridToGeographic(std::string_view point, std::string_view datumPair,
                             std::string_view tmParameters, std::string_view ellipsoidPair,
                             GridEllipsoid ellipsoid, OutputDecimals decimals) {
  const auto grid = readNumberPair(point);
  const DatumTransformation *transformation =
      cachedDatumTransformation(datumPair, PairPrecision::Double);
  const TransverseMercator *projection = cachedProjection(tmParameters, ellipsoidPair, ellipsoid);
  if (!grid || !transformation || !projection) return kNoNumbers;
  // The parsed grid numbers go in as they are; `decimals` acts inside this call, before the result
  // is written as text.
  const auto geographic =
      gridToGeographic(*transformation, *projection, grid->first, grid->second, decimals);
  return geographic ? geographicPairText(geographic->latitude, geographic->longitude) : kNoNumbers;
}

} // namespace geodetic
