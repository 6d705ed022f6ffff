// Decoding of each sentence type into the records, and the events that
// follow each sentence.
#include "event_recorder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace gnss;
using gnss::testing::EventRecorder;

namespace {

// The tests feed complete sentences to a receiver and compare the decoded records and the order of
// the events with what is expected. Most are tables of cases run by runCases, which uses a new
// receiver for each case, feeds any preparing sentences, attaches an EventRecorder and then feeds
// the sentence under test. Event names are compared first, then the case's own check reads the
// records. Tests that follow state across several sentences, such as satellite cycles, keep one
// receiver and depend on the order of their feeds.
constexpr const char *exampleGGA =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// The sentence with its checksum and line end, as a receiver sends it.
std::string sent(TVoskCustomGPSReceiver &r, const std::string &body) {
  // The checksum goes on first, since the line end has to close the finished sentence.
  return r.AddTerminatorToNMEA(r.AddCheckSumToNMEA(body));
}

// Cases are filled in by position, so the order of the fields matters. A null check means that the
// events alone are compared.
struct Case {
  const char *name;
  std::vector<std::string> before; // bodies fed first, events not checked
  std::string body;                // the sentence under test, without checksum
  std::vector<std::string> events; // names of the events it fires, in order
  std::function<void(TVoskCustomGPSReceiver &)> check;
};

// Cuts each event at its first blank, so "Latitude 48 7 2.28 0" becomes "Latitude"; one without
// arguments stays whole. Receive is dropped because it belongs to the block and would otherwise
// end every list.
std::vector<std::string> eventNames(std::vector<std::string> events) {
  std::vector<std::string> names;
  for (auto &e : events) {
    std::string name = e.substr(0, e.find(' '));
    if (name != "Receive") names.push_back(name);
  }
  return names;
}

void runCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    // A new receiver for each case keeps values from leaking into the next one, so cases can be
    // added or moved freely.
    TVoskCustomGPSReceiver r;
    for (const std::string &b : c.before)
      r.FeedGPSReceiver(sent(r, b));
    // Attached after the preparing sentences, so their events are not recorded.
    EventRecorder rec(r);
    r.FeedGPSReceiver(sent(r, c.body));
    EXPECT_EQ(eventNames(rec.take()), c.events) << c.name;
    if (c.check) {
      // Names the case in failures raised inside its check, which would otherwise show just the
      // line.
      SCOPED_TRACE(c.name);
      c.check(r);
    }
  }
}

// What a sentence fires when it is accepted but changes nothing that has an event of its own.
const std::vector<std::string> newOnly = {"NewCommand"};
// For a sentence whose decoding ends early: not even NewCommand is fired.
const std::vector<std::string> nothing = {};

} // namespace

TEST(Sentences, ExampleGGAFillsThePositionAndFiresInOrderOnce) {
  TVoskCustomGPSReceiver r;
  EventRecorder rec(r);
  r.FeedGPSReceiver(std::string(exampleGGA) + "\r\n");
  // 4807.038 is 48 degrees and 7.038 minutes: 0.038 * 60 gives 2.28 seconds, and 48 + 7.038 / 60
  // gives 48.1173. The last number of the latitude and longitude events is the direction, 0 for
  // north and 2 for east.
  std::vector<std::string> expected = {
      std::string("NewCommand ") + exampleGGA,
      "Position2D 48.1173 11.5166666666667",
      "Position3D 48.1173 11.5166666666667 545.4",
      "Latitude 48 7 2.28 0",
      "Longitude 11 31 0 2",
      "Altitude 545.4",
      "Receive",
  };
  EXPECT_EQ(rec.take(), expected);
  const TGPSPosition &p = r.GetPosition();
  EXPECT_EQ(p.FHour, 12);
  EXPECT_EQ(p.FMinute, 35);
  EXPECT_EQ(p.FSecond, 19);
  EXPECT_EQ(p.FMillisecond, 0);
  EXPECT_EQ(p.FLatitude_Degree, 48);
  EXPECT_EQ(p.FLatitude_Minute, 7);
  EXPECT_EQ(p.FLatitude_Second, 2.28L);
  EXPECT_EQ(p.FLatitude_Direction, cpNorth);
  EXPECT_EQ(p.FLongitude_Degree, 11);
  EXPECT_EQ(p.FLongitude_Minute, 31);
  EXPECT_EQ(p.FLongitude_Second, 0);
  EXPECT_EQ(p.FLongitude_Direction, cpEast);
  EXPECT_EQ(r.IsFix(), 1);
  EXPECT_EQ(r.GetSatelliteCount(), 8);
  EXPECT_EQ(r.GetHDOP(), 0.9L);
  EXPECT_EQ(r.GetAltitude(), 545.4L);
  EXPECT_EQ(r.GetGeo_Height(), 46.9L);

  // The same sentence again moves nothing, so the change events stay away while NewCommand and
  // Receive still come.
  r.FeedGPSReceiver(std::string(exampleGGA) + "\r\n");
  EXPECT_EQ(rec.take(),
            (std::vector<std::string>{std::string("NewCommand ") + exampleGGA, "Receive"}));
}

