// GGA, DPT and DBT sentences of real receiver captures, stamped as the
// survey program logs them, read as pynmea2 reads them.
#include "testing/child_process.h"

#include "terravix/postprocess/log_line.h"
#include "terravix/postprocess/survey_lists.h"

#include "platform/text/number_format.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace terravix::postprocess {
namespace {

const std::string kPython = "/usr/bin/python3";
const std::string kScript = HS_SOURCE_DIR "/terravix/postprocess/tests/nmea_reference.py";

// Runs of blanks count as one separator, so an empty field would vanish and shift those after it;
// the reference writes "none" where a sentence has no reading.
std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> out;
  std::istringstream stream(line);
  for (std::string word; stream >> word;)
    out.push_back(word);
  return out;
}

// The text must be a number, since the result is dereferenced unchecked; callers rule out "none"
// first.
long double number(const std::string &text) {
  return *platform::text::parseNumber(text);
}

// The reference script prints one line per sentence: its index in the capture, its kind, then
// either "none" or the values read. Both readers must agree on which sentences have no reading as
// well as on the values.
TEST(NmeaCaptures, StampedSentencesReadAsPynmea2ReadsThem) {
  const char *captures[] = {"GPSmap-76S.log",     "bundg_zeus_9.log",      "hemi.log",
                            "humminbird-M37.log", "polarx2.log",           "saab-r4.log",
                            "sounder.log",        "tcp-torture.log",       "tn200-all.log",
                            "triton400.log",      "ublox-zed-f9p-nmea.log"};
  int compared = 0;
  for (const char *name : captures) {
    SCOPED_TRACE(name);
    const std::string path = std::string(HS_SHARED_DIR) + "/testdata/nmea/" + name;
    // An absent capture is passed over by itself, so the others are still compared.
    if (!std::filesystem::exists(path)) continue;
    const auto reference = testsupport::runTool(kPython, {kScript, path}, "");
    if (!reference) HS_SKIP_MISSING("pynmea2 (python3-nmea2) is not installed");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const auto lines = splitFileLines(bytes.str());
    for (const auto &referenceLine : splitFileLines(*reference)) {
      const auto w = words(referenceLine);
      ASSERT_GE(w.size(), 3u);
      // The index counts from zero in the list splitFileLines gives, so the script has to number
      // lines the same way; at() throws if it runs past the end. The stamp is the same for every
      // sentence and serves only to make the line readable, as readGgaRecord refuses a line
      // without one.
      const std::string stamped =
          "2024-03-05 120000000 " + lines.at(static_cast<std::size_t>(std::stoul(w[0])));
      SCOPED_TRACE(stamped);
      ++compared;
      if (w[1] == "GGA") {
        const auto record = readGgaRecord(stamped);
        if (w[2] == "none") {
          EXPECT_FALSE(record);
          continue;
        }
        ASSERT_TRUE(record);
        EXPECT_NEAR(record->latitude, number(w[2]), 1e-12);
        EXPECT_NEAR(record->longitude, number(w[3]), 1e-12);
        EXPECT_EQ(record->fixQuality, std::stol(w[4]));
        EXPECT_EQ(record->satellites, std::stol(w[5]));
        EXPECT_NEAR(record->hdop, number(w[6]), 1e-12);
        EXPECT_NEAR(record->altitude, number(w[7]), 1e-12);
      } else {
        const auto depth = readSoundingDepth(stamped, sounderMessageFromText(w[1]));
        // The depth is held to the double nearest the reference value, with no tolerance.
        if (w[2] == "none")
          EXPECT_FALSE(depth);
        else
          EXPECT_EQ(depth, static_cast<double>(number(w[2])));
      }
    }
  }
  // Without this a run that found no capture would pass having compared nothing.
  if (compared == 0) HS_SKIP_MISSING("the shared receiver captures are not present");
}

} // namespace
} // namespace terravix::postprocess
