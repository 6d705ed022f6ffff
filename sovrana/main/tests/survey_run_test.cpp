// Whole survey runs: the program set up through its settings file alone,
// its two ports played by pseudo-terminals that a feeder writes a survey
// line to, and everything it leaves behind read back afterwards: the
// sounding log, the events log, the two NMEA logs, the saved project, and
// the vessel's grid position against PROJ.
#include "main_fixture.h"
#include "map_testing.h"
#include "survey_feeder.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/main/map_update.h"
#include "sovrana/main/sounding_road.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sovrana {
namespace {

using testing::DrawingProbe;
using testing::MakeSurveyScript;
using testing::ScriptFeeder;
using testing::ScriptFix;
using testing::SurveyPort;
using testing::SurveyScript;
using PtyPair = platform::serial::testing::PtyPair;

// Sentence seconds per second of wall time: the ports and the program see
// the sentences in their order and spacing, only closer together; the
// program's semantics do not depend on the pace (one record per sounding,
// a track mark every so many map ticks).
constexpr double kSpeedUp = 2;

// Along 45 degrees true at 5 m/s, a degree east of the grid's central
// meridian.
const testing::SurveyLine kLine{41.0, 28.0, 45.0, 5.0};

constexpr const char *kSoundingHeader =
    "Date,Lat,Lon,Elevation (Hi),Elevation (Lo),True Depth (Hi),True Depth (Lo),Raw Depth "
    "(Hi),Raw Depth (Lo),Message Format,Sound Velocity,Transducer Draft,GPS, RTK Antenna "
    "Height,Manual Tide,RTK Tide";

// The local datum and grid of the settings file: an ED50-like ellipsoid and
// seven parameters (coordinate-frame rotations, from the local datum to
// WGS-84), and a Transverse Mercator zone on 27 E.
struct GeodeticSetting {
  const char *key;  // in the settings file
  const char *text; // as the operator typed it
};
constexpr GeodeticSetting kGeodetic[] = {
    {"SemiMajorAxis", "6378388"}, {"InverseFlattening", "0.00336700336700337"},
    {"X_Rotation", "0.81"},       {"Y_Rotation", "-0.24"},
    {"Z_Rotation", "0.37"},       {"X_Shift", "-87"},
    {"Y_Shift", "-98"},           {"Z_Shift", "-121"},
    {"Scale_PPM", "-1.2"},        {"Central_Meridian", "27"},
    {"Reference_Latitude", "0"},  {"Scale_Factor", "0.9996"},
    {"False_Easting", "500000"},  {"False_Northing", "0"},
};

std::string geodetic(const char *key) {
  for (const GeodeticSetting &s : kGeodetic)
    if (std::string(s.key) == key) return s.text;
  ADD_FAILURE() << "no geodetic setting " << key;
  return {};
}

// The same datum pair and projection as PROJ's pipeline: WGS-84 to
// geocentric, the inverse of the local datum's Helmert step, back to
// geographic on the local ellipsoid, then the Transverse Mercator.
std::vector<std::string> ProjPipeline() {
  const std::string localEllipsoid[] = {"+a=" + geodetic("SemiMajorAxis"),
                                        "+f=" + geodetic("InverseFlattening")};
  return {"-d",
          "4",
          "+proj=pipeline",
          "+step",
          "+proj=cart",
          "+a=6378137",
          "+f=0.0033528106647474",
          "+step",
          "+inv",
          "+proj=helmert",
          "+convention=coordinate_frame",
          "+exact",
          "+x=" + geodetic("X_Shift"),
          "+y=" + geodetic("Y_Shift"),
          "+z=" + geodetic("Z_Shift"),
          "+rx=" + geodetic("X_Rotation"),
          "+ry=" + geodetic("Y_Rotation"),
          "+rz=" + geodetic("Z_Rotation"),
          "+s=" + geodetic("Scale_PPM"),
          "+step",
          "+inv",
          "+proj=cart",
          localEllipsoid[0],
          localEllipsoid[1],
          "+step",
          "+proj=tmerc",
          localEllipsoid[0],
          localEllipsoid[1],
          "+lon_0=" + geodetic("Central_Meridian"),
          "+lat_0=" + geodetic("Reference_Latitude"),
          "+k=" + geodetic("Scale_Factor"),
          "+x_0=" + geodetic("False_Easting"),
          "+y_0=" + geodetic("False_Northing")};
}

struct GridPoint {
  double easting = 0, northing = 0;
};

// The lines of a text file without their line ends.
std::vector<std::string> fileLines(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

std::string twoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The write that carried `sentence`, or null.
const testing::SentWrite *writeOf(const std::vector<testing::SentWrite> &sent,
                                  const std::string &sentence) {
  for (const testing::SentWrite &w : sent)
    if (std::find(w.sentences.begin(), w.sentences.end(), sentence) != w.sentences.end()) return &w;
  return nullptr;
}

// The GGA of the last GNSS write that had ended before `at`.
const std::string *ggaSentBefore(const std::vector<testing::SentWrite> &sent, ReadTime at) {
  const std::string *gga = nullptr;
  for (const testing::SentWrite &w : sent)
    if (w.port == SurveyPort::Gnss && w.ended <= at)
      for (const std::string &sentence : w.sentences)
        if (sentence.find("GGA") != std::string::npos) gga = &sentence;
  return gga;
}

class SurveyRun : public testing::ProgramTest {
protected:
  // Every run tells how late its sentences were stamped, passed or failed:
  // a reader that reads late stamps late, and pairs by those stamps.
  void TearDown() override {
    printStampLateness();
    ProgramTest::TearDown();
  }

  // What a surveyor may have stored otherwise.
  std::string alarmDepth = "1";
  std::string sounderFormat = "%*6s,%lf";
  // A survey from the program's start with `setting` stored as `stored`.
  void surveyWithStoredSetting(std::string &setting, const char *stored, const char *told);

  // A surveyor's settings file: both ports at 9600 Bd polled every 2 ms,
  // NMEA logs with date and time, the sounder on NMEA DPT, the gyro on, the
  // local grid above, the offsets (draft 0.45 m, 1520 m/s), the map loop at
  // 200 ms with point track marks, the English texts.
  void writeSettings(const std::string &gnssPort, const std::string &sounderPort) {
    std::string text;
    const auto section = [&](const char *name) { text += std::string("[") + name + "]\n"; };
    const auto key = [&](const std::string &k, const std::string &v) {
      text += k + "=" + v + "\n";
    };
    section("LANGUAGE");
    key("lLanguage", "1");
    key("TR", "0");
    for (const auto &[name, port] : {std::pair{"GPS1 COMUNICATION SETTINGS", gnssPort},
                                     std::pair{"SENSOR COMUNICATION SETTINGS", sounderPort}}) {
      section(name);
      key("Port No", port);
      key("Baud Rate", "9600");
      key("Data Width", "8");
      key("Stop Bits", "1");
      key("Parity", "None");
      key("Priority", "Normal");
      key("Delay", "2");
      key("NMEA LOG", "True");
      key("Log Time", "True");
      key("Enable DTR", "False");
      key("Enable RTS", "False");
    }
    key("Sensor Enabled", "1");
    key("cSBESMessage", "NMEA DPT");
    key("eSBESFormat", sounderFormat);
    section("GYRO");
    key("Gyro Enabled", "1");
    section("GEODETIC_PARAMETERS");
    for (const GeodeticSetting &s : kGeodetic)
      key(s.key, s.text);
    section("ECHOSOUNDER_OFFSETS");
    key("Offset A", "0.45");
    key("Offset B", "2.10");
    key("Offset C", "1.20");
    key("SV", "1520");
    key("Tide Height", "0");
    section("NAVIGATION_SETTINGS");
    key("VesselWidth", "2");
    key("TrackWidth", "2");
    key("cLineOrDot", "0");
    key("edDepthAlert", alarmDepth);
    key("eUpdateRate", "200");
    section("GRID SETTINGS");
    key("Grid Show", "0");
    std::ofstream(settingsPath(), std::ios::binary) << text;
  }

  // The program started as the surveyor starts it: the main window shown,
  // the offsets window (shown at start) closed, a track mark every 5 map
  // ticks typed into the navigation settings, and Realtime pressed.
  void start() {
    startProgram();
    main->show();
    ASSERT_FALSE(main->state.LanguageTurkish);
    program->windows().Offsets->BitBtn3Click();
    program->windows().Navset->TrackInterval->setText("5");
    probeReadTimes();
    main->Realtime->click();
    ASSERT_TRUE(main->ZGPS1.IsConnected());
    ASSERT_TRUE(main->ZSENSOR.IsConnected());
    ASSERT_EQ(main->tMap->interval(), 200);
  }

  // The vessel where the map loop puts the last fix of the script.
  void expectVesselOnTheLastFix(const SurveyScript &script) {
    const ScriptFix &last = script.fixes.back();
    const auto grid = main->mapUpdate->gridPositionOf(last.latitude, last.longitude);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(runUntil([&] {
      return std::hypot(main->state.CurrentEasting - grid->easting,
                        main->state.CurrentNorthing - grid->northing) < 1e-3;
    })) << main->state.CurrentEasting
        << " " << main->state.CurrentNorthing;
  }

  // The sounder behind a link, as /dev/serial/by-id names an adapter:
  // plugging it in makes a new device and points the link at it; pulling
  // it takes the device and its link away, as udev removes a by-id link.
  std::filesystem::path sounderLink() const { return dir / "sounder-port"; }
  void plugInSounder(std::unique_ptr<PtyPair> &sounder) {
    sounder = std::make_unique<PtyPair>();
    std::filesystem::create_symlink(sounder->path(), sounderLink());
  }
  void pullSounder(std::unique_ptr<PtyPair> &sounder) {
    sounder.reset();
    std::filesystem::remove(sounderLink());
  }
  // The program started on `gnss` and a sounder plugged in behind its link.
  void startWithLinkedSounder(PtyPair &gnss, std::unique_ptr<PtyPair> &sounder) {
    plugInSounder(sounder);
    writeSettings(gnss.path(), sounderLink().string());
    start();
  }

  // Runs the main thread's event loop, as the program's own runs, until
  // `done` holds or `ms` milliseconds have passed: the receivers' events are
  // handled as soon as they are posted, not in the slices of a polling wait.
  static bool runUntil(const std::function<bool()> &done, int ms = 5000) {
    if (done()) return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done() || clock.elapsed() > ms) loop.quit();
    });
    poll.start(10);
    loop.exec();
    return done();
  }
  QStringList memoLines() const {
    QStringList lines =
        program->windows().FMsg->Msg->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
  }

  // The first GNSS epoch from the test's own thread, and the wait for its
  // fix: the soundings that follow all have a position to be logged with.
  void feedFirstEpoch(const SurveyScript &script, PtyPair &gnss, double at) {
    std::string bytes;
    for (const std::string &s : script.textsOf(SurveyPort::Gnss, at, at + 0.01))
      bytes += s + "\r\n";
    gnss.send(bytes);
    ASSERT_TRUE(runUntil([&] { return main->state.CurrentLatitude != 0; }));
  }

  // Feeds [from, to) and waits for the feeder (with the main thread's
  // events handled meanwhile).
  void feed(const SurveyScript &script, double from, double to, PtyPair *gnss, PtyPair *sounder) {
    ScriptFeeder feeder(script, from, to, kSpeedUp, gnss, sounder);
    const bool done = runUntil([&] { return feeder.done(); },
                               static_cast<int>((to - from) / kSpeedUp * 1000) + 20000);
    feeder.join();
    keepWrites(feeder);
    ASSERT_TRUE(done);
  }
  // The writes of a feeder that has ended, for the stamps' lateness.
  void keepWrites(ScriptFeeder &feeder) {
    feeder.join();
    written.insert(written.end(), feeder.sent().begin(), feeder.sent().end());
  }
  std::vector<testing::SentWrite> written;

  // How late a port's sentences were stamped after their write had ended,
  // at most, over the sentences written once (a GGA, a DPT: lost ones and
  // the first epoch, fed before, have no write here).
  ReadTime::duration stampLateness(SurveyPort port) const {
    std::map<std::string, ReadTime> endOf;
    std::set<std::string> repeated;
    for (const testing::SentWrite &w : written)
      if (w.port == port)
        for (const std::string &sentence : w.sentences)
          if (!endOf.emplace(sentence, w.ended).second) repeated.insert(sentence);
    ReadTime::duration latest{};
    for (const Read &read : port == SurveyPort::Gnss ? gnssReads : sounderReads) {
      const auto end = endOf.find(read.sentence);
      if (end != endOf.end() && !repeated.contains(read.sentence))
        latest = std::max(latest, read.at - end->second);
    }
    return latest;
  }
  void printStampLateness() const {
    const auto ms = [](ReadTime::duration d) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    std::cout << ::testing::UnitTest::GetInstance()->current_test_info()->name()
              << ": sentences stamped at most " << ms(stampLateness(SurveyPort::Gnss))
              << " ms (GNSS) and " << ms(stampLateness(SurveyPort::Sounder))
              << " ms (sounder) after their write had ended\n";
  }

  std::vector<std::string> soundingRecords() const {
    auto lines = fileLines(folders().CoordinatesFile);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // The sentences of an NMEA log, without their date and time.
  std::vector<std::string> nmeaLog(const std::filesystem::path &path) const {
    std::vector<std::string> sentences;
    for (const std::string &line : fileLines(path))
      sentences.push_back(line.substr(std::min(line.find('$'), line.size())));
    return sentences;
  }
  std::filesystem::path gnssLog() const { return GnssLogFile(folders(), DateText(now)); }
  std::filesystem::path sounderLog() const { return SounderLogFile(folders(), DateText(now)); }
  // The messages of the day's events log, without their stamps.
  std::vector<std::string> events() const {
    std::vector<std::string> texts;
    for (const std::string &line : fileLines(EventsLogFile(folders(), DateText(now))))
      if (line.starts_with("Auto Event:\t")) texts.push_back(line.substr(line.rfind('\t') + 1));
    return texts;
  }
  // The same, without the silence after the last sentence fed (told from the
  // `fedFrom`th message on when the program waited longer than an idle
  // interval before it closed, as a loaded computer may).
  std::vector<std::string> eventsWithoutTheSilenceAfterTheFeed(std::size_t fedFrom) const {
    std::vector<std::string> told = events();
    const auto silence = std::remove_if(
        told.begin() + std::min(fedFrom, told.size()), told.end(), [](const std::string &text) {
          return text == "GPS is idle!" || text.starts_with("Sensor timeout!");
        });
    told.erase(silence, told.end());
    return told;
  }

  // The time at which each sentence the program handled was read from its
  // port, per port in the order handled; the program's own handler of the
  // sentence runs after the probe.
  struct Read {
    ReadTime at;      // read from the port
    ReadTime handled; // handled on the main thread
    std::string sentence;
  };
  std::vector<Read> gnssReads, sounderReads;
  void probeReadTimes() {
    for (auto [receiver, reads] :
         {std::pair{&main->ZGPS1, &gnssReads}, std::pair{&main->ZSENSOR, &sounderReads}}) {
      receiver->OnNewCommand = [reads, handler = receiver->OnNewCommand](
                                   gnss::TVoskCustomGPSReceiver &r, std::string_view sentence) {
        reads->push_back(
            {r.SentenceReadTime(), std::chrono::steady_clock::now(), std::string(sentence)});
        if (handler) handler(r, sentence);
      };
    }
  }
  const Read *readOf(const std::vector<Read> &reads, const std::string &sentence) const {
    for (const Read &read : reads)
      if (read.sentence == sentence) return &read;
    return nullptr;
  }
  // The last GGA read before `at`, lost fixes included.
  const Read *ggaReadBefore(ReadTime at) const {
    const Read *before = nullptr;
    for (const Read &read : gnssReads)
      if (read.at <= at && read.sentence.find("GGA") != std::string::npos) before = &read;
    return before;
  }

  // A record is the sounding of its DPT, corrected with 1520 m/s and draft
  // 0.45 m, stamped when its DPT was read, and logged with the fix of the
  // last GGA read from the GNSS port before its DPT was read from the
  // sounder's (whichever of the two the main thread handled first).
  void expectRecord(const SurveyScript &script, const std::vector<std::string> &f,
                    const testing::ScriptDepth &fed) {
    ASSERT_EQ(f.size(), 16u);
    const double raw = fed.raw;
    const double depth = raw * 1520 / 1500 + 0.45;
    // The test's fixed clock less the time the sounding waited.
    EXPECT_LE(f[0], DateTimeText(now));
    EXPECT_GE(f[0], DateTimeText(Earlier(now, std::chrono::seconds(5))));
    EXPECT_EQ(std::stod(f[7]), raw);
    EXPECT_EQ(f[5], twoDecimals(depth));
    EXPECT_EQ(f[3], twoDecimals(0 - depth));
    EXPECT_EQ(f[9], "NMEA DPT");
    EXPECT_EQ(f[10], "1520.00");
    EXPECT_EQ(f[11], "0.45");
    EXPECT_EQ(f[12], "4");
    // RTK fixed: antenna height 12.345 + 36.512 over the water 1.20 below.
    EXPECT_EQ(f[13], "48.86");
    EXPECT_EQ(f[14], "0.00");
    EXPECT_EQ(f[15], "47.66");
    const Read *sounding = readOf(sounderReads, fed.sentence);
    ASSERT_NE(sounding, nullptr) << "a record of a sounding never read";
    const Read *gga = ggaReadBefore(sounding->at);
    ASSERT_NE(gga, nullptr) << "a record of a sounding read before any fix";
    const ScriptFix *fix = script.fixOf(gga->sentence);
    ASSERT_NE(fix, nullptr) << "a record with a lost fix: " << gga->sentence;
    EXPECT_NEAR(std::stod(f[1]), fix->latitude, 1e-9) << fix->sentence;
    EXPECT_NEAR(std::stod(f[2]), fix->longitude, 1e-9) << fix->sentence;
  }
  void expectRecords(const SurveyScript &script,
                     const std::vector<const testing::ScriptDepth *> &fed) {
    const std::vector<std::string> records = soundingRecords();
    ASSERT_EQ(records.size(), fed.size());
    ASSERT_EQ(nmeaLog(sounderLog()).size(), fed.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i) + ": " + records[i]);
      expectRecord(script, split(records[i], ','), *fed[i]);
    }
  }

  // Each record of the sounding log with the sounding of the script it logs,
  // by its raw depth; a stray record, or a sounding logged twice, fails.
  struct LoggedSounding {
    std::vector<std::string> fields;
    const testing::ScriptDepth *depth = nullptr;
  };
  std::vector<LoggedSounding> loggedSoundings(const SurveyScript &script) const {
    std::map<std::string, const testing::ScriptDepth *> depths;
    for (const testing::ScriptDepth &d : script.depths)
      depths[twoDecimals(d.raw)] = &d;
    std::vector<LoggedSounding> out;
    std::set<std::string> logged;
    for (const std::string &record : soundingRecords()) {
      auto f = split(record, ',');
      if (f.size() != 16u) {
        ADD_FAILURE() << "a record of " << f.size() << " fields: " << record;
        continue;
      }
      const auto depth = depths.find(twoDecimals(std::stod(f[7])));
      if (depth == depths.end()) {
        ADD_FAILURE() << "a stray record: " << record;
        continue;
      }
      EXPECT_TRUE(logged.insert(depth->second->sentence).second) << "a record twice: " << record;
      out.push_back({std::move(f), depth->second});
    }
    return out;
  }

  // Feeds [0.05, to) of `script` at the real pace, with the main thread held
  // still for `hold` from the start (the first sounding is read before the
  // next fix), and waits until every sounding sent has been handled and
  // none waits for its fix; answers how many were withheld for want of one.
  std::size_t feedWhileHeld(const SurveyScript &script, double to, std::chrono::seconds hold,
                            PtyPair &gnss, PtyPair &sounder) {
    ScriptFeeder feeder(script, 0.05, to, 1, &gnss, &sounder);
    std::this_thread::sleep_for(hold);
    const bool fed = runUntil([&] { return feeder.done(); }, 30000);
    keepWrites(feeder);
    EXPECT_TRUE(fed);
    const std::size_t sent = script.textsOf(SurveyPort::Sounder, 0, to).size();
    EXPECT_TRUE(runUntil([&] {
      return nmeaLog(sounderLog()).size() >= sent && main->soundingRoad().waiting() == 0;
    }));
    return main->soundingRoad().sounding().withheldWithoutPosition;
  }

  // Each record with the fix of the last GGA whose write had ended before
  // its sounding's write began (the first epoch's, fed before the writes
  // kept, when none); answers how many had another.
  std::size_t expectFixesSentBefore(const SurveyScript &script,
                                    const std::vector<LoggedSounding> &records) const {
    std::size_t wrongFix = 0;
    for (const LoggedSounding &record : records) {
      SCOPED_TRACE(record.depth->sentence);
      const std::vector<std::string> &f = record.fields;
      const testing::SentWrite *write = writeOf(written, record.depth->sentence);
      EXPECT_NE(write, nullptr) << "a record of a sounding never sent";
      if (write == nullptr) continue;
      const std::string *gga = ggaSentBefore(written, write->began);
      const ScriptFix *fix = gga ? script.fixOf(*gga) : &script.fixes.front();
      EXPECT_NE(fix, nullptr);
      if (fix == nullptr) continue;
      const bool right = std::abs(std::stod(f[1]) - fix->latitude) < 1e-9 &&
                         std::abs(std::stod(f[2]) - fix->longitude) < 1e-9;
      if (!right) ++wrongFix;
      EXPECT_TRUE(right) << "the fix sent before it is " << fix->sentence;
    }
    return wrongFix;
  }

  static std::vector<const testing::ScriptDepth *> depthsIn(const SurveyScript &script, double from,
                                                            double to) {
    std::vector<const testing::ScriptDepth *> out;
    for (const auto &d : script.depths)
      if (d.time >= from && d.time < to) out.push_back(&d);
    return out;
  }
};

