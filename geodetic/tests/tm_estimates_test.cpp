// The projection's estimates against the exact extended computation: every
// estimate lies well within its bound, and every text decided from an
// estimate is byte for byte the text of the exact result.
#include "geodetic/grid_steps.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/point_reading.h"
#include "geodetic/point_texts.h"
#include "geodetic/sincos_estimate.h"
#include "geodetic/tm_projection.h"
#include "geodetic/transverse_mercator.h"

#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace geodetic;

struct Projection {
  const char *tm, *ellipsoids;
};
// The benchmarks' zone, one across the antimeridian with a southern false
// northing, an odd scale and a large false easting, a sphere, a flattening
// at the limit of the estimates and a reference latitude near the pole.
const Projection kProjections[] = {
    {"27 0 0.9996 500000 0", "6378137 0.00335281066474748 1 1"},
    {"-177.5 41 1 0 10000000", "6378388 0.00336700336700337 1 1"},
    {"3 -30 0.5 9500000 -2000000", "6378137 0.00335281066474748 1 1"},
    {"51 0 1 9500000 0", "6371000 0 1 1"},
    {"-100 10 2.5 300000 0", "6378137 0.01 1 1"},
    {"10 89 0.9999 0 0", "6377397.155 0.00334277318217481 1 1"},
};

TransverseMercator projection(const Projection &p) {
  return TransverseMercator(*readGridEllipsoid(p.ellipsoids, GridEllipsoid::FirstPair),
                            *readTMParameters(p.tm));
}

// Points of the zone and its corners: near the poles, the equator and the
// central meridian, at the edge of the estimates' domain, across the
// antimeridian; values of 64 bits as well as doubles.
GeographicPoint samplePoint(std::mt19937_64 &random, long double centralMeridian) {
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_real_distribution<long double> unit(0, 1);
  long double lat = 180 * unit(random) - 90;
  long double lon = centralMeridian + 12 * (unit(random) - 0.5L);
  switch (kind(random)) {
  case 0:
    lat = (unit(random) < 0.5L ? -1 : 1) * (90 - std::pow(10.0L, -9 * unit(random)));
    break;
  case 1:
    lat = (unit(random) - 0.5L) * std::pow(10.0L, -12 * unit(random));
    break;
  case 2:
    lon = centralMeridian + (unit(random) - 0.5L) * std::pow(10.0L, -12 * unit(random));
    break;
  case 3:
    lon = centralMeridian + (unit(random) < 0.5L ? -1 : 1) * (34.3L + 0.1L * unit(random));
    break;
  case 4:
    lon = 360 * unit(random) - 180;
    break;
  case 5:
    lat = static_cast<double>(lat);
    lon = static_cast<double>(lon);
    break;
  default:
    break;
  }
  return {lat, lon};
}

struct Stats {
  long total = 0, estimated = 0, decided = 0;
  long double worst = 0; // of |estimate - exact| / bound
  void add(long double difference, long double bound) {
    if (bound > 0) worst = std::max(worst, std::fabs(difference) / bound);
  }
};

std::optional<std::string> pairWithin(long double a, long double boundA, long double b,
                                      long double boundB) {
  std::string text;
  if (!platform::text::appendGeneralWithin(text, a, boundA)) return std::nullopt;
  text += ' ';
  if (!platform::text::appendGeneralWithin(text, b, boundB)) return std::nullopt;
  return text;
}

TEST(TMEstimates, SinesAndCosinesLieWithinTheirErrorOfTheCLibrarys) {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<long double> angle(-kSinCosLimit, kSinCosLimit);
  // Random angles, the table's nodes and the points half-way between them,
  // and the ends of the domain.
  std::vector<long double> angles = {0, -0.0L, kSinCosLimit, -kSinCosLimit, 1e-4000L};
  for (int k = 0; k <= 103; ++k)
    for (long double x : {k / 64.0L, (k + 0.5L) / 64, std::nextafter(k / 64.0L, 2.0L)})
      if (x <= kSinCosLimit) angles.insert(angles.end(), {x, -x});
  for (int i = 0; i < 1000000; ++i)
    angles.push_back(angle(random));
  for (long double x : angles) {
    const SinCos estimate = sinCosEstimate(x);
    ASSERT_LE(std::fabs(estimate.sin - std::sin(x)), kSinCosError) << x;
    ASSERT_LE(std::fabs(estimate.cos - std::cos(x)), kSinCosError) << x;
  }
  for (long double x :
       {1.61L, -2.0L, 1e300L, static_cast<long double>(NAN), static_cast<long double>(INFINITY)})
    EXPECT_TRUE(std::isnan(sinCosEstimate(x).sin) && std::isnan(sinCosEstimate(x).cos)) << x;
}

TEST(TMEstimates, ForwardLiesWithinAQuarterOfItsBoundAndDecidesTheExactTexts) {
  std::mt19937_64 random(17);
  Stats stats;
  for (const Projection &p : kProjections) {
    const TransverseMercator tm = projection(p);
    const long double cm = readTMParameters(p.tm)->centralMeridian;
    for (int i = 0; i < 250000; ++i) {
      const GeographicPoint g = samplePoint(random, cm);
      ++stats.total;
      const auto estimate = tm.estimateForward(g.latitude, g.longitude);
      if (!estimate) continue;
      ++stats.estimated;
      const GridPoint exact = tm.forward(g.latitude, g.longitude);
      const long double de = estimate->point.easting - exact.easting;
      const long double dn = estimate->point.northing - exact.northing;
      stats.add(de, estimate->eastingBound);
      stats.add(dn, estimate->northingBound);
      ASSERT_LE(std::fabs(de), estimate->eastingBound / 4)
          << p.tm << ": " << g.latitude << " " << g.longitude;
      ASSERT_LE(std::fabs(dn), estimate->northingBound / 4)
          << p.tm << ": " << g.latitude << " " << g.longitude;
      if (const auto text = pairWithin(estimate->point.easting, estimate->eastingBound,
                                       estimate->point.northing, estimate->northingBound)) {
        ++stats.decided;
        ASSERT_EQ(*text, pairText(exact.easting, exact.northing));
      }
    }
  }
  std::printf("forward: total %ld estimated %ld decided %ld worst %Lg\n", stats.total,
              stats.estimated, stats.decided, stats.worst);
}

