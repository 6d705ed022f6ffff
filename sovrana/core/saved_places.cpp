#include "sovrana/core/saved_places.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace sovrana {

namespace {

// One side of the frame within a room of `room` pixels starting at
// `roomStart`: no longer than the room where `smallest` allows, then moved
// the least to lie in it.
void FitAlong(int &start, int &length, int smallest, int roomStart, int roomLength) {
  if (length > roomLength) length = std::max(roomLength, std::min(smallest, length));
  const int last = std::max(roomStart, roomStart + roomLength - length);
  start = std::clamp(start, roomStart, last);
}

ScreenRect FitIn(ScreenRect frame, ScreenSize smallest, const ScreenRect &room) {
  FitAlong(frame.left, frame.width, smallest.width, room.left, room.width);
  FitAlong(frame.top, frame.height, smallest.height, room.top, room.height);
  return frame;
}

} // namespace

ScreenRect KeepSavedFrame(const ScreenRect &stored, ScreenSize smallest, const ScreenRect &area,
                          std::span<const ScreenRect> keepClear,
                          std::span<const ScreenRect> windows) {
  const ScreenRect frame = FitIn(stored, smallest, area);
  const auto clear = [&](const ScreenRect &r) {
    return std::none_of(keepClear.begin(), keepClear.end(),
                        [&](const ScreenRect &k) { return r.intersects(k); });
  };
  if (clear(frame)) return frame;
  // Places in the rooms of the area beside each rectangle to keep clear
  // (below it, above it, right and left of it): the nearest, and the
  // nearest against each side of each window, each fitted into its room.
  std::optional<ScreenRect> best;
  std::pair<long long, long long> bestRank;
  const auto consider = [&](const ScreenRect &room, ScreenRect r) {
    r = FitIn(r, smallest, room);
    if (!room.contains(r) || !clear(r)) return;
    const long long move = std::llabs(static_cast<long long>(r.left) - frame.left) +
                           std::llabs(static_cast<long long>(r.top) - frame.top) +
                           (frame.width - r.width) + (frame.height - r.height);
    const std::pair<long long, long long> rank{CoveredArea(r, windows), move};
    if (!best || rank < bestRank) {
      best = r;
      bestRank = rank;
    }
  };
  for (const ScreenRect &k : keepClear) {
    const ScreenRect rooms[] = {
        {area.left, k.bottom(), area.width, area.bottom() - k.bottom()},
        {area.left, area.top, area.width, k.top - area.top},
        {k.right(), area.top, area.right() - k.right(), area.height},
        {area.left, area.top, k.left - area.left, area.height},
    };
    for (const ScreenRect &room : rooms) {
      if (room.empty()) continue;
      consider(room, frame);
      for (const ScreenRect &w : windows) {
        consider(room, {w.right(), frame.top, frame.width, frame.height});
        consider(room, {w.left - frame.width, frame.top, frame.width, frame.height});
        consider(room, {frame.left, w.bottom(), frame.width, frame.height});
        consider(room, {frame.left, w.top - frame.height, frame.width, frame.height});
      }
    }
  }
  if (best) return *best;
  return FirstFramePlace({frame.width, frame.height}, area, keepClear, windows);
}

} // namespace sovrana
