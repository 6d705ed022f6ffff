/*
 * Keeps one position reading: coordinates in degrees, minutes, seconds and hemisphere, along with
 * time, course, speed and quality values. The degree-minute-second fields are the stored form;
 * decimal degrees, radians and dddmm.mmmm are computed from them on request, and the position
 * setters split their input back into them. Distances and bearings run from this position to a
 * given point through the shared radian formulas. Setters of a single field check first and store
 * after, while Reset and Clone write the fields directly.
 */
#include "gnss/gps_position.h"

#include "gnss/coordinate_checks.h"

namespace gnss {

// The date goes back to 1 January 1900 rather than to zeros, because month 0 or day 0 could not be
// encoded; GetDateTime then gives 2, two days after 30 December 1899. The dilutions and FFix use
// -1, which keeps "none received" apart from a real 0.
void TGPSPosition::Reset() {
  FLatitude_Degree = FLatitude_Minute = 0;
  FLatitude_Second = 0;
  FLatitude_Direction = cpNorth;
  FLongitude_Degree = FLongitude_Minute = 0;
  FLongitude_Second = 0;
  FLongitude_Direction = cpEast;
  FAltitude = FHeading = FMagnetic_Heading = FCourse = FMagnetic_Course = 0;
  FSpeed_Knots = FSpeed_KMH = 0;
  FMagnetic_Variation = 0;
  FMagnetic_Variation_Direction = cpEast;
  FMagnetic_Deviation = 0;
  FMagnetic_Deviation_Direction = cpEast;
  FDay = 1;
  FMonth = 1;
  FYear = 1900;
  FHour = FMinute = FSecond = FMillisecond = 0;
  FSatellite_Count = 0;
  FPDOP = FHDOP = FVDOP = -1;
  FGeo_Height = 0;
  FFix = -1;
  FMode1 = FMode2 = 0;
  FSatellites.Clear();
}

// Copies coordinates, altitude, time, dilutions, heading, course, speeds and fix. The magnetic
// values, geo height, satellite count, modes and satellite list keep what a new object starts
// with. Fields are listed by hand, so a new one reaches the copy only when a line is added here.
std::unique_ptr<TGPSPosition> TGPSPosition::Clone() const {
  auto copy = std::make_unique<TGPSPosition>();
  copy->FLatitude_Degree = FLatitude_Degree;
  copy->FLatitude_Minute = FLatitude_Minute;
  copy->FLatitude_Second = FLatitude_Second;
  copy->FLatitude_Direction = FLatitude_Direction;
  copy->FLongitude_Degree = FLongitude_Degree;
  copy->FLongitude_Minute = FLongitude_Minute;
  copy->FLongitude_Second = FLongitude_Second;
  copy->FLongitude_Direction = FLongitude_Direction;
  copy->FAltitude = FAltitude;
  copy->FYear = FYear;
  copy->FMonth = FMonth;
  copy->FDay = FDay;
  copy->FHour = FHour;
  copy->FMinute = FMinute;
  copy->FSecond = FSecond;
  copy->FMillisecond = FMillisecond;
  copy->FHDOP = FHDOP;
  copy->FVDOP = FVDOP;
  copy->FPDOP = FPDOP;
  copy->FHeading = FHeading;
  copy->FCourse = FCourse;
  copy->FSpeed_KMH = FSpeed_KMH;
  copy->FSpeed_Knots = FSpeed_Knots;
  copy->FFix = FFix;
  return copy;
}

// Tells equal from different and gives no order: the result is 0 or -1, so it cannot serve for
// sorting. Only coordinates and altitude count, not time or speed. Seconds and altitude are
// compared exactly, without a tolerance, and a null position counts as different.
std::int32_t TGPSPosition::CompareTo(const TGPSPosition *a) const {
  if (a == nullptr) return -1;
  bool same =
      a->FLatitude_Degree == FLatitude_Degree && a->FLatitude_Minute == FLatitude_Minute &&
      a->FLatitude_Second == FLatitude_Second && a->FLatitude_Direction == FLatitude_Direction &&
      a->FLongitude_Degree == FLongitude_Degree && a->FLongitude_Minute == FLongitude_Minute &&
      a->FLongitude_Second == FLongitude_Second &&
      a->FLongitude_Direction == FLongitude_Direction && a->FAltitude == FAltitude;
  return same ? 0 : -1;
}

// The check stands before the assignment in this and the following setters, so that a value that
// raises leaves the old one in place.
void TGPSPosition::SetLatitude_Degree(std::int32_t value) {
  CheckLatitudeDegree(value);
  FLatitude_Degree = value;
}
void TGPSPosition::SetLatitude_Minute(std::int32_t value) {
  CheckLatitudeMinute(value);
  FLatitude_Minute = value;
}
void TGPSPosition::SetLatitude_Second(long double value) {
  CheckLatitudeSecond(value);
  FLatitude_Second = value;
}
void TGPSPosition::SetLatitude_Direction(TCardinalPoint value) {
  CheckLatitudeDirection(value);
  FLatitude_Direction = value;
}
void TGPSPosition::SetLongitude_Degree(std::int32_t value) {
  CheckLongitudeDegree(value);
  FLongitude_Degree = value;
}
void TGPSPosition::SetLongitude_Minute(std::int32_t value) {
  CheckLongitudeMinute(value);
  FLongitude_Minute = value;
}
void TGPSPosition::SetLongitude_Second(long double value) {
  CheckLongitudeSecond(value);
  FLongitude_Second = value;
}
void TGPSPosition::SetLongitude_Direction(TCardinalPoint value) {
  CheckLongitudeDirection(value);
  FLongitude_Direction = value;
}
// 360 itself is refused, as north is 0; results of BearingTo fit this range. A NaN fails both
// comparisons, so the condition is false for it too.
void TGPSPosition::SetHeading(long double value) {
  requireRange(value >= 0 && value < 360, "Heading must be between 0 and 360.");
  FHeading = value;
}
void TGPSPosition::SetCourse(long double value) {
  requireRange(value >= 0 && value < 360, "Course must be between 0 and 360.");
  FCourse = value;
}
void TGPSPosition::SetMagnetic_Heading(long double value) {
  requireRange(value >= 0 && value < 360, "Magnetic Heading must be between 0 and 360.");
  FMagnetic_Heading = value;
}
void TGPSPosition::SetMagnetic_Course(long double value) {
  requireRange(value >= 0 && value < 360, "Magnetic Course must be between 0 and 360.");
  FMagnetic_Course = value;
}
// Takes the size of the variation only; east or west is set separately, so a negative value is
// refused.
void TGPSPosition::SetMagnetic_Variation(long double value) {
  requireRange(value >= 0 && value < 100, "Magnetic Variation must be between 0 and 99.9.");
  FMagnetic_Variation = value;
}
void TGPSPosition::SetMagnetic_Variation_Direction(TCardinalPoint value) {
  requireRange(value == cpEast || value == cpWest,
               "Magnetic Variation Direction must be east or west.");
  FMagnetic_Variation_Direction = value;
}
void TGPSPosition::SetMagnetic_Deviation(long double value) {
  requireRange(value >= 0 && value < 100, "Magnetic Deviation must be between 0 and 99.9.");
  FMagnetic_Deviation = value;
}
void TGPSPosition::SetMagnetic_Deviation_Direction(TCardinalPoint value) {
  requireRange(value == cpEast || value == cpWest,
               "Magnetic Deviation Direction must be east or west.");
  FMagnetic_Deviation_Direction = value;
}
// The dilution setters accept -1, the value meaning that none was received.
void TGPSPosition::SetHDOP(long double value) {
  requireRange(value >= -1 && value < 100, "HDOP must be between 0 and 99.9.");
  FHDOP = value;
}
void TGPSPosition::SetVDOP(long double value) {
  requireRange(value >= -1 && value < 100, "VDOP must be between 0 and 99.9.");
  FVDOP = value;
}
void TGPSPosition::SetPDOP(long double value) {
  requireRange(value >= -1 && value < 100, "PDOP must be between 0 and 99.9.");
  FPDOP = value;
}

// Overwrites all seven date and time fields, down to the millisecond.
void TGPSPosition::SetDateTime(TDateTime value) {
  TDateTimeParts parts = DecodeDateTime(value);
  FYear = parts.Year;
  FMonth = parts.Month;
  FDay = parts.Day;
  FHour = parts.Hour;
  FMinute = parts.Minute;
  FSecond = parts.Second;
  FMillisecond = parts.Millisecond;
}

TDateTime TGPSPosition::GetDateTime() const {
  // The braces fill TDateTimeParts by position, so the order must follow its declaration, from
  // year to millisecond. Fields that form no valid date and time give 0, which as a date reads 30
  // December 1899.
  return TryEncodeDateTime({FYear, FMonth, FDay, FHour, FMinute, FSecond, FMillisecond})
      .value_or(0);
}

TDateTime TGPSPosition::GetLocalDateTime() const {
  std::optional<long> bias = CurrentTimeZoneBiasMinutes();
  if (!bias) return 0;
  // The bias is UTC minus local time in minutes, so it is subtracted: two hours east of UTC it is
  // -120, and -(-120) / 1440 adds 0.0833 of a day. It is the bias in force now, not the one on the
  // stored date.
  return GetUTCDateTime() - double(*bias) / 1440.0;
}

long double TGPSPosition::GetLatitudeAsDecimalDegrees() const {
  return DMSToDecimalDegrees(FLatitude_Degree, FLatitude_Minute, FLatitude_Second,
                             FLatitude_Direction);
}
long double TGPSPosition::GetLongitudeAsDecimalDegrees() const {
  return DMSToDecimalDegrees(FLongitude_Degree, FLongitude_Minute, FLongitude_Second,
                             FLongitude_Direction);
}
long double TGPSPosition::GetLatitudeAsRadians() const {
  return DecimalDegreesToRadians(GetLatitudeAsDecimalDegrees());
}
long double TGPSPosition::GetLongitudeAsRadians() const {
  return DecimalDegreesToRadians(GetLongitudeAsDecimalDegrees());
}
// DMSToDM knows no hemisphere, so the sign is applied here: 48, 7, 2.28 south gives -4807.038.
long double TGPSPosition::GetLatitudeAsDM() const {
  long double dm = DMSToDM(FLatitude_Degree, FLatitude_Minute, FLatitude_Second);
  return FLatitude_Direction == cpSouth ? -dm : dm;
}
long double TGPSPosition::GetLongitudeAsDM() const {
  long double dm = DMSToDM(FLongitude_Degree, FLongitude_Minute, FLongitude_Second);
  return FLongitude_Direction == cpWest ? -dm : dm;
}

// The same locals serve both halves, so the latitude must be stored before the longitude is split.
// The sign ends up in the direction: -33.5 is stored as 33, 30, 0 south.
void TGPSPosition::SetPositionInDecimalDegrees(long double latitude, long double longitude) {
  std::int32_t degree, minute;
  long double second;
  TCardinalPoint direction;
  LatitudeDecimalDegreesToDMS(latitude, degree, minute, second, direction);
  SetLatitude_Degree(degree);
  SetLatitude_Minute(minute);
  SetLatitude_Second(second);
  SetLatitude_Direction(direction);
  LongitudeDecimalDegreesToDMS(longitude, degree, minute, second, direction);
  SetLongitude_Degree(degree);
  SetLongitude_Minute(minute);
  SetLongitude_Second(second);
  SetLongitude_Direction(direction);
}

void TGPSPosition::SetPositionInDM(long double latitude, long double longitude) {
  std::int32_t degree, minute;
  long double second;
  // The absolute value goes in because DMToDMS would carry a minus sign into the parts; the sign
  // is turned into the direction below. -1131.0 as longitude becomes 11 degrees 31 minutes west,
  // and zero counts as north or east.
  DMToDMS(latitude < 0 ? -latitude : latitude, degree, minute, second);
  FLatitude_Degree = degree;
  FLatitude_Minute = minute;
  SetLatitude_Second(second);
  SetLatitude_Direction(latitude >= 0 ? cpNorth : cpSouth);
  DMToDMS(longitude < 0 ? -longitude : longitude, degree, minute, second);
  FLongitude_Degree = degree;
  FLongitude_Minute = minute;
  SetLongitude_Second(second);
  SetLongitude_Direction(longitude >= 0 ? cpEast : cpWest);
}

// The target is in signed decimal degrees, south and west negative. This position is converted
// from its stored parts on each call, so the result follows any change to them.
long double TGPSPosition::DistanceTo_KM(long double Latitude, long double Longitude) const {
  return DistanceRadiansKm(GetLatitudeAsRadians(), GetLongitudeAsRadians(),
                           DecimalDegreesToRadians(Latitude), DecimalDegreesToRadians(Longitude));
}
long double TGPSPosition::DistanceTo_KM(std::int32_t LatDeg, std::int32_t LatMin,
                                        long double LatSec, TCardinalPoint LatDir,
                                        std::int32_t LonDeg, std::int32_t LonMin,
                                        long double LonSec, TCardinalPoint LonDir) const {
  return DistanceRadiansKm(GetLatitudeAsRadians(), GetLongitudeAsRadians(),
                           DMSToRadians(LatDeg, LatMin, LatSec, LatDir),
                           DMSToRadians(LonDeg, LonMin, LonSec, LonDir));
}
long double TGPSPosition::DistanceTo_Miles(long double Latitude, long double Longitude) const {
  return KmToMiles(DistanceTo_KM(Latitude, Longitude));
}
long double TGPSPosition::DistanceTo_Miles(std::int32_t LatDeg, std::int32_t LatMin,
                                           long double LatSec, TCardinalPoint LatDir,
                                           std::int32_t LonDeg, std::int32_t LonMin,
                                           long double LonSec, TCardinalPoint LonDir) const {
  return KmToMiles(DistanceTo_KM(LatDeg, LatMin, LatSec, LatDir, LonDeg, LonMin, LonSec, LonDir));
}
// The result is in degrees, clockwise from north, as seen from this position. Unlike a distance,
// it changes when the two points are swapped.
long double TGPSPosition::BearingTo(long double Latitude, long double Longitude) const {
  return BearingRadians(GetLatitudeAsRadians(), GetLongitudeAsRadians(),
                        DecimalDegreesToRadians(Latitude), DecimalDegreesToRadians(Longitude));
}
long double TGPSPosition::BearingTo(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                                    TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                                    long double LonSec, TCardinalPoint LonDir) const {
  return BearingRadians(GetLatitudeAsRadians(), GetLongitudeAsRadians(),
                        DMSToRadians(LatDeg, LatMin, LatSec, LatDir),
                        DMSToRadians(LonDeg, LonMin, LonSec, LonDir));
}

// The range and the arrival radius go to -1, a value no real distance has, while 0 would read as
// having arrived. The bearings, velocity and cross-track error go to 0, which is also a possible
// reading, so they cannot show by themselves that nothing was received.
void TNavigationInfo::Reset() {
  FOrigin.clear();
  FDestination.clear();
  FRangeToDestination = -1;
  FTrueBearingToDestination = FMagneticBearingToDestination = 0;
  FVelocityTowardsDestination = FCrossTrackError = 0;
  FDirectionToSteer = dirForward;
  FArrivalCircleRadius = -1;
}

} // namespace gnss
