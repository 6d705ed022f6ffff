/*
 * Checks the chain that puts the vessel on the map: field texts become parameters, a latitude and
 * longitude become a grid position, and that position yields the vessel symbol, the track marks
 * and the grid heading. The projection results are compared with the command-line tools of
 * GeographicLib and PROJ, the rest with values worked out by hand. TrackState, LatencyWatch and
 * MapLoopState carry state from call to call, so in their tests the order of the calls is part of
 * what is checked. The other functions are tested through their arguments alone.
 */
#include "sovrana/core/grid_geometry.h"
#include "sovrana/core/latency.h"
#include "sovrana/core/map_loop.h"
#include "sovrana/core/map_parameters.h"
#include "sovrana/core/track_marks.h"
#include "sovrana/core/vessel_symbol.h"

#include "platform/text/number_format.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sovrana;
using platform::text::formatGeneral;
using testsupport::numberLines;
using testsupport::runTool;

TEST(GridFactor, IsTheNegatedMeridianConvergenceOfGeographicLib) {
  // A local ellipsoid (International 1924) and a central meridian of 27 E;
  // points within 3 degrees of it, from the equator to 70 degrees either way.
  const double a = 6378388, f = 1 / 297.0, cm = 27;
  // The fixed seed repeats the same points in each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lat(-70, 70), dlon(-3, 3);
  std::vector<std::pair<double, double>> points;
  std::string input;
  for (int i = 0; i < 40; ++i) {
    points.emplace_back(lat(random), cm + dlon(random));
    // This tool reads the latitude first; cct, used further down, reads the longitude first.
    input += formatGeneral(points.back().first) + " " + formatGeneral(points.back().second) + "\n";
  }
  // TransverseMercatorProj -p 9 -l 27 -e 6378388 <f>: x y gamma k
  const auto output = runTool("/usr/bin/TransverseMercatorProj",
                              {"-p", "9", "-l", "27", "-e", "6378388", formatGeneral(f)}, input);
  // Without the tool there is no output to dereference, so the test has to end here.
  if (!output) HS_SKIP_MISSING("GeographicLib's TransverseMercatorProj is not installed");
  const auto rows = numberLines(*output);
  // The loop reads rows by the index of a point, so a short output must stop the test first.
  ASSERT_EQ(rows.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    GridFactorInput in;
    in.a = a;
    in.f = f;
    in.latitude = points[i].first;
    in.longitude = points[i].second;
    in.centralMeridian = cm;
    const auto gamma = GridFactor("GrdConv", in);
    ASSERT_TRUE(gamma);
    // Column 2 is gamma. The sign is turned because GridFactor gives the opposite one: a point
    // east of the central meridian in the northern hemisphere has a positive gamma and a negative
    // factor.
    EXPECT_NEAR(*gamma, -static_cast<double>(rows[i][2]), 1e-7) << "point " << i;
  }
  // A factor name that is not known gives no value instead of a number.
  EXPECT_FALSE(GridFactor("GrdScale", GridFactorInput{}));
}

