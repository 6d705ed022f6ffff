// The processing run of a survey day's logs.
#include "terravix/postprocess/survey_lists.h"
#include "terravix/postprocess/survey_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace terravix::postprocess {
namespace {

using Lines = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// Read in binary because the processed files are compared byte for byte. A file that can't be
// opened reads as an empty text.
std::string fixture(const char *name) {
  std::ifstream file(std::string(HS_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// A GGA log line at `time` (hhnnsszzz of 2024-03-05) at 40 N + `minutes`.
std::string gga(const char *time, const char *latitudeMinutes = "4030.0000", int quality = 4) {
  // The time inside the sentence is the same for every fix, so only the stamp in front can place
  // it; the longitude stays at 29 E, which leaves latitude as the one thing that moves.
  return std::string("2024-03-05 ") + time + " $GPGGA,000000.00," + latitudeMinutes +
         ",N,02900.0000,E," + std::to_string(quality) + ",12,0.8,45.6,M,36.1,M,,*5A";
}

// The depth is passed as text so that a case can give one no table covers, such as "1e300".
std::string dpt(const char *time, const char *depth) {
  return std::string("2024-03-05 ") + time + " $SDDPT," + depth + ",0.00*4A";
}

// The record lines of a run (the header left out).
Lines records(const ProcessingResult &result) {
  Lines lines = splitFileLines(result.text());
  // A run that ends without a file has an empty text; the min keeps the start from passing the
  // end, and the result is then no records.
  return Lines(lines.begin() + std::min(lines.size(), kProcessedHeaderLines), lines.end());
}

// Finds the blank that ends field `count` and cuts there: for "40 30.5 29 0.1" and 2, the blanks
// at 2 and 7 are found and "40 30.5" is returned. With fewer blanks than asked, the search ends at
// npos and the whole record comes back.
std::string firstFields(const std::string &record, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count && end != std::string::npos; ++i)
    end = record.find(' ', end + (i ? 1 : 0));
  return record.substr(0, end);
}

// The run of a day of two fixture logs.
struct FixtureDay {
  // The views point into this object's own strings. A copy's views would still point into the
  // original, so a day has to be used where it was built.
  FixtureDay(Lines gnssLines, Lines sounderLines)
      : gnss(std::move(gnssLines)), sounder(std::move(sounderLines)),
        gnssViews(gnss.begin(), gnss.end()), sounderViews(sounder.begin(), sounder.end()) {
    input.ggaLines = gnssViews;
    input.soundingLines = sounderViews;
    input.tide = "0.35";
    input.draft = "0.50";
    input.messageType = "DPT";
    input.processedOn = "2024-03-06 081500123";
  }
  // Members are initialised in the order they are declared, so the lines must stand before the
  // views made from them.
  const Lines gnss, sounder;
  const Views gnssViews, sounderViews;
  ProcessingInput input;
};

// Six soundings are left once the zero depth is filtered out, and each is accounted for: 4
// records, 1 unreadable and 1 unmatched.
TEST(SurveyProcessing, FixtureDayGivesTheExpectedFile) {
  const FixtureDay day(splitFileLines(fixture("gnss.log")),
                       filterLines(splitFileLines(fixture("sounder.log")), "T,0,", Filter::Drop));
  const ProcessingInput &input = day.input;
  std::vector<std::size_t> progress;
  // Progress is reported with the index of each sounding in order, including those that give no
  // record.
  const ProcessingResult result =
      processSurveyLogs(input, [&](std::size_t i) { progress.push_back(i); });
  ASSERT_EQ(result.status, ProcessingResult::Status::Written) << result.message;
  EXPECT_EQ(result.text(), fixture("expected_processed.csv"));
  EXPECT_EQ(result.records, 4u);
  EXPECT_EQ(result.unreadableDepths, 1u); // the sounding with an empty depth
  EXPECT_EQ(result.unmatched, 1u);        // the sounding ten minutes from any fix
  EXPECT_EQ(progress, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  // The ending is added to the full name, with ".log" kept in the middle.
  EXPECT_EQ(processedFileName("/survey/2024-03-05 SVR_GNSS_V3.log"),
            "/survey/2024-03-05 SVR_GNSS_V3.log+SENSOR.log.csv");
}

// A day across midnight, the equator, the prime meridian and a whole
// degree, with depths that round at a half, repeated times, other sentences
// and unstamped lines in both logs: the processed file is the one written
// for it before the processing was made fast (make_varied_day.py), byte for
// byte.
TEST(SurveyProcessing, VariedDayGivesTheFileItAlwaysGave) {
  // Tide and draft stay those FixtureDay sets; the interval and velocity are set here because the
  // expected file was made with them. The three counts show which way a sounding was lost, which
  // the file alone does not.
  FixtureDay day(splitFileLines(fixture("varied_gnss.log")),
                 splitFileLines(fixture("varied_sounder.log")));
  day.input.gpsInterval = "1000";
  day.input.soundVelocity = "1487.255";
  const ProcessingResult result = processSurveyLogs(day.input);
  ASSERT_EQ(result.status, ProcessingResult::Status::Written) << result.message;
  EXPECT_EQ(result.text(), fixture("varied_processed.csv"));
  EXPECT_EQ(result.records, 145u);
  EXPECT_EQ(result.unmatched, 73u);
  EXPECT_EQ(result.unreadableDepths, 22u);
}

// A GNSS log long enough to be read in parts side by side: every line of
// every part is read, so each sounding (one every 97 fixes, some at the
// parts' first and last lines) brackets the fixes it lies between.
TEST(SurveyProcessing, ALongLogIsReadWhole) {
  // The remainder of 5 keeps the count from dividing evenly by four, so that parts of unequal
  // length are read as well.
  constexpr int kFixes = 4 * 65536 + 5;
  // hhnnsszzz of a time of day, and six digits of a number below a million.
  const auto stampAt = [](long long ms) {
    // Adding 100 and cutting the first digit keeps leading zeros: 7 becomes "107" and then "07".
    // The milliseconds do the same with 1000, so 50 gives "050". The last fix, at 26,214,800 ms,
    // is 07:16:54.800, so the log stays within one day.
    const long long fields[] = {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60};
    std::string text;
    for (long long v : fields)
      text += std::to_string(100 + v).substr(1);
    return text + std::to_string(1000 + ms % 1000).substr(1);
  };
  // Fix i lies at 40 N + i / 10,000 minutes: "40mm.mmmm".
  const auto minutes = [](int i) {
    // For i = 12345 this joins "1", "." and the last four digits of 12345, giving "1.2345".
    return std::to_string(i / 10000) + "." + std::to_string(10000 + i % 10000).substr(1);
  };
  Lines gnss;
  gnss.reserve(kFixes);
  // The minutes need two whole digits, so a "0" goes in while i is below 100,000: "4001.2345". The
  // largest i gives 26.2148 minutes, short of the next degree.
  for (int i = 0; i < kFixes; ++i)
    gnss.push_back(gga(stampAt(i * 100LL).c_str(),
                       ("40" + std::string(i < 100000 ? "0" : "") + minutes(i)).c_str()));
  std::vector<int> fixes;
  // The first and last fixes are left out, since a sounding needs a fix on either side of it.
  for (int i = 1; i < kFixes - 1; i += 97)
    fixes.push_back(i);
  // Adds the fixes on both sides of each quarter border, for example 65536 and 65537, where a line
  // lost between two parts would show.
  for (int part = 1; part <= 4; ++part)
    for (int i : {kFixes * part / 4 - 1, kFixes * part / 4})
      if (i < kFixes - 1) fixes.push_back(i);
  // Soundings must go in by time: the search carries on from its position in the GNSS log and does
  // not turn back for an earlier one.
  std::sort(fixes.begin(), fixes.end());
  Lines sounder;
  for (int i : fixes)
    sounder.push_back(dpt(stampAt(i * 100LL + 50).c_str(), "5.0"));
  ProcessingInput input;
  const Views gnssViews(gnss.begin(), gnss.end());
  input.ggaLines = gnssViews;
  const Views sounderViews(sounder.begin(), sounder.end());
  input.soundingLines = sounderViews;
  // An interval of 100 makes a window of 50 ms, bound included. Fix i and fix i + 1 are both 50 ms
  // from the sounding, and the first of them in the log is the one matched.
  input.gpsInterval = "100";
  input.messageType = "DPT";
  const Lines lines = records(processSurveyLogs(input));
  ASSERT_EQ(lines.size(), fixes.size());
  for (std::size_t k = 0; k < fixes.size(); ++k) {
    // Half-way between fix i (matched, 50 ms before) and fix i + 1.
    const auto i = static_cast<std::size_t>(fixes[k]);
    // Fixes lie 0.0001 minutes apart, so half-way adds 0.00005: between 1.2345 and 1.2346 the
    // record says 1.234550, which is the text of fix i with "50" after it.
    EXPECT_EQ(firstFields(lines[k], 2), "40 " + minutes(fixes[k]) + "50") << i;
    // The record carries the matched GNSS line itself. Its stamp is unique in this log, so finding
    // it proves which fix was matched.
    EXPECT_NE(lines[k].find(gnss[i]), std::string::npos) << i;
  }
}

// A sounding at or before its matched fix is placed using the line before, a later one using the
// line after, and that neighbour must itself be a fix. So in the $GPRMC case the sounding at
// 103002000 is lost too, its line before being no fix, and only the one at 103002400 is recorded.
// Two fixes with one time leave no span to interpolate over, so the matched position stands.
TEST(SurveyProcessing, MatchingAndInterpolationEdges) {
  struct Case {
    const char *name;
    Lines gnss, sounder;
    Lines positions; // the first four fields of each record
  } cases[] = {
      {"sounding at a fix time takes that fix",
       {gga("103000000", "4030.0000"), gga("103001000", "4031.0000")},
       {dpt("103001000", "5.0")},
       {"40 31.000000 29 0.000000"}},
      {"two fixes with one time give the matched one's position",
       {gga("103000000", "4030.0000"), gga("103000000", "4031.0000"), gga("103001000")},
       {dpt("103000300", "5.0")},
       {"40 30.000000 29 0.000000"}},
      {"sounding at or before the first fix has no previous record",
       {gga("103000000"), gga("103001000")},
       {dpt("102959800", "5.0"), dpt("103000000", "5.0")},
       {}},
      {"sounding after the last fix has no next record",
       {gga("103000000"), gga("103001000")},
       {dpt("103001200", "5.0")},
       {}},
      {"a sounding matched to another sentence is dropped",
       {gga("103000000"), "2024-03-05 103001000 $GPRMC,103001.00,A,4030.0,N", gga("103002000"),
        gga("103003000")},
       {dpt("103000900", "5.0"), dpt("103002000", "5.0"), dpt("103002400", "5.0")},
       {"40 30.000000 29 0.000000"}},
      {"a fix at a latitude of 1e30 is none: the sounding after it is dropped",
       {gga("103000000"), gga("103001000", "1e30"), gga("103002000")},
       {dpt("103000500", "5.0"), dpt("103001500", "5.0")},
       {}},
      {"a log out of time order is searched from the position on, line by line",
       {gga("103002000"), gga("103000000"), gga("103001000")},
       {dpt("103000900", "5.0")},
       {}},
      {"a log without fixes", {}, {dpt("103000000", "5.0")}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessingInput input;
    const Views gnssViews(c.gnss.begin(), c.gnss.end());
    input.ggaLines = gnssViews;
    const Views sounderViews(c.sounder.begin(), c.sounder.end());
    input.soundingLines = sounderViews;
    input.messageType = "DPT";
    const ProcessingResult result = processSurveyLogs(input);
    ASSERT_EQ(result.status, ProcessingResult::Status::Written);
    Lines positions;
    for (const auto &record : records(result))
      positions.push_back(firstFields(record, 4));
    EXPECT_EQ(positions, c.positions);
    // The header is written even when no sounding gives a record, and the run still counts as
    // written.
    EXPECT_EQ(splitFileLines(result.text()).size(), kProcessedHeaderLines + c.positions.size());
  }
}

TEST(SurveyProcessing, VelocityTableAndCorrections) {
  const Lines gnss{gga("103000000"), gga("103001000")};
  Lines table;
  // Each line's velocity tells its depth, 1480.5 + depth, so the velocity in a record shows which
  // line was used: 1492.50 means depth 12.
  for (int depth = 0; depth <= 13; ++depth)
    table.push_back(std::to_string(depth) + "\t" + std::to_string(1480 + depth) + ".5");
  // The number of lines stays the same; only the depth named at index 3 is wrong, so a look-up by
  // index alone would accept it.
  Lines gapped = table;
  gapped[3] = "4\t1484.5"; // depth 3 missing: line 3 names depth 4
  struct Case {
    const char *name;
    const char *depth;
    const Lines *table;
    const char *fields; // elevation, raw depth, velocity
  } cases[] = {
      // k = 12: (0.35 - 0.50) - 12.34 * 1492.5 / 1500
      {"table line of the rounded depth", "12.34", &table, "-12.43 12.34 1492.50"},
      {"a half rounds to the even line below", "2.5", &table, "-2.62 2.50 1482.50"},
      {"a half rounds to the even line above", "3.5", &table, "-3.61 3.50 1484.50"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Lines sounder{dpt("103000500", c.depth)};
    ProcessingInput input;
    const Views gnssViews(gnss.begin(), gnss.end());
    input.ggaLines = gnssViews;
    const Views sounderViews(sounder.begin(), sounder.end());
    input.soundingLines = sounderViews;
    input.velocityTable = *c.table;
    input.useVelocityTable = true;
    input.tide = "0.35";
    input.draft = "0.50";
    input.messageType = "DPT";
    const ProcessingResult result = processSurveyLogs(input);
    ASSERT_EQ(result.status, ProcessingResult::Status::Written);
    ASSERT_EQ(records(result).size(), 1u);
    const std::string record = records(result)[0];
    // Skips the four position fields and the blank after them, so that what is compared is fields
    // five to seven: elevation, raw depth and velocity.
    const auto start = firstFields(record, 4).size() + 1;
    EXPECT_EQ(record.substr(start, firstFields(record, 7).size() - start), c.fields);
    // With the table in use there is no single velocity to state, so this header line names the
    // profile instead.
    EXPECT_EQ(splitFileLines(result.text())[4], "Sound Velocity: SV Profile Used");
  }

  // Depths the table does not cover stop the run with no file at all.
  for (const auto &[depth, velocityTable] :
       {std::pair{"13.6", &table}, std::pair{"3.2", &gapped}, std::pair{"-0.6", &table},
        std::pair{"1e300", &table}, std::pair{"-1e300", &table}}) {
    SCOPED_TRACE(depth);
    // The first sounding is within the table and the second is not, so the empty text below shows
    // that nothing of the earlier one is left in the result. Rounding decides: 13.6 goes to 14,
    // past the last line, and -0.6 to -1; 3.2 goes to 3, where the gapped table names depth 4.
    // 1e300 is beyond any integer type and must be refused before it is used as an index.
    const Lines sounder{dpt("103000200", "5.0"), dpt("103000500", depth)};
    ProcessingInput input;
    const Views gnssViews(gnss.begin(), gnss.end());
    input.ggaLines = gnssViews;
    const Views sounderViews(sounder.begin(), sounder.end());
    input.soundingLines = sounderViews;
    input.velocityTable = *velocityTable;
    input.useVelocityTable = true;
    input.messageType = "DPT";
    const ProcessingResult result = processSurveyLogs(input);
    EXPECT_EQ(result.status, ProcessingResult::Status::OutsideVelocityTable);
    EXPECT_EQ(result.message, "There are depths outside of SVP range");
    EXPECT_TRUE(result.text().empty());
  }
}

// Each case spoils one of the four texts and leaves both logs empty, so the error comes from the
// settings alone, with no sounding to process. The message quotes the text as given. The interval
// must be a whole number, and a decimal comma is not accepted in the others.
TEST(SurveyProcessing, NumbersThatDoNotReadEndTheRun) {
  struct Case {
    const char *interval, *velocity, *draft, *tide, *message;
  } cases[] = {
      {"1s", "1500", "0", "0", "'1s' is not a valid integer value"},
      {"1000", "", "0", "0", "'' is not a valid floating point value"},
      {"1000", "1500", "0,5", "0", "'0,5' is not a valid floating point value"},
      {"1000", "1500", "0", "high", "'high' is not a valid floating point value"},
  };
  for (const auto &c : cases) {
    ProcessingInput input;
    input.gpsInterval = c.interval;
    input.soundVelocity = c.velocity;
    input.draft = c.draft;
    input.tide = c.tide;
    const ProcessingResult result = processSurveyLogs(input);
    EXPECT_EQ(result.status, ProcessingResult::Status::NotANumber);
    EXPECT_EQ(result.message, c.message);
  }
}

// The sounding lies 40 ms after the second fix: an interval of 80 ms (a
// window of 40, its bound included) still matches, 79 (39) no longer does.
TEST(SurveyProcessing, WindowIsHalfTheInterval) {
  // The third fix is needed as the neighbour after the sounding; without it even a match would
  // give no record. It lies 60 ms away, outside all the windows tried, so it can't be matched
  // itself.
  const Lines gnss{gga("103000000"), gga("103000100"), gga("103000200")};
  const Lines sounder{dpt("103000140", "5.0")};
  ProcessingInput input;
  const Views gnssViews(gnss.begin(), gnss.end());
  input.ggaLines = gnssViews;
  const Views sounderViews(sounder.begin(), sounder.end());
  input.soundingLines = sounderViews;
  input.messageType = "DPT";
  for (const auto &[interval, expectedRecords] :
       {std::pair{"100", 1u}, std::pair{"79", 0u}, std::pair{"80", 1u}, std::pair{"81", 1u}}) {
    // Only the interval changes between runs; the same input is used again for each.
    input.gpsInterval = interval;
    EXPECT_EQ(processSurveyLogs(input).records, expectedRecords) << interval;
  }
}

TEST(DegreesMinutes, SignOnTheDegreesAndNoSixtyMinutes) {
  struct Case {
    long double degrees;
    const char *text;
  } cases[] = {
      {41.0001333333333333L, "41 0.008000"},
      {-33.8338333333333333L, "-33 50.030000"},
      {-0.5L, "-0 30.000000"},
      {29.99999999999L, "30 0.000000"},
      {0, "0 0.000000"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(degreesMinutesText(c.degrees), c.text);
}

} // namespace
} // namespace terravix::postprocess
