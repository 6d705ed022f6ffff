// Where the windows that open together at a start go when the program must
// place them: those the settings file keeps no place for (a first start),
// and those whose stored place this screen cannot hold as it is (a place
// left on a larger screen, beyond this one's edges, or over the main
// window's bars). Pulled in against the screen's edge one by one, such
// windows pile up over one another at that edge while the rest of the
// screen stays empty; placed together, they keep the arrangement the
// operator made as far as the screen allows.
//
// Screen coordinates as in first_places.h.
#pragma once

#include "sovrana/core/first_places.h"

#include <optional>
#include <span>
#include <vector>

namespace sovrana {

// A window to be placed: its frame as it will be shown, and the frame the
// settings file keeps for it (its corner as stored, wherever that lies),
// none when it keeps none.
struct StartFrame {
  ScreenSize size;
  std::optional<ScreenRect> stored;
};

// Places for the frames, in the order given, inside `area`, chosen together
// and ranked in this order:
// 1. the least of `keepClear` (the main window's title, menu, tool and
//    bottom bars) covered: none wherever the area has room beside them;
// 2. the least of `windows` (the program's other windows, and the places
//    that stay for the windows opening with these) and of one another
//    covered: none wherever the area has room;
// 3. the order of the stored frames kept: a window that lay wholly left of
//    (above) another does not come right of (below) it, centre to centre;
// 4. their sides of the screen kept: a window whose stored frame lay right
//    of the middle of the screen it was left on comes right of this one's
//    middle, and so on for left, above and below; that screen is taken as
//    the smallest that held this area and every stored frame;
// 5. the least move from where the stored frame lies on that screen taken
//    to this one, proportionally (a frame against an edge there comes
//    against the same edge here); a frame with none stored, from the
//    top-right corner of the area (a first start puts the panels along the
//    right edge).
// Where none has a stored frame (a first start), they are placed as
// FirstFramePlaces places them wherever that lays them apart, off the bars;
// and so too where the ranking above finds no places apart and that does.
// A frame wider (higher) than the area starts at its left (top) edge.
std::vector<ScreenRect> ArrangeStartFrames(std::span<const StartFrame> frames,
                                           const ScreenRect &area,
                                           std::span<const ScreenRect> keepClear,
                                           std::span<const ScreenRect> windows);

// The bars of a main window's frame: from the top of the frame (its title
// bar) `above` pixels down to the map, and from the map `below` pixels down
// to the foot of the frame (its coordinate bar).
std::vector<ScreenRect> MainWindowBars(const ScreenRect &frame, int above, int below);

// The main window's frame at a start where the program places it (a first
// start, or a stored frame this screen cannot hold): `frame` itself where
// the frames can lie apart beside its bars, placed as ArrangeStartFrames
// places them; otherwise the largest frame, by area, with `frame`'s corner,
// no larger than `frame` and no smaller than `smallest`, beside whose bars
// they can (a screen that the map would fill leaves the panels room beside
// a smaller main window): sizes a step of 16 pixels apart, the widest at
// each height found by halves, each tried by the packing of a first start;
// `frame` again where none is.
ScreenRect MainFrameForStart(const ScreenRect &frame, ScreenSize smallest, int above, int below,
                             std::span<const StartFrame> frames, const ScreenRect &area,
                             std::span<const ScreenRect> windows);

} // namespace sovrana
