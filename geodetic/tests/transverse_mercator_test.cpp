/*
 * Checks the text-to-text conversions between geographic and grid coordinates against installed
 * reference programs, published values and their own inverses. A test writes numbers as text,
 * calls a conversion and reads the answer back with numbersOf, so reading, computing and writing
 * are covered together. A reference program gets all points of a projection in one run, and its
 * output rows are paired with the points by position. A refused input answers the single number 0,
 * so a count of two numbers tells a result from a refusal.
 */
#include "geodetic/datum_transform.h"
#include "geodetic/transverse_mercator.h"

#include "test_texts.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace geodetic;
using geodetic::testing::numbersOf;
using geodetic::testing::textOf;
using platform::text::formatGeneral;
using testsupport::numberLines;
using testsupport::runTool;

// Turns differences in degrees into metres on the ground, roughly, so that angles can be held to a
// tolerance in metres: 1 mm is about 9e-9 degrees.
constexpr long double kMetresPerDegree = 111320;
// Two ellipsoids, each as semi-major axis and flattening. The GridEllipsoid argument of a
// conversion selects the one to project on; kInternationalFirst holds the same two in the other
// order.
const std::string kWgs84Pair = "6378137 0.00335281066474748 6378388 0.00336700336700337";
const std::string kInternationalFirst = "6378388 0.00336700336700337 6378137 0.00335281066474748";
// Both halves name the same ellipsoid and seven zeros, so the datum step leaves a point where it
// is and a grid conversion can be compared with the bare projection.
const std::string kZeroDatums =
    "6378137 0.00335281066474748 0 0 0 0 0 0 0 6378137 0.00335281066474748 0 0 0 0 0 0 0";

// One projection in the notations of both sides: parameters() and ellipsoids() for the library,
// proj() for PROJ. All of them write numbers with formatGeneral, so both sides start from the same
// digits. ellipsoids() puts the projection's own ellipsoid first and WGS 84 second, which is why
// callers pass FirstPair. PROJ's +approx selects its series instead of its exact algorithm.
struct Projection {
  // Angles in degrees, false easting and northing in metres. parameters() relies on this order,
  // longitude before latitude.
  long double lon0, lat0, k0, fe, fn;
  long double a, f;

  std::string parameters() const { return textOf({lon0, lat0, k0, fe, fn}); }
  std::string ellipsoids() const { return textOf({a, f, 6378137, 0.00335281066474748L}); }
  std::vector<std::string> proj() const {
    return {"+proj=tmerc",
            "+approx",
            "+a=" + formatGeneral(a),
            "+f=" + formatGeneral(f),
            "+lon_0=" + formatGeneral(lon0),
            "+lat_0=" + formatGeneral(lat0),
            "+k=" + formatGeneral(k0),
            "+x_0=" + formatGeneral(fe),
            "+y_0=" + formatGeneral(fn)};
  }
};

// A UTM zone on WGS 84, a national grid with a reference latitude and a false
// northing, and a southern grid on another ellipsoid.
const Projection kProjections[] = {
    {27, 0, 0.9996L, 500000, 0, 6378137, 0.00335281066474748L},
    {-2, 49, 0.9996012717L, 400000, -100000, 6377563.396L, 1 / 299.3249646L},
    {-63, -35, 1, 200000, 10000000, 6378160, 1 / 298.25L},
};

// In degrees. The library's texts take the latitude first and cct takes the longitude first, so
// the two fields are written in a different order for each.
struct Point {
  long double lat, lon;
};

// Points within 3 degrees of the central meridian and 40 degrees of the
// reference latitude: the meridian arc series loses about a millimetre over
// more than 100 degrees of latitude.
std::vector<Point> randomPoints(unsigned seed, long double lon0, int count, long double lat0 = 0) {
  // The fixed seed repeats the same points on every run with a given standard library. The limits
  // keep latitudes within 80 degrees: a reference latitude of 49 gives 9 to 80 rather than 9 to
  // 89, and one of -35 gives -75 to 5.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(std::max(-80.0L, lat0 - 40),
                                             std::min(80.0L, lat0 + 40)),
      dlon(-3, 3);
  std::vector<Point> points;
  for (int i = 0; i < count; ++i)
    points.push_back({lat(random), lon0 + dlon(random)});
  return points;
}

