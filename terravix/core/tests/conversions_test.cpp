/*
 * Checks convertPoint and convertGrid on four pages in both directions, and gridProblem, which
 * names a bad value in a grid. A setup holds two datums and a projection, and each test picks the
 * datum of either side by name. Known points are carried across, compared with fixed numbers and
 * often fed back to see that they return. Results are texts, so their decimals matter as well as
 * their values. The grid tests add what single points cannot show: rows that are skipped, rows
 * that stop the command, and what the target grid holds afterwards.
 */
#include "terravix/core/conversions.h"

#include "terravix/core/errors.h"
#include "terravix/core/field_check.h"

#include <gtest/gtest.h>

namespace terravix {
namespace {

using Texts = std::vector<std::string>;
using P = ConversionPage;
using D = Direction;

// Datum A is WGS-84 itself; datum B an ED50-like datum. The expected numbers
// below come from PROJ's cct (cart, helmert with the coordinate-frame
// convention, tmerc).
ConversionSetup setup(const char *left, const char *right) {
  // The side names are matched with the names of the two datums, so passing "WGS84" or "ED50"
  // chooses a datum, and a text that is neither makes a setup that the commands refuse.
  ConversionSetup s;
  s.datums.a = {"WGS84", "6378137", "298.257223563", "0", "0", "0", "0", "0", "0", "0"};
  s.datums.b = {"ED50", "6378388", "297", "-1.2", "0.3", "-0.25", "1.1", "-84", "-103", "-127"};
  s.leftDatumName = left;
  s.rightDatumName = right;
  s.tm = {"27", "0", "0.9996", "500000", "0"};
  return s;
}

// The texts of a converted point: the same decimals as `expected`, and values
// within the millimetre resolution of Cartesian values written with 3
// decimals (about 1e-8 degrees).
void expectPoint(const Texts &actual, const Texts &expected, double tolerance) {
  // An assertion rather than an expectation, because the loop indexes both lists by the same
  // position.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // The length from the point to the end stands for the number of decimals: ".860" gives 4 on
    // both sides, while a result cut to ".86" would fail even though its value is equal.
    EXPECT_EQ(actual[i].size() - actual[i].find('.'), expected[i].size() - expected[i].find('.'))
        << actual[i];
    EXPECT_NEAR(std::stod(actual[i]), std::stod(expected[i]), tolerance) << actual[i];
  }
}
constexpr double kDegreeTolerance = 2e-8;
// Lets the third decimal differ by one but not by two.
constexpr double kMetreTolerance = 0.0015;

// The same place as kPointD: 46 + 25/60 + 30.255/3600 is 46.42507083. The minus sign covers the
// whole angle, so the minutes and seconds of the longitude add to its size.
const Texts kPointDMS{"46  25  30.255", "-30  44  55.876", "10.123"};
const Texts kPointD{"46.42507083", "-30.74885444", "10.123"};
const Texts kEcefOnA{"3785057.860", "-2251770.329", "4597950.373"};
// Differs from kEcefOnA by about 95, 114 and 134 metres, so a shift left out or applied the wrong
// way cannot pass within the tolerance.
const Texts kEcefOnB{"3785152.838", "-2251656.532", "4598084.204"};

TEST(PointCommands, EcefPageGoesBothWaysAndReturnsThePoint) {
  struct Case {
    const char *left, *right;
    Texts ecef;
  } cases[] = {
      {"WGS84", "WGS84", kEcefOnA},
      {"WGS84", "ED50", kEcefOnB},
      {"ED50", "WGS84", {}}, // the reverse pair: only the round trip is checked
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.left) + " -> " + c.right);
    ConversionSetup s = setup(c.left, c.right);
    auto ecef = convertPoint(P::Ecef, D::LeftToRight, s, kPointDMS);
    ASSERT_TRUE(ecef);
    if (!c.ecef.empty()) expectPoint(*ecef, c.ecef, kMetreTolerance);
    // The way back starts from the texts just written, already rounded to millimetres, which is
    // why the point is compared within a tolerance and not exactly.
    auto back = convertPoint(P::Ecef, D::RightToLeft, s, *ecef);
    ASSERT_TRUE(back);
    expectPoint(*back, kPointD, kDegreeTolerance);
  }
}

