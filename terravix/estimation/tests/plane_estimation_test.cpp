// The plane estimations against numpy's least squares, their reports and
// their refusals.
#include "estimation_fixtures.h"
#include "testing/child_process.h"

#include "terravix/estimation/messages.h"
#include "terravix/estimation/plane_estimation.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <cmath>

namespace terravix::estimation {
namespace {

using testing::planeTable;

const std::string kPython = "/usr/bin/python3";
// The macro must expand to a string literal, as it is joined to the path at compile time. The
// script is thus found in the source tree whatever the working directory is.
const std::string kReferenceScript =
    HS_SOURCE_DIR "/terravix/estimation/tests/least_squares_reference.py";

std::optional<std::vector<std::vector<long double>>> numpyReference(const char *mode,
                                                                    const TextRows &rows) {
  auto output =
      testsupport::runTool(kPython, {kReferenceScript, mode}, terravix::testing::pointLines(rows));
  if (!output) return std::nullopt;
  return testsupport::numberLines(*output);
}

// The tolerance scales with the expected value, so large shifts and small coefficients are held to
// the same number of digits. An expected value of exactly zero leaves no room at all; the
// comparison is "at most" so that an exact zero still passes.
void expectRelative(long double actual, long double expected, long double tolerance,
                    const std::string &what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected)) << what;
}

struct ReferenceCase {
  const char *name;
  std::vector<std::array<long double, 4>> points; // x, y, X, Y
};

// Old grid to new grid pairs: a national grid against UTM with a few
// centimetres of disagreement, a small harbour network far from the origin
// (where uncentred normal equations lose centimetres), and a strongly
// rotated and sheared local system.
const ReferenceCase kReferenceCases[] = {
    {"national grid",
     {{{412345.120, 4512345.330, 412301.410, 4512551.870}},
      {{418900.500, 4519002.210, 418856.902, 4519208.800}},
      {{425010.330, 4508800.040, 424966.611, 4509006.657}},
      {{409876.780, 4501234.560, 409833.090, 4501441.129}},
      {{421111.110, 4515555.550, 421067.452, 4515762.098}}}},
    {"harbour network",
     {{{4512345.123, 5678901.234, 4512367.456, 5678912.345}},
      {{4512350.871, 5678903.991, 4512373.206, 5678915.098}},
      {{4512347.402, 5678909.017, 4512369.733, 5678920.131}},
      {{4512341.650, 5678906.555, 4512363.988, 5678917.669}}}},
    {"rotated local system",
     {{{100.0, 200.0, 5210.442, 7388.104}},
      {{350.5, 180.2, 5427.019, 7260.566}},
      {{310.7, 420.9, 5507.891, 7489.315}},
      {{90.3, 505.6, 5334.210, 7651.772}},
      {{205.0, 333.0, 5388.507, 7485.338}},
      {{480.1, 290.4, 5593.264, 7290.871}}}},
};

// Runs both models on each network and compares parameters and residuals with the reference.
// Parameters are compared relatively, residuals absolutely, because residuals may lie close to
// zero, where a relative bound would be meaningless.
TEST(PlaneEstimation, AgreesWithNumpyLeastSquares) {
  for (const auto &c : kReferenceCases) {
    const TextRows rows = planeTable(c.points);
    for (const char *mode : {"affine", "similarity"}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      auto reference = numpyReference(mode, rows);
      // Must come before the reference is dereferenced below, since it is empty when the tool gave
      // no result.
      if (!reference) HS_SKIP_MISSING("numpy (python3-numpy) is not installed");
      // The conversion to std::string makes this a comparison of text; two const char pointers
      // would be compared by address.
      const bool affine = std::string(mode) == "affine";
      const PlaneEstimate estimate = affine ? estimateAffine(rows) : estimateSimilarity(rows);
      ASSERT_TRUE(estimate.solved) << estimate.warning;
      const auto &expected = (*reference)[0];
      if (affine) {
        for (std::size_t i = 0; i < 6; ++i)
          expectRelative(estimate.parameters[i], expected[i], 1e-9,
                         "parameter " + std::to_string(i));
      } else {
        // The reference gives a and b, the estimate a rotation in degrees and a scale, so a = s
        // cos(theta) and b = s sin(theta) are rebuilt first. This also makes the check independent
        // of how the sign is shared out: 0 degrees with scale -1 and 180 degrees with scale 1 both
        // give a = -1, b = 0.
        const long double theta = estimate.parameters[2] * 3.141592653589793L / 180;
        const long double s = estimate.parameters[3];
        expectRelative(estimate.parameters[0], expected[0], 1e-9, "X0");
        expectRelative(estimate.parameters[1], expected[1], 1e-9, "Y0");
        expectRelative(s * std::cos(theta), expected[2], 1e-9, "a");
        expectRelative(s * std::sin(theta), expected[3], 1e-9, "b");
      }
      // Stops the test on a wrong count, as the loop below indexes the residuals by point.
      ASSERT_EQ(estimate.residuals.size(), c.points.size());
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        // The index is i + 1 because the first reference line holds the parameters.
        EXPECT_NEAR(estimate.residuals[i].x, (*reference)[i + 1][0], 1e-6) << "point " << i;
        EXPECT_NEAR(estimate.residuals[i].y, (*reference)[i + 1][1], 1e-6) << "point " << i;
        // Ties the two outputs together: the adjusted coordinate less the given target must be the
        // residual, so both have to come from the same solution.
        EXPECT_NEAR(estimate.adjusted[i].x - c.points[i][2], estimate.residuals[i].x, 1e-9);
      }
    }
  }
}