TEST_F(SurveyRun, OneMinuteOfSurveyLeavesEverySoundingLoggedWithItsFixAndTheTrackInTheProject) {
  PtyPair gnss, sounder;
  writeSettings(gnss.path(), sounder.path());
  start();
  if (HasFatalFailure()) return;

  const SurveyScript script = MakeSurveyScript(kLine, 60.0);
  ASSERT_EQ(script.depths.size(), 600u);
  ASSERT_EQ(script.fixes.size(), 300u);
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  feed(script, 0.05, 60, &gnss, &sounder);
  if (HasFatalFailure()) return;
  const auto allDepths = depthsIn(script, 0, 60);
  ASSERT_TRUE(runUntil([&] {
    return soundingRecords().size() >= allDepths.size() &&
           nmeaLog(gnssLog()).size() >= script.textsOf(SurveyPort::Gnss, 0, 60).size() &&
           nmeaLog(sounderLog()).size() >= allDepths.size();
  })) << soundingRecords().size()
      << " " << nmeaLog(gnssLog()).size() << " " << nmeaLog(sounderLog()).size() << " "
      << memoLines().join(QStringLiteral("\n")).toStdString();
  // The map tick after the last fix (within an update interval of it; the
  // silence after the feed stops the loop a second later).
  expectVesselOnTheLastFix(script);

  // What the map shows, just before the close step saves it.
  std::vector<DrawingProbe::Point> marks;
  {
    DrawingProbe live(main->fcad);
    for (int shape : live.shapes("track_fix")) {
      EXPECT_EQ(live.type(shape), DrawingProbe::kPoint);
      for (const auto &p : live.points(shape))
        marks.push_back(p);
    }
  }
  const GridPoint vessel{main->state.CurrentEasting, main->state.CurrentNorthing};
  main->close();
  EXPECT_FALSE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(main->ZSENSOR.IsConnected());

  // The sounding log.
  const auto lines = fileLines(folders().CoordinatesFile);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kSoundingHeader);
  expectRecords(script, allDepths);

  // The connection lines of the events log, each once, and nothing else
  // but the silence after the last sentence, told when the program waited
  // longer than the idle interval before it closed.
  const std::vector<std::string> expectedEvents{
      "Connected to GPS on " + gnss.path(), "Connected to NMEA Sensor on " + sounder.path(),
      "Disconnected from GPS on " + gnss.path(),
      "Disconnected from NMEA Sensor on " + sounder.path()};
  EXPECT_EQ(eventsWithoutTheSilenceAfterTheFeed(2), expectedEvents);

  // Every sentence fed, once each and in order.
  EXPECT_EQ(nmeaLog(gnssLog()), script.textsOf(SurveyPort::Gnss, 0, 60));
  EXPECT_EQ(nmeaLog(sounderLog()), script.textsOf(SurveyPort::Sounder, 0, 60));

  // The project the close step saved, as the next start loads it: the same
  // marks on "track_fix", a mark every 5 ticks of 200 ms over 30 s of feed.
  EXPECT_GE(marks.size(), 10u);
  const std::string project = settings().readString("FILE", "Last File Saved");
  ASSERT_TRUE(std::filesystem::exists(project)) << project;
  program.reset();
  program = makeProgram();
  program->FNav().show();
  {
    DrawingProbe loaded(program->FNav().fcad);
    std::vector<DrawingProbe::Point> reloaded;
    for (int shape : loaded.shapes("track_fix"))
      for (const auto &p : loaded.points(shape))
        reloaded.push_back(p);
    ASSERT_EQ(reloaded.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      EXPECT_NEAR(reloaded[i].x, marks[i].x, 1e-6) << i;
      EXPECT_NEAR(reloaded[i].y, marks[i].y, 1e-6) << i;
    }
  }

  // The grid positions of every fed fix, by PROJ: the vessel ends on the
  // last, and each track mark lies on one of them.
  std::string input;
  for (const ScriptFix &fix : script.fixes) {
    char line[96];
    std::snprintf(line, sizeof line, "%.12f %.12f 0 0\n", fix.longitude, fix.latitude);
    input += line;
  }
  const auto cct = testsupport::runTool("/usr/bin/cct", ProjPipeline(), input);
  if (!cct) HS_SKIP_MISSING("PROJ's cct (Debian proj-bin) is not installed");
  const auto rows = testsupport::numberLines(*cct);
  ASSERT_EQ(rows.size(), script.fixes.size());
  std::vector<GridPoint> grid;
  for (const auto &row : rows)
    grid.push_back({static_cast<double>(row.at(0)), static_cast<double>(row.at(1))});
  EXPECT_NEAR(vessel.easting, grid.back().easting, 0.1);
  EXPECT_NEAR(vessel.northing, grid.back().northing, 0.1);
  for (const auto &m : marks) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const GridPoint &g : grid)
      nearest = std::min(nearest, std::hypot(g.easting - m.x, g.northing - m.y));
    EXPECT_LE(nearest, 0.1) << m.x << " " << m.y;
  }
}

