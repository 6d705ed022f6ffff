#include "geodetic/point_reading.h"

#include "platform/text/scan_pattern.h"

namespace geodetic {

using platform::text::ScanPattern;

std::optional<GeodeticPoint> readGeographicPoint3(std::string_view text) {
  static const ScanPattern fields = *ScanPattern::compile("%lf%lf%lf");
  long double n[3];
  if (fields.scanNumbers(text, n) != 3) return std::nullopt;
  return GeodeticPoint{n[0], n[1], n[2]};
}

std::optional<std::pair<long double, long double>> readNumberPair(std::string_view text) {
  static const ScanPattern fields = *ScanPattern::compile("%Lf %Lf");
  long double n[2];
  if (fields.scanNumbers(text, n) != 2) return std::nullopt;
  return std::pair{n[0], n[1]};
}

} // namespace geodetic