// Four points are one more than the affine minimum, so the report includes the sections on
// adjusted coordinates and residuals.
TEST(PlaneEstimation, AffineReportOfAnExactFit) {
  // X = 100 + 2x, Y = 50 + 3y, four points: every residual is zero.
  const TextRows rows =
      planeTable({{{0, 0, 100, 50}}, {{10, 0, 120, 50}}, {{0, 10, 100, 80}}, {{10, 10, 120, 80}}});
  const PlaneEstimate estimate = estimateAffine(rows);
  ASSERT_TRUE(estimate.solved);
  // The layout is fixed to the character. Rows of the input table end in a tab and the later rows
  // do not; input cells appear without added decimals, adjusted coordinates and residuals with
  // three. A residual of zero must read "0.000", without a minus sign.
  const std::vector<std::string> expected{
      "SIX PARAMETER 2-D GENERAL AFFINE TRANSFORMATION CALCULATION REPORT",
      "",
      "INPUT DATA; IDENTICAL CONTROL POINTS IN BOTH SYSTEM",
      "",
      "No\tX(E)old\tY(N)old\tX(E)new\tY(N)new\t",
      "1\t0\t0\t100\t50\t",
      "2\t10\t0\t120\t50\t",
      "3\t0\t10\t100\t80\t",
      "4\t10\t10\t120\t80\t",
      "",
      "ADJUSTED COORDINATES",
      "",
      "1\t100.000\t50.000",
      "2\t120.000\t50.000",
      "3\t100.000\t80.000",
      "4\t120.000\t80.000",
      "",
      "RESIDUALS OF TARGET COORDINATES",
      "",
      "1\t0.000\t0.000",
      "2\t0.000\t0.000",
      "3\t0.000\t0.000",
      "4\t0.000\t0.000",
      "",
      "TRANSFORMATION PARAMETERS",
      "",
      "A0:\t100",
      "A1:\t2",
      "A2:\t0",
      "B0:\t50",
      "B1:\t0",
      "B2:\t3",
  };
  EXPECT_EQ(estimate.report, expected);
  // These are the same texts the report shows after its parameter names, in the same order.
  EXPECT_EQ(estimate.parameterTexts, (std::vector<std::string>{"100", "2", "0", "50", "0", "3"}));
}

TEST(PlaneEstimation, ResidualIsComputedMinusObserved) {
  // The fourth point lies 4 cm east of where the other three put it.
  const TextRows rows =
      planeTable({{{0, 0, 0, 0}}, {{10, 0, 10, 0}}, {{0, 10, 0, 10}}, {{10, 10, 10.04L, 10}}});
  const PlaneEstimate estimate = estimateAffine(rows);
  ASSERT_TRUE(estimate.solved);
  EXPECT_LT(estimate.residuals[3].x, 0);
  // Four corners and three unknowns per axis leave one degree of freedom, so the 4 cm error is
  // spread evenly over the corners, 1 cm each. The fitted X of the fourth point is 10.03, and
  // 10.03 - 10.04 = -0.01.
  EXPECT_NEAR(estimate.residuals[3].x, -0.01, 1e-12);
}