TEST(PointCommands, CartesianPageCarriesEachWayToTheOtherSidesDatum) {
  ConversionSetup s = setup("WGS84", "ED50");
  auto right = convertPoint(P::Cartesian, D::LeftToRight, s, kEcefOnA);
  ASSERT_TRUE(right);
  expectPoint(*right, kEcefOnB, kMetreTolerance);
  auto left = convertPoint(P::Cartesian, D::RightToLeft, s, kEcefOnB);
  ASSERT_TRUE(left);
  expectPoint(*left, kEcefOnA, kMetreTolerance);
}

// With equal names on both sides the expected point is still the one on datum B, so the shift from
// A to B is applied. Two sides that both name "WGS84" in the test above give the unshifted point
// instead, as there only A bears that name.
TEST(PointCommands, EqualDatumNamesTakeAAsSourceAndStillRoundTrip) {
  ConversionSetup s = setup("SAME", "SAME");
  s.datums.a.name = s.datums.b.name = "SAME";
  auto ecef = convertPoint(P::Ecef, D::LeftToRight, s, kPointDMS);
  ASSERT_TRUE(ecef);
  expectPoint(*ecef, kEcefOnB, kMetreTolerance);
  expectPoint(*convertPoint(P::Ecef, D::RightToLeft, s, *ecef), kPointD, kDegreeTolerance);
}

TEST(PointCommands, DatumPageAcceptsEveryAngleFormAndHonoursPrecision) {
  ConversionSetup s = setup("WGS84", "WGS84");
  // Minutes with a fraction name the same point: 25.50425 / 60 is 0.42507083. Both sides use one
  // datum, so the result is the input in decimal form and can be compared exactly.
  const Texts dm{"46 25.50425", "-30  44.93126667", "10.123"};
  EXPECT_EQ(*convertPoint(P::Datum, D::LeftToRight, s, dm), kPointD);
  // Ten decimals pad the eight typed ones with zeros, and zero decimals round 10.6 to 11 without
  // leaving a point.
  s.precision.degrees = 10;
  s.precision.distance = 0;
  EXPECT_EQ(*convertPoint(P::Datum, D::RightToLeft, s, {"46.42507083", "-30.5", "10.6"}),
            (Texts{"46.4250708300", "-30.5000000000", "11"}));
}

TEST(PointCommands, MissingNumbersLeaveTheTargetAndUnchosenDatumsAreRefused) {
  ConversionSetup s = setup("WGS84", "ED50");
  // A missing value gives an empty result, not an exception; the exceptions below are kept for a
  // datum that was not chosen.
  EXPECT_FALSE(convertPoint(P::Datum, D::LeftToRight, s, {"46", "30", ""}));
  EXPECT_FALSE(convertPoint(P::Cartesian, D::LeftToRight, s, {"1", "2", ""}));
  EXPECT_FALSE(convertPoint(P::TransverseMercator, D::RightToLeft, s, {"500000", ""}));
  // Each pair spoils one side only, the first the left and the second the right, so a check of a
  // single side would be caught.
  for (auto [left, right] :
       {std::pair{"[CLICK TO SELECT DATUM]", "ED50"}, std::pair{"WGS84", ""}}) {
    ConversionSetup refused = setup(left, right);
    for (P page : {P::Ecef, P::Datum, P::TransverseMercator, P::Cartesian})
      for (D dir : {D::LeftToRight, D::RightToLeft}) {
        // A try block instead of EXPECT_THROW, so that the message can be compared too. The texts
        // "1", "2", "3" are good numbers, which leaves the datum as the reason for refusing.
        try {
          convertPoint(page, dir, refused, {"1", "2", "3"});
          ADD_FAILURE() << "not refused";
        } catch (const TerravixError &e) {
          EXPECT_EQ(e.what(), kDatumNotChosenMessage);
        }
      }
  }
}

