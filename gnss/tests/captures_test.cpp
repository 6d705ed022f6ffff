// The real receiver captures: any cutting into blocks gives the same result,
// the decoded values agree with pynmea2, and broken lines harm nothing.
#include "capture_support.h"
#include "event_recorder.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>

using namespace gnss;
using namespace gnss::testing;

namespace {

// Writes what the receiver holds after a feed as one text, so two runs can be compared with a
// single EXPECT_EQ. A field left out here is a field the cutting tests don't compare. Satellites
// and waypoints go in list order, so the same entries in another order count as a difference; of a
// waypoint just the name is written.
std::string dumpState(TVoskCustomGPSReceiver &r) {
  std::ostringstream s;
  const TGPSPosition &p = r.GetPosition();
  s << p.FLatitude_Degree << ' ' << p.FLatitude_Minute << ' ' << num(p.FLatitude_Second) << ' '
    << p.FLatitude_Direction << ' ' << p.FLongitude_Degree << ' ' << p.FLongitude_Minute << ' '
    << num(p.FLongitude_Second) << ' ' << p.FLongitude_Direction << ' ' << num(p.FAltitude) << ' '
    << num(p.FHeading) << ' ' << num(p.FMagnetic_Heading) << ' ' << num(p.FCourse) << ' '
    << num(p.FMagnetic_Course) << ' ' << num(p.FSpeed_Knots) << ' ' << num(p.FSpeed_KMH) << ' '
    << num(p.FMagnetic_Variation) << ' ' << p.FMagnetic_Variation_Direction << ' '
    << num(p.FMagnetic_Deviation) << ' ' << p.FMagnetic_Deviation_Direction << ' ' << p.FDay << '.'
    << p.FMonth << '.' << p.FYear << ' ' << p.FHour << ':' << p.FMinute << ':' << p.FSecond << '.'
    << p.FMillisecond << ' ' << p.FSatellite_Count << ' ' << num(p.FPDOP) << ' ' << num(p.FHDOP)
    << ' ' << num(p.FVDOP) << ' ' << num(p.FGeo_Height) << ' ' << p.FFix << ' ' << p.FMode1 << ' '
    << p.FMode2 << '\n';
  for (int i = 0; i < p.FSatellites.Count(); ++i) {
    const TSatellite *sat = p.FSatellites.GetItem(i);
    s << "sat " << sat->FSatelliteType << sat->FPseudoRandomCode << ' ' << sat->FElevation << ' '
      << sat->FAzimuth << ' ' << sat->FSignalToNoiseRatio << '\n';
  }
  const TNavigationInfo &n = r.GetNavigationInfo();
  s << n.FOrigin << '|' << n.FDestination << '|' << num(n.FRangeToDestination) << ' '
    << num(n.FTrueBearingToDestination) << ' ' << num(n.FMagneticBearingToDestination) << ' '
    << num(n.FVelocityTowardsDestination) << ' ' << num(n.FCrossTrackError) << ' '
    << n.FDirectionToSteer << ' ' << num(n.FArrivalCircleRadius) << '\n';
  const TReceiverStatus &st = r.GetReceiverStatus();
  s << num(st.FSignalStrength) << ' ' << num(st.FSNR) << ' ' << num(st.FFrequency) << ' '
    << num(st.FDataRate) << '\n';
  for (int i = 0; i < r.WayPoints().Count(); ++i)
    s << "wpt " << r.WayPoints().GetItem(i)->FName << '\n';
  s << "route " << r.ActiveRoute().Name() << ':' << r.ActiveRoute().WayPointListToStr() << '\n';
  s << "delayed " << r.GetDelayedData() << '\n';
  return s.str();
}

// Settings as the survey program runs its receivers: every type, every
// talker, checksums not enforced; lines ended by LF alone are cut as well.
void soundingSettings(TVoskCustomGPSReceiver &r) {
  r.SetForceCheckSum(false);
  r.SetNMEATerminator2("\n");
}

struct Outcome {
  std::vector<std::string> events;
  std::string state;
};

// Feeds the stream to a fresh receiver in consecutive blocks of the given sizes and returns the
// recorded events with the final state. The sizes should add up to the stream's length: bytes
// beyond their sum are not fed, and a start position past the end makes substr throw.
Outcome feedInBlocks(const std::string &stream, const std::vector<std::size_t> &sizes,
                     bool checksums) {
  TVoskCustomGPSReceiver r;
  soundingSettings(r);
  // Has to follow soundingSettings, which switches the checksum setting off; the other way round
  // the parameter would have no effect.
  r.SetForceCheckSum(checksums);
  EventRecorder rec(r);
  r.OnReceive = nullptr; // once per block, so not part of the comparison
  std::size_t pos = 0;
  for (std::size_t size : sizes) {
    r.FeedGPSReceiver(std::string_view(stream).substr(pos, size));
    pos += size;
  }
  return {rec.take(), dumpState(r)};
}

// The exponent is drawn evenly from 0 to ln(total + 1), so small and large blocks are about
// equally likely per order of magnitude. With 1000 bytes a draw of 3.0 gives e^3 = 20.08, a block
// of 20, and a draw of 6.0 gives 403. The sizes add up to exactly total; a total of 0 gives an
// empty list.
std::vector<std::size_t> randomBlocks(std::size_t total, unsigned seed) {
  std::mt19937 random(seed);
  // Sizes spread evenly over their orders of magnitude, from 1 byte to all.
  std::uniform_real_distribution<double> exponent(0, std::log(double(total) + 1));
  std::vector<std::size_t> sizes;
  for (std::size_t pos = 0; pos < total;) {
    // Truncation can't give 0 because of the lower bound, and the upper bound cuts the last block
    // to what is left. The loop condition keeps total - pos at 1 or more, as clamp needs its
    // bounds in order.
    std::size_t size =
        std::clamp<std::size_t>(std::size_t(std::exp(exponent(random))), 1, total - pos);
    sizes.push_back(size);
    pos += size;
  }
  return sizes;
}

// What a port may deliver between two sentences: random bytes, a stray
// letter, a binary message, a lone CR; never the prefix itself.
std::string noiseBetweenSentences(std::mt19937 &random) {
  // Draws again until the byte isn't '$', which would open a sentence. Other values stay possible,
  // line ends, commas and '*' among them.
  auto byte = [&random] {
    char c;
    do
      c = static_cast<char>(random() & 0xFF);
    while (c == '$');
    return c;
  };
  std::string noise;
  switch (random() % 4) {
  case 0:
    for (std::size_t n = 1 + random() % 12; n > 0; --n)
      noise += byte();
    break;
  case 1:
    noise = "r";
    break;
  case 2: // a binary message: sync characters, class, id, length, payload
    noise = "\xb5\x62";
    // Between 4 and 103 random bytes follow the two sync characters. The length bytes are random
    // too, so they need not match what follows.
    for (std::size_t n = 4 + random() % 100; n > 0; --n)
      noise += byte();
    break;
  default:
    noise = "\r";
  }
  return noise;
}

// The lines of a capture with noise between them; the line ends switch
// between the given styles part-way, several times.
std::string noisyStream(const std::vector<std::string> &lines,
                        const std::vector<std::string> &lineEnds, unsigned seed) {
  // Before a line noise comes with odds of one in three, and the line end style moves on with odds
  // of one in forty, so a short capture may keep one style throughout. Noise is always added after
  // the last line. The style list must not be empty, as its size is a divisor.
  std::mt19937 random(seed);
  std::string stream;
  std::size_t style = seed % lineEnds.size();
  for (const std::string &line : lines) {
    if (random() % 3 == 0) stream += noiseBetweenSentences(random);
    if (random() % 40 == 0) style = (style + 1) % lineEnds.size();
    stream += line + lineEnds[style];
  }
  return stream + noiseBetweenSentences(random);
}

} // namespace

