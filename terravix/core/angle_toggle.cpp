/*
 * Moves angle texts one step around the cycle D, DM, DMS and back to D: the count of numbers in
 * the texts tells their present form, one target form is chosen per call, and the texts are then
 * parsed to a single value and written anew in it.
 */
#include "terravix/core/angle_toggle.h"

#include "geodetic/angles.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <algorithm>
#include <array>
#include <optional>

namespace terravix {
namespace {

enum class Form { ToDecimal, ToDMS, ToDM };

std::size_t numberCount(std::string_view text) {
  std::array<long double, 3> numbers{};
  return platform::text::scanBlankSeparated(text, numbers);
}

// The larger count decides for both texts: "41 30" beside "29.5" gives 2 and 1, so both become
// DMS.
std::optional<Form> decide(std::string_view a, std::string_view b) {
  std::size_t most = std::max(numberCount(a), numberCount(b));
  switch (most) {
  case 0:
    return std::nullopt;
  case 3:
    return Form::ToDecimal;
  case 2:
    return Form::ToDMS;
  default:
    return Form::ToDM;
  }
}

std::string convert(std::string_view text, Form form, int decimalDecimals,
                    const Precision &precision) {
  const long double value = geodetic::ParseDMS(text);
  // The D form is written straight from the parsed value, without the rounding below.
  if (form == Form::ToDecimal) return platform::text::formatFixed(value, decimalDecimals);
  // The value passes through the 15-digit general format first, as every
  // angle handed on does.
  const long double rounded =
      platform::text::parseNumber(platform::text::formatGeneral(value)).value_or(value);
  return geodetic::FormatAngle(rounded, form == Form::ToDMS ? "DMS" : "DM", precision.seconds,
                               precision.minutes);
}

// Replaces the precision's degree decimals for grids only; minutes and seconds still follow the
// precision.
constexpr int kGridDecimalDecimals = 9;

} // namespace

std::pair<std::string, std::string> ToggleAngleFormat(const std::string &latitude,
                                                      const std::string &longitude,
                                                      const Precision &precision) {
  std::optional<Form> form = decide(latitude, longitude);
  if (!form) return {latitude, longitude};
  return {convert(latitude, *form, precision.degrees, precision),
          convert(longitude, *form, precision.degrees, precision)};
}

void ToggleGridAngleFormat(StringGrid &grid, const Precision &precision) {
  std::optional<Form> form = decide(grid.cell(2, 1), grid.cell(1, 1));
  // Without a number in row 1 the whole grid stays unchanged, whatever later rows hold.
  if (!form) return;
  for (int row = 1; row < grid.rowCount(); ++row)
    for (int col : {1, 2})
      grid.setCell(col, row, convert(grid.cell(col, row), *form, kGridDecimalDecimals, precision));
}

} // namespace terravix