TEST(Sentences, PositionTimeAndFix) {
  // Returns a reference to the receiver's own record, so a check reads the state after the last
  // feed.
  auto pos = [](TVoskCustomGPSReceiver &r) -> TGPSPosition & { return r.GetPosition(); };
  // Each case lists the events in firing order. Coordinates, altitude, speed and course are
  // compared with the values held before, so the preparing sentences decide which events are due.
  const std::vector<Case> cases = {
      {"GGA without a fix yet",
       {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
       "$GPGGA,,,,,,0,,,,M,,M,,",
       {"NewCommand", "Position3D", "Altitude"},
       [&](auto &r) {
         // Empty coordinates keep the old position, so there is no 2D event. The empty altitude
         // becomes 0, down from 545.4, and that alone fires Position3D and Altitude.
         EXPECT_EQ(pos(r).FLatitude_Degree, 48);
         EXPECT_EQ(pos(r).FFix, 0);
         // An empty dilution is stored as -1, which tells it from a real value, while the empty
         // satellite count becomes 0.
         EXPECT_EQ(pos(r).FHDOP, -1);
         EXPECT_EQ(pos(r).FAltitude, 0);
         EXPECT_EQ(pos(r).FSatellite_Count, 0);
         EXPECT_EQ(pos(r).FHour, 0); // an empty time is midnight
       }},
      {"GGA in the southern hemisphere",
       {},
       "$GPGGA,123519,4807.038,S,01131.000,W,2,08,0.9,545.4,M,46.9,M,,",
       {"NewCommand", "Position2D", "Position3D", "Latitude", "Longitude", "Altitude"},
       [&](auto &r) {
         // South makes the decimal degrees negative, while the stored degree, minute and second go
         // with a separate direction.
         EXPECT_NEAR(double(r.GetLatitudeAsDecimalDegrees()), -48.1173, 1e-12);
         EXPECT_EQ(pos(r).FLongitude_Direction, cpWest);
         EXPECT_EQ(r.IsFix(), 2);
       }},
      {"zero latitude switching hemisphere is no move",
       {"$GPGGA,000000,0000.000,N,01131.000,E,1,08,0.9,5,M,4,M,,"},
       "$GPGGA,000000,0000.000,S,01131.000,E,1,08,0.9,5,M,4,M,,",
       newOnly,
       [&](auto &r) { EXPECT_EQ(pos(r).FLatitude_Direction, cpSouth); }},
      {"only the latitude moves",
       {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
       "$GPGGA,123520,4807.039,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
       {"NewCommand", "Position2D", "Position3D", "Latitude"},
       nullptr},
      {"only the altitude moves",
       {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
       "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.5,M,46.9,M,,",
       {"NewCommand", "Position3D", "Altitude"},
       nullptr},
      {"unreadable coordinate keeps the old one",
       {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
       "$GPGGA,123520,4807.03x,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
       newOnly,
       [&](auto &r) { EXPECT_EQ(pos(r).FLatitude_Second, 2.28L); }},
      {"GNS with mode letters and no altitude unit",
       {},
       "$GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,",
       {"NewCommand", "Position2D", "Position3D", "Latitude", "Longitude", "Altitude"},
       [&](auto &r) {
         // The two mode letters RR count as a fix of 1. GNS has no unit field after the altitude,
         // so the next field is already the geoid height.
         EXPECT_EQ(r.IsFix(), 1);
         EXPECT_EQ(r.GetAltitude(), 25.63L);
         EXPECT_EQ(r.GetGeo_Height(), 11.24L);
         EXPECT_EQ(pos(r).FSatellite_Count, 13);
       }},
      {"time with a fraction",
       {},
       "$GPGGA,123519.5,,,,,1,08,0.9,,M,,M,,",
       newOnly,
       [&](auto &r) {
         EXPECT_EQ(pos(r).FSecond, 19);
         // The fraction is read as part of a second: .5 is 500 milliseconds.
         EXPECT_EQ(pos(r).FMillisecond, 500);
       }},
      {"time of one digit",
       {},
       "$GPGLL,,,,,7,A",
       newOnly,
       [&](auto &r) {
         // A short time is filled from the right, so a lone 7 means seconds, not hours.
         EXPECT_EQ(pos(r).FSecond, 7);
         EXPECT_EQ(pos(r).FMinute, 0);
         EXPECT_EQ(r.IsFix(), 1);
       }},
      {"RMC status V after quality 4",
       {"$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,"},
       "$GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,",
       newOnly,
       [&](auto &r) { EXPECT_EQ(r.IsFix(), 0); }},
      {"RMC status A keeps quality 4",
       {"$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,"},
       "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,",
       newOnly,
       [&](auto &r) { EXPECT_EQ(r.IsFix(), 4); }},
      {"RMC on a new position",
       {},
       "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,230394,020.3,E",
       {"NewCommand", "Position2D", "Position3D", "Latitude", "Longitude", "Speed", "Course"},
       [&](auto &r) {
         // Status A gives 1 here because no better fix was known; in the case above it left
         // quality 4 alone.
         EXPECT_EQ(r.IsFix(), 1);
         EXPECT_EQ(pos(r).FDay, 23);
         EXPECT_EQ(pos(r).FMonth, 3);
         EXPECT_EQ(pos(r).FYear, 2094); // two-digit years are of the 2000s
         EXPECT_EQ(r.GetSpeed_Knots(), 0.5L);
         // Knots are divided by 0.5397, so 0.5 knots gives about 0.926 km/h. The test repeats the
         // same long double division and can therefore compare exactly.
         EXPECT_EQ(r.GetSpeed_KMH(), 0.5L / 0.5397L);
         EXPECT_EQ(r.GetCourse(), 54.7L);
         // An east variation is positive; the next case shows west as negative.
         EXPECT_EQ(r.GetMagnetic_Variation(), 20.3L);
       }},
      {"RMC with a west variation and a mode letter",
       {},
       "$GPRMC,125106,V,3854.5087,N,07726.4523,W,0.0,0.0,241011,10.5,W,S",
       {"NewCommand", "Position2D", "Position3D", "Latitude", "Longitude"},
       [&](auto &r) {
         // The letter W turns 10.5 into -10.5, and the mode letter after it does no harm. Speed
         // and course of 0.0 equal the starting values, so neither fires an event.
         EXPECT_EQ(r.GetMagnetic_Variation(), -10.5L);
         EXPECT_EQ(pos(r).FYear, 2011);
       }},
      {"VTG with an empty course",
       {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"},
       "$GPVTG,,T,,M,005.5,N,010.2,K",
       {"NewCommand", "Course"},
       [&](auto &r) {
         // An empty course reads as 0, a change from 54.7 that fires Course. The speed is the same
         // as before and stays quiet.
         EXPECT_EQ(r.GetCourse(), 0);
         EXPECT_EQ(r.GetSpeed_KMH(), 10.2L);
       }},
      {"VTG first values",
       {},
       "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
       {"NewCommand", "Speed", "Course"},
       [&](auto &r) {
         // The magnetic course is kept apart from the true course and has no event in this list.
         EXPECT_EQ(r.GetMagnetic_Course(), 34.4L);
         EXPECT_EQ(r.GetSpeed_Knots(), 5.5L);
       }},
      {"ZDA with all fields",
       {},
       "$GPZDA,201530.00,04,07,2002,00,00",
       newOnly,
       [&](auto &r) {
         EXPECT_EQ(pos(r).FHour, 20);
         EXPECT_EQ(pos(r).FDay, 4);
         EXPECT_EQ(pos(r).FMonth, 7);
         // This sentence carries all four digits of the year, so no century is added as for RMC.
         EXPECT_EQ(pos(r).FYear, 2002);
       }},
      {"ZDA without the zone fields reads the default year",
       {},
       "$GPZDA,201530.00,04,07,2002",
       newOnly,
       [&](auto &r) { EXPECT_EQ(pos(r).FYear, 1900); }},
      {"ZDA with an unreadable day ends the sentence",
       {},
       "$GPZDA,201530.00,xx,07,2002,00,00",
       nothing,
       [&](auto &r) {
         // Fields are stored as they are read: the hour is already in place when the day fails,
         // while day and month keep their starting value of 1.
         EXPECT_EQ(pos(r).FHour, 20);
         EXPECT_EQ(pos(r).FDay, 1);
         EXPECT_EQ(pos(r).FMonth, 1);
       }},
      {"GSA modes and dilutions",
       {},
       "$GPGSA,M,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
       newOnly,
       [&](auto &r) {
         // M is stored as 2 and A as 1, as the next case shows, whereas the second mode stays
         // text.
         EXPECT_EQ(r.GetMode1(), 2);
         EXPECT_EQ(r.GetMode2(), "3");
         // The three dilutions follow twelve satellite fields, and the empty ones among those
         // still count towards the position.
         EXPECT_EQ(r.GetPDOP(), 2.5L);
         EXPECT_EQ(r.GetHDOP(), 1.3L);
         EXPECT_EQ(r.GetVDOP(), 2.1L);
       }},
      {"GSA automatic without dilutions",
       {},
       "$GPGSA,A,1,,,,,,,,,,,,,,,",
       newOnly,
       [&](auto &r) {
         EXPECT_EQ(r.GetMode1(), 1);
         // Empty dilutions give -1 here as well.
         EXPECT_EQ(r.GetVDOP(), -1);
       }},
      {"HDG with deviation and variation",
       {},
       "$HCHDG,101.1,1.0,W,3.5,E",
       newOnly,
       [&](auto &r) {
         EXPECT_EQ(r.GetMagnetic_Heading(), 101.1L);
         // The deviation keeps its size and its direction in two fields, while the variation below
         // is one signed number.
         EXPECT_EQ(pos(r).FMagnetic_Deviation, 1.0L);
         EXPECT_EQ(pos(r).FMagnetic_Deviation_Direction, cpWest);
         EXPECT_EQ(r.GetMagnetic_Variation(), 3.5L);
       }},
      {"HDT first heading",
       {},
       "$HEHDT,360.0,T",
       {"NewCommand", "Heading"},
       [&](auto &r) { EXPECT_EQ(r.GetHeading(), 360); }},
      {"HDT same heading again", {"$HEHDT,360.0,T"}, "$HEHDT,360.0,T", newOnly, nullptr},
      {"HDM",
       {},
       "$HCHDM,238.5,M",
       newOnly,
       [&](auto &r) { EXPECT_EQ(r.GetMagnetic_Heading(), 238.5L); }},
      {"MSS beacon status",
       {},
       "$GPMSS,55,27,318.0,100,1",
       newOnly,
       [&](auto &r) {
         // The first four fields are read in order: signal strength, signal-to-noise ratio,
         // frequency and data rate.
         EXPECT_EQ(r.GetReceiverStatus().FSignalStrength, 55);
         EXPECT_EQ(r.GetReceiverStatus().FSNR, 27);
         EXPECT_EQ(r.GetReceiverStatus().FFrequency, 318);
         EXPECT_EQ(r.GetReceiverStatus().FDataRate, 100);
       }},
      {"a type that is not decoded",
       {},
       "$PGRMZ,246,f,3",
       {"UnknownCommand", "NewCommand"},
       nullptr},
  };
  runCases(cases);
}

TEST(Sentences, FixIndicatorAndStatusTexts) {
  // GNS mode texts carry one letter per constellation: three before
  // NMEA 0183 4.10, four, six or more after it.
  const std::pair<const char *, int> indicators[] = {
      {"", 0},     {"N", 0},     {"NN", 0}, {"NNN", 0}, {"NNNN", 0}, {"NNNNNN", 0}, {"NNNNNNN", 0},
      {"A", 1},    {"D", 1},     {"AN", 1}, {"AAN", 1}, {"NNNA", 1}, {"ANNNNN", 1}, {"RRFFNN", 1},
      {"DDDD", 1}, {"NNNNE", 1}, {"2", 2},  {"8", 8},   {"-1", 1},   {"n", 1},      {"nnnn", 1},
  };
  // Text made of capital N alone, or none at all, means no fix, whatever its length. A number such
  // as 8 is taken as it is. Anything else gives 1: one other letter among the N is enough, and
  // lowercase n is not taken for N.
  for (auto [text, fix] : indicators) {
    // Built anew for each text, so a fix left by the previous one cannot decide the result.
    TVoskCustomGPSReceiver r;
    r.FeedGPSReceiver(sent(r, std::string("$GNGNS,,,,,,") + text + ",,,,,,"));
    EXPECT_EQ(r.IsFix(), fix) << "'" << text << "'";
  }
  // The status letter is read without regard to case, and an empty one counts as no fix.
  const std::pair<const char *, int> statuses[] = {{"A", 1}, {"a", 1}, {"V", 0}, {"", 0}};
  for (auto [text, fix] : statuses) {
    TVoskCustomGPSReceiver r;
    r.FeedGPSReceiver(sent(r, std::string("$GPRMC,,") + text + ",,,,,,,,,"));
    EXPECT_EQ(r.IsFix(), fix) << "'" << text << "'";
  }
}

TEST(Sentences, TheLastFieldRunsToTheLineEndWithoutAChecksum) {
  // Each sentence is read once as sent with its checksum and once as sent
  // without one (checksums not enforced): the last field must read alike.
  struct LastField {
    const char *body;
    // Returns text, so that numbers, directions and names can share one table.
    std::function<std::string(TVoskCustomGPSReceiver &)> read;
    std::string expected;
  };
  auto number = [](long double v) { return gnss::testing::num(v); };
  const LastField cases[] = {
      {"$GPGLL,4916.45,N,12311.12,W,225444,A", [](auto &r) { return std::to_string(r.IsFix()); },
       "1"},
      {"$GPGLL,4916.45,N,12311.12,W",
       [](auto &r) { return std::to_string(int(r.GetPosition().FLongitude_Direction)); },
       std::to_string(int(cpWest))},
      {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", [&](auto &r) { return number(r.GetVDOP()); },
       "2.1"},
      {"$GPGSV,1,1,02,01,40,083,46,02,17,308,41",
       [](auto &r) {
         // The satellite under test is the second, whose signal-to-noise ratio is the last field.
         // If it was not stored, the text "(none)" fails the comparison instead of a null pointer
         // being read.
         const TSatellite *s = r.GetPosition().FSatellites.GetById(2, "GP");
         return s ? std::to_string(s->FSignalToNoiseRatio) : std::string("(none)");
       },
       "41"},
      {"$HCHDG,101.1,1.0,W,2.5,W", [&](auto &r) { return number(r.GetMagnetic_Variation()); },
       "-2.5"},
      {"$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,230394,020.3,W",
       [&](auto &r) { return number(r.GetMagnetic_Variation()); }, "-20.3"},
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2", [&](auto &r) { return number(r.GetSpeed_KMH()); },
       "10.2"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
       [&](auto &r) { return number(r.GetAltitude()) + " " + number(r.GetGeo_Height()); },
       "545.4 46.9"},
      {"$GPBWC,220516,5130.02,N,00046.34,W,213.8,T,218.0,M,0004.6,N,EGLM",
       [](auto &r) { return r.GetNavigationInfo().FDestination; }, "EGLM"},
      {"$GPWPL,4917.16,N,12310.64,W,003",
       [](auto &r) { return r.WayPoints().Count() == 1 ? r.WayPoints().GetItem(0)->FName : ""; },
       "003"},
  };
  for (const LastField &c : cases) {
    TVoskCustomGPSReceiver withSum;
    withSum.FeedGPSReceiver(sent(withSum, c.body));
    EXPECT_EQ(c.read(withSum), c.expected) << c.body;
    // A second receiver, so that a value decoded by the first cannot hide a failure.
    TVoskCustomGPSReceiver without;
    // Has to be set before feeding, because the sentence below carries no checksum.
    without.SetForceCheckSum(false);
    // With no '*' in the sentence, the line end is what closes the last field.
    without.FeedGPSReceiver(without.AddTerminatorToNMEA(c.body));
    EXPECT_EQ(c.read(without), c.expected) << c.body << " without a checksum";
  }
}

TEST(Sentences, NumberFieldRules) {
  // A field with a foreign character reads as 0; one that is still no
  // number keeps the old value.
  const std::pair<const char *, long double> altitudes[] = {
      {"12.5", 12.5L}, {"+7", 7}, {"-3.25", -3.25L}, {"1e3", 0},     {"12,3", 12},
      {".5", 0.5L},    {"5.", 5}, {"-", 100},        {"1.2.3", 100}, {"+-1", 100},
  };
  // In "1e3" the e is foreign, so the result is 0. "1.2.3" has just digits and points but is no
  // number, so 100 stays. In "12,3" the comma ends the field after 12.
  for (auto [text, altitude] : altitudes) {
    TVoskCustomGPSReceiver r;
    // Preset to 100, so that keeping the old value can be told from reading 0.
    r.GetPosition().FAltitude = 100;
    r.FeedGPSReceiver(sent(r, std::string("$GPGGA,,,,,,1,,,") + text + ",M,,M,,"));
    EXPECT_EQ(r.GetAltitude(), altitude) << text;
  }
  // Integers keep their target when they cannot be read.
  TVoskCustomGPSReceiver r;
  r.GetPosition().FSatellite_Count = 5;
  // 7.5 is not an integer, so the count of 5 set above has to survive.
  r.FeedGPSReceiver(sent(r, "$GPGGA,,,,,,1,7.5,,,M,,M,,"));
  EXPECT_EQ(r.GetSatelliteCount(), 5);
}

TEST(Sentences, SatellitesAccumulateOverTheMessagesOfEachTalker) {
  TVoskCustomGPSReceiver r;
  EventRecorder rec(r);
  r.FeedGPSReceiver(sent(r, "$GPGSV,2,1,05,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45") +
                    sent(r, "$GPGSV,2,2,05,15,10,100,"));
  // Each satellite is reported while its message is decoded, ahead of that message's NewCommand.
  // Satellites, without a number, comes once, with message 2 of 2. Receive comes once too, since
  // both messages are fed as one block.
  std::vector<std::string> expected = {
      "Satellite GP 1 40 83 46",
      "Satellite GP 2 17 308 41",
      "Satellite GP 12 7 344 39",
      "Satellite GP 14 22 228 45",
      "NewCommand $GPGSV,2,1,05,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*78",
      "Satellite GP 15 10 100 0", // an empty signal-to-noise field is 0
      "Satellites",
      "NewCommand $GPGSV,2,2,05,15,10,100,*48",
      "Receive",
  };
  EXPECT_EQ(rec.take(), expected);
  TSatellites &list = r.GetSatellites();
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetById(15, "GP")->FSignalToNoiseRatio, 0);

  // Message 1 of the GLONASS talker replaces its satellites only.
  r.FeedGPSReceiver(sent(r, "$GLGSV,3,1,09,65,10,020,30"));
  r.FeedGPSReceiver(sent(r, "$GLGSV,3,1,09,66,11,021,31"));
  // Five GP satellites and number 66. The second message 1 of the GL talker removed 65, although
  // its cycle of three was never completed.
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.GetById(65, "GL"), nullptr);
  EXPECT_NE(list.GetById(66, "GL"), nullptr);
  rec.take();
  // Message 2 of 3 never arrived, yet the last message still adds its satellite and fires
  // Satellites.
  r.FeedGPSReceiver(sent(r, "$GLGSV,3,3,09,67,12,022,32"));
  EXPECT_EQ(list.Count(), 7);
  EXPECT_EQ(rec.take(),
            (std::vector<std::string>{
                "Satellite GL 67 12 22 32", "Satellites",
                "NewCommand " + r.AddCheckSumToNMEA("$GLGSV,3,3,09,67,12,022,32"), "Receive"}));

  // Within one cycle a satellite listed again is reported but keeps the
  // values it was listed with first.
  r.FeedGPSReceiver(sent(r, "$GLGSV,3,1,09,67,13,023,33"));
  // Drops the events of the new cycle's first message, so that front() below belongs to the
  // second.
  rec.take();
  r.FeedGPSReceiver(sent(r, "$GLGSV,3,2,09,67,50,050,50"));
  EXPECT_EQ(rec.take().front(), "Satellite GL 67 50 50 50");
  // The new GL cycle removed 66 and the old 67, which leaves five GP satellites and the new 67.
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.GetById(67, "GL")->FElevation, 13);

  // Message number 0 empties the list and fires nothing at all.
  rec.take();
  r.FeedGPSReceiver(sent(r, "$GPGSV,1,0,05,01,40,083,46"));
  // The list is emptied for both talkers, not just for GP, which sent the message.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(rec.take(), std::vector<std::string>{"Receive"});
}

TEST(Sentences, NoCycleOfSatellitesOutlivesTheNextWhenAFirstMessageIsLost) {
  // What each talker lists, as "talker prn:snr" in list order.
  auto listed = [](TVoskCustomGPSReceiver &r) {
    // Text with talker, number and signal-to-noise ratio shows at once which cycle an entry comes
    // from: the test gives each cycle its own range of ratios.
    std::vector<std::string> out;
    TSatellites &list = r.GetSatellites();
    for (int i = 0; i < list.Count(); ++i)
      out.push_back(list.GetItem(i)->FSatelliteType + " " +
                    std::to_string(list.GetItem(i)->FPseudoRandomCode) + ":" +
                    std::to_string(list.GetItem(i)->FSignalToNoiseRatio));
    return out;
  };
  // A message spoilt on the line: its checksum no longer holds.
  auto spoilt = [](std::string sentence) {
    // Flips the lowest bit of the last character before the '*', turning 34 into 35, and leaves
    // the checksum as it was.
    sentence[sentence.find('*') - 1] ^= 1;
    return sentence;
  };
  using Listed = std::vector<std::string>;
  for (bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "checksums enforced" : "checksums not enforced");
    TVoskCustomGPSReceiver r;
    // Both settings must give the same lists. Not enforcing checksums accepts sentences without
    // one, but a checksum that is present and wrong still gets its sentence rejected.
    r.SetForceCheckSum(forced);
    r.FeedGPSReceiver(sent(r, "$GPGSV,2,1,06,01,40,083,41,02,17,308,42,03,07,344,43,04,22,228,44") +
                      sent(r, "$GPGSV,2,2,06,05,10,100,45,06,11,101,46") +
                      sent(r, "$GLGSV,1,1,01,65,10,020,30"));
    EXPECT_EQ(listed(r), (Listed{"GP 1:41", "GP 2:42", "GP 3:43", "GP 4:44", "GP 5:45", "GP 6:46",
                                 "GL 65:30"}));

    // The next cycle's first message is lost: its second still replaces the
    // old cycle's satellites of that talker, and the other talker's stay.
    r.FeedGPSReceiver(
        spoilt(sent(r, "$GPGSV,2,1,06,01,40,083,31,02,17,308,32,03,07,344,33,04,22,228,34")) +
        sent(r, "$GPGSV,2,2,06,05,10,100,35,06,11,101,36"));
    // Satellites 1 to 4 are gone although nothing replaced them, because their cycle is over. The
    // GL entry moves to the front, as the new GP satellites are appended behind it.
    EXPECT_EQ(listed(r), (Listed{"GL 65:30", "GP 5:35", "GP 6:36"}));

    // A cycle of another count after a lost message, and a satellite listed
    // twice within one cycle, which keeps its first values.
    r.FeedGPSReceiver(sent(r, "$GPGSV,3,1,09,07,40,083,27,08,17,308,28") +
                      spoilt(sent(r, "$GPGSV,3,2,09,09,40,083,29")) +
                      sent(r, "$GPGSV,3,3,09,07,10,100,99,10,11,101,20"));
    // Message 3 still belongs to the cycle begun by message 1, although message 2 was rejected.
    // Satellite 7 therefore keeps 27 instead of taking 99, and 10 is added.
    EXPECT_EQ(listed(r), (Listed{"GL 65:30", "GP 7:27", "GP 8:28", "GP 10:20"}));
    // A message 2 of 2 cannot continue a cycle of three, so it starts the GP satellites afresh
    // even without its message 1.
    r.FeedGPSReceiver(sent(r, "$GPGSV,2,2,06,05,10,100,25,06,11,101,26"));
    EXPECT_EQ(listed(r), (Listed{"GL 65:30", "GP 5:25", "GP 6:26"}));
  }
}

