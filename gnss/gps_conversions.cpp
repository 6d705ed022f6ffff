/*
 * Converts angles between decimal degrees, radians, degree-minute-second and dddmm.mmmm forms, and
 * computes distance and bearing on a sphere. Nothing is kept between calls. The distance and
 * bearing overloads only convert their arguments: distances end in DistanceRadiansKm and bearings
 * in BearingRadians, so a change to a formula there reaches both input forms. Splitting decimal
 * degrees or radians moves the sign into a hemisphere, and DMSToDecimalDegrees puts it back.
 */
#include "gnss/gps_conversions.h"

#include <algorithm>
#include <cmath>

namespace gnss {

// Floored remainder, which takes the sign of y, where std::fmod takes that of x: FloatMod(-30,
// 360) is -30 - 360 * -1 = 330. BearingRadians relies on this to lift negative angles into the
// range from 0 to a whole turn. y must not be zero.
long double TGPSConversions::FloatMod(long double x, long double y) {
  return x - y * std::floor(x / y);
}

// The sign is applied to the finished sum, so the parts are expected to be non-negative: 48, 7, 30
// gives 48 + 0.11667 + 0.00833 = 48.125, or -48.125 for south. With a negative Degree the minutes
// would count against it.
long double TGPSConversions::DMSToDecimalDegrees(std::int32_t Degree, std::int32_t Minute,
                                                 long double Second, TCardinalPoint Direction) {
  long double value = Degree + Minute / 60.0L + Second / 3600.0L;
  return (Direction == cpSouth || Direction == cpWest) ? -value : value;
}

long double TGPSConversions::DMSToRadians(std::int32_t Degree, std::int32_t Minute,
                                          long double Second, TCardinalPoint Direction) {
  return DecimalDegreesToRadians(DMSToDecimalDegrees(Degree, Minute, Second, Direction));
}

// 48, 7, 30 gives 4800 + 7 + 0.5 = 4807.5. No hemisphere goes in, so a caller that needs a sign
// applies it to the result.
long double TGPSConversions::DMSToDM(std::int32_t dmsDegree, std::int32_t dmsMinute,
                                     long double dmsSecond) {
  return dmsDegree * 100.0L + dmsMinute + dmsSecond / 60.0L;
}

void TGPSConversions::DMSToDM(std::int32_t dmsDegree, std::int32_t dmsMinute, long double dmsSecond,
                              std::int32_t &Degree, long double &Minute) {
  Degree = dmsDegree * 100;
  Minute = dmsMinute + dmsSecond / 60.0L;
}

void TGPSConversions::DMToDMS(std::int32_t dmDegree, long double dmMinute, std::int32_t &Degree,
                              std::int32_t &Minute, long double &Second) {
  Degree = dmDegree;
  long double whole = std::trunc(dmMinute);
  Minute = std::int32_t(whole);
  Second = (dmMinute - whole) * 60;
}

// Dividing by 100 parts the degrees from the minutes: 4807.038 gives 48, leaves 7.038, and that
// gives 7 minutes and 2.28 seconds. Truncation goes toward zero, so a negative dm gives parts that
// are negative or zero; a caller wanting positive parts passes the absolute value.
void TGPSConversions::DMToDMS(long double dm, std::int32_t &degree, std::int32_t &minute,
                              long double &second) {
  degree = std::int32_t(std::trunc(dm / 100));
  long double minutes = dm - degree * 100.0L;
  minute = std::int32_t(std::trunc(minutes));
  second = (minutes - minute) * 60;
}

namespace {
// Drops the sign, so the caller must take the hemisphere from the signed value. 48.125 gives 48,
// then 0.125 * 60 = 7.5 gives 7, then 0.5 * 60 gives 30. Nothing is rounded or carried, so a
// binary fraction may show as 59.999... seconds instead of the next full minute.
void decimalToDMS(long double value, std::int32_t &Degree, std::int32_t &Minute,
                  long double &Second) {
  long double a = std::fabs(value);
  Degree = std::int32_t(std::trunc(a));
  long double m = (a - Degree) * 60;
  Minute = std::int32_t(std::trunc(m));
  Second = (m - Minute) * 60;
}
} // namespace

// Zero counts as north; -33.5 gives 33, 30, 0 and south.
void TGPSConversions::LatitudeDecimalDegreesToDMS(long double DecDegree, std::int32_t &Degree,
                                                  std::int32_t &Minute, long double &Second,
                                                  TCardinalPoint &Direction) {
  Direction = DecDegree < 0 ? cpSouth : cpNorth;
  decimalToDMS(DecDegree, Degree, Minute, Second);
}

// Zero counts as east; the split itself is the same as for latitude.
void TGPSConversions::LongitudeDecimalDegreesToDMS(long double DecDegree, std::int32_t &Degree,
                                                   std::int32_t &Minute, long double &Second,
                                                   TCardinalPoint &Direction) {
  Direction = DecDegree < 0 ? cpWest : cpEast;
  decimalToDMS(DecDegree, Degree, Minute, Second);
}

void TGPSConversions::LatitudeRadiansToDMS(long double Radian, std::int32_t &Degree,
                                           std::int32_t &Minute, long double &Second,
                                           TCardinalPoint &Direction) {
  LatitudeDecimalDegreesToDMS(RadiansToDecimalDegrees(Radian), Degree, Minute, Second, Direction);
}

void TGPSConversions::LongitudeRadiansToDMS(long double Radian, std::int32_t &Degree,
                                            std::int32_t &Minute, long double &Second,
                                            TCardinalPoint &Direction) {
  LongitudeDecimalDegreesToDMS(RadiansToDecimalDegrees(Radian), Degree, Minute, Second, Direction);
}

// Finds the angle between the points from their angular distances to the pole, c1 and c2, and the
// difference in longitude, then scales it by the radius. Two points on the equator a quarter turn
// apart have cosine 0, so the arc is pi / 2 and the distance about 10018.76 km.
long double TGPSConversions::DistanceRadiansKm(long double phi1, long double lambda1,
                                               long double phi2, long double lambda2) {
  long double c1 = Pi / 2 - phi1;
  long double c2 = Pi / 2 - phi2;
  long double cosine =
      std::cos(c1) * std::cos(c2) + std::sin(c1) * std::sin(c2) * std::cos(lambda1 - lambda2);
  // Rounding can push the cosine of (nearly) identical or antipodal points a
  // hair beyond +-1, where the arc cosine has no value.
  cosine = std::clamp(cosine, -1.0L, 1.0L);
  return std::acos(cosine) * EarthRadiusKm;
}

// Takes radians but returns degrees, for the direction at point 1 toward point 2, so the order of
// the points matters. For a point on the equator a quarter turn to the west, y is -1 and x is 0;
// atan2 gives -pi / 2, FloatMod makes that 3 * pi / 2, and the result is 270.
long double TGPSConversions::BearingRadians(long double phi1, long double lambda1, long double phi2,
                                            long double lambda2) {
  long double y = std::sin(lambda2 - lambda1) * std::cos(phi2);
  long double x = std::cos(phi1) * std::sin(phi2) -
                  std::sin(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
  long double turn = FloatMod(std::atan2(y, x), 2 * Pi);
  // A bearing a hair west of north rounds up to a whole turn; it is north.
  if (turn >= 2 * Pi) turn = 0;
  return RadiansToDecimalDegrees(turn);
}

// Decimal degrees carry their hemisphere in the sign, south and west being negative.
long double TGPSConversions::Distance_KM(long double Latitude1, long double Longitude1,
                                         long double Latitude2, long double Longitude2) {
  return DistanceRadiansKm(DecimalDegreesToRadians(Latitude1), DecimalDegreesToRadians(Longitude1),
                           DecimalDegreesToRadians(Latitude2), DecimalDegreesToRadians(Longitude2));
}

long double TGPSConversions::Distance_KM(
    std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec, TCardinalPoint Lat1Dir,
    std::int32_t Lon1Deg, std::int32_t Lon1Min, long double Lon1Sec, TCardinalPoint Lon1Dir,
    std::int32_t Lat2Deg, std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
    std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec, TCardinalPoint Lon2Dir) {
  return DistanceRadiansKm(DMSToRadians(Lat1Deg, Lat1Min, Lat1Sec, Lat1Dir),
                           DMSToRadians(Lon1Deg, Lon1Min, Lon1Sec, Lon1Dir),
                           DMSToRadians(Lat2Deg, Lat2Min, Lat2Sec, Lat2Dir),
                           DMSToRadians(Lon2Deg, Lon2Min, Lon2Sec, Lon2Dir));
}

long double TGPSConversions::Distance_Miles(long double Latitude1, long double Longitude1,
                                            long double Latitude2, long double Longitude2) {
  return KmToMiles(Distance_KM(Latitude1, Longitude1, Latitude2, Longitude2));
}

long double TGPSConversions::Distance_Miles(
    std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec, TCardinalPoint Lat1Dir,
    std::int32_t Lon1Deg, std::int32_t Lon1Min, long double Lon1Sec, TCardinalPoint Lon1Dir,
    std::int32_t Lat2Deg, std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
    std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec, TCardinalPoint Lon2Dir) {
  return KmToMiles(Distance_KM(Lat1Deg, Lat1Min, Lat1Sec, Lat1Dir, Lon1Deg, Lon1Min, Lon1Sec,
                               Lon1Dir, Lat2Deg, Lat2Min, Lat2Sec, Lat2Dir, Lon2Deg, Lon2Min,
                               Lon2Sec, Lon2Dir));
}

long double TGPSConversions::Bearing(long double Latitude1, long double Longitude1,
                                     long double Latitude2, long double Longitude2) {
  return BearingRadians(DecimalDegreesToRadians(Latitude1), DecimalDegreesToRadians(Longitude1),
                        DecimalDegreesToRadians(Latitude2), DecimalDegreesToRadians(Longitude2));
}

// The parts are joined into signed radians first, so the direction arguments decide the sign here.
long double TGPSConversions::Bearing(
    std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec, TCardinalPoint Lat1Dir,
    std::int32_t Lon1Deg, std::int32_t Lon1Min, long double Lon1Sec, TCardinalPoint Lon1Dir,
    std::int32_t Lat2Deg, std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
    std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec, TCardinalPoint Lon2Dir) {
  return BearingRadians(DMSToRadians(Lat1Deg, Lat1Min, Lat1Sec, Lat1Dir),
                        DMSToRadians(Lon1Deg, Lon1Min, Lon1Sec, Lon1Dir),
                        DMSToRadians(Lat2Deg, Lat2Min, Lat2Sec, Lat2Dir),
                        DMSToRadians(Lon2Deg, Lon2Min, Lon2Sec, Lon2Dir));
}

} // namespace gnss