// Joins argument lists. The first one is a copy that is extended and returned. Callers spell out
// the vector type on the left, since a bare braced list cannot be an operand of +.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Both directions are compared for every projection of the table. The inverse of either side
// starts from the grid points that cct printed, so a difference in the forward direction does not
// carry over into the inverse comparison.
TEST(GeographicToTM, AgreesWithProjWithinAMillimetre) {
  for (const auto &p : kProjections) {
    const auto points = randomPoints(17, p.lon0, 150, p.lat0);
    std::string input;
    // The two zeros are the height and time columns that cct reads after the coordinates.
    for (const auto &pt : points)
      input += textOf({pt.lon, pt.lat}) + " 0 0\n";
    // cct -d 6 +proj=tmerc +approx +a.. +f.. +lon_0.. +lat_0.. +k.. +x_0.. +y_0.. [-I]
    const auto forward =
        runTool("/usr/bin/cct", std::vector<std::string>{"-d", "6"} + p.proj(), input);
    if (!forward) HS_SKIP_MISSING("PROJ's cct is not installed");
    const auto rows = numberLines(*forward);
    // Rows and points share an index from here on; a missing or extra row would compare different
    // points.
    ASSERT_EQ(rows.size(), points.size());
    std::string gridInput;
    for (const auto &r : rows)
      gridInput += textOf({r[0], r[1]}) + " 0 0\n";
    // The inverse prints degrees, where 6 decimals would be steps of about 0.1 m. 13 decimals keep
    // the rounding of the text far below the millimetre tested.
    const auto inverse =
        runTool("/usr/bin/cct", std::vector<std::string>{"-d", "13", "-I"} + p.proj(), gridInput);
    // The forward run has already succeeded with this program, so no answer now is a failure and
    // not a reason to skip.
    ASSERT_TRUE(inverse);
    const auto inverseRows = numberLines(*inverse);
    ASSERT_EQ(inverseRows.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto en =
          numbersOf(GeographicToTM(textOf({points[i].lat, points[i].lon}), p.parameters(),
                                   p.ellipsoids(), GridEllipsoid::FirstPair));
      ASSERT_EQ(en.size(), 2u);
      EXPECT_NEAR(en[0], rows[i][0], 1e-3L) << "point " << i;
      EXPECT_NEAR(en[1], rows[i][1], 1e-3L) << "point " << i;

      const auto latLon = numbersOf(TMToGeographic(textOf({rows[i][0], rows[i][1]}), p.parameters(),
                                                   p.ellipsoids(), GridEllipsoid::FirstPair));
      ASSERT_EQ(latLon.size(), 2u);
      // A degree of longitude shrinks with the cosine of the latitude, to half its equatorial
      // length at 60 degrees. Without the factor the longitude would be held to a tighter limit
      // than 1 mm on the ground.
      const long double cosLat = std::cos(points[i].lat * 3.14159265358979L / 180);
      // The library answers latitude first and cct longitude first, hence the crossed indexes.
      EXPECT_NEAR(latLon[0] * kMetresPerDegree, inverseRows[i][1] * kMetresPerDegree, 1e-3L)
          << "point " << i;
      EXPECT_NEAR(latLon[1] * kMetresPerDegree * cosLat,
                  inverseRows[i][0] * kMetresPerDegree * cosLat, 1e-3L)
          << "point " << i;
    }
  }
}

// Measures the error of the series itself, which a comparison with another series would not show.
// Since the tool knows no false origin, the first projection is used: its reference latitude and
// false northing are 0, and only the false easting has to be added or removed. Unlike cct, this
// tool takes the latitude first.
TEST(GeographicToTM, AgreesWithTheExactProjectionWithinAMillimetre) {
  // GeographicLib's exact Transverse Mercator (no false origin, reference
  // latitude 0).
  const Projection utm = kProjections[0];
  const auto points = randomPoints(23, utm.lon0, 150);
  std::string input;
  for (const auto &pt : points)
    input += textOf({pt.lat, pt.lon}) + "\n";
  // TransverseMercatorProj -p 6 -e 6378137 0.00335281066474748 -l 27 -k 0.9996 [-r]
  const std::vector<std::string> args = {"-p", "6",  "-e", "6378137", "0.00335281066474748",
                                         "-l", "27", "-k", "0.9996"};
  const auto forward = runTool("/usr/bin/TransverseMercatorProj", args, input);
  if (!forward) HS_SKIP_MISSING("GeographicLib's TransverseMercatorProj is not installed");
  const auto rows = numberLines(*forward);
  ASSERT_EQ(rows.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto en =
        numbersOf(GeographicToTM(textOf({points[i].lat, points[i].lon}), utm.parameters(),
                                 utm.ellipsoids(), GridEllipsoid::FirstPair));
    ASSERT_EQ(en.size(), 2u);
    EXPECT_NEAR(en[0] - utm.fe, rows[i][0], 1e-3L) << "point " << i;
    EXPECT_NEAR(en[1] - utm.fn, rows[i][1], 1e-3L) << "point " << i;
    // The exact grid position goes in and the original point must come out, so the inverse is
    // judged without help from the library's own forward result. A projection with a false
    // northing would need it added to the second number too.
    const auto back =
        numbersOf(TMToGeographic(textOf({rows[i][0] + utm.fe, rows[i][1]}), utm.parameters(),
                                 utm.ellipsoids(), GridEllipsoid::FirstPair));
    ASSERT_EQ(back.size(), 2u);
    const long double cosLat = std::cos(points[i].lat * 3.14159265358979L / 180);
    // Compared with the generated point, not with a second run of the tool.
    EXPECT_NEAR(back[0] * kMetresPerDegree, points[i].lat * kMetresPerDegree, 1e-3L);
    EXPECT_NEAR(back[1] * kMetresPerDegree * cosLat, points[i].lon * kMetresPerDegree * cosLat,
                1e-3L);
  }
}