// The reference run gets the clean lines, one to a block with CR LF. The noisy stream made from
// the same lines is then fed in five cuttings, each of which must end with the same events and
// state. An absent capture directory gives an empty file list and so a skip, not a failure.
TEST(Captures, NoiseBetweenSentencesAndMixedLineEndsChangeNothingInAnyCut) {
  auto files = captureFiles();
  if (files.empty()) HS_SKIP_MISSING("no receiver captures in " << capturesDir());
  struct LineEnds {
    const char *terminator2;
    std::vector<std::string> styles;
  };
  // Each second terminator goes with the line ends it can cut: CR LF mixed with LF alone, or CR LF
  // mixed with CR alone. A style outside its pair would leave sentences unseparated.
  const LineEnds kinds[] = {{"\n", {"\r\n", "\n"}}, {"\r", {"\r\n", "\r"}}};
  unsigned seed = 0;
  for (const auto &file : files) {
    Capture capture = loadCapture(file);
    for (const LineEnds &ends : kinds) {
      ++seed;
      // With two kinds to a file the seed is odd for the LF kind and even for the CR kind, so the
      // first runs with the setting off and the second with it on. A third kind would make this
      // pairing change from file to file.
      const bool checksums = seed % 2 == 0;
      // Builds a new receiver on each call, so nothing carries over from one cutting to the next.
      // Clean and noisy runs both pass through here and differ in nothing but their blocks.
      auto feed = [&](const std::vector<std::string> &blocks) {
        TVoskCustomGPSReceiver r;
        r.SetForceCheckSum(checksums);
        r.SetNMEATerminator2(ends.terminator2);
        EventRecorder rec(r);
        r.OnReceive = nullptr; // once per block, so not part of the comparison
        for (const std::string &block : blocks)
          r.FeedGPSReceiver(block);
        return Outcome{rec.take(), dumpState(r)};
      };
      // The clean sentences, one line to a block.
      std::vector<std::string> lineByLine;
      for (const std::string &line : capture.lines)
        lineByLine.push_back(line + "\r\n");
      const Outcome clean = feed(lineByLine);
      // Guards the comparisons below: two receivers that decoded nothing would agree as well. A
      // capture of 100 lines needs at least 51 events.
      EXPECT_GT(clean.events.size(), capture.lines.size() / 2) << file.filename();

      const std::string stream = noisyStream(capture.lines, ends.styles, seed);
      // The braces make a list of one size, the whole stream; the parentheses make stream.size()
      // sizes of 1, which is byte by byte.
      std::vector<std::vector<std::size_t>> cuttings = {{stream.size()},
                                                        std::vector<std::size_t>(stream.size(), 1)};
      // Seeds for the cuttings don't overlap between rounds: round 3 uses 30, 31 and 32, round 4
      // starts at 40.
      for (unsigned s = 0; s < 3; ++s)
        cuttings.push_back(randomBlocks(stream.size(), seed * 10 + s));
      for (const auto &sizes : cuttings) {
        std::vector<std::string> blocks;
        std::size_t pos = 0;
        for (std::size_t size : sizes) {
          blocks.push_back(stream.substr(pos, size));
          pos += size;
        }
        const Outcome cut = feed(blocks);
        const std::string where = file.filename().string() + ", " + std::to_string(sizes.size()) +
                                  " blocks, seed " + std::to_string(seed);
        EXPECT_EQ(cut.state, clean.state) << where;
        // With both ends given, mismatch stops at the end of the shorter list, so the lists are
        // equal just when both iterators reach their ends. If the cut run has one event too many
        // at the end, the message shows that event "instead of (none)".
        auto differs = std::mismatch(cut.events.begin(), cut.events.end(), clean.events.begin(),
                                     clean.events.end());
        EXPECT_TRUE(differs.first == cut.events.end() && differs.second == clean.events.end())
            << where << ": first difference at event " << (differs.first - cut.events.begin())
            << ": " << (differs.first != cut.events.end() ? *differs.first : "(none)")
            << " instead of "
            << (differs.second != clean.events.end() ? *differs.second : "(none)");
      }
    }
  }
}