// Three points give six equations for the six affine unknowns, and two points give four for the
// four of the similarity. The fit is then exact and nothing is left to adjust, so the report
// leaves those sections out.
TEST(PlaneEstimation, ExactlyTheMinimumReproducesTheTargetsWithoutAdjustmentSections) {
  const TextRows affineRows =
      planeTable({{{0, 0, 1000, 2000}}, {{100, 0, 1099.9, 2001.5}}, {{0, 100, 998.7, 2100.2}}});
  // The second point moves by (86.6, -50) for a source step of (100, 0), which is a clockwise
  // turn.
  const TextRows similarityRows = planeTable({{{0, 0, 1000, 2000}}, {{100, 0, 1086.6, 1950}}});
  struct Case {
    const char *name;
    PlaneEstimate estimate;
    // The terms are the four heading lines, the table with its title row, the three lines around
    // the parameter title, and one line for each parameter. For the affine case that is 4 + 4 + 3
    // + 6 = 17.
    std::size_t reportLines; // items 1 to 5 and 14 to 17
  } cases[] = {
      {"affine", estimateAffine(affineRows), 4 + 4 + 3 + 6},
      {"similarity", estimateSimilarity(similarityRows), 4 + 3 + 3 + 4},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.estimate.solved) << c.estimate.warning;
    EXPECT_EQ(c.estimate.report.size(), c.reportLines);
    // Counts back from the end over the parameters, the blank line and the title itself. In the
    // affine case 17 - 6 - 2 = 9, after four heading lines, four table lines and a blank one.
    EXPECT_EQ(c.estimate.report[c.reportLines - c.estimate.parameters.size() - 2],
              "TRANSFORMATION PARAMETERS");
    for (const auto &r : c.estimate.residuals) {
      EXPECT_NEAR(r.x, 0, 1e-9);
      EXPECT_NEAR(r.y, 0, 1e-9);
    }
  }
  // The similarity pair above turns by 30 degrees clockwise at a scale of 1.
  EXPECT_NEAR(cases[1].estimate.parameters[2], 30, 1e-3);
  // 86.6 is a rounded 100 * cos 30, so the scale is sqrt(86.6^2 + 50^2) / 100 = 0.99998 and the
  // angle is slightly above 30 degrees. This is why both tolerances are wider than elsewhere.
  EXPECT_NEAR(cases[1].estimate.parameters[3], 1, 1e-4);
}

// Two refusals are told apart: too few points give the "no solution" message, while enough rows
// with unusable content give the "incorrect data" message. Both name the minimum of the model, 3
// or 2.
TEST(PlaneEstimation, RefusesTooFewDegenerateOrUnreadablePoints) {
  // Has three rows below the titles, enough for either model, so the refusal must come from the
  // empty cells and not from the count.
  const TextRows startGrid{{"No", "X(E)old", "Y(N)old", "X(E)new", "Y(N)new"},
                           {"", "", "", "", ""},
                           {"", "", "", "", ""},
                           {"", "", "", "", ""}};
  struct Case {
    const char *name;
    TextRows rows;
    // An empty similarityWarning means the similarity is not checked for that case. Two distinct
    // points, or several on one line, are enough to fix a similarity although they leave an affine
    // transformation undetermined.
    std::string affineWarning, similarityWarning;
  } cases[] = {
      {"one point", planeTable({{{1, 2, 3, 4}}}), noSolutionMessage(3), noSolutionMessage(2)},
      {"two points", planeTable({{{1, 2, 3, 4}}, {{5, 6, 7, 8}}}), noSolutionMessage(3), ""},
      {"empty grid before any file", startGrid, incorrectDataMessage(3), incorrectDataMessage(2)},
      {"collinear points",
       planeTable({{{0, 0, 5, 5}}, {{1, 1, 6, 6}}, {{2, 2, 7, 7}}, {{3, 3, 8, 8}}}),
       incorrectDataMessage(3), ""},
      {"nearly collinear points",
       planeTable({{{0, 0, 5, 5}}, {{1000, 1000, 6, 6}}, {{2000, 2000.000001L, 7, 7}}}),
       incorrectDataMessage(3), ""},
      {"one point repeated", planeTable({{{7, 8, 1, 2}}, {{7, 8, 1, 2}}, {{7, 8, 1, 2}}}),
       incorrectDataMessage(3), incorrectDataMessage(2)},
      {"a cell that is not a number", planeTable({{{0, 0, 0, 0}}, {{1, 0, 1, 0}}, {{0, 1, 0, 1}}}),
       incorrectDataMessage(3), incorrectDataMessage(2)},
  };
  // The points of this case would solve as they stand; a single cell with a decimal comma must be
  // enough to refuse the whole table. The case is picked by its position, so the index has to
  // follow when cases are added before it.
  cases[6].rows[2][3] = "1,5";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const PlaneEstimate affine = estimateAffine(c.rows);
    EXPECT_FALSE(affine.solved);
    EXPECT_EQ(affine.warning, c.affineWarning);
    // A refused estimate must leave no parameter texts behind that could be taken for a result.
    EXPECT_TRUE(affine.parameterTexts.empty());
    if (c.similarityWarning.empty()) continue;
    const PlaneEstimate similarity = estimateSimilarity(c.rows);
    EXPECT_FALSE(similarity.solved);
    EXPECT_EQ(similarity.warning, c.similarityWarning);
  }
}

