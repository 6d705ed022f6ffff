#include "geodetic/errors.h"
#include "geodetic/vincenty.h"

#include "testing/child_process.h"

#include "platform/text/number_format.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using geodetic::VincentyDistance;

constexpr long double kWgs84A = 6378137;
constexpr long double kWgs84F = 1 / 298.257223563L;

struct Line {
  long double lat1, lon1, lat2, lon2;
};

TEST(VincentyDistance, AgreesWithGeodSolveOnRandomLines) {
  // Seeded random lines over the whole globe, keeping away from nearly
  // antipodal pairs where the method is known not to settle.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> lat(-89.5, 89.5), lon(-180, 180);
  std::vector<Line> lines;
  std::string input;
  while (lines.size() < 300) {
    Line l{lat(random), lon(random), lat(random), lon(random)};
    if (l.lat1 + l.lat2 > -20 && l.lat1 + l.lat2 < 20) {
      const double dlon = std::fabs(std::remainder(double(l.lon2 - l.lon1), 360.0));
      if (dlon > 170) continue;
    }
    lines.push_back(l);
    for (long double v : {l.lat1, l.lon1, l.lat2, l.lon2})
      input += platform::text::formatGeneral(v) + " ";
    input += "\n";
  }
  const auto output = testsupport::runTool(
      "/usr/bin/GeodSolve", {"-i", "-p", "9", "-e", "6378137", "1/298.257223563"}, input);
  if (!output) HS_SKIP_MISSING("GeographicLib's GeodSolve is not installed");
  const auto rows = testsupport::numberLines(*output);
  ASSERT_EQ(rows.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line &l = lines[i];
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_NEAR(VincentyDistance(kWgs84A, kWgs84F, l.lat1, l.lon1, l.lat2, l.lon2), rows[i][2],
                1e-4L)
        << "line " << i;
  }
}

TEST(VincentyDistance, ZeroForEqualPointsAndGrowingPastAQuarterMeridian) {
  EXPECT_EQ(VincentyDistance(kWgs84A, kWgs84F, 41.5, 29.25, 41.5, 29.25), 0);
  EXPECT_EQ(VincentyDistance(kWgs84A, kWgs84F, 0, 0, 0, 0), 0);
  // Along a meridian from 60 S northwards: the distance keeps growing past
  // 90 degrees of separation.
  long double previous = 0;
  for (long double lat2 = -50; lat2 <= 80; lat2 += 10) {
    const long double d = VincentyDistance(kWgs84A, kWgs84F, -60, 10, lat2, 10);
    EXPECT_GT(d, previous) << static_cast<double>(lat2);
    previous = d;
  }
  // Along the equator (no convergence of meridians) it is a times the angle.
  EXPECT_NEAR(VincentyDistance(kWgs84A, kWgs84F, 0, -50, 0, 50),
              kWgs84A * 100 * 3.141592653589793L / 180, 1e-6L);
}

TEST(VincentyDistance, ReportsFailureOnNearlyAntipodalPointsInsteadOfHanging) {
  EXPECT_THROW(VincentyDistance(kWgs84A, kWgs84F, 0, 0, 0.5, 179.7), geodetic::ConvergenceError);
  EXPECT_THROW(VincentyDistance(kWgs84A, kWgs84F, 0, 0, 0, 180), geodetic::ConvergenceError);
}

TEST(VincentyDistance, RefusesWhatIsNoEllipsoid) {
  const struct {
    long double a, f;
  } cases[] = {{0, kWgs84F},
               {-kWgs84A, kWgs84F},
               {kWgs84A, -0.1},
               {kWgs84A, 1},
               {kWgs84A, 1.5},
               {kWgs84A, std::numeric_limits<long double>::quiet_NaN()},
               {std::numeric_limits<long double>::infinity(), kWgs84F}};
  for (const auto &c : cases)
    EXPECT_THROW(VincentyDistance(c.a, c.f, 41.5, 29.25, 40, 30), std::invalid_argument)
        << static_cast<double>(c.a) << " " << static_cast<double>(c.f);
  // A sphere is an ellipsoid.
  EXPECT_NEAR(VincentyDistance(6371000, 0, 0, 0, 0, 90), 6371000 * 3.141592653589793L / 2, 1e-6L);
}

TEST(VincentyDistance, RefusesLatitudesBeyondThePoles) {
  // The tangent of such a latitude is that of another one, on the far
  // side of the pole: the answer would be a distance to another point.
  for (const long double latitude : {90.000000001L, -91.0L, 95.0L, 180.0L, 1e30L}) {
    EXPECT_THROW(VincentyDistance(kWgs84A, kWgs84F, latitude, 29.25, 40, 30), std::invalid_argument)
        << static_cast<double>(latitude);
    EXPECT_THROW(VincentyDistance(kWgs84A, kWgs84F, 40, 30, latitude, 29.25), std::invalid_argument)
        << static_cast<double>(latitude);
  }
  EXPECT_GT(VincentyDistance(kWgs84A, kWgs84F, 90, 0, -90, 0), 2e7L);
}

TEST(VincentyDistance, ScalesWithTheAxisFromTheLeastToTheLargestNumbers) {
  // The distance is the axis times a number of the flattening alone: an
  // axis far below or above the metre must not underflow or overflow on
  // the way.
  const long double unit = VincentyDistance(1, kWgs84F, 41.5, 29.25, 40, 30);
  for (const long double a : {1e-4930L, 1e-300L, 1e300L, 1e3000L, 1e4900L}) {
    const long double d = VincentyDistance(a, kWgs84F, 41.5, 29.25, 40, 30);
    EXPECT_NEAR(static_cast<double>(d / a / unit), 1.0, 1e-15) << static_cast<double>(a);
  }
  // At the largest axes the distance itself is beyond the range.
  EXPECT_THROW(VincentyDistance(std::numeric_limits<long double>::max(), kWgs84F, 0, 0, 0, 179),
               std::invalid_argument);
}

TEST(VincentyDistance, TakesLongitudesOfAnySizeTheShortWayRound) {
  // Each pair of points against the same pair with its longitudes written
  // within (-180, 180]. 2^50 turns of 360 degrees keep the quarter degree
  // in extended precision; 2^13000 turns are a longitude of 0.
  const long double turns50 = std::ldexp(360.0L, 50), turns13000 = std::ldexp(360.0L, 13000);
  const struct {
    long double lon1, lon2, lon1InRange, lon2InRange;
  } cases[] = {{29.25L + turns50, 30, 29.25, 30},
               {29.25L - turns50, 30, 29.25, 30},
               {turns13000, 30, 0, 30},
               {30, -turns13000, 30, 0},
               {-170, 170, -170, 170},
               {190, -170, -170, -170}};
  for (const auto &c : cases) {
    const long double expected =
        VincentyDistance(kWgs84A, kWgs84F, 41.5, c.lon1InRange, 40, c.lon2InRange);
    EXPECT_NEAR(static_cast<double>(VincentyDistance(kWgs84A, kWgs84F, 41.5, c.lon1, 40, c.lon2)),
                static_cast<double>(expected), 1e-6)
        << static_cast<double>(c.lon1) << " " << static_cast<double>(c.lon2);
  }
}

} // namespace
