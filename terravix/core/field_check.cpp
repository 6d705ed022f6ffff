/*
 * Checks typed texts before they are converted and answers with a message for the first one that
 * does not fit its field, or with nullopt. Everything ends in fieldProblem, which picks the rule
 * by the field's kind; the datum, projection and grid checks only pair texts with fields and pass
 * them to it. Since the first problem ends a check, the order of the pairs decides which message
 * the operator sees. No state is kept between calls.
 */
#include "terravix/core/field_check.h"

#include "terravix/core/number_text.h"

#include "geodetic/angles.h"
#include "platform/text/number_format.h"

#include <cmath>
#include <initializer_list>

namespace terravix {
namespace {

// wholeNumber also trims line ends, but here a text of line ends alone is not blank, so it is
// refused as no number and not as empty.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNotAnAngle =
    " is not an angle: type degrees, minutes and seconds as numbers separated by blanks.";

// The parts one after the other (built by appending, which also keeps
// GCC 12's overlap warning about inserting a literal in front quiet).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts)
    text.append(part);
  return text;
}

std::string quoted(std::string_view text) {
  return cat({"\"", text, "\""});
}

bool blank(std::string_view text) {
  // An empty text counts as blank too, because the search finds nothing in it.
  return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

// The results are views into text and must not outlive it. A run of blanks separates once, so " 41
// 30" gives "41" and "30".
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(kBlanks, pos);
    if (end == std::string_view::npos) end = text.size();
    result.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return result;
}

// Expects a text that is not blank: fieldProblem has already turned blank ones away, so there is
// at least one part here.
std::optional<std::string> angleProblem(std::string_view text, const Field &field,
                                        long double limit) {
  const auto parts = words(text);
  const std::string name = cat({field.name, " ", quoted(text)});
  if (parts.size() > 3) return cat({name, kNotAnAngle});
  long double degrees = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto value = wholeNumber(parts[i]);
    if (!value) return cat({name, kNotAnAngle});
    if (i == 0) degrees = *value;
    // The sign belongs to the degrees; a signed or oversized minute or
    // second would silently move the angle.
    const bool signedPart = parts[i].front() == '-' || parts[i].front() == '+';
    // The sign is looked for in the text because "-0" would pass a comparison of values. Exactly
    // 60 is accepted, and a part too large for a double reads as infinity and is refused here.
    if (i > 0 && (signedPart || *value > 60))
      return cat({name, " is not an angle: its minutes and seconds lie from 0 to 60."});
  }
  // The value the conversion will use, or degrees beyond the range of
  // numbers, which lie outside any limit.
  if (std::isfinite(degrees)) degrees = geodetic::ParseDMS(text);
  // The limit applies to the whole angle and not to its degrees alone: "90 0 0" passes as a
  // latitude, while "90 0 1" is about 90.00028 and fails.
  if (std::fabs(degrees) > limit) {
    const std::string bound = platform::text::formatGeneral(limit);
    return cat({name, " lies outside -", bound, " to ", bound, " degrees."});
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> fieldProblem(std::string_view text, const Field &field) {
  // This comes before the choice by kind, so that a blank text is reported as empty for angles and
  // numbers alike.
  if (blank(text)) return cat({field.name, " is empty."});
  switch (field.kind) {
  case FieldKind::Latitude:
    return angleProblem(text, field, 90);
  case FieldKind::Longitude:
    return angleProblem(text, field, 180);
  case FieldKind::Number:
  case FieldKind::Positive:
  case FieldKind::InverseFlattening:
    break;
  }
  const auto value = wholeNumber(text);
  if (!value) return cat({field.name, " ", quoted(text), " is not a number."});
  // A number too large for a double, such as "1e999", arrives as an infinity; without this test it
  // would pass as a plain or positive number.
  if (!std::isfinite(*value))
    return cat({field.name, " ", quoted(text), " lies ", kBeyondTheRange, "."});
  if (field.kind == FieldKind::Positive && !(*value > 0))
    return cat({field.name, " ", quoted(text), " must be greater than 0."});
  // At exactly 1 the flattening 1/f would be 1 and the ellipsoid's minor axis a * (1 - f) would be
  // 0, so 1 itself is refused.
  if (field.kind == FieldKind::InverseFlattening && !(*value > 1))
    return cat({field.name, " ", quoted(text), " must be greater than 1."});
  return std::nullopt;
}

std::optional<std::string> firstProblem(const std::vector<std::string> &texts,
                                        const std::vector<Field> &fields) {
  // The fields set the count: a missing text is checked as an empty one and reported so, and
  // surplus texts are ignored.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (auto problem = fieldProblem(i < texts.size() ? texts[i] : std::string(), fields[i]))
      return problem;
  return std::nullopt;
}

std::optional<std::string> datumProblem(const DatumDefinition &datum, std::string_view datumLabel) {
  const std::string prefix = cat({datumLabel, ", "});
  // The datum's name is not in the list, as it is no number.
  const std::pair<const std::string *, Field> fields[] = {
      {&datum.semiMajorAxis, {"Semi major axis", FieldKind::Positive}},
      {&datum.inverseFlattening, {"Inverse flattening", FieldKind::InverseFlattening}},
      {&datum.scaleDifference, {"Scale Difference", FieldKind::Number}},
      {&datum.rotationX, {"X Rotation", FieldKind::Number}},
      {&datum.rotationY, {"Y Rotation", FieldKind::Number}},
      {&datum.rotationZ, {"Z Rotation", FieldKind::Number}},
      {&datum.shiftX, {"X Shift", FieldKind::Number}},
      {&datum.shiftY, {"Y Shift", FieldKind::Number}},
      {&datum.shiftZ, {"Z Shift", FieldKind::Number}},
  };
  // The label goes in front of the field name, giving messages such as "Datum A [Blue], X Shift is
  // empty."
  for (const auto &[text, field] : fields)
    if (auto problem = fieldProblem(*text, {cat({prefix, field.name}), field.kind})) return problem;
  return std::nullopt;
}

std::optional<std::string> projectionProblem(const TMParameters &tm) {
  // Texts and fields are matched by position, so both lists must keep the same order.
  return firstProblem(
      {tm.centralMeridian, tm.referenceLatitude, tm.scaleFactor, tm.falseEasting, tm.falseNorthing},
      {{"Central Meridian", FieldKind::Longitude},
       {"Reference Latidute", FieldKind::Latitude},
       {"Scale Factor", FieldKind::Positive},
       {"False Easting", FieldKind::Number},
       {"False Northing", FieldKind::Number}});
}

std::vector<Field> pointFields(ConversionPage page, Direction direction) {
  const bool ltr = direction == Direction::LeftToRight;
  const std::vector<Field> geographic{{"Latitude", FieldKind::Latitude},
                                      {"Longitude", FieldKind::Longitude},
                                      {"Height", FieldKind::Number}};
  const std::vector<Field> cartesian{
      {"X", FieldKind::Number}, {"Y", FieldKind::Number}, {"Z", FieldKind::Number}};
  switch (page) {
  case ConversionPage::Ecef:
    return ltr ? geographic : cartesian;
  case ConversionPage::Datum:
    return geographic;
  case ConversionPage::TransverseMercator:
    // The height is left out, so a text in that column of a grid is not checked on this page.
    if (ltr) return {geographic[0], geographic[1]};
    return {{"Easting", FieldKind::Number}, {"Northing", FieldKind::Number}};
  case ConversionPage::Cartesian:
    return cartesian;
  }
  return {};
}

std::optional<std::string> gridProblem(ConversionPage page, Direction direction,
                                       const StringGrid &grid) {
  const std::vector<Field> fields = pointFields(page, direction);
  const bool gridSide =
      page == ConversionPage::TransverseMercator && direction == Direction::RightToLeft;
  // Row 0 is the header and column 0 names the point, which is why field i is read from column i +
  // 1.
  for (int row = 1; row < grid.rowCount(); ++row) {
    // The test is for cells with no characters; a cell of blanks does not end the points and is
    // skipped further down.
    if (gridSide && (grid.cell(1, row).empty() || grid.cell(2, row).empty())) break;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string_view text = grid.cell(static_cast<int>(i) + 1, row);
      if (blank(text)) continue;
      if (auto problem = fieldProblem(text, fields[i]))
        return gridRowProblem(row, grid.cell(0, row), *problem);
    }
  }
  return std::nullopt;
}

std::optional<std::string> conversionSetupProblem(ConversionPage page, Direction direction,
                                                  const ConversionSetup &setup) {
  const bool ltr = direction == Direction::LeftToRight;
  // The input side is passed first, so the names swap when converting from right to left.
  const ChosenDatums chosen =
      chooseDatums(setup.datums, ltr ? setup.leftDatumName : setup.rightDatumName,
                   ltr ? setup.rightDatumName : setup.leftDatumName);
  // Must come before the loop, which dereferences both pointers.
  if (!chosen) return std::string(kDatumNotChosenMessage);
  // The pointers lead into setup.datums, so comparing addresses tells A from B even when their
  // names are equal.
  for (const DatumDefinition *datum : {chosen.first, chosen.second})
    if (auto problem = datumProblem(*datum, datum == &setup.datums.a ? kDatumALabel : kDatumBLabel))
      return problem;
  if (page == ConversionPage::TransverseMercator) return projectionProblem(setup.tm);
  return std::nullopt;
}

} // namespace terravix
