// The seven-parameter estimation against points that PROJ's cct moved with
// known parameters, its statistics against numpy, its report and refusals.
#include "estimation_fixtures.h"
#include "testing/child_process.h"

#include "terravix/estimation/helmert_estimation.h"
#include "terravix/estimation/messages.h"

#include "geodetic/helmert.h"
#include "platform/text/number_format.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <cmath>

namespace terravix::estimation {
namespace {

using platform::text::formatFixed;

const std::string kCct = "/usr/bin/cct";
const std::string kPython = "/usr/bin/python3";
const std::string kReferenceScript =
    HS_SOURCE_DIR "/terravix/estimation/tests/least_squares_reference.py";

// Local (International 1924) ECEF coordinates of five points about 25 km
// apart, from cct +proj=cart +ellps=intl.
const std::vector<Vector3> kLocalPoints{{4119406.0685L, 2654776.0517L, 4070118.9715L},
                                        {4110776.6317L, 2664472.2315L, 4072802.6356L},
                                        {4114995.2328L, 2641779.9879L, 4082852.1978L},
                                        {4122929.5137L, 2665201.6874L, 4059950.7308L},
                                        {4102636.5140L, 2666319.8121L, 4079515.1179L}};

// Millimetre-to-centimetre disagreements added to the moved points for the
// statistics cases, so the solve has residuals to report.
const std::vector<Vector3> kNoise{{0.012L, -0.008L, 0.003L},
                                  {-0.006L, 0.015L, -0.011L},
                                  {0.009L, 0.004L, 0.017L},
                                  {-0.014L, -0.010L, 0.002L},
                                  {0.001L, 0.007L, -0.013L}};

// The values are handed to cct as they stand, so their signs follow its coordinate-frame
// convention for moving local points to WGS-84.
struct KnownParameters {
  const char *name;
  long double dx, dy, dz, rx, ry, rz, ppm; // metres, arc-seconds, ppm
};

// The second case has larger rotations and a negative scale difference, so a sign error or a
// neglected term shows more clearly than in the first.
const KnownParameters kCases[] = {
    {"continental datum", -84.003L, -102.315L, -129.879L, 0.4L, -0.15L, 0.95L, 1.2L},
    {"larger shifts, rotations and scale", 512.25L, -97.6L, 301.4L, -1.5L, 1.2L, -1.8L, -8.5L},
};

// Moves the local points to WGS-84 with an independent tool. Gives nothing when the tool does not
// run or returns another number of points, and the callers then skip instead of failing.
std::optional<std::vector<Vector3>> movedByCct(const KnownParameters &p,
                                               const std::vector<Vector3> &local) {
  std::string input;
  for (const auto &v : local)
    input += formatFixed(v[0], 4) + " " + formatFixed(v[1], 4) + " " + formatFixed(v[2], 4) + "\n";
  auto arg = [](const char *key, long double value) {
    return std::string("+") + key + "=" + platform::text::formatGeneral(value);
  };
  // The +exact option makes cct use the full rotation matrix, not the small-angle form, so the
  // reference does not share the linearisation of the estimate. Six decimals keep its output
  // rounding far below the tolerances of the tests.
  auto output =
      testsupport::runTool(kCct,
                           {"-d", "6", "+proj=helmert", "+convention=coordinate_frame", "+exact",
                            arg("x", p.dx), arg("y", p.dy), arg("z", p.dz), arg("rx", p.rx),
                            arg("ry", p.ry), arg("rz", p.rz), arg("s", p.ppm)},
                           input);
  if (!output) return std::nullopt;
  std::vector<Vector3> moved;
  // Only the first three numbers of a line are the coordinates; at() throws if a line has fewer.
  for (const auto &line : testsupport::numberLines(*output))
    moved.push_back({line.at(0), line.at(1), line.at(2)});
  if (moved.size() != local.size()) return std::nullopt;
  return moved;
}

// The WGS-84 columns come before the local ones, and local must hold at least as many points as
// wgs. Cells carry six decimals, so the estimate sees values rounded to a micrometre, as it would
// from typed text.
TextRows helmertTable(const std::vector<Vector3> &wgs, const std::vector<Vector3> &local) {
  TextRows rows{{"No", "Xwgs", "Ywgs", "Zwgs", "Xloc", "Yloc", "Zloc"}};
  for (std::size_t i = 0; i < wgs.size(); ++i) {
    std::vector<std::string> row{"P" + std::to_string(i + 1)};
    for (const auto *v : {&wgs[i], &local[i]})
      for (long double c : *v)
        row.push_back(formatFixed(c, 6));
    rows.push_back(row);
  }
  return rows;
}

// The datum takes the scale first, then rotations, then shifts. Each text must parse as a number,
// because the parsed value is used without a check.
geodetic::SevenParameters parsedDatum(const HelmertLabels &texts) {
  auto n = [](const std::string &t) { return *platform::text::parseNumber(t); };
  return {n(texts.scale), n(texts.rx), n(texts.ry), n(texts.rz),
          n(texts.dx),    n(texts.dy), n(texts.dz)};
}

// Closes the loop in two ways: the estimated parameters must match those given to cct, and a datum
// built from their printed texts must move the points correctly. The second part also catches
// texts rounded too coarsely or written with the wrong sign.
TEST(HelmertEstimation, RecoversParametersOfPointsMovedByCct) {
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    auto wgs = movedByCct(c, kLocalPoints);
    if (!wgs) HS_SKIP_MISSING("PROJ's cct (proj-bin) is not installed");
    const HelmertEstimate estimate =
        estimateHelmert(helmertTable(*wgs, kLocalPoints), "6378137", "298.257223563", {});
    ASSERT_TRUE(estimate.solved) << estimate.warning;
    const auto &d = estimate.datumParameters;
    // The linearised model (zero approximate rotations) leaves second-order
    // terms of a few tenths of a millimetre at these rotations.
    EXPECT_NEAR(d.scalePpm, c.ppm, 1e-3);
    EXPECT_NEAR(d.rx, c.rx, 1e-4);
    EXPECT_NEAR(d.ry, c.ry, 1e-4);
    EXPECT_NEAR(d.rz, c.rz, 1e-4);
    EXPECT_NEAR(d.dx, c.dx, 1e-3);
    EXPECT_NEAR(d.dy, c.dy, 1e-3);
    EXPECT_NEAR(d.dz, c.dz, 1e-3);

    // A datum defined by the texts written into the datum window brings the
    // local points onto their WGS-84 coordinates within a millimetre.
    const geodetic::Helmert datum(parsedDatum(datumDefinitionTexts(d)));
    for (std::size_t i = 0; i < kLocalPoints.size(); ++i) {
      const auto &p = kLocalPoints[i];
      const auto w = datum.toWgs84({p[0], p[1], p[2]});
      EXPECT_NEAR(w.x, (*wgs)[i][0], 1e-3) << i;
      EXPECT_NEAR(w.y, (*wgs)[i][1], 1e-3) << i;
      EXPECT_NEAR(w.z, (*wgs)[i][2], 1e-3) << i;
    }
  }
}

// Compares the estimate with an independent least-squares solution of the same noisy points.
// Agreement with the known parameters is not asked for here, because the noise shifts the best fit
// away from them.
TEST(HelmertEstimation, StatisticsAgreeWithNumpy) {
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    auto wgs = movedByCct(c, kLocalPoints);
    if (!wgs) HS_SKIP_MISSING("PROJ's cct (proj-bin) is not installed");
    // The noise is added to the WGS-84 side only, which is the observed side whose residuals are
    // compared below.
    for (std::size_t i = 0; i < wgs->size(); ++i)
      for (int axis = 0; axis < 3; ++axis)
        (*wgs)[i][axis] += kNoise[i][axis];
    const TextRows rows = helmertTable(*wgs, kLocalPoints);
    // The script takes the local coordinates first, so columns 4 to 6 go before 1 to 3. Using the
    // cell texts gives both solvers identical rounded input.
    std::string input;
    for (std::size_t r = 1; r < rows.size(); ++r)
      input += rows[r][4] + " " + rows[r][5] + " " + rows[r][6] + " " + rows[r][1] + " " +
               rows[r][2] + " " + rows[r][3] + "\n";
    auto output = testsupport::runTool(kPython, {kReferenceScript, "helmert"}, input);
    if (!output) HS_SKIP_MISSING("numpy (python3-numpy) is not installed");
    const auto reference = testsupport::numberLines(*output);
    // The first line holds scale, three rotations and three shifts, the second the degrees of
    // freedom and the variance, and then each point has a line with three residuals and three
    // deviations: 7 lines for five points.
    ASSERT_EQ(reference.size(), 2 + kLocalPoints.size());

    const HelmertEstimate estimate = estimateHelmert(rows, "6378137", "298.257223563", {});
    ASSERT_TRUE(estimate.solved) << estimate.warning;
    // The points lie about 6.4e6 m from the origin, so a scale change of 1e-12 moves them by about
    // 6.4 micrometres, which is in step with the 1e-5 allowed for the shifts.
    EXPECT_NEAR(estimate.scaleFactor, reference[0][0], 1e-12);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(estimate.rotations[axis], reference[0][1 + axis], 1e-12);
      EXPECT_NEAR(estimate.shifts[axis], reference[0][4 + axis], 1e-5);
    }
    EXPECT_EQ(estimate.degreesOfFreedom, 3 * 5 - 7);
    EXPECT_EQ(estimate.degreesOfFreedom, static_cast<int>(reference[1][0]));
    // The tolerance is relative because the variance is small: the squares of kNoise sum to about
    // 0.0015, which over 8 degrees of freedom is about 2e-4.
    EXPECT_NEAR(estimate.varianceOfUnitWeight, reference[1][1], 1e-6 * reference[1][1]);
    for (std::size_t i = 0; i < kLocalPoints.size(); ++i)
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(estimate.residuals[i][axis], reference[2 + i][axis], 1e-6);
        EXPECT_NEAR(estimate.deviations[i][axis], reference[2 + i][3 + axis], 1e-6);
        // This fixes the sign convention: a residual is adjusted minus observed, so adding it to
        // the observed value must give the adjusted one.
        EXPECT_NEAR(estimate.adjusted[i][axis], (*wgs)[i][axis] + estimate.residuals[i][axis],
                    1e-9);
      }
    // North, east and up are another frame for the same residual vector.
    for (std::size_t i = 0; i < kLocalPoints.size(); ++i) {
      // The value is optional per point, so its presence is asserted before it is read.
      ASSERT_TRUE(estimate.ellipsoidalResiduals[i]);
      const auto &e = *estimate.ellipsoidalResiduals[i];
      const auto &v = estimate.residuals[i];
      // A rotation of axes keeps the length of a vector, so comparing lengths tests the conversion
      // without repeating its formulas.
      EXPECT_NEAR(std::hypot(e[0], e[1], e[2]), std::hypot(v[0], v[1], v[2]), 1e-5) << i;
    }
  }
}