TEST(Sentences, Navigation) {
  // Like the position helper above, a reference into the receiver, read after the feed.
  auto nav = [](TVoskCustomGPSReceiver &r) -> TNavigationInfo & { return r.GetNavigationInfo(); };
  const std::vector<Case> cases = {
      {"RMB example",
       {},
       "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V",
       newOnly,
       [&](auto &r) {
         // These fields are stored without an event; a waypoint arrival, tested in the next cases,
         // is what fires one.
         EXPECT_EQ(nav(r).FCrossTrackError, 0.66L);
         // L and R give the side to steer to, and an empty letter gives dirForward, as a later
         // case checks.
         EXPECT_EQ(nav(r).FDirectionToSteer, dirLeft);
         EXPECT_EQ(nav(r).FOrigin, "003");
         EXPECT_EQ(nav(r).FDestination, "004");
         EXPECT_EQ(nav(r).FRangeToDestination, 1.3L);
         EXPECT_EQ(nav(r).FTrueBearingToDestination, 52.5L);
         EXPECT_EQ(nav(r).FVelocityTowardsDestination, 0.5L);
       }},
      {"RMB arrival without such a waypoint",
       {},
       "$GPRMB,A,0.66,R,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,A",
       {"Arrival", "NewCommand"},
       [&](auto &r) { EXPECT_EQ(nav(r).FDirectionToSteer, dirRight); }},
      {"AAM example",
       {},
       "$GPAAM,A,A,0.10,N,WPTNME",
       {"Arrival", "NewCommand"},
       [&](auto &r) { EXPECT_EQ(nav(r).FArrivalCircleRadius, 0.1L); }},
      {"AAM not arrived",
       {},
       "$GPAAM,V,V,0.25,N,WPTNME",
       newOnly,
       [&](auto &r) { EXPECT_EQ(nav(r).FArrivalCircleRadius, 0.25L); }},
      {"AAM empty radius",
       {},
       "$GPAAM,V,V,,N,WPTNME",
       newOnly,
       [&](auto &r) { EXPECT_EQ(nav(r).FArrivalCircleRadius, -1); }},
      {"XTE example",
       {},
       "$GPXTE,A,A,0.67,L,N",
       newOnly,
       [&](auto &r) {
         // The cross-track error is stored as a plain size; the side is told by the direction
         // alone.
         EXPECT_EQ(nav(r).FCrossTrackError, 0.67L);
         EXPECT_EQ(nav(r).FDirectionToSteer, dirLeft);
       }},
      {"XTE without a direction",
       {"$GPXTE,A,A,0.67,L,N"},
       "$GPXTE,A,A,0.67,,N",
       newOnly,
       [&](auto &r) { EXPECT_EQ(nav(r).FDirectionToSteer, dirForward); }},
      {"BWC",
       {},
       "$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004",
       newOnly,
       [&](auto &r) {
         // The true and the magnetic bearing are separate fields of the sentence and are stored
         // separately.
         EXPECT_EQ(nav(r).FTrueBearingToDestination, 51.9L);
         EXPECT_EQ(nav(r).FMagneticBearingToDestination, 31.6L);
         EXPECT_EQ(nav(r).FRangeToDestination, 1.3L);
         EXPECT_EQ(nav(r).FDestination, "004");
       }},
      {"BWC without distance and waypoint",
       {"$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004"},
       "$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,,N,",
       newOnly,
       [&](auto &r) {
         // Empty fields overwrite the earlier 1.3 and "004", the distance with -1 for unknown.
         // Empty coordinates, in contrast, keep what was there.
         EXPECT_EQ(nav(r).FRangeToDestination, -1);
         EXPECT_EQ(nav(r).FDestination, "");
       }},
      {"WPL example",
       {},
       "$GPWPL,4917.16,N,12310.64,W,003",
       {"WayPoint", "NewCommand"},
       [&](auto &r) {
         // Stops this check when nothing was stored, since the next line dereferences the item.
         ASSERT_EQ(r.WayPoints().Count(), 1);
         const TWayPoint &w = *r.WayPoints().GetItem(0);
         EXPECT_EQ(w.FName, "003");
         EXPECT_EQ(w.FLatDeg, 49);
         EXPECT_EQ(w.FLatMin, 17);
         // 17.16 minutes is 17 minutes and 0.16 * 60 = 9.6 seconds. The comparison allows a tiny
         // difference, because the fraction has no exact binary form.
         EXPECT_NEAR(double(w.FLatSec), 9.6, 1e-12);
         EXPECT_EQ(w.FLatDir, cpNorth);
         EXPECT_EQ(w.FLongDeg, 123);
         EXPECT_EQ(w.FLongMin, 10);
         // Likewise, 10.64 minutes leaves 0.64 * 60 = 38.4 seconds.
         EXPECT_NEAR(double(w.FLongSec), 38.4, 1e-12);
         EXPECT_EQ(w.FLongDir, cpWest);
       }},
      {"WPL again replaces and fires",
       {"$GPWPL,4917.16,N,12310.64,W,003"},
       "$GPWPL,4917.16,S,12310.64,W,003",
       {"WayPoint", "NewCommand"},
       [&](auto &r) {
         // The name was known, so the waypoint is replaced in its slot and the count stays 1. It
         // is also the last in the list, and the event fires; the next case replaces an earlier
         // one and gets none.
         ASSERT_EQ(r.WayPoints().Count(), 1);
         EXPECT_EQ(r.WayPoints().GetItem(0)->FLatDir, cpSouth);
       }},
      {"WPL replacing an earlier one of two does not fire",
       {"$GPWPL,4917.16,N,12310.64,W,003", "$GPWPL,4917.16,N,12310.64,W,004"},
       "$GPWPL,4917.16,N,12310.64,W,003",
       newOnly,
       [&](auto &r) { EXPECT_EQ(r.WayPoints().Count(), 2); }},
      {"WPL without a name",
       {},
       "$GPWPL,4917.16,N,12310.64,W, ",
       nothing,
       [&](auto &r) { EXPECT_EQ(r.WayPoints().Count(), 0); }},
      {"WPL with a minute of 75",
       {},
       "$GPWPL,4975.16,N,12310.64,W,003",
       nothing,
       [&](auto &r) { EXPECT_EQ(r.WayPoints().Count(), 0); }},
      {"WPL with an unreadable latitude", {}, "$GPWPL,49x7.16,N,12310.64,W,003", nothing, nullptr},
      {"RTE first of two",
       {},
       "$GPRTE,2,1,c,0,W3IWI,DRIVWY,32CEDR",
       newOnly,
       [&](auto &r) {
         // The names are in the route after message 1 of 2 already, but ActiveRoute waits for the
         // last message.
         EXPECT_EQ(r.ActiveRoute().WayPointListToStr(), "W3IWI,DRIVWY,32CEDR");
         EXPECT_EQ(r.ActiveRoute().Name(), "0");
       }},
      {"RTE second of two",
       {"$GPRTE,2,1,c,0,W3IWI,DRIVWY,32CEDR"},
       "$GPRTE,2,2,c,0,32-29,32BKLD",
       {"ActiveRoute", "NewCommand"},
       [&](auto &r) {
         // The second message appends to the names of the first. Replacing them would lose the
         // start of the route.
         EXPECT_EQ(r.ActiveRoute().WayPointListToStr(), "W3IWI,DRIVWY,32CEDR,32-29,32BKLD");
         EXPECT_EQ(r.ActiveRoute().GetDestination(), "32BKLD");
       }},
      {"RTE with message number 0",
       {"$GPRTE,2,1,c,0,W3IWI,DRIVWY,32CEDR"},
       "$GPRTE,2,0,c,0,A,B",
       nothing,
       [&](auto &r) { EXPECT_EQ(r.ActiveRoute().WayPoints().size(), 0u); }},
      {"RTE without names",
       {},
       "$GPRTE,1,1,c,",
       newOnly,
       [&](auto &r) { EXPECT_EQ(r.ActiveRoute().WayPoints().size(), 0u); }},
  };
  runCases(cases);
}