// Here the capture goes in with the devices' own line ends and no added noise. The run in one
// block is the reference for four random cuttings and for single bytes, with the checksum setting
// off and then on.
TEST(Captures, AnyCuttingIntoBlocksGivesTheSameStateAndEvents) {
  auto files = captureFiles();
  if (files.empty()) HS_SKIP_MISSING("no receiver captures in " << capturesDir());
  for (const auto &file : files) {
    Capture capture = loadCapture(file);
    const std::string &stream = capture.stream;
    for (bool checksums : {false, true}) {
      Outcome whole = feedInBlocks(stream, {stream.size()}, checksums);
      EXPECT_GT(whole.events.size(), capture.lines.size() / 2) << file.filename();
      for (unsigned seed = 1; seed <= 4; ++seed) {
        Outcome cut = feedInBlocks(stream, randomBlocks(stream.size(), seed), checksums);
        EXPECT_EQ(cut.state, whole.state) << file.filename() << " seed " << seed;
        // Comparing inside EXPECT_TRUE keeps two complete event lists out of the failure message.
        EXPECT_TRUE(cut.events == whole.events) << file.filename() << " seed " << seed;
      }
      Outcome bytes = feedInBlocks(stream, std::vector<std::size_t>(stream.size(), 1), checksums);
      EXPECT_EQ(bytes.state, whole.state) << file.filename() << " byte by byte";
      EXPECT_TRUE(bytes.events == whole.events) << file.filename() << " byte by byte";
    }
  }
}

