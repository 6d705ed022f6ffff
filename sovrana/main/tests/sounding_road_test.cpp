#include "main_fixture.h"

#include "sovrana/core/colours.h"
#include "sovrana/core/date_texts.h"
#include "sovrana/core/navigation_settings.h"
#include "sovrana/core/sounding.h"
#include "sovrana/main/sounding_road.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/echogram_window.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/text/number_format.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace sovrana {
namespace {

// The day's sounding log as lines without their CR LF ends (a line ended
// otherwise keeps its stray characters and fails the comparisons).
std::vector<std::string> logLines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "a line without CR LF at the end of the log";
  return lines;
}

std::vector<std::string> fields(const std::string &record) {
  std::vector<std::string> out;
  std::istringstream in(record);
  for (std::string field; std::getline(in, field, ',');)
    out.push_back(field);
  return out;
}

class SoundingRoadTest : public testing::AcquisitionTest {
protected:
  void SetUp() override {
    AcquisitionTest::SetUp();
    if (HasFatalFailure()) return;
    main->ZSENSOR.SetNMEALog(false);
    main->ZGPS1.SetNMEALog(false);
    CreateDataFolders(folders());
    type("NMEA DPT", "%*6s,%lf");
    Offsets->OffsetA->setText("0.5");
    Offsets->SV->setText("1520");
    Offsets->OffsetC->setText("1.2");
    Offsets->TideHt->setText("0");
    Navset->edDepthAlert1->setText("15");
    Navset->fcadColor->setColour(kWhite);
    main->fcad.SetBackColor(kWhite);
  }
  void type(const char *name, const char *format) {
    FGPS->cSBESMessage->setCurrentText(name);
    FGPS->eSBESFormat->setText(format);
  }
  // A GNSS fix, which also copies the offsets.
  void fix() {
    main->ZGPS1.FeedGPSReceiver(
        "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n");
  }
  void sounder(const std::string &line) { main->ZSENSOR.FeedGPSReceiver(line + "\r\n"); }
  std::vector<std::string> log() const {
    const auto path = folders().CoordinatesFile;
    return std::filesystem::exists(path) ? logLines(fileText(path)) : std::vector<std::string>{};
  }
  static constexpr const char *kHeader =
      "Date,Lat,Lon,Elevation (Hi),Elevation (Lo),True Depth (Hi),True Depth (Lo),Raw Depth "
      "(Hi),Raw Depth (Lo),Message Format,Sound Velocity,Transducer Draft,GPS, RTK Antenna "
      "Height,Manual Tide,RTK Tide";
};

TEST_F(SoundingRoadTest, TheWorkedExampleArrivesOnThePortIsShownAlarmedAndLogged) {
  // A first start: no profile choice stored, so the single velocity corrects.
  ASSERT_FALSE(fSVP->profileInUse());
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  gpsPort.send("$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n");
  ASSERT_TRUE(waitFor([&] { return main->state.SoundVelocity == 1520; }));
  FGPS->show(); // the monitor echoes every line while the window is open
  sounderPort.send("$SDDPT,12.34,0.5*hh\r\n");
  // The echogram's timer takes the flag; the log shows the sounding arrived.
  ASSERT_TRUE(waitFor([&] { return log().size() == 2; }));
  EXPECT_EQ(fRealtime->lDepthHi->text(), "13.00");
  EXPECT_EQ(fRealtime->lDepthLo->text(), "0.50");
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), rgb(kGreen));
  EXPECT_EQ(main->fcad.GetBackColor(), kRed); // 13.00 <= 15
  EXPECT_TRUE(FGPS->MemoSensor->toPlainText().endsWith("\n$SDDPT,12.34,0.5*hh"));
  EXPECT_NEAR(main->state.TrueDepthHigh, 12.34 * 1520 / 1500 + 0.5, 1e-12);
  const auto lines = log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1].substr(lines[1].find(',')),
            ",48.1173,11.5166666666667,-13.00,-0.50,13.00,0.50,12.34,0,NMEA DPT,1520.00,0.50,4,"
            "592.30,0.00,591.10");

  // Deeper than the alarm: the map's own colour again (with a fix of its
  // own: the GNSS has been silent since the first).
  const std::string again = "$GPGGA,123520,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,";
  gpsPort.send(again + "\r\n");
  ASSERT_TRUE(waitFor(
      [&] { return FGPS->MemoGPS->toPlainText().endsWith(QString::fromStdString(again)); }));
  sounderPort.send("$SDDPT,20.0\r\n");
  ASSERT_TRUE(waitFor([&] { return log().size() == 3; }));
  EXPECT_EQ(main->fcad.GetBackColor(), kWhite);
}

