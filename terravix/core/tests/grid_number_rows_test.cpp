// The grid commands carry numbers between the library's steps; every cell
// they write must be the cell that the text functions lead to, also for
// cells that hold no number, several numbers or numbers beyond the range.
#include "terravix/core/conversions.h"

#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace terravix {
namespace {

using P = ConversionPage;
using D = Direction;
using platform::text::formatFixed;
using platform::text::formatGeneral;

ConversionSetup setup() {
  ConversionSetup s;
  s.datums.a = {"WGS84", "6378137", "298.257223563", "0", "0", "0", "0", "0", "0", "0"};
  s.datums.b = {"ED50", "6378388", "297", "-1.2", "0.3", "-0.25", "1.1", "-84", "-103", "-127"};
  s.leftDatumName = "WGS84";
  s.rightDatumName = "ED50";
  s.tm = {"27", "0", "0.9996", "500000", "0"};
  return s;
}

// Cells as users and files leave them: mostly numbers of the column's kind,
// now and then one of the odd ones.
class Cells {
public:
  explicit Cells(unsigned seed) : random_(seed) {}

  std::string angle(double low, double high) {
    if (const char *odd = oddCell()) return odd;
    const double degrees = uniform(low, high);
    switch (pick(4)) {
    case 0: // degrees, minutes and seconds
    {
      const double whole = std::trunc(degrees), minutes = std::fabs(degrees - whole) * 60;
      return (degrees < 0 && whole == 0 ? "-0" : formatGeneral(whole)) + "  " +
             formatGeneral(std::trunc(minutes)) + "  " +
             formatFixed((minutes - std::trunc(minutes)) * 60, pick(6));
    }
    case 1: // degrees and minutes
      return formatGeneral(std::trunc(degrees)) + " " +
             formatFixed(std::fabs(degrees - std::trunc(degrees)) * 60, pick(8));
    default:
      return formatFixed(degrees, pick(12));
    }
  }

  std::string number(double low, double high) {
    if (const char *odd = oddCell()) return odd;
    const double value = uniform(low, high);
    switch (pick(3)) {
    case 0:
      return formatGeneral(value);
    case 1:
      return " " + formatFixed(value, pick(5)) + "\t";
    default:
      return formatFixed(value / 1000, 6) + "e3";
    }
  }

  // A cell of a grid column that ends the grid's points when empty: empty
  // rarely, so that the rows behind it are compared too.
  std::string gridNumber(double low, double high) {
    std::string cell = number(low, high);
    if (cell.empty() && pick(50) != 0) cell = "0";
    return cell;
  }

private:
  const char *oddCell() {
    static const char *const odd[] = {"",       " ",   "abc", "12abc", "1 2",    "1e999",
                                      "1e-999", "-0",  "0",   "95",    "-400.5", "1e300",
                                      "1e-320", "+.5", "5e",  "1,5",   "\t7\t",  "--1"};
    if (pick(10) != 0) return nullptr;
    return odd[pick(std::size(odd))];
  }
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  std::mt19937_64 random_;
};

enum class Kind { Geographic, Ecef, Grid };

StringGrid grid(Kind kind, int rows, unsigned seed) {
  Cells cells(seed);
  StringGrid g(4, rows + 1);
  SetGridHeader(g, "No A B C");
  for (int r = 1; r <= rows; ++r) {
    g.setCell(0, r, "P" + std::to_string(r));
    switch (kind) {
    case Kind::Geographic:
      g.setCell(1, r, cells.angle(-90, 90));
      g.setCell(2, r, cells.angle(-180, 180));
      g.setCell(3, r, cells.number(-100, 5000));
      break;
    case Kind::Ecef:
      for (int c = 1; c <= 3; ++c)
        g.setCell(c, r, cells.number(-6.5e6, 6.5e6));
      break;
    case Kind::Grid:
      g.setCell(1, r, cells.gridNumber(100000, 900000));
      g.setCell(2, r, cells.gridNumber(-9.5e6, 9.5e6));
      g.setCell(3, r, "h" + std::to_string(r));
      break;
    }
  }
  return g;
}

struct Command {
  P page;
  D direction;
  Kind source;
};

const Command kCommands[] = {
    {P::Ecef, D::LeftToRight, Kind::Geographic},
    {P::Ecef, D::RightToLeft, Kind::Ecef},
    {P::Datum, D::LeftToRight, Kind::Geographic},
    {P::Datum, D::RightToLeft, Kind::Geographic},
    {P::TransverseMercator, D::LeftToRight, Kind::Geographic},
    {P::TransverseMercator, D::RightToLeft, Kind::Grid},
    {P::Cartesian, D::LeftToRight, Kind::Ecef},
    {P::Cartesian, D::RightToLeft, Kind::Ecef},
};

// Both ways of converting, with the rows each reports and what each throws.
void expectSameCells(const ConversionSetup &s, const Command &c, const StringGrid &source) {
  auto run = [&](auto convert, StringGrid &target, std::vector<int> &rows) -> std::string {
    try {
      convert(c.page, c.direction, s, source, target, [&](int r) { rows.push_back(r); });
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  };
  StringGrid numbers, texts;
  std::vector<int> numberRows, textRows;
  const std::string numberError = run(convertGrid, numbers, numberRows);
  const std::string textError = run(convertGridThroughTexts, texts, textRows);
  EXPECT_EQ(numberError, textError);
  EXPECT_EQ(numberRows, textRows);
  ASSERT_EQ(numbers.rowCount(), texts.rowCount());
  for (int r = 0; r < texts.rowCount(); ++r)
    for (int col = 0; col < texts.colCount(); ++col)
      ASSERT_EQ(numbers.cell(col, r), texts.cell(col, r))
          << "row " << r << " column " << col << ": " << source.cell(1, r) << " | "
          << source.cell(2, r) << " | " << source.cell(3, r);
}

TEST(GridNumberRows, WriteTheCellsOfTheTextFunctionsOnEveryPageBothWays) {
  unsigned seed = 1;
  for (const Command &c : kCommands) {
    SCOPED_TRACE(static_cast<int>(c.page) * 2 + static_cast<int>(c.direction));
    for (int variant = 0; variant < 3; ++variant) {
      ConversionSetup s = setup();
      if (variant == 1) {
        // Other decimals, the datums the other way round.
        s.precision.degrees = 10;
        s.precision.distance = 0;
        std::swap(s.leftDatumName, s.rightDatumName);
      } else if (variant == 2) {
        s.precision.degrees = 3;
        s.precision.distance = 7;
        s.tm = {"-177 30", "41", "1", "0", "10000000"}; // across the antimeridian
      }
      const int rows = variant == 0 ? 3000 : 600;
      expectSameCells(s, c, grid(c.source, rows, seed++));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(GridNumberRows, FollowTheTextFunctionsWithParametersTheyRefuse) {
  // A datum the library refuses answers no row; a seven-parameter set
  // without an inverse stops the command with the library's error; a scale
  // factor of 0 gives no grid point.
  ConversionSetup refused = setup();
  refused.datums.b.semiMajorAxis = "-6378388";
  ConversionSetup singular = setup();
  singular.datums.b.scaleDifference = "-1000000";
  ConversionSetup flat = setup();
  flat.tm.scaleFactor = "0";
  unsigned seed = 100;
  for (const ConversionSetup &s : {refused, singular, flat})
    for (const Command &c : kCommands) {
      SCOPED_TRACE(static_cast<int>(c.page) * 2 + static_cast<int>(c.direction));
      expectSameCells(s, c, grid(c.source, 60, seed++));
    }
}

} // namespace
} // namespace terravix
