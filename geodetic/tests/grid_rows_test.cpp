// The row-by-row conversions against the text functions they stand for:
// every number must be bit for bit what a reader of the text function's
// answer gets, and every missing answer a missing answer.
#include "geodetic/datum_transform.h"
#include "geodetic/grid_rows.h"
#include "geodetic/transverse_mercator.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace geodetic;
using platform::text::formatGeneral;

const std::string kPair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                          "6378137 0.00335281066474748 0.3 -0.1 0.2 0.05 1.5 -2.5 3.5";
const std::string kTm = "27 0 0.9996 500000 0";
const std::string kEllipsoids = "6378137 0.00335281066474748 6378388 0.00336700336700337";

// The numbers of a text function's answer as the grid command reads them;
// empty unless it holds exactly `count` numbers.
std::vector<long double> answerNumbers(const std::string &answer, std::size_t count) {
  // One slot more than wanted, so that a surplus number shows: with count 2, an answer of three
  // numbers fills three slots, the scan returns 3 and the answer counts as missing.
  std::vector<long double> numbers(count + 1);
  if (platform::text::scanBlankSeparated(answer, numbers) != count) return {};
  numbers.resize(count);
  return numbers;
}

// Compares the 10 bytes that an x87 extended value occupies; the rest of the long double is
// padding with no defined content. Unlike ==, this tells -0 from +0 and lets a NaN match the same
// NaN.
bool sameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// Checks one row answer against one text answer. The members must be listed in the order in which
// the text writes its numbers, since they are paired by position.
template <typename Point>
void expectSame(const std::optional<Point> &rows, const std::string &answer,
                std::initializer_list<long double Point::*> members, const std::string &what) {
  const auto numbers = answerNumbers(answer, members.size());
  // A missing row answer must go with a text that does not hold the full count of numbers, and the
  // reverse. A failed ASSERT leaves just this helper, so the callers test HasFailure themselves.
  ASSERT_EQ(rows.has_value(), !numbers.empty()) << what << " -> " << answer;
  if (!rows) return;
  std::size_t i = 0;
  for (auto member : members) {
    EXPECT_TRUE(sameBits((*rows).*member, numbers[i]))
        << what << " -> " << answer << " number " << i;
    ++i;
  }
}

// Values of a grid's cells: mostly ordinary, some outside the domain or
// beyond the double range.
long double cellValue(std::mt19937_64 &random, long double low, long double high) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double u = unit(random);
  // 1e320 fits a long double but is past the largest double, about 1.8e308. The product is formed
  // in long double, so it stays finite.
  if (u < 0.01) return 1e300L * 1e20L; // beyond double
  // For a latitude with high = 90 this gives 181, for a longitude with high = 180 it gives 361.
  if (u < 0.03) return 2 * high + 1;   // outside the domain
  return low + (high - low) * static_cast<long double>(unit(random));
}