TEST(RoundToGridStep, RoundsInTheMapsIntegerArithmetic) {
  struct Case {
    double value, step, rounded;
  };
  // Negative values do not mirror positive ones: 1250 goes up to 1300, but -1250 and -1260 both
  // give -1200. With the fine step, -12.345 gives -11.7, which is -12 plus 0.3. A rounding
  // symmetric about zero would fail these rows.
  const Case cases[] = {
      {1234.56, 100, 1200},
      {1250, 100, 1300},
      {12.345, 0.1, 12.3},
      {12.35, 0.1, 12.4},
      {-12.345, 0.1, -11.7},
      {-1234.56, 100, -1200},
      {-1250, 100, -1200},
      {-1260, 100, -1200},
      {0.4, 1, 0},
      {0.5, 1, 1},
      {512345.678, 0.25, 512345.75},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(RoundToGridStep(c.value, c.step), c.rounded, 1e-9) << c.value << " " << c.step;
  EXPECT_EQ(RoundToGridStep(3e9, 100), 3e9); // beyond the map's range: unchanged
}

TEST(AutomaticGrid, TakesItsStepFromTheViewWidth) {
  struct Case {
    double width, step;
  };
  // A limit belongs to the band above it: 999.999 still gets step 100 while 1000 gets 200. Step 0
  // stands for no grid, as at 0.4, at 1e6 and for a negative width.
  for (const Case &c : {Case{800, 100}, Case{1000, 200}, Case{999.999, 100}, Case{0.4, 0},
                        Case{0.5, 0.1}, Case{1e6, 0}, Case{999999, 100000}, Case{-5, 0}})
    EXPECT_EQ(GridStepFor(c.width), c.step) << c.width;
  EXPECT_EQ(GridSizeText(100), "100.0");
  EXPECT_EQ(GridSizeText(0), "0.0");
  // Rounds up to the next multiple of the step, and a value already on a multiple stays where it
  // is.
  EXPECT_EQ(FirstGridLine(1234.56, 100), 1300);
  EXPECT_EQ(FirstGridLine(1200, 100), 1200);

  // The four numbers are left, right, bottom and top. The width of 800 gives step 100.
  const GridDrawing grid = AutomaticGrid({1234.56, 2034.56, 100, 450});
  EXPECT_EQ(grid.step, 100);
  // Columns 1300 .. 2000 (8), rows 100 .. 400 (4): two strokes per cross.
  ASSERT_EQ(grid.lines.size(), 8u * 4 * 2);
  // Each cross gives its horizontal stroke first, then the vertical one, both 5 long and centred
  // on the crossing. Row 100 lies exactly on the lower edge of the view and is still drawn.
  EXPECT_EQ(grid.lines[0], (PlaneLine{{1297.5, 100}, {1302.5, 100}}));
  EXPECT_EQ(grid.lines[1], (PlaneLine{{1300, 97.5}, {1300, 102.5}}));
  EXPECT_EQ(grid.lines.back(), (PlaneLine{{2000, 397.5}, {2000, 402.5}}));
}

TEST(AutomaticGrid, DrawsNothingForAViewItCannotHold) {
  // A view 800 wide but 1e18 tall (an edited settings file): no endless loop.
  const GridDrawing grid = AutomaticGrid({0, 800, 0, 1e18});
  // The step comes from the width alone, so a width of 800 means rows 100 apart, some 1e16 of them
  // here. The grid is given up as a whole, with the flag set and no partial lines.
  EXPECT_TRUE(grid.tooMany);
  EXPECT_TRUE(grid.lines.empty());
  EXPECT_TRUE(AutomaticGrid({0, 800, 0, -5}).lines.empty());
}

TEST(VesselSymbol, PointsAlongTheGridHeading) {
  VesselShapeValues shape;
  shape.arrowLength = 100;
  shape.arrowHalfWidth = 10;
  shape.circles = 2;
  shape.firstRadius = 10;
  shape.circleInterval = 10;
  struct Case {
    double heading;
    PlanePoint bow, right, left;
  };
  // Arrow length and half width projected on the axes for the diagonal heading, where sine and
  // cosine have the same size.
  const double d = 100 / std::sqrt(2.0), w = 10 / std::sqrt(2.0);
  // With heading h clockwise from north, the bow lies at the centre plus 100 (sin h, cos h) and
  // the right corner at the centre plus 10 (cos h, -sin h). For 90 degrees this gives (1100, 2000)
  // and (1000, 1990).
  const Case cases[] = {
      {0, {1000, 2100}, {1010, 2000}, {990, 2000}},
      {90, {1100, 2000}, {1000, 1990}, {1000, 2010}},
      {225, {1000 - d, 2000 - d}, {1000 - w, 2000 + w}, {1000 + w, 2000 - w}},
  };
  for (const Case &c : cases) {
    const VesselSymbol s = VesselSymbolAt({1000, 2000}, c.heading, shape);
    for (auto [got, want] :
         {std::pair{s.bow, c.bow}, std::pair{s.right, c.right}, std::pair{s.left, c.left}}) {
      EXPECT_NEAR(got.x, want.x, 1e-9) << c.heading;
      EXPECT_NEAR(got.y, want.y, 1e-9) << c.heading;
    }
    EXPECT_EQ(s.lines[0], (PlaneLine{{1000, 2000}, s.bow}));
    EXPECT_EQ(s.lines[4], (PlaneLine{s.bow, s.left}));
    // The radii start at firstRadius and grow by circleInterval: 10, then 10 + 10.
    EXPECT_EQ(s.circleRadii, (std::vector<double>{10, 20}));
  }
  shape.circles = -3;
  EXPECT_TRUE(VesselSymbolAt({0, 0}, 0, shape).circleRadii.empty());
  // The count comes from a text field, so a huge one is cut to kMaxVesselCircles before it can
  // fill memory.
  shape.circles = 1000000000;
  EXPECT_EQ(VesselSymbolAt({0, 0}, 0, shape).circleRadii.size(), kMaxVesselCircles);
}

TEST(TrackMarks, ComeAfterTheIntervalOnTheLayerOfTheFixQuality) {
  TrackState state;
  std::vector<int> marked;
  // The first tick only starts the count, so with an interval of 20 the marks fall on 21, 41 and
  // 61, not on 20, 40 and 60.
  for (int tick = 1; tick <= 61; ++tick)
    if (TrackTick(state, {double(tick), 0}, 20, 4)) marked.push_back(tick);
  EXPECT_EQ(marked, (std::vector<int>{21, 41, 61}));

  TrackState every;
  EXPECT_FALSE(TrackTick(every, {1, 1}, 0, 4)); // the first tick lays none
  // Interval 0 marks each tick after the first. The line of the mark runs back to (1, 1), the
  // place of the tick before, although that tick laid no mark itself.
  const auto mark = TrackTick(every, {2, 3}, 0, 3);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->layer.name, "track_float");
  EXPECT_EQ(mark->at, (PlanePoint{2, 3}));
  EXPECT_EQ(mark->lineEnd, (PlanePoint{1, 1}));

  struct Case {
    int quality;
    const char *layer;
    TrackColourBox colour;
  };
  // Qualities 5 and 2 share the float layer, as does 3 above, while 1 and 6 both go to the layer
  // without a fix.
  for (const Case &c : {Case{4, "track_fix", TrackColourBox::ColorTracklines1},
                        Case{5, "track_float", TrackColourBox::ColorTracklines0},
                        Case{2, "track_float", TrackColourBox::ColorTracklines0},
                        Case{1, "track_nofix", TrackColourBox::GridColor},
                        Case{6, "track_nofix", TrackColourBox::GridColor}}) {
    EXPECT_EQ(TrackLayerFor(c.quality).name, c.layer);
    EXPECT_EQ(TrackLayerFor(c.quality).colour, c.colour);
  }
}

