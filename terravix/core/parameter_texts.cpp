/*
 * Composes the blank-separated parameter texts from the datums and the names shown on two sides.
 * chooseDatums matches the names to datums, and both composers for datum pairs build on its
 * answer, returning an empty text when a side matches neither. Inverse flattenings are converted
 * and projection angles become decimal degrees; the other numbers go through as typed.
 */
#include "terravix/core/parameter_texts.h"

#include "terravix/core/errors.h"

#include "geodetic/angles.h"
#include "platform/text/number_format.h"

namespace terravix {

using platform::text::formatGeneral;

// The result points into datums, which must outlive it.
ChosenDatums chooseDatums(const Datums &datums, std::string_view firstSide,
                          std::string_view secondSide) {
  const bool firstA = firstSide == datums.a.name, firstB = firstSide == datums.b.name;
  const bool secondA = secondSide == datums.a.name, secondB = secondSide == datums.b.name;
  if (firstA && secondB) return {&datums.a, &datums.b};
  if (firstB && secondA) return {&datums.b, &datums.a};
  if (firstA && secondA) return {&datums.a, &datums.a};
  if (firstB && secondB) return {&datums.b, &datums.b};
  return {};
}

std::string flatteningText(std::string_view inverseFlattening) {
  auto value = platform::text::parseNumber(inverseFlattening);
  if (!value)
    throw ConversionError("'" + std::string(inverseFlattening) +
                          "' is not a valid floating point value");
  // Tested before the division below, where 298.257223563, for example, gives about 0.00335281.
  if (*value == 0) throw ConversionError("Floating point division by zero");
  return formatGeneral(1.0L / *value);
}

namespace {

// The order of the fields is the order of the numbers. An empty text would leave fewer than nine
// and move the later ones forward, so the fields need checking beforehand.
std::string datumBlock(const DatumDefinition &d) {
  std::string block = d.semiMajorAxis + " " + flatteningText(d.inverseFlattening);
  for (const std::string *text : {&d.scaleDifference, &d.rotationX, &d.rotationY, &d.rotationZ,
                                  &d.shiftX, &d.shiftY, &d.shiftZ})
    block.append(" ").append(*text);
  return block;
}

std::string ellipsoid(const DatumDefinition &d) {
  return d.semiMajorAxis + " " + flatteningText(d.inverseFlattening);
}

} // namespace

std::string ComposeDatumParameters(const Datums &datums, std::string_view firstSide,
                                   std::string_view secondSide) {
  ChosenDatums chosen = chooseDatums(datums, firstSide, secondSide);
  if (!chosen) return {};
  return datumBlock(*chosen.first) + " " + datumBlock(*chosen.second);
}

std::string ComposeEllipsoidPair(const Datums &datums, std::string_view firstSide,
                                 std::string_view secondSide) {
  ChosenDatums chosen = chooseDatums(datums, firstSide, secondSide);
  if (!chosen) return {};
  return ellipsoid(*chosen.first) + " " + ellipsoid(*chosen.second);
}

std::string ComposeTMParameters(const TMParameters &tm) {
  // The angles are converted first because their own blanks would add numbers to the text: "27 30
  // 0" becomes the single number 27.5.
  return formatGeneral(geodetic::ParseDMS(tm.centralMeridian)) + " " +
         formatGeneral(geodetic::ParseDMS(tm.referenceLatitude)) + " " + tm.scaleFactor + " " +
         tm.falseEasting + " " + tm.falseNorthing;
}

std::string ToggleDatumName(std::string_view current, const Datums &datums) {
  // A text that names neither datum, such as the prompt to select one, also leads to A.
  return current != datums.a.name ? datums.a.name : datums.b.name;
}

NameColour ColourDatumName(std::string_view current, const Datums &datums) {
  // A is tested first, so equal names show Aqua.
  if (current == datums.a.name) return NameColour::Aqua;
  if (current == datums.b.name) return NameColour::Lime;
  return NameColour::Red;
}

} // namespace terravix
