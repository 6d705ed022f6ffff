// The AutoCAD Color Index: the 256 colours a DXF file names by number, and
// the search for the index nearest to a drawing colour.
#pragma once

#include "platform/gdi/types.h"

#include <array>
#include <cstdint>

namespace plotra {

// Index 0 and 7 to 9 are black; 10 to 249 are 24 hues 15 degrees apart,
// each at the brightness levels FF, A6, 80, 4D and 26 (of 255), in full
// colour and a pale shade (halfway to grey of the same level); 250 to 255
// are greys. COLORREF values (0x00BBGGRR).
using AciColorTable = std::array<platform::gdi::ColorRef, 256>;
const AciColorTable &AciColors();

// The colour of an index 1..255 of the table; `fallback` (an index too) for
// 0 (by block), 256 (by layer) and every number outside the table.
platform::gdi::ColorRef AciColor(int index, int fallback = 7);

// The index 1..255 of the entry nearest to `color`: the first entry whose
// components differ by less than 3 in sum, else the entry with the smallest
// average difference whose largest difference is also smaller than that of
// every earlier candidate. Black gives 7, never 0.
std::int16_t NearestAciIndex(platform::gdi::ColorRef color);

} // namespace plotra
