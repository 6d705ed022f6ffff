// Where a window opens whose place the settings file keeps: at that place
// when the place is reachable on this screen and leaves the main window's
// bars free, otherwise at the nearest that is. A stored place may come
// from a larger screen, from a maximised window or from a layout the
// operator has since changed: a title bar off the screen cannot be dragged,
// and a window over the menus hides commands.
//
// Screen coordinates as in first_places.h.
#pragma once

#include "sovrana/core/first_places.h"

#include <span>

namespace sovrana {

// The frame stored for a window (its corner, and its size as it will be
// shown), kept on this screen: moved wholly onto `area` and made smaller,
// down to `smallest`, where it is larger than the area. A frame then clear
// of `keepClear` stays as it is, over other windows or not (the operator
// put it there). One that covers any of `keepClear` is moved beside them,
// clear of them and on the area (made smaller for that where `smallest`
// allows): clear of `windows` too where there is such a place, and by the
// shortest move among those; where no place is clear of `keepClear`, it is
// put as a first start puts a window (first_places.h).
ScreenRect KeepSavedFrame(const ScreenRect &frame, ScreenSize smallest, const ScreenRect &area,
                          std::span<const ScreenRect> keepClear,
                          std::span<const ScreenRect> windows);

} // namespace sovrana
