// The double-arithmetic estimates against the exact extended computation:
// every estimate lies well within its bound, and every text decided from an
// estimate is byte for byte the text of the exact result.
#include "geodetic/datum_pair.h"
#include "geodetic/datum_transform.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/point_reading.h"
#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace geodetic;

const char *const kPairs[] = {
    // ED50-like to a slightly shifted WGS 84, as in the benchmarks.
    "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
    "6378137 0.00335281066474748 0.3 -0.1 0.2 0.05 1.5 -2.5 3.5",
    // Bessel with large shifts and rotations, to WGS 84.
    "6377397.155 0.00334277318217481 8.3 -4.99 -1.5 12.8 598.1 73.7 418.2 "
    "6378137 0.00335281066474748 0 0 0 0 0 0 0",
    // Identical datums of zero parameters.
    "6378137 0.00335281066474748 0 0 0 0 0 0 0 6378137 0.00335281066474748 0 0 0 0 0 0 0",
};

struct Sample {
  GeodeticPoint point;
  OutputDecimals decimals;
};

// Points over the whole globe and in the corners of the iteration: near the
// poles and the equator, across the antimeridian, from below the surface to
// far beyond it.
Sample sample(std::mt19937_64 &random) {
  std::uniform_int_distribution<int> kind(0, 5), decimals(0, 10);
  std::uniform_real_distribution<double> unit(0, 1);
  double lat = 180 * unit(random) - 90, lon = 360 * unit(random) - 180;
  double h = 2500 * unit(random) - 50;
  switch (kind(random)) {
  case 0:
    lat = (unit(random) < 0.5 ? -1 : 1) * (90 - std::pow(10, -7 * unit(random)));
    break;
  case 1:
    lat = (unit(random) - 0.5) * std::pow(10, -12 * unit(random));
    break;
  case 2:
    lon = (unit(random) < 0.5 ? -1 : 1) * (180 - std::pow(10, -9 * unit(random)));
    break;
  case 3:
    h = std::pow(10, 7.6 * unit(random)) - 500;
    break;
  default:
    break;
  }
  const int angle = decimals(random) < 6 ? 8 : decimals(random);
  const int height = decimals(random) < 6 ? 3 : decimals(random);
  return {{lat, lon, h}, {angle, height}};
}

TEST(DatumEstimates, LieWithinAQuarterOfTheirBoundsAndDecideTheExactTexts) {
  std::mt19937_64 random(99);
  long estimated = 0, decided = 0, total = 0;
  for (const char *pairText : kPairs) {
    const DatumTransformation transformation(*readDatumPair(pairText, PairPrecision::Double));
    for (int i = 0; i < 300000; ++i) {
      const Sample s = sample(random);
      ++total;
      const auto estimate = transformation.estimateFirstToSecond(s.point);
      if (!estimate) continue;
      ++estimated;
      const auto exact = transformation.firstToSecond(s.point);
      ASSERT_TRUE(exact);
      const auto &e = estimate->point;
      ASSERT_LE(std::fabs(e.latitude - exact->latitude), estimate->latitudeBound / 4)
          << s.point.latitude << " " << s.point.longitude << " " << s.point.height;
      ASSERT_LE(std::fabs(e.longitude - exact->longitude), estimate->longitudeBound / 4)
          << s.point.latitude << " " << s.point.longitude << " " << s.point.height;
      ASSERT_LE(std::fabs(e.height - exact->height), estimate->heightBound / 4)
          << s.point.latitude << " " << s.point.longitude << " " << s.point.height;
      if (const auto text = geodeticText(*estimate, s.decimals)) {
        ++decided;
        ASSERT_EQ(*text, geodeticText(*exact, s.decimals))
            << s.point.latitude << " " << s.point.longitude << " " << s.point.height;
      }
    }
  }
  // Even among these corners and up to 10 decimals (beyond what double
  // arithmetic decides for heights) most answers take the estimate.
  EXPECT_GT(estimated, total * 8 / 10);
  EXPECT_GT(decided, estimated * 6 / 10);
}

TEST(DatumEstimates, TransformDatumAnswersAsTheExactComputation) {
  // The text function end to end, against the exact computation written
  // the same way, on the benchmark's area with Terravix's and Sovrana's
  // decimals.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> lat(35, 43), lon(24, 30), h(-50, 2500);
  const std::string pairText = kPairs[0];
  const DatumTransformation transformation(*readDatumPair(pairText, PairPrecision::Double));
  for (int i = 0; i < 200000; ++i) {
    std::string point;
    for (double v : {lat(random), lon(random), h(random)}) {
      platform::text::appendGeneral(point, v);
      point += ' ';
    }
    const auto exact = transformation.firstToSecond(*readGeographicPoint3(point));
    ASSERT_TRUE(exact);
    for (OutputDecimals d : {kTerravixDefaultDecimals, kSovranaDecimals, OutputDecimals{10, 10}})
      ASSERT_EQ(TransformDatum("BLH", point, pairText, d), geodeticText(*exact, d)) << point;
  }
}

} // namespace