TEST_F(SoundingRoadTest, ASounderCaptureIsLoggedWithTheDepthsPynmea2Reads) {
  const std::filesystem::path capture =
      std::filesystem::path(HS_SHARED_DIR) / "testdata" / "nmea" / "sounder.log";
  if (!std::filesystem::exists(capture)) HS_SKIP_MISSING("no sounder capture " << capture);
  if (!testsupport::pythonHasModule("pynmea2"))
    HS_SKIP_MISSING("pynmea2 (Debian python3-nmea2) is not installed");
  const auto reference = testsupport::runTool(
      testsupport::kDebianPython,
      {HS_SOURCE_DIR "/sovrana/main/tests/sentence_reference.py", capture.string()});
  ASSERT_TRUE(reference);
  std::vector<double> depths;
  std::istringstream rows(*reference);
  for (std::string row; std::getline(rows, row);) {
    std::istringstream cols(row);
    int line = 0;
    std::string key;
    double value = 0;
    cols >> line >> key >> value;
    if (key == "depth") depths.push_back(value);
  }
  ASSERT_FALSE(depths.empty());

  type("NMEA DBT", "%*6s,%*lf,%*1s,%lf");
  Offsets->SV->setText("1500");
  Offsets->OffsetA->setText("0");
  fix();
  sounder("$SDDBT,40.2,f,12.25,M,6.7,F"); // feet, metres, fathoms: the metres are read
  std::istringstream text(fileText(capture));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != '#') sounder(line); // ECGLL lines lack "DBT"
  }
  const auto lines = log();
  ASSERT_EQ(lines.size(), depths.size() + 2);
  EXPECT_EQ(fields(lines[1])[7], "12.25");
  for (std::size_t i = 0; i < depths.size(); ++i) {
    const auto f = fields(lines[i + 2]);
    ASSERT_EQ(f.size(), 16u) << lines[i + 2];
    EXPECT_DOUBLE_EQ(std::stod(f[7]), depths[i]) << lines[i + 2];
    EXPECT_EQ(f[5], platform::text::formatFixed(depths[i], 2)) << lines[i + 2];
    EXPECT_EQ(f[9], "NMEA DBT");
  }
}

TEST_F(SoundingRoadTest, TheEchogramsTimerPaintsAHandledSoundingAndClearsTheFlagEvenWhenHidden) {
  TfCanvas &echogram = *program->windows().fCanvas;
  ASSERT_EQ(main->tEchogram, echogram.tEchogram); // one timer: the echogram's own
  echogram.show();
  echogram.sInterval->setValue(50);
  const double top = echogram.sUpDepth->value(), bottom = echogram.sDownDepth->value();
  const std::size_t newest = std::size_t(echogram.sNumberOfData->value()) - 1;
  fix();
  sounder("$SDDPT,12.34");
  ASSERT_TRUE(main->state.NewDepthFlag);
  ASSERT_TRUE(waitFor([&] { return !main->state.NewDepthFlag; }));
  const double row = echogram.height() * (main->state.TrueDepthHigh - top) / (bottom - top);
  EXPECT_NEAR(echogram.history().at(newest), row, 1e-9);

  // While the window is hidden a depth is not recorded, yet the flag is taken.
  echogram.hide();
  sounder("$SDDPT,20");
  ASSERT_TRUE(main->state.NewDepthFlag);
  ASSERT_TRUE(waitFor([&] { return !main->state.NewDepthFlag; }));
  EXPECT_NEAR(echogram.history().at(newest), row, 1e-9);
}

