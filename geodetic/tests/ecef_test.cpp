#include "geodetic/ecef.h"

#include "test_texts.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using geodetic::ECEFToGeodetic;
using geodetic::GeodeticToECEF;
using geodetic::OutputDecimals;
using geodetic::testing::numbersOf;
using geodetic::testing::textOf;

constexpr long double kWgs84A = 6378137;
constexpr long double kWgs84F = 1 / 298.257223563L;
constexpr long double kWgs84B = kWgs84A * (1 - kWgs84F);
// Enough decimals to compare at the micrometre level.
constexpr OutputDecimals kFine{13, 7};
constexpr long double kMetresPerDegree = 111320;

struct Geodetic {
  long double lat, lon, h;
};

std::vector<Geodetic> randomPoints(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), h(-500, 20000);
  std::vector<Geodetic> points;
  for (int i = 0; i < count; ++i)
    points.push_back({lat(random), lon(random), h(random)});
  return points;
}

// GeographicLib's CartConvert on WGS 84 at 9 decimals, geodetic to ECEF or
// (`back`) ECEF to geodetic, one point a line; none when it did not run.
std::optional<std::string> cartConvert(const std::string &input, bool back = false) {
  std::vector<std::string> arguments = {"-p", "9", "-e", "6378137", "1/298.257223563"};
  if (back) arguments.insert(arguments.begin(), "-r");
  return testsupport::runTool("/usr/bin/CartConvert", arguments, input);
}

std::string inputOf(const std::vector<Geodetic> &points) {
  std::string input;
  for (const auto &p : points)
    input += textOf({p.lat, p.lon, p.h}) + "\n";
  return input;
}

// One of CartConvert's ECEF points read back to latitude, longitude and
// height, by us and by CartConvert.
struct ReadBack {
  std::vector<long double> ours, reference;
};

// The readings back of CartConvert's ECEF points of `points`, in their
// order; none when CartConvert is not installed.
std::optional<std::vector<ReadBack>> readBack(const std::vector<Geodetic> &points) {
  const auto xyzText = cartConvert(inputOf(points));
  if (!xyzText) return std::nullopt;
  const auto geoText = cartConvert(*xyzText, true);
  EXPECT_TRUE(geoText) << "CartConvert -r did not run";
  const auto xyzRows = testsupport::numberLines(*xyzText);
  const auto geoRows = testsupport::numberLines(geoText ? *geoText : std::string());
  EXPECT_EQ(xyzRows.size(), points.size());
  EXPECT_EQ(geoRows.size(), points.size());
  std::vector<ReadBack> readings;
  for (std::size_t i = 0; i < std::min(xyzRows.size(), geoRows.size()); ++i) {
    const auto &x = xyzRows[i];
    if (x.size() != 3) break; // counted short below
    readings.push_back(
        {numbersOf(ECEFToGeodetic(x[0], x[1], x[2], kWgs84A, kWgs84F, kFine)), geoRows[i]});
  }
  return readings;
}

TEST(GeodeticToECEF, AgreesWithCartConvert) {
  const auto points = randomPoints(7, 200);
  const auto output = cartConvert(inputOf(points));
  if (!output) HS_SKIP_MISSING("GeographicLib's CartConvert is not installed");
  const auto rows = testsupport::numberLines(*output);
  ASSERT_EQ(rows.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto &p = points[i];
    const auto xyz = numbersOf(GeodeticToECEF(p.lat, p.lon, p.h, kWgs84A, kWgs84F));
    ASSERT_EQ(xyz.size(), 3u);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(xyz[k], rows[i][k], 1e-6L) << "point " << i << " coordinate " << k;
  }
}

TEST(ECEFToGeodetic, AgreesWithCartConvert) {
  // ECEF points of random geodetic points (from the reference itself).
  const auto points = randomPoints(11, 200);
  const auto readings = readBack(points);
  if (!readings) HS_SKIP_MISSING("GeographicLib's CartConvert is not installed");
  ASSERT_EQ(readings->size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto &[blh, ref] = (*readings)[i];
    ASSERT_EQ(blh.size(), 3u) << "point " << i;
    EXPECT_NEAR(blh[0] * kMetresPerDegree, ref[0] * kMetresPerDegree, 1e-6L) << "point " << i;
    const long double cosLat = std::cos(ref[0] * 3.14159265358979L / 180);
    EXPECT_NEAR(blh[1] * kMetresPerDegree * cosLat, ref[1] * kMetresPerDegree * cosLat, 1e-6L)
        << "point " << i;
    EXPECT_NEAR(blh[2], ref[2], 1e-6L) << "point " << i;
  }
}