// A setting stored otherwise than the windows take it (typed before the
// windows refused it, or edited by hand) loses no sounding: the survey
// begins as the program starts, as the operator's does, and every sounding
// is logged with its fix, the setting told once, in the events log and the
// message window, and nothing else told.
void SurveyRun::surveyWithStoredSetting(std::string &setting, const char *stored,
                                        const char *told) {
  setting = stored;
  PtyPair gnss, sounder;
  writeSettings(gnss.path(), sounder.path());
  start();
  if (HasFatalFailure()) return;
  const SurveyScript script = MakeSurveyScript(kLine, 8.0);
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  feed(script, 0.05, 8, &gnss, &sounder);
  if (HasFatalFailure()) return;
  const auto allDepths = depthsIn(script, 0, 8);
  runUntil([&] {
    return soundingRecords().size() >= allDepths.size() &&
           nmeaLog(sounderLog()).size() >= allDepths.size() && main->soundingRoad().waiting() == 0;
  });
  const QStringList memo = memoLines();
  main->close();
  expectRecords(script, allDepths);
  EXPECT_EQ(memo.count(told), 1) << memo.join('\n').toStdString();
  const std::vector<std::string> events = this->events();
  EXPECT_EQ(std::count(events.begin(), events.end(), told), 1);
  const std::vector<std::string> expectedEvents{
      told, "Connected to GPS on " + gnss.path(), "Connected to NMEA Sensor on " + sounder.path(),
      "Disconnected from GPS on " + gnss.path(),
      "Disconnected from NMEA Sensor on " + sounder.path()};
  EXPECT_EQ(eventsWithoutTheSilenceAfterTheFeed(3), expectedEvents);
}