TEST(GridRows, DatumRowsAnswerAsTransformDatum) {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<int> decimals(0, 10);
  for (int i = 0; i < 60000; ++i) {
    const OutputDecimals d =
        i % 3 ? kTerravixDefaultDecimals : OutputDecimals{decimals(random), decimals(random)};
    // Built anew in each round because the decimals are fixed at creation and change here: two
    // rounds in three use the default, and the third draws both counts from 0 to 10.
    const auto rows = DatumRows::create(kPair, d);
    ASSERT_TRUE(rows);
    const long double lat = cellValue(random, -90, 90), lon = cellValue(random, -180, 180);
    const std::string height = formatGeneral(cellValue(random, -100, 3000));
    const std::string point = formatGeneral(lat) + " " + formatGeneral(lon) + " " + height;
    // Latitude and longitude go in as numbers and the height as text, so both ways into the rows
    // are tried. pointNumber has to give the double that reading the formatted cell would give, or
    // the bits below differ.
    const auto latitude = pointNumber(lat), longitude = pointNumber(lon);
    const auto h = readPointNumber(height);
    std::optional<GeodeticPoint> blh;
    std::optional<EcefPoint> xyz;
    // One unusable cell leaves both answers missing, and expectSame then demands that the text
    // functions give no full answer either.
    if (latitude && longitude && h) {
      blh = rows->geodetic({*latitude, *longitude, *h});
      xyz = rows->ecef({*latitude, *longitude, *h});
    }
    expectSame(blh, TransformDatum("BLH", point, kPair, d),
               {&GeodeticPoint::latitude, &GeodeticPoint::longitude, &GeodeticPoint::height},
               point);
    expectSame(xyz, TransformDatum("XYZ", point, kPair, d),
               {&EcefPoint::x, &EcefPoint::y, &EcefPoint::z}, point);
    // Stops at the first bad point instead of repeating the failure for thousands of rows.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(GridRows, EcefRowsAnswerAsTransformDatumECEF) {
  std::mt19937_64 random(2);
  // The decimals stay the same here, so one object serves all 40000 points; an answer that
  // depended on earlier rows would show up as a difference.
  const auto rows = EcefRows::create(kPair, kTerravixDefaultDecimals);
  ASSERT_TRUE(rows);
  for (int i = 0; i < 40000; ++i) {
    std::string cells[3];
    std::optional<double> numbers[3];
    for (int k = 0; k < 3; ++k) {
      // The range reaches just past the larger semi-major axis, 6378388, on each coordinate, so
      // the points lie from deep inside the ellipsoid to well outside it.
      cells[k] = formatGeneral(cellValue(random, -6.4e6L, 6.4e6L));
      numbers[k] = readPointNumber(cells[k]);
    }
    const std::string point = cells[0] + " " + cells[1] + " " + cells[2];
    std::optional<GeodeticPoint> blh;
    std::optional<EcefPoint> xyz;
    if (numbers[0] && numbers[1] && numbers[2]) {
      blh = rows->geodetic({*numbers[0], *numbers[1], *numbers[2]});
      xyz = rows->ecef({*numbers[0], *numbers[1], *numbers[2]});
    }
    expectSame(blh, TransformDatumECEF("BLH", point, kPair, kTerravixDefaultDecimals),
               {&GeodeticPoint::latitude, &GeodeticPoint::longitude, &GeodeticPoint::height},
               point);
    expectSame(xyz, TransformDatumECEF("XYZ", point, kPair, kTerravixDefaultDecimals),
               {&EcefPoint::x, &EcefPoint::y, &EcefPoint::z}, point);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(GridRows, ProjectionRowsAnswerAsTheGridConversions) {
  std::mt19937_64 random(3);
  const auto rows = ProjectionRows::create(kPair, kTm, kEllipsoids, GridEllipsoid::FirstPair,
                                           kTerravixDefaultDecimals);
  ASSERT_TRUE(rows);
  for (int i = 0; i < 40000; ++i) {
    // The longitudes run 7 degrees to either side of 27, the first number of kTm.
    const long double lat = cellValue(random, -80, 80), lon = cellValue(random, 20, 34);
    const std::string point = formatGeneral(lat) + " " + formatGeneral(lon);
    const auto latitude = pointNumber(lat), longitude = pointNumber(lon);
    std::optional<GridPoint> grid;
    if (latitude && longitude) grid = rows->grid(*latitude, *longitude);
    expectSame(grid, GeographicToGrid(point, kPair, kTm, kEllipsoids, GridEllipsoid::FirstPair),
               {&GridPoint::easting, &GridPoint::northing}, point);

    // The way back starts from newly drawn grid cells, not from the grid point above, so it is
    // tested even where the forward answer is missing.
    const std::string easting = formatGeneral(cellValue(random, 100000, 900000));
    const std::string northing = formatGeneral(cellValue(random, -9e6L, 9e6L));
    // Grid cells are read with readGridNumber, which keeps extended precision, whereas geographic
    // cells are rounded to double.
    const auto e = readGridNumber(easting), n = readGridNumber(northing);
    std::optional<GeographicPoint> geographic;
    if (e && n) geographic = rows->geographic(*e, *n);
    const std::string gridPoint = easting + " " + northing;
    expectSame(geographic,
               GridToGeographic(gridPoint, kPair, kTm, kEllipsoids, GridEllipsoid::FirstPair,
                                kTerravixDefaultDecimals),
               {&GeographicPoint::latitude, &GeographicPoint::longitude}, gridPoint);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(GridRows, CellsReadAsThePointTextsReadThem) {
  EXPECT_EQ(readPointNumber(" 12.5 "), 12.5);
  EXPECT_EQ(readPointNumber("0.1"), 0.1); // rounded once to double
  // The long double nearest to 0.1 differs from the double nearest to it, so this fails if a grid
  // cell passes through double on its way.
  EXPECT_EQ(readGridNumber("0.1"), 0.1L);
  // Cells that hold more than one number, or none, go the text way.
  for (const char *cell : {"", " ", "12 5", "12abc", "abc", "1e999"})
    EXPECT_FALSE(readPointNumber(cell)) << '"' << cell << '"';
  // The value is cut to 15 significant digits, as its formatted cell would be, before it becomes a
  // double; a plain cast would keep more of the digits.
  EXPECT_EQ(pointNumber(41.123456789012345678L), 41.1234567890123);
  // 1e400 is finite as a long double but has no finite double.
  EXPECT_FALSE(pointNumber(1e400L));
  // Parameters that cannot be used are refused at creation, before any row is asked for: here the
  // pair text holds 2 numbers where kPair holds 18, and below the third projection number is 0
  // instead of 0.9996.
  EXPECT_FALSE(DatumRows::create("6378137 0.0033", kTerravixDefaultDecimals));
  EXPECT_FALSE(ProjectionRows::create(kPair, "27 0 0 500000 0", kEllipsoids,
                                      GridEllipsoid::FirstPair, kTerravixDefaultDecimals));
}

} // namespace
