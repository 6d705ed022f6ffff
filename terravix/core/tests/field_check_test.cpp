// The checks of typed point and parameter texts: a text is taken only when it
// is wholly what its field holds, and every refusal names the field.
#include "terravix/core/field_check.h"

#include <gtest/gtest.h>

namespace terravix {
namespace {

// A typed text, the kind of field it is typed into, and the exact refusal expected. The refusal
// starts with the field's name, which nameOf below supplies for each kind.
struct Case {
  FieldKind kind;
  const char *text;
  const char *problem; // nullptr: taken
};

TEST(FieldCheck, TextsAreTakenOnlyWhenWhollyWhatTheFieldHolds) {
  // The limits are tested right at their edges. "-90" is taken but "-90 0 0.1" is not, being a
  // tenth of a second further out. Sixty itself is allowed for seconds, so "41 59 60.0000" passes
  // and means 42 degrees. Angles report a huge number through their own limits: "-1e99999" lies
  // outside the latitudes and "40 1e999" breaks the rule for minutes. Only the plain number kinds
  // speak of the range of numbers.
  const Case cases[] = {
      // Angles: a number prefix is no angle, whatever follows it.
      {FieldKind::Latitude, "abc",
       "Latitude \"abc\" is not an angle: type degrees, minutes and seconds as numbers separated "
       "by blanks."},
      {FieldKind::Latitude, "N40",
       "Latitude \"N40\" is not an angle: type degrees, minutes and seconds as numbers separated "
       "by blanks."},
      {FieldKind::Latitude, "", "Latitude is empty."},
      {FieldKind::Latitude, "   ", "Latitude is empty."},
      {FieldKind::Latitude, "4O",
       "Latitude \"4O\" is not an angle: type degrees, minutes and seconds as numbers separated "
       "by blanks."},
      {FieldKind::Latitude, "41,5",
       "Latitude \"41,5\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {FieldKind::Latitude, "40°30'15\"",
       "Latitude \"40°30'15\"\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {FieldKind::Latitude, "40:30:15",
       "Latitude \"40:30:15\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {FieldKind::Latitude, "40-30-15",
       "Latitude \"40-30-15\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {FieldKind::Latitude, "40 30 15 2",
       "Latitude \"40 30 15 2\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {FieldKind::Latitude, "40 -30",
       "Latitude \"40 -30\" is not an angle: its minutes and seconds lie from 0 to 60."},
      {FieldKind::Latitude, "40 30 75",
       "Latitude \"40 30 75\" is not an angle: its minutes and seconds lie from 0 to 60."},
      {FieldKind::Latitude, "95", "Latitude \"95\" lies outside -90 to 90 degrees."},
      {FieldKind::Latitude, "-90 0 0.1", "Latitude \"-90 0 0.1\" lies outside -90 to 90 degrees."},
      {FieldKind::Latitude, "46  25  30.255", nullptr},
      {FieldKind::Latitude, "\t-0 30\t0 ", nullptr},
      {FieldKind::Latitude, "46 25.50425", nullptr},
      {FieldKind::Latitude, "-90", nullptr},
      {FieldKind::Latitude, "41 59 60.0000", nullptr}, // seconds rounded up by the toggle
      {FieldKind::Longitude, "200", "Longitude \"200\" lies outside -180 to 180 degrees."},
      {FieldKind::Longitude, "180", nullptr},
      {FieldKind::Longitude, "-30  44  55.876", nullptr},
      // Numbers.
      {FieldKind::Number, "abc", "Height \"abc\" is not a number."},
      {FieldKind::Number, "4O", "Height \"4O\" is not a number."},
      {FieldKind::Number, "41,5", "Height \"41,5\" is not a number."},
      {FieldKind::Number, "1 2", "Height \"1 2\" is not a number."},
      // A number beyond the range of numbers, which no conversion takes.
      {FieldKind::Number, "1e99999", "Height \"1e99999\" lies beyond the range of numbers."},
      {FieldKind::Number, " -1e999", "Height \" -1e999\" lies beyond the range of numbers."},
      {FieldKind::Number, "1e308", nullptr},
      {FieldKind::Number, "-1e-99999", nullptr}, // a zero, as too small a double reads
      {FieldKind::Number, "1e999x", "Height \"1e999x\" is not a number."},
      {FieldKind::Number, "inf", "Height \"inf\" is not a number."},
      {FieldKind::Positive, "1e999", "Scale Factor \"1e999\" lies beyond the range of numbers."},
      {FieldKind::Latitude, "-1e99999", "Latitude \"-1e99999\" lies outside -90 to 90 degrees."},
      {FieldKind::Latitude, "40 1e999",
       "Latitude \"40 1e999\" is not an angle: its minutes and seconds lie from 0 to 60."},
      {FieldKind::Number, "", "Height is empty."},
      {FieldKind::Number, " -10.125 ", nullptr},
      {FieldKind::Number, ".5", nullptr},
      {FieldKind::Number, "1.5E3", nullptr},
      {FieldKind::Positive, "0", "Scale Factor \"0\" must be greater than 0."},
      {FieldKind::Positive, "-0.9996", "Scale Factor \"-0.9996\" must be greater than 0."},
      {FieldKind::Positive, "0.9996", nullptr},
      {FieldKind::InverseFlattening, "1", "Inverse flattening \"1\" must be greater than 1."},
      {FieldKind::InverseFlattening, "0", "Inverse flattening \"0\" must be greater than 1."},
      {FieldKind::InverseFlattening, "298.257223563", nullptr},
  };
  // The checker knows only the kind and takes the name from its caller, so these names must match
  // the start of the expected texts. That is why a plain Number is reported as a Height here.
  auto nameOf = [](FieldKind kind) {
    switch (kind) {
    case FieldKind::Latitude:
      return "Latitude";
    case FieldKind::Longitude:
      return "Longitude";
    case FieldKind::Number:
      return "Height";
    case FieldKind::Positive:
      return "Scale Factor";
    case FieldKind::InverseFlattening:
      return "Inverse flattening";
    }
    // Not reached for the five kinds above; it gives the lambda a result on the path after the
    // switch.
    return "";
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const auto problem = fieldProblem(c.text, {nameOf(c.kind), c.kind});
    // A text that was wrongly taken shows up as "(taken)" in the failure message, so an empty
    // result is never dereferenced. The other branch prints the unexpected refusal.
    if (c.problem)
      EXPECT_EQ(problem.value_or("(taken)"), c.problem);
    else
      EXPECT_FALSE(problem) << *problem;
  }
}

TEST(FieldCheck, DatumsAndProjectionNameTheirFirstBadEdit) {
  // The base for the cases below. It has to pass by itself, or a refusal could come from a field
  // other than the one a case changes.
  const DatumDefinition good{"ED50",  "6378388", "297", "-1.2", "0.3",
                             "-0.25", "1.1",     "-84", "-103", "-127"};
  EXPECT_FALSE(datumProblem(good, kDatumALabel));
  // Names the member to spoil by a pointer to member, so that one loop can reach any text of the
  // datum.
  struct DatumCase {
    std::string DatumDefinition::*field;
    const char *text;
    const char *problem;
  } datumCases[] = {
      {&DatumDefinition::semiMajorAxis, "", "Datum B [Green], Semi major axis is empty."},
      {&DatumDefinition::semiMajorAxis, "-6378388",
       "Datum B [Green], Semi major axis \"-6378388\" must be greater than 0."},
      {&DatumDefinition::inverseFlattening, "0.5",
       "Datum B [Green], Inverse flattening \"0.5\" must be greater than 1."},
      {&DatumDefinition::scaleDifference, "", "Datum B [Green], Scale Difference is empty."},
      {&DatumDefinition::rotationZ, "1\"", "Datum B [Green], Z Rotation \"1\"\" is not a number."},
      {&DatumDefinition::shiftY, "-103 m", "Datum B [Green], Y Shift \"-103 m\" is not a number."},
  };
  for (const DatumCase &c : datumCases) {
    // A fresh copy for each case, so that only one field is bad at a time and the message must
    // name that one.
    DatumDefinition d = good;
    d.*c.field = c.text;
    // The label passed in leads the message. Datum B is used here and Datum A further down, which
    // shows that the label is not fixed in the check.
    EXPECT_EQ(datumProblem(d, kDatumBLabel).value_or("(taken)"), c.problem);
  }
  // Empty seven parameters: the first of them is named.
  DatumDefinition bare{"LOCAL", "6378137", "298.257223563", "", "", "", "", "", "", ""};
  // All seven parameters are empty but only one is reported: the check stops at the first problem,
  // and the scale difference comes before the rotations and shifts.
  EXPECT_EQ(datumProblem(bare, kDatumALabel).value_or(""),
            "Datum A [Blue], Scale Difference is empty.");

  // A valid projection, checked first for the same reason as the valid datum above.
  const TMParameters tm{"27", "0", "0.9996", "500000", "0"};
  EXPECT_FALSE(projectionProblem(tm));
  // The same pattern for the projection. The central meridian is held to the longitude limits and
  // the reference latitude to the latitude limits, so 95 is refused for the second although it
  // would pass as a longitude.
  struct TmCase {
    std::string TMParameters::*field;
    const char *text;
    const char *problem;
  } tmCases[] = {
      {&TMParameters::centralMeridian, "abc",
       "Central Meridian \"abc\" is not an angle: type degrees, minutes and seconds as numbers "
       "separated by blanks."},
      {&TMParameters::centralMeridian, "181",
       "Central Meridian \"181\" lies outside -180 to 180 "
       "degrees."},
      {&TMParameters::referenceLatitude, "95",
       "Reference Latidute \"95\" lies outside -90 to 90 degrees."},
      {&TMParameters::scaleFactor, "0", "Scale Factor \"0\" must be greater than 0."},
      {&TMParameters::falseEasting, "", "False Easting is empty."},
      {&TMParameters::falseNorthing, "O", "False Northing \"O\" is not a number."},
  };
  for (const TmCase &c : tmCases) {
    TMParameters p = tm;
    p.*c.field = c.text;
    EXPECT_EQ(projectionProblem(p).value_or("(taken)"), c.problem);
  }
}

TEST(FieldCheck, ConversionChecksOnlyTheDatumsItsSidesName) {
  ConversionSetup setup;
  setup.datums.a = {"WGS84", "6378137", "298.257223563", "0", "0", "0", "0", "0", "0", "0"};
  // The empty semi-major axis makes this datum fail whenever it is checked, so a result without a
  // problem proves that it was not looked at.
  setup.datums.b = {"ED50", "", "297", "", "", "", "", "", "", ""}; // not usable
  setup.tm = {"27", "0", "0.9996", "500000", "0"};
  setup.leftDatumName = "WGS84";
  setup.rightDatumName = "WGS84";
  // Both sides name datum A, so the broken datum B must not stand in the way of the conversion.
  EXPECT_FALSE(conversionSetupProblem(ConversionPage::Datum, Direction::LeftToRight, setup));
  // Now one side names datum B, and its first empty field is reported even though several others
  // are empty too. The direction is reversed here, so the datum is checked as the source.
  setup.rightDatumName = "ED50";
  EXPECT_EQ(
      conversionSetupProblem(ConversionPage::Datum, Direction::RightToLeft, setup).value_or(""),
      "Datum B [Green], Semi major axis is empty.");
  // This text names neither datum. The answer must be the request to choose one, not a complaint
  // about a field.
  setup.rightDatumName = "[CLICK TO SELECT DATUM]";
  EXPECT_EQ(
      conversionSetupProblem(ConversionPage::Ecef, Direction::LeftToRight, setup).value_or(""),
      kDatumNotChosenMessage);
  setup.rightDatumName = "WGS84";
  // The setup now holds a bad scale factor, but only the page that uses the projection may refuse
  // it: the Cartesian page passes and the Transverse Mercator page does not.
  setup.tm.scaleFactor = "0";
  EXPECT_FALSE(conversionSetupProblem(ConversionPage::Cartesian, Direction::LeftToRight, setup));
  EXPECT_EQ(
      conversionSetupProblem(ConversionPage::TransverseMercator, Direction::LeftToRight, setup)
          .value_or(""),
      "Scale Factor \"0\" must be greater than 0.");

  // The fields to type depend on the direction as well as the page. Right to left on this page
  // starts from grid coordinates, so there are two fields, with the northing second.
  const auto grid = pointFields(ConversionPage::TransverseMercator, Direction::RightToLeft);
  // An ASSERT and not an EXPECT, because the next line reads element 1 and needs the test to stop
  // if it is not there.
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[1].name, "Northing");
  // Left to right on the Ecef page starts from geographic coordinates, so the first field must be
  // checked as a latitude and not as a plain number.
  EXPECT_EQ(pointFields(ConversionPage::Ecef, Direction::LeftToRight)[0].kind, FieldKind::Latitude);
}

} // namespace
} // namespace terravix
