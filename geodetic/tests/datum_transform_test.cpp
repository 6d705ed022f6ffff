/*
 * Compares the datum transformations with PROJ's cct tool, with a published example and with their
 * own inverses, then pins down the refused inputs and the writing of longitudes near -180. The
 * PROJ tests build one input text for all points, run the tool once per direction or output form,
 * and match its rows to the library's answers by index. The local Datum supplies both sides from
 * the same numbers, as the library's parameter text and as PROJ arguments, so the two cannot drift
 * apart. Without the tool those comparisons are skipped, while the other tests still run.
 */
#include "geodetic/datum_transform.h"
#include "geodetic/ecef.h"
#include "geodetic/point_texts.h"

#include "test_texts.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace geodetic;
using geodetic::testing::numbersOf;
using platform::text::formatGeneral;
using testsupport::numberLines;
using testsupport::runTool;

const std::string kCct = "/usr/bin/cct";
// Angle decimals come first, then height decimals. A step of 1e-13 degrees is about 1e-8 m on the
// ground and the height step is 1e-7 m, so rounding in the text stays well under the 1e-6 m
// tolerances.
constexpr OutputDecimals kFine{13, 7};
// Approximate length of one degree along a great circle. It only scales differences in degrees to
// metres, so its own inaccuracy hardly matters.
constexpr long double kMetresPerDegree = 111320;

// The fields stand in the order the library's datum text has them: a, f, scale, three rotations,
// three shifts. PROJ takes the same numbers by name, so the order matters only for the two text
// functions.
struct Datum {
  long double a, f, m, rx, ry, rz, dx, dy, dz;

  // The blank after each number, the last one included, lets two of these texts be joined directly
  // into an 18-number pair.
  std::string text() const {
    std::string t;
    for (long double v : {a, f, m, rx, ry, rz, dx, dy, dz})
      t += formatGeneral(v) + " ";
    return t;
  }
  // Leaves out a and f and starts with a blank, so that it can follow "X Y Z" directly and
  // complete the ten numbers HelmertTransform reads.
  std::string parameterText() const {
    std::string t;
    for (long double v : {m, rx, ry, rz, dx, dy, dz})
      t += " " + formatGeneral(v);
    return t;
  }
  // The same seven parameters as PROJ's Helmert step takes them.
  std::vector<std::string> projHelmert() const {
    // The coordinate frame convention fixes the sense of the rotations; under the position vector
    // convention their signs would be reversed. With +exact PROJ applies the full rotation matrix
    // instead of the small-angle approximation. PROJ reads the shifts in metres, the rotations in
    // arc seconds and the scale in parts per million.
    return {"+proj=helmert",
            "+convention=coordinate_frame",
            "+exact",
            "+x=" + formatGeneral(dx),
            "+y=" + formatGeneral(dy),
            "+z=" + formatGeneral(dz),
            "+rx=" + formatGeneral(rx),
            "+ry=" + formatGeneral(ry),
            "+rz=" + formatGeneral(rz),
            "+s=" + formatGeneral(m)};
  }
  std::vector<std::string> projEllipsoid() const {
    return {"+a=" + formatGeneral(a), "+f=" + formatGeneral(f)};
  }
};

// Its seven transformation numbers are zero, so its Helmert step changes nothing, and in a pair
// with it the other datum alone accounts for the shift.
const Datum kWgs84{6378137, 0.00335281066474748L, 0, 0, 0, 0, 0, 0, 0};
// Parameter sets of the size met in practice, and a few beyond.
const Datum kEd50Like{6378388, 1 / 297.0L, -1.2L, 0.81L, -0.24L, 0.37L, -87, -98, -121};
const Datum kBessel{6377397.155L, 1 / 299.1528128L, 2.423L, -0.3L, 1.12L, -2.9L, 582, 105, 414};
// A rotation of 120 arc seconds is about 5.8e-4 radians. The second-order part of such a rotation
// is near 1 m at the Earth's surface, so a small-angle shortcut would miss the 1e-6 m tolerance by
// far.
const Datum kLarge{6378249.145L, 1 / 293.465L, 40, 60, -45, 120, -300, 250, 800};

