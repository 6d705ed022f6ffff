// Checks of the texts that the operator types into point and parameter
// edits, before a command reads them as numbers.
//
// A text is taken only when it is wholly what its field holds: one decimal
// number ('.' as separator, blanks around it allowed), or for an angle one,
// two or three such numbers separated by blanks or tabs (degrees, minutes,
// seconds; the sign on the degrees, minutes and seconds from 0 to 60), within
// the field's range. Every answer names the field, so the message box that
// shows it tells the operator which edit to correct.
#pragma once

#include "terravix/core/conversions.h"
#include "terravix/core/datum.h"
#include "terravix/core/parameter_texts.h"
#include "terravix/core/string_grid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terravix {

enum class FieldKind {
  Number,            // any finite number
  Positive,          // a number greater than 0
  InverseFlattening, // a number greater than 1
  Latitude,          // an angle from -90 to 90 degrees
  Longitude,         // an angle from -180 to 180 degrees
};

struct Field {
  std::string name; // as the message names it: "Latitude", "Datum A [Blue], X Shift"
  FieldKind kind;
};

// What is wrong with the text for the field, or nullopt when it holds what
// the field takes.
std::optional<std::string> fieldProblem(std::string_view text, const Field &field);

// The first problem among the texts, each checked against its field.
std::optional<std::string> firstProblem(const std::vector<std::string> &texts,
                                        const std::vector<Field> &fields);

// The nine numbers of a datum: semi-major axis (> 0), inverse flattening
// (> 1), scale difference, three rotations and three shifts. `datumLabel`
// prefixes the field names ("Datum A [Blue]").
std::optional<std::string> datumProblem(const DatumDefinition &datum, std::string_view datumLabel);

// The five projection edits: central meridian (a longitude), reference
// latitude, scale factor (> 0), false easting and false northing.
std::optional<std::string> projectionProblem(const TMParameters &tm);

// The point edits a command reads, in input order.
std::vector<Field> pointFields(ConversionPage page, Direction direction);

// The first problem among the points of a grid that a grid command reads:
// each cell that holds a text is checked as the point edit of its column
// is, and the answer names the row (counted from 1 below the header) and
// its point, "Row 3 (point "P2") of the grid: Latitude "1e999" lies outside
// -90 to 90 degrees.". Blank cells are left to the command, which takes a
// row without its numbers for an empty one (and on the grid side of the
// Transverse Mercator page ends its points at the first row without
// easting or northing, as the check does).
std::optional<std::string> gridProblem(ConversionPage page, Direction direction,
                                       const StringGrid &grid);

// Everything a conversion command reads besides its points: that both sides
// name a datum, the numbers of the datums they name and, on the Transverse
// Mercator page, the projection edits.
std::optional<std::string> conversionSetupProblem(ConversionPage page, Direction direction,
                                                  const ConversionSetup &setup);

inline constexpr std::string_view kDatumALabel = "Datum A [Blue]";
inline constexpr std::string_view kDatumBLabel = "Datum B [Green]";

} // namespace terravix