TEST(PointCommands, TransverseMercatorProjectsOnTheGridSidesEllipsoid) {
  ConversionSetup same = setup("WGS84", "WGS84");
  // The longitude is typed in minutes, "28 30", and comes back below as 28.50000000.
  auto en = convertPoint(P::TransverseMercator, D::LeftToRight, same, {"41", "28 30"});
  ASSERT_TRUE(en);
  EXPECT_EQ(*en, (Texts{"626154.332", "4539840.583"}));
  EXPECT_EQ(*convertPoint(P::TransverseMercator, D::RightToLeft, same, *en),
            (Texts{"41.00000000", "28.50000000"}));
  // The same place with its grid side on datum B: the easting moves from 626154.332 to
  // 626231.2686, about 77 metres, far more than the 2 millimetres allowed.
  ConversionSetup shifted = setup("WGS84", "ED50");
  auto onB = convertPoint(P::TransverseMercator, D::LeftToRight, shifted, {"41", "28.5"});
  ASSERT_TRUE(onB);
  EXPECT_NEAR(std::stod((*onB)[0]), 626231.2686, 0.002);
  EXPECT_NEAR(std::stod((*onB)[1]), 4540037.7357, 0.002);
}

// Adds the header row itself, so the first list becomes row 1. Each list needs four texts,
// identifier first, because the loop reads four without looking at the size. The header words stay
// the same even for Cartesian rows.
StringGrid sourceGrid(std::initializer_list<Texts> rows) {
  StringGrid g(4, static_cast<int>(rows.size()) + 1);
  SetGridHeader(g, "No Latitude Longitude Height");
  int r = 1;
  for (const Texts &row : rows) {
    for (int c = 0; c < 4; ++c)
      g.setCell(c, r, row[static_cast<std::size_t>(c)]);
    ++r;
  }
  return g;
}

TEST(GridCommands, EmptyRowsStayEmptyAndTheProgressFollowsConvertedRows) {
  ConversionSetup s = setup("WGS84", "ED50");
  StringGrid source = sourceGrid({{"P1", "46  25  30.255", "-30  44  55.876", "10.123"},
                                  {"", "", "", ""},
                                  {"P3", "46  25  30.255", "-30  44  55.876", "10.123"}});
  source.setRowCount(5); // one more empty row
  // Larger than the source and holding an old text in row 20: the conversion has to cut the target
  // to the source's 5 rows while keeping the target's own header.
  StringGrid target(4, 30);
  SetGridHeader(target, "No X Y Z");
  target.setCell(1, 20, "stale");
  std::vector<int> progress;
  convertGrid(P::Ecef, D::LeftToRight, s, source, target, [&](int r) { progress.push_back(r); });
  ASSERT_EQ(target.rowCount(), 5);
  EXPECT_EQ(target.cell(1, 0), "X");
  for (int r : {1, 3}) {
    EXPECT_EQ(target.cell(0, r), r == 1 ? "P1" : "P3");
    expectPoint(Texts{std::string(target.cell(1, r)), std::string(target.cell(2, r)),
                      std::string(target.cell(3, r))},
                kEcefOnB, kMetreTolerance);
  }
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(target.cell(c, 2), "");
    EXPECT_EQ(target.cell(c, 4), "");
  }
  // The callback receives row numbers, not a running count: rows 2 and 4 are empty and go
  // unreported, so the second call says 3.
  EXPECT_EQ(progress, (std::vector<int>{1, 3}));

  StringGrid back(4, 9);
  convertGrid(P::Ecef, D::RightToLeft, s, target, back);
  expectPoint(Texts{std::string(back.cell(1, 3)), std::string(back.cell(2, 3)),
                    std::string(back.cell(3, 3))},
              kPointD, kDegreeTolerance);
}

