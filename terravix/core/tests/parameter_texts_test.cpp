/*
 * Checks how datum and projection entries become blank-separated parameter strings, and how clicks
 * switch a datum name. The datum tests start from the same two datums, A named WGS84 and B named
 * ED50, and change a single field where they need an odd case. The names on the two sides select
 * whose numbers enter the string and in which order; a name that matches neither datum gives an
 * empty string.
 */
#include "terravix/core/parameter_texts.h"

#include "terravix/core/errors.h"

#include <gtest/gtest.h>

namespace terravix {
namespace {

Datums twoDatums() {
  Datums d;
  d.a = {"WGS84", "6378137", "298.257223563", "0", "0", "0", "0", "0", "0", "0"};
  d.b = {"ED50", "6378388", "297", "-1.2", "0.3", "-0.25", "1.1", "-84", "-103", "-127"};
  return d;
}

// A block is the semi-major axis, the flattening and the other seven values as entered. Only the
// inverse flattening is recomputed, to 15 significant digits: 1 / 297 becomes 0.00336700336700337.
const std::string kBlockA = "6378137 0.00335281066474748 0 0 0 0 0 0 0";
const std::string kBlockB = "6378388 0.00336700336700337 -1.2 0.3 -0.25 1.1 -84 -103 -127";

TEST(ParameterTexts, DatumPairFollowsTheNamesOnTheTwoSides) {
  Datums d = twoDatums();
  struct Case {
    const char *first, *second;
    std::string text;
  } cases[] = {
      {"WGS84", "ED50", kBlockA + " " + kBlockB},  {"ED50", "WGS84", kBlockB + " " + kBlockA},
      {"WGS84", "WGS84", kBlockA + " " + kBlockA}, {"ED50", "ED50", kBlockB + " " + kBlockB},
      {"[CLICK TO SELECT DATUM]", "ED50", ""},     {"WGS84", "wgs84", ""}, // names compare exactly
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    EXPECT_EQ(ComposeDatumParameters(d, c.first, c.second), c.text);
  }
  EXPECT_EQ(ComposeEllipsoidPair(d, "ED50", "WGS84"),
            "6378388 0.00336700336700337 6378137 0.00335281066474748");
  EXPECT_EQ(ComposeEllipsoidPair(d, "", "WGS84"), "");
}

TEST(ParameterTexts, EqualNamesGiveDatumAFirst) {
  Datums d = twoDatums();
  // Each side now matches both datums, and the pairing A then B wins over A with itself.
  d.b.name = d.a.name;
  EXPECT_EQ(ComposeDatumParameters(d, "WGS84", "WGS84"), kBlockA + " " + kBlockB);
}

TEST(ParameterTexts, BadInverseFlatteningFailsOnlyWhenItsDatumIsUsed) {
  Datums d = twoDatums();
  d.b.inverseFlattening = "abc";
  EXPECT_EQ(ComposeDatumParameters(d, "WGS84", "WGS84"), kBlockA + " " + kBlockA);
  try {
    ComposeDatumParameters(d, "WGS84", "ED50");
    FAIL() << "no error";
  } catch (const ConversionError &e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
  // Zero reads as a number but has no reciprocal, so it must fail as well.
  d.b.inverseFlattening = "0";
  EXPECT_THROW(ComposeEllipsoidPair(d, "ED50", "WGS84"), ConversionError);
}

TEST(ParameterTexts, ProjectionAnglesAcceptEveryAngleForm) {
  EXPECT_EQ(ComposeTMParameters({"27", "0", "1", "500000", "0"}), "27 0 1 500000 0");
  EXPECT_EQ(ComposeTMParameters({"30  30", "-1 30 0", "0.9996", "9500000", "0"}),
            "30.5 -1.5 0.9996 9500000 0");
  // An empty or unreadable angle counts as 0. The other three texts are copied as they are, so
  // three empty ones leave three trailing blanks.
  EXPECT_EQ(ComposeTMParameters({"", "x", "", "", ""}), "0 0   ");
}

TEST(DatumNames, ClicksAlternateAndColourFollowsTheName) {
  Datums d = twoDatums();
  std::string shown(kClickToSelectDatum);
  EXPECT_EQ(ColourDatumName(shown, d), NameColour::Red);
  const std::pair<const char *, NameColour> expected[] = {
      {"WGS84", NameColour::Aqua}, {"ED50", NameColour::Lime}, {"WGS84", NameColour::Aqua}};
  for (const auto &[name, colour] : expected) {
    shown = ToggleDatumName(shown, d);
    EXPECT_EQ(shown, name);
    EXPECT_EQ(ColourDatumName(shown, d), colour);
  }
  d.b.name = d.a.name;
  for (int i = 0; i < 3; ++i) {
    shown = ToggleDatumName(shown, d);
    EXPECT_EQ(shown, "WGS84");
    EXPECT_EQ(ColourDatumName(shown, d), NameColour::Aqua);
  }
}

} // namespace
} // namespace terravix
