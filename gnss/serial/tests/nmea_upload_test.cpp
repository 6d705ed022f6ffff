/*
 * Checks the text that waypoints and routes become on their way to a device. The first two tests
 * call the conversion functions directly, on a receiver that is not opened and supplies only
 * prefix and terminator. The last one opens the port and reads at the device's end what the upload
 * calls wrote.
 */
#include "receiver_test_support.h"

#include "gnss/serial/nmea_upload.h"

using namespace gnss;
using gnss::testing::ReceiverTest;
using gnss::testing::Sentence;

namespace {

TWayPoint Point(int latDeg, int latMin, long double latSec, TCardinalPoint latDir, int lonDeg,
                int lonMin, long double lonSec, TCardinalPoint lonDir, const std::string &name) {
  TWayPoint p;
  p.FLatDeg = latDeg;
  p.FLatMin = latMin;
  p.FLatSec = latSec;
  p.FLatDir = latDir;
  p.FLongDeg = lonDeg;
  p.FLongMin = lonMin;
  p.FLongSec = lonSec;
  p.FLongDir = lonDir;
  p.SetName(name);
  return p;
}

} // namespace

// Seconds become a decimal fraction of the minute: 30 min 30 s is 30 + 30/60 = 30.5000. Rounding
// to four places must come before the split into fields, or 59.9999 s would print as minute 60.
// The last two cases sit on either side of the rounding step: 0.0029 s is below half a
// ten-thousandth of a minute and gives 0.0000, 0.003 s is exactly half and gives 0.0001.
TEST(NmeaUpload, WaypointSentences) {
  const struct {
    TWayPoint point;
    const char *body;
  } cases[] = {
      {Point(41, 30, 30, cpNorth, 29, 5, 15, cpEast, "HOME"),
       "GPWPL,4130.5000,N,02905.2500,E,HOME"},
      {Point(5, 3, 0, cpSouth, 5, 3, 0, cpWest, "A B"), "GPWPL,0503.0000,S,00503.0000,W,A B"},
      // Seconds that round to a whole minute carry into minutes and degrees.
      {Point(10, 59, 59.9999L, cpNorth, 179, 59, 59.997L, cpWest, "EDGE"),
       "GPWPL,1100.0000,N,18000.0000,W,EDGE"},
      {Point(0, 12, 59.997L, cpNorth, 0, 0, 0.0029L, cpEast, "CARRY"),
       "GPWPL,0013.0000,N,00000.0000,E,CARRY"},
      {Point(0, 0, 59.9969L, cpNorth, 0, 0, 0.003L, cpEast, "NEAR"),
       "GPWPL,0000.9999,N,00000.0001,E,NEAR"},
  };
  TVoskCustomGPSReceiver receiver;
  for (const auto &c : cases)
    EXPECT_EQ(WayPointToNMEA(receiver, c.point), Sentence(c.body));
}

TEST(NmeaUpload, RouteSentencesAndFixedWidthNumbers) {
  TVoskCustomGPSReceiver receiver;
  TRoute route;
  // A route with no name is sent as 0, and one with no waypoints still ends in the comma after the
  // name.
  EXPECT_EQ(RouteToNMEA(receiver, route), Sentence("GPRTE,1,1,c,0,"));
  route.SetName("R7");
  route.WayPoints() = {"A", "B", "C"};
  EXPECT_EQ(RouteToNMEA(receiver, route), Sentence("GPRTE,1,1,c,R7,A,B,C"));
  receiver.SetNMEAPrefix("!");
  receiver.SetNMEATerminator("\n");
  const std::string own = RouteToNMEA(receiver, route);
  EXPECT_EQ(own.substr(0, 13), "!GPRTE,1,1,c,");
  EXPECT_EQ(own.back(), '\n');

  EXPECT_EQ(FixedWidthNumber(5, 2), "05");
  // A number too wide for its field keeps its leading digits, so 123 gives 12 and not 23.
  EXPECT_EQ(FixedWidthNumber(123, 2), "12");
  EXPECT_EQ(FixedWidthNumber(0, 4), "0000");
}

TEST_F(ReceiverTest, UploadSendsTheSentenceToTheDevice) {
  ASSERT_TRUE(gps->Open());
  TRoute route;
  route.SetName("1");
  route.WayPoints() = {"HOME"};
  gps->UploadWaypoint(Point(41, 30, 30, cpNorth, 29, 5, 15, cpEast, "HOME"));
  gps->UploadRoute(route);
  EXPECT_EQ(pty.receive(),
            Sentence("GPWPL,4130.5000,N,02905.2500,E,HOME") + Sentence("GPRTE,1,1,c,1,HOME"));
}
