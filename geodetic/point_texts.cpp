#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"

namespace geodetic {

using platform::text::appendFixed;
using platform::text::appendGeneral;

std::string ecefText(const EcefPoint &point) {
  std::string text;
  text.reserve(64);
  appendGeneral(text, point.x);
  text += '\t';
  appendGeneral(text, point.y);
  text += '\t';
  appendGeneral(text, point.z);
  return text;
}

std::string geodeticText(const GeodeticPoint &point, OutputDecimals decimals) {
  std::string text;
  text.reserve(48);
  appendFixed(text, point.latitude, decimals.angle);
  text += '\t';
  appendFixed(text, point.longitude, decimals.angle);
  text += '\t';
  appendFixed(text, point.height, decimals.height);
  return text;
}

std::optional<std::string> geodeticText(const GeodeticEstimate &estimate, OutputDecimals decimals) {
  using platform::text::appendFixedWithin;
  const GeodeticPoint &p = estimate.point;
  std::string text;
  text.reserve(48);
  if (!appendFixedWithin(text, p.latitude, estimate.latitudeBound, decimals.angle))
    return std::nullopt;
  text += '\t';
  if (!appendFixedWithin(text, p.longitude, estimate.longitudeBound, decimals.angle))
    return std::nullopt;
  text += '\t';
  if (!appendFixedWithin(text, p.height, estimate.heightBound, decimals.height))
    return std::nullopt;
  return text;
}

std::string pairText(long double first, long double second) {
  std::string text;
  text.reserve(40);
  appendGeneral(text, first);
  text += ' ';
  appendGeneral(text, second);
  return text;
}

std::optional<std::string> pairText(long double first, long double firstBound, long double second,
                                    long double secondBound) {
  using platform::text::appendGeneralWithin;
  std::string text;
  text.reserve(40);
  if (!appendGeneralWithin(text, first, firstBound)) return std::nullopt;
  text += ' ';
  if (!appendGeneralWithin(text, second, secondBound)) return std::nullopt;
  return text;
}

namespace {

std::string withLongitudeInRange(std::string text) {
  constexpr std::string_view kWest = " -180";
  if (text.ends_with(kWest)) text.replace(text.size() - kWest.size(), kWest.size(), " 180");
  return text;
}

} // namespace

std::string geographicPairText(long double latitude, long double longitude) {
  return withLongitudeInRange(pairText(latitude, longitude));
}

std::optional<std::string> geographicPairText(long double latitude, long double latitudeBound,
                                              long double longitude, long double longitudeBound) {
  auto text = pairText(latitude, latitudeBound, longitude, longitudeBound);
  if (!text) return std::nullopt;
  return withLongitudeInRange(std::move(*text));
}

} // namespace geodetic
