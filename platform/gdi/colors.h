// OLE colours and system colours.
//
// Hosts hand colours over as OLE colours: a plain colour 0x00BBGGRR, or with
// the high byte 0x80 the index of a system colour (the classic desktop
// scheme), or with 0x02 a palette-relative colour whose low three bytes are
// the colour.
#pragma once

#include "platform/gdi/types.h"

#include <cstdint>
#include <optional>

namespace platform::gdi {

using OleColor = std::uint32_t;

// Number of system colour indices (0..30).
inline constexpr int SystemColorCount = 31;

// System colour indices the suite refers to by name.
enum : int {
  COLOR_WINDOW = 5,
  COLOR_WINDOWTEXT = 8,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
};

// The colour of a system colour index; an index outside 0..30 is no colour.
std::optional<ColorRef> SystemColor(int index);

// The colour an OLE colour stands for, or no colour when it names nothing
// (an unknown system colour index, a palette index without a palette, an
// unknown high byte).
std::optional<ColorRef> TranslateOleColor(OleColor color);

} // namespace platform::gdi