TEST(GridCommands, TransverseMercatorSkipsZeroRowsStopsAtMissingGridValuesAndCopiesHeights) {
  ConversionSetup s = setup("WGS84", "WGS84");
  StringGrid geographic =
      sourceGrid({{"A", "41", "28.5", "h1"}, {"B", "", "0", "keep?"}, {"C", "41", "28.5", "h3"}});
  // Row B has no latitude and a longitude of 0. It is passed over whole, so neither its identifier
  // nor its height text reaches the target, and the command goes on to C.
  StringGrid grid(4, 9);
  convertGrid(P::TransverseMercator, D::LeftToRight, s, geographic, grid);
  EXPECT_EQ(grid.cell(1, 1), "626154.332");
  EXPECT_EQ(grid.cell(3, 1), "h1");
  EXPECT_EQ(grid.cell(0, 2), "");
  EXPECT_EQ(grid.cell(3, 2), "");
  EXPECT_EQ(grid.cell(0, 3), "C");
  EXPECT_EQ(grid.cell(3, 3), "h3");

  // In this direction an incomplete row ends the command instead of being skipped: row 1 is
  // converted and row 3, though complete, is not. The target still gets the source's four rows.
  grid.setCell(2, 2, "4539840.583"); // row 2: a northing without an easting
  StringGrid back(4, 9);
  convertGrid(P::TransverseMercator, D::RightToLeft, s, grid, back);
  EXPECT_EQ(back.cell(1, 1), "41.00000000");
  EXPECT_EQ(back.cell(3, 1), "h1");
  EXPECT_EQ(back.cell(0, 3), ""); // the command stopped at row 2
  EXPECT_EQ(back.rowCount(), 4);
}

// Each side's grid holds two good points; a value put into row 2, in any
// column the command reads, is either named with its row, point and field
// before anything converts, or converts to a point: no row vanishes unseen.
// A number beyond the range of numbers ("1e999", which an extended reader
// still takes) would reach the library as none and its row would stay
// empty; one within it can still give no point (an easting of 1e30), and
// the command then stops naming that row.
TEST(GridCommands, AValueNoNumberCanHoldIsNamedAndNoRowVanishesInAnyColumn) {
  struct Field {
    const char *name;
    int degrees; // the bound of an angle; 0 for a number
  };
  // The order of the fields is the order of the columns after the identifier. They are also the
  // names the messages must use, whatever the grid's header says.
  const std::vector<Field> geographic{{"Latitude", 90}, {"Longitude", 180}, {"Height", 0}};
  const std::vector<Field> cartesian{{"X", 0}, {"Y", 0}, {"Z", 0}};
  const Texts onEarth{"41", "28", "10"};
  const struct Side {
    P page;
    D direction;
    Texts good;
    std::vector<Field> fields;
  } sides[] = {
      {P::Ecef, D::LeftToRight, onEarth, geographic},
      {P::Ecef, D::RightToLeft, kEcefOnB, cartesian},
      {P::Datum, D::LeftToRight, onEarth, geographic},
      {P::Datum, D::RightToLeft, onEarth, geographic},
      {P::TransverseMercator, D::LeftToRight, {"41", "28", "h"}, {geographic[0], geographic[1]}},
      {P::TransverseMercator,
       D::RightToLeft,
       {"626154.332", "4539840.583", "h"},
       {{"Easting", 0}, {"Northing", 0}}},
      {P::Cartesian, D::LeftToRight, kEcefOnA, cartesian},
      {P::Cartesian, D::RightToLeft, kEcefOnB, cartesian},
  };
  // What a reader makes of the text. 1.8e308 lies just above the largest double, about 1.797e308,
  // while 1e308 still fits.
  enum class Reads { BeyondTheRange, NoNumber, Number };
  const std::pair<const char *, Reads> values[] = {
      {"1e999", Reads::BeyondTheRange},
      {"-1e999", Reads::BeyondTheRange},
      {"1e99999", Reads::BeyondTheRange},
      {"-1e99999", Reads::BeyondTheRange},
      {"1.8e308", Reads::BeyondTheRange},
      {"inf", Reads::NoNumber},
      {"-inf", Reads::NoNumber},
      {"nan", Reads::NoNumber},
      {"1e308", Reads::Number},
      {"-1e30", Reads::Number},
      {"1e30", Reads::Number},
  };
  const ConversionSetup s = setup("WGS84", "ED50");
  for (const Side &side : sides) {
    const Texts &g = side.good;
    // Row 1 stays good throughout, so a message that named the first row instead of the spoiled
    // one would fail.
    const StringGrid good = sourceGrid({{"P1", g[0], g[1], g[2]}, {"P2", g[0], g[1], g[2]}});
    SCOPED_TRACE(side.fields[0].name + std::string(side.direction == D::LeftToRight ? " >" : " <"));
    ASSERT_FALSE(gridProblem(side.page, side.direction, good));
    StringGrid target(4, 9);
    convertGrid(side.page, side.direction, s, good, target);
    EXPECT_EQ(target.cell(0, 2), "P2");
    for (std::size_t col = 0; col < side.fields.size(); ++col) {
      const Field &field = side.fields[col];
      for (const auto &[text, reads] : values) {
        SCOPED_TRACE(field.name + std::string(" ") + text);
        // A fresh copy for each value, so that one cell at a time is wrong.
        StringGrid source = good;
        source.setCell(static_cast<int>(col) + 1, 2, text);
        const std::string bound = std::to_string(field.degrees);
        std::string what;
        // The order of the cases matters. An angle that reads as a number is out of bounds for
        // each value listed, since even 1e30 exceeds 180, so both other kinds share one message. A
        // plain field given a number that fits leaves `what` empty, and the grid goes on to be
        // converted.
        if (reads == Reads::NoNumber && field.degrees > 0)
          what = " is not an angle: type degrees, minutes and seconds as numbers separated by "
                 "blanks.";
        else if (reads == Reads::NoNumber)
          what = " is not a number.";
        else if (field.degrees > 0)
          what = " lies outside -" + bound + " to " + bound + " degrees.";
        else if (reads == Reads::BeyondTheRange)
          what = " lies beyond the range of numbers.";
        const auto problem = gridProblem(side.page, side.direction, source);
        // If the value was accepted after all, "(taken)" appears in the failure output in place of
        // a message.
        if (!what.empty()) {
          EXPECT_EQ(problem.value_or("(taken)"),
                    "Row 2 (point \"P2\") of the grid: " + std::string(field.name) + " \"" + text +
                        "\"" + what);
          continue;
        }
        ASSERT_FALSE(problem) << *problem;
        // Two outcomes are accepted for a huge but valid number: a converted row 2, or an error
        // that names it. An error with another text fails.
        try {
          convertGrid(side.page, side.direction, s, source, target);
          EXPECT_EQ(target.cell(0, 2), "P2");
        } catch (const ConversionError &error) {
          EXPECT_STREQ(error.what(), "Row 2 (point \"P2\") of the grid: The conversion gave no "
                                     "result for this point.");
        }
      }
    }
  }
}

