// The position record, its conversions and checking setters.
#include "gnss/gps_position.h"
#include "gnss/gps_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

using namespace gnss;

namespace {

// Turns the expected exception into its text so that a test can compare it. The text for no
// exception matches none of the messages, so a setter that accepts a bad value shows up as a plain
// difference. Exceptions of other types pass through and fail the test.
std::string messageOf(const std::function<void()> &action) {
  try {
    action();
  } catch (const EVoskGPSReceiverException &e) {
    return e.what();
  }
  return "(nothing raised)";
}

} // namespace

TEST(PositionRecord, NewPositionHoldsTheResetValues) {
  TGPSPosition p;
  EXPECT_EQ(p.FLatitude_Degree, 0);
  EXPECT_EQ(p.FLatitude_Direction, cpNorth);
  EXPECT_EQ(p.FLongitude_Direction, cpEast);
  EXPECT_EQ(p.FMagnetic_Variation_Direction, cpEast);
  // The dilution values and the fix start at -1, which tells "nothing received yet" from a real 0.
  EXPECT_EQ(p.FPDOP, -1);
  EXPECT_EQ(p.FHDOP, -1);
  EXPECT_EQ(p.FVDOP, -1);
  EXPECT_EQ(p.FFix, -1);
  EXPECT_EQ(p.FSatellites.Count(), 0);
  // The scale counts days from 30 December 1899 as day 0, which makes 1 January 1900 day 2.
  TDateTimeParts when = DecodeDateTime(p.GetDateTime());
  EXPECT_EQ(when.Year, 1900);
  EXPECT_EQ(when.Month, 1);
  EXPECT_EQ(when.Day, 1);
  // 1 January 1900 is day 2 of the platform's date-time scale.
  EXPECT_DOUBLE_EQ(p.GetDateTime(), 2.0);
}

TEST(PositionRecord, CheckingSettersRejectWithTheirMessagesAndKeepTheField) {
  struct Case {
    const char *what;
    std::function<void(TGPSPosition &)> set;
    const char *message;
  };
  // The messages name both limits, but the upper one is refused for minutes, seconds and
  // full-circle angles: 60 and 360 fail. Degrees are different, as 90 and 180 pass in the next
  // test. For HDOP -1.5 is refused although -1, the reset value, is accepted.
  const Case cases[] = {
      {"lat deg 91", [](auto &p) { p.SetLatitude_Degree(91); },
       "Latitude Degree must be between 0 and 90."},
      {"lat deg -1", [](auto &p) { p.SetLatitude_Degree(-1); },
       "Latitude Degree must be between 0 and 90."},
      {"lat min 60", [](auto &p) { p.SetLatitude_Minute(60); },
       "Latitude Minute must be between 0 and 60."},
      {"lat sec 60", [](auto &p) { p.SetLatitude_Second(60); },
       "Latitude Second must be between 0 and 60."},
      {"lat dir E", [](auto &p) { p.SetLatitude_Direction(cpEast); },
       "Latitude Direction must be north or south."},
      {"lon deg 181", [](auto &p) { p.SetLongitude_Degree(181); },
       "Longitude Degree must be between 0 and 180."},
      {"lon min 60", [](auto &p) { p.SetLongitude_Minute(60); },
       "Longitude Minute must be between 0 and 60."},
      {"lon sec -0.1", [](auto &p) { p.SetLongitude_Second(-0.1L); },
       "Longitude Second must be between 0 and 60."},
      {"lon dir N", [](auto &p) { p.SetLongitude_Direction(cpNorth); },
       "Longitude Direction must be east or west."},
      {"heading 360", [](auto &p) { p.SetHeading(360); }, "Heading must be between 0 and 360."},
      {"course -1", [](auto &p) { p.SetCourse(-1); }, "Course must be between 0 and 360."},
      {"mag heading 360", [](auto &p) { p.SetMagnetic_Heading(360); },
       "Magnetic Heading must be between 0 and 360."},
      {"mag course 400", [](auto &p) { p.SetMagnetic_Course(400); },
       "Magnetic Course must be between 0 and 360."},
      {"variation 100", [](auto &p) { p.SetMagnetic_Variation(100); },
       "Magnetic Variation must be between 0 and 99.9."},
      {"variation dir S", [](auto &p) { p.SetMagnetic_Variation_Direction(cpSouth); },
       "Magnetic Variation Direction must be east or west."},
      {"deviation -1", [](auto &p) { p.SetMagnetic_Deviation(-1); },
       "Magnetic Deviation must be between 0 and 99.9."},
      {"deviation dir N", [](auto &p) { p.SetMagnetic_Deviation_Direction(cpNorth); },
       "Magnetic Deviation Direction must be east or west."},
      {"HDOP -1.5", [](auto &p) { p.SetHDOP(-1.5L); }, "HDOP must be between 0 and 99.9."},
      {"HDOP 100", [](auto &p) { p.SetHDOP(100); }, "HDOP must be between 0 and 99.9."},
      {"VDOP 100", [](auto &p) { p.SetVDOP(100); }, "VDOP must be between 0 and 99.9."},
      {"PDOP -2", [](auto &p) { p.SetPDOP(-2); }, "PDOP must be between 0 and 99.9."},
  };
  for (const Case &c : cases) {
    // Each case gets a new position with three known values, so a refused call that still wrote to
    // one of them, or changed a neighbouring field, is noticed.
    TGPSPosition p;
    p.FLatitude_Degree = 12;
    p.FHDOP = 1.5L;
    p.FHeading = 7;
    EXPECT_EQ(messageOf([&] { c.set(p); }), c.message) << c.what;
    EXPECT_EQ(p.FLatitude_Degree, 12) << c.what;
    EXPECT_EQ(p.FHDOP, 1.5L) << c.what;
    EXPECT_EQ(p.FHeading, 7) << c.what;
  }
}

