// Where a window opens when the settings file keeps no placement for it (a
// first start, and the windows whose places are never stored): its whole
// frame, title bar included, on the screen's available area, so that it can
// be dragged; off the main window's title, menu and tool bars, so that no
// command is hidden; and beside the program's other windows rather than over
// them wherever the screen has room.
//
// Screen coordinates in pixels, y growing downwards. A frame is a window's
// client area with the window manager's borders and title bar around it.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace sovrana {

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; } // the first column outside
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  // Whether the two share at least one pixel.
  bool intersects(const ScreenRect &other) const;
  bool contains(const ScreenRect &other) const;
  bool operator==(const ScreenRect &) const = default;
};

struct ScreenSize {
  int width = 0, height = 0;
  bool operator==(const ScreenSize &) const = default;
};

// The window manager's frame: the borders, the title bar counted in `top`.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FrameMargins &) const = default;
};

// The pixels two rectangles share, and those a frame shares with each of
// `rects` added up.
long long SharedArea(const ScreenRect &a, const ScreenRect &b);
long long CoveredArea(const ScreenRect &frame, std::span<const ScreenRect> rects);

// Where a frame of `length` may start along an axis inside `area`: against
// either edge of it, against either side of each rectangle of `rects`, and
// at `extra` where given; sorted, each once. A frame longer than the area
// starts at its start only.
enum class Axis { Across, Down };
std::vector<int> FrameStarts(Axis axis, const ScreenRect &area, int length,
                             std::initializer_list<std::span<const ScreenRect>> rects,
                             std::optional<int> extra = std::nullopt);

ScreenRect FrameAround(const ScreenRect &client, const FrameMargins &margins);
ScreenRect ClientWithin(const ScreenRect &frame, const FrameMargins &margins);
ScreenSize FrameSize(ScreenSize client, const FrameMargins &margins);

// The main window without a stored placement: its frame at the top-left
// corner of `area`, its client area of the designed size, made smaller
// where the area is smaller than the framed window (never below one pixel).
ScreenRect MainWindowFirstClient(ScreenSize designed, const ScreenRect &area,
                                 const FrameMargins &margins);

// A place for a frame of `size` inside `area` that covers none of
// `keepClear` and none of `windows`, where the area has room for that;
// among several, the rightmost, then the highest. Where it has not, the
// place that covers least of `keepClear`, then least of `windows`, among the
// places whose edges meet an edge of the area or of one of the rectangles
// (where any free place lies, one of these is free too). A frame wider or
// higher than the area starts at its left or top edge.
ScreenRect FirstFramePlace(ScreenSize size, const ScreenRect &area,
                           std::span<const ScreenRect> keepClear,
                           std::span<const ScreenRect> windows);

// Places for several frames that open together, kept apart from one another
// too: the highest frame is placed first (a tall narrow window takes an edge
// of the screen before wide ones fill the room beside it), the others in
// turn, each as `FirstFramePlace` with the places given before it among
// `windows`. The places come back in the order of `sizes`.
std::vector<ScreenRect> FirstFramePlaces(std::span<const ScreenSize> sizes, const ScreenRect &area,
                                         std::span<const ScreenRect> keepClear,
                                         std::span<const ScreenRect> windows);

} // namespace sovrana