TEST(ECEFToGeodetic, HeightNearThePolesAgreesWithCartConvertToAMicrometre) {
  // Within a degree of the poles, down to about a metre from the axis, from
  // below the surface to beyond the geostationary orbit.
  std::vector<Geodetic> points;
  int k = 0;
  for (long double lat : {89.0L, 89.5L, 89.9L, 89.99L, 89.999L, 89.9999L, 89.99999L})
    for (long double h : {-500.0L, 0.0L, 1234.5678L, 250000.0L, 4.0e7L})
      for (long double sign : {1.0L, -1.0L})
        points.push_back({sign * lat, -170 + 37.5L * (k++ % 10), h});
  const auto readings = readBack(points);
  if (!readings) HS_SKIP_MISSING("GeographicLib's CartConvert is not installed");
  ASSERT_EQ(readings->size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto &[blh, ref] = (*readings)[i];
    ASSERT_EQ(blh.size(), 3u) << "point " << i;
    // Metres along the meridian and the parallel at the point's distance.
    const long double radius = kWgs84A + ref[2];
    const long double perRadian = radius, cosLat = std::cos(ref[0] * 3.14159265358979L / 180);
    EXPECT_NEAR(blh[0] / 180 * 3.14159265358979L * perRadian,
                ref[0] / 180 * 3.14159265358979L * perRadian, 1e-6L)
        << "point " << i;
    EXPECT_NEAR(blh[1] / 180 * 3.14159265358979L * perRadian * cosLat,
                ref[1] / 180 * 3.14159265358979L * perRadian * cosLat, 1e-6L)
        << "point " << i;
    EXPECT_NEAR(blh[2], ref[2], 1e-6L) << "point " << i << " at latitude " << (double)ref[0];
  }
}

TEST(GeodeticECEF, PublishedGeocentricExample) {
  // IOGP Guidance Note 7-2, geographic/geocentric conversion on WGS 84:
  // 53 48 33.820 N, 2 07 46.380 E, 73.0 m <-> 3771793.968, 140253.342,
  // 5124304.349 m.
  const long double lat = 53 + 48 / 60.0L + 33.820L / 3600;
  const long double lon = 2 + 7 / 60.0L + 46.380L / 3600;
  const auto xyz = numbersOf(GeodeticToECEF(lat, lon, 73.0L, kWgs84A, kWgs84F));
  ASSERT_EQ(xyz.size(), 3u);
  EXPECT_NEAR(xyz[0], 3771793.968L, 0.0005L);
  EXPECT_NEAR(xyz[1], 140253.342L, 0.0005L);
  EXPECT_NEAR(xyz[2], 5124304.349L, 0.0005L);
  const auto blh = numbersOf(ECEFToGeodetic(3771793.968L, 140253.342L, 5124304.349L, kWgs84A,
                                            kWgs84F, geodetic::kTerravixDefaultDecimals));
  ASSERT_EQ(blh.size(), 3u);
  EXPECT_NEAR(blh[0], lat, 1e-8L);
  EXPECT_NEAR(blh[1], lon, 1e-8L);
  EXPECT_NEAR(blh[2], 73.0L, 0.001L);
}