struct Geographic {
  long double lat, lon, h;
};

// The fixed seed repeats the points from run to run with the same standard library. Latitudes stop
// at 85 degrees, away from the poles, where longitude loses its meaning. The braces evaluate from
// left to right, so the three draws happen in the order latitude, longitude, height.
std::vector<Geographic> randomPoints(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180), h(-100, 3000);
  std::vector<Geographic> points;
  for (int i = 0; i < count; ++i)
    points.push_back({lat(random), lon(random), h(random)});
  return points;
}

// Joins argument lists. The left operand is taken by value, so it can be extended and returned
// without touching the caller's vector, such as a pipeline that is used for two runs.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HelmertTransform, AgreesWithProjInBothDirections) {
  std::mt19937 random(5);
  // The coordinates fill a cube and need not lie near the ellipsoid, since the Helmert step works
  // on X, Y and Z alone and involves no ellipsoid.
  std::uniform_real_distribution<double> coordinate(-6.4e6, 6.4e6);
  std::vector<std::array<long double, 3>> points;
  std::string input;
  for (int i = 0; i < 100; ++i) {
    points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    // The fourth column is the time coordinate that cct reads after X, Y and Z.
    input += formatGeneral(points.back()[0]) + " " + formatGeneral(points.back()[1]) + " " +
             formatGeneral(points.back()[2]) + " 0\n";
  }
  for (const Datum *datum : {&kEd50Like, &kBessel, &kLarge}) {
    // cct -d 9 +proj=helmert +convention=coordinate_frame +exact +x.. +s.. [-I]
    const auto forward =
        runTool(kCct, std::vector<std::string>{"-d", "9"} + datum->projHelmert(), input);
    if (!forward) HS_SKIP_MISSING("PROJ's cct is not installed");
    const auto inverse =
        runTool(kCct, std::vector<std::string>{"-d", "9", "-I"} + datum->projHelmert(), input);
    // Once the forward run has answered, the tool is known to be there, so a missing inverse
    // result is a failure and no reason to skip.
    ASSERT_TRUE(inverse);
    const auto forwardRows = numberLines(*forward), inverseRows = numberLines(*inverse);
    // The rows are matched to the points by index, so a missing or extra line has to stop the test
    // before the loop reads them.
    ASSERT_EQ(forwardRows.size(), points.size());
    ASSERT_EQ(inverseRows.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::string text = formatGeneral(points[i][0]) + " " + formatGeneral(points[i][1]) +
                               " " + formatGeneral(points[i][2]) + datum->parameterText();
      // "WGS" must match the forward run and "Local" the one with -I. Both take the same input
      // text, so the inverse is compared with PROJ directly and not merely as the undoing of the
      // forward step.
      const auto toWgs = numbersOf(HelmertTransform("WGS", text));
      const auto toLocal = numbersOf(HelmertTransform("Local", text));
      ASSERT_EQ(toWgs.size(), 3u);
      ASSERT_EQ(toLocal.size(), 3u);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(toWgs[k], forwardRows[i][k], 1e-6L) << "point " << i;
        EXPECT_NEAR(toLocal[k], inverseRows[i][k], 1e-6L) << "point " << i;
      }
    }
  }
}