// The estimate of WGS-84 points that are the local ones moved along one axis.
HelmertEstimate estimateOfShift(const std::vector<Vector3> &local, std::size_t axis,
                                long double metres) {
  std::vector<Vector3> wgs = local;
  for (auto &w : wgs)
    w[axis] += metres;
  // Formatting with {3, 8, 4} gives the shifts 3 decimals and the report's rotations 4, which the
  // exact texts of the pure-shift test rely on.
  return estimateHelmert(helmertTable(wgs, local), "6378137", "298.257223563", {3, 8, 4});
}

TEST(HelmertEstimation, PureShiftReportsTheInverse) {
  // WGS-84 X = local X + 100 m at three points: the minimum, 2 degrees of
  // freedom.
  const HelmertEstimate estimate =
      estimateOfShift({kLocalPoints.begin(), kLocalPoints.begin() + 3}, 0, 100);
  ASSERT_TRUE(estimate.solved) << estimate.warning;
  EXPECT_EQ(estimate.degreesOfFreedom, 2);
  EXPECT_NEAR(estimate.datumParameters.dx, 100, 1e-6);

  // Takes the nine lines before the closing one: an empty line, the section title and seven
  // parameters. The zeros must print without a minus sign even though the displayed values are
  // inverted.
  const std::vector<std::string> tail(estimate.report.end() - 10, estimate.report.end() - 1);
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "", "ESTIMATED TRANSFORMATION PARAMETERS", "Scale Diff:\t0.000 ppm",
                      "X Rotation:\t0.0000 ''", "Y Rotation:\t0.0000 ''", "Z Rotation:\t0.0000 ''",
                      "X Shifting:\t-100.000 m", "Y Shifting:\t0.000 m", "Z Shifting:\t0.000 m"}));
  EXPECT_EQ(estimate.report.back(), "PLEASE TEST THE PARAMETERS BEFORE USE");
  // The labels hold bare numbers without units, and their rotations have 3 decimals where the
  // report lines have 4.
  const HelmertLabels &l = estimate.labels;
  EXPECT_EQ(
      (std::vector<std::string>{l.scale, l.rx, l.ry, l.rz, l.dx, l.dy, l.dz}),
      (std::vector<std::string>{"0.000", "0.000", "0.000", "0.000", "-100.000", "0.000", "0.000"}));
}