TEST_F(SoundingRoadTest, WithTheProfileTickedADepthTakesTheProfileLineOfItsRoundedRawValue) {
  // Line j of the profile: 1500 + 2j m/s, so each line tells which was used.
  Lines profile;
  for (int j = 0; j <= 15; ++j)
    profile.push_back(platform::text::formatFixed(1500 + 2 * j, 2));
  SetMemoLines(*fSVP->mSVPColumn, profile);
  fSVP->cUseSVP->setChecked(true);
  fix();
  struct Case {
    const char *raw;
    double depth, velocity;
  };
  const Case cases[] = {
      {"12.5", 12.5, 1524}, // halves go to the even line
      {"13.5", 13.5, 1528},
      {"7.4", 7.4, 1514},
  };
  for (const Case &c : cases) {
    sounder(std::string("$SDDPT,") + c.raw);
    EXPECT_NEAR(main->state.TrueDepthHigh, c.depth * c.velocity / 1500 + 0.5, 1e-9) << c.raw;
    EXPECT_EQ(fields(log().back())[10], platform::text::formatFixed(c.velocity, 2)) << c.raw;
  }
  // A raw depth beyond the profile's last line is dropped.
  const double before = main->state.TrueDepthHigh;
  const std::size_t records = log().size();
  sounder("$SDDPT,40");
  EXPECT_EQ(main->state.TrueDepthHigh, before);
  EXPECT_EQ(log().size(), records);
}

TEST_F(SoundingRoadTest, ASoundVelocityOfZeroIsNeverUsedAndIsToldOnce) {
  Offsets->SV->setText("0");
  fix();
  const QString label = fRealtime->lDepthHi->text();
  for (int i = 0; i < 3; ++i)
    sounder("$SDDPT,12.34");
  EXPECT_EQ(fRealtime->lDepthHi->text(), label);
  EXPECT_EQ(main->state.TrueDepthHigh, 0);
  EXPECT_FALSE(main->state.NewDepthFlag);
  EXPECT_TRUE(log().empty());
  const QString notice =
      QString::fromStdString(SoundingNoticeText(SoundingNotice::NoSoundVelocity, false));
  EXPECT_EQ(memoLines(), QStringList{notice});
  EXPECT_TRUE(eventsLog().ends_with("\t" + notice.toStdString()));
  EXPECT_NE(notice.indexOf("sound velocity is 0"), -1);
}

TEST_F(SoundingRoadTest, SoundingsBeforeTheFirstFixAreNotLoggedAndTheirCountIsTold) {
  main->ZGPS1.FeedGPSReceiver("$HEHDT,1.0,T\r\n"); // offsets copied, no position yet
  sounder("$SDDPT,12.34");
  sounder("$SDDPT,12.5");
  EXPECT_EQ(fRealtime->lDepthHi->text(), "13.17"); // shown all the same
  EXPECT_TRUE(main->state.NewDepthFlag);
  ASSERT_EQ(log().size(), 1u); // the header alone
  EXPECT_EQ(memoLines(), QStringList{QString::fromStdString(
                             SoundingNoticeText(SoundingNotice::NoPosition, false))});
  fix();
  sounder("$SDDPT,13");
  const auto lines = log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(fields(lines[1])[1], "48.1173");
  EXPECT_EQ(memoLines().back(), "Soundings are logged again; 2 soundings without a GNSS position "
                                "were not logged.");
  EXPECT_EQ(main->soundingRoad().sounding().withheldWithoutPosition, 2u);
  for (const std::string &line : lines)
    EXPECT_EQ(line.find(",0,0,"), std::string::npos) << line;
}

// Both receivers fed directly with the times their sentences were read,
// while the GNSS receiver is open on its (silent) port, so that more GNSS
// data may still come.
class PairingTest : public SoundingRoadTest {
protected:
  void SetUp() override {
    SoundingRoadTest::SetUp();
    if (HasFatalFailure()) return;
    main->Realtime->click();
    ASSERT_TRUE(main->ZGPS1.IsConnected());
    main->ZGPS1.SetIdleInterval(600); // the port stays silent: no idle meanwhile
    start = std::chrono::steady_clock::now() - std::chrono::seconds(20);
  }
  ReadTime at(int ms) const { return start + std::chrono::milliseconds(ms); }
  // An RTK fix "minutes" past 48 07' N, or a lost one without position.
  void gga(int ms, const char *minutes) {
    main->ZGPS1.FeedGPSReceiver(std::string("$GPGGA,120000.00,4807.") + minutes +
                                    ",N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,\r\n",
                                at(ms));
  }
  void lost(int ms) {
    main->ZGPS1.FeedGPSReceiver("$GPGGA,120000.00,,,,,0,00,,,M,,M,,\r\n", at(ms));
  }
  void heading(int ms) { main->ZGPS1.FeedGPSReceiver("$GPHDT,45.0,T\r\n", at(ms)); }
  void dpt(int ms, const char *depth) {
    main->ZSENSOR.FeedGPSReceiver(std::string("$SDDPT,") + depth + "\r\n", at(ms));
  }
  // The latitude minutes of each record after the header, and its raw depth.
  std::vector<std::pair<std::string, std::string>> records() {
    std::vector<std::pair<std::string, std::string>> out;
    const auto lines = log();
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto f = fields(lines[i]);
      const double minutes = (std::stod(f[1]) - 48) * 60;
      out.emplace_back(platform::text::formatFixed(minutes, 3), f[7]);
    }
    return out;
  }
  ReadTime start;
};