TEST(TMEstimates, InverseLiesWithinAQuarterOfItsBoundAndDecidesTheExactTexts) {
  std::mt19937_64 random(18);
  Stats stats;
  for (const Projection &p : kProjections) {
    const TransverseMercator tm = projection(p);
    const long double cm = readTMParameters(p.tm)->centralMeridian;
    for (int i = 0; i < 170000; ++i) {
      // Grid points of projected points and their surroundings, and grid
      // points anywhere.
      const GeographicPoint g = samplePoint(random, cm);
      GridPoint grid = tm.forward(g.latitude, g.longitude);
      if (i % 4 == 0) {
        std::uniform_real_distribution<long double> unit(0, 1);
        grid.easting += 2e6L * (unit(random) - 0.5L);
        grid.northing = 2.2e7L * (unit(random) - 0.5L);
      }
      ++stats.total;
      const auto exact = tm.inverse(grid.easting, grid.northing);
      // Rounded to doubles, as the grid conversions read the point.
      const auto doubles = unprojectedAsDoubles(tm, grid.easting, grid.northing);
      ASSERT_EQ(doubles.has_value(), exact.has_value());
      if (exact) {
        ASSERT_EQ(doubles->latitude, static_cast<double>(exact->latitude));
        ASSERT_EQ(doubles->longitude, static_cast<double>(exact->longitude));
      }
      const auto estimate = tm.estimateInverse(grid.easting, grid.northing);
      if (!estimate) continue;
      ++stats.estimated;
      ASSERT_TRUE(exact) << p.tm << ": " << grid.easting << " " << grid.northing;
      const long double dlat = estimate->point.latitude - exact->latitude;
      const long double dlon = estimate->point.longitude - exact->longitude;
      stats.add(dlat, estimate->latitudeBound);
      stats.add(dlon, estimate->longitudeBound);
      ASSERT_LE(std::fabs(dlat), estimate->latitudeBound / 4)
          << p.tm << ": " << grid.easting << " " << grid.northing;
      ASSERT_LE(std::fabs(dlon), estimate->longitudeBound / 4)
          << p.tm << ": " << grid.easting << " " << grid.northing;
      if (const auto text = pairWithin(estimate->point.latitude, estimate->latitudeBound,
                                       estimate->point.longitude, estimate->longitudeBound)) {
        ++stats.decided;
        ASSERT_EQ(*text, pairText(exact->latitude, exact->longitude));
      }
    }
  }
  std::printf("inverse: total %ld estimated %ld decided %ld worst %Lg\n", stats.total,
              stats.estimated, stats.decided, stats.worst);
}

TEST(TMEstimates, TextFunctionsAnswerAsTheExactProjectionAtTheEdgesOfTheDomain) {
  // Poles, equator, central meridian and the points next to them, the edge
  // of the estimates' domain (0.6 rad from the central meridian) and the
  // antimeridian, on every projection, through the text functions.
  const long double latitudes[] = {-90, -89.9999999999L, -45, -1e-12L, 0, 1e-12L, 0.5L,
                                   45,  89.999999L,      90};
  const long double offsets[] = {
      0, 1e-12L, -1e-12L, 3, -3, 34.3774677078L, -34.3774677079L, 90, 179.9999999L, 180, -180};
  for (const Projection &p : kProjections) {
    const TransverseMercator tm = projection(p);
    const long double cm = readTMParameters(p.tm)->centralMeridian;
    for (long double lat : latitudes)
      for (long double offset : offsets) {
        const std::string point = pairText(lat, cm + offset);
        const auto read = readNumberPair(point);
        ASSERT_TRUE(read);
        const GridPoint exact = tm.forward(read->first, read->second);
        const std::string gridText = pairText(exact.easting, exact.northing);
        EXPECT_EQ(GeographicToTM(point, p.tm, p.ellipsoids, GridEllipsoid::FirstPair),
                  std::isfinite(exact.easting) && std::isfinite(exact.northing) ? gridText : "0")
            << p.tm << ": " << point;
        const auto readGrid = readNumberPair(gridText);
        ASSERT_TRUE(readGrid);
        const auto back = tm.inverse(readGrid->first, readGrid->second);
        EXPECT_EQ(TMToGeographic(gridText, p.tm, p.ellipsoids, GridEllipsoid::FirstPair),
                  back ? pairText(back->latitude, back->longitude) : "0")
            << p.tm << ": " << gridText;
      }
  }
}

TEST(TMEstimates, DecideMostTextsOfAZone) {
  // Within 3 degrees of the central meridian the bounds are far below the
  // last written digit: the exact path is the exception.
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> lat(35, 43), lon(24, 30);
  const TransverseMercator tm = projection(kProjections[0]);
  int decided = 0;
  for (int i = 0; i < 10000; ++i) {
    const auto estimate = tm.estimateForward(lat(random), lon(random));
    if (estimate && pairWithin(estimate->point.easting, estimate->eastingBound,
                               estimate->point.northing, estimate->northingBound))
      ++decided;
  }
  EXPECT_GT(decided, 9500);
}

} // namespace
