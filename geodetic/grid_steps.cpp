#include "geodetic/grid_steps.h"

#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"

#include <cmath>

namespace geodetic {

std::optional<double> generalTextAsDouble(long double value) {
  return platform::text::generalDouble(value);
}

std::optional<SevenParameters> parametersAsWritten(const SevenParameters &p) {
  long double read[7];
  const long double values[7] = {p.scalePpm, p.rx, p.ry, p.rz, p.dx, p.dy, p.dz};
  for (int i = 0; i < 7; ++i) {
    const auto v = generalTextAsDouble(values[i]);
    if (!v) return std::nullopt;
    read[i] = *v;
  }
  return SevenParameters{read[0], read[1], read[2], read[3], read[4], read[5], read[6]};
}

std::optional<GridPoint> geographicToGrid(const DatumTransformation &transformation,
                                          const TransverseMercator &projection,
                                          const GeodeticPoint &point) {
  if (!isFinite(point) || !isValidLatitude(point.latitude)) return std::nullopt;
  // The transformed point goes into the projection at full precision: a
  // rounding to the display decimals would move the grid point.
  const auto onSecond = transformation.firstToSecond(point);
  if (!onSecond || !isFinite(*onSecond)) return std::nullopt;
  const GridPoint grid = projection.forward(onSecond->latitude, onSecond->longitude);
  if (!std::isfinite(grid.easting) || !std::isfinite(grid.northing)) return std::nullopt;
  return grid;
}

namespace {

// The double nearest to every number within `bound` of `value`, or
// std::nullopt when they do not all round to one. Rounding is monotonic, so
// the ends decide; they are widened by more than the roundings of the bound's
// sum and of value -+ bound (each at most 2^-64 of its magnitude).
std::optional<double> doubleWithin(long double value, long double bound) {
  const double nearest = static_cast<double>(value);
  const long double widened = bound + (bound + std::fabs(value)) * 0x1p-62L;
  if (static_cast<double>(value - widened) != nearest ||
      static_cast<double>(value + widened) != nearest)
    return std::nullopt;
  return nearest;
}

GeographicPoint inRange(GeographicPoint point) {
  point.longitude = longitudeInRange(point.longitude);
  return point;
}

} // namespace

std::optional<GeodeticPoint> unprojectedAsDoubles(const TransverseMercator &projection,
                                                  long double easting, long double northing) {
  if (const auto estimate = projection.estimateInverse(easting, northing)) {
    const auto latitude = doubleWithin(estimate->point.latitude, estimate->latitudeBound);
    const auto longitude = doubleWithin(estimate->point.longitude, estimate->longitudeBound);
    if (latitude && longitude) return GeodeticPoint{*latitude, *longitude, 0};
  }
  const auto unprojected = projection.inverse(easting, northing);
  if (!unprojected) return std::nullopt;
  return GeodeticPoint{static_cast<double>(unprojected->latitude),
                       static_cast<double>(unprojected->longitude), 0};
}

std::optional<GeographicPoint> gridToGeographic(const DatumTransformation &transformation,
                                                const TransverseMercator &projection,
                                                long double easting, long double northing,
                                                OutputDecimals decimals) {
  using platform::text::fixedValue;
  using platform::text::fixedValueWithin;
  // The unprojected point enters the datum transformation at double
  // precision, as its point text is read.
  const auto unprojected = unprojectedAsDoubles(projection, easting, northing);
  if (!unprojected) return std::nullopt;
  const GeodeticPoint onFirst = *unprojected;
  if (!isFinite(onFirst) || !isValidLatitude(onFirst.latitude)) return std::nullopt;
  // The answer is shown to the user rounded to the angle decimals: most
  // roundings are decided from the estimate.
  if (const auto estimate = transformation.estimateFirstToSecond(onFirst)) {
    const auto latitude =
        fixedValueWithin(estimate->point.latitude, estimate->latitudeBound, decimals.angle);
    const auto longitude =
        fixedValueWithin(estimate->point.longitude, estimate->longitudeBound, decimals.angle);
    if (latitude && longitude) return inRange({*latitude, *longitude});
  }
  const auto onSecond = transformation.firstToSecond(onFirst);
  if (!onSecond || !isFinite(*onSecond)) return std::nullopt;
  return inRange({fixedValue(onSecond->latitude, decimals.angle),
                  fixedValue(onSecond->longitude, decimals.angle)});
}

} // namespace geodetic