TEST(GeographicToTM, PublishedExamples) {
  // One point with its expected grid position. The tolerance follows the digits given: 0.01 m for
  // values printed to the centimetre, 0.0005 m for the one with four decimals. The second and
  // third cases share their input and differ by 6 mm in easting and 8 mm in northing, so only the
  // third can tell the two expected results apart.
  struct Case {
    const char *what;
    long double lat, lon;
    Projection projection;
    long double easting, northing, tolerance;
  };
  const Case cases[] = {
      // Snyder, Map Projections - A Working Manual, Clarke 1866 example.
      {"Snyder",
       40.5L,
       -73.5L,
       {-75, 0, 0.9996L, 0, 0, 6378206.4L, 1 / 294.9786982L},
       127106.47L,
       4484124.43L,
       0.01L},
      // IOGP Guidance Note 7-2, Transverse Mercator (British National Grid).
      {"IOGP",
       50.5L,
       0.5L,
       {-2, 49, 0.9996012717L, 400000, -100000, 6377563.396L, 1 / 299.3249646L},
       577274.99L,
       69740.50L,
       0.01L},
      // The same in PROJ's series: echo "0.5 50.5 0 0" | cct -d 4 +proj=tmerc
      // +approx +a=6377563.396 +rf=299.3249646 +lat_0=49 +lon_0=-2
      // +k=0.9996012717 +x_0=400000 +y_0=-100000
      {"PROJ",
       50.5L,
       0.5L,
       {-2, 49, 0.9996012717L, 400000, -100000, 6377563.396L, 1 / 299.3249646L},
       577274.9838L,
       69740.4923L,
       0.0005L},
  };
  for (const auto &c : cases) {
    const auto en = numbersOf(GeographicToTM(textOf({c.lat, c.lon}), c.projection.parameters(),
                                             c.projection.ellipsoids(), GridEllipsoid::FirstPair));
    ASSERT_EQ(en.size(), 2u) << c.what;
    EXPECT_NEAR(en[0], c.easting, c.tolerance) << c.what;
    EXPECT_NEAR(en[1], c.northing, c.tolerance) << c.what;
    const auto back =
        numbersOf(TMToGeographic(textOf({c.easting, c.northing}), c.projection.parameters(),
                                 c.projection.ellipsoids(), GridEllipsoid::FirstPair));
    ASSERT_EQ(back.size(), 2u) << c.what;
    // The inverse starts from rounded coordinates. A centimetre is about 1e-7 degrees, so this
    // limit leaves room for that rounding and still catches an error of some decimetres.
    EXPECT_NEAR(back[0], c.lat, 1e-6L) << c.what;
    EXPECT_NEAR(back[1], c.lon, 1e-6L) << c.what;
  }
}

TEST(GeographicToTM, FalseOriginAndQuadrants) {
  const std::string utm = "27 0 0.9996 500000 0";
  const auto project = [&](const std::string &point) {
    return GeographicToTM(point, utm, kWgs84Pair, GridEllipsoid::FirstPair);
  };
  // At the origin both offsets are zero and the answer is the false origin itself, with no stray
  // decimals in the text. The next check does the same for a reference latitude of 49, where the
  // meridian arc is counted from that latitude and not from the equator.
  EXPECT_EQ(project("0 27"), "500000 0");
  EXPECT_EQ(GeographicToTM("49 -2", "-2 49 0.9996012717 400000 -100000", kWgs84Pair,
                           GridEllipsoid::FirstPair),
            "400000 -100000");
  // On the central meridian: the easting is FE and the northing the scaled
  // meridian arc (10001965.729 m from equator to pole on WGS 84).
  const auto pole = numbersOf(project("90 27"));
  ASSERT_EQ(pole.size(), 2u);
  EXPECT_EQ(pole[0], 500000);
  // The scale applies to the arc: 0.9996 * 10001965.7293 is about 9997964.943.
  EXPECT_NEAR(pole[1], 0.9996L * 10001965.7293L, 0.002L);
  // West of the meridian below FE, south of the equator below FN.
  const auto southWest = numbersOf(project("-10 25"));
  ASSERT_EQ(southWest.size(), 2u);
  EXPECT_LT(southWest[0], 500000);
  EXPECT_LT(southWest[1], 0);
  const auto northEast = numbersOf(project("10 29"));
  ASSERT_EQ(northEast.size(), 2u);
  // 25 and 29 degrees lie 2 degrees either side of the central meridian, at latitudes of equal
  // size. The two answers must therefore mirror each other about the false easting and the
  // equator.
  EXPECT_NEAR(northEast[0] - 500000, 500000 - southWest[0], 1e-6L); // symmetric
  EXPECT_NEAR(northEast[1], -southWest[1], 1e-6L);
}