TEST(PositionRecord, CheckingSettersAcceptTheirBounds) {
  TGPSPosition p;
  p.SetHeading(359.9L);
  // The reset value must stay settable, although the setter's message speaks of 0 to 99.9.
  p.SetHDOP(-1);
  p.SetVDOP(99.9L);
  p.SetLatitude_Degree(90);
  p.SetLongitude_Degree(180);
  EXPECT_EQ(p.FHeading, 359.9L);
  EXPECT_EQ(p.FHDOP, -1);
  // Variation and deviation have separate directions: setting one to west must leave the other at
  // its initial east.
  p.SetMagnetic_Deviation_Direction(cpWest);
  EXPECT_EQ(p.FMagnetic_Deviation_Direction, cpWest);
  EXPECT_EQ(p.FMagnetic_Variation_Direction, cpEast);
}

TEST(SatelliteRecord, CheckingSettersAndSystemOfTheTalker) {
  TSatellite s;
  EXPECT_EQ(s.FSatelliteType, "GP");
  EXPECT_EQ(messageOf([&] { s.SetAzimuth(360); }), "Azimuth must be between 0 and 360.");
  EXPECT_EQ(messageOf([&] { s.SetElevation(91); }), "Elevation must be between 0 and 90.");
  EXPECT_EQ(messageOf([&] { s.SetSignalToNoiseRatio(100); }),
            "SignalToNoiseRatio must be between 0 and 99.");
  EXPECT_EQ(messageOf([&] { s.SetSignalToNoiseRatio(-1); }),
            "SignalToNoiseRatio must be between 0 and 99.");
  s.SetAzimuth(359);
  EXPECT_EQ(s.FAzimuth, 359);
  // Several systems answer to two talker codes, such as "GB" and "BD". The match is
  // case-sensitive, so "gp" is unknown, and so is "GN", which names no single system.
  const std::pair<const char *, TSatelliteType> talkers[] = {
      {"GP", GpsSatellite},     {"GL", GlonassSatellite}, {"BD", BeidouSatellite},
      {"GB", BeidouSatellite},  {"GA", GalileoSatellite}, {"QZ", QzssSatellite},
      {"GQ", QzssSatellite},    {"IR", IrnssSatellite},   {"GI", IrnssSatellite},
      {"GN", UnknownSatellite}, {"PG", UnknownSatellite}, {"gp", UnknownSatellite},
  };
  for (auto [talker, type] : talkers) {
    // Written straight to the field, with no setter in between, so the type has to be worked out
    // from the current text at each call.
    s.FSatelliteType = talker;
    EXPECT_EQ(s.SatelliteTypeName(), type) << talker;
  }
}

