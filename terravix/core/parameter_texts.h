// The parameter texts handed to the geodetic library, composed from the two
// datums and the datum names shown on the two sides of a conversion page.
#pragma once

#include "terravix/core/datum.h"

#include <string>
#include <string_view>

namespace terravix {

inline constexpr std::string_view kClickToSelectDatum = "[CLICK TO SELECT DATUM]";

// Which datum each of two sides shows; a side shows datum A when its text
// equals A's name exactly, datum B likewise. With equal names, two sides
// showing the common name give A first and B second.
struct ChosenDatums {
  const DatumDefinition *first = nullptr;
  const DatumDefinition *second = nullptr;
  explicit operator bool() const { return first && second; }
};
ChosenDatums chooseDatums(const Datums &datums, std::string_view firstSide,
                          std::string_view secondSide);

// 18 numbers: a, f, m, rx, ry, rz, dx, dy, dz of the first side's datum, then
// of the second side's; the empty text when a side shows neither datum.
// ConversionError when a used inverse flattening is not a number or zero.
std::string ComposeDatumParameters(const Datums &datums, std::string_view firstSide,
                                   std::string_view secondSide);

// a and f of the first side's datum, then of the second side's; or empty.
std::string ComposeEllipsoidPair(const Datums &datums, std::string_view firstSide,
                                 std::string_view secondSide);

// The five projection edits.
struct TMParameters {
  std::string centralMeridian;   // D, DM or DMS text
  std::string referenceLatitude; // D, DM or DMS text
  std::string scaleFactor;
  std::string falseEasting;
  std::string falseNorthing;
  bool operator==(const TMParameters &) const = default;
};

// Central meridian and reference latitude in decimal degrees (15 significant
// digits), then the three other texts as typed.
std::string ComposeTMParameters(const TMParameters &tm);

// The flattening 1 / (inverse flattening) in the general format.
std::string flatteningText(std::string_view inverseFlattening);

// The name a datum-name box shows after a click: A's name unless it already
// shows it, then B's.
std::string ToggleDatumName(std::string_view current, const Datums &datums);

enum class NameColour { Aqua, Lime, Red };
// Aqua while the box shows datum A, lime while it shows datum B, else red.
NameColour ColourDatumName(std::string_view current, const Datums &datums);

} // namespace terravix
