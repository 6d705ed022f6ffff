// Angle, speed and distance conversions, great-circle distance and bearing.
//
// The receiver keeps its own numbers: pi to extended precision, a knots
// factor of 0.5397 (not 1 / 1.852) and an earth radius of 6378.14 km. Hosts
// and logs compare against values computed with them, so they stay.
#pragma once

#include "gnss/gps_types.h"

#include <cstdint>

namespace gnss {

// A degree, minute, second and hemisphere angle.
struct TDMSAngle {
  std::int32_t Degree = 0;
  std::int32_t Minute = 0;
  long double Second = 0;
  TCardinalPoint Direction = cpNorth;
};

// The conversions offered both by a position and by the receiver component;
// both derive from this class so that hosts can call them on either.
class TGPSConversions {
public:
  static constexpr long double Pi = 3.1415926535897932385L;
  static constexpr long double EarthRadiusKm = 6378.14L;
  static constexpr long double KnotsPerKmh = 0.5397L;

  static long double FloatMod(long double x, long double y);

  static long double KmhToKnots(long double pSpeed) { return pSpeed * KnotsPerKmh; }
  static long double KnotsToKmh(long double pSpeed) { return pSpeed / KnotsPerKmh; }
  static long double KmToMiles(long double pDist) { return pDist / 1.609344L; }
  static long double MilesToKm(long double pDist) { return pDist * 1.609344L; }
  static long double MetersToFeet(long double pDist) { return pDist * 3.2808399L; }
  static long double FeetToMeters(long double pDist) { return pDist / 3.2808399L; }
  static long double KmToNauticalMiles(long double pDist) { return pDist / 1.852L; }
  static long double NauticalMilesToKm(long double pDist) { return pDist * 1.852L; }

  static long double DecimalDegreesToRadians(long double Degree) { return Degree * Pi / 180; }
  static long double RadiansToDecimalDegrees(long double Radian) { return Radian * 180 / Pi; }

  // South and west are negative; every other direction counts as positive.
  static long double DMSToDecimalDegrees(std::int32_t Degree, std::int32_t Minute,
                                         long double Second, TCardinalPoint Direction);
  static long double DMSToRadians(std::int32_t Degree, std::int32_t Minute, long double Second,
                                  TCardinalPoint Direction);

  // The degree-minute form dddmm.mmmm (4807.038 for 48 degrees 7.038 minutes).
  static long double DMSToDM(std::int32_t dmsDegree, std::int32_t dmsMinute, long double dmsSecond);
  static void DMSToDM(std::int32_t dmsDegree, std::int32_t dmsMinute, long double dmsSecond,
                      std::int32_t &Degree, long double &Minute);
  static void DMToDMS(std::int32_t dmDegree, long double dmMinute, std::int32_t &Degree,
                      std::int32_t &Minute, long double &Second);
  static void DMToDMS(long double dm, std::int32_t &degree, std::int32_t &minute,
                      long double &second);

  static void LatitudeDecimalDegreesToDMS(long double DecDegree, std::int32_t &Degree,
                                          std::int32_t &Minute, long double &Second,
                                          TCardinalPoint &Direction);
  static void LongitudeDecimalDegreesToDMS(long double DecDegree, std::int32_t &Degree,
                                           std::int32_t &Minute, long double &Second,
                                           TCardinalPoint &Direction);
  static void LatitudeRadiansToDMS(long double Radian, std::int32_t &Degree, std::int32_t &Minute,
                                   long double &Second, TCardinalPoint &Direction);
  static void LongitudeRadiansToDMS(long double Radian, std::int32_t &Degree, std::int32_t &Minute,
                                    long double &Second, TCardinalPoint &Direction);

  // Great-circle distance on a sphere of EarthRadiusKm (law of cosines).
  static long double Distance_KM(long double Latitude1, long double Longitude1,
                                 long double Latitude2, long double Longitude2);
  static long double Distance_KM(std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec,
                                 TCardinalPoint Lat1Dir, std::int32_t Lon1Deg, std::int32_t Lon1Min,
                                 long double Lon1Sec, TCardinalPoint Lon1Dir, std::int32_t Lat2Deg,
                                 std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
                                 std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec,
                                 TCardinalPoint Lon2Dir);
  static long double Distance_Miles(long double Latitude1, long double Longitude1,
                                    long double Latitude2, long double Longitude2);
  static long double Distance_Miles(
      std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec, TCardinalPoint Lat1Dir,
      std::int32_t Lon1Deg, std::int32_t Lon1Min, long double Lon1Sec, TCardinalPoint Lon1Dir,
      std::int32_t Lat2Deg, std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
      std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec, TCardinalPoint Lon2Dir);

  // Initial great-circle bearing in degrees, 0 <= b < 360, clockwise from north.
  static long double Bearing(long double Latitude1, long double Longitude1, long double Latitude2,
                             long double Longitude2);
  static long double Bearing(std::int32_t Lat1Deg, std::int32_t Lat1Min, long double Lat1Sec,
                             TCardinalPoint Lat1Dir, std::int32_t Lon1Deg, std::int32_t Lon1Min,
                             long double Lon1Sec, TCardinalPoint Lon1Dir, std::int32_t Lat2Deg,
                             std::int32_t Lat2Min, long double Lat2Sec, TCardinalPoint Lat2Dir,
                             std::int32_t Lon2Deg, std::int32_t Lon2Min, long double Lon2Sec,
                             TCardinalPoint Lon2Dir);

  // The same formulas on points already in radians.
  static long double DistanceRadiansKm(long double phi1, long double lambda1, long double phi2,
                                       long double lambda2);
  static long double BearingRadians(long double phi1, long double lambda1, long double phi2,
                                    long double lambda2);
};

} // namespace gnss
