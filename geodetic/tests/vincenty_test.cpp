#include "geodetic/errors.h"
#include "geodetic/vincenty.h"

#include "testing/child_process.h"

#include "platform/text/number_format.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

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

} // namespace
