#include "sovrana/core/fix_history.h"

#include <gtest/gtest.h>

namespace sovrana {
namespace {

using namespace std::chrono_literals;

const ReadTime kStart{};

FixSnapshot Fix(std::chrono::milliseconds read, int quality = 4, double latitude = 41) {
  FixSnapshot fix;
  fix.read = kStart + read;
  fix.positioned = true;
  fix.latitude = latitude;
  fix.longitude = 29;
  fix.quality = quality;
  return fix;
}

TEST(FixHistory, GivesTheFixReadLastAtOrBeforeATimeWhateverTheOrderOfHandling) {
  FixHistory history;
  EXPECT_FALSE(history.at(kStart + 50ms)); // nothing before the first fix
  history.add(Fix(0ms, 4, 41.0));
  history.add(Fix(200ms, 4, 41.1));
  history.add(Fix(400ms, 4, 41.2));
  struct Case {
    std::chrono::milliseconds read;
    double latitude;
  };
  for (const Case &c : {Case{0ms, 41.0}, Case{150ms, 41.0}, Case{200ms, 41.1}, Case{399ms, 41.1},
                        Case{1000ms, 41.2}}) {
    ASSERT_TRUE(history.at(kStart + c.read)) << c.read.count();
    EXPECT_EQ(history.at(kStart + c.read)->latitude, c.latitude) << c.read.count();
  }
  // The GNSS stream is complete up to the newest sentence handled.
  history.handledThrough(kStart + 400ms);
  EXPECT_TRUE(history.handledPast(kStart + 399ms));
  EXPECT_FALSE(history.handledPast(kStart + 400ms));
}

TEST(FixHistory, AFixIsAPositionOnlyWithAFixQualityAndNotOlderThanTwoEpochs) {
  FixHistory history;
  // Until the rate is known: the GNSS receiver's idle interval.
  history.add(Fix(0ms));
  EXPECT_EQ(history.oldAfter(), 1000ms);
  // 5 Hz, GGA and RMC of one epoch a few milliseconds apart.
  for (int epoch = 1; epoch <= 10; ++epoch) {
    history.add(Fix(epoch * 200ms), "GGA");
    history.add(Fix(epoch * 200ms + 3ms), "RMC");
  }
  EXPECT_EQ(history.oldAfter(), 900ms); // two epochs and the reading allowance
  struct Case {
    FixSnapshot fix;
    std::chrono::milliseconds soundingRead;
    FixUse use;
  };
  FixSnapshot cleared;
  cleared.read = kStart + 2100ms;
  FixSnapshot nowhere = Fix(2000ms);
  nowhere.latitude = nowhere.longitude = 0;
  const Case cases[] = {
      {Fix(2000ms), 2100ms, FixUse::Usable},    {Fix(2000ms), 2900ms, FixUse::Usable},
      {Fix(2000ms), 2901ms, FixUse::Old},       {Fix(2000ms, 0), 2050ms, FixUse::NoFix},
      {Fix(2000ms, -1), 2050ms, FixUse::NoFix}, // an unreadable quality
      {nowhere, 2050ms, FixUse::NoPosition},    {cleared, 2150ms, FixUse::NoPosition},
  };
  for (const Case &c : cases)
    EXPECT_EQ(history.judge(c.fix, kStart + c.soundingRead), c.use)
        << c.fix.quality << " at " << c.soundingRead.count();
  EXPECT_EQ(history.judge(std::nullopt, kStart), FixUse::NoPosition);

  // Other rates: 1 Hz, 20 Hz; at most 5 s.
  FixHistory slow, fast, rare;
  for (int epoch = 0; epoch < 5; ++epoch) {
    slow.add(Fix(epoch * 1000ms));
    fast.add(Fix(epoch * 50ms));
    rare.add(Fix(epoch * 10000ms));
  }
  EXPECT_EQ(slow.oldAfter(), 2500ms);
  EXPECT_EQ(fast.oldAfter(), 600ms);
  EXPECT_EQ(rare.oldAfter(), 5000ms);

  // 1 Hz at 9600 Bd: the RMC of an epoch arrives some 75 ms after its GGA.
  FixHistory slowLine;
  for (int epoch = 0; epoch < 12; ++epoch) {
    slowLine.add(Fix(epoch * 1000ms), "GGA");
    slowLine.add(Fix(epoch * 1000ms + 75ms), "RMC");
  }
  EXPECT_EQ(slowLine.oldAfter(), 2500ms);
}

TEST(FixHistory, PositionReportsAreTheSentencesThatCarryAFix) {
  for (const char *report : {"$GPGGA,123519,4807.038,N", "$GNRMC,1", "$GPGLL,,", "$GNGNS,"})
    EXPECT_TRUE(IsPositionReport(report)) << report;
  for (const char *other : {"$GPHDT,1.0,T", "$PGRMZ,1", "$SDDPT,5", "GPGGA,1", "$GPGGAX,1", "$"})
    EXPECT_FALSE(IsPositionReport(other)) << other;
}

} // namespace
} // namespace sovrana
