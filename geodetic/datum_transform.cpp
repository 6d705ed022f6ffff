#include "geodetic/datum_transform.h"

#include "geodetic/datum_pair.h"
#include "geodetic/ecef.h"
#include "geodetic/helmert.h"
#include "geodetic/parameter_cache.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/point_reading.h"
#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

namespace geodetic {

using platform::text::formatGeneral;
using platform::text::ScanPattern;

namespace {

constexpr std::string_view kNoNumbers = "0";

// A datum's seven parameters, each behind a blank, to follow a point text.
std::string parameterSuffix(const SevenParameters &p) {
  std::string text;
  for (long double v : {p.scalePpm, p.rx, p.ry, p.rz, p.dx, p.dy, p.dz}) {
    text += ' ';
    text += formatGeneral(v);
  }
  return text;
}

} // namespace

std::string HelmertTransform(std::string_view mode, std::string_view parameters) {
  static const ScanPattern fields = *ScanPattern::compile("%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf");
  long double n[10];
  if (fields.scanNumbers(parameters, n) != 10) return std::string(kNoNumbers);
  const Helmert helmert({n[3], n[4], n[5], n[6], n[7], n[8], n[9]});
  const EcefPoint point{n[0], n[1], n[2]};
  const EcefPoint result = mode == "WGS" ? helmert.toWgs84(point) : helmert.fromWgs84(point);
  // Numbers near the top of the double range can overflow: no number.
  if (!isFinite(result)) return std::string(kNoNumbers);
  return ecefText(result);
}

std::string TransformDatum(std::string_view mode, std::string_view point,
                           std::string_view datumPair, OutputDecimals decimals) {
  const auto geographic = readGeographicPoint3(point);
  const DatumTransformation *transformation =
      cachedDatumTransformation(datumPair, PairPrecision::Double);
  if (!geographic || !transformation || !isValidLatitude(geographic->latitude))
    return std::string(kNoNumbers);
  // Most geodetic answers are decided in double arithmetic; the exact
  // computation below settles the rest.
  if (mode != "XYZ") {
    if (const auto estimate = transformation->estimateFirstToSecond(*geographic))
      if (auto text = geodeticText(*estimate, decimals)) return std::move(*text);
  }
  // The point travels between the steps at full precision rather than
  // through intermediate texts.
  const EcefPoint ecef = transformation->firstToSecondEcef(*geographic);
  // An overflow on the way is no number either: the text chain would not
  // read it back.
  if (!isFinite(ecef)) return std::string(kNoNumbers);
  if (mode == "XYZ") return ecefText(ecef);
  const auto result = ecefToGeodetic(ecef, transformation->pair().second.ellipsoid);
  return result ? geodeticText(*result, decimals) : std::string();
}

std::string TransformDatumECEF(std::string_view mode, std::string_view point,
                               std::string_view datumPair, OutputDecimals decimals) {
  const auto pair = readDatumPair(datumPair, PairPrecision::Extended);
  if (!pair) return std::string(kNoNumbers);
  // The point text is handed on as received, with the parameters behind it,
  // so a text without three numbers fails in the seven-parameter step.
  std::string toWgs(point);
  toWgs += parameterSuffix(pair->second.toWgs84);
  std::string wgs = HelmertTransform("WGS", toWgs);
  if (wgs == kNoNumbers) return wgs;
  wgs += parameterSuffix(pair->first.toWgs84);
  std::string local = HelmertTransform("Local", wgs);
  if (local == kNoNumbers || mode == "XYZ") return local;

  static const ScanPattern fields = *ScanPattern::compile("%Lf %Lf %Lf");
  long double xyz[3];
  if (fields.scanNumbers(local, xyz) != 3) return std::string(kNoNumbers);
  const Ellipsoid &ellipsoid = pair->first.ellipsoid;
  return ECEFToGeodetic(xyz[0], xyz[1], xyz[2], ellipsoid.a, ellipsoid.f, decimals);
}

} // namespace geodetic
