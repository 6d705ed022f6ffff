/*
 * Checks how coordinate text becomes grid rows and how a grid becomes a file again.
 * readCoordinateText fills a StringGrid below its header row and returns a ReadOutcome, which
 * readSummary turns into a sentence for the user; the tests look at the grid, the outcome and the
 * sentence. gridFileText gives the saved form of a grid and also serves here to compare two whole
 * grids at once. The tests that touch the disk share a fixture that makes a folder before each
 * test and removes it afterwards.
 */
#include "terravix/core/coordinate_file.h"

#include "terravix/core/datum.h"
#include "terravix/core/errors.h"
#include "terravix/core/text_file.h"
#include "testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace terravix {
namespace {

using R = CoordinateReader;

// One input line and the row it must give. A non-empty cells list needs an entry for each column
// of the reader, with "" for an absent identifier or height, because the test indexes it by grid
// column: four entries for XYZ, five for CommonPoint, seven for CommonXYZ.
struct LineCase {
  R reader;
  const char *line;
  std::vector<const char *> cells; // empty: the line is skipped
};

TEST(CoordinateText, EachReaderAcceptsItsLayouts) {
  const LineCase cases[] = {
      {R::XYZ, "P1 4201000.5 2168000.25 4339000", {"P1", "4201000.5", "2168000.25", "4339000"}},
      {R::XYZ, "4201000.5\t2168000.25  4339000", {"", "4201000.5", "2168000.25", "4339000"}},
      {R::XYZ, "P1 1 2", {}}, // an identifier and two numbers fits no layout
      {R::XYZ, "1 2", {}},
      {R::XYZ, "P1 1 2 3 extra 9", {"P1", "1", "2", "3"}},
      {R::Projected, "A 500000 4000000 12.5", {"A", "500000", "4000000", "12.5"}},
      {R::Projected, "A 500000 4000000", {"A", "500000", "4000000", ""}},
      {R::Projected, "500000 4000000", {"", "500000", "4000000", ""}},
      // Three numbers read as identifier, easting and northing.
      {R::Projected, "7 500000 4000000", {"7", "500000", "4000000", ""}},
      {R::Projected, "A 500000", {}},
      {R::Projected, "No Easting Northing Elevation", {}},
      {R::Geographic, "1 40 30 20.5 29 10 5.25 112.3", {"1", "40 30 20.5", "29 10 5.25", "112.3"}},
      {R::Geographic, "1 40 30.5 29 10.25 112.3", {"1", "40 30.5", "29 10.25", "112.3"}},
      {R::Geographic, "1 40.5 29.25 112.3", {"1", "40.5", "29.25", "112.3"}},
      {R::Geographic, "40 30 20.5 29 10 5.25 112.3", {"", "40 30 20.5", "29 10 5.25", "112.3"}},
      {R::Geographic, "40 30.5 29 10.25 112.3", {"", "40 30.5", "29 10.25", "112.3"}},
      {R::Geographic, "40.5 29.25 112.3", {"", "40.5", "29.25", "112.3"}},
      {R::Geographic, "40.5 29.25", {"", "40.5", "29.25", ""}},
      // An angle's cell is its numbers in their general texts with one blank
      // between them, however the line spaces or writes them.
      {R::Geographic, "1 40\t30 20.5 29 10 5.25 1", {"1", "40 30 20.5", "29 10 5.25", "1"}},
      {R::Geographic, "1 40 30  20.5 29  10 5.25 1", {"1", "40 30 20.5", "29 10 5.25", "1"}},
      {R::Geographic, "40 30 20.50 +29 10 5.25 1", {"", "40 30 20.5", "29 10 5.25", "1"}},
      {R::Geographic, "-40 -30", {"", "-40", "-30", ""}},
      {R::Geographic, "40.5", {}},
      {R::Geographic, "ID Latitude  Longitude Height", {}},
      {R::CommonPoint, "K1 100 200 300.5 400", {"K1", "100", "200", "300.5", "400"}},
      {R::CommonPoint, "K1 100 200 300.5", {}},
      {R::CommonXYZ, "K1 1 2 3 4 5 6", {"K1", "1", "2", "3", "4", "5", "6"}},
      {R::CommonXYZ, "K1 1 2 3 4 5", {}},
      {R::XYZ, "P1 1e3 -2.5E-2 .5", {"P1", "1000", "-0.025", "0.5"}},
      // A field of which only the start is a number is no number: the line
      // is not read as the numbers that start its fields.
      {R::Geographic, "3 4O 29 10", {}},
      {R::Geographic, "P1 41,5 28,3 10", {}},
      {R::Geographic, "41 28 5x", {}},
      {R::Geographic, "P1 40 30 20.5 29 10 5.25 112.3m", {}},
      {R::XYZ, "1.5.3 4 5", {}},
      {R::XYZ, "P1 100 200 300x", {}},
      {R::Projected, "A 500000 4000000-12", {}},
      {R::CommonPoint, "K1 100 200 300.5 4e", {}},
      {R::CommonXYZ, "K1 1 2 3 4 5 6,", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // The starting size is wrong on purpose of the check: nine rows must shrink to two, and four
    // columns must grow to five for CommonPoint and to seven for CommonXYZ.
    StringGrid grid(4, 9);
    // Row 0 belongs to the caller. The reader resizes the grid around this title and must leave it
    // in place, even when the line is skipped.
    grid.setCell(0, 0, "No");
    ReadOutcome outcome = readCoordinateText(c.reader, c.line, grid);
    EXPECT_EQ(grid.colCount(), readerColumns(c.reader));
    // Two rows are the smallest result: the header, then either the point or one empty row. The
    // row count therefore cannot tell one point from none; outcome.points does.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 0), "No");
    EXPECT_EQ(outcome.points, c.cells.empty() ? 0 : 1);
    for (int col = 0; col < grid.colCount(); ++col)
      EXPECT_EQ(grid.cell(col, 1), c.cells.empty() ? "" : c.cells[static_cast<std::size_t>(col)]);
  }
}

// A number that no conversion can take ("1e999", which an extended reader
// still takes; "1e99999", beyond even that) in any field of any layout: the
// line gives no point, and the summary names its line, point, field and
// text. Read as a number, the line would give a point that converts to
// nothing; read as no number, it would fit a layout of fewer columns or be
// put down to one it does not fit.
TEST(CoordinateText, AValueBeyondTheRangeOfNumbersSkipsItsLineNamingLineFieldAndValue) {
  // The summary names the grid column and not the part of the angle, so a latitude written as
  // degrees, minutes and seconds has the same name three times in its layout.
  const char *lat = "Latitude", *lon = "Longitude", *height = "Height";
  // One way to write a point for a reader. The two lists run in parallel: names[i] is the column
  // the summary must name when fields[i] holds the bad value, so they need the same length. An
  // angle in three parts takes three entries in both.
  struct Layout {
    R reader;
    bool id;
    std::vector<const char *> fields, names;
  } layouts[] = {
      {R::XYZ, true, {"1", "2", "3"}, {"X", "Y", "Z"}},
      {R::XYZ, false, {"1", "2", "3"}, {"X", "Y", "Z"}},
      {R::Projected, true, {"500000", "4000000", "12.5"}, {"Easting", "Northing", "Elevation"}},
      {R::Projected, true, {"500000", "4000000"}, {"Easting", "Northing"}},
      {R::Projected, false, {"500000", "4000000"}, {"Easting", "Northing"}},
      {R::Geographic,
       true,
       {"40", "30", "20.5", "29", "10", "5.25", "112.3"},
       {lat, lat, lat, lon, lon, lon, height}},
      {R::Geographic, false, {"40", "30.5", "29", "10.25", "112.3"}, {lat, lat, lon, lon, height}},
      {R::Geographic, true, {"40.5", "29.25", "112.3"}, {lat, lon, height}},
      {R::Geographic, false, {"40.5", "29.25"}, {lat, lon}},
      {R::CommonPoint,
       true,
       {"100", "200", "300.5", "400"},
       {"X(E)old", "Y(N)old", "X(E)new", "Y(N)new"}},
      {R::CommonXYZ,
       true,
       {"1", "2", "3", "4", "5", "6"},
       {"Xwgs", "Ywgs", "Zwgs", "Xloc", "Yloc", "Zloc"}},
  };
  // Joins the fields with single blanks and puts the identifier first only if the layout has one.
  // With "P1" and the fields 1, 2, 3 it gives "P1 1 2 3" or "1 2 3", each ended by a line feed so
  // that calls can be chained into one text.
  auto line = [](const Layout &layout, const char *id, const std::vector<const char *> &fields) {
    std::string text = layout.id ? id : "";
    for (const char *field : fields)
      (text += text.empty() ? "" : " ") += field;
    return text + "\n";
  };
  for (const Layout &layout : layouts) {
    // The expected grid comes from reading the two good lines alone. A bad line between them must
    // leave no trace, so reading all three has to give this same grid.
    StringGrid expected(4, 2);
    readCoordinateText(layout.reader,
                       line(layout, "P1", layout.fields) + line(layout, "P3", layout.fields),
                       expected);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      // Both signs and both magnitudes go into each field in turn. 1e999 exceeds a double but not
      // an 80-bit extended number, while 1e99999 exceeds both, so a check that relies on one parse
      // failing would miss one of them.
      for (const char *value : {"1e999", "-1e999", "1e99999", "-1e99999"}) {
        std::vector<const char *> fields = layout.fields;
        fields[i] = value;
        // The bad line stands in the middle, which fixes its number at 2 and also shows that
        // reading goes on after it.
        const std::string text = line(layout, "P1", layout.fields) + line(layout, "P2", fields) +
                                 line(layout, "P3", layout.fields);
        SCOPED_TRACE(text);
        // Nine rows, against the two that the expected grid started with, so that rows left over
        // from the old size would show in the comparison.
        StringGrid grid(4, 9);
        const ReadOutcome outcome = readCoordinateText(layout.reader, text, grid);
        EXPECT_EQ(gridFileText(grid), gridFileText(expected));
        EXPECT_TRUE(outcome.lostLines());
        // The point is named only where the layout has an identifier; without one the text goes
        // straight from the line number to the column name.
        EXPECT_EQ(readSummary(layout.reader, outcome),
                  std::string("2 points read from 3 lines; 1 line skipped: 1 with a value beyond "
                              "the range of numbers (line 2") +
                      (layout.id ? ", point \"P2\"" : "") + ": " + layout.names[i] + " \"" + value +
                      "\").");
      }
    }
  }
}

TEST(CoordinateText, LongLinesAreOneLineAndTheGridHoldsOnePointPerRow) {
  // A 150-character line is one line: its tail is no point of its own.
  std::string longId(120, 'x');
  std::string text = longId + " 1 2 3\r\n" + "P2 4 5 6\n" + std::string(140, ' ') + "7 8 9\n" +
                     "P4 1 2 3 " + std::string(200, '9') + "\n";
  StringGrid grid(4, 30);
  // Row 12 lies beyond the four points read below. The row count of 5, the header and four points,
  // proves that this cell is gone.
  grid.setCell(1, 12, "stale");
  ReadOutcome outcome = readCoordinateText(R::XYZ, text, grid);
  ASSERT_EQ(outcome.points, 4);
  ASSERT_EQ(grid.rowCount(), 5);
  EXPECT_EQ(grid.cell(0, 1), longId);
  EXPECT_EQ(grid.cell(0, 2), "P2");
  // The third line has no identifier, so its first number goes to column 1 and not to column 0.
  EXPECT_EQ(grid.cell(1, 3), "7");
  EXPECT_EQ(grid.cell(0, 4), "P4");
}

TEST(CoordinateText, ReadingAgainReplacesEveryEarlierPoint) {
  StringGrid grid(4, 2);
  // Three points leave four rows, and the shorter second text must cut them back to two.
  readCoordinateText(R::Projected, "A 1 2 3\nB 4 5 6\nC 7 8 9\n", grid);
  readCoordinateText(R::Projected, "D 10 20\n", grid);
  ASSERT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cell(0, 1), "D");
  EXPECT_EQ(grid.cell(3, 1), ""); // no elevation left over from point A
  // A text without a point also replaces the earlier ones: the grid goes back to its header and
  // one empty row, and D disappears.
  readCoordinateText(R::Projected, "nothing here\n\n", grid);
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cell(0, 1), "");
}

