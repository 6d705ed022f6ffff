// Applying stored plane parameters to coordinate lists in both directions.
#include "terravix/estimation/messages.h"
#include "terravix/estimation/plane_apply.h"

#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace terravix::estimation {
namespace {

// Row 0 holds the titles and the data starts at row 1. The heights are chosen to be carried as
// text: one is a number, one a word and one empty. P2 adds a negative easting, and P3 at the
// origin leaves just the shifts of a transformation.
const TextRows kSourceList{{"No", "X(E)", "Y(N)", "H"},
                           {"P1", "412345.120", "4512345.330", "12.5"},
                           {"P2", "-118900.500", "519002.210", "code"},
                           {"P3", "0", "0", ""}};

// Meant for cells known to hold a number, since the parse result is dereferenced without a test.
long double cellNumber(const TextRows &rows, std::size_t r, std::size_t c) {
  return *platform::text::parseNumber(rows[r][c]);
}

using ApplyFunction = ApplyResult (*)(ApplyDirection, std::span<const std::string>,
                                      const TextRows &, int, const ApplyProgress &);

// Sends the list forward, feeds the written text back in and expects the starting coordinates. The
// way back therefore works on rounded cells, not on the full values of the first pass.
TEST(PlaneApply, BackwardUndoesForward) {
  // The labels are the parameters as text. The affine order is A0, A1, A2, B0, B1, B2; the
  // similarity order is X0, Y0, the rotation in degrees and the scale. The half turn is written as
  // rotation 0 with scale -1, which takes (x, y) to (-x, -y).
  struct Case {
    const char *name;
    ApplyFunction apply;
    std::vector<std::string> labels;
  } cases[] = {
      {"affine", applyAffine, {"-44.123", "1.0000123", "0.00012", "207.5", "-0.00011", "0.99998"}},
      {"affine with shear", applyAffine, {"10", "2", "0.5", "-20", "0.25", "3"}},
      {"similarity", applySimilarity, {"-44.123", "207.5", "0.5", "1.0000123"}},
      // At exactly 90 degrees the cosine of the page's pi is 6e-17, not zero:
      // the backward direction must not divide by it.
      {"similarity quarter turn", applySimilarity, {"1000", "2000", "90", "1.5"}},
      {"similarity negative quarter turn", applySimilarity, {"1000", "2000", "-90", "0.5"}},
      {"similarity half turn", applySimilarity, {"0", "0", "0", "-1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Ten decimals keep the rounding of the written cells near 1e-10, so even the scale of 0.5,
    // which doubles it on the way back, stays far below the 1e-6 allowed.
    const ApplyResult forward = c.apply(ApplyDirection::Forward, c.labels, kSourceList, 10, {});
    ASSERT_TRUE(forward.ok) << forward.warning;
    TextRows targetList = forward.rows;
    // The forward result has an empty title row, so titles are filled in before the list is used
    // as input again.
    targetList[0] = {"No", "X", "Y", "H"};
    const ApplyResult backward = c.apply(ApplyDirection::Backward, c.labels, targetList, 10, {});
    ASSERT_TRUE(backward.ok) << backward.warning;
    ASSERT_EQ(backward.rows.size(), kSourceList.size());
    for (std::size_t r = 1; r < kSourceList.size(); ++r) {
      // Names and heights are compared as text, so "code" and the empty height must come back
      // unchanged. The coordinates are compared as numbers, because their count of decimals
      // differs from the source.
      EXPECT_EQ(backward.rows[r][0], kSourceList[r][0]);
      EXPECT_EQ(backward.rows[r][3], kSourceList[r][3]);
      EXPECT_NEAR(cellNumber(backward.rows, r, 1), cellNumber(kSourceList, r, 1), 1e-6) << r;
      EXPECT_NEAR(cellNumber(backward.rows, r, 2), cellNumber(kSourceList, r, 2), 1e-6) << r;
    }
  }
}

// For P1, X = 10 + 2 * 412345.120 + 0.5 * 4512345.330 = 10 + 824690.240 + 2256172.665 =
// 3080872.905. Y = -20 + 103086.280 + 13537035.990 = 13640102.270, whose last zero shows that the
// decimals are padded to the number asked for.
TEST(PlaneApply, ForwardWritesTheModelWithTheListDecimals) {
  const std::vector<std::string> affine{"10", "2", "0.5", "-20", "0.25", "3"};
  const ApplyResult result = applyAffine(ApplyDirection::Forward, affine, kSourceList, 3, {});
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.rows[0].empty()); // the written list keeps its own titles
  // X = 10 + 2 x + 0.5 y, Y = -20 + 0.25 x + 3 y
  EXPECT_EQ(result.rows[1],
            (std::vector<std::string>{"P1", "3080872.905", "13640102.270", "12.5"}));
  // With zero decimals the text has no decimal point. P3 lies at the origin, so its result is the
  // two shifts, 10 and -20.
  const ApplyResult rounded = applyAffine(ApplyDirection::Forward, affine, kSourceList, 0, {});
  EXPECT_EQ(rounded.rows[3], (std::vector<std::string>{"P3", "10", "-20", ""}));

  // A clockwise turn by 30 degrees: (1, 0) goes to (cos 30, -sin 30).
  const std::vector<std::string> similarity{"0", "0", "30", "1"};
  const TextRows unit{{"No", "X", "Y", "H"}, {"E", "1", "0", "h"}};
  const ApplyResult turned = applySimilarity(ApplyDirection::Forward, similarity, unit, 6, {});
  EXPECT_EQ(turned.rows[1], (std::vector<std::string>{"E", "0.866025", "-0.500000", "h"}));
}

// Parameters that cannot be used stop the run before the first row and give one common message. A
// bad cell or an overflowing result stops it at its row, and the message names that row.
TEST(PlaneApply, FailuresSayWhatStoppedThemAndKeepFinishedRows) {
  TextRows badX = kSourceList, badY = kSourceList;
  // Column 1 is the easting. The bad cell sits in the second data row, so one finished row must be
  // reported.
  badX[2][1] = "abc";
  badY[3][2] = std::string(5000, '\x01');
  // X = x and Y = y, so the parameters give no cause for a failure and the bad cell alone stops
  // the run.
  const std::vector<std::string> identity{"0", "1", "0", "0", "0", "1"};
  // The singular case has A1 * B2 - A2 * B1 = 1 * 4 - 2 * 2 = 0, so it has no inverse, just as a
  // scale of 0 has none. In the range case 1e4931 is itself a valid long double, but times
  // 412345.12 it passes the largest one, about 1.19e4932.
  struct Case {
    const char *name;
    ApplyFunction apply;
    ApplyDirection direction;
    std::vector<std::string> labels;
    // A reference, so the lists it names must outlive the table.
    const TextRows &list;
    // Counts finished data rows without the title row: a failure in row 2 leaves 1.
    int rowsWritten;
    std::string warning;
  } cases[] = {
      {"empty labels",
       applyAffine,
       ApplyDirection::Forward,
       {"", "", "", "", "", ""},
       kSourceList,
       0,
       kFirstCalculateParameters},
      {"label not a number",
       applySimilarity,
       ApplyDirection::Forward,
       {"1", "2", "x", "1"},
       kSourceList,
       0,
       kFirstCalculateParameters},
      {"singular affine backward",
       applyAffine,
       ApplyDirection::Backward,
       {"0", "1", "2", "0", "2", "4"},
       kSourceList,
       0,
       kFirstCalculateParameters},
      {"zero scale backward",
       applySimilarity,
       ApplyDirection::Backward,
       {"0", "0", "10", "0"},
       kSourceList,
       0,
       kFirstCalculateParameters},
      {"X cell not a number", applyAffine, ApplyDirection::Forward, identity, badX, 1,
       "Row 2 (point \"P2\") of the list: the X (easting) cell \"abc\" is not a number. The "
       "rows before it were transformed."},
      // A cell of binary garbage is quoted as a short row of escapes.
      {"Y cell not a number", applyAffine, ApplyDirection::Forward, identity, badY, 2,
       "Row 3 (point \"P3\") of the list: the Y (northing) cell "
       "\"\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01...\" is not a number. The rows "
       "before it were transformed."},
      {"result beyond the range",
       applyAffine,
       ApplyDirection::Forward,
       {"0", "1e4931", "0", "0", "0", "1"},
       kSourceList,
       0,
       "Row 1 (point \"P1\") of the list transforms beyond the range of numbers. The rows "
       "before it were transformed."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ApplyResult result = c.apply(c.direction, c.labels, c.list, 3, {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.warning, c.warning);
    EXPECT_EQ(result.rowsWritten, c.rowsWritten);
    // The result keeps the full row count of the list after a failure too, so rowsWritten is what
    // tells finished rows from the rest.
    EXPECT_EQ(result.rows.size(), c.list.size());
  }
}

// A list without data rows is a success with nothing written, not a failure.
TEST(PlaneApply, TitleOnlyListAndProgress) {
  const std::vector<std::string> labels{"0", "1", "0", "0", "0", "1"};
  const ApplyResult empty =
      applyAffine(ApplyDirection::Forward, labels, TextRows{{"No", "X", "Y", "H"}}, 3, {});
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.rows.size(), 1u);
  EXPECT_EQ(empty.rowsWritten, 0);

  // The callback receives the number of each data row in turn and a closing 0, which marks the end
  // of the run.
  std::vector<int> positions;
  applyAffine(ApplyDirection::Forward, labels, kSourceList, 3,
              [&](int row) { positions.push_back(row); });
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 0}));
}

} // namespace
} // namespace terravix::estimation
