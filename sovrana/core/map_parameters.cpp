/*
 * Turns the typed geodetic and vessel-shape texts into checked numbers and into parameter texts
 * for the geodetic library, then uses both to place the vessel on the grid. ComposeMapParameters
 * has to succeed first: VesselGridPosition works from its texts, GridConvergenceAt from its
 * numbers. Both forms come from the same typed fields, which keeps position and convergence on one
 * ellipsoid and projection.
 */
#include "sovrana/core/map_parameters.h"

#include "geodetic/transverse_mercator.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <array>
#include <cmath>
#include <span>

namespace sovrana {

namespace {

// Ties a typed text to the control and label that its error names and to the variable its number
// goes to. The pointers refer to the caller's texts and to locals of ComposeMapParameters, so a
// slot must not outlive that call.
struct NumberSlot {
  const std::string *text;
  const char *control;
  const char *label;
  double *value;
};

} // namespace

FieldResult<MapParameters> ComposeMapParameters(const GeodeticFieldTexts &g,
                                                const VesselShapeTexts &v) {
  MapParameters p;
  // These seven are converted only to check that the fields hold numbers; their values reach the
  // library as typed text in DatumPairText.
  double ppm = 0, rx = 0, ry = 0, rz = 0, sx = 0, sy = 0, sz = 0;
  const std::array<NumberSlot, 18> numbers{{
      {&g.edSMA, "edSMA", "Semi Major Axis", &p.a},
      {&g.edIF, "edIF", "Flattening", &p.f},
      {&g.edPPM, "edPPM", "Scale Factor (ppm)", &ppm},
      {&g.edRX, "edRX", "X Rotation", &rx},
      {&g.edRY, "edRY", "Y Rotation", &ry},
      {&g.edRZ, "edRZ", "Z Rotation", &rz},
      {&g.edSX, "edSX", "X Shift", &sx},
      {&g.edSY, "edSY", "Y Shift", &sy},
      {&g.edSZ, "edSZ", "Z Shift", &sz},
      {&g.edCM, "edCM", "Central Meridian", &p.centralMeridian},
      {&g.edRL, "edRL", "Reference Latitude", &p.referenceLatitude},
      {&g.edSF, "edSF", "Scale Factor", &p.scaleFactor},
      {&g.edFE, "edFE", "False Easting", &p.falseEasting},
      {&g.edFN, "edFN", "False Northing", &p.falseNorthing},
      {&v.edInterval, "edInterval", "Offset to next circle", &p.vessel.circleInterval},
      {&v.edRadious, "edRadious", "Radious of first circle", &p.vessel.firstRadius},
      {&v.edLArrow, "edLArrow", "Arrow's sideward length", &p.vessel.arrowHalfWidth},
      {&v.edBArrow, "edBArrow", "Arrow's longitudal length", &p.vessel.arrowLength},
  }};
  // Runs before the number conversion, so that a field of nothing but spaces and tabs is reported
  // as Empty and not as a malformed number.
  const auto empty = [](const std::string &text, const char *control,
                        const char *label) -> std::optional<FieldError> {
    if (text.find_first_not_of(" \t") != std::string::npos) return std::nullopt;
    return FieldError{control, label, text, FieldError::Problem::Empty, {}};
  };
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Slots 0 to 13 are geodetic and slot 14 is edInterval, so if edAmount and edInterval are both
    // blank, edAmount is the one reported. Adding or removing a geodetic slot moves this index.
    if (i == 14) { // the circle count is read between the geodetic and the length fields
      if (auto error = empty(v.edAmount, "edAmount", "Total number of circles")) return *error;
      auto count = IntegerField(v.edAmount, "edAmount", "Total number of circles");
      if (auto *error = std::get_if<FieldError>(&count)) return *error;
      p.vessel.circles = std::get<std::int64_t>(count);
    }
    if (auto error = empty(*numbers[i].text, numbers[i].control, numbers[i].label)) return *error;
    auto value = NumberField(*numbers[i].text, numbers[i].control, numbers[i].label);
    if (auto *error = std::get_if<FieldError>(&value)) return *error;
    *numbers[i].value = std::get<double>(value);
  }
  // Nine values for each datum in the same order: semi-major axis, flattening, ppm, three
  // rotations, three shifts. WGS-84 comes first with its last seven at zero.
  p.DatumPairText = "6378137.0  0.0033528106647474  0.0  0.0  0.0  0.0  0.0  0.0  0.0 " + g.edSMA +
                    " " + g.edIF + " " + g.edPPM + " " + g.edRX + " " + g.edRY + " " + g.edRZ +
                    " " + g.edSX + " " + g.edSY + " " + g.edSZ;
  p.EllipsoidPairText = "6378137.0 0.0033528106647474 " + g.edSMA + " " + g.edIF;
  p.TMParameterText = g.edCM + " " + g.edRL + " " + g.edSF + " " + g.edFE + " " + g.edFN;
  return p;
}

std::optional<GridPosition> VesselGridPosition(double latitude, double longitude,
                                               const MapParameters &p) {
  const std::string point =
      platform::text::formatGeneral(latitude) + " " + platform::text::formatGeneral(longitude);
  const std::string grid =
      geodetic::GeographicToGrid(point, p.DatumPairText, p.TMParameterText, p.EllipsoidPairText,
                                 geodetic::GridEllipsoid::SecondPair);
  long double values[2] = {0, 0};
  // A result with fewer than two numbers counts as a failed conversion, and so does an infinity or
  // NaN below, so neither can become a vessel position.
  if (platform::text::scanBlankSeparated(grid, values) != 2) return std::nullopt;
  const GridPosition position{static_cast<double>(values[0]), static_cast<double>(values[1])};
  if (!std::isfinite(position.easting) || !std::isfinite(position.northing)) return std::nullopt;
  return position;
}

double GridConvergenceAt(double latitude, double longitude, const MapParameters &p) {
  GridFactorInput in;
  in.a = p.a;
  in.f = p.f;
  in.latitude = latitude;
  in.longitude = longitude;
  in.centralMeridian = p.centralMeridian;
  in.referenceLatitude = p.referenceLatitude;
  in.scaleFactor = p.scaleFactor;
  in.falseEasting = p.falseEasting;
  in.falseNorthing = p.falseNorthing;
  return *GridFactor("GrdConv", in);
}

} // namespace sovrana
