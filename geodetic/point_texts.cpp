#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"

namespace geodetic {

using platform::text::formatFixed;
using platform::text::formatGeneral;

std::string ecefText(const EcefPoint &point) {
  std::string text = formatGeneral(point.x);
  text += '\t';
  text += formatGeneral(point.y);
  text += '\t';
  text += formatGeneral(point.z);
  return text;
}

std::string geodeticText(const GeodeticPoint &point, OutputDecimals decimals) {
  std::string text = formatFixed(point.latitude, decimals.angle);
  text += '\t';
  text += formatFixed(point.longitude, decimals.angle);
  text += '\t';
  text += formatFixed(point.height, decimals.height);
  return text;
}

std::string pairText(long double first, long double second) {
  std::string text = formatGeneral(first);
  text += ' ';
  text += formatGeneral(second);
  return text;
}

} // namespace geodetic