TEST(Captures, BrokenLinesChangeNothing) {
  if (captureFiles().empty()) HS_SKIP_MISSING("no receiver captures in " << capturesDir());
  // The unterminated GGA that runs into a GLL, and a line whose head was
  // lost: with checksums enforced both are dropped without a trace.
  const std::pair<const char *, const char *> broken[] = {
      {"triton400.log", "$GPGGA,030130$GPGLL"},
      {"tcp-torture.log", ",1.7,-30.40,M,-13.9,M,,*7D"},
  };
  for (auto [name, start] : broken) {
    auto path = capturesDir() / name;
    // A named capture that is absent is passed over, as the skip above just asks whether there are
    // captures at all.
    if (!std::filesystem::exists(path)) continue;
    Capture capture = loadCapture(path);
    std::string without;
    int removed = 0;
    std::istringstream lines(capture.stream);
    // getline takes off the LF but leaves a CR in the line, so adding "\n" again restores the kept
    // lines byte for byte. A last line that had no LF gains one.
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(start, 0) == 0)
        ++removed;
      else
        without += line + "\n";
    }
    // Without exactly one removed line the two streams below would be identical, or differ by more
    // than the broken line, and the comparison would prove nothing.
    ASSERT_EQ(removed, 1) << name;
    Outcome full = feedInBlocks(capture.stream, {capture.stream.size()}, true);
    Outcome clean = feedInBlocks(without, {without.size()}, true);
    EXPECT_EQ(full.state, clean.state) << name;
    EXPECT_EQ(full.events, clean.events) << name;
  }
}

