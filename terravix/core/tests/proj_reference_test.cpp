// A thousand seeded points converted through the program's own file reader,
// grid commands and file writer, checked against PROJ's cct.
#include "terravix/core/conversions.h"
#include "terravix/core/coordinate_file.h"
#include "terravix/core/text_file.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <unistd.h>

namespace terravix {
namespace {

using platform::text::formatGeneral;

constexpr int kPoints = 1000;
constexpr const char *kCct = "/usr/bin/cct";

// Runs cct with a fixed argument list; false when it cannot run.
bool runCct(const std::vector<std::string> &args) {
  return testsupport::runTool(kCct, args).has_value();
}

// Lines that do not yield three numbers are dropped without notice, which would move every later
// point up by one. The tests therefore compare the number of triples with kPoints before they
// index by point.
std::vector<std::array<long double, 3>> readTriples(const std::filesystem::path &path) {
  std::vector<std::array<long double, 3>> rows;
  const std::string content = readTextFile(path);
  for (std::string_view line : splitLines(content)) {
    std::array<long double, 3> v{};
    if (platform::text::scanBlankSeparated(line, v) == 3) rows.push_back(v);
  }
  return rows;
}

// Each test writes the seeded points twice, once as a coordinate file for the program and once as
// input for cct, and compares the two results row by row. Point i stands in grid row i + 1,
// because row 0 is the header.
class ProjReference : public ::testing::Test {
protected:
  // The process id keeps test runs that go on at the same time out of each other's files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tvx_proj_" + std::to_string(::getpid()));
  ConversionSetup setup;
  struct Point {
    long double lat, lon, h;
  };
  std::vector<Point> points;