TEST_F(PairingTest, EachRecordTakesTheFixReadBeforeItsSentenceWhateverTheOrderOfHandling) {
  gga(0, "038");
  dpt(150, "10.5");
  // Read after the next fix, but handled before it (as the two receivers'
  // events may come): both wait for the GNSS to pass them.
  dpt(250, "10.6");
  EXPECT_EQ(main->soundingRoad().waiting(), 2u);
  gga(200, "138");
  EXPECT_EQ(main->soundingRoad().waiting(), 1u);
  heading(300);
  EXPECT_EQ(main->soundingRoad().waiting(), 0u);
  dpt(450, "10.7");
  gga(400, "238");
  gga(600, "338");
  EXPECT_EQ(records(), (std::vector<std::pair<std::string, std::string>>{
                           {"7.038", "10.5"}, {"7.138", "10.6"}, {"7.238", "10.7"}}));
  // Stamped when read: 100 ms apart, whatever the handling.
  const auto lines = log();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_LT(fields(lines[1])[0], fields(lines[2])[0]);
  EXPECT_LT(fields(lines[2])[0], fields(lines[3])[0]);
  EXPECT_LE(fields(lines[3])[0], DateTimeText(now));
}

TEST_F(PairingTest, ALostFixOrAnOldPositionIsNoPositionAndEachStretchIsToldOnce) {
  struct Language {
    bool turkish;
    QStringList told;
  };
  const Language languages[] = {
      {false,
       {"The GNSS reports no fix: soundings are not logged until the fix returns.",
        "Soundings are logged again; 2 soundings without a GNSS position were not logged.",
        "The GNSS position is older than 0.9 s: soundings are not logged until a new position "
        "arrives.",
        "Soundings are logged again; 1 soundings without a GNSS position were not logged."}},
      {true,
       {QString::fromUtf8("GNSS konum çözümü yok: çözüm gelene kadar derinlikler kaydedilmez."),
        QString::fromUtf8(
            "Derinlikler yeniden kaydediliyor; GNSS konumu olmayan 2 derinlik kaydedilmedi."),
        QString::fromUtf8(
            "GNSS konumu 0.9 sn'den eski: yeni konum gelene kadar derinlikler kaydedilmez."),
        QString::fromUtf8(
            "Derinlikler yeniden kaydediliyor; GNSS konumu olmayan 1 derinlik kaydedilmedi.")}},
  };
  int t = 0;
  std::size_t logged = 0;
  for (const Language &language : languages) {
    main->state.LanguageTurkish = language.turkish;
    const qsizetype before = memoLines().size();
    // A fix at 5 Hz, then quality 0 without position for two epochs.
    for (int epoch = 0; epoch < 3; ++epoch)
      gga(t + 200 * epoch, "038");
    dpt(t + 450, "10.1");
    lost(t + 600);
    dpt(t + 650, "10.2");
    lost(t + 800);
    dpt(t + 850, "10.3");
    gga(t + 1000, "038");
    dpt(t + 1050, "10.4");
    // The GNSS goes on without positions: older than two epochs and 0.5 s.
    for (int ms = 1200; ms <= 2000; ms += 200)
      heading(t + ms);
    dpt(t + 1950, "10.5");
    EXPECT_EQ(main->soundingRoad().waiting(), 0u);
    gga(t + 2200, "038");
    dpt(t + 2250, "10.6");
    heading(t + 2400);
    logged += 3;
    ASSERT_EQ(records().size(), logged);
    EXPECT_EQ(records().back().second, "10.6");
    EXPECT_EQ(memoLines().mid(before), language.told);
    EXPECT_TRUE(eventsLog().ends_with("\t" + language.told.back().toStdString()));
    t += 3000;
  }
  EXPECT_EQ(main->soundingRoad().sounding().withheldWithoutPosition, 6u);
  for (const std::string &line : log())
    EXPECT_EQ(line.find(",0,0,"), std::string::npos) << line;
}