TEST_F(SurveyRun, AnAlarmDepthStoredWithADecimalCommaLosesNoSoundingAndIsToldOnce) {
  surveyWithStoredSetting(alarmDepth, "0,5",
                          "Shallow Depth Alert: '0,5' cannot be used; no shallow-water alarm is "
                          "raised, and every sounding is logged. Numbers take a point as the "
                          "decimal separator (0.5).");
}

// A semicolon for the comma: the type's own format reads from the first
// sounding, not only from the real-time panel's step ten seconds after start.
TEST_F(SurveyRun, AScanFormatStoredWithATypoLosesNoSoundingFromTheFirstAndIsToldOnce) {
  surveyWithStoredSetting(sounderFormat, "%*6s;%lf",
                          "SBES format: '%*6s;%lf' cannot be used; NMEA DPT sentences are read "
                          "with the type's own format %*6s,%lf instead.");
}

TEST_F(SurveyRun, AnUnpluggedSounderIsToldCostsNoGnssDataAndIsReadAgainOncePluggedBack) {
  PtyPair gnss;
  std::unique_ptr<PtyPair> sounder;
  startWithLinkedSounder(gnss, sounder);
  if (HasFatalFailure()) return;
  const std::filesystem::path link = sounderLink();
  const SurveyScript script = MakeSurveyScript(kLine, 12.0);

  // Four seconds of survey, then the sounder's cable is pulled.
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  feed(script, 0.05, 4, &gnss, sounder.get());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(runUntil([&] { return soundingRecords().size() == depthsIn(script, 0, 4).size(); }));
  const qsizetype before = memoLines().size();
  pullSounder(sounder);
  const QString unplugged = "Disconnected from NMEA Sensor on " + QString::fromStdString(link);
  feed(script, 4, 8, &gnss, nullptr); // the GNSS goes on meanwhile
  if (HasFatalFailure()) return;
  ASSERT_TRUE(runUntil([&] { return memoLines().contains(unplugged); }));
  ASSERT_TRUE(runUntil(
      [&] { return nmeaLog(gnssLog()).size() == script.textsOf(SurveyPort::Gnss, 0, 8).size(); }));
  // Told as the silence and time-out it is, that it is looked for, then the
  // disconnect; not a word from the GNSS, whose data all went on arriving.
  const QString lost = "NMEA Sensor port " + QString::fromStdString(link) +
                       " is lost; it is opened again when it returns.";
  const QStringList told{"Sensor timeout! Check your connection to the Sensor.", "Sensor TimeOut.",
                         lost, unplugged};
  EXPECT_EQ(memoLines().mid(before), told);
  EXPECT_EQ(program->windows().fRealtime->DepthFrameHi->palette().color(QPalette::Window),
            QColor(255, 0, 0));
  EXPECT_FALSE(main->ZSENSOR.IsConnected());
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(main->tMap->isActive());
  // Acquisition goes on, waiting for the sounder.
  EXPECT_TRUE(main->Realtime->isChecked());
  EXPECT_TRUE(main->state.AcquisitionRunning);

  // Plugged back: the link names the new device, and the receiver opens it
  // by itself.
  plugInSounder(sounder);
  const QString connected = "Connected to NMEA Sensor on " + QString::fromStdString(link);
  ASSERT_TRUE(runUntil([&] { return memoLines().count(connected) == 2; }));
  EXPECT_TRUE(main->ZSENSOR.IsConnected());
  feed(script, 8, 12, &gnss, sounder.get());
  if (HasFatalFailure()) return;
  auto fed = depthsIn(script, 0, 4);
  const auto afterReplug = depthsIn(script, 8, 12);
  fed.insert(fed.end(), afterReplug.begin(), afterReplug.end());
  ASSERT_TRUE(runUntil([&] {
    return soundingRecords().size() >= fed.size() &&
           nmeaLog(gnssLog()).size() >= script.textsOf(SurveyPort::Gnss, 0, 12).size();
  }));
  main->close();

  expectRecords(script, fed);
  EXPECT_EQ(nmeaLog(gnssLog()), script.textsOf(SurveyPort::Gnss, 0, 12));
  std::vector<std::string> sounderSentences = script.textsOf(SurveyPort::Sounder, 0, 4);
  for (const std::string &sentence : script.textsOf(SurveyPort::Sounder, 8, 12))
    sounderSentences.push_back(sentence);
  EXPECT_EQ(nmeaLog(sounderLog()), sounderSentences);
  const std::string g = gnss.path(), s = link.string();
  const std::vector<std::string> expectedEvents{
      "Connected to GPS on " + g,
      "Connected to NMEA Sensor on " + s,
      "Sensor timeout! Check your connection to the Sensor.",
      "Sensor TimeOut.",
      lost.toStdString(),
      "Disconnected from NMEA Sensor on " + s,
      "Connected to NMEA Sensor on " + s,
      "Disconnected from GPS on " + g,
      "Disconnected from NMEA Sensor on " + s};
  EXPECT_EQ(eventsWithoutTheSilenceAfterTheFeed(7), expectedEvents);
}

