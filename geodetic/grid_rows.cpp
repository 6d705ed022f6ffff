/*
 * Converts coordinate rows between two datums, or between a datum and a projection grid, with
 * parameters that a create function parses once and const methods reuse. A row is checked,
 * transformed numerically and then rounded to the value its written text would have. Angles and
 * heights from DatumRows are first sought in an estimate with error bounds, and the exact route
 * runs where those bounds leave a rounding open. A failed check or step gives std::nullopt, while
 * seven parameters without an inverse make EcefRows throw on the first row that needs them.
 */
#include "geodetic/grid_rows.h"

#include "geodetic/grid_steps.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <cmath>

namespace geodetic {

namespace {

using platform::text::fixedValue;
using platform::text::fixedValueWithin;
using platform::text::generalValue;

// The numbers of a geodetic text, decided from the estimate where it can.
std::optional<GeodeticPoint> writtenGeodetic(const std::optional<GeodeticEstimate> &estimate,
                                             OutputDecimals d) {
  // An empty answer means undecided, not invalid: there is no estimate, or a bound is too wide to
  // fix a rounding. One undecided number sends the whole point to the exact computation, so a
  // point never mixes estimated and exact values.
  if (!estimate) return std::nullopt;
  const auto latitude =
      fixedValueWithin(estimate->point.latitude, estimate->latitudeBound, d.angle);
  const auto longitude =
      fixedValueWithin(estimate->point.longitude, estimate->longitudeBound, d.angle);
  const auto height = fixedValueWithin(estimate->point.height, estimate->heightBound, d.height);
  if (!latitude || !longitude || !height) return std::nullopt;
  // The range step must follow the rounding, which can itself reach the edge: at 8 decimals
  // -179.999999999 becomes -180, and that is given as 180.
  return GeodeticPoint{*latitude, longitudeInRange(*longitude), *height};
}

// The exact route's counterpart: it has no bounds to satisfy and so gives a point every time.
GeodeticPoint writtenGeodetic(const GeodeticPoint &p, OutputDecimals d) {
  return {fixedValue(p.latitude, d.angle), longitudeInRange(fixedValue(p.longitude, d.angle)),
          fixedValue(p.height, d.height)};
}

// Cartesian coordinates take the general format, so OutputDecimals has no influence on them.
EcefPoint writtenEcef(const EcefPoint &p) {
  return {generalValue(p.x), generalValue(p.y), generalValue(p.z)};
}

// True for an empty remainder too, so a number that ends its cell passes.
bool onlyBlanks(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
  return true;
}

std::string_view skipBlanks(std::string_view text) {
  // The empty test comes first because front() on an empty view is undefined. The blanks are the
  // same six characters as in onlyBlanks; change both together.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                           text.front() == '\n' || text.front() == '\v' || text.front() == '\f'))
    text.remove_prefix(1);
  return text;
}

} // namespace

std::optional<double> pointNumber(long double value) {
  return generalTextAsDouble(value);
}

std::optional<double> readPointNumber(std::string_view text) {
  text = skipBlanks(text);
  std::size_t length = 0;
  const auto value = platform::text::readDoublePrefix(text, length);
  // The rest is examined only after a successful read, when length is meaningful. "12.5 " passes,
  // while "12.5 7" is refused because the 7 is left over.
  if (!value || !onlyBlanks(text.substr(length))) return std::nullopt;
  return value;
}

std::optional<long double> readGridNumber(std::string_view text) {
  text = skipBlanks(text);
  std::size_t length = 0;
  const auto value = platform::text::readNumberPrefix(text, length);
  if (!value || !onlyBlanks(text.substr(length))) return std::nullopt;
  return value;
}

std::optional<DatumRows> DatumRows::create(std::string_view datumPair, OutputDecimals decimals) {
  const auto pair = readDatumPair(datumPair, PairPrecision::Double);
  if (!pair) return std::nullopt;
  return DatumRows(*pair, decimals);
}

std::optional<GeodeticPoint> DatumRows::geodetic(const GeodeticPoint &point) const {
  if (!isFinite(point) || !isValidLatitude(point.latitude)) return std::nullopt;
  // The usual way out: the estimate settles all three roundings and the steps below are skipped.
  if (const auto written = writtenGeodetic(transformation_.estimateFirstToSecond(point), decimals_))
    return written;
  const EcefPoint ecef = transformation_.firstToSecondEcef(point);
  if (!isFinite(ecef)) return std::nullopt;
  // The exact route hands on the Cartesian point unrounded; only the final angles and height are
  // rounded. The ellipsoid is the second datum's, since the point now lies in that frame.
  const auto result = ecefToGeodetic(ecef, transformation_.pair().second.ellipsoid);
  if (!result) return std::nullopt;
  return writtenGeodetic(*result, decimals_);
}

std::optional<EcefPoint> DatumRows::ecef(const GeodeticPoint &point) const {
  if (!isFinite(point) || !isValidLatitude(point.latitude)) return std::nullopt;
  // No estimate is tried here, because the general format needs the computed coordinates
  // themselves.
  const EcefPoint ecef = transformation_.firstToSecondEcef(point);
  if (!isFinite(ecef)) return std::nullopt;
  return writtenEcef(ecef);
}

std::optional<EcefRows> EcefRows::create(std::string_view datumPair, OutputDecimals decimals) {
  const auto pair = readDatumPair(datumPair, PairPrecision::Extended);
  if (!pair) return std::nullopt;
  // The point travels from datum 2 to WGS-84 and on to datum 1, so the second datum supplies the
  // forward parameters and the first the inverse ones. Both sets are reduced to the doubles their
  // text would give, although the pair was read at extended precision; the ellipsoid keeps that
  // precision.
  const auto toWgs84 = parametersAsWritten(pair->second.toWgs84);
  const auto fromWgs84 = parametersAsWritten(pair->first.toWgs84);
  if (!toWgs84 || !fromWgs84) return std::nullopt;
  return EcefRows(pair->first.ellipsoid, *toWgs84, *fromWgs84, decimals);
}

EcefRows::EcefRows(const Ellipsoid &first, const SevenParameters &toWgs84,
                   const SevenParameters &fromWgs84, OutputDecimals decimals)
    : first_(first), toWgs84_(toWgs84), fromWgs84_(fromWgs84), decimals_(decimals) {}

std::optional<EcefPoint> EcefRows::local(const EcefPoint &point) const {
  // The two seven-parameter steps, with the point between them as the
  // general text gives it to the second step.
  const EcefPoint wgs = toWgs84_.toWgs84(point);
  if (!isFinite(wgs)) return std::nullopt;
  const auto x = generalTextAsDouble(wgs.x), y = generalTextAsDouble(wgs.y),
             z = generalTextAsDouble(wgs.z);
  // Finite is not enough: a long double may exceed the double range, and its text then reads as no
  // number.
  if (!x || !y || !z) return std::nullopt;
  const EcefPoint read{*x, *y, *z};
  // Throws SingularMatrixError when the first datum's parameters have no inverse; create does not
  // test for that.
  const EcefPoint local = fromWgs84_.fromWgs84(read);
  if (!isFinite(local)) return std::nullopt;
  // Still unrounded: ecef and geodetic each apply writtenEcef themselves.
  return local;
}

std::optional<EcefPoint> EcefRows::ecef(const EcefPoint &point) const {
  if (!isFinite(point)) return std::nullopt;
  const auto result = local(point);
  if (!result) return std::nullopt;
  return writtenEcef(*result);
}

std::optional<GeodeticPoint> EcefRows::geodetic(const EcefPoint &point) const {
  if (!isFinite(point)) return std::nullopt;
  const auto result = local(point);
  if (!result) return std::nullopt;
  // The angles are computed from the coordinates as written, unlike in DatumRows::geodetic.
  // Passing the unrounded point could change a last decimal and break the match with the text
  // function.
  const auto geodetic = ecefToGeodetic(writtenEcef(*result), first_);
  if (!geodetic) return std::nullopt;
  return writtenGeodetic(*geodetic, decimals_);
}

std::optional<ProjectionRows> ProjectionRows::create(std::string_view datumPair,
                                                     std::string_view tmParameters,
                                                     std::string_view ellipsoidPair,
                                                     GridEllipsoid ellipsoid,
                                                     OutputDecimals decimals) {
  const auto pair = readDatumPair(datumPair, PairPrecision::Double);
  const auto parameters = readTMParameters(tmParameters);
  const auto gridEllipsoid = readGridEllipsoid(ellipsoidPair, ellipsoid);
  // One unreadable text is enough to refuse the whole set, so a ProjectionRows object has a usable
  // pair and projection.
  if (!pair || !parameters || !gridEllipsoid) return std::nullopt;
  return ProjectionRows(*pair, TransverseMercator(*gridEllipsoid, *parameters), decimals);
}

std::optional<GridPoint> ProjectionRows::grid(double latitude, double longitude) const {
  // The height is fixed at 0, and geographicToGrid does the finite and latitude checks.
  const auto grid = geographicToGrid(transformation_, projection_, {latitude, longitude, 0});
  if (!grid) return std::nullopt;
  return GridPoint{generalValue(grid->easting), generalValue(grid->northing)};
}

std::optional<GeographicPoint> ProjectionRows::geographic(long double easting,
                                                          long double northing) const {
  // Rounding to the angle decimals happens inside this call, because the estimate's bounds are
  // judged against them.
  const auto point = gridToGeographic(transformation_, projection_, easting, northing, decimals_);
  if (!point) return std::nullopt;
  return GeographicPoint{generalValue(point->latitude), generalValue(point->longitude)};
}

} // namespace geodetic