TEST(Conversions, AnglesBetweenTheirForms) {
  using C = TGPSConversions;
  // 48 + 7/60 + 2.28/3600 = 48.1173, and south or west makes the result negative.
  EXPECT_NEAR(double(C::DMSToDecimalDegrees(48, 7, 2.28L, cpSouth)), -48.1173, 1e-12);
  EXPECT_NEAR(double(C::DMSToDecimalDegrees(11, 31, 0, cpWest)), -11.516666666666667, 1e-12);
  // This form packs degrees and minutes into one number, degrees times 100 plus minutes: 4800 + 7
  // + 2.28/60 = 4807.038.
  EXPECT_NEAR(double(C::DMSToDM(48, 7, 2.28L)), 4807.038, 1e-9);
  EXPECT_NEAR(double(C::DMSToDM(41, 30, 30)), 4130.5, 1e-12);
  std::int32_t deg, min;
  long double sec, minutes;
  // The overload with two results keeps the degrees multiplied by 100, hence 4100 and not 41;
  // adding both parts gives the packed form.
  C::DMSToDM(41, 30, 30, deg, minutes);
  EXPECT_EQ(deg, 4100);
  EXPECT_EQ(minutes, 30.5L);
  // The way back: 4807.038 splits into 48 degrees and 7.038 minutes, and 0.038 minutes are 2.28
  // seconds.
  C::DMToDMS(4807.038L, deg, min, sec);
  EXPECT_EQ(deg, 48);
  EXPECT_EQ(min, 7);
  EXPECT_NEAR(double(sec), 2.28, 1e-9);
  C::DMToDMS(4130.5L, deg, min, sec);
  EXPECT_EQ(deg, 41);
  EXPECT_EQ(min, 30);
  EXPECT_NEAR(double(sec), 30, 1e-12);
  // Unlike the two results above, the degrees passed here are plain ones, 41 and not 4100.
  C::DMToDMS(41, 30.5L, deg, min, sec);
  EXPECT_EQ(deg, 41);
  EXPECT_EQ(min, 30);
  EXPECT_EQ(sec, 30);

  struct Case {
    long double value;
    bool latitude;
    std::int32_t degree, minute;
    double second;
    TCardinalPoint direction;
  };
  // For -0.5 the degree is 0 and can't carry a sign, so the direction alone tells west from east.
  // Zero itself counts as north or east.
  const Case cases[] = {
      {-0.5L, false, 0, 30, 0, cpWest},   {0, false, 0, 0, 0, cpEast},
      {-41.5L, true, 41, 30, 0, cpSouth}, {48.1173L, true, 48, 7, 2.28, cpNorth},
      {0, true, 0, 0, 0, cpNorth},
  };
  for (const Case &c : cases) {
    TCardinalPoint dir;
    if (c.latitude)
      C::LatitudeDecimalDegreesToDMS(c.value, deg, min, sec, dir);
    else
      C::LongitudeDecimalDegreesToDMS(c.value, deg, min, sec, dir);
    EXPECT_EQ(deg, c.degree) << double(c.value);
    EXPECT_EQ(min, c.minute) << double(c.value);
    EXPECT_NEAR(double(sec), c.second, 1e-9) << double(c.value);
    EXPECT_EQ(dir, c.direction) << double(c.value);
  }
  TCardinalPoint dir;
  C::LatitudeRadiansToDMS(-C::Pi / 4, deg, min, sec, dir);
  EXPECT_EQ(deg, 45);
  EXPECT_EQ(dir, cpSouth);
  EXPECT_EQ(C::RadiansToDecimalDegrees(C::Pi), 180);
  EXPECT_EQ(C::Pi, 3.1415926535897932385L);
}

