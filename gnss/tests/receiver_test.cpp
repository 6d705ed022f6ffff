// Feeding blocks: the track, OnReceive, handlers that raise, and the log.
#include "event_recorder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gnss;
using gnss::testing::EventRecorder;

namespace {

// The tests feed text blocks to a receiver and look at what comes out: recorded events, the
// position, the track and the log file. Sentences are decoded in order and fire their own events,
// then OnReceive follows once for the block. An EventRecorder attached to the receiver collects
// the events, and take() hands them over and empties it, so a test calls it to discard what came
// before. The log tests write into a temporary folder and read the file back.
const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
// Same time and coordinates as the GGA above, with speed and course left empty, so after that GGA
// it changes nothing that fires an event.
const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,*1D";
// One second later and 0.001 minute further north. Longitude and altitude are unchanged, so after
// the first GGA it fires no event for them.
const std::string ggaMoved = "$GPGGA,123520,4807.039,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C";

// Binary mode keeps CR LF as written. A file that cannot be opened yields an empty string rather
// than an error.
std::string readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder for one test, removed with its contents at the end of the scope. The process id and the
// counter keep names apart between processes and within one. Tests declare it before the receiver,
// so it is destroyed after the receiver.
class TempDir {
public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("gnss_log_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

} // namespace

TEST(Feeding, EmptyTextDoesNothing) {
  TVoskCustomGPSReceiver r;
  EventRecorder rec(r);
  r.FeedGPSReceiver(gga + "\r\n");
  rec.take();
  r.FeedGPSReceiver("");
  EXPECT_TRUE(rec.take().empty());
  // The raw data still holds the last block that had text.
  EXPECT_EQ(r.GetRawData(), gga + "\r\n");
  EXPECT_EQ(r.Track().Count(), 1);
}

TEST(Feeding, TrackTakesOneCloneForEachBlockThatMovedThePosition) {
  TVoskCustomGPSReceiver r;
  r.FeedGPSReceiver("nothing to decode");
  EXPECT_EQ(r.Track().Count(), 1); // the first block, even without a sentence
  // With false the recorder keeps event names without their arguments.
  EventRecorder rec(r, false);
  r.FeedGPSReceiver(gga + "\r\n" + rmc + "\r\n");
  EXPECT_EQ(rec.take(),
            (std::vector<std::string>{"NewCommand", "Position2D", "Position3D", "Latitude",
                                      "Longitude", "Altitude", "NewCommand", "Receive"}));
  EXPECT_EQ(r.Track().Count(), 2);
  // In either order the two sentences give the same position, so the block adds nothing to the
  // track.
  r.FeedGPSReceiver(rmc + "\r\n" + gga + "\r\n");
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"NewCommand", "NewCommand", "Receive"}));
  EXPECT_EQ(r.Track().Count(), 2);
  r.FeedGPSReceiver(ggaMoved + "\r\n");
  EXPECT_EQ(r.Track().Count(), 3);
  // The clone was taken after decoding, so it carries the new time as well.
  EXPECT_EQ(r.Track().Last()->FSecond, 20);
  r.ResetTrack();
  EXPECT_EQ(r.Track().Count(), 0);
}

TEST(Feeding, HandlerThatRaisesAbandonsTheRestOfItsSentenceOnly) {
  TVoskCustomGPSReceiver r;
  EventRecorder rec(r, false);
  int calls = 0;
  // Assigned after the recorder was attached, so it replaces the recorder's handler for this one
  // event and has to note the event itself.
  r.OnNewCommand = [&](auto &, std::string_view) {
    if (++calls == 1) throw std::runtime_error("host aborts this sentence");
    rec.events.push_back("NewCommand");
  };
  r.FeedGPSReceiver(gga + "\r\n" + ggaMoved + "\r\n");
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"NewCommand", "Position2D", "Position3D",
                                                  "Latitude", "Receive"}));
  // The first sentence was decoded all the same; the second moved on from it.
  EXPECT_EQ(r.GetPosition().FSecond, 20);

  // A satellite handler that raises ends the satellites of its sentence.
  TVoskCustomGPSReceiver s;
  EventRecorder srec(s, false);
  s.OnSatelliteReceive = [&](auto &, const TSatellite &sat) {
    // An int is thrown to show that exceptions not derived from std::exception are caught too.
    if (sat.FPseudoRandomCode == 2) throw 42;
  };
  s.FeedGPSReceiver("$GPGSV,1,1,03,01,40,083,46,02,17,308,41,12,07,344,39*41\r\n");
  // Satellite 2 was already in the list when its handler raised. Satellite 12 is never reached,
  // yet the sentence still fires its closing events.
  EXPECT_EQ(s.GetSatellites().Count(), 2);
  EXPECT_EQ(srec.take(), (std::vector<std::string>{"Satellites", "NewCommand", "Receive"}));
}