TEST(TrackMarks, IntervalFollowsTheUpdateRateWithoutDividingByZero) {
  // The results match 10000 divided by the rate with the fraction dropped: 3000 gives 3, and 20000
  // gives 0, which means a mark on each tick after the first. A rate of 0 or below gives no value.
  EXPECT_EQ(TrackIntervalForRate(1000), 10);
  EXPECT_EQ(TrackIntervalForRate(20), 500);
  EXPECT_EQ(TrackIntervalForRate(3000), 3);
  EXPECT_EQ(TrackIntervalForRate(20000), 0);
  EXPECT_FALSE(TrackIntervalForRate(0));
  EXPECT_FALSE(TrackIntervalForRate(-100));
}

// A complete set of valid geodetic texts. Each call returns a fresh copy, so a test can spoil one
// field without touching the others.
GeodeticFieldTexts utm35OnInternational() {
  GeodeticFieldTexts g;
  g.edSMA = "6378388";
  // The field takes the flattening itself, 1/297, and not 297.
  g.edIF = "0.00336700336700337";
  g.edPPM = g.edRX = g.edRY = g.edRZ = g.edSX = g.edSY = g.edSZ = "0";
  g.edCM = "27";
  g.edRL = "0";
  g.edSF = "0.9996";
  g.edFE = "500000";
  g.edFN = "0";
  return g;
}

// Filled by position: the first text becomes the number of circles and the fourth the arrow
// length.
VesselShapeTexts defaultShape() {
  return {"2", "10", "10", "100", "10"};
}

TEST(MapParameters, ComposeTheTextsOfTheGeodeticLibrary) {
  const auto result = ComposeMapParameters(utm35OnInternational(), defaultShape());
  ASSERT_TRUE(std::holds_alternative<MapParameters>(result));
  const MapParameters &p = std::get<MapParameters>(result);
  // The WGS 84 ellipsoid with seven zeros comes first, then the typed values. These are copied as
  // typed, "6378388" without a decimal, and the blanks between the numbers are part of the
  // comparison.
  EXPECT_EQ(p.DatumPairText, "6378137.0  0.0033528106647474  0.0  0.0  0.0  0.0  0.0  0.0  0.0 "
                             "6378388 0.00336700336700337 0 0 0 0 0 0 0");
  EXPECT_EQ(p.EllipsoidPairText, "6378137.0 0.0033528106647474 6378388 0.00336700336700337");
  EXPECT_EQ(p.TMParameterText, "27 0 0.9996 500000 0");
  EXPECT_EQ(p.vessel.circles, 2);
  EXPECT_EQ(p.vessel.arrowLength, 100);
  EXPECT_EQ(p.vessel.arrowHalfWidth, 10);
}

