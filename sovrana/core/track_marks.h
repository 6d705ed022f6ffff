// Track marks: which layer and colour a fix quality takes, and when the map
// loop lays the next mark.
#pragma once

#include "sovrana/core/plane.h"

#include <optional>
#include <string_view>

namespace sovrana {

// The navigation settings' colour box a track layer is drawn with.
enum class TrackColourBox { ColorTracklines1, ColorTracklines0, GridColor };

struct TrackLayer {
  std::string_view name; // "track_fix", "track_float" or "track_nofix"
  TrackColourBox colour;
};

// Quality 4: "track_fix"; 5, 2 and 3: "track_float"; any other: "track_nofix".
TrackLayer TrackLayerFor(int fixQuality);

// The loop's track state for the whole run (never reset: a new acquisition
// continues from the last mark).
struct TrackState {
  int TrackTickCounter = 0;
  bool TrackStarted = false;
  bool lastMarkSet = false;
  PlanePoint lastMark; // `LastMarkEasting`, `LastMarkNorthing`
};

struct TrackMark {
  TrackLayer layer;
  PlanePoint at;      // the vessel position (the point, or the line's start)
  PlanePoint lineEnd; // the previous mark (the line's end when tracks are lines)
};

// One successful tick at the vessel position: the mark to lay, if one is due.
// The first tick lays none; afterwards a mark is laid whenever the counter
// has reached the interval, so with interval 20 the first mark comes on the
// 21st tick and then every 20 ticks (0 or 1: every tick after the first).
std::optional<TrackMark> TrackTick(TrackState &state, PlanePoint vessel, long long interval,
                                   int fixQuality);

// The track interval that keeps a mark about every ten seconds at an update
// rate in milliseconds (10000 / rate, whole-number division); nothing for a
// rate of 0 or below, which stops the map timer and leaves the interval.
std::optional<long long> TrackIntervalForRate(long long rateMilliseconds);

} // namespace sovrana