TEST_F(PairingTest, StoppingAcquisitionLogsOrTellsEverySoundingStillWaitingForItsFix) {
  // The GNSS receiver's disconnect, which settles the road as well, can
  // reach the main thread after its close has returned, and at the
  // program's end never: it is held back here.
  std::function<void()> lateDisconnect;
  const auto disconnect = main->ZGPS1.OnDisconnect;
  main->ZGPS1.OnDisconnect = [&](gnss::TVoskGPSReceiver &receiver, gnss::TCommPort port) {
    lateDisconnect = [&receiver, port, disconnect] { disconnect(receiver, port); };
  };
  struct Round {
    bool fixLost;
    std::vector<std::pair<std::string, std::string>> logged;
    std::size_t withheld;
  };
  // The third round starts again while the fix is still lost: its first
  // withheld sounding is told again, and so is its count at the stop.
  const Round rounds[] = {
      {false, {{"7.038", "10.5"}, {"7.038", "10.6"}}, 0},
      {true, {{"7.038", "10.5"}, {"7.038", "10.6"}}, 2},
      {true, {{"7.038", "10.5"}, {"7.038", "10.6"}}, 4},
  };
  for (const Round &round : rounds) {
    SCOPED_TRACE(round.fixLost);
    if (!main->ZGPS1.IsConnected()) {
      main->Realtime->click();
      ASSERT_TRUE(main->ZGPS1.IsConnected());
      main->ZGPS1.SetIdleInterval(600);
    }
    // Read before now, and after what an earlier round's disconnect cleared.
    QTest::qWait(300);
    start = std::chrono::steady_clock::now() - std::chrono::milliseconds(200);
    if (round.fixLost)
      lost(0);
    else
      gga(0, "038");
    dpt(50, "10.5");
    dpt(100, "10.6");
    ASSERT_EQ(main->soundingRoad().waiting(), 2u);
    // Stopped as the program's end stops it, not through the close step.
    main->StopAcquisition();
    EXPECT_EQ(main->soundingRoad().waiting(), 0u);
    EXPECT_EQ(records(), round.logged);
    EXPECT_EQ(main->soundingRoad().sounding().withheldWithoutPosition, round.withheld);
    if (round.fixLost) {
      // Told at the first, and the stretch's count told as the stop ends it.
      EXPECT_EQ(memoLines().mid(memoLines().size() - 2),
                (QStringList{"No GNSS position: soundings are not logged until a position arrives.",
                             "Acquisition stopped; 2 soundings without a GNSS position were not "
                             "logged."}));
    }
    ASSERT_TRUE(lateDisconnect);
    lateDisconnect(); // and nothing is written twice
    lateDisconnect = nullptr;
    EXPECT_EQ(records(), round.logged);
  }
}

TEST_F(SoundingRoadTest, ALogMadeAgainAfterItsFolderWasRemovedStartsWithItsHeader) {
  fix();
  sounder("$SDDPT,12.34");
  ASSERT_EQ(log().size(), 2u);
  // The day's log folder removed during acquisition: the log is made again
  // by the next record, header first, and nothing is lost.
  std::filesystem::remove_all(folders().DayLogFolder);
  fix();
  sounder("$SDDPT,12.5");
  const auto lines = log();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(fields(lines[1]).at(7), "12.5");
  // A log already begun takes no second header.
  fix();
  sounder("$SDDPT,12.6");
  EXPECT_EQ(log().size(), 3u);
}

TEST_F(SoundingRoadTest, ALogThatCannotBeWrittenIsToldOnceAndItsLostRecordsCounted) {
  std::filesystem::remove_all(folders().DayFolder);
  std::filesystem::create_directories(folders().DayFolder);
  std::ofstream(folders().DayLogFolder) << "a file where the folder belongs";
  fix();
  sounder("$SDDPT,12.34");
  sounder("$SDDPT,12.5");
  EXPECT_EQ(fRealtime->lDepthHi->text(), "13.17");
  EXPECT_EQ(main->soundingRoad().sounding().droppedUnwritable, 2u);
  // Told once, and the events log beside it cannot take the notice either.
  ASSERT_EQ(memoLines().size(), 2);
  EXPECT_TRUE(
      memoLines().front().startsWith("The sounding log cannot be written: " +
                                     QString::fromStdString(folders().CoordinatesFile.string())))
      << memoLines().front().toStdString();
  EXPECT_TRUE(memoLines().back().startsWith("The events log cannot be written: "));
}

