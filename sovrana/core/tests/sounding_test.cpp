/*
 * Takes sounder sentences along the road from text to log line. HandleSounderSentence parses and
 * corrects a depth, TakeFix then adds the position or withholds the record, and WriteSoundingLog
 * appends the result to the day's coordinates file. One SoundingState goes through all three and
 * holds the latest true depths, the counters and whether this run's header is written. Status,
 * alarm and record are checked apart, since a corrected sounding may still not be logged.
 */
#include "sovrana/core/sounding.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sovrana;
using sovrana::testing::fileBytes;
using sovrana::testing::TempFolder;

// A sentence handled with the offsets of the worked example: no profile,
// 1520 m/s, draft 0.5, alarm depth 15, and the fix it takes: a known
// position, RTK fixed.
struct Road {
  SounderInputs in;
  // Lives as long as the Road, so counters add up over its sentences, and a new Road stands for a
  // new run.
  SoundingState state;
  std::vector<std::string> profile;
  FixSnapshot fix;
  // Set directly by the tests, so no fix has to be aged or spoiled to be refused.
  FixUse use = FixUse::Usable;

  Road() {
    in.messageType = "NMEA DPT";
    in.format = "%*6s,%lf";
    in.alarmDepth = 15;
    in.draft = 0.5;
    in.soundVelocity = 1520;
    in.manualTide = 1.25;
    fix.positioned = true;
    fix.latitude = 41.0123456789;
    fix.longitude = 29.5;
    fix.rtkAntennaHeight = 592.3;
    fix.rtkTide = 591.1;
    fix.quality = 4;
  }
  SoundingOutcome handle(std::string_view sentence) {
    // Copied in at each call: tests change profile, and a value set in the inputs themselves would
    // be overwritten.
    in.profileLines = profile;
    SoundingOutcome out = HandleSounderSentence(sentence, in, state);
    // Comes second because it works on the outcome of the correction and may take its record away.
    TakeFix(out, fix, use, state);
    return out;
  }
};

// A fixed time keeps the records comparable; 14:25:01.123 is written as 142501123.
gnss::TDateTimeParts moment() {
  gnss::TDateTimeParts p;
  p.Year = 2014;
  p.Month = 3;
  p.Day = 5;
  p.Hour = 14;
  p.Minute = 25;
  p.Second = 1;
  p.Millisecond = 123;
  return p;
}

TEST(SoundingRoad, CorrectsTheWorkedExample) {
  Road road;
  const SoundingOutcome o = road.handle("$SDDPT,12.34,0.5*hh");
  ASSERT_EQ(o.status, SoundingStatus::Corrected);
  // The raw depth is scaled from 1500 to 1520 m/s and the draft added: 12.50 + 0.50 = 13.00.
  EXPECT_NEAR(o.trueHigh, 12.34 * 1520 / 1500 + 0.5, 1e-12);
  EXPECT_EQ(DepthLabel(road.state.TrueDepthHigh), "13.00");
  // This type reads no low depth, so the raw 0 plus the draft of 0.5 remains.
  EXPECT_EQ(DepthLabel(road.state.TrueDepthLow), "0.50");
  EXPECT_TRUE(o.alarm); // 13.00 <= 15
  EXPECT_TRUE(o.record);
  EXPECT_TRUE(road.state.NewDepthFlag);
  // The elevations are the manual tide less the true depths: 1.25 - 13.00 = -11.75 and 1.25 - 0.50
  // = 0.75.
  EXPECT_EQ(SoundingRecord(o, moment()),
            "2014-03-05 142501123,41.0123456789,29.5,-11.75,0.75,13.00,0.50,12.34,0,NMEA DPT,"
            "1520.00,0.50,4,592.30,1.25,591.10");
}

TEST(SoundingRoad, DropsSentencesThatCannotBeHandled) {
  struct Case {
    const char *type;
    const char *format;
    const char *sentence;
    SoundingStatus status;
  };
  // The first two cases share a sentence: NMEA DPT refuses it by its header, while OTHER lets the
  // format alone decide and skips ahead to 12.25. Further down, the low depth is missing after the
  // last comma, a semicolon does not match the comma, and %d is not an accepted directive.
  const Case cases[] = {
      {"NMEA DPT", "%*6s,%lf", "$SDDBT,40.2,f,12.25,M,6.7,F", SoundingStatus::OtherSentence},
      {"OTHER", "%*6s,%*lf,%*1s,%lf", "$SDDBT,40.2,f,12.25,M,6.7,F", SoundingStatus::Corrected},
      {"nmea dpt", "%*6s,%lf", "$SDDPT,12.34", SoundingStatus::UnknownType},
      {"Marvesta XDR H/L", "%*8s,%lf,%*8s,%lf", "$PMVXDHI,8.5,$PMVXDLO,",
       SoundingStatus::NotParsed},
      {"NMEA DPT", "%*6s;%lf", "$SDDPT,12.34", SoundingStatus::NotParsed},
      {"NMEA DPT", "%d", "$SDDPT,12.34", SoundingStatus::NotParsed},
  };
  for (const Case &c : cases) {
    Road road;
    road.in.messageType = c.type;
    road.in.format = c.format;
    const SoundingOutcome o = road.handle(c.sentence);
    EXPECT_EQ(o.status, c.status) << c.type << " " << c.sentence;
    if (o.status != SoundingStatus::Corrected) {
      // A sentence that fails leaves the shown depth untouched, here still at its initial 0.
      EXPECT_EQ(road.state.TrueDepthHigh, 0);
      EXPECT_FALSE(o.record);
    }
  }
}

