/*
 * Feeds literal receiver sentences and values to the functions that extract heights and heading
 * and that choose the colours, labels and messages shown to the user. Sentences that do not
 * qualify must give an empty result rather than a zero, so a caller can tell "no reading" from a
 * reading. The last test fixes the exact command texts for two kinds of receiver.
 */
#include "sovrana/core/receiver_sentences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace sovrana;

TEST(RtkHeights, ComeOnlyFromRtkFixedGgaSentences) {
  // Quality 4, the field after the longitude's E, is what qualifies this sentence. The antenna
  // height is altitude plus geoid separation, 545.4 + 46.9 = 592.3, and the tide is that less the
  // 1.2 passed in, 591.1.
  const std::string fixed = "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*47";
  const auto heights = RtkHeightsFrom(fixed, 1.2);
  ASSERT_TRUE(heights);
  EXPECT_NEAR(heights->antennaHeight, 592.3, 1e-9);
  EXPECT_NEAR(heights->tide, 591.1, 1e-9);

  // Without a geoid separation the altitude alone.
  const auto noSeparation =
      RtkHeightsFrom("$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,,M,,*47", 1.2);
  ASSERT_TRUE(noSeparation);
  EXPECT_NEAR(noSeparation->antennaHeight, 545.4, 1e-9);

  for (const char *other : {
           "$GPGGA,123519,4807.038,N,01131.000,E,5,08,0.9,545.4,M,46.9,M,,*47", // float
           "$GPGGA,,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*47",       // empty time
           "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,,M,46.9,M,,*47",      // no altitude
           "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
       })
    EXPECT_FALSE(RtkHeightsFrom(other, 1.2)) << other;
}

TEST(GyroHeading, IsReadFromHdtOrLeftAsItWas) {
  EXPECT_EQ(GyroHeadingFrom("$HEHDT,123.4,T"), 123.4);
  // No heading comes from an HDT sentence whose field is blank, nor from an HDG sentence, although
  // that one carries 123.4 as well.
  EXPECT_FALSE(GyroHeadingFrom("$HEHDT,,T"));
  EXPECT_FALSE(GyroHeadingFrom("$HEHDG,123.4,,,,"));
}

TEST(FixQualityColour, FollowsTheGgaQuality) {
  struct Case {
    int quality;
    Colour colour;
  };
  // Only 4 is green and only 2 is cyan; 0 and 1 are both red, and the other values tried, -1 among
  // them, are yellow.
  for (const Case &c : {Case{4, kGreen}, Case{0, kRed}, Case{1, kRed}, Case{2, kCyan},
                        Case{5, kYellow}, Case{3, kYellow}, Case{6, kYellow}, Case{-1, kYellow}})
    EXPECT_EQ(FixQualityColour(c.quality), c.colour) << c.quality;
  // Colours hold red in the lowest byte, so 0x0000FF is red and not blue.
  EXPECT_EQ(kGreen, 0x00FF00u);
  EXPECT_EQ(kRed, 0x0000FFu);
}

TEST(SpeedLabel, ShowsKnotsWithOneDecimal) {
  // The input is in km/h: 18.52 / 1.852 = 10.0, and 10 / 1.852 = 5.3996, rounded to 5.4.
  EXPECT_EQ(SpeedLabel(18.52), "10.0");
  EXPECT_EQ(SpeedLabel(10), "5.4");
}

TEST(StatusMessages, NameThePortInBothLanguages) {
  EXPECT_EQ(StatusMessage(ReceiverEvent::GnssConnect, false, "COM3"), "Connected to GPS on COM3");
  EXPECT_EQ(StatusMessage(ReceiverEvent::GnssConnect, true, "COM3"),
            "GPS bağlantısı COM3 üzerinden yapıldı");
  EXPECT_EQ(StatusMessage(ReceiverEvent::GnssDisconnect, true, "COM3"),
            "COM3 GPS baglantısı kesildi.");
  EXPECT_EQ(StatusMessage(ReceiverEvent::SensorConnect, true, "COM4"), "COM4'e bağlanıldı");
  EXPECT_EQ(StatusMessage(ReceiverEvent::SensorIdle, false),
            "Sensor timeout! Check your connection to the Sensor.");
  // The command is put into the message as it is, line ending included.
  EXPECT_EQ(StatusMessage(ReceiverEvent::GnssSend, false, "$JASC,GPGGA,5\r\n"),
            "Command sent to device: $JASC,GPGGA,5\r\n");
}

TEST(ReceiverSetupCommands, AreSentAsTheReceiversExpectThem) {
  // The sizes are asserted before indexing. Line endings differ between the two sets: "\r\n" here,
  // a bare "\n" for Topcon.
  ASSERT_EQ(HemisphereSetupTexts().size(), 3u);
  EXPECT_EQ(HemisphereSetupTexts()[2], "$JASC,GPZDA,10\r\n");
  ASSERT_EQ(TopconSetupTexts().size(), 4u);
  EXPECT_EQ(TopconSetupTexts()[0], "%%dm\n");
  EXPECT_EQ(TopconSetupTexts()[3], "%%em,/dev/ser/a,nmea/GGA:0.5\n");
}

} // namespace
