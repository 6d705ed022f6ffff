/*
 * Converts angles between degrees, radians and degree-minute-second texts, and reduces longitudes.
 * ParseDMS and FormatAngle both treat the sign as belonging to the whole angle, so it has to
 * survive when the degrees are zero. The functions share no state beyond the scan pattern, which
 * is compiled on first use.
 */
#include "geodetic/angles.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <cmath>

namespace geodetic {

long double ReducedLongitude(long double degrees) {
  if (degrees > -180 && degrees <= 180) return degrees;
  // The remainder is exact and lies in [-180, 180]. For 540 the tie goes to the even multiple,
  // 720, giving -180, which the next line turns into 180.
  long double r = std::remainder(degrees, 360.0L);
  if (r <= -180) r += 360;
  return r;
}

long double ConvertAngle(long double angle, std::string_view unit) {
  if (unit == "r" || unit == "R") return angle * kPi / 180;
  if (unit == "d" || unit == "D") return angle * 180 / kPi;
  return 0;
}

long double ParseDMS(std::string_view text) {
  static const auto pattern = platform::text::ScanPattern::compile("%Lf %Lf %Lf");
  long double field[3] = {0, 0, 0};
  const int count = pattern->scanNumbers(text, field);
  if (count <= 0) return 0;
  // The sign is written on the degrees only; a minus zero still makes the
  // minutes and seconds count negative.
  const long double sign = std::signbit(field[0]) ? -1 : 1;
  switch (count) {
  case 1:
    return field[0];
  case 2:
    return field[0] + sign * field[1] / 60;
  default:
    // "-0 30 36" gives -0 - 0.5 - 0.01 = -0.51.
    return field[0] + sign * field[1] / 60 + sign * field[2] / 3600;
  }
}

namespace {

// The whole degrees with the angle's sign, also for less than one degree.
std::string wholeDegrees(long double degrees, long double whole) {
  // For -0.5 the truncated part is a zero, so the sign is taken from the untruncated angle.
  if (degrees < 0 && whole == 0) return "-0";
  return platform::text::formatGeneral(whole);
}

} // namespace

std::string FormatAngle(long double degrees, std::string_view mode, int secondsDecimals,
                        int minutesDecimals) {
  const bool dms = mode == "DMS" || mode == "dms";
  const bool dm = mode == "DM" || mode == "dm";
  if ((!dms && !dm) || !std::isfinite(degrees)) return {};
  const long double whole = std::trunc(degrees);
  // The sign stays on the degrees: -12.5 splits into -12 and 30 minutes.
  const long double minutes = std::fabs((degrees - whole) * 60);
  std::string text = wholeDegrees(degrees, whole);
  text += "  ";
  if (dm) return text + platform::text::formatFixed(minutes, minutesDecimals);
  const long double wholeMinutes = std::trunc(minutes);
  const long double seconds = (minutes - wholeMinutes) * 60;
  text += platform::text::formatGeneral(wholeMinutes);
  text += "  ";
  text += platform::text::formatFixed(seconds, secondsDecimals);
  return text;
}

} // namespace geodetic