TEST(GridCommands, ARowThatGivesNoPointStopsTheCommandNamingItWhereAnEmptyRowStaysEmpty) {
  const ConversionSetup s = setup("WGS84", "WGS84");
  // An easting too large to unproject.
  StringGrid grid =
      sourceGrid({{"A", "626154.332", "4539840.583", ""}, {"B", "1e30", "4539840.583", ""}});
  StringGrid back(4, 9);
  try {
    convertGrid(P::TransverseMercator, D::RightToLeft, s, grid, back);
    ADD_FAILURE() << "row 2 gave the point " << back.cell(1, 2) << " " << back.cell(2, 2);
  } catch (const ConversionError &error) {
    EXPECT_STREQ(error.what(),
                 "Row 2 (point \"B\") of the grid: The conversion gave no result for this point.");
  }
  // The Datum page reads a row with a blank height as an empty one.
  StringGrid geographic =
      sourceGrid({{"P1", "41", "28", "10"}, {"P2", "41", "28", ""}, {"P3", "41", "28", "10"}});
  StringGrid target(4, 9);
  // P2 stays empty and P3 is still converted, so a blank height does not end the command as the
  // failed conversion above does.
  convertGrid(P::Datum, D::LeftToRight, s, geographic, target);
  EXPECT_EQ(target.cell(0, 1), "P1");
  EXPECT_EQ(target.cell(0, 2), "");
  EXPECT_EQ(target.cell(0, 3), "P3");
}

TEST(GridCommands, RefusedCommandLeavesTheTargetGrid) {
  // "nothing" matches neither datum. The refusal must come before the target is resized or
  // written, which the text in cell (1, 1) shows.
  ConversionSetup s = setup("WGS84", "nothing");
  StringGrid source = sourceGrid({{"P1", "1", "2", "3"}});
  StringGrid target(4, 3);
  target.setCell(1, 1, "kept");
  EXPECT_THROW(convertGrid(P::Datum, D::LeftToRight, s, source, target), TerravixError);
  EXPECT_EQ(target.cell(1, 1), "kept");
}

} // namespace
} // namespace terravix