  void SetUp() override {
    if (::access(kCct, X_OK) != 0)
      HS_SKIP_MISSING("PROJ's cct is not installed (Debian package proj-bin)");
    std::filesystem::create_directories(dir);
    // After the name, the fields are semi-major axis, inverse flattening, scale difference, three
    // rotations and three shifts. The same numbers stand as literals in datumShiftSteps() and in
    // the projection test, so a change here must be made there too.
    setup.datums.a = {"ED50",  "6378388", "297", "-1.2", "0.3",
                      "-0.25", "1.1",     "-84", "-103", "-127"};
    setup.datums.b = {"LOCAL", "6378137", "298.257222101", "2.5",   "-0.8",
                      "1.2",   "-0.6",    "12.5",          "-33.1", "7.25"};
    setup.leftDatumName = "ED50";
    setup.rightDatumName = "LOCAL";
    setup.tm = {"27", "0", "0.9996", "500000", "0"};
    // Ten decimals of a degree are about 0.01 mm on the ground and four decimals of a metre are
    // 0.1 mm, so rounding in the written file stays well below the 1 mm tolerance.
    setup.precision.degrees = 10;
    setup.precision.distance = 4;
    std::mt19937 random(20261214);
    // Scales the generator's 32-bit output by 2^32, giving values from lo up to but not including
    // hi. The sequence of std::mt19937 is fixed by the standard, whereas
    // std::uniform_real_distribution may give other points with another library.
    auto uniform = [&random](long double lo, long double hi) {
      return lo + (hi - lo) * static_cast<long double>(random()) / 4294967296.0L;
    };
    // A braced list is evaluated from left to right, so each point draws its latitude, longitude
    // and height in that order.
    for (int i = 0; i < kPoints; ++i)
      points.push_back({uniform(36, 42), uniform(25, 29), uniform(-50, 2500)});
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The points as a coordinate text file, as a surveyor would hand it in.
  std::filesystem::path writeInput() {
    std::string text = "No Latitude Longitude Height\r\n";
    for (int i = 0; i < kPoints; ++i) {
      // The names P1 to P1000 travel through the conversion in column 0 and later show that no row
      // was lost or moved.
      const Point &p = points[static_cast<std::size_t>(i)];
      text += "P" + std::to_string(i + 1) + " " + formatGeneral(p.lat) + " " +
              formatGeneral(p.lon) + " " + formatGeneral(p.h) + "\r\n";
    }
    auto path = dir / "points.txt";
    writeTextFile(path, text);
    return path;
  }

  // lon lat h for cct, in the same 15-digit values the program reads. The
  // grid conversion carries the point to the grid datum at height 0.
  std::filesystem::path writeCctInput(bool withHeights) {
    std::string text;
    for (const Point &p : points)
      text += formatGeneral(p.lon) + " " + formatGeneral(p.lat) + " " +
              (withHeights ? formatGeneral(p.h) : std::string("0")) + "\n";
    auto path = dir / "cct_in.txt";
    writeTextFile(path, text);
    return path;
  }

  // The shared part of the cct pipeline: degrees to radians, geographic to cartesian on the first
  // ellipsoid, the first datum's shift forwards, the second datum's shift backwards, then back to
  // geographic on the second ellipsoid. It ends with longitude and latitude in radians, so each
  // test must append a last step that takes radians.
  std::vector<std::string> datumShiftSteps() const {
    return {"+proj=pipeline",
            "+step",
            "+proj=unitconvert",
            "+xy_in=deg",
            "+xy_out=rad",
            "+step",
            "+proj=cart",
            "+a=6378388",
            "+rf=297",
            "+step",
            "+proj=helmert",
            "+x=-84",
            "+y=-103",
            "+z=-127",
            "+rx=0.3",
            "+ry=-0.25",
            "+rz=1.1",
            "+s=-1.2",
            "+convention=coordinate_frame",
            "+step",
            "+inv",
            "+proj=helmert",
            "+x=12.5",
            "+y=-33.1",
            "+z=7.25",
            "+rx=-0.8",
            "+ry=1.2",
            "+rz=-0.6",
            "+s=2.5",
            "+convention=coordinate_frame",
            "+step",
            "+inv",
            "+proj=cart",
            "+a=6378137",
            "+rf=298.257222101"};
  }

  // Reads the input file, converts it on `page`, writes the result file and
  // reads that back with `reader`.
  StringGrid convertThroughFiles(ConversionPage page, CoordinateReader reader) {
    // Nine rows are only a starting size. The reader has to fit the grid to the file, which the
    // row count below confirms.
    StringGrid source(4, 9);
    SetGridHeader(source, "No Latitude  Longitude Height");
    readCoordinateFile(CoordinateReader::Geographic, writeInput(), source);
    EXPECT_EQ(source.rowCount(), kPoints + 1);
    StringGrid target(4, 9);
    SetGridHeader(target, "No Latitude  Longitude Height");
    convertGrid(page, Direction::LeftToRight, setup, source, target);
    auto out = dir / "converted.txt";
    WriteGridFile(target, out);
    // The values compared later come from the written file and not from target, so the writer's
    // rounding and layout are tested along with the conversion.
    StringGrid result(4, 9);
    readCoordinateFile(reader, out, result);
    EXPECT_EQ(result.rowCount(), kPoints + 1);
    return result;
  }

  static long double cellValue(const StringGrid &g, int col, int row) {
    // A cell without a number becomes NaN, and EXPECT_NEAR fails on NaN, so an empty result cannot
    // pass as a match.
    return platform::text::parseNumber(g.cell(col, row)).value_or(NAN);
  }
};

TEST_F(ProjReference, DatumShiftAgreesWithCctToAMillimetre) {
  StringGrid result = convertThroughFiles(ConversionPage::Datum, CoordinateReader::Geographic);
  auto expected = dir / "cct_out.txt";
  std::vector<std::string> args = {"-d", "10", "-o", expected.string()};
  for (auto &s : datumShiftSteps())
    args.push_back(s);
  // Turns the pipeline's radians back into degrees; the input file comes last, after all the
  // steps.
  args.insert(args.end(), {"+step", "+proj=unitconvert", "+xy_in=rad", "+xy_out=deg",
                           writeCctInput(true).string()});
  ASSERT_TRUE(runCct(args));
  auto reference = readTriples(expected);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kPoints));
  // Roughly the length of one degree of latitude, used to state angle differences in metres: 0.001
  // m is about 9e-9 degrees.
  constexpr long double metresPerDegree = 111320;
  for (int i = 0; i < kPoints; ++i) {
    // cct gives longitude before latitude, so ref[0] belongs to grid column 2 and ref[1] to column
    // 1.
    const auto &ref = reference[static_cast<std::size_t>(i)];
    const int row = i + 1;
    ASSERT_EQ(result.cell(0, row), "P" + std::to_string(row));
    const long double lat = cellValue(result, 1, row), lon = cellValue(result, 2, row);
    EXPECT_NEAR(lat * metresPerDegree, ref[1] * metresPerDegree, 0.001L) << row;
    // Meridians draw together away from the equator: at latitude 40 a degree of longitude is only
    // about 85 km. Without the cosine the check would be stricter than a millimetre.
    EXPECT_NEAR(lon * metresPerDegree * std::cos(lat * M_PI / 180),
                ref[0] * metresPerDegree * std::cos(lat * M_PI / 180), 0.001L)
        << row;
    EXPECT_NEAR(cellValue(result, 3, row), ref[2], 0.001L) << row;
  }
}

TEST_F(ProjReference, TransverseMercatorAgreesWithCctToAMillimetre) {
  StringGrid result =
      convertThroughFiles(ConversionPage::TransverseMercator, CoordinateReader::Projected);
  auto expected = dir / "cct_out.txt";
  std::vector<std::string> args = {"-d", "5", "-o", expected.string()};
  for (auto &s : datumShiftSteps())
    args.push_back(s);
  // The projection takes the radians of the shared steps directly and gives metres, so no unit
  // step is needed. Its constants repeat setup.tm and the second ellipsoid.
  args.insert(args.end(),
              {"+step", "+proj=tmerc", "+lon_0=27", "+lat_0=0", "+k_0=0.9996", "+x_0=500000",
               "+y_0=0", "+a=6378137", "+rf=298.257222101", writeCctInput(false).string()});
  ASSERT_TRUE(runCct(args));
  auto reference = readTriples(expected);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kPoints));
  for (int i = 0; i < kPoints; ++i) {
    const auto &ref = reference[static_cast<std::size_t>(i)];
    const int row = i + 1;
    ASSERT_EQ(result.cell(0, row), "P" + std::to_string(row));
    // Here the column order agrees on both sides: easting first, then northing.
    EXPECT_NEAR(cellValue(result, 1, row), ref[0], 0.001L) << row;
    EXPECT_NEAR(cellValue(result, 2, row), ref[1], 0.001L) << row;
    // The height column passes through unchanged.
    EXPECT_NEAR(cellValue(result, 3, row), points[static_cast<std::size_t>(i)].h, 1e-9L);
  }
}

} // namespace
} // namespace terravix