TEST(Feeding, OnReceiveMayRaiseToTheCaller) {
  TVoskCustomGPSReceiver r;
  r.OnReceive = [](auto &, std::string_view) { throw std::runtime_error("host"); };
  // Unlike the handlers of single sentences, this one is called after the block is decoded and its
  // exception reaches the caller, so the latitude below is already set.
  EXPECT_THROW(r.FeedGPSReceiver(gga + "\r\n"), std::runtime_error);
  EXPECT_EQ(r.GetLatitudeDegree(), 48);
}

TEST(Feeding, EverySentenceCarriesTheReadTimeOfTheBlockThatEndedIt) {
  using Clock = std::chrono::steady_clock;
  // Made-up times, far from the real clock, so that a read time taken from the clock would not
  // match by chance.
  const Clock::time_point first = Clock::time_point() + std::chrono::seconds(100);
  const Clock::time_point second = first + std::chrono::milliseconds(250);
  using Seen = std::vector<std::pair<std::string, Clock::time_point>>;
  TVoskCustomGPSReceiver r;
  Seen seen;
  // The read time is queried inside the handler, because it changes from one sentence to the next.
  auto note = [&](const std::string &event) { seen.emplace_back(event, r.SentenceReadTime()); };
  r.OnNewCommand = [&](auto &, std::string_view s) { note(std::string(s.substr(0, 6))); };
  r.OnPosition3DChange = [&](auto &, long double, long double, long double) { note("3D"); };
  r.OnHeadingChange = [&](auto &, long double) { note("Heading"); };
  r.OnReceive = [&](auto &, std::string_view) { note("Receive"); };

  // A whole GGA and the head of an HDT in one block, the HDT's end in the next.
  r.FeedGPSReceiver(gga + "\r\n$GPHDT,12", first);
  // The HDT began in the first block, but its line end arrives here, so all its events carry the
  // second time.
  r.FeedGPSReceiver("3.4,T*31\r\n", second);
  const Seen expected = {{"$GPGGA", first},  {"3D", first},       {"Receive", first},
                         {"$GPHDT", second}, {"Heading", second}, {"Receive", second}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(r.SentenceReadTime(), second);

  // Fed without a read time, the block was read when it was fed.
  seen.clear();
  // The clock is read on both sides of the call, since the exact time taken inside it is not
  // known.
  const Clock::time_point before = Clock::now();
  r.FeedGPSReceiver(ggaMoved + "\r\n");
  const Clock::time_point after = Clock::now();
  // Without this check an empty list would let the loop below pass without testing anything.
  ASSERT_FALSE(seen.empty());
  for (const auto &[event, at] : seen) {
    EXPECT_GE(at, before) << event;
    EXPECT_LE(at, after) << event;
  }
}

TEST(Feeding, ResetOperations) {
  TVoskCustomGPSReceiver r;
  std::string block = gga + "\r\n";
  for (const char *body : {"$GPWPL,4917.16,N,12310.64,W,003", "$GPRTE,1,1,c,R1,A,B",
                           "$GPXTE,A,A,0.67,L,N", "$GPMSS,55,27,318.0,100,1"})
    block += r.AddTerminatorToNMEA(r.AddCheckSumToNMEA(body));
  // The unfinished "$GPGG" stays behind as delayed data, which gives ResetDelayedData something to
  // remove.
  r.FeedGPSReceiver(block + "$GPGG");
  // These checks make sure the records were really filled, so that the values after the resets
  // mean something.
  ASSERT_EQ(r.ActiveRoute().WayPoints().size(), 2u);
  ASSERT_EQ(r.WayPoints().Count(), 1);
  ASSERT_EQ(r.GetNavigationInfo().FCrossTrackError, 0.67L);
  ASSERT_EQ(r.GetReceiverStatus().FSNR, 27);
  r.ResetPosition();
  r.ResetActiveRoute();
  r.ClearWayPoints();
  r.ResetNavigationInfo();
  r.ResetReceiverStatus();
  r.ResetDelayedData();
  EXPECT_EQ(r.GetLatitudeDegree(), 0);
  // -1 stands for no fix information yet, unlike 0, which a sentence reporting no fix sets.
  EXPECT_EQ(r.IsFix(), -1);
  EXPECT_EQ(r.ActiveRoute().WayPoints().size(), 0u);
  EXPECT_EQ(r.ActiveRoute().Name(), "R1"); // the name stays
  EXPECT_EQ(r.WayPoints().Count(), 0);
  EXPECT_EQ(r.GetNavigationInfo().FCrossTrackError, 0);
  EXPECT_EQ(r.GetNavigationInfo().FRangeToDestination, -1);
  EXPECT_EQ(r.GetReceiverStatus().FSNR, 0);
  EXPECT_EQ(r.GetDelayedData(), "");
}

TEST(NmeaLog, AcceptedSentencesOnePerLine) {
  TempDir dir;
  TVoskCustomGPSReceiver r;
  // The commands and satellite types are widened before feeding, because the block below holds an
  // $SDDBT sentence that has to reach the log.
  r.SetCommands(TNMEACommands{AllNMEA});
  r.SetSatelliteTypes(TSatelliteTypes{GpsSatellite, UnknownSatellite});
  r.SetLogFile((dir / "gnss.log").string());
  r.SetNMEALog(true);
  // The whole block is logged before its first sentence is decoded; noise
  // in front of a sentence and a rejected sentence are not.
  std::string seenByFirstSentence;
  r.OnNewCommand = [&](auto &, std::string_view) {
    // Only the first call reads the file. It must already hold the DBT sentence, which comes later
    // in the block.
    if (seenByFirstSentence.empty()) seenByFirstSentence = readFile(dir / "gnss.log");
  };
  const std::string dbt = r.AddCheckSumToNMEA("$SDDBT,12.3,f,3.7,M,2.0,F");
  // The middle sentence carries a checksum that does not match, so it is rejected, and the stray
  // characters before the others are cut off.
  r.FeedGPSReceiver(gga + "\r\n xx$GPGGA,1*00\r\nxx" + dbt + "\r\n");
  EXPECT_EQ(readFile(dir / "gnss.log"), gga + "\r\n" + dbt + "\r\n");
  EXPECT_EQ(seenByFirstSentence, readFile(dir / "gnss.log"));
  // Appends to what is there.
  r.FeedGPSReceiver(rmc + "\r\n");
  EXPECT_EQ(readFile(dir / "gnss.log"), gga + "\r\n" + dbt + "\r\n" + rmc + "\r\n");
}

TEST(NmeaLog, StampWithTheComputersDateAndTime) {
  TempDir dir;
  TVoskCustomGPSReceiver r;
  TFormatSettings formats;
  formats.ShortDateFormat = "YYYY-MM-DD";
  formats.LongTimeFormat = "hhnnsszzz";
  r.SetLogDateTimeFormat(formats);
  r.SetLogDateTime(true);
  r.SetLogFile((dir / "stamped.log").string());
  r.SetNMEALog(true);
  r.FeedGPSReceiver(gga + "\r\n");
  std::string text = readFile(dir / "stamped.log");
  // yyyy-mm-dd, a blank, nine digits of time, a blank, the sentence, CR LF.
  const std::string shape = "dddd-dd-dd ddddddddd ";
  // The stamp takes 21 characters and the line end 2. The loop below indexes the text, so the test
  // stops here if the length differs.
  ASSERT_EQ(text.size(), shape.size() + gga.size() + 2) << text;
  // The clock's value is unknown, so digits are checked by kind and the separators exactly.
  for (std::size_t i = 0; i < shape.size(); ++i)
    EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                : text[i] == shape[i])
        << text;
  EXPECT_EQ(text.substr(shape.size()), gga + "\r\n");
}

