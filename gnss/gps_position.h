// The decoded records: the current fix with its satellites in view, the
// beacon receiver status and the navigation data of a followed route.
//
// All floating values are extended precision and angles are degrees unless
// a name says radians. The decoder writes the F-fields directly; hosts use
// the accessors, whose setters check their ranges.
#pragma once

#include "gnss/date_time.h"
#include "gnss/gps_conversions.h"
#include "gnss/gps_satellites.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gnss {

class TGPSPosition : public TGPSConversions {
public:
  TGPSPosition() { Reset(); }
  TGPSPosition(const TGPSPosition &) = delete;
  TGPSPosition &operator=(const TGPSPosition &) = delete;
  ~TGPSPosition() = default;

  std::int32_t FLatitude_Degree;
  std::int32_t FLatitude_Minute;
  long double FLatitude_Second;
  TCardinalPoint FLatitude_Direction;
  std::int32_t FLongitude_Degree;
  std::int32_t FLongitude_Minute;
  long double FLongitude_Second;
  TCardinalPoint FLongitude_Direction;
  long double FAltitude;
  long double FHeading;
  long double FMagnetic_Heading;
  long double FCourse;
  long double FMagnetic_Course;
  long double FSpeed_Knots;
  long double FSpeed_KMH;
  long double FMagnetic_Variation;
  TCardinalPoint FMagnetic_Variation_Direction;
  long double FMagnetic_Deviation;
  TCardinalPoint FMagnetic_Deviation_Direction;
  std::uint16_t FDay, FMonth, FYear;
  std::uint16_t FHour, FMinute, FSecond, FMillisecond;
  std::uint16_t FSatellite_Count;
  long double FPDOP, FHDOP, FVDOP; // -1: none received
  long double FGeo_Height;
  std::int32_t FFix;   // -1 none received, 0 no fix, else the quality
  std::int32_t FMode1; // 0 none, 1 automatic, 2 manual
  std::int32_t FMode2; // 0 none, else as sent (1 no fix, 2 2-D, 3 3-D)
  TSatellites FSatellites;

  // Every field to its initial value; the satellite list is emptied.
  void Reset();
  // A copy of the position, time, dilutions, heading, course, speeds and fix;
  // everything else as after Reset and no satellites.
  std::unique_ptr<TGPSPosition> Clone() const;
  // 0 when `a` holds the same latitude, longitude and altitude; -1 otherwise.
  std::int32_t CompareTo(const TGPSPosition *a) const;

  // Accessors; the setters of angles, headings, courses, variations and
  // dilutions raise EVoskGPSReceiverException for a value out of range.
  std::int32_t Latitude_Degree() const { return FLatitude_Degree; }
  void SetLatitude_Degree(std::int32_t value);
  std::int32_t Latitude_Minute() const { return FLatitude_Minute; }
  void SetLatitude_Minute(std::int32_t value);
  long double Latitude_Second() const { return FLatitude_Second; }
  void SetLatitude_Second(long double value);
  TCardinalPoint Latitude_Direction() const { return FLatitude_Direction; }
  void SetLatitude_Direction(TCardinalPoint value);
  std::int32_t Longitude_Degree() const { return FLongitude_Degree; }
  void SetLongitude_Degree(std::int32_t value);
  std::int32_t Longitude_Minute() const { return FLongitude_Minute; }
  void SetLongitude_Minute(std::int32_t value);
  long double Longitude_Second() const { return FLongitude_Second; }
  void SetLongitude_Second(long double value);
  TCardinalPoint Longitude_Direction() const { return FLongitude_Direction; }
  void SetLongitude_Direction(TCardinalPoint value);
  long double Altitude() const { return FAltitude; }
  void SetAltitude(long double value) { FAltitude = value; }
  long double Heading() const { return FHeading; }
  void SetHeading(long double value);
  long double Course() const { return FCourse; }
  void SetCourse(long double value);
  long double Speed_Knots() const { return FSpeed_Knots; }
  void SetSpeed_Knots(long double value) { FSpeed_Knots = value; }
  long double Speed_KMH() const { return FSpeed_KMH; }
  void SetSpeed_KMH(long double value) { FSpeed_KMH = value; }
  long double Magnetic_Variation() const { return FMagnetic_Variation; }
  void SetMagnetic_Variation(long double value);
  TCardinalPoint Magnetic_Variation_Direction() const { return FMagnetic_Variation_Direction; }
  void SetMagnetic_Variation_Direction(TCardinalPoint value);
  long double Magnetic_Deviation() const { return FMagnetic_Deviation; }
  void SetMagnetic_Deviation(long double value);
  TCardinalPoint Magnetic_Deviation_Direction() const { return FMagnetic_Deviation_Direction; }
  void SetMagnetic_Deviation_Direction(TCardinalPoint value);
  long double Magnetic_Heading() const { return FMagnetic_Heading; }
  void SetMagnetic_Heading(long double value);
  long double Magnetic_Course() const { return FMagnetic_Course; }
  void SetMagnetic_Course(long double value);
  std::uint16_t Day() const { return FDay; }
  std::uint16_t Month() const { return FMonth; }
  std::uint16_t Year() const { return FYear; }
  std::uint16_t Hour() const { return FHour; }
  std::uint16_t Minute() const { return FMinute; }
  std::uint16_t Second() const { return FSecond; }
  std::uint16_t Millisecond() const { return FMillisecond; }
  TDateTime DateTime() const { return GetDateTime(); }
  void SetDateTime(TDateTime value);
  std::uint16_t Satellite_Count() const { return FSatellite_Count; }
  void SetSatellite_Count(std::uint16_t value) { FSatellite_Count = value; }
  long double PDOP() const { return FPDOP; }
  void SetPDOP(long double value);
  long double HDOP() const { return FHDOP; }
  void SetHDOP(long double value);
  long double VDOP() const { return FVDOP; }
  void SetVDOP(long double value);
  long double Geo_Height() const { return FGeo_Height; }
  void SetGeo_Height(long double value) { FGeo_Height = value; }
  std::int32_t Fix() const { return FFix; }
  void SetFix(std::int32_t value) { FFix = value; }
  std::int32_t Mode1() const { return FMode1; }
  void SetMode1(std::int32_t value) { FMode1 = value; }
  std::int32_t Mode2() const { return FMode2; }
  void SetMode2(std::int32_t value) { FMode2 = value; }
  TSatellites &Satellites() { return FSatellites; }
  const TSatellites &Satellites() const { return FSatellites; }