// Speed and distance use different factors: knots go by 0.5397 per km/h, so 10 knots become 10 /
// 0.5397 = 18.5288 km/h, while nautical miles go by 1.852 km. Replacing one with the other would
// change the speeds the receiver reports.
TEST(Conversions, UnitsKeepTheReceiversOwnFactors) {
  using C = TGPSConversions;
  const struct {
    const char *what;
    long double got, expected;
  } cases[] = {
      {"KmhToKnots(100)", C::KmhToKnots(100), 53.97L},
      {"KnotsToKmh(10)", C::KnotsToKmh(10), 10 / 0.5397L},
      {"KmToMiles(1.609344)", C::KmToMiles(1.609344L), 1},
      {"MilesToKm(1)", C::MilesToKm(1), 1.609344L},
      {"MetersToFeet(1)", C::MetersToFeet(1), 3.2808399L},
      {"FeetToMeters(3.2808399)", C::FeetToMeters(3.2808399L), 1},
      {"KmToNauticalMiles(1.852)", C::KmToNauticalMiles(1.852L), 1},
      {"NauticalMilesToKm(2)", C::NauticalMilesToKm(2), 3.704L},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(double(c.got), double(c.expected), 1e-12) << c.what;
  EXPECT_NEAR(double(C::KnotsToKmh(10)), 18.5288, 1e-4); // not 18.52
}

TEST(Conversions, DistanceAndBearingOnTheReceiversSphere) {
  using C = TGPSConversions;
  // Arguments are latitude and longitude of the start, then of the target. Bearings run clockwise
  // from north, and west comes out as 270, not -90.
  EXPECT_NEAR(double(C::Bearing(0, 0, 0, 1)), 90, 1e-12);
  EXPECT_NEAR(double(C::Bearing(0, 0, 1, 0)), 0, 1e-12);
  EXPECT_NEAR(double(C::Bearing(0, 0, 0, -1)), 270, 1e-12);
  EXPECT_NEAR(double(C::Bearing(0, 1, 0, 0)), 270, 1e-12);
  // One degree of a sphere of 6378.14 km.
  EXPECT_NEAR(double(C::Distance_KM(0, 0, 0, 1)), 6378.14 * 3.14159265358979323846 / 180, 1e-9);
  EXPECT_NEAR(double(C::Distance_KM(0, 0, 0, 1)), 111.3195, 1e-4);
  EXPECT_NEAR(double(C::Distance_Miles(0, 0, 0, 1)), 111.31954 / 1.609344, 1e-4);
  // The overload with degrees, minutes, seconds and direction must agree with the decimal one:
  // from 1 degree south to the equator is again one degree of arc.
  EXPECT_NEAR(
      double(C::Distance_KM(0, 0, 0, cpNorth, 0, 0, 0, cpEast, 1, 0, 0, cpSouth, 0, 0, 0, cpEast)),
      111.3195, 1e-4);
  EXPECT_NEAR(
      double(C::Bearing(0, 0, 0, cpNorth, 0, 0, 0, cpEast, 0, 0, 0, cpNorth, 1, 0, 0, cpWest)), 270,
      1e-12);
}

TEST(Conversions, DistanceOfIdenticalOrNearlyIdenticalPointsIsNeverNaN) {
  using C = TGPSConversions;
  // Near the south pole the unclamped cosine of these comes out above 1.
  const long double points[][2] = {{-89.9949L, 10},
                                   {-89.9082L, 0},
                                   {48.1173L, 11.5166666666666667L},
                                   {-33.8688L, 151.2093L},
                                   {0, 0}};
  for (auto &pt : points) {
    long double d = C::Distance_KM(pt[0], pt[1], pt[0], pt[1]);
    EXPECT_FALSE(std::isnan(d)) << double(pt[0]);
    // The arc cosine is very steep near 1: a cosine off by 1.1e-16 already gives an angle of about
    // 1.5e-8 radians, or 0.0001 km on this sphere. That is why a metre is allowed here instead of
    // an exact 0.
    EXPECT_NEAR(double(d), 0, 1e-3);
    long double near = C::Distance_KM(pt[0], pt[1], pt[0] + 1e-12L, pt[1]);
    EXPECT_FALSE(std::isnan(near));
  }
  // Antipodes: half the circumference, not NaN.
  EXPECT_NEAR(double(C::Distance_KM(10, 20, -10, -160)), 6378.14 * 3.14159265358979323846, 1e-6);
}

TEST(PositionRecord, CurrentPositionForDistanceBearingAndForms) {
  TGPSPosition p;
  // The sign goes into the direction and the fields hold magnitudes; the getters below must join
  // the two again.
  p.SetPositionInDM(-4807.038L, 1131.0L);
  EXPECT_EQ(p.FLatitude_Degree, 48);
  EXPECT_EQ(p.FLatitude_Minute, 7);
  EXPECT_NEAR(double(p.FLatitude_Second), 2.28, 1e-9);
  EXPECT_EQ(p.FLatitude_Direction, cpSouth);
  EXPECT_EQ(p.FLongitude_Degree, 11);
  EXPECT_EQ(p.FLongitude_Minute, 31);
  EXPECT_NEAR(double(p.FLongitude_Second), 0, 1e-9);
  EXPECT_EQ(p.FLongitude_Direction, cpEast);
  EXPECT_NEAR(double(p.GetLatitudeAsDM()), -4807.038, 1e-9);
  EXPECT_NEAR(double(p.GetLatitudeAsDecimalDegrees()), -48.1173, 1e-12);

  // A second position with other minutes: 2905.25 is 29 degrees 5.25 minutes, and the quarter
  // minute is 15 seconds.
  p.SetPositionInDM(-4130.5L, 2905.25L);
  EXPECT_EQ(p.FLatitude_Degree, 41);
  EXPECT_EQ(p.FLatitude_Minute, 30);
  EXPECT_NEAR(double(p.FLatitude_Second), 30, 1e-9);
  EXPECT_EQ(p.FLongitude_Degree, 29);
  EXPECT_EQ(p.FLongitude_Minute, 5);
  EXPECT_NEAR(double(p.FLongitude_Second), 15, 1e-9);

  p.SetPositionInDecimalDegrees(0, 0);
  EXPECT_NEAR(double(p.DistanceTo_KM(0, 1)), 111.3195, 1e-4);
  EXPECT_NEAR(double(p.BearingTo(0, -1)), 270, 1e-12);
  EXPECT_NEAR(double(p.BearingTo(1, 0, 0, cpNorth, 0, 0, 0, cpEast)), 0, 1e-12);
  EXPECT_EQ(p.DistanceTo_KM(0, 0), 0);
}

TEST(PositionRecord, RejectedDecimalPositionLeavesThePositionAsItWas) {
  TGPSPosition p;
  p.SetPositionInDecimalDegrees(10.5L, 20.25L);
  // The longitude 0 would be valid by itself, yet the old 20 degrees 15 minutes must remain: a
  // refused latitude may not leave a position that is half new.
  EXPECT_EQ(messageOf([&] { p.SetPositionInDecimalDegrees(95, 0); }),
            "Latitude Degree must be between 0 and 90.");
  EXPECT_EQ(p.FLatitude_Degree, 10);
  EXPECT_EQ(p.FLatitude_Minute, 30);
  EXPECT_EQ(p.FLongitude_Degree, 20);
  EXPECT_EQ(p.FLongitude_Minute, 15);
}

TEST(PositionRecord, CloneCopiesTheFixAndCompareToWatchesPositionAndAltitude) {
  TGPSPosition p;
  p.SetPositionInDecimalDegrees(48.5L, -11.25L);
  p.FAltitude = 545.4L;
  p.FHDOP = 0.9L;
  p.FFix = 4;
  p.FSpeed_Knots = 3;
  p.FGeo_Height = 46.9L; // not cloned
  p.FSatellites.Add(new TSatellite);
  auto clone = p.Clone();
  // Equal here doesn't mean identical: the original has a satellite and a geoid height that the
  // clone lacks, and CompareTo still answers 0.
  EXPECT_EQ(clone->CompareTo(&p), 0);
  EXPECT_EQ(p.CompareTo(clone.get()), 0);
  EXPECT_EQ(clone->FHDOP, 0.9L);
  EXPECT_EQ(clone->FFix, 4);
  EXPECT_EQ(clone->FSpeed_Knots, 3);
  EXPECT_EQ(clone->FGeo_Height, 0);
  EXPECT_EQ(clone->FSatellites.Count(), 0);
  clone->FAltitude = 545.5L;
  // The clone is the higher one and the answer is still -1, the same as for a null pointer. The
  // result tells equal from different and can't be used for sorting.
  EXPECT_EQ(clone->CompareTo(&p), -1);
  EXPECT_EQ(p.CompareTo(nullptr), -1);
}

TEST(DateTime, UtcValueOfTheStoredFields) {
  TGPSPosition p;
  p.FYear = 1994;
  p.FMonth = 3;
  p.FDay = 23;
  p.FHour = 12;
  p.FMinute = 35;
  p.FSecond = 19;
  p.FMillisecond = 500;
  // 23 March 1994 is day 34416 of the platform's scale.
  EXPECT_NEAR(p.GetUTCDateTime(), 34416 + (12 * 3600 + 35 * 60 + 19.5) / 86400.0, 1e-9);
  TGPSPosition q;
  q.SetDateTime(p.GetDateTime());
  EXPECT_EQ(q.FYear, 1994);
  EXPECT_EQ(q.FDay, 23);
  EXPECT_EQ(q.FSecond, 19);
  EXPECT_EQ(q.FMillisecond, 500);
  // Day, month, year. 2100 is divisible by 100 but not by 400, so it has no 29 February, while
  // 2000 below has one. An impossible date gives 0 and raises nothing.
  const std::uint16_t invalid[][3] = {{0, 1, 2000}, {1, 13, 2000}, {29, 2, 2100}, {32, 1, 2000}};
  for (auto &d : invalid) {
    q.FDay = d[0];
    q.FMonth = d[1];
    q.FYear = d[2];
    EXPECT_EQ(q.GetUTCDateTime(), 0) << d[0] << "." << d[1] << "." << d[2];
  }
  q.FDay = 29;
  q.FMonth = 2;
  q.FYear = 2000;
  // The date is valid now, so the 0 comes from the hour alone.
  q.FHour = 24;
  EXPECT_EQ(q.GetUTCDateTime(), 0);
}

TEST(DateTime, LocalValueUsesTheSystemTimeZone) {
  const char *saved = std::getenv("TZ");
  // Copied before the first setenv, which may make the pointer from getenv invalid.
  std::string savedValue = saved ? saved : "";
  // A zone three hours east of UTC without daylight time.
  setenv("TZ", "XXX-3", 1);
  tzset();
  TGPSPosition p;
  p.FYear = 2020;
  p.FMonth = 6;
  p.FDay = 1;
  p.FHour = 22;
  TDateTimeParts local = DecodeDateTime(p.GetLocalDateTime());
  EXPECT_EQ(local.Day, 2);
  EXPECT_EQ(local.Hour, 1);
  setenv("TZ", "YYY+5", 1);
  tzset();
  local = DecodeDateTime(p.GetLocalDateTime());
  EXPECT_EQ(local.Day, 1);
  EXPECT_EQ(local.Hour, 17);
  // The zone belongs to the whole process, so later tests would see it. The checks above are
  // EXPECTs because a failed ASSERT would return before this point.
  if (saved)
    setenv("TZ", savedValue.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(ReceiverDerivedValues, AccessorsAnswerTheStoredFields) {
  TVoskCustomGPSReceiver r;
  // A reference to the receiver's own position, so the writes below are what its accessors read.
  TGPSPosition &p = r.GetPosition();
  EXPECT_EQ(r.GetMagnetic_Variation(), 0);
  p.FMagnetic_Variation = 3.5L;
  p.FMagnetic_Variation_Direction = cpWest;
  EXPECT_EQ(r.GetMagnetic_Variation(), -3.5L);
  p.FMagnetic_Variation_Direction = cpNorth; // every direction but east is negative
  EXPECT_EQ(r.GetMagnetic_Variation(), -3.5L);
  p.FMagnetic_Deviation = 1;
  EXPECT_EQ(r.GetMagnetic_Deviation(), 1);
  // The answer is the stored fix number and not a yes or no: before any fix it is -1, which counts
  // as true in a condition.
  EXPECT_EQ(r.IsFix(), -1);
  p.FFix = 4;
  EXPECT_EQ(r.IsFix(), 4);
  p.FMode2 = 3;
  EXPECT_EQ(r.GetMode2(), "3");
  p.FSatellite_Count = 65535;
  EXPECT_EQ(r.GetSatelliteCount(), 65535);
  EXPECT_EQ(r.Version(), 3.81);
  EXPECT_EQ(r.KmhToKnots(100), TGPSConversions::KmhToKnots(100));
}