// An alarm depth that cannot be read raises no alarm and drops nothing.
TEST(SoundingRoad, WithoutAnAlarmDepthEverySoundingIsCorrectedAndLoggedWithoutAlarm) {
  Road road;
  road.in.alarmDepth = std::nullopt;
  const SoundingOutcome o = road.handle("$SDDPT,0.2");
  ASSERT_EQ(o.status, SoundingStatus::Corrected);
  EXPECT_FALSE(o.alarm);
  EXPECT_TRUE(o.record);
  // 0.2 x 1520 / 1500 + 0.5 = 0.70 m, which is shallower than 1 m.
  road.in.alarmDepth = 1;
  EXPECT_TRUE(road.handle("$SDDPT,0.2").alarm);
}

TEST(SoundingRoad, NeverCorrectsWithASoundVelocityOfZero) {
  Road road;
  road.in.soundVelocity = 0; // no GNSS sentence has copied the offsets yet
  const SoundingOutcome first = road.handle("$SDDPT,12.34");
  EXPECT_EQ(first.status, SoundingStatus::NoSoundVelocity);
  EXPECT_FALSE(first.record);
  EXPECT_EQ(road.state.TrueDepthHigh, 0);
  // A profile line of 0 is no velocity either.
  road.in.useProfile = true;
  road.profile.assign(13, "0");
  EXPECT_EQ(road.handle("$SDDPT,12.34").status, SoundingStatus::NoSoundVelocity);
}

TEST(SoundingRoad, WithholdsRecordsWithoutAUsableFixAndCountsThem) {
  Road road;
  std::size_t withheld = 0;
  for (FixUse use : {FixUse::NoPosition, FixUse::NoFix, FixUse::Old}) {
    road.use = use;
    const SoundingOutcome o = road.handle("$SDDPT,12.34");
    EXPECT_EQ(o.status, SoundingStatus::Corrected); // labels, alarm and echogram still follow
    EXPECT_FALSE(o.record);
    EXPECT_TRUE(o.withheldNoPosition);
    EXPECT_EQ(o.withheldBecause, use);
    // The count grows by one per withheld record across all three reasons.
    EXPECT_EQ(road.state.withheldWithoutPosition, ++withheld);
    // A raw depth of 0 (no bottom) is shown but neither logged nor counted.
    EXPECT_FALSE(road.handle("$SDDPT,0").withheldNoPosition);
    EXPECT_EQ(road.state.withheldWithoutPosition, withheld);
  }
  road.use = FixUse::Usable;
  const SoundingOutcome logged = road.handle("$SDDPT,12.34");
  EXPECT_TRUE(logged.record);
  EXPECT_EQ(logged.latitude, 41.0123456789);
  EXPECT_EQ(logged.rtkTide, 591.1);
  EXPECT_EQ(logged.fixQuality, 4);
}

TEST(SoundingRoad, LogsTheDraftItCorrectedWith) {
  Road road;
  road.in.draft = 0.75;
  const SoundingOutcome o = road.handle("$SDDPT,10");
  EXPECT_EQ(o.draft, 0.75);
  // The pattern spans velocity, draft and fix quality, so the draft is matched in its own column.
  EXPECT_NE(SoundingRecord(o, moment()).find(",1520.00,0.75,4,"), std::string::npos);
}

TEST(SoundingRoad, ReadsBothFrequenciesOrTheLowOneAlone) {
  Road road;
  road.in.messageType = "Marvesta XDR H/L";
  road.in.format = "%*8s,%lf,%*8s,%lf";
  // With 1500 m/s and no draft the correction changes nothing, so the depths can be compared
  // exactly.
  road.in.soundVelocity = 1500;
  road.in.draft = 0;
  SoundingOutcome o = road.handle("$PMVXDHI,8.5,$PMVXDLO,20.25");
  ASSERT_EQ(o.status, SoundingStatus::Corrected);
  EXPECT_EQ(o.trueHigh, 8.5);
  EXPECT_EQ(o.trueLow, 20.25);

  // The low-frequency type logs, alarms and draws its own depth.
  road.in.messageType = "Marvesta XDR LO";
  // %*lf reads past the high depth without storing it, which leaves rawHigh at 0.
  road.in.format = "%*8s,%*lf,%*8s,%lf";
  road.in.alarmDepth = 1;
  o = road.handle("$PMVXDHI,8.5,$PMVXDLO,20.25");
  ASSERT_EQ(o.status, SoundingStatus::Corrected);
  EXPECT_EQ(o.rawHigh, 0);
  EXPECT_EQ(o.rawLow, 20.25);
  EXPECT_TRUE(o.record);
  EXPECT_FALSE(o.alarm); // 20.25 m is no shallow water, whatever the draft
  EXPECT_EQ(o.echogramDepth, 20.25);
  EXPECT_NE(SoundingRecord(o, moment()).find(",0,20.25,Marvesta XDR LO,1500.00,"),
            std::string::npos);
}