// A sentence of the chosen type dropped for a reason the operator can mend
// is told at once, with the reason, and counted; the count is told when a
// sounding is corrected again, as lost lines are told. A sentence of another
// kind is no sounding and is not counted.
TEST_F(SoundingRoadTest, SentencesDroppedForAReasonTheOperatorCanMendAreToldAndCounted) {
  struct Case {
    const char *name;
    std::function<void()> spoil, mend;
    std::size_t dropped;
    const char *told, *counted;
  };
  const Case cases[] = {
      {"a scan format with a typo", [&] { type("NMEA DPT", "%*6s;%lf"); },
       [&] { type("NMEA DPT", "%*6s,%lf"); }, 3,
       "Sounder sentences cannot be read with the scan format \"%*6s;%lf\" of NMEA DPT: soundings "
       "are not logged until the format reads them.",
       "3 sounder sentences could not be read with the scan format and were not logged."},
      {"a message type of none of the list", [&] { type("nmea dpt", "%*6s,%lf"); },
       [&] { type("NMEA DPT", "%*6s,%lf"); }, 6, // no line can be read, of any kind
       "The sounder message type \"nmea dpt\" is none of the list: sounder sentences are not "
       "read.",
       "6 sounder sentences were not read: there was no message type."},
      {"a sound velocity of 0", [&] { Offsets->SV->setText("0"); },
       [&] { Offsets->SV->setText("1520"); }, 3,
       "The sound velocity is 0: soundings are not corrected or logged until the offsets give a "
       "sound velocity.",
       "3 soundings were not corrected or logged: the sound velocity was 0."},
      {"a profile that ends above the depth",
       [&] {
         SetMemoLines(*fSVP->mSVPColumn, Lines(10, "1510.00")); // down to 9 m
         fSVP->cUseSVP->setChecked(true);
       },
       [&] { fSVP->cUseSVP->setChecked(false); }, 3,
       "The sound velocity profile has no velocity for a depth of 12.34 m: such soundings are "
       "not logged.",
       "3 soundings were not logged: the profile had no velocity for their depth."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FMsg->Msg->clear();
    c.spoil();
    fix();
    const std::size_t before = log().size();
    const std::size_t droppedBefore = main->soundingRoad().dropped();
    for (const char *raw : {"12.34", "12.5", "12.6"}) {
      sounder(std::string("$SDDPT,") + raw);
      sounder("$SDMTW,18.5,C"); // another kind of sentence: no sounding
    }
    EXPECT_EQ(memoLines(), QStringList{c.told});
    EXPECT_EQ(main->soundingRoad().dropped() - droppedBefore, c.dropped);
    EXPECT_LE(log().size(), std::max<std::size_t>(before, 1)) << "no record of a dropped sentence";
    c.mend();
    fix();
    sounder("$SDDPT,13");
    EXPECT_EQ(memoLines(), (QStringList{c.told, c.counted}));
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(fields(log().back()).at(7), "13");
    EXPECT_NE(eventsLog().find(std::string("\t") + c.counted), std::string::npos);
  }
  // A stretch still open when acquisition stops is counted then.
  FMsg->Msg->clear();
  type("NMEA DPT", "%*6s;%lf");
  sounder("$SDDPT,12.34");
  main->soundingRoad().EndStretches();
  ASSERT_FALSE(memoLines().isEmpty());
  EXPECT_EQ(memoLines().back(),
            "1 sounder sentences could not be read with the scan format and were not logged.");
}

// An alarm depth or a draft that cannot be used drops no sounding: the
// sounding is logged (with a draft of 0, no alarm), and the operator is
// told once per text, again when the text changes or comes back.
TEST_F(SoundingRoadTest, AnAlarmDepthOrDraftThatCannotBeUsedDropsNothingAndIsToldOncePerText) {
  const std::string alarmComma =
      "Shallow Depth Alert: '0,5' cannot be used; no shallow-water alarm is raised, and every "
      "sounding is logged. Numbers take a point as the decimal separator (0.5).";
  const std::string alarmWord = "Shallow Depth Alert: 'abc' cannot be used; no shallow-water "
                                "alarm is raised, and every sounding is logged.";
  const std::string draftWord = "Offset A: 'x' cannot be used; soundings are corrected with a "
                                "draft of 0 m, and the records carry 0.00.";
  struct Step {
    const char *alarm, *draft, *raw;
    const char *told; // nullptr: nothing new
    bool red;
  };
  const Step steps[] = {
      {"0,5", "0.5", "0.2", alarmComma.c_str(), false},
      {"0,5", "0.5", "0.3", nullptr, false},
      {"abc", "0.5", "0.4", alarmWord.c_str(), false},
      {"1", "0.5", "0.2", nullptr, true},
      {"abc", "0.5", "0.2", alarmWord.c_str(), false},
      {"1", "x", "12.5", draftWord.c_str(), false},
      {"1", "x", "12.6", nullptr, false},
  };
  fix();
  for (const Step &step : steps) {
    SCOPED_TRACE(std::string(step.alarm) + " " + step.draft + " " + step.raw);
    Navset->edDepthAlert1->setText(step.alarm);
    Offsets->OffsetA->setText(step.draft);
    const qsizetype told = memoLines().size();
    const std::size_t records = log().size();
    fix();
    sounder(std::string("$SDDPT,") + step.raw);
    ASSERT_EQ(log().size(), records + 1 + (records == 0 ? 1 : 0)) << "every sounding logged";
    const auto f = fields(log().back());
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f.at(7), step.raw);
    EXPECT_EQ(f.at(11), std::string(step.draft) == "x" ? "0.00" : "0.50");
    EXPECT_EQ(main->fcad.GetBackColor(), step.red ? kRed : kWhite);
    if (step.told) {
      ASSERT_EQ(memoLines().size(), told + 1);
      EXPECT_EQ(memoLines().back().toStdString(), step.told);
    } else {
      EXPECT_EQ(memoLines().size(), told);
    }
  }
}