TEST(GridConversions, TakeTheLongitudeDifferenceTheShortWayAcrossTheAntimeridian) {
  // Central meridians near the antimeridian and points on both sides of it,
  // also written past +-180; TMToGeographic answers them in (-180, 180].
  struct Case {
    // Each pair is a longitude as written and the same meridian within (-180, 180]: -180.99 + 360
    // = 179.01, and 539.5 - 360 = 179.5. A longitude of 180 stays 180.
    long double lon0;
    std::vector<std::pair<long double, long double>> lonAndAnswer;
  };
  const Case cases[] = {
      {177, {{179.5L, 179.5L}, {-179.5L, -179.5L}, {180.5L, -179.5L}, {-180.99L, 179.01L}}},
      {180, {{179.5L, 179.5L}, {-179.5L, -179.5L}, {181, -179}, {-178, -178}, {180, 180}}},
      {-179,
       {{-179.5L, -179.5L}, {179.5L, 179.5L}, {178, 178}, {-538.5L, -178.5L}, {539.5L, 179.5L}}},
  };
  const long double lats[] = {-30, 12.5L, 60};
  for (const auto &c : cases) {
    const Projection p{c.lon0, 0, 0.9996L, 500000, 0, 6378137, 0.00335281066474748L};
    std::string input;
    // The order of these loops, longitudes outside and latitudes inside, must match the loops
    // below, where row counts through the output in the same order.
    for (const auto &[lon, answer] : c.lonAndAnswer)
      for (long double lat : lats)
        input += textOf({lon, lat}) + " 0 0\n";
    // cct -d 6 +proj=tmerc +approx ... takes the difference the short way too.
    const auto reference =
        runTool("/usr/bin/cct", std::vector<std::string>{"-d", "6"} + p.proj(), input);
    if (!reference) HS_SKIP_MISSING("PROJ's cct is not installed");
    const auto rows = numberLines(*reference);
    ASSERT_EQ(rows.size(), c.lonAndAnswer.size() * 3);
    std::size_t row = 0;
    for (const auto &[lon, answer] : c.lonAndAnswer)
      for (long double lat : lats) {
        const std::string what =
            formatGeneral(c.lon0) + ": " + formatGeneral(lat) + " " + formatGeneral(lon);
        const auto en = numbersOf(GeographicToTM(textOf({lat, lon}), p.parameters(), p.ellipsoids(),
                                                 GridEllipsoid::FirstPair));
        ASSERT_EQ(en.size(), 2u) << what;
        EXPECT_NEAR(en[0], rows[row][0], 1e-3L) << what;
        EXPECT_NEAR(en[1], rows[row][1], 1e-3L) << what;
        ++row;
        const auto back = numbersOf(TMToGeographic(textOf({en[0], en[1]}), p.parameters(),
                                                   p.ellipsoids(), GridEllipsoid::FirstPair));
        ASSERT_EQ(back.size(), 2u) << what;
        // The range is open at -180 and closed at 180, so the antimeridian has a single spelling.
        EXPECT_GT(back[1], -180) << what;
        EXPECT_LE(back[1], 180) << what;
        // Back within the series' own round trip (up to 2 mm at 3.5 degrees
        // from the central meridian), on the same side of the antimeridian
        // as the answer.
        long double east = back[1] - answer;
        // A result just across the antimeridian from the answer differs from it by almost a full
        // turn. For the answer 180 and a result of -179.99999999 the difference is -359.99999999,
        // and adding 360 leaves the true 1e-8 degrees, about 1 mm.
        if (east > 180) east -= 360;
        if (east < -180) east += 360;
        EXPECT_NEAR(back[0] * kMetresPerDegree, lat * kMetresPerDegree, 2e-3L) << what;
        EXPECT_NEAR(east * kMetresPerDegree * std::cos(lat * 3.14159265358979L / 180), 0, 2e-3L)
            << what;
        // An answer of 180 is left out: a point on the meridian itself may come back a hair to
        // either side, where the signs differ though the place is the same.
        if (std::fabs(answer) < 180) {
          EXPECT_EQ(back[1] > 0, answer > 0) << what;
        }
      }
  }
}

