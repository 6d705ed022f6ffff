// What the main window takes from the GNSS receiver's sentences besides the
// decoded position: the gyro heading, the RTK antenna height and tide, the
// fix-quality colour, the speed label; and the status messages of both
// receivers' events.
#pragma once

#include "sovrana/core/colours.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sovrana {

// A sentence holding "HDT": the number after the first word of at most seven
// characters ("$HEHDT,123.4,T" gives 123.4); nothing when none can be read,
// so that `GyroHeading` keeps its value.
std::optional<double> GyroHeadingFrom(std::string_view sentence);

struct RtkHeights {
  double antennaHeight; // `RtkAntennaHeight`: altitude + geoid separation
  double tide;          // `RtkTide`: antenna height - antenna height above water
};

// A GGA sentence with fix quality 4 (RTK fixed): the antenna height
// (altitude plus geoid separation, or the altitude alone when the separation
// is empty) and the tide; nothing for any other sentence or quality, so that
// the last RTK-fixed values stay.
std::optional<RtkHeights> RtkHeightsFrom(std::string_view sentence, double antennaHeightAboveWater);

// The GNSS box's colour for a fix quality: 4 green, 0 and 1 red, 2 cyan,
// every other value yellow.
Colour FixQualityColour(int quality);

// The speed label: km/h as knots with one decimal (18.52 km/h gives "10.0").
std::string SpeedLabel(double kilometresPerHour);

enum class ReceiverEvent {
  GnssConnect,
  GnssDisconnect,
  GnssIdle,
  GnssTimeout,
  GnssSend,
  SensorConnect,
  SensorDisconnect,
  SensorIdle,
  SensorTimeout,
  GnssLost,   // the port went away while acquisition is on: reopened when it returns
  SensorLost, // the same for the sounder
  GnssResume, // data again after a silence (idle or time-out)
  SensorResume,
  GnssOverrun, // lines lost because the program did not take them in time
  SensorOverrun,
};

// The status message of an event in the language of the moment; `detail` is
// the port name (connect, disconnect, lost), the bytes sent (send) or the
// number of lines lost (overrun).
std::string StatusMessage(ReceiverEvent event, bool turkish, std::string_view detail = {});

// The receiver set-up commands, one write per text, in order.
std::span<const std::string_view> HemisphereSetupTexts();
std::span<const std::string_view> TopconSetupTexts();

} // namespace sovrana