// Each offset is copied by itself: a tide that cannot be used (1e999) is
// told when a sounding is recorded with it, the records carry a tide of 0,
// and the antenna height after it still gives the RTK heights.
TEST_F(SoundingRoadTest, AnOffsetThatCannotBeUsedIsToldAndStopsNoOtherOffsetOrRtkHeight) {
  Offsets->TideHt->setText("1e999");
  fix();
  EXPECT_EQ(main->state.AntennaHeightAboveWater, 1.2);
  // RTK fixed: 545.4 + 46.9 m, the water 1.2 m below the antenna.
  EXPECT_NEAR(main->state.RtkAntennaHeight, 592.3, 1e-9);
  EXPECT_NEAR(main->state.RtkTide, 591.1, 1e-9);
  EXPECT_EQ(main->state.ManualTide, 0);
  sounder("$SDDPT,12.34");
  fix();
  ASSERT_EQ(log().size(), 2u);
  const auto f = fields(log().back());
  ASSERT_EQ(f.size(), 16u);
  EXPECT_EQ(f.at(14), "0.00");
  EXPECT_EQ(f.at(15), "591.10");
  EXPECT_EQ(memoLines(), QStringList{"Tide Ht: '1e999' cannot be used; the records carry a manual "
                                     "tide of 0.00."});
  // A usable tide is copied again, and a new text that cannot be used told.
  Offsets->TideHt->setText("0.35");
  fix();
  EXPECT_EQ(main->state.ManualTide, 0.35);
  // Told when a sounding is corrected with it, not by the GNSS alone.
  main->state.LanguageTurkish = true;
  Offsets->SV->setText("1520 m/s");
  fix();
  EXPECT_EQ(main->state.SoundVelocity, 1500);
  EXPECT_EQ(memoLines().size(), 1);
  sounder("$SDDPT,12.5");
  ASSERT_EQ(fields(log().back()).size(), 16u);
  EXPECT_EQ(fields(log().back()).at(10), "1500.00");
  ASSERT_FALSE(memoLines().isEmpty());
  EXPECT_EQ(memoLines().back(),
            "SV: '1520 m/s' kullanılamıyor; derinlikler 1500 m/s ile (iskandilin ölçtüğü gibi) "
            "düzeltilir ve kayıtlarda 1500.00 yer alır.");
}

} // namespace
} // namespace sovrana