  long double GetLatitudeAsDecimalDegrees() const;
  long double GetLongitudeAsDecimalDegrees() const;
  long double GetLatitudeAsRadians() const;
  long double GetLongitudeAsRadians() const;
  long double GetLatitudeAsDM() const;
  long double GetLongitudeAsDM() const;
  long double GetAltitude() const { return FAltitude; }

  // The fix's UTC date and time; 0 when the fields form no valid value.
  TDateTime GetDateTime() const;
  TDateTime GetUTCDateTime() const { return GetDateTime(); }
  // The UTC value shifted by the time-zone bias in force now; 0 when the
  // time zone cannot be read.
  TDateTime GetLocalDateTime() const;

  // Store through the checking setters, latitude first; a rejected value
  // raises at its setter, the ones before it have stored.
  void SetPositionInDecimalDegrees(long double latitude, long double longitude);
  void SetPositionInDM(long double latitude, long double longitude);

  long double DistanceTo_KM(long double Latitude, long double Longitude) const;
  long double DistanceTo_KM(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                            TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                            long double LonSec, TCardinalPoint LonDir) const;
  long double DistanceTo_Miles(long double Latitude, long double Longitude) const;
  long double DistanceTo_Miles(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                               TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                               long double LonSec, TCardinalPoint LonDir) const;
  long double BearingTo(long double Latitude, long double Longitude) const;
  long double BearingTo(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                        TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                        long double LonSec, TCardinalPoint LonDir) const;
};

// Beacon receiver status (MSS).
class TReceiverStatus {
public:
  TReceiverStatus() { Reset(); }
  void Reset() { FSignalStrength = FSNR = FFrequency = FDataRate = 0; }

  long double FSignalStrength; // dB
  long double FSNR;            // dB
  long double FFrequency;      // kHz as sent
  long double FDataRate;       // bit/s as sent

  long double SignalStrength() const { return FSignalStrength; }
  void SetSignalStrength(long double v) { FSignalStrength = v; }
  long double SNR() const { return FSNR; }
  void SetSNR(long double v) { FSNR = v; }
  long double Frequency() const { return FFrequency; }
  void SetFrequency(long double v) { FFrequency = v; }
  long double DataRate() const { return FDataRate; }
  void SetDataRate(long double v) { FDataRate = v; }
};

// What a navigation device reports while it follows a route.
class TNavigationInfo {
public:
  TNavigationInfo() { Reset(); }
  void Reset();

  std::string FOrigin;
  std::string FDestination;
  long double FRangeToDestination; // nautical miles as sent; -1 none received
  long double FTrueBearingToDestination;
  long double FMagneticBearingToDestination;
  long double FVelocityTowardsDestination; // knots as sent
  long double FCrossTrackError;            // nautical miles as sent
  TDirection FDirectionToSteer;
  long double FArrivalCircleRadius; // as sent; -1 none received

  const std::string &Origin() const { return FOrigin; }
  void SetOrigin(const std::string &v) { FOrigin = v; }
  const std::string &Destination() const { return FDestination; }
  void SetDestination(const std::string &v) { FDestination = v; }
  long double RangeToDestination() const { return FRangeToDestination; }
  void SetRangeToDestination(long double v) { FRangeToDestination = v; }
  long double TrueBearingToDestination() const { return FTrueBearingToDestination; }
  void SetTrueBearingToDestination(long double v) { FTrueBearingToDestination = v; }
  long double MagneticBearingToDestination() const { return FMagneticBearingToDestination; }
  void SetMagneticBearingToDestination(long double v) { FMagneticBearingToDestination = v; }
  long double VelocityTowardsDestination() const { return FVelocityTowardsDestination; }
  void SetVelocityTowardsDestination(long double v) { FVelocityTowardsDestination = v; }
  long double CrossTrackError() const { return FCrossTrackError; }
  void SetCrossTrackError(long double v) { FCrossTrackError = v; }
  TDirection DirectionToSteer() const { return FDirectionToSteer; }
  void SetDirectionToSteer(TDirection v) { FDirectionToSteer = v; }
  long double ArrivalCircleRadius() const { return FArrivalCircleRadius; }
  void SetArrivalCircleRadius(long double v) { FArrivalCircleRadius = v; }
};

} // namespace gnss