// An empty field is an error here, whereas CheckGeodeticFields lets it wait, because the map
// cannot place the vessel without it.
TEST(MapParameters, NameTheFirstFieldThatIsEmptyOrNoNumber) {
  struct Case {
    const char *text;
    const char *english, *turkish;
  };
  const Case cases[] = {
      {"", "Z Rotation: no value; the map needs it to show the vessel.",
       "Z Rotation: değer girilmemiş; haritada teknenin gösterilmesi için gereklidir."},
      {"  ", "Z Rotation: no value; the map needs it to show the vessel.", nullptr},
      {"0,3",
       "Z Rotation: '0,3' is not a valid number. Numbers take a point as the decimal separator "
       "(0.3).",
       "Z Rotation: '0,3' geçerli bir sayı değil. Sayılarda ondalık ayırıcı nokta olmalıdır "
       "(0.3)."},
  };
  for (const Case &c : cases) {
    GeodeticFieldTexts g = utm35OnInternational();
    g.edRZ = c.text;
    g.edFN = ""; // a later field: the first is named
    const auto result = ComposeMapParameters(g, defaultShape());
    ASSERT_TRUE(std::holds_alternative<FieldError>(result)) << c.text;
    const FieldError &error = std::get<FieldError>(result);
    EXPECT_EQ(error.control, "edRZ");
    EXPECT_EQ(error.message(false), c.english);
    // The row with blanks leaves out the Turkish text, which would repeat that of the empty one.
    if (c.turkish) {
      EXPECT_EQ(error.message(true), c.turkish);
    }
  }

  // The number of circles must be whole and present, so both a fraction and an empty text are
  // refused.
  for (const char *amount : {"2.5", ""}) {
    VesselShapeTexts v = defaultShape();
    v.edAmount = amount;
    const auto result = ComposeMapParameters(utm35OnInternational(), v);
    ASSERT_TRUE(std::holds_alternative<FieldError>(result));
    EXPECT_EQ(std::get<FieldError>(result).control, "edAmount");
  }
}

TEST(MapParameters, PlaceTheVesselAsProjDoes) {
  // std::get throws if the parameters were refused, which fails the test at once.
  const MapParameters p =
      std::get<MapParameters>(ComposeMapParameters(utm35OnInternational(), defaultShape()));
  // cct -d 6 +proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv +proj=cart
  //   +a=6378388 +rf=297 +step +proj=tmerc +approx +a=6378388 +rf=297 +lon_0=27 +k=0.9996
  //   +x_0=500000
  const std::vector<std::pair<double, double>> points = {
      {41.0, 28.5}, {36.25, 25.125}, {-33.9, 29.9}, {60.5, 27.0}};
  std::string input;
  // cct takes longitude, latitude, height and time, in that order.
  for (const auto &[lat, lon] : points)
    input += formatGeneral(lon) + " " + formatGeneral(lat) + " 0 0\n";
  const auto output = runTool(
      "/usr/bin/cct",
      {"-d",          "6",           "+proj=pipeline", "+step",      "+proj=cart", "+ellps=WGS84",
       "+step",       "+inv",        "+proj=cart",     "+a=6378388", "+rf=297",    "+step",
       "+proj=tmerc", "+approx",     "+a=6378388",     "+rf=297",    "+lon_0=27",  "+lat_0=0",
       "+k=0.9996",   "+x_0=500000", "+y_0=0"},
      input);
  if (!output) HS_SKIP_MISSING("PROJ's cct is not installed");
  const auto rows = numberLines(*output);
  ASSERT_EQ(rows.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto position = VesselGridPosition(points[i].first, points[i].second, p);
    ASSERT_TRUE(position);
    // The tolerance is 2 mm, wide enough for two separate computations of the same projection.
    EXPECT_NEAR(position->easting, static_cast<double>(rows[i][0]), 2e-3) << i;
    EXPECT_NEAR(position->northing, static_cast<double>(rows[i][1]), 2e-3) << i;
  }
}