TEST(Sentences, ArrivalNamesTheLastWaypointOfThatName) {
  TVoskCustomGPSReceiver r;
  // Stored before the recorder is attached, so that the waypoint's own events stay out of the way.
  r.FeedGPSReceiver(sent(r, "$GPWPL,4917.16,N,12310.64,W,WPTNME"));
  EventRecorder rec(r);
  r.FeedGPSReceiver(sent(r, "$GPAAM,A,V,0.10,N,wptnme"));
  // The name is found without regard to case and reported as stored. The digits are the two
  // arrival flags: A gives 1 and V gives 0. Arrival comes ahead of NewCommand, so it is at the
  // front.
  EXPECT_EQ(rec.take().front(), "Arrival WPTNME 10");
  r.FeedGPSReceiver(sent(r, "$GPRMB,A,0.66,L,003,WPTNME,4917.24,N,12309.57,W,001.3,052.5,000.5,A"));
  // RMB has a single arrival status, and A in it sets both flags.
  EXPECT_EQ(rec.take().front(), "Arrival WPTNME 11");
}

TEST(Sentences, SpeedEventReportsKilometresPerHourByTheKnotsFactor) {
  TVoskCustomGPSReceiver r;
  // A start value no speed can have, so a handler that is never called fails the test.
  long double reported = -1;
  r.OnSpeedChange = [&](auto &, long double kmh) { reported = kmh; };
  r.FeedGPSReceiver(sent(r, "$GPRMC,225446,A,4916.45,N,12311.12,W,010.0,054.7,191194,,"));
  // 10 knots divided by 0.5397 is about 18.5288 km/h. The exact comparison holds because both
  // sides do the same long double division; the next line checks the size independently.
  EXPECT_EQ(reported, 10 / 0.5397L);
  EXPECT_NEAR(double(reported), 18.5288, 1e-4);
}
