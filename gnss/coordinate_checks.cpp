/*
 * Guards the fields of an angle kept as degrees, minutes, seconds and hemisphere, one field per
 * call, with every check throwing through requireRange.
 */
#include "gnss/coordinate_checks.h"

namespace gnss {

void requireRange(bool accepted, const char *message) {
  if (!accepted) throw EVoskGPSReceiverException(message);
}

void CheckLatitudeDegree(std::int32_t value) {
  requireRange(value >= 0 && value <= 90, "Latitude Degree must be between 0 and 90.");
}
void CheckLatitudeMinute(std::int32_t value) {
  requireRange(value >= 0 && value <= 59, "Latitude Minute must be between 0 and 60.");
}
// Seconds may carry a fraction, so the upper limit is exclusive: 59.999 passes and 60 does not. A
// NaN fails both comparisons and is therefore rejected.
void CheckLatitudeSecond(long double value) {
  requireRange(value >= 0 && value < 60, "Latitude Second must be between 0 and 60.");
}
void CheckLatitudeDirection(TCardinalPoint value) {
  requireRange(value == cpNorth || value == cpSouth, "Latitude Direction must be north or south.");
}
// Longitude runs to 180 where latitude stops at 90; negative degrees are refused because the
// hemisphere is a field of its own.
void CheckLongitudeDegree(std::int32_t value) {
  requireRange(value >= 0 && value <= 180, "Longitude Degree must be between 0 and 180.");
}
void CheckLongitudeMinute(std::int32_t value) {
  requireRange(value >= 0 && value <= 59, "Longitude Minute must be between 0 and 60.");
}
void CheckLongitudeSecond(long double value) {
  requireRange(value >= 0 && value < 60, "Longitude Second must be between 0 and 60.");
}
void CheckLongitudeDirection(TCardinalPoint value) {
  requireRange(value == cpEast || value == cpWest, "Longitude Direction must be east or west.");
}

} // namespace gnss
