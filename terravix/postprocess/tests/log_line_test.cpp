// Reading the stamps, GGA records and depths of survey log lines.
#include "terravix/postprocess/log_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace terravix::postprocess {
namespace {

// Only differences are compared, so the test leaves open what moment readLogTime counts from. The
// pairs straddle calendar borders, where taking the nine digits as one number would go wrong:
// 103959800 to 104000000 is 40200 as numbers but 200 ms as times.
TEST(LogTime, DifferencesAreTrueDurations) {
  struct Case {
    const char *earlier, *later;
    std::int64_t milliseconds;
  } cases[] = {
      {"2024-03-05 103015123 $", "2024-03-05 103015623 $", 500},
      {"2024-03-05 103959800 $", "2024-03-05 104000000 $", 200},  // minute
      {"2024-03-05 095959900 $", "2024-03-05 100000100 $", 200},  // hour
      {"2024-03-05 235959800 $", "2024-03-06 000000300 $", 500},  // midnight
      {"2024-02-29 235959999 $", "2024-03-01 000000000 $", 1},    // leap day
      {"2023-12-31 235959000 $", "2024-01-01 000001000 $", 2000}, // new year
  };
  for (const auto &c : cases) {
    const auto a = readLogTime(c.earlier), b = readLogTime(c.later);
    // Both stamps must have been read before either is dereferenced below, so this stops the test
    // rather than going on to an empty optional.
    ASSERT_TRUE(a && b) << c.earlier << " / " << c.later;
    EXPECT_EQ(*b - *a, c.milliseconds) << c.earlier << " / " << c.later;
  }
}

// The time part has to be nine digits, neither eight nor ten, and each field has to lie in its
// range: month 13, hour 24, minute 60 and second 60 are refused, as is 29 February in 2023. A bare
// sentence without a stamp gives no time either.
TEST(LogTime, RejectsWhatIsNotAStamp) {
  for (const char *line :
       {"", "2024-03-05", "2024-03-05 10301512 $GPGGA", "2024-03-05 1030151234",
        "2024/03/05 103015123 $", "2024-13-05 103015123 $", "2023-02-29 103015123 $",
        "2024-03-05 243015123 $", "2024-03-05 106015123 $", "2024-03-05 103060123 $",
        "$GPGGA,103015.12,4059.9,N"})
    EXPECT_FALSE(readLogTime(line)) << line;
}

// Positions come as degrees followed by two digits of whole minutes: 4030.0000 is 40 + 30 / 60 =
// 40.5, and 0000.6000 S is -(0.6 / 60) = -0.01, negative though its degrees are zero.
TEST(GgaRecord, ReadsPositionWithHemispheresAndFixData) {
  struct Case {
    const char *line;
    long double latitude, longitude;
    long quality, satellites;
    long double hdop, altitude;
  } cases[] = {
      {"2024-03-05 103015123 $GPGGA,103015.00,4030.0000,N,02915.0000,E,4,12,0.8,45.6,M,36.1,M,,*5A",
       40.5L, 29.25L, 4, 12, 0.8L, 45.6L},
      {"2024-03-05 103015123 $GNGGA,103015.00,3350.0600,S,07040.1200,W,1,07,1.9,-3.5,M,,,,*5A",
       -(33 + 50.06L / 60), -(70 + 40.12L / 60), 1, 7, 1.9L, -3.5L},
      {"2024-03-05 103015123 $GPGGA,103015.00,0000.6000,S,00000.3000,E,2,5,2.5,0.0,M", -0.01L,
       0.005L, 2, 5, 2.5L, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const auto record = readGgaRecord(c.line);
    ASSERT_TRUE(record);
    // EXPECT_NEAR compares as double. Near 40 neighbouring doubles lie about 7e-15 apart, so there
    // this tolerance asks for the very same double.
    EXPECT_NEAR(record->latitude, c.latitude, 1e-15);
    EXPECT_NEAR(record->longitude, c.longitude, 1e-15);
    EXPECT_EQ(record->fixQuality, c.quality);
    EXPECT_EQ(record->satellites, c.satellites);
    EXPECT_NEAR(record->hdop, c.hdop, 1e-15);
    EXPECT_NEAR(record->altitude, c.altitude, 1e-15);
    // The record's time is the stamp the logging program put in front (103015123), not the
    // 103015.00 inside the sentence, which is 123 ms less.
    EXPECT_EQ(record->time, *readLogTime(c.line));
  }
  // One missing piece refuses the whole record: empty fields of a receiver without a fix, a
  // hemisphere letter that is wrong or absent, a sentence cut off before the altitude, another
  // sentence type, or no stamp.
  for (const char *line :
       {"2024-03-05 103015123 $GPGGA,103015.00,,,,,0,00,,,M,,M,,*66",
        "2024-03-05 103015123 $GPGGA,103015.00,4030.0000,X,02915.0000,E,4,12,0.8,45.6,M",
        "2024-03-05 103015123 $GPGGA,103015.00,4030.0000,N,02915.0000,,4,12,0.8,45.6,M",
        "2024-03-05 103015123 $GPGGA,103015.00,4030.0000,N,02915.0000,E,4,12,0.8",
        "2024-03-05 103015123 $GPRMC,103015.00,A,4030.0000,N,02915.0000,E,0.1,0.0,050324,,",
        "$GPGGA,103015.00,4030.0000,N,02915.0000,E,4,12,0.8,45.6,M,36.1,M,,*5A"})
    EXPECT_FALSE(readGgaRecord(line)) << line;
}

// The bounds themselves are places and pass: 9000.0000 is the pole and 18000.0000 the date line,
// while one ten-thousandth of a minute more is refused.
TEST(GgaRecord, RefusesPositionsNoPlaceOnTheEarthHas) {
  const std::string stamp = "2024-03-05 103015123 $GPGGA,103015.00,";
  struct Case {
    const char *position; // latitude, N/S, longitude, E/W
    bool read;
  } cases[] = {
      {"4e60,N,02915.0000,E", false},      {"1e30,S,02915.0000,E", false},
      {"9000.0001,N,02915.0000,E", false}, {"8959.9999,N,02915.0000,E", true},
      {"9000.0000,S,02915.0000,E", true},  {"4030.0000,N,18000.0001,E", false},
      {"4030.0000,N,1e30,W", false},       {"4030.0000,N,18000.0000,W", true},
  };
  for (const auto &c : cases) {
    const std::string line = stamp + c.position + ",4,12,0.8,45.6,M,36.1,M,,*5A";
    EXPECT_EQ(readGgaRecord(line).has_value(), c.read) << line;
  }
}

// DBT gives one depth in feet, metres and fathoms, and the field before M is the one taken: 12.34,
// not 40.49. The second DPT field, 0.50, is not added to the depth. A type text that names no
// known message gives no depth, even where the line holds a readable DPT sentence.
TEST(SoundingDepth, ReadsTheDepthFieldOfEachSentence) {
  struct Case {
    const char *type, *line;
    std::optional<double> depth;
  } cases[] = {
      {"DPT", "2024-03-05 103015123 $SDDPT,12.34,0.50*4A", 12.34},
      {"DBT", "2024-03-05 103015123 $SDDBT,40.49,f,12.34,M,6.75,F*3B", 12.34},
      {"SMT", "2024-03-05 103015123 $PSMTDEP,23.45,H*1F", 23.45},
      {"DPT", "2024-03-05 103015123 $SDDPT,,0.50*4A", std::nullopt},
      {"DBT", "2024-03-05 103015123 $SDDBT,,f,,M,,F*3B", std::nullopt},
      {"DPT", "2024-03-05 103015123", std::nullopt},
      {"HDT", "2024-03-05 103015123 $HEHDT,123.4,T*2A", std::nullopt},
      {" 3 ", "2024-03-05 103015123 $SDDPT,12.34,0.50*4A", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(readSoundingDepth(c.line, sounderMessageFromText(c.type)), c.depth)
        << c.type << " " << c.line;
}

} // namespace
} // namespace terravix::postprocess