// One arc-second of latitude spans about 31 m, so a point 10 m from the axis is about a third of a
// second from the pole, and a step of one second towards the pole would pass over it.
TEST(HelmertEstimation, SolvesPointsWithinAnArcSecondOfThePole) {
  // Points a few metres from the polar axis: the length of an arc-second of
  // latitude there is measured towards the equator, and the residuals in
  // metres are as small as elsewhere.
  const std::vector<Vector3> local = {
      {10, 0, 6356752.0}, {0, 10, 6356751.0}, {-7, -5, 6356752.5}, {3, -8, 6356750.0}};
  const HelmertEstimate estimate = estimateOfShift(local, 2, 1);
  ASSERT_TRUE(estimate.solved) << estimate.warning;
  ASSERT_EQ(estimate.ellipsoidalResiduals.size(), local.size());
  // A uniform 1 m shift along Z is fitted exactly by the model, so any residual of a millimetre or
  // more would come from the conversion to north, east and up.
  for (const auto &residual : estimate.ellipsoidalResiduals) {
    ASSERT_TRUE(residual);
    for (const long double metres : *residual)
      EXPECT_LT(std::fabs(metres), 1e-3L);
  }
}

// Checks the order and spacing of the sections and which lines end in a tab, since readers of the
// report text depend on its exact layout. The offset of 50 m is absorbed by the shifts, and the
// noise leaves residuals to print.
TEST(HelmertEstimation, ReportSectionsAndLineEnds) {
  const std::vector<Vector3> local(kLocalPoints.begin(), kLocalPoints.begin() + 3);
  std::vector<Vector3> wgs = local;
  for (std::size_t i = 0; i < wgs.size(); ++i)
    for (int axis = 0; axis < 3; ++axis)
      wgs[i][axis] += kNoise[i][axis] + 50;
  const TextRows rows = helmertTable(wgs, local);
  const HelmertEstimate estimate = estimateHelmert(rows, "6378137", "298.257223563", {2, 6, 3});
  ASSERT_TRUE(estimate.solved) << estimate.warning;
  const auto &report = estimate.report;
  // Gives the index of the first matching line, or report.size() when there is none, which the
  // bound check in the loop below turns into a failure.
  auto find = [&](const std::string &line) {
    return std::find(report.begin(), report.end(), line) - report.begin();
  };
  EXPECT_EQ(report[0], "INVERSE 3-D HELMERT SOLUTION WITH LEAST SQUARE CALCULATION REPORT");
  EXPECT_EQ(report[1], "");
  EXPECT_EQ(report[2], "INITIAL CONTROL POINTS IN CARTESIAN COORDINATE SYSTEM");
  EXPECT_EQ(report[3], "No\tXwgs\tYwgs\tZwgs\tXloc\tYloc\tZloc\t");
  EXPECT_EQ(report[4].back(), '\t');
  const char *titles[] = {"ADJUSTED WGS-84 ECEF COORDINATES",
                          "STANDARD DEVIATIONS OF ADJUSTED ECEF COORDINATES",
                          "RESIDUALS OF WGS-84 CARTESIAN COORDINATES",
                          "ADJUSTED WGS-84 ELLIPSOIDAL COORDINATES (DECIMAL DEGREES & METERS)",
                          "INITIAL WGS-84 ELLIPSOIDAL COORDINATES (DECIMAL DEGREES & METERS)",
                          "RESIDUALS OF ELLIPSOIDAL COORDINATES (METERS)",
                          "ESTIMATED TRANSFORMATION PARAMETERS"};
  // Index 6 is the last row of the input table: its titles are at 3 and the three points at 4 to
  // 6.
  long previous = 6;
  for (const char *title : titles) {
    SCOPED_TRACE(title);
    const long at = find(title);
    ASSERT_LT(at, static_cast<long>(report.size()));
    // The first title follows one empty line, at 6 + 2 = 8. Each later one comes after a title,
    // three point lines and an empty line, so the next is at 8 + 5 = 13. No title can sit at 6, so
    // that value marks the first pass.
    EXPECT_EQ(at, previous + (previous == 6 ? 2 : 5)); // three points, an empty line
    EXPECT_EQ(report[at - 1], "");
    previous = at;
  }
  // Lines of this section end in a tab, while those of the adjusted coordinates do not, as the
  // whole-line comparison below shows.
  const long residuals = find(titles[2]);
  for (long i = 1; i <= 3; ++i)
    EXPECT_EQ(report[residuals + i].back(), '\t');
  const long adjusted = find(titles[0]);
  EXPECT_EQ(report[adjusted + 1], "P1\t" + formatFixed(estimate.adjusted[0][0], 2) + "\t" +
                                      formatFixed(estimate.adjusted[0][1], 2) + "\t" +
                                      formatFixed(estimate.adjusted[0][2], 2));
  const long geodetic = find(titles[4]);
  // Latitude and longitude with 6 decimals, height with 2, tab-separated.
  const std::string &initial = report[geodetic + 1];
  EXPECT_EQ(initial.substr(0, 3), "P1\t");
  // Three tabs separate four fields, so this line has no tab at its end.
  EXPECT_EQ(std::count(initial.begin(), initial.end(), '\t'), 3);
  // The search starts at 3, just past the name and its tab. Six decimals put the point seven
  // places before the tab that ends the latitude.
  EXPECT_EQ(initial.find('.', 3), initial.find('\t', 3) - 7);
  // The scale and the three rotations take the four lines after the title, so the X shift is the
  // fifth.
  EXPECT_EQ(report[find(titles[6]) + 5], "X Shifting:\t" + estimate.labels.dx + " m");
}

