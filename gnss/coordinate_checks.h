// The range checks of the records that hold an angle as degrees, minutes,
// seconds and hemisphere (positions, waypoints), with the receiver's own
// messages. Each throws EVoskGPSReceiverException for a value out of range.
#pragma once

#include "gnss/gps_types.h"

#include <cstdint>

namespace gnss {

// Throws EVoskGPSReceiverException(message) unless `accepted`.
void requireRange(bool accepted, const char *message);

void CheckLatitudeDegree(std::int32_t value);
void CheckLatitudeMinute(std::int32_t value);
void CheckLatitudeSecond(long double value);
void CheckLatitudeDirection(TCardinalPoint value);
void CheckLongitudeDegree(std::int32_t value);
void CheckLongitudeMinute(std::int32_t value);
void CheckLongitudeSecond(long double value);
void CheckLongitudeDirection(TCardinalPoint value);

} // namespace gnss