TEST(NmeaLog, DateAndTimeFormats) {
  TDateTimeParts when{2019, 10, 11, 14, 5, 6, 789};
  TFormatSettings s;
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  // The slash becomes the date separator, so d/m/yy gives 11.10.19. After hh, mm means minutes, as
  // nn does. An am/pm mark switches to twelve hours, turning 14 into 02, and quoted text is copied
  // as it stands.
  const std::pair<const char *, const char *> cases[] = {
      {"YYYY-MM-DD", "2019-10-11"}, {"hhnnsszzz", "140506789"},   {"d/m/yy", "11.10.19"},
      {"hh:mm:ss", "14:05:06"},     {"h:n:s.z", "14:5:6.789"},    {"hh:nn am/pm", "02:05 pm"},
      {"h ampm", "2 PM"},           {"'yyyy' yyyy", "yyyy 2019"}, {"\"hh\"hh", "hh14"},
  };
  for (auto [format, expected] : cases)
    EXPECT_EQ(FormatDateTime(format, when, s), expected) << format;
}

TEST(NmeaLog, AFolderThatWentAwayIsMadeAgainAndNoSentenceIsLost) {
  TempDir dir;
  TVoskCustomGPSReceiver r;
  const auto log = dir / "SOV" / "2026-12-17" / "LOG" / "gnss.log";
  r.SetLogFile(log.string());
  r.SetNMEALog(true);
  r.SetLogDateTime(false);
  r.FeedGPSReceiver(gga + "\r\n"); // the whole path made at the first line
  // First the innermost folder goes, then the whole tree, so one level and then several have to be
  // made again.
  std::filesystem::remove_all(dir / "SOV" / "2026-12-17" / "LOG");
  r.FeedGPSReceiver(ggaMoved + "\r\n");
  std::filesystem::remove_all(dir / "SOV");
  r.FeedGPSReceiver(gga + "\r\n");
  // The earlier lines went with the deleted folders, so just the last sentence is left.
  EXPECT_EQ(readFile(log), gga + "\r\n");
}