// Separates the two refusals: too few points gives the no-solution message, while points that are
// present but unreadable or badly placed give the incorrect-data one.
TEST(HelmertEstimation, RefusesTooFewDegenerateOrUnreadablePoints) {
  const std::vector<Vector3> two(kLocalPoints.begin(), kLocalPoints.begin() + 2);
  // Three points on one line through the network.
  std::vector<Vector3> line;
  // Steps of (1000, 500, -700) m keep the points distinct but on one line, and a rotation about
  // that line would move none of them, so it cannot be determined.
  for (int i = 0; i < 3; ++i)
    line.push_back({kLocalPoints[0][0] + 1000.0L * i, kLocalPoints[0][1] + 500.0L * i,
                    kLocalPoints[0][2] - 700.0L * i});
  TextRows unreadable = helmertTable(kLocalPoints, kLocalPoints);
  // Row 4 is the fourth point and column 5 its local Y. The other four points would be enough for
  // a solution, so the case shows that a bad row is not skipped.
  unreadable[4][5] = "";
  struct Case {
    const char *name;
    TextRows rows;
    std::string warning;
  } cases[] = {
      {"two points", helmertTable(two, two), noSolutionMessage(3)},
      {"collinear points", helmertTable(line, line), incorrectDataMessage(3)},
      {"the same point thrice",
       helmertTable({kLocalPoints[0], kLocalPoints[0], kLocalPoints[0]},
                    {kLocalPoints[1], kLocalPoints[1], kLocalPoints[1]}),
       incorrectDataMessage(3)},
      {"an empty cell", unreadable, incorrectDataMessage(3)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const HelmertEstimate estimate = estimateHelmert(c.rows, "6378137", "298.257223563", {});
    EXPECT_FALSE(estimate.solved);
    EXPECT_EQ(estimate.warning, c.warning);
    // A refused estimate must leave the label text empty, so no parameter is offered for display.
    EXPECT_TRUE(estimate.labels.dx.empty());
  }
}

} // namespace
} // namespace terravix::estimation