TEST(CoordinateText, GeographicWarningFollowsTheLastSecondNumber) {
  // A text and whether it must raise the notGeographic flag. The number that counts is the second
  // one after the identifier, if there is one: in "2 40 12 20 77 10 5 1" that is 12, so the 77
  // further on raises nothing. The cases show 59.9 passing and 77.2 raising the flag.
  struct Case {
    const char *text;
    bool warns;
  } cases[] = {
      {"1 40 30 20 29 10 5 1\n2 40.1 77.2 3\n", true},         // last point in D: longitude 77.2
      {"1 40 30 20 77 10 5 1\n2 40 12 20 77 10 5 1\n", false}, // DMS: minutes 12
      {"40.1 77.2\n", true},
      {"40.1 59.9\n", false},
      {"", false},
      {"1 40.1 77.2 3\n1 40 30 20 29 10 5 1\n", false}, // the last line decides
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    StringGrid grid(4, 2);
    EXPECT_EQ(readCoordinateText(R::Geographic, c.text, grid).notGeographic, c.warns);
  }
}

TEST(CoordinateText, EveryLineIsCountedAndTheSkippedOnesSayWhy) {
  // A text with its expected counts and its full summary. The flag lost is not the same as skipped
  // > 0: the title line of a saved grid counts as skipped but loses nothing. Blank lines count
  // among the lines read but are neither points nor skipped, so the first case has 3 lines, 1
  // point and 1 skipped.
  struct Case {
    R reader;
    // A std::string and not a pointer, because the binary case holds zero bytes. It is built with
    // its explicit length of 12; taken as a C string it would end after "ELF".
    std::string text;
    int points, skipped;
    bool lost;
    const char *summary;
  } cases[] = {
      // A saved grid: its title line is skipped as expected.
      {R::XYZ, "No\tX\tY\tZ\t\r\n1\t1\t2\t3\t\r\n\t\t\t\t\r\n", 1, 1, false,
       "1 point read from 3 lines; 1 line skipped: 1 without numbers separated by blanks or "
       "tabs (line 1)."},
      // A CSV file: no field separated by blanks is a number.
      {R::XYZ, "id,x,y,z\nP1,1,2,3\nP2,4,5,6\n", 0, 3, true,
       "0 points read from 3 lines; 3 lines skipped: 3 without numbers separated by blanks or "
       "tabs (lines 1, 2 and 3)."},
      // Lines that lack the columns the grid needs.
      {R::Projected, "A 500000 4000000\nB 500001\n\nC 2\n", 1, 2, true,
       "1 point read from 4 lines; 2 lines skipped: 2 without the columns this grid takes (an "
       "identifier, easting, northing and elevation, an identifier, easting and northing, or "
       "easting and northing; lines 2 and 4)."},
      {R::CommonPoint, "Title\nK1 1 2 3\nsome text\n", 0, 3, true,
       "0 points read from 3 lines; 3 lines skipped: 2 without numbers separated by blanks or "
       "tabs (lines 1 and 3), 1 without the columns this grid takes (an identifier, then x and y "
       "of the source and X and Y of the target system; line 2)."},
      {R::XYZ,
       std::string("\x7f"
                   "ELF\0\0\x01 2\n\0\x03",
                   12),
       0, 2, true,
       "0 points read from 2 lines; 2 lines skipped: 1 without numbers separated by blanks or "
       "tabs (line 2), 1 without the columns this grid takes (an identifier and X, Y, Z, or X, Y, "
       "Z; line 1). The file holds binary data: it is not a text file of coordinates."},
      {R::Geographic, "", 0, 0, false, "0 points read from 0 lines."},
      {R::Geographic, "ID Lat Lon H\n1 41 28 5\n3 4O 29 10\nnote\n2 41,5 28 5\n", 1, 4, true,
       "1 point read from 5 lines; 4 lines skipped: 2 without numbers separated by blanks or "
       "tabs (lines 1 and 4), 2 with a field that is not wholly a number (lines 3 and 5)."},
      {R::Projected, "A 1e999 2\nB 1 2 3\nC x\nD 4 -1e99999\nE 4O 2\nF 1\n", 1, 5, true,
       "1 point read from 6 lines; 5 lines skipped: 1 without numbers separated by blanks or "
       "tabs (line 3), 1 with a field that is not wholly a number (line 5), 2 with a value beyond "
       "the range of numbers (line 1, point \"A\": Easting \"1e999\"; line 4, point \"D\": "
       "Northing \"-1e99999\"), 1 without the columns this grid takes (an identifier, easting, "
       "northing and elevation, an identifier, easting and northing, or easting and northing; "
       "line 6)."},
      // Three values beyond the range, each named with its line.
      {R::XYZ, "P1 1 2 3\nP2 1e999 2 3\nP3 1 -1e999 3\nP4 1 2 1e999\n", 1, 3, true,
       "1 point read from 4 lines; 3 lines skipped: 3 with a value beyond the range of numbers "
       "(line 2, point \"P2\": X \"1e999\"; line 3, point \"P3\": Y \"-1e999\"; line 4, point "
       "\"P4\": Z \"1e999\")."},
      // More than ten of a kind: the first ten, and how many more.
      {R::XYZ, "t\nu\nv\nw\nx\ny\nz\nt\nu\nv\nw\nx\nP1 1 2 3\n", 1, 12, true,
       "1 point read from 13 lines; 12 lines skipped: 12 without numbers separated by blanks or "
       "tabs (lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more)."},
      {R::XYZ, "P1 1 2\nP2 1 2\nP3 1 2\nP4 1 2\nP5 1 2\nP6 1 2\nP7 1 2\nP8 1 2\nP9 1 2\nP10 1 2\n",
       0, 10, true,
       "0 points read from 10 lines; 10 lines skipped: 10 without the columns this grid takes (an "
       "identifier and X, Y, Z, or X, Y, Z; lines 1, 2, 3, 4, 5, 6, 7, 8, 9 and 10)."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.summary);
    StringGrid grid(4, 2);
    const ReadOutcome outcome = readCoordinateText(c.reader, c.text, grid);
    EXPECT_EQ(outcome.points, c.points);
    EXPECT_EQ(outcome.skipped(), c.skipped);
    EXPECT_EQ(outcome.lostLines(), c.lost);
    // The whole sentence is compared, so the order of the reasons is fixed too: no numbers, not
    // wholly a number, beyond the range, then missing columns. Reasons with a count of zero are
    // left out.
    EXPECT_EQ(readSummary(c.reader, outcome), c.summary);
  }
}