TEST(HelmertTransform, PublishedCoordinateFrameExample) {
  // IOGP Guidance Note 7-2, WGS 72 to WGS 84 (coordinate frame rotation):
  // published 3657660.78, 255778.43, 5201387.75; the first is known to be
  // rounded up from .774. PROJ gives 3657660.774054 255778.430008
  // 5201387.749103 (echo "3657660.66 255768.55 5201382.11 0" | cct -d 6
  // +proj=helmert +convention=coordinate_frame +exact +z=4.5 +rz=-0.554
  // +s=0.219).
  const auto xyz = numbersOf(
      HelmertTransform("WGS", "3657660.66 255768.55 5201382.11 0.219 0 0 -0.554 0 0 4.5"));
  ASSERT_EQ(xyz.size(), 3u);
  // The looser 0.01 is needed for X only: 3657660.774 is 0.006 away from the published .78, which
  // a tolerance of 0.005 would refuse.
  EXPECT_NEAR(xyz[0], 3657660.78L, 0.01L);
  EXPECT_NEAR(xyz[1], 255778.43L, 0.005L);
  EXPECT_NEAR(xyz[2], 5201387.75L, 0.005L);
  EXPECT_NEAR(xyz[0], 3657660.774054L, 1e-6L);
  EXPECT_NEAR(xyz[1], 255778.430008L, 1e-6L);
  EXPECT_NEAR(xyz[2], 5201387.749103L, 1e-6L);
  // And back.
  const auto back = numbersOf(HelmertTransform(
      "Local", HelmertTransform("WGS", "3657660.66 255768.55 5201382.11 0.219 0 0 -0.554 0 0 4.5") +
                   " 0.219 0 0 -0.554 0 0 4.5"));
  ASSERT_EQ(back.size(), 3u);
  // The intermediate coordinates travel as text, so this also requires the general format to keep
  // about eight decimals of numbers in the millions.
  EXPECT_NEAR(back[0], 3657660.66L, 1e-8L);
  EXPECT_NEAR(back[1], 255768.55L, 1e-8L);
  EXPECT_NEAR(back[2], 5201382.11L, 1e-8L);
}

TEST(TransformDatum, AgreesWithAProjPipeline) {
  struct PairCase {
    const Datum *first, *second;
  };
  // The first pair has a zero transformation on its second side, the second pair on its first
  // side, and the third has both sides at work. An error in just one direction can therefore be
  // told from an error in their combination.
  const PairCase pairs[] = {{&kEd50Like, &kWgs84}, {&kWgs84, &kBessel}, {&kBessel, &kLarge}};
  const auto points = randomPoints(3, 80);
  std::string input;
  // cct takes longitude before latitude, the reverse of the library's point text, and the time
  // column at the end.
  for (const auto &p : points)
    input += formatGeneral(p.lon) + " " + formatGeneral(p.lat) + " " + formatGeneral(p.h) + " 0\n";
  for (const auto &pair : pairs) {
    const std::string pairText = pair.first->text() + pair.second->text();
    // cct -d 9|13 +proj=pipeline +step +proj=cart <datum 1> +step <helmert 1>
    //   +step +inv <helmert 2> [+step +inv +proj=cart <datum 2>]
    const auto pipeline = std::vector<std::string>{"+proj=pipeline", "+step", "+proj=cart"} +
                          pair.first->projEllipsoid() + std::vector<std::string>{"+step"} +
                          pair.first->projHelmert() + std::vector<std::string>{"+step", "+inv"} +
                          pair.second->projHelmert();
    // Degrees need 13 decimals for the micrometre.
    const auto toEcef = std::vector<std::string>{"-d", "9"} + pipeline;
    // The shared pipeline ends in datum 2's geocentric coordinates; the added inverse cart step
    // turns them into longitude, latitude and height on datum 2's own ellipsoid.
    const auto toGeographic = std::vector<std::string>{"-d", "13"} + pipeline +
                              std::vector<std::string>{"+step", "+inv", "+proj=cart"} +
                              pair.second->projEllipsoid();
    const auto xyzText = runTool(kCct, toEcef, input);
    if (!xyzText) HS_SKIP_MISSING("PROJ's cct is not installed");
    const auto blhText = runTool(kCct, toGeographic, input);
    ASSERT_TRUE(blhText);
    const auto xyzRows = numberLines(*xyzText), blhRows = numberLines(*blhText);
    ASSERT_EQ(xyzRows.size(), points.size());
    ASSERT_EQ(blhRows.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto &p = points[i];
      const std::string point = geodetic::testing::textOf({p.lat, p.lon, p.h});
      const auto xyz = numbersOf(TransformDatum("XYZ", point, pairText, kFine));
      const auto blh = numbersOf(TransformDatum("BLH", point, pairText, kFine));
      ASSERT_EQ(xyz.size(), 3u);
      ASSERT_EQ(blh.size(), 3u);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(xyz[k], xyzRows[i][k], 1e-6L) << "point " << i;
      const auto &ref = blhRows[i]; // longitude, latitude, height
      // The library answers latitude first and PROJ longitude first, hence blh[0] against ref[1].
      // A tolerance of 1e-6 m corresponds to about 9e-12 degrees.
      EXPECT_NEAR(blh[0] * kMetresPerDegree, ref[1] * kMetresPerDegree, 1e-6L) << "point " << i;
      // A degree of longitude shrinks with the cosine of the latitude, to about 9.7 km at 85
      // degrees. Both sides carry the same factor, so the tolerance stays a distance on the ground
      // at each latitude.
      EXPECT_NEAR(blh[1] * kMetresPerDegree * std::cos(ref[1] * 3.14159265358979L / 180),
                  ref[0] * kMetresPerDegree * std::cos(ref[1] * 3.14159265358979L / 180), 1e-6L)
          << "point " << i;
      EXPECT_NEAR(blh[2], ref[2], 1e-6L) << "point " << i;

      // The ECEF transformation carries datum 2's point back to datum 1.
      const std::string ecefOfSecond = TransformDatum("XYZ", point, pairText, kFine);
      const auto back = numbersOf(TransformDatumECEF("BLH", ecefOfSecond, pairText, kFine));
      ASSERT_EQ(back.size(), 3u);
      // 1e-11 degrees is about 1.1e-6 m, so the angles and the height are held to nearly the same
      // distance.
      EXPECT_NEAR(back[0], p.lat, 1e-11L) << "point " << i;
      EXPECT_NEAR(back[1], p.lon, 1e-11L) << "point " << i;
      EXPECT_NEAR(back[2], p.h, 1e-6L) << "point " << i;
      const auto backXyz = numbersOf(TransformDatumECEF("XYZ", ecefOfSecond, pairText, kFine));
      // The reference comes straight from the starting point on datum 1's ellipsoid and involves
      // no datum shift, so it checks the reverse transformation without relying on the forward
      // one.
      const auto firstXyz =
          numbersOf(GeodeticToECEF(p.lat, p.lon, p.h, pair.first->a, pair.first->f));
      ASSERT_EQ(backXyz.size(), 3u);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(backXyz[k], firstXyz[k], 1e-6L) << "point " << i;
    }
  }
}