TEST(SoundingRoad, TakesTheProfileLineOfTheRoundedDepth) {
  Road road;
  road.in.useProfile = true;
  road.in.draft = 0;
  // The index is the depth in metres, so the last line stands for 8 m.
  road.profile = {"1500.00", "1500.00", "1500.00", "1500.00", "1500.00",
                  "1500.00", "1510.00", "1520.00", "1530.00"};
  struct Case {
    const char *sentence;
    double velocity;
  };
  for (const Case &c :
       {Case{"$SDDPT,7.5", 1530}, Case{"$SDDPT,6.5", 1510}, Case{"$SDDPT,7.49", 1520}}) {
    const SoundingOutcome o = road.handle(c.sentence);
    ASSERT_EQ(o.status, SoundingStatus::Corrected) << c.sentence;
    EXPECT_EQ(o.velocityUsed, c.velocity) << c.sentence;
  }
  // 8.6 rounds to 9, one past the last line, and -0.6 rounds to -1. Neither borrows the nearest
  // line.
  EXPECT_EQ(road.handle("$SDDPT,8.6").status, SoundingStatus::NoProfileVelocity);
  EXPECT_EQ(road.handle("$SDDPT,-0.6").status, SoundingStatus::NoProfileVelocity);
  road.profile.clear();
  EXPECT_EQ(road.handle("$SDDPT,1").status, SoundingStatus::NoProfileVelocity);
}

TEST(DepthAlarm, RingsAtOrBelowTheAlarmDepthButNeverAtTheMarkerValue) {
  EXPECT_TRUE(DepthAlarm(1.0, 1.0));
  EXPECT_TRUE(DepthAlarm(0.99, 1.0));
  EXPECT_FALSE(DepthAlarm(1.01, 1.0));
  EXPECT_FALSE(DepthAlarm(0.0000001, 1.0));
}

TEST(SoundingLog, WritesOneHeaderPerRunAndMakesMissingFolders) {
  TempFolder home;
  const DayFolders folders = DayFoldersFor(home.path(), "2014-03-05");
  Road road;
  // The first sentence of the run is no sounding: the header is still due.
  SoundingOutcome none = road.handle("$SDDBT,1");
  SoundingLogResult r = WriteSoundingLog(folders, false, none, road.state, moment());
  EXPECT_TRUE(r.headerWritten);
  EXPECT_FALSE(r.recordWritten);
  const SoundingOutcome o = road.handle("$SDDPT,12.34");
  // The header flag in the state is already set, so the change of language does not write a second
  // header.
  r = WriteSoundingLog(folders, true, o, road.state, moment()); // a switch to Turkish mid-run
  EXPECT_FALSE(r.headerWritten);
  EXPECT_TRUE(r.recordWritten);

  // A fresh state has no header written yet, so this run adds its own, in Turkish, after the
  // records already in the same file.
  Road secondRun;
  secondRun.handle("$SDDPT,10");
  WriteSoundingLog(folders, true, secondRun.handle("$SDDPT,10"), secondRun.state, moment());
  const std::string expected =
      "Date,Lat,Lon,Elevation (Hi),Elevation (Lo),True Depth (Hi),True Depth (Lo),Raw Depth (Hi),"
      "Raw Depth (Lo),Message Format,Sound Velocity,Transducer Draft,GPS, RTK Antenna "
      "Height,Manual Tide,RTK Tide\r\n" +
      SoundingRecord(o, moment()) + "\r\n" +
      "Tarih,Enlem,Boylam,Kot (YF),Kot (DF),Gerçek Derinlik (YF),Gerçek Derinlik (DF),Ham "
      "Derinlik (YF),Ham Derinlik(DF),Mesaj Formatı,Ses Hızı,Transduser Sukesimi,GPS,RTK Anten "
      "Kotu,Girilen Su Kotu,RTK Su Kotu\r\n" +
      SoundingRecord(secondRun.handle("$SDDPT,10"), moment()) + "\r\n";
  EXPECT_EQ(fileBytes(folders.CoordinatesFile), expected);
}

TEST(SoundingLog, CountsARecordThatCannotBeWritten) {
  TempFolder home;
  // A plain file named SOV keeps the folder of that name from being made, so the record has
  // nowhere to go.
  std::ofstream(home / "SOV") << "a file where the root folder belongs";
  const DayFolders folders = DayFoldersFor(home.path(), "2014-03-05");
  Road road;
  const SoundingLogResult r =
      WriteSoundingLog(folders, false, road.handle("$SDDPT,12.34"), road.state, moment());
  EXPECT_TRUE(r.recordDropped);
  EXPECT_FALSE(r.folders.ok);
  EXPECT_EQ(road.state.droppedUnwritable, 1u);
  EXPECT_FALSE(road.state.SoundingHeaderWritten); // the header waits for the next sentence
}

} // namespace
