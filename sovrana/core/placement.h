// Window positions kept in the settings file, one section per window named
// after the window ("FNav", "Offsets", ...), keys "Left", "Top", "Width" and
// "Height" as signed decimal integers in pixels.
#pragma once

#include "platform/profile/profile_file.h"

#include <array>
#include <string_view>

namespace sovrana {

struct FormPlacement {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const FormPlacement &) const = default;
};

// Keeps a window reachable on a screen of the given size: a left or top
// below 0 becomes 0, and a left at or beyond the screen's width (a top at or
// beyond its height) becomes 0; four independent tests in this order.
FormPlacement ClampPlacement(FormPlacement placement, int screenWidth, int screenHeight);

// The four keys of a window's placement, for reading them with the rest of
// a load at one moment (platform::profile::ProfileReading); the functions
// below taking a ProfileReading ask for these keys only.
std::array<platform::profile::ProfileKey, 4> PlacementKeys(std::string_view windowName);

// Whether the section of the window holds a position ("Left" or "Top"); a
// window without one has never been placed by the operator (a first start).
bool HasSavedPlacement(const platform::profile::ProfileReading &settings,
                       std::string_view windowName);

// The placement as the window's section holds it: Left and Top (default 0);
// Width and Height only when `restoreSize` (default: `current`'s), otherwise
// `current`'s.
FormPlacement StoredFormPlacement(const platform::profile::ProfileReading &settings,
                                  std::string_view windowName, const FormPlacement &current,
                                  bool restoreSize);

// `LoadFormPlacement`'s values: the stored placement clamped to the primary
// screen.
FormPlacement LoadFormPlacement(const platform::profile::ProfileFile &settings,
                                std::string_view windowName, const FormPlacement &current,
                                bool restoreSize, int screenWidth, int screenHeight);
FormPlacement LoadFormPlacement(const platform::profile::ProfileReading &settings,
                                std::string_view windowName, const FormPlacement &current,
                                bool restoreSize, int screenWidth, int screenHeight);

// `SaveFormPlacement`: writes Left, Top, Width and Height in this order,
// in one replacement of the file; false when it failed (the file is then
// as it was).
bool SaveFormPlacement(platform::profile::ProfileFile &settings, std::string_view windowName,
                       const FormPlacement &placement);

} // namespace sovrana