// With two equal datums the forward Helmert step and the inverse one must cancel. The Bessel pair
// tests this with nonzero parameters, while in the WGS 84 pair both steps are the identity. The
// two named decimal settings differ in the height: 100.000 against 100.00.
TEST(TransformDatum, IdenticalDatumsReturnThePoint) {
  const std::string pair = kBessel.text() + kBessel.text();
  const std::string zeroPair = kWgs84.text() + kWgs84.text();
  EXPECT_EQ(TransformDatum("BLH", "41.5 29.25 100", zeroPair, kTerravixDefaultDecimals),
            "41.50000000\t29.25000000\t100.000");
  EXPECT_EQ(TransformDatum("BLH", "41.5 29.25 100", zeroPair, kSovranaDecimals),
            "41.50000000\t29.25000000\t100.00");
  EXPECT_EQ(TransformDatum("BLH", "-33.125\t-120.5\t-12.25", pair, kTerravixDefaultDecimals),
            "-33.12500000\t-120.50000000\t-12.250");
  // The texts are compared whole, so the zero transformation may not disturb even the last digit
  // written.
  EXPECT_EQ(TransformDatum("XYZ", "41.5 29.25 100", zeroPair, kFine),
            GeodeticToECEF(41.5, 29.25, 100, kWgs84.a, kWgs84.f));
  EXPECT_EQ(TransformDatumECEF("BLH", GeodeticToECEF(41.5, 29.25, 100, kBessel.a, kBessel.f), pair,
                               kTerravixDefaultDecimals),
            "41.50000000\t29.25000000\t100.000");
  // The pole lands on exactly pi/2: the empty text in the geodetic mode.
  EXPECT_EQ(TransformDatum("BLH", "90 0 0", zeroPair, kTerravixDefaultDecimals), "");
}

