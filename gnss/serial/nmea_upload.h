// Waypoints and routes as the NMEA sentences a receiver takes for upload:
// WPL (one waypoint) and RTE (one complete route in one sentence), with the
// receiver's prefix, checksum and terminator.
#pragma once

#include "gnss/gps_receiver.h"

#include <string>

namespace gnss {

std::string WayPointToNMEA(const TVoskCustomGPSReceiver &receiver, const TWayPoint &wayPoint);
std::string RouteToNMEA(const TVoskCustomGPSReceiver &receiver, const TRoute &route);

// A number in decimal brought to exactly `width` characters: padded with "0"
// on the left, or cut to its first `width` characters.
std::string FixedWidthNumber(long long value, std::size_t width);

} // namespace gnss