TEST(LatencyWatch, AveragesTheTicksAndColoursAgainstTheTolerance) {
  LatencyWatch watch;
  // The sum is 60 over three ticks, so the average is 20.0, while the current value is the last
  // one added.
  for (long long ms : {20, 10, 30})
    watch.add(ms);
  EXPECT_EQ(watch.currentText(), "30");
  EXPECT_EQ(watch.averageText(), "20.0");
  EXPECT_EQ(LatencyColour(499, 500), kGreen);
  // Reaching the tolerance already counts as too slow: 499 is green, 500 is red.
  EXPECT_EQ(LatencyColour(500, 500), kRed);
  EXPECT_EQ(LatencyColour(501, 500), kRed);
}

// Follows one loop object from a failed start to a lost position. Each step relies on what the
// earlier ones left behind, so the blocks cannot be reordered.
TEST(MapLoop, ReadsItsParametersOnceAndReportsABadFieldOnce) {
  MapLoopState loop;
  GeodeticFieldTexts empty = utm35OnInternational();
  empty.edSMA = "";
  const auto failed = loop.prepare(empty, defaultShape());
  EXPECT_EQ(failed.state, MapLoopState::Preparation::ShowErrorAndStop);
  EXPECT_EQ(failed.error.control, "edSMA");
  EXPECT_FALSE(loop.tick({}).positioned); // nothing is drawn without parameters

  // The earlier failure does not stick: corrected texts are read and accepted by the same object.
  EXPECT_EQ(loop.prepare(utm35OnInternational(), defaultShape()).state,
            MapLoopState::Preparation::Ready);
  // Later edits wait for the next start.
  EXPECT_EQ(loop.prepare(empty, defaultShape()).state, MapLoopState::Preparation::Ready);

  MapLoopState::TickInput in;
  in.latitude = 41;
  in.longitude = 28.5;
  // Deliberately different from headingForSymbol, so that the check of GridHeading below shows
  // which of the two is used.
  in.trueHeading = 10;
  in.headingForSymbol = 90;
  in.fixQuality = 4;
  in.trackInterval = 0;
  // No position reported yet: the zeros (or anything else) are no place.
  EXPECT_FALSE(loop.tick(in).positioned);
  EXPECT_EQ(loop.CurrentEasting, 0);
  in.positioned = true;
  const auto first = loop.tick(in);
  ASSERT_TRUE(first.positioned);
  EXPECT_NEAR(loop.CurrentEasting, 626158.514, 0.01); // as PROJ places it above
  EXPECT_LT(loop.GridConvergence, 0); // east of the central meridian, northern hemisphere
  EXPECT_DOUBLE_EQ(loop.GridHeading, 90 + loop.GridConvergence);
  ASSERT_TRUE(first.vessel);
  // The arrow is 100 long, so the bow lies 100 times the sine of the grid heading east of the
  // vessel.
  EXPECT_NEAR(first.vessel->bow.x - loop.CurrentEasting,
              100 * std::sin((90 + loop.GridConvergence) * 3.141592653589793 / 180), 1e-6);
  // With interval 0 a mark would appear here if the earlier ticks without a position had counted.
  // This is the first tick that counts, and the next one lays the mark.
  EXPECT_FALSE(first.mark);
  EXPECT_TRUE(loop.tick(in).mark);

  // The position cleared by a silence keeps the last place and heading.
  const double heading = loop.GridHeading, placed = loop.CurrentEasting;
  // The coordinates are zeroed as well, so moving the vessel to them would show as a changed
  // easting.
  MapLoopState::TickInput cleared = in;
  cleared.positioned = false;
  cleared.latitude = 0;
  cleared.longitude = 0;
  EXPECT_FALSE(loop.tick(cleared).positioned);
  EXPECT_EQ(loop.CurrentEasting, placed);
  EXPECT_EQ(loop.GridHeading, heading);

  // A conversion that fails keeps the last position and draws nothing.
  const double easting = loop.CurrentEasting;
  // Still reported as positioned, so it is the conversion itself that has to refuse the value that
  // is not a number.
  in.latitude = std::nan("");
  const auto lost = loop.tick(in);
  EXPECT_FALSE(lost.positioned);
  EXPECT_EQ(loop.CurrentEasting, easting);
}

} // namespace