namespace {

// The satellites a GSV line lists, in order, as "prn elevation azimuth snr"
// (empty or unreadable numbers 0); its count and message number texts.
struct GsvLine {
  // Count and number stay as text and are compared as text, so "1" and "01" would be different.
  std::string talker, count, number;
  std::vector<std::string> satellites;
};

// Splits a line such as "$GPGSV,2,1,08,..." into talker "GP", count "2" and number "1"; satellites
// start at field 4. Other sentences, and lines with fewer than four fields, give nullopt. The
// length check keeps the compare at position 3 within the line.
std::optional<GsvLine> gsvLine(const std::string &line) {
  if (line.size() < 7 || line[0] != '$' || line.compare(3, 4, "GSV,") != 0) return std::nullopt;
  std::vector<std::string> fields{""};
  // A line without '*' is taken whole, since find then gives npos. Two commas in a row leave an
  // empty field, so the positions of later fields hold.
  for (char c : line.substr(0, line.find('*'))) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  if (fields.size() < 4) return std::nullopt;
  GsvLine gsv{line.substr(1, 2), fields[1], fields[2], {}};
  // One character that isn't a digit makes the whole text 0: "083" gives 83, while "", "-5" and
  // "12.5" give 0.
  auto number = [](const std::string &text) {
    int value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  // Takes complete groups of four. With 13 fields the groups start at 4 and 8, and the lone field
  // 12 is ignored. A group of empty fields still counts, as "0 0 0 0".
  for (std::size_t i = 4; i + 3 < fields.size(); i += 4)
    gsv.satellites.push_back(
        std::to_string(number(fields[i])) + " " + std::to_string(number(fields[i + 1])) + " " +
        std::to_string(number(fields[i + 2])) + " " + std::to_string(number(fields[i + 3])));
  return gsv;
}

} // namespace

TEST(Captures, ACycleOfSatellitesWhoseFirstMessageIsLostStillReplacesTheOneBefore) {
  auto files = captureFiles();
  if (files.empty()) HS_SKIP_MISSING("no receiver captures in " << capturesDir());
  // Every other cycle of each talker loses its first message on the line
  // (one character changed, so that its checksum fails); when the cycle's
  // last message has come, the talker's satellites are exactly those its
  // other messages listed, a satellite listed twice with its first values.
  int cyclesChecked = 0;
  for (const auto &file : files) {
    Capture capture = loadCapture(file);
    TVoskCustomGPSReceiver r;
    soundingSettings(r);
    std::map<std::string, int> cycles;                        // by talker
    std::map<std::string, std::vector<std::string>> expected; // of a spoilt cycle, by talker
    for (std::string line : capture.lines) {
      // The order of the conditions matters: the counter goes up just for first messages of cycles
      // with several, so the second, fourth and so on are spoilt and an intact cycle has come
      // before. A line without a checksum uses up its turn but stays as it is.
      const auto gsv = gsvLine(line);
      const bool spoilt = gsv && gsv->number == "1" && gsv->count != "1" &&
                          ++cycles[gsv->talker] % 2 == 0 && line.find('*') != std::string::npos;
      if (spoilt) {
        // Flipping the lowest bit, as in '6' to '7', changes the XOR of the characters by one bit,
        // so the checksum no longer matches. The test expects the message to be dropped even
        // though soundingSettings doesn't enforce checksums.
        line[line.find('*') - 1] ^= 1;
        // This also creates the entry, and its presence marks the talker as being inside a spoilt
        // cycle. Later messages are collected, and the result checked, just while it exists.
        expected[gsv->talker].clear();
      } else if (gsv && expected.count(gsv->talker)) {
        for (const std::string &satellite : gsv->satellites) {
          auto &listed = expected[gsv->talker];
          // The blank after the number is kept in the prefix, so that "1 " doesn't match "12 40 83
          // 46".
          const std::string prn = satellite.substr(0, satellite.find(' ') + 1);
          if (std::none_of(listed.begin(), listed.end(),
                           [&](const std::string &s) { return s.rfind(prn, 0) == 0; }))
            listed.push_back(satellite);
        }
      }
      r.FeedGPSReceiver(line + "\r\n");
      if (!gsv || spoilt || gsv->number != gsv->count || !expected.count(gsv->talker)) continue;
      std::vector<std::string> got;
      TSatellites &list = r.GetSatellites();
      for (int i = 0; i < list.Count(); ++i) {
        const TSatellite &sat = *list.GetItem(i);
        // The receiver's list can hold several talkers' satellites at once, and the others are not
        // affected by this cycle.
        if (sat.FSatelliteType == gsv->talker)
          got.push_back(std::to_string(sat.FPseudoRandomCode) + " " +
                        std::to_string(sat.FElevation) + " " + std::to_string(sat.FAzimuth) + " " +
                        std::to_string(sat.FSignalToNoiseRatio));
      }
      EXPECT_EQ(got, expected[gsv->talker]) << file.filename() << ": " << line;
      // Ends the spoilt cycle; otherwise the intact one that follows would be added to the old
      // expectation.
      expected.erase(gsv->talker);
      ++cyclesChecked;
    }
  }
  if (cyclesChecked == 0) HS_SKIP_MISSING("no capture holds cycles of several GSV messages");
}

// The reference script gets every capture path in one run and answers with rows of file name, line
// index, key and value, separated by tabs. Each capture then goes line by line into its own
// receiver, and after a line that has rows the receiver's fields are compared with them.
TEST(Captures, DecodedValuesAgreeWithPynmea2) {
  auto files = captureFiles();
  if (files.empty()) HS_SKIP_MISSING("no receiver captures in " << capturesDir());
  if (!testsupport::pythonHasModule("pynmea2"))
    HS_SKIP_MISSING("pynmea2 (Debian python3-nmea2) is not installed");
  std::vector<std::string> arguments{HS_SOURCE_DIR "/gnss/tests/pynmea_reference.py"};
  for (const auto &file : files)
    arguments.push_back(file.string());
  const auto output = testsupport::runTool(testsupport::kDebianPython, arguments);
  ASSERT_TRUE(output) << "the pynmea2 reference script failed";
  const std::string &text = *output;
  // capture name -> line number -> (key, value)
  std::map<std::string, std::map<int, std::vector<std::pair<std::string, std::string>>>> reference;
  std::istringstream rows(text);
  std::size_t compared = 0;
  for (std::string row; std::getline(rows, row);) {
    std::istringstream cols(row);
    std::string name, number, key, value;
    std::getline(cols, name, '\t');
    std::getline(cols, number, '\t');
    std::getline(cols, key, '\t');
    std::getline(cols, value);
    reference[name][std::stoi(number)].emplace_back(key, value);
  }
  ASSERT_FALSE(reference.empty());

  int failures = 0;
  for (const auto &file : files) {
    const std::string name = file.filename().string();
    Capture capture = loadCapture(file);
    TVoskCustomGPSReceiver r; // checksums enforced, as pynmea2 checks them
    bool accepted = false;
    r.OnNewCommand = [&](auto &, std::string_view) { accepted = true; };
    const TGPSPosition &p = r.GetPosition();
    const TNavigationInfo &nav = r.GetNavigationInfo();
    // Lines without reference rows are fed as well, because the receiver's fields carry over from
    // sentence to sentence.
    for (int i = 0; i < int(capture.lines.size()); ++i) {
      accepted = false;
      r.FeedGPSReceiver(capture.lines[std::size_t(i)] + "\r\n");
      auto found = reference[name].find(i);
      if (found == reference[name].end()) continue;
      const std::string &line = capture.lines[std::size_t(i)];
      // The flag is cleared before each feed and set by OnNewCommand during it. A sentence pynmea2
      // decoded but the receiver didn't report counts as one failure, and its values are not
      // compared, since the fields would still be those of an earlier line.
      if (!accepted) {
        ADD_FAILURE() << name << ":" << i << " rejected: " << line;
        ++failures;
        continue;
      }
      auto dir = [](TCardinalPoint d) {
        return std::string(d == cpEast ? "E" : d == cpWest ? "W" : d == cpNorth ? "N" : "S");
      };
      for (const auto &[key, expected] : found->second) {
        // A key fills either this text, compared exactly, or the number below, compared with a
        // tolerance. Texts are built without leading zeros, so 09:05:07 reads "9:5:7.0" and the
        // script must write it the same way.
        std::string got;
        long double ours = NAN;
        if (key == "time")
          got = std::to_string(p.FHour) + ":" + std::to_string(p.FMinute) + ":" +
                std::to_string(p.FSecond) + "." + std::to_string(p.FMillisecond);
        else if (key == "lat")
          ours = p.GetLatitudeAsDecimalDegrees();
        else if (key == "lon")
          ours = p.GetLongitudeAsDecimalDegrees();
        else if (key == "fix")
          got = std::to_string(p.FFix);
        else if (key == "active")
          got = p.FFix >= 1 ? "1" : "0";
        else if (key == "sats")
          got = std::to_string(p.FSatellite_Count);
        else if (key == "hdop")
          ours = p.FHDOP;
        else if (key == "pdop")
          ours = p.FPDOP;
        else if (key == "vdop")
          ours = p.FVDOP;
        else if (key == "alt")
          ours = p.FAltitude;
        else if (key == "geo")
          ours = p.FGeo_Height;
        else if (key == "knots")
          ours = p.FSpeed_Knots;
        else if (key == "kmh")
          ours = p.FSpeed_KMH;
        else if (key == "course")
          ours = p.FCourse;
        else if (key == "magcourse")
          ours = p.FMagnetic_Course;
        else if (key == "date") // two-digit years: ours are of the 2000s
          got = std::to_string(p.FDay) + "." + std::to_string(p.FMonth) + "." +
                std::to_string(p.FYear % 100);
        else if (key == "zda_date")
          got = std::to_string(p.FDay) + "." + std::to_string(p.FMonth) + "." +
                std::to_string(p.FYear);
        else if (key == "magvar" || key == "variation")
          ours = p.FMagnetic_Variation;
        else if (key == "magvar_dir" || key == "var_dir")
          got = dir(p.FMagnetic_Variation_Direction);
        else if (key == "deviation")
          ours = p.FMagnetic_Deviation;
        else if (key == "dev_dir")
          got = dir(p.FMagnetic_Deviation_Direction);
        else if (key == "mode1")
          got = std::to_string(p.FMode1);
        else if (key == "mode2")
          got = std::to_string(p.FMode2);
        else if (key == "heading")
          ours = p.FHeading;
        else if (key == "magheading")
          ours = p.FMagnetic_Heading;
        else if (key == "xte")
          ours = nav.FCrossTrackError;
        else if (key == "steer")
          got = nav.FDirectionToSteer == dirLeft    ? "L"
                : nav.FDirectionToSteer == dirRight ? "R"
                                                    : "?";
        else if (key == "origin")
          got = nav.FOrigin;
        else if (key == "dest")
          got = nav.FDestination;
        else if (key == "range")
          ours = nav.FRangeToDestination;
        else if (key == "bearing")
          ours = nav.FTrueBearingToDestination;
        else if (key == "magbearing")
          ours = nav.FMagneticBearingToDestination;
        else if (key == "velocity")
          ours = nav.FVelocityTowardsDestination;
        else if (key == "radius")
          ours = nav.FArrivalCircleRadius;
        else if (key == "route_tail") {
          // The active route may hold more waypoints than the reference names, so just its end is
          // compared. On a match got takes the expected text to pass the equality test below.
          got = r.ActiveRoute().WayPointListToStr();
          if (got.size() >= expected.size() &&
              got.compare(got.size() - expected.size(), expected.size(), expected) == 0)
            got = expected;
        } else if (key.rfind("sat:", 0) == 0) {
          // A key such as "sat:GP:12" has the talker at positions 4 and 5 and the number from
          // position 7.
          std::string talker = key.substr(4, 2);
          int prn = std::stoi(key.substr(7));
          const TSatellite *sat = p.FSatellites.GetById(prn, talker);
          got = sat ? std::to_string(sat->FElevation) + " " + std::to_string(sat->FAzimuth) + " " +
                          std::to_string(sat->FSignalToNoiseRatio)
                    : "(not listed)";
        } else {
          ADD_FAILURE() << "unknown key " << key;
          continue;
        }
        bool same;
        if (got.empty() && !std::isnan(ours)) {
          // An expected value that can't be read becomes NaN, and as comparisons with NaN are
          // false, it counts as a difference.
          long double want = platform::text::parseNumber(expected).value_or(NAN);
          // The tolerance is relative above 1 and absolute below: 545.4 may be off by about
          // 5.5e-7, 0.5 by 1e-9.
          same = std::fabs(double(ours - want)) <= 1e-9 * std::max(1.0, std::fabs(double(want)));
          got = num(ours);
        } else {
          same = got == expected;
        }
        ++compared;
        // Differences past the 25th failure are still counted but no longer printed; the final
        // check on the count reports them. Rejected lines count towards the 25.
        if (!same && ++failures <= 25)
          ADD_FAILURE() << name << ":" << i << " " << key << ": ours " << got << ", pynmea2 "
                        << expected << "\n  " << line;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // Keeps the test from passing on too few values; a smaller set of captures needs a lower bound
  // here.
  EXPECT_GT(compared, 10000u);
}