TEST(GeodeticECEF, TextsAndEdgeCases) {
  struct Case {
    long double x, y, z;
    OutputDecimals decimals;
    const char *text;
  };
  const Case cases[] = {
      // Sovrana's and Terravix's default decimals.
      {6378137, 0, 0, geodetic::kSovranaDecimals, "0.00000000\t0.00000000\t0.00"},
      {6378137, 0, 0, geodetic::kTerravixDefaultDecimals, "0.00000000\t0.00000000\t0.000"},
      {6378237.5, 0, 0, {3, 1}, "0.000\t0.000\t100.5"},
      // Longitude over the whole circle.
      {-6378137, 0, 0, {2, 0}, "0.00\t180.00\t0"},
      {0, -6378137, 0, {2, 0}, "0.00\t-90.00\t0"},
      {0, 6378137, 0, {2, 0}, "0.00\t90.00\t0"},
      // On the polar axis: latitude +-90 and height |Z| - b, no division by
      // zero; the longitude of x = 0 is +90.
      {0, 0, kWgs84B + 100, {8, 3}, "90.00000000\t90.00000000\t100.000"},
      {0, 0, -(kWgs84B + 100), {8, 3}, "-90.00000000\t90.00000000\t100.000"},
      {0, 0, 0, {8, 3}, "90.00000000\t90.00000000\t-6356752.314"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ECEFToGeodetic(c.x, c.y, c.z, kWgs84A, kWgs84F, c.decimals), c.text)
        << static_cast<double>(c.x) << " " << static_cast<double>(c.y) << " "
        << static_cast<double>(c.z);

  EXPECT_EQ(GeodeticToECEF(0, 0, 0, 6378137, 0.0033528106647474L), "6378137\t0\t0");
}

TEST(GeodeticECEF, NumbersOutsideTheDomainGiveTheFailureText) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Case {
    const char *what;
    std::string result, expected;
  };
  const Case cases[] = {
      {"latitude past 90", GeodeticToECEF(90.5L, 0, 0, kWgs84A, kWgs84F), "0"},
      {"latitude 1e300", GeodeticToECEF(1e300L, 0, 0, kWgs84A, kWgs84F), "0"},
      {"NaN longitude", GeodeticToECEF(10, nan, 0, kWgs84A, kWgs84F), "0"},
      {"infinite height", GeodeticToECEF(10, 20, inf, kWgs84A, kWgs84F), "0"},
      {"a = 0", GeodeticToECEF(10, 20, 0, 0, kWgs84F), "0"},
      {"f = 1", GeodeticToECEF(10, 20, 0, kWgs84A, 1), "0"},
      {"negative f", GeodeticToECEF(10, 20, 0, kWgs84A, -0.01L), "0"},
      {"ECEF: a = 0", ECEFToGeodetic(4e6L, 1e6L, 4e6L, 0, kWgs84F, kFine), ""},
      {"ECEF: negative a", ECEFToGeodetic(4e6L, 1e6L, 4e6L, -6378137, kWgs84F, kFine), ""},
      {"ECEF: f = 1", ECEFToGeodetic(4e6L, 1e6L, 4e6L, kWgs84A, 1, kFine), ""},
      {"ECEF: f = 2", ECEFToGeodetic(4e6L, 1e6L, 4e6L, kWgs84A, 2, kFine), ""},
      {"ECEF: NaN X", ECEFToGeodetic(nan, 1e6L, 4e6L, kWgs84A, kWgs84F, kFine), ""},
      {"ECEF: infinite Z", ECEFToGeodetic(4e6L, 1e6L, inf, kWgs84A, kWgs84F, kFine), ""},
      // Inside the domain, next to its edges, where the steps lose every
      // number: no "NAN" or "INF" text.
      {"ECEF: f a hair below 1", ECEFToGeodetic(4e6L, 1e6L, 4e6L, kWgs84A, 1 - 1e-19L, kFine), ""},
      {"ECEF: an axis of 1e300 round an Earth-sized point",
       ECEFToGeodetic(4e6L, 1e6L, 4e6L, 1e300L, 0, kFine), ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(GeodeticECEF, RoundTripKeepsEveryQuadrant) {
  for (long double lon :
       {0.0L, 45.0L, 90.0L, 120.0L, 179.5L, 180.0L, -45.0L, -90.0L, -120.0L, -179.5L})
    for (long double lat : {-89.0L, -45.5L, 0.0L, 30.25L, 89.9L}) {
      const auto xyz = numbersOf(GeodeticToECEF(lat, lon, 123.456L, kWgs84A, kWgs84F));
      ASSERT_EQ(xyz.size(), 3u);
      const std::string text = ECEFToGeodetic(xyz[0], xyz[1], xyz[2], kWgs84A, kWgs84F,
                                              geodetic::kTerravixDefaultDecimals);
      const auto blh = numbersOf(text);
      ASSERT_EQ(blh.size(), 3u) << text;
      EXPECT_NEAR(blh[0], lat, 5e-9L) << text;
      EXPECT_NEAR(blh[1], lon, 5e-9L) << text;
      EXPECT_NEAR(blh[2], 123.456L, 5e-4L) << text;
    }
}

TEST(ECEFToGeodetic, ALatitudeOfExactlyHalfPiGivesTheEmptyText) {
  // The north pole as GeodeticToECEF writes it: x is a tiny rounding rest,
  // and the latitude step lands exactly on pi/2 of the library's pi.
  const auto xyz = numbersOf(GeodeticToECEF(90, 0, 0, kWgs84A, kWgs84F));
  ASSERT_EQ(xyz.size(), 3u);
  ASSERT_GT(xyz[0], 0);
  EXPECT_EQ(ECEFToGeodetic(xyz[0], xyz[1], xyz[2], kWgs84A, kWgs84F, kFine), "");
}

} // namespace
