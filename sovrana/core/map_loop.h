// The state the map loop keeps for the whole run, and the parts of one tick
// that need no drawing control: the parameters read once, the grid position
// and heading of the vessel, the symbol and the track mark to draw.
//
// The window's tick reads its controls, calls `prepare` once per run and
// `tick` on every timer event, then draws what the result names.
#pragma once

#include "sovrana/core/latency.h"
#include "sovrana/core/map_parameters.h"
#include "sovrana/core/track_marks.h"
#include "sovrana/core/vessel_symbol.h"

#include <optional>

namespace sovrana {

struct MapLoopState {
  std::optional<MapParameters> parameters; // `MapParametersRead` when set
  double GridConvergence = 1e-9;
  double GridHeading = 1e-9;
  double CurrentEasting = 0, CurrentNorthing = 0;
  TrackState track;
  LatencyWatch latency;

  enum class Preparation {
    Ready,           // the parameters are read (now or earlier in the run)
    ShowErrorAndStop // a field is no number: show `error` once and stop the map timer;
                     // the next connect event starts the loop, which reads them again
  };
  struct PrepareResult {
    Preparation state = Preparation::Ready;
    FieldError error;
  };
  // Reads the geodetic and vessel-shape texts the first time it succeeds;
  // later calls change nothing, so edits made later in the run wait for the
  // next start.
  PrepareResult prepare(const GeodeticFieldTexts &geodetic, const VesselShapeTexts &vessel);

  struct TickInput {
    bool positioned = false;            // the receiver reports a position
    double latitude = 0, longitude = 0; // `CurrentLatitude`, `CurrentLongitude`
    double trueHeading = 0;             // the receiver's heading (HDT/HDG)
    double headingForSymbol = 0;        // the gyro heading or the course over ground
    int fixQuality = 0;
    long long trackInterval = 0;
  };
  struct TickResult {
    bool positioned = false; // the grid position was computed: pan, vessel and track follow
    std::optional<VesselSymbol> vessel;
    std::optional<TrackMark> mark;
  };
  // One tick after `prepare` gave Ready: convergence, heading, grid position;
  // when positioned, the heading for the symbol, the symbol and the mark.
  // Without a position (none yet, or cleared) and when a conversion fails
  // the tick keeps the last position and heading and draws nothing: the
  // zeros of no position are no place to put the vessel.
  TickResult tick(const TickInput &input);
};

} // namespace sovrana
