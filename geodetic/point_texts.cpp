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
  using platform::text::formatFixedWithin;
  auto latitude =
      formatFixedWithin(estimate.point.latitude, estimate.latitudeBound, decimals.angle);
  if (!latitude) return std::nullopt;
  auto longitude =
      formatFixedWithin(estimate.point.longitude, estimate.longitudeBound, decimals.angle);
  if (!longitude) return std::nullopt;
  auto height = formatFixedWithin(estimate.point.height, estimate.heightBound, decimals.height);
  if (!height) return std::nullopt;
  std::string text = std::move(*latitude);
  text += '\t';
  text += *longitude;
  text += '\t';
  text += *height;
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

} // namespace geodetic