TEST(GridFile, WritesEveryCellWithATabAndEachRowWithCrLf) {
  StringGrid grid(4, 3);
  const char *header[] = {"No", "X", "Y", "Z"};
  for (int c = 0; c < 4; ++c)
    grid.setCell(c, 0, header[c]);
  // The percent sign must reach the file unchanged, which would fail if cell text were ever used
  // as a format string.
  grid.setCell(0, 1, "P%d");
  grid.setCell(1, 1, "1.5");
  // Column 2 of this row stays unset. It still gets its tab, so the columns after it keep their
  // places.
  grid.setCell(3, 1, "-2");
  // The untouched last row is written as well: four tabs and a line end.
  EXPECT_EQ(gridFileText(grid), "No\tX\tY\tZ\t\r\nP%d\t1.5\t\t-2\t\r\n\t\t\t\t\r\n");
}

// Gives each test an empty folder of its own. The process id in the name keeps test processes that
// run at the same time apart; within one process the tests run one after another and can reuse the
// name.
class GridFileOnDisk : public ::testing::Test {
protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tvx_grid_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(GridFileOnDisk, SavedGridReadsBackWithItsHeaderSkipped) {
  StringGrid saved(4, 4);
  // The numbers are written the way the reader itself writes them. It stores a number's general
  // text, so "1e3" would come back as "1000" and the grids would differ although no value was
  // lost.
  const char *rows[4][4] = {{"No", "X", "Y", "Z"},
                            {"1", "4201234.567", "2168123.456", "4339876.543"},
                            {"2", "-1.5", "0", "1E-6"},
                            {"3", "7", "8", "9"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      saved.setCell(c, r, rows[r][c]);
  WriteGridFile(saved, dir / "ecef.txt");
  StringGrid read(4, 9);
  // The reader skips the title line of the file and does not copy it into row 0, so the titles
  // have to be set here for the whole grids to compare equal.
  SetGridHeader(read, "No X Y Z");
  readCoordinateFile(R::XYZ, dir / "ecef.txt", read);
  EXPECT_EQ(read, saved);
}

TEST_F(GridFileOnDisk, MissingFilesAndUnwritablePathsRaiseFileErrors) {
  StringGrid grid(4, 3);
  grid.setCell(0, 1, "kept");
  EXPECT_THROW(readCoordinateFile(R::XYZ, dir / "missing.txt", grid), FileError);
  // A file that cannot be opened must not cost the user the points already in the grid.
  EXPECT_EQ(grid.cell(0, 1), "kept");
  EXPECT_THROW(WriteGridFile(grid, dir / "no" / "such" / "folder.txt"), FileError);
}

TEST_F(GridFileOnDisk, AFullDiskLeavesTheOldGridAndDatumFilesAndNoTemporary) {
  // The 200 filled cells alone come to 2200 characters, far more than the limit of 64 set below,
  // so the write is bound to hit it.
  StringGrid grid(4, 200);
  for (int r = 0; r < 200; ++r)
    grid.setCell(1, r, "4201234.567");
  const std::string old = "the previous file\r\n";
  // Both writers aim at the same kept.txt, so one set of checks serves for grid files and datum
  // files.
  const std::function<void()> writers[] = {
      [&] { WriteGridFile(grid, dir / "kept.txt"); },
      [&] {
        // The name of 300 characters takes the datum file past the limit; its ten usual short
        // lines might come too close to 64.
        writeDatumFile({std::string(300, 'N'), "6378388", "297", "-1.2", "0.3", "-0.25", "1.1",
                        "-84.003", "-103.1", "-127.9"},
                       dir / "kept.txt");
      },
  };
  for (const auto &write : writers) {
    // The old file is written before the limit exists and again for each writer, so the second
    // round does not depend on what the first one left.
    writeTextFile(dir / "kept.txt", old);
    {
      // The limit stands in for a full disk. It lives only in this block, so that reading the file
      // back and the next round's setup run without it.
      const testsupport::FileSizeLimit full(64);
      try {
        write();
        ADD_FAILURE() << "a write past the disk's end succeeded";
      } catch (const FileError &e) {
        // The text is checked as well as the type, since other file troubles raise FileError too.
        EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(readTextFile(dir / "kept.txt"), old);
    // The folder may hold nothing but the old file: a writer that goes through a temporary file
    // has to remove it when the write fails.
    EXPECT_EQ(testsupport::FolderEntries(dir.string()), std::vector<std::string>{"kept.txt"});
  }
}

} // namespace
} // namespace terravix
