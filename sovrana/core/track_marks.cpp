/*
 * Picks the layer for a fix quality and, tick by tick, decides from the caller's TrackState when
 * the next mark falls due.
 */
#include "sovrana/core/track_marks.h"

namespace sovrana {

TrackLayer TrackLayerFor(int q) {
  if (q == 4) return {"track_fix", TrackColourBox::ColorTracklines1};
  if (q == 5 || q == 2 || q == 3) return {"track_float", TrackColourBox::ColorTracklines0};
  return {"track_nofix", TrackColourBox::GridColor};
}

std::optional<TrackMark> TrackTick(TrackState &state, PlanePoint vessel, long long interval,
                                   int fixQuality) {
  if (!state.lastMarkSet) {
    state.lastMark = vessel;
    state.lastMarkSet = true;
  }
  std::optional<TrackMark> mark;
  if (state.TrackStarted && state.TrackTickCounter >= interval) {
    // Built before lastMark moves on, so lineEnd still holds the previous mark.
    mark = TrackMark{TrackLayerFor(fixQuality), vessel, state.lastMark};
    state.TrackTickCounter = 0;
    state.lastMark = vessel;
  }
  // Counts the marking tick too, keeping the spacing exactly at the interval; the bound prevents
  // signed overflow.
  if (state.TrackTickCounter < 2147483647) ++state.TrackTickCounter;
  state.TrackStarted = true;
  return mark;
}

std::optional<long long> TrackIntervalForRate(long long rate) {
  if (rate <= 0) return std::nullopt;
  return 10000 / rate;
}

} // namespace sovrana