// Targets of the source points (10, 0), (-10, 0), (0, 10), (0, -10), whose
// centroid is exactly the origin, so a quarter turn gives a exactly zero.
std::vector<std::array<long double, 4>>
symmetric(const std::vector<std::array<long double, 2>> &t) {
  // The targets in t must be given in the order of these four points, with at least four entries,
  // as the loop below reads exactly four.
  const long double source[4][2] = {{10, 0}, {-10, 0}, {0, 10}, {0, -10}};
  std::vector<std::array<long double, 4>> points;
  for (std::size_t i = 0; i < 4; ++i)
    points.push_back({source[i][0], source[i][1], t[i][0], t[i][1]});
  return points;
}

// Fixes which of two equal descriptions is reported, since adding 180 degrees and negating the
// scale gives the same transformation. With X = a x + b y and Y = -b x + a y, the anticlockwise
// quarter turn has a = 0, b = -1 and is reported as 90 degrees with scale -1, not as -90 with
// scale 1.
TEST(PlaneEstimation, SimilarityRotationAndScaleConventions) {
  struct Case {
    const char *name;
    std::vector<std::array<long double, 4>> points;
    long double rotation, scale;
  } cases[] = {
      {"identity", symmetric({{{10, 0}}, {{-10, 0}}, {{0, 10}}, {{0, -10}}}), 0, 1},
      // Half a turn: a < 0, b = 0 gives no rotation and a negative scale.
      {"half turn", symmetric({{{-10, 0}}, {{10, 0}}, {{0, -10}}, {{0, 10}}}), 0, -1},
      // A clockwise quarter turn: (1, 0) goes to (0, -1); a = 0, b = 2.
      {"quarter turn", symmetric({{{0, -20}}, {{0, 20}}, {{20, 0}}, {{-20, 0}}}), 90, 2},
      {"anticlockwise quarter turn", symmetric({{{0, 10}}, {{0, -10}}, {{-10, 0}}, {{10, 0}}}), 90,
       -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const PlaneEstimate estimate = estimateSimilarity(planeTable(c.points));
    ASSERT_TRUE(estimate.solved);
    // Source and target points are both centred on the origin, so neither shift may pick up
    // anything from the rotation.
    EXPECT_NEAR(estimate.parameters[0], 0, 1e-12);
    EXPECT_NEAR(estimate.parameters[1], 0, 1e-12);
    EXPECT_NEAR(estimate.parameters[2], c.rotation, 1e-12);
    EXPECT_NEAR(estimate.parameters[3], c.scale, 1e-12);
  }
}

// The row count fits a table whose title row is counted. With a minimum of 3, four rows are the
// titles and three points, a single solution without a check; five rows leave a surplus point and
// give no message.
TEST(ControlPointFile, CountMessages) {
  struct Case {
    int rowCount, minimum;
    std::optional<std::string> message;
  } cases[] = {
      {2, 3, kIncorrectCoordinateFile},
      {3, 3, kIncorrectCoordinateFile},
      {4, 3, kSingleSolution},
      {5, 3, std::nullopt},
      {2, 2, kIncorrectCoordinateFile},
      {3, 2, kSingleSolution},
      {4, 2, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(controlPointCountMessage(c.rowCount, c.minimum), c.message)
        << c.rowCount << " rows, minimum " << c.minimum;
}

} // namespace
} // namespace terravix::estimation
