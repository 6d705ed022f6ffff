// The list commands around the processing run.
#include "terravix/postprocess/survey_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace terravix::postprocess {
namespace {

using Lines = std::vector<std::string>;

// Binary mode keeps the line ends as they are in the file. A file that can't be opened gives an
// empty text, not an error, so a wrong name shows up as a failed comparison.
std::string fixture(const char *name) {
  std::ifstream file(std::string(HS_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The search text may match anywhere in a line, whatever the sentence: ",E,4," finds the
// lower-case $gpgga line too, which "$GPGGA" does not.
TEST(LogFilters, PlainCaseSensitiveSubstrings) {
  const Lines gnss{"a $GPGGA,1,4030.0,N,02900.0,E,4,12", "b $GPGGA,1,4030.0,N,02900.0,W,4,12",
                   "c $GPGGA,1,4030.0,N,02900.0,E,1,12", "d $GPRMC,1,A", "e $gpgga,1,E,4,"};
  struct Case {
    const char *search;
    Filter filter;
    Lines kept;
  } cases[] = {
      {"$GPGGA", Filter::Keep, {gnss[0], gnss[1], gnss[2]}},
      {",E,4,", Filter::Keep, {gnss[0], gnss[4]}},
      {",E,1,", Filter::Drop, {gnss[0], gnss[1], gnss[3], gnss[4]}},
      {",,,,,", Filter::Drop, gnss},
      {"T,0,", Filter::Keep, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(filterLines(gnss, c.search, c.filter), c.kept) << c.search;

  const Lines sounder = splitFileLines(fixture("sounder.log"));
  ASSERT_EQ(sounder.size(), 7u);
  // The comma after the 0 limits this to a depth field of exactly "0": "$SDDPT,0," is dropped, but
  // a depth of 0.50 would stay.
  const Lines cleaned = filterLines(sounder, "T,0,", Filter::Drop);
  ASSERT_EQ(cleaned.size(), 6u);
  EXPECT_EQ(cleaned[1], "2024-03-05 104000200 $SDDPT,12.50,0.00*4C");
}

// A line end closes a line and does not open another, so a final one adds no empty line. Empty
// lines in between are kept, because dropping them would shift the index of those after.
TEST(LogFilters, FileLinesWithEitherLineEnd) {
  EXPECT_EQ(splitFileLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(splitFileLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(splitFileLines(""), Lines{});
}

TEST(LogFilters, FileLinesOfEveryLengthAroundWhereTheSearchForTheLineEndChanges) {
  // Lines of 0 to 40 characters, with either line end, the last without one:
  // the line end is looked for byte by byte near the start of a line and by
  // the library's search farther on.
  Lines lines;
  std::string text;
  for (std::size_t length = 0; length <= 40; ++length) {
    // The letter changes with the length, so a line cut or joined at the wrong place can't equal
    // its neighbour. Odd lengths end in "\r\n" and even ones in "\n"; length 0 starts the text
    // with an empty line.
    lines.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    text += lines.back() + (length % 2 ? "\r\n" : "\n");
  }
  lines.push_back(std::string(17, 'z'));
  text += lines.back();
  EXPECT_EQ(splitFileLines(text), lines);
}

// Row 0 is left empty for the grid's heading, and so is the first column, which puts record k in
// row k + 1. A record too short to read still takes a row of blank cells, so that the rows after
// it keep their places. Trailing zeros go: 0.008000 becomes 0.008.
TEST(GeographicGrid, RowsFromRecordLines) {
  const Lines records{"41 0.008000 29 1.308000 -12.49 12.34 1500.00  Fix 4,raw",
                      "-33 50.030000 -70 40.060000 -7.40 7.25 1500.00  Fix 4,raw",
                      "-0 30.000000 -0 0.600000 1.5", "41 0.5"};
  const TextRows rows = geographicRowsFromRecords(records);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_TRUE(rows[0].empty());
  EXPECT_EQ(rows[1], (Lines{"", "41 0.008", "29 1.308", "-12.49"}));
  EXPECT_EQ(rows[2], (Lines{"", "-33 50.03", "-70 40.06", "-7.4"}));
  // Half a degree south stays south: the sign of "-0" is kept.
  EXPECT_EQ(rows[3], (Lines{"", "-0 30", "-0 0.6", "1.5"}));
  EXPECT_EQ(rows[4], (Lines{"", "", "", ""}));
}

// The latitude follows the time without a separator: 123456.00 and then 40.59.1234. The elevation
// is the second argument less the depth, 0.35 - 12.34 = -11.99. Lines without a depth are left
// out, but a second argument that is no number gives no list at all, which differs from an empty
// one.
TEST(DepthStrings, PositionAndElevationPerReadableLine) {
  const Lines lines{"ODC,M,A,123456.0040.59.1234,N029.01.5678,E,12.34",
                    "ODC,M,A,123456.0040.59.1234,N029.01.5678,E,", "garbage"};
  EXPECT_EQ(depthStringRecords(lines, "0.35"), (Lines{"40 59.1234 29 1.5678 -11.99"}));
  EXPECT_EQ(depthStringRecords(lines, "abc"), std::nullopt);
}

// The new ending replaces only what follows the last point of the file name: "points.grid.txt"
// keeps ".grid", and the point in the directory "v1.2" is not taken for the start of an extension.
TEST(SpacedFile, NameAndPointsBeyondTheSpacing) {
  struct NameCase {
    const char *saved;
    long double spacing;
    const char *expected;
  } names[] = {
      {"/data/day1/points.txt", 5, "/data/day1/points.saced.5.0m.tvx.txt"},
      {"/data/day1/points.grid.txt", 10, "/data/day1/points.grid.saced.10.0m.tvx.txt"},
      {"/data/v1.2/points", 2.5L, "/data/v1.2/points.saced.2.5m.tvx.txt"},
  };
  for (const auto &c : names)
    EXPECT_EQ(spacedFileName(c.saved, c.spacing), c.expected);

  // Point 2 lies exactly 5 m from point 1 and is dropped; point 4 lies 1 m
  // from point 3; the empty rows the grid keeps below its points are skipped.
  const TextRows grid{{"No", "Easting", "Northing", "Elevation"},
                      {"1", "500000.000", "4500000.000", "-12.49"},
                      {"2", "500003.000", "4500004.000", "-12.50"},
                      {"3", "500006.000", "4500008.000", "-12.60"},
                      {"4", "500007.000", "4500008.000", "-12.61"},
                      {"5", "500012.000", "4500008.000", "-12.70"},
                      {"", "", "", ""}};
  // Points 3 and 5 show where the spacing is measured from: each lies exactly 5 m from the dropped
  // point above it, but 10 m and 6 m from the point before that.
  EXPECT_EQ(fileText(spacedPointLines(grid, 5)), fixture("expected_spaced.txt"));
  // Spacing 0 keeps all five points, as no two share a place, and five lines also means that the
  // heading is not written. At 100 m the first point still stays, having nothing before it to be
  // too close to.
  EXPECT_EQ(spacedPointLines(grid, 0).size(), 5u);
  EXPECT_EQ(spacedPointLines(grid, 100).size(), 1u);
}

} // namespace
} // namespace terravix::postprocess