TEST(GridConversions, LongitudeTextsStayWithinTheRangeOnTheAntimeridian) {
  // Central meridian 180: a hair east of it the longitude is reduced to just
  // above -180, and its 15 digits (or the decimals of GridToGeographic)
  // round to the meridian, which the range (-180, 180] writes 180.
  const std::string atAntimeridian = "180 0 0.9996 500000 0";
  // The offsets are chosen around the rounding step. 1e-9 m is about 9e-15 degrees, far below the
  // last of 15 digits. 0.000445 m is about 4.0e-9 degrees, just under half of the eighth decimal,
  // so it still rounds to the meridian from both sides. 1 m is about 8.99e-6 degrees and survives
  // the rounding, so that answer keeps its negative sign.
  struct Case {
    const char *what;
    std::string answer, expected;
  } cases[] = {
      {"1e-9 m east",
       TMToGeographic("500000.000000001 0", atAntimeridian, kWgs84Pair, GridEllipsoid::FirstPair),
       "0 180"},
      {"1e-9 m west",
       TMToGeographic("499999.999999999 0", atAntimeridian, kWgs84Pair, GridEllipsoid::FirstPair),
       "0 180"},
      {"0.4 mm east at 8 decimals",
       GridToGeographic("500000.000445 0", kZeroDatums, atAntimeridian, kWgs84Pair,
                        GridEllipsoid::FirstPair, {8, 3}),
       "0 180"},
      {"0.4 mm west at 8 decimals",
       GridToGeographic("499999.999555 0", kZeroDatums, atAntimeridian, kWgs84Pair,
                        GridEllipsoid::FirstPair, {8, 3}),
       "0 180"},
      {"1 m east at 8 decimals",
       GridToGeographic("500001 0", kZeroDatums, atAntimeridian, kWgs84Pair,
                        GridEllipsoid::FirstPair, {8, 3}),
       "0 -179.99999101"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.answer, c.expected) << c.what;
}

TEST(GridConversions, ParametersAndPointsOutsideTheDomainGiveZero) {
  const std::string utm = "27 0 0.9996 500000 0";
  // The conversions run while the table is built, and the loop only compares their answers. A real
  // position consists of two numbers, so the lone 0 cannot be mistaken for one.
  struct Case {
    const char *what;
    std::string result;
  };
  // Each entry has a single number outside its range while the others would project. The pole of
  // this zone lies near a northing of 9997965, so -10002000 is about 4 km beyond it. The entry
  // with the negative flattening has a valid first pair and shows that the selected pair is the
  // one examined.
  const Case cases[] = {
      {"k0 = 0",
       TMToGeographic("500000 0", "27 0 0 500000 0", kWgs84Pair, GridEllipsoid::FirstPair)},
      {"negative k0",
       GeographicToTM("41 28", "27 0 -0.9996 500000 0", kWgs84Pair, GridEllipsoid::FirstPair)},
      {"a = 0", TMToGeographic("500000 0", utm, "0 0.00335281066474748 6378137 0.003",
                               GridEllipsoid::FirstPair)},
      {"f = 1, inverse",
       TMToGeographic("500000 0", utm, "6378137 1 6378137 0.003", GridEllipsoid::FirstPair)},
      {"f = 1, forward",
       GeographicToTM("41 28", utm, "6378137 1 6378137 0.003", GridEllipsoid::FirstPair)},
      {"f = 1.5, forward",
       GeographicToTM("41 28", utm, "6378137 1.5 6378137 0.003", GridEllipsoid::FirstPair)},
      {"negative f, second pair",
       GeographicToTM("41 28", utm, "6378137 0.003 6378137 -0.003", GridEllipsoid::SecondPair)},
      {"reference latitude past 90",
       GeographicToTM("41 28", "27 91 0.9996 500000 0", kWgs84Pair, GridEllipsoid::FirstPair)},
      {"latitude past 90", GeographicToTM("90.5 28", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"latitude 1e300", GeographicToTM("1e300 28", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"northing beyond the pole",
       TMToGeographic("500000 20000000", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"southing beyond the pole",
       TMToGeographic("500000 -10002000", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"grid: latitude 1e300",
       GeographicToGrid("1e300 28", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"grid: k0 = 0", GeographicToGrid("41 28", kZeroDatums, "27 0 0 500000 0", kWgs84Pair,
                                        GridEllipsoid::FirstPair)},
      {"geographic: northing beyond the pole",
       GridToGeographic("500000 20000000", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair,
                        kSovranaDecimals)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.result, "0") << c.what;
  // The last points inside: the pole and the reference latitude 90.
  EXPECT_NE(GeographicToTM("-90 28", utm, kWgs84Pair, GridEllipsoid::FirstPair), "0");
  // About 1 m short of the pole, so the limit on northings must not cut into the valid range.
  EXPECT_NE(TMToGeographic("500000 9997964", utm, kWgs84Pair, GridEllipsoid::FirstPair), "0");
}

TEST(TMToGeographic, ReturnsProjectedPointsBelowAMillimetre) {
  // The inverse series is not the exact inverse of the forward one: 3 degrees
  // from the central meridian they part by up to 0.7 mm.
  for (const auto &p : kProjections)
    for (const auto &pt : randomPoints(29, p.lon0, 40, p.lat0)) {
      // The grid text goes into the inverse as it was written, so the rounding of the written
      // digits counts towards the millimetre as well.
      const std::string grid = GeographicToTM(textOf({pt.lat, pt.lon}), p.parameters(),
                                              p.ellipsoids(), GridEllipsoid::FirstPair);
      const auto back =
          numbersOf(TMToGeographic(grid, p.parameters(), p.ellipsoids(), GridEllipsoid::FirstPair));
      ASSERT_EQ(back.size(), 2u);
      const long double cosLat = std::cos(pt.lat * 3.14159265358979L / 180);
      EXPECT_NEAR(back[0] * kMetresPerDegree, pt.lat * kMetresPerDegree, 1e-3L) << grid;
      EXPECT_NEAR(back[1] * kMetresPerDegree * cosLat, pt.lon * kMetresPerDegree * cosLat, 1e-3L)
          << grid;
    }
}

TEST(GridConversions, ProjectOnTheEllipsoidEachProgramNames) {
  const std::string utm = "27 0 0.9996 500000 0";
  // Sovrana puts WGS 84 first and projects on the second pair; Terravix
  // projects on the first.
  EXPECT_EQ(GeographicToTM("41 28", utm, kWgs84Pair, GridEllipsoid::SecondPair),
            GeographicToTM("41 28", utm, kInternationalFirst, GridEllipsoid::FirstPair));
  // The equality above would also hold if the ellipsoid had no influence at all; this inequality
  // rules that out.
  EXPECT_NE(GeographicToTM("41 28", utm, kWgs84Pair, GridEllipsoid::SecondPair),
            GeographicToTM("41 28", utm, kWgs84Pair, GridEllipsoid::FirstPair));
  // Sovrana's grid conversion goes through the second pair too.
  const auto sovrana =
      numbersOf(GeographicToGrid("41 28", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::SecondPair));
  const auto international =
      numbersOf(GeographicToTM("41 28", utm, kInternationalFirst, GridEllipsoid::FirstPair));
  ASSERT_EQ(sovrana.size(), 2u);
  ASSERT_EQ(international.size(), 2u);
  // Compared as numbers within a micrometre, because the route through the datum step may round
  // the last digits differently from the direct projection.
  EXPECT_NEAR(sovrana[0], international[0], 1e-6L);
  EXPECT_NEAR(sovrana[1], international[1], 1e-6L);
}

// With equal datums the grid conversion must give what the direct projection gives, which shows
// that no rounded latitude or longitude is handed from one step to the next.
TEST(GeographicToGrid, CarriesFullPrecisionIntoTheProjection) {
  const std::string utm = "27 0 0.9996 500000 0";
  const std::string point = "41.0123456789 28.9876543210";
  const auto grid =
      numbersOf(GeographicToGrid(point, kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair));
  const auto direct = numbersOf(GeographicToTM(point, utm, kWgs84Pair, GridEllipsoid::FirstPair));
  // The latitude and longitude rounded to 3 decimals would land tens of
  // metres away.
  const auto rounded =
      numbersOf(GeographicToTM("41.012 28.988", utm, kWgs84Pair, GridEllipsoid::FirstPair));
  ASSERT_EQ(grid.size(), 2u);
  ASSERT_EQ(direct.size(), 2u);
  EXPECT_NEAR(grid[0], direct[0], 1e-6L);
  EXPECT_NEAR(grid[1], direct[1], 1e-6L);
  // Shows that the check above can fail. The shortened point is about 0.00035 degrees off in each
  // angle, some 38 m north-south and 29 m east-west, well over the 10 m asked for.
  EXPECT_GT(std::hypot(grid[0] - rounded[0], grid[1] - rounded[1]), 10);
}

// Covers the datum change and the projection in one call. The seven numbers after the first
// ellipsoid run scale, three rotations, three shifts, as the arguments given to PROJ show: -1.2 is
// +s, 0.81 is +rx and -87 is +x. The second half is the target with zero parameters. PROJ reads
// the scale in parts per million and the rotations in arc seconds.
TEST(GeographicToGrid, AgreesWithAProjPipeline) {
  // ED50-like datum 1 to WGS 84, projected on WGS 84 (Terravix's first pair).
  const std::string pair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                           "6378137 0.00335281066474748 0 0 0 0 0 0 0";
  const std::string utm = "27 0 0.9996 500000 0";
  // The points lie around the zone's central meridian of 27, and the input gives them a height of
  // 0.
  const auto points = randomPoints(31, 27, 40);
  std::string input;
  for (const auto &pt : points)
    input += textOf({pt.lon, pt.lat}) + " 0 0\n";
  // cct -d 6 +proj=pipeline +step +proj=cart +a=6378388 +f=0.00336700336700337
  //   +step +proj=helmert +convention=coordinate_frame +exact +x=-87 +y=-98
  //   +z=-121 +rx=0.81 +ry=-0.24 +rz=0.37 +s=-1.2 +step +inv +proj=cart
  //   +a=6378137 +f=0.00335281066474748 +step +proj=tmerc +approx ...
  const auto output = runTool("/usr/bin/cct",
                              {"-d",
                               "6",
                               "+proj=pipeline",
                               "+step",
                               "+proj=cart",
                               "+a=6378388",
                               "+f=0.00336700336700337",
                               "+step",
                               "+proj=helmert",
                               "+convention=coordinate_frame",
                               "+exact",
                               "+x=-87",
                               "+y=-98",
                               "+z=-121",
                               "+rx=0.81",
                               "+ry=-0.24",
                               "+rz=0.37",
                               "+s=-1.2",
                               "+step",
                               "+inv",
                               "+proj=cart",
                               "+a=6378137",
                               "+f=0.00335281066474748",
                               "+step",
                               "+proj=tmerc",
                               "+approx",
                               "+a=6378137",
                               "+f=0.00335281066474748",
                               "+lon_0=27",
                               "+k=0.9996",
                               "+x_0=500000"},
                              input);
  if (!output) HS_SKIP_MISSING("PROJ's cct is not installed");
  const auto rows = numberLines(*output);
  ASSERT_EQ(rows.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto en = numbersOf(GeographicToGrid(textOf({points[i].lat, points[i].lon}), pair, utm,
                                               kWgs84Pair, GridEllipsoid::FirstPair));
    ASSERT_EQ(en.size(), 2u);
    // Only the first two columns are compared: the height that the datum change gives a point has
    // no counterpart in a grid text.
    EXPECT_NEAR(en[0], rows[i][0], 1e-3L) << "point " << i;
    EXPECT_NEAR(en[1], rows[i][1], 1e-3L) << "point " << i;
  }
}

TEST(GridToGeographic, InvertsGeographicToGridWithTheSwappedPair) {
  const std::string forwardPair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                                  "6378137 0.00335281066474748 0 0 0 0 0 0 0";
  // The same two halves exchanged: source and target swap places, and each datum keeps its own
  // parameters with their signs. The zone and its ellipsoid stay the same in both directions.
  const std::string backwardPair = "6378137 0.00335281066474748 0 0 0 0 0 0 0 "
                                   "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121";
  const std::string utm = "27 0 0.9996 500000 0";
  for (const auto &pt : randomPoints(37, 27, 20)) {
    const std::string grid = GeographicToGrid(textOf({pt.lat, pt.lon}), forwardPair, utm,
                                              kWgs84Pair, GridEllipsoid::FirstPair);
    // Twelve decimals keep the rounding of the answer out of the comparison, whose limit of 1e-7
    // degrees is about 11 mm.
    const auto back = numbersOf(GridToGeographic(grid, backwardPair, utm, kWgs84Pair,
                                                 GridEllipsoid::FirstPair, OutputDecimals{12, 3}));
    ASSERT_EQ(back.size(), 2u) << grid;
    // The grid has no height: the ellipsoidal height that datum 2 gives the
    // point (about 170 m here) is dropped on the way back, which moves it by
    // a few millimetres; a wrong ellipsoid or direction would move it metres.
    EXPECT_NEAR(back[0], pt.lat, 1e-7L) << grid;
    EXPECT_NEAR(back[1], pt.lon, 1e-7L) << grid;
  }
  // The answer carries the angle decimals of the program.
  EXPECT_EQ(
      GridToGeographic("500000 0", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair, {3, 3}),
      "0 27");
  const auto three = GridToGeographic("512345.678 4543210.987", kZeroDatums, utm, kWgs84Pair,
                                      GridEllipsoid::FirstPair, {3, 3});
  const auto numbers = numbersOf(three);
  ASSERT_EQ(numbers.size(), 2u);
  // A latitude with at most three decimals becomes whole when multiplied by 1000: 41.035 gives
  // 41035, while 41.0351 would give 41035.1 and differ from its rounded value.
  EXPECT_EQ(numbers[0] * 1000, std::round(numbers[0] * 1000)) << three;
}

TEST(GridConversions, MissingNumbersGiveZero) {
  const std::string utm = "27 0 0.9996 500000 0";
  // As in the domain test, the answers are computed while the table is built and then compared
  // with the single 0.
  struct Case {
    const char *what;
    std::string result;
  };
  // The texts here hold fewer numbers than the conversion reads, except in the entry for the pole.
  // That one has all its numbers and records a difference between the conversions: with a datum
  // step the pole answers 0, although GeographicToTM projects it.
  const Case cases[] = {
      {"point of one number", GeographicToTM("41", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"grid point of one number",
       TMToGeographic("500000", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"four TM parameters",
       GeographicToTM("41 28", "27 0 0.9996 500000", kWgs84Pair, GridEllipsoid::FirstPair)},
      {"one ellipsoid number",
       TMToGeographic("500000 0", utm, "6378137", GridEllipsoid::FirstPair)},
      {"no second pair",
       GeographicToTM("41 28", utm, "6378137 0.00335281066474748", GridEllipsoid::SecondPair)},
      {"grid: point of one number",
       GeographicToGrid("41", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"grid: empty pair",
       GeographicToGrid("41 28", "", utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"grid: the pole",
       GeographicToGrid("90 28", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair)},
      {"geographic: point of one number",
       GridToGeographic("500000", kZeroDatums, utm, kWgs84Pair, GridEllipsoid::FirstPair,
                        kSovranaDecimals)},
      {"geographic: no TM parameters",
       GridToGeographic("500000 0", kZeroDatums, "", kWgs84Pair, GridEllipsoid::FirstPair,
                        kSovranaDecimals)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.result, "0") << c.what;
}

TEST(GeographicToTM, ALongitudeOfManyTurnsProjectsAsTheSameMeridianWrittenWithinTheRange) {
  // Next to a longitude of 10^30 degrees the central meridian is below the
  // last written digit: the longitude is reduced before it is subtracted.
  // 1e30 reads as a multiple of 2^36 that is 312 degrees past whole turns,
  // the double nearest 10^30 one 16 degrees past.
  const struct {
    // The same meridian written far out and within one turn. The negative case follows from the
    // first: 312 degrees past whole turns becomes -312, and -312 + 360 = 48.
    const char *far, *near;
  } cases[] = {{"41 1e30", "41 312"},
               {"41 1000000000000000019884624838656", "41 16"},
               {"-41 -1e30", "-41 48"}};
  // Near 10^30 neighbouring long doubles of 64 bits lie 2^36 apart, so subtracting 27 or 180 first
  // would change nothing and every central meridian would give the same difference. With the
  // longitude 312 the three differences are -75, 129 and 132 degrees, taken the short way, so a
  // central meridian lost in the subtraction would show.
  for (const char *centralMeridian : {"27", "-177", "180"}) {
    const std::string parameters = std::string(centralMeridian) + " 0 0.9996 500000 0";
    for (const auto &c : cases)
      EXPECT_EQ(GeographicToTM(c.far, parameters, kWgs84Pair, GridEllipsoid::FirstPair),
                GeographicToTM(c.near, parameters, kWgs84Pair, GridEllipsoid::FirstPair))
          << c.far << " about " << centralMeridian;
  }
}

TEST(TMToGeographic, ACentralMeridianOfManyTurnsGivesTheLongitudesOfTheSameMeridianWithinTheRange) {
  // 1e30 reads as a multiple of 2^36 that is 312 degrees past whole turns:
  // the same meridian as 312 and as -48, about which a point 100 km east lies
  // near -46.8 degrees.
  for (const char *point : {"600000 4500000", "400000 -3000000", "500000 0"}) {
    // Here the large number is the central meridian, which is added to the computed difference.
    // Without reducing it first, that difference would vanish in the sum.
    const std::string far =
        TMToGeographic(point, "1e30 0 0.9996 500000 0", kWgs84Pair, GridEllipsoid::FirstPair);
    EXPECT_EQ(far,
              TMToGeographic(point, "312 0 0.9996 500000 0", kWgs84Pair, GridEllipsoid::FirstPair))
        << point;
    // The spelling -48 is compared as numbers, not as text, within 1e-12 degrees or about 0.1
    // micrometre, which leaves room for a different rounding of the last digits.
    const auto within = numbersOf(
        TMToGeographic(point, "-48 0 0.9996 500000 0", kWgs84Pair, GridEllipsoid::FirstPair));
    const auto farNumbers = numbersOf(far);
    // The text comparison above would also pass if both conversions refused their input and
    // answered 0; requiring two numbers excludes that.
    ASSERT_EQ(farNumbers.size(), 2u) << far;
    EXPECT_NEAR(farNumbers[0], within[0], 1e-12) << point;
    EXPECT_NEAR(farNumbers[1], within[1], 1e-12) << point;
  }
}

} // namespace
