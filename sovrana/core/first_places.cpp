/*
 * Chooses opening positions for window frames by trying a limited set of candidates and ranking
 * them by what they would cover. FrameStarts lists the useful starts along each axis,
 * FirstFramePlace scores each pairing of them through CoveredArea, and FirstFramePlaces repeats
 * this for several frames, treating those already placed as obstacles. The margin helpers convert
 * between a frame and its client area. Nothing is kept between calls.
 */
#include "sovrana/core/first_places.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace sovrana {

namespace {} // namespace

long long SharedArea(const ScreenRect &a, const ScreenRect &b) {
  const long long w = std::min<long long>(a.right(), b.right()) - std::max(a.left, b.left);
  const long long h = std::min<long long>(a.bottom(), b.bottom()) - std::max(a.top, b.top);
  // Both extents are tested because two negative ones would multiply to a positive area.
  // Rectangles that merely touch have an extent of 0 and share nothing.
  return w > 0 && h > 0 ? w * h : 0;
}

long long CoveredArea(const ScreenRect &frame, std::span<const ScreenRect> rects) {
  long long covered = 0;
  for (const ScreenRect &r : rects)
    covered += SharedArea(frame, r);
  return covered;
}

std::vector<int> FrameStarts(Axis axis, const ScreenRect &area, int length,
                             std::initializer_list<std::span<const ScreenRect>> rects,
                             std::optional<int> extra) {
  const bool across = axis == Axis::Across;
  const int areaStart = across ? area.left : area.top;
  // The last start at which the frame still ends inside the area, computed in a wider type so the
  // sum cannot overflow.
  const long long last =
      static_cast<long long>(areaStart) + (across ? area.width : area.height) - length;
  if (last <= areaStart) return {areaStart};
  std::vector<long long> starts{areaStart, last};
  if (extra) starts.push_back(*extra);
  for (std::span<const ScreenRect> group : rects)
    for (const ScreenRect &r : group) {
      // The frame ends where the rectangle begins, or starts where it ends. In an area from 0 to
      // 1000, a frame of 300 and a rectangle from 400 to 600 give 100 and 600 beside the edge
      // starts 0 and 700.
      starts.push_back(static_cast<long long>(across ? r.left : r.top) - length);
      starts.push_back(across ? r.right() : r.bottom());
    }
  std::vector<int> inside;
  for (long long s : starts)
    if (s >= areaStart && s <= last) inside.push_back(static_cast<int>(s));
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  // Never empty, since both edge starts pass the filter; FirstFramePlace relies on this for back()
  // and front().
  return inside;
}

bool ScreenRect::intersects(const ScreenRect &other) const {
  return SharedArea(*this, other) > 0;
}

bool ScreenRect::contains(const ScreenRect &other) const {
  return other.left >= left && other.top >= top && other.right() <= right() &&
         other.bottom() <= bottom();
}

ScreenRect FrameAround(const ScreenRect &client, const FrameMargins &m) {
  return {client.left - m.left, client.top - m.top, client.width + m.left + m.right,
          client.height + m.top + m.bottom};
}

ScreenRect ClientWithin(const ScreenRect &frame, const FrameMargins &m) {
  return {frame.left + m.left, frame.top + m.top, frame.width - m.left - m.right,
          frame.height - m.top - m.bottom};
}

ScreenSize FrameSize(ScreenSize client, const FrameMargins &m) {
  return {client.width + m.left + m.right, client.height + m.top + m.bottom};
}

ScreenRect MainWindowFirstClient(ScreenSize designed, const ScreenRect &area,
                                 const FrameMargins &m) {
  const ScreenRect room = ClientWithin(area, m);
  // The lower bound of 1 matters when the margins use up the whole area and the room is zero or
  // negative.
  return {room.left, room.top, std::max(1, std::min(designed.width, room.width)),
          std::max(1, std::min(designed.height, room.height))};
}

ScreenRect FirstFramePlace(ScreenSize size, const ScreenRect &area,
                           std::span<const ScreenRect> keepClear,
                           std::span<const ScreenRect> windows) {
  const std::vector<int> xs = FrameStarts(Axis::Across, area, size.width, {keepClear, windows});
  const std::vector<int> ys = FrameStarts(Axis::Down, area, size.height, {keepClear, windows});
  ScreenRect best{xs.back(), ys.front(), size.width, size.height};
  // Least of the bars covered, then least of the windows, then the
  // rightmost, then the highest.
  auto rank = [&](const ScreenRect &frame) {
    // Tuples compare item by item and the smallest wins, so left is negated to prefer the right.
    // With a 100-pixel bar across the top of a 1000 x 800 area, a 300 x 200 frame goes to (700,
    // 100): it covers nothing there and is higher than at (700, 600).
    return std::make_tuple(CoveredArea(frame, keepClear), CoveredArea(frame, windows), -frame.left,
                           frame.top);
  };
  auto bestRank = rank(best);
  for (int x : xs)
    for (int y : ys) {
      const ScreenRect frame{x, y, size.width, size.height};
      const auto r = rank(frame);
      if (r < bestRank) {
        best = frame;
        bestRank = r;
      }
    }
  return best;
}

std::vector<ScreenRect> FirstFramePlaces(std::span<const ScreenSize> sizes, const ScreenRect &area,
                                         std::span<const ScreenRect> keepClear,
                                         std::span<const ScreenRect> windows) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices rather than sizes, so each place can be stored under its original position.
  // Frames of equal height keep their given order; heights 200, 600, 400 are placed as 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a].height > sizes[b].height; });
  std::vector<ScreenRect> taken(windows.begin(), windows.end());
  std::vector<ScreenRect> places(sizes.size());
  for (std::size_t i : order) {
    places[i] = FirstFramePlace(sizes[i], area, keepClear, taken);
    // Must come before the next frame is placed, or that one could be put on top of this one.
    taken.push_back(places[i]);
  }
  return places;
}

} // namespace sovrana
