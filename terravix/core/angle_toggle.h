// Switching latitude and longitude texts between the D, DM and DMS forms.
#pragma once

#include "terravix/core/precision.h"
#include "terravix/core/string_grid.h"

#include <string>
#include <utility>

namespace terravix {

// Decided by the richer of the two texts: DMS becomes D (decimal degrees with
// the precision's degree decimals), DM becomes DMS, D becomes DM. Both texts
// are rewritten in the same form; two texts without a number stay as they are.
std::pair<std::string, std::string> ToggleAngleFormat(const std::string &latitude,
                                                      const std::string &longitude,
                                                      const Precision &precision);

// The same for columns 1 and 2 of every row below the header, the form
// decided by row 1 and the D form written with 9 decimals.
void ToggleGridAngleFormat(StringGrid &grid, const Precision &precision);

} // namespace terravix
