/*
 * Keeps the run's parameters and turns a timer tick into a grid position, heading, vessel symbol
 * and track mark. prepare has to succeed first: while parameters is unset, tick returns an empty
 * result and changes no state.
 */
#include "sovrana/core/map_loop.h"

namespace sovrana {

MapLoopState::PrepareResult MapLoopState::prepare(const GeodeticFieldTexts &geodetic,
                                                  const VesselShapeTexts &vessel) {
  if (parameters) return {};
  auto composed = ComposeMapParameters(geodetic, vessel);
  // On an error parameters stays unset, so a later call reads the texts afresh.
  if (auto *error = std::get_if<FieldError>(&composed))
    return {Preparation::ShowErrorAndStop, *error};
  parameters = std::get<MapParameters>(std::move(composed));
  return {};
}

MapLoopState::TickResult MapLoopState::tick(const TickInput &in) {
  TickResult result;
  if (!parameters || !in.positioned) return result;
  // Convergence varies with the position, so it is renewed before either heading adds it.
  GridConvergence = GridConvergenceAt(in.latitude, in.longitude, *parameters);
  GridHeading = in.trueHeading + GridConvergence;
  const auto position = VesselGridPosition(in.latitude, in.longitude, *parameters);
  if (!position) return result;
  CurrentEasting = position->easting;
  CurrentNorthing = position->northing;
  result.positioned = true;
  GridHeading = in.headingForSymbol + GridConvergence;
  const PlanePoint vessel{CurrentEasting, CurrentNorthing};
  result.vessel = VesselSymbolAt(vessel, GridHeading, parameters->vessel);
  result.mark = TrackTick(track, vessel, in.trackInterval, in.fixQuality);
  return result;
}

} // namespace sovrana