TEST(NmeaLog, FailingLogNeverStopsDecodingAndIsReportedOnce) {
  TempDir dir;
  TVoskCustomGPSReceiver r;
  EventRecorder rec(r, false);
  // A file where the log's folder belongs: the log cannot be written.
  std::ofstream(dir / "missing-folder") << "not a folder";
  r.SetLogFile((dir / "missing-folder" / "gnss.log").string());
  r.SetNMEALog(true);
  // Turns the exception into its message, with empty text for a feed that raised nothing.
  auto feed = [&](const std::string &block) -> std::string {
    try {
      r.FeedGPSReceiver(block);
    } catch (const EVoskGPSReceiverException &e) {
      return e.what();
    }
    return "";
  };
  // Two accepted sentences fail to be logged, but one exception comes out of the block, after
  // OnReceive.
  EXPECT_EQ(feed(gga + "\r\n" + ggaMoved + "\r\n"), "Invalid log file name or access denied.");
  // Both sentences were decoded with all their events.
  EXPECT_EQ(r.GetPosition().FSecond, 20);
  EXPECT_EQ(rec.take(),
            (std::vector<std::string>{"NewCommand", "Position2D", "Position3D", "Latitude",
                                      "Longitude", "Altitude", "NewCommand", "Position2D",
                                      "Position3D", "Latitude", "Receive"}));
  // Not again while the log keeps failing.
  EXPECT_EQ(feed(gga + "\r\n"), "");
  EXPECT_EQ(r.GetPosition().FSecond, 19);
  // Once the folder exists the log resumes; a later failure is reported anew.
  std::filesystem::remove(dir / "missing-folder");
  std::filesystem::create_directories(dir / "missing-folder");
  // A successful write ends the run of failures. Sentences that could not be logged meanwhile are
  // not written afterwards, as the file's content shows.
  EXPECT_EQ(feed(ggaMoved + "\r\n"), "");
  EXPECT_EQ(readFile(dir / "missing-folder" / "gnss.log"), ggaMoved + "\r\n");
  std::filesystem::remove_all(dir / "missing-folder");
  std::ofstream(dir / "missing-folder") << "not a folder";
  EXPECT_EQ(feed(gga + "\r\n"), "Invalid log file name or access denied.");
  // A rejected sentence is not logged and fails nothing.
  r.SetLogFile("");
  EXPECT_EQ(feed("$GPGGA,bad*00\r\n"), "");
  // After a new name is set the failure is reported again, although the previous log was failing
  // as well.
  EXPECT_EQ(feed(gga + "\r\n"), "Invalid log file name or access denied.");
}