TEST(DatumTexts, MissingOrUnusableNumbersGiveZero) {
  const std::string pair = kEd50Like.text() + kWgs84.text();
  // The pair text ends in a blank, so the search starts one character before it and finds the
  // blank in front of the last number. Cutting there removes exactly that number.
  const std::string shortPair = pair.substr(0, pair.rfind(' ', pair.size() - 2));
  // Confirms that the cut left 17 numbers; otherwise the cases using this text could be refused
  // for some other reason.
  ASSERT_EQ(numbersOf(shortPair).size(), 17u);
  // This flattening is still below 1 and so inside the ellipsoid domain, unlike the f = 1 texts in
  // the table.
  const std::string degeneratePair = "6378137 0.9999999999 0 0 0 0 0 0 0 " + kWgs84.text();
  struct Case {
    const char *what;
    std::string result;
  };
  // The calls run while the table is being built. The expected answer is "0" throughout, so the
  // description is what identifies a failing case.
  const Case cases[] = {
      {"Helmert with nine numbers", HelmertTransform("WGS", "1 2 3 4 5 6 7 8 9")},
      {"Helmert with a word", HelmertTransform("Local", "1 2 3 4 5 6 x 8 9 10")},
      {"Helmert with nothing", HelmertTransform("WGS", "")},
      {"point of two numbers", TransformDatum("BLH", "41 29", pair, kFine)},
      {"empty point", TransformDatum("XYZ", "", pair, kFine)},
      {"pair of 17 numbers", TransformDatum("BLH", "41 29 0", shortPair, kFine)},
      {"empty pair", TransformDatum("XYZ", "41 29 0", "", kFine)},
      {"ECEF point of two numbers", TransformDatumECEF("BLH", "4000000 2000000", pair, kFine)},
      {"ECEF point of two numbers, XYZ", TransformDatumECEF("XYZ", "4000000 2000000", pair, kFine)},
      {"ECEF pair of 17 numbers", TransformDatumECEF("XYZ", "4e6 2e6 4e6", shortPair, kFine)},
      // A flattening close to 1 puts the pole far beyond the range of numbers.
      {"infinite ECEF", TransformDatum("XYZ", "90 0 0", degeneratePair, kFine)},
      {"infinite ECEF, BLH", TransformDatum("BLH", "90 0 0", degeneratePair, kFine)},
      {"latitude 1e300", TransformDatum("BLH", "1e300 29 0", pair, kFine)},
      {"latitude past -90", TransformDatum("XYZ", "-90.0001 29 0", pair, kFine)},
      {"ECEF: a = 0 in the first datum",
       TransformDatumECEF("BLH", "4e6 2e6 4e6", "0 0.003 0 0 0 0 0 0 0 " + kWgs84.text(), kFine)},
      {"ECEF: f = 1 in the second datum",
       TransformDatumECEF("XYZ", "4e6 2e6 4e6", kWgs84.text() + "6378137 1 0 0 0 0 0 0 0", kFine)},
      {"ECEF: f = 1, BLH",
       TransformDatumECEF("BLH", "4e6 2e6 4e6", "6378137 1 0 0 0 0 0 0 0 " + kWgs84.text(), kFine)},

  };
  for (const auto &c : cases)
    EXPECT_EQ(c.result, "0") << c.what;
}

} // namespace

