#include "gnss/serial/nmea_upload.h"

#include <cmath>

namespace gnss {

std::string FixedWidthNumber(long long value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text.substr(0, width);
}

namespace {

// Degrees and minutes with the fraction of the minute in ten-thousandths.
// Seconds that round to a whole minute carry into the minutes (and a full
// 60 minutes into the degrees), so 59.99999'' never writes a fraction of
// "1000" that would read as a tenth of a minute.
std::string DegreesMinutes(std::int32_t degrees, std::int32_t minutes, long double seconds,
                           std::size_t degreeWidth) {
  long long fraction = std::llround(seconds / 60.0L * 10000.0L);
  long long minute = minutes;
  long long degree = degrees;
  if (fraction >= 10000) {
    fraction -= 10000;
    ++minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++degree;
  }
  return FixedWidthNumber(degree, degreeWidth) + FixedWidthNumber(minute, 2) + "." +
         FixedWidthNumber(fraction, 4);
}

std::string Finished(const TVoskCustomGPSReceiver &receiver, const std::string &body) {
  return receiver.AddCheckSumToNMEA(body) + receiver.NMEATerminator();
}

} // namespace

std::string WayPointToNMEA(const TVoskCustomGPSReceiver &receiver, const TWayPoint &wayPoint) {
  std::string body = receiver.NMEAPrefix() + "GPWPL,";
  body += DegreesMinutes(wayPoint.FLatDeg, wayPoint.FLatMin, wayPoint.FLatSec, 2);
  body += ",";
  if (wayPoint.FLatDir == cpNorth)
    body += "N";
  else if (wayPoint.FLatDir == cpSouth)
    body += "S";
  body += ",";
  body += DegreesMinutes(wayPoint.FLongDeg, wayPoint.FLongMin, wayPoint.FLongSec, 3);
  body += ",";
  if (wayPoint.FLongDir == cpEast)
    body += "E";
  else if (wayPoint.FLongDir == cpWest)
    body += "W";
  body += ",";
  body += wayPoint.Name();
  return Finished(receiver, body);
}

std::string RouteToNMEA(const TVoskCustomGPSReceiver &receiver, const TRoute &route) {
  const std::string body =
      receiver.NMEAPrefix() + "GPRTE,1,1,c," + route.Name() + "," + route.WayPointListToStr();
  return Finished(receiver, body);
}

} // namespace gnss