TEST_F(SurveyRun, ASurveyThatGoesWrongLogsEverySoundingItCanAndTellsWhatItCannot) {
  PtyPair gnss;
  std::unique_ptr<PtyPair> sounder;
  startWithLinkedSounder(gnss, sounder);
  if (HasFatalFailure()) return;
  const std::filesystem::path link = sounderLink();

  // 40 s of survey with its faults written into the script:
  //    6 - 10 s: the GNSS silent (2 s of wall time: idle, but not the time-out);
  //   14 - 18 s: GGA of quality 0 without a position, HDT and VTG going on;
  //   20 s:      the main thread held still for half a second;
  //   24 s:      the sounder unplugged, and plugged back 1.5 s of wall time later.
  SurveyScript script = MakeSurveyScript(kLine, 40.0);
  std::erase_if(script.sentences, [](const testing::ScriptSentence &s) {
    return s.port == SurveyPort::Gnss && s.time >= 6 && s.time < 10;
  });
  for (testing::ScriptSentence &s : script.sentences)
    if (s.port == SurveyPort::Gnss && s.time >= 14 && s.time < 18 &&
        s.text.find("GGA") != std::string::npos)
      s.text = testing::NmeaSentence("GPGGA," + s.text.substr(7, 9) + ",,,,,0,00,,,M,,M,,");

  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  QTimer::singleShot(static_cast<int>((20 - 0.05) / kSpeedUp * 1000), main,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
  feed(script, 0.05, 24, &gnss, sounder.get());
  if (HasFatalFailure()) return;

  // Unplugged while the GNSS goes on, once what was sent before has been
  // read (a cable pulled takes with it what it still carried); plugged back,
  // and the sounder sends at once, before the receiver has found its port
  // again.
  const std::size_t beforePull = script.textsOf(SurveyPort::Sounder, 0, 24).size();
  ASSERT_TRUE(runUntil([&] { return nmeaLog(sounderLog()).size() >= beforePull; }));
  pullSounder(sounder);
  const auto unplugged = std::chrono::steady_clock::now();
  ScriptFeeder gnssRest(script, 24, 40, kSpeedUp, &gnss, nullptr);
  runUntil([] { return false; }, 1500);
  plugInSounder(sounder);
  const double back = std::ceil((24 + kSpeedUp * std::chrono::duration<double>(
                                                     std::chrono::steady_clock::now() - unplugged)
                                                     .count()) *
                                10) /
                      10;
  ScriptFeeder sounderRest(script, back, 40, kSpeedUp, nullptr, sounder.get());
  const bool fedRest = runUntil([&] { return gnssRest.done() && sounderRest.done(); }, 30000);
  keepWrites(gnssRest);
  keepWrites(sounderRest);
  ASSERT_TRUE(fedRest);

  // Every sounding written to the port, in the sounder's NMEA log.
  std::vector<std::string> sent = script.textsOf(SurveyPort::Sounder, 0, 24);
  const std::vector<std::string> afterReturn = script.textsOf(SurveyPort::Sounder, back, 40);
  sent.insert(sent.end(), afterReturn.begin(), afterReturn.end());
  ASSERT_TRUE(runUntil([&] {
    return nmeaLog(sounderLog()).size() >= sent.size() &&
           nmeaLog(gnssLog()).size() >= script.textsOf(SurveyPort::Gnss, 0, 40).size() &&
           main->soundingRoad().waiting() == 0;
  })) << nmeaLog(sounderLog()).size()
      << " of " << sent.size() << " soundings, " << nmeaLog(gnssLog()).size() << " GNSS sentences, "
      << main->soundingRoad().waiting() << " waiting";
  // The map ran again after all that, up to the last fix.
  expectVesselOnTheLastFix(script);
  const std::size_t withheld = main->soundingRoad().sounding().withheldWithoutPosition;
  main->close();

  EXPECT_EQ(nmeaLog(gnssLog()), script.textsOf(SurveyPort::Gnss, 0, 40));
  EXPECT_EQ(nmeaLog(sounderLog()), sent);
  // Each record once, of a sounding sent, with the fix read before it.
  const std::vector<LoggedSounding> records = loggedSoundings(script);
  for (const LoggedSounding &record : records) {
    SCOPED_TRACE(record.depth->sentence);
    EXPECT_NE(std::find(sent.begin(), sent.end(), record.depth->sentence), sent.end());
    expectRecord(script, record.fields, *record.depth);
  }
  // The others were refused for want of a fix, and counted.
  EXPECT_EQ(records.size() + withheld, sent.size());
  // The stall held the sentences up, and the gap and the lost fix cost some.
  ReadTime::duration longestWait{};
  for (const Read &read : sounderReads)
    longestWait = std::max(longestWait, read.handled - read.at);
  EXPECT_GE(longestWait, std::chrono::milliseconds(400));
  EXPECT_GE(withheld, 20u);

  const std::vector<std::string> told = events();
  const auto count = [&](const std::string &text) {
    return std::count(told.begin(), told.end(), text);
  };
  EXPECT_GE(count("GPS is idle!"), 1);
  EXPECT_EQ(count("GPS Timeout!"), 0);
  EXPECT_EQ(count("The GNSS reports no fix: soundings are not logged until the fix returns."), 1);
  EXPECT_EQ(count("Connected to NMEA Sensor on " + link.string()), 2);
  EXPECT_EQ(count("Disconnected from GPS on " + gnss.path()), 1); // the close step's
  std::cout << "survey with faults: " << script.depths.size() << " soundings in the script, "
            << sent.size() << " written to the port (" << afterReturn.size()
            << " after the sounder returned), " << nmeaLog(sounderLog()).size()
            << " in the sounder's NMEA log, " << records.size() << " logged, " << withheld
            << " refused for want of a fix and counted, longest wait for the main thread "
            << std::chrono::duration_cast<std::chrono::milliseconds>(longestWait).count()
            << " ms\n";
}

TEST_F(
    SurveyRun,
    AHeldMainThreadAndSilencesPastTheTimeOutsLoseNothingAndPairEachSoundingWithTheFixSentBeforeIt) {
  PtyPair gnss, sounder;
  writeSettings(gnss.path(), sounder.path());
  start();
  if (HasFatalFailure()) return;
  // Time-outs short enough for a silence past them to fit the run; the
  // rules are the same at any length.
  main->ZGPS1.SetConnectionTimeout(2);   // idle after 1 s
  main->ZSENSOR.SetConnectionTimeout(3); // idle after 2 s

  // 24 s of survey at its real pace (a GGA 50 ms before each sounding and
  // 50 ms after it), with, in the script:
  //    3, 6, 9 s:    the main thread held still for half a second, both ports running;
  //   10 - 13.5 s:   the GNSS silent, past its time-out;
  //   15 - 19.5 s:   the sounder silent, past its time-out.
  constexpr double kPace = 1;
  SurveyScript script = MakeSurveyScript(kLine, 24.0);
  std::erase_if(script.sentences, [](const testing::ScriptSentence &s) {
    return s.port == SurveyPort::Gnss ? s.time >= 10 && s.time < 13.5
                                      : s.time >= 15 && s.time < 19.5;
  });
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  for (double at : {3.0, 6.0, 9.0})
    QTimer::singleShot(static_cast<int>((at - 0.05) / kPace * 1000), main,
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
  ScriptFeeder feeder(script, 0.05, 24, kPace, &gnss, &sounder);
  const bool fed = runUntil([&] { return feeder.done(); }, 60000);
  keepWrites(feeder);
  ASSERT_TRUE(fed);
  const std::vector<std::string> gnssSent = script.textsOf(SurveyPort::Gnss, 0, 24);
  const std::vector<std::string> sounderSent = script.textsOf(SurveyPort::Sounder, 0, 24);
  ASSERT_TRUE(runUntil([&] {
    return nmeaLog(sounderLog()).size() >= sounderSent.size() &&
           nmeaLog(gnssLog()).size() >= gnssSent.size() && main->soundingRoad().waiting() == 0;
  })) << nmeaLog(sounderLog()).size()
      << " of " << sounderSent.size() << " soundings, " << nmeaLog(gnssLog()).size() << " of "
      << gnssSent.size() << " GNSS sentences";
  // Through both silences acquisition ran on, and the map follows the
  // vessel again to its last fix.
  EXPECT_TRUE(main->Realtime->isChecked());
  EXPECT_TRUE(main->state.AcquisitionRunning);
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(main->ZSENSOR.IsConnected());
  expectVesselOnTheLastFix(script);
  const std::size_t withheld = main->soundingRoad().sounding().withheldWithoutPosition;
  main->close();

  // Every sentence sent, once each and in order, the ones after each return
  // included.
  EXPECT_EQ(nmeaLog(gnssLog()), gnssSent);
  EXPECT_EQ(nmeaLog(sounderLog()), sounderSent);

  // Each record is a sounding sent, logged once, with the fix of the last
  // GGA whose write had ended before the sounding's began.
  const std::vector<LoggedSounding> records = loggedSoundings(script);
  const std::size_t wrongFix = expectFixesSentBefore(script, records);
  // The rest were refused for want of a fix (the GNSS silence), and counted.
  EXPECT_EQ(records.size() + withheld, sounderSent.size());
  EXPECT_GE(withheld, 20u);

  // Each silence told once up to its end, which is told too (the silence
  // after the last sentence may be told before the close); no port closed
  // before the close step.
  const std::vector<std::string> told = events();
  const auto count = [&](const std::string &text) {
    return std::count(told.begin(), told.end(), text);
  };
  const auto countBefore = [&](const std::string &text, const std::string &end) {
    const auto last = std::find(told.begin(), told.end(), end);
    EXPECT_NE(last, told.end()) << end;
    return std::count(told.begin(), last, text);
  };
  for (const char *silence : {"GPS is idle!", "GPS Timeout!"})
    EXPECT_EQ(countBefore(silence, "GPS data received again."), 1) << silence;
  for (const char *silence :
       {"Sensor timeout! Check your connection to the Sensor.", "Sensor TimeOut."})
    EXPECT_EQ(countBefore(silence, "Sensor data received again."), 1) << silence;
  EXPECT_EQ(count("GPS data received again."), 1);
  EXPECT_EQ(count("Sensor data received again."), 1);
  EXPECT_EQ(count("Disconnected from GPS on " + gnss.path()), 1); // the close step's
  EXPECT_EQ(count("Disconnected from NMEA Sensor on " + sounder.path()), 1);
  EXPECT_EQ(count("Connected to GPS on " + gnss.path()), 1);

  // Each sentence read in the order written (the k-th sentence read of a
  // port is the k-th written to it), and how long the main thread kept them
  // waiting.
  ReadTime::duration longestWait{};
  for (const auto &[port, reads] :
       {std::pair{SurveyPort::Gnss, &gnssReads}, std::pair{SurveyPort::Sounder, &sounderReads}}) {
    std::vector<const std::string *> inOrder;
    for (const testing::SentWrite &w : feeder.sent())
      if (w.port == port)
        for (const std::string &sentence : w.sentences)
          inOrder.push_back(&sentence);
    ASSERT_GE(reads->size(), inOrder.size());
    const std::size_t first = reads->size() - inOrder.size(); // the epoch fed before
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
      const Read &read = (*reads)[first + i];
      ASSERT_EQ(read.sentence, *inOrder[i]);
    }
    for (const Read &read : *reads)
      longestWait = std::max(longestWait, read.handled - read.at);
  }
  EXPECT_GE(longestWait, std::chrono::milliseconds(400)) << "the main thread was held";
  const auto ms = [](ReadTime::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  std::cout << "held main thread and silences past the time-outs: " << sounderSent.size()
            << " soundings and " << gnssSent.size() << " GNSS sentences sent, "
            << nmeaLog(sounderLog()).size() << " and " << nmeaLog(gnssLog()).size()
            << " in the NMEA logs, " << records.size() << " logged (" << wrongFix
            << " with another fix than the one sent before), " << withheld
            << " refused for want of a fix and counted; waited at most " << ms(longestWait)
            << " ms for the main thread\n";
}

// The main thread held still for five seconds across a two-second GNSS
// dropout: the soundings read after the GNSS returned wait for the fixes
// queued behind its silence instead of being released by it as having none.
TEST_F(SurveyRun, AMainThreadHeldAcrossAGnssDropoutLogsEverySoundingThatHasAFix) {
  PtyPair gnss, sounder;
  writeSettings(gnss.path(), sounder.path());
  start();
  if (HasFatalFailure()) return;
  // 6 s at the real pace; the GNSS silent from 1 s to 3 s (idle after 1 s),
  // the main thread held to well after it returned.
  SurveyScript script = MakeSurveyScript(kLine, 6.0);
  std::erase_if(script.sentences, [](const testing::ScriptSentence &s) {
    return s.port == SurveyPort::Gnss && s.time >= 1 && s.time < 3;
  });
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  const std::size_t withheld = feedWhileHeld(script, 6, std::chrono::seconds(5), gnss, sounder);
  const std::vector<std::string> sounderSent = script.textsOf(SurveyPort::Sounder, 0, 6);
  main->close();

  const std::vector<LoggedSounding> records = loggedSoundings(script);
  const std::size_t wrongFix = expectFixesSentBefore(script, records);
  EXPECT_EQ(records.size() + withheld, sounderSent.size());
  // A sounding whose fix was sent less than half a second before it has a
  // fix, and is logged; the others fell in the dropout.
  std::set<std::string> logged;
  for (const LoggedSounding &record : records)
    logged.insert(record.depth->sentence);
  std::size_t withAFix = 0;
  for (const testing::SentWrite &w : written) {
    if (w.port != SurveyPort::Sounder) continue;
    const std::string *gga = ggaSentBefore(written, w.began);
    const ScriptFix *fix = gga ? script.fixOf(*gga) : &script.fixes.front();
    const auto depth = std::find_if(
        script.depths.begin(), script.depths.end(),
        [&](const testing::ScriptDepth &d) { return d.sentence == w.sentences.front(); });
    if (fix == nullptr || depth == script.depths.end() || depth->time - fix->time >= 0.5) continue;
    ++withAFix;
    EXPECT_TRUE(logged.contains(w.sentences.front()))
        << w.sentences.front() << " has the fix " << fix->sentence << " and was not logged";
  }
  EXPECT_GE(withAFix, 35u);
  std::cout << "held 5 s across a 2 s GNSS dropout: " << sounderSent.size() << " soundings, "
            << withAFix << " with a fix sent less than 0.5 s before, " << records.size()
            << " logged (" << wrongFix << " with another fix than the one sent before), "
            << withheld << " refused for want of a fix\n";
}

// The GNSS queue given room for three epochs while the main thread is held
// two seconds: the epochs after them are lost, told, and no sounding read
// after the loss is logged with the last fix taken before it.
TEST_F(SurveyRun, GnssLinesLostWhileTheMainThreadIsHeldLeaveNoSoundingWithAnOlderFix) {
  PtyPair gnss, sounder;
  writeSettings(gnss.path(), sounder.path());
  start();
  if (HasFatalFailure()) return;
  const SurveyScript script = MakeSurveyScript(kLine, 5.0);
  feedFirstEpoch(script, gnss, 0);
  if (HasFatalFailure()) return;
  std::string epoch;
  for (const std::string &sentence : script.textsOf(SurveyPort::Gnss, 0.2, 0.21))
    epoch += sentence + "\r\n";
  main->ZGPS1.SetDeliveryLimit(3 * gnss::MainThreadDeliveries::BlockCost(epoch.size()) + 64);
  const std::size_t withheld = feedWhileHeld(script, 5, std::chrono::seconds(2), gnss, sounder);
  const std::vector<std::string> sounderSent = script.textsOf(SurveyPort::Sounder, 0, 5);
  const std::uint64_t lost = main->ZGPS1.OverrunLines();
  main->close();

  // Lines were lost, each told: the NMEA log lacks exactly them.
  ASSERT_GT(lost, 0u);
  EXPECT_EQ(nmeaLog(gnssLog()).size() + lost, script.textsOf(SurveyPort::Gnss, 0, 5).size());
  const std::vector<LoggedSounding> records = loggedSoundings(script);
  const std::size_t wrongFix = expectFixesSentBefore(script, records);
  EXPECT_EQ(records.size() + withheld, sounderSent.size());
  EXPECT_GT(withheld, 0u) << "soundings read after the loss had a fix sent before it";
  std::cout << "GNSS lines lost while held 2 s: " << lost << " lines lost, " << sounderSent.size()
            << " soundings, " << records.size() << " logged (" << wrongFix
            << " with another fix than the one sent before), " << withheld
            << " refused for want of a fix\n";
}

} // namespace
} // namespace sovrana