namespace {

TEST(LongitudeTexts, AValueJustAboveMinus180IsWrittenAsTheMeridianOf180InEveryForm) {
  using geodetic::testing::textOf;
  const std::string zeroPair = kWgs84.text() + kWgs84.text();
  // 1 mm and 10 um south of the antimeridian on the equator, as ECEF.
  const long double y1mm = -1e-3L, y10um = -1e-5L;
  // At the equator 1 mm is about 9e-9 degrees, so the longitude is near -179.999999991: two
  // decimals round it to -180.00, written 180.00, but eight keep -179.99999999. For 10 um the
  // distance is about 9e-11 degrees, which vanishes at eight decimals. Likewise -179.996 becomes
  // 180.00 at two decimals, while -179.994 stays -179.99.
  struct Case {
    const char *what;
    std::string answer, expected;
  } cases[] = {
      {"ECEF, 2 decimals", ECEFToGeodetic(-kWgs84.a, y1mm, 0, kWgs84.a, kWgs84.f, {2, 0}),
       "0.00\t180.00\t0"},
      {"ECEF, 8 decimals", ECEFToGeodetic(-kWgs84.a, y10um, 0, kWgs84.a, kWgs84.f, {8, 3}),
       "0.00000000\t180.00000000\t0.000"},
      {"ECEF, 8 decimals, 1 mm", ECEFToGeodetic(-kWgs84.a, y1mm, 0, kWgs84.a, kWgs84.f, {8, 3}),
       "0.00000000\t-179.99999999\t0.000"},
      {"ECEF to datum 1",
       TransformDatumECEF("BLH", textOf({-kWgs84.a, y10um, 0}), zeroPair, {8, 3}),
       "0.00000000\t180.00000000\t0.000"},
      {"datum, 8 decimals", TransformDatum("BLH", "12.5 -179.999999999 0", zeroPair, {8, 3}),
       "12.50000000\t180.00000000\t0.000"},
      {"datum, 2 decimals", TransformDatum("BLH", "-30 -179.996 0", zeroPair, {2, 1}),
       "-30.00\t180.00\t0.0"},
      {"datum, 2 decimals, kept", TransformDatum("BLH", "-30 -179.994 0", zeroPair, {2, 1}),
       "-30.00\t-179.99\t0.0"},
      {"point text", geodeticText(GeodeticPoint{1, -179.9999999999L, 2}, {8, 3}),
       "1.00000000\t180.00000000\t2.000"},
      {"point text within bounds",
       geodeticText(GeodeticEstimate{{1, -179.9999999999L, 2}, 1e-12L, 1e-12L, 1e-9L}, {8, 3})
           .value_or("open"),
       "1.00000000\t180.00000000\t2.000"},
      {"pair text", geographicPairText(0, -179.99999999999957L), "0 180"},
      {"pair text, kept", geographicPairText(0, -179.999999999999L), "0 -179.999999999999"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.answer, c.expected) << c.what;
}

// Exactly the texts that read back as -180 lose their minus, in both
// formats and at every number of decimals: the number read back is the
// reference.
TEST(LongitudeTexts, OnlyATextThatReadsMinus180LosesItsMinus) {
  // The values surround -180 and also include near misses in spelling, such as -1800 and -18.
  // -180.4 becomes 180 without decimals but keeps its minus with one. In extended precision -180 -
  // 1e-16L shows only zeros at 15 decimals and a nonzero digit at 17, so the same value falls on
  // either side depending on the decimals.
  const long double values[] = {-180,       -180.4L,       -180.5L,       -179.5L,
                                -179.9999L, -180 - 1e-16L, -180 + 1e-16L, -180.0000001L,
                                -1800,      -18,           -0.18L,        180};
  for (long double v : values) {
    const auto expected = [](std::string plain) {
      return platform::text::parseNumber(plain) == -180 ? plain.substr(1) : plain;
    };
    for (int decimals : {0, 1, 2, 8, 15, 17, 20, 30}) {
      // The leading "x" shows that the writer looks only at what it has appended and leaves
      // earlier text in place.
      std::string text = "x";
      appendLongitudeFixed(text, v, decimals);
      EXPECT_EQ(text, "x" + expected(platform::text::formatFixed(v, decimals)))
          << double(v) << " " << decimals;
    }
    // The general format takes no number of decimals, so one check per value is enough; here the
    // text starts out empty.
    std::string text;
    appendLongitudeGeneral(text, v);
    EXPECT_EQ(text, expected(formatGeneral(v))) << double(v);
  }
}

} // namespace
