// The vessel symbol drawn around the antenna position: an arrow towards the
// bow and concentric circles.
#pragma once

#include "sovrana/core/map_parameters.h"
#include "sovrana/core/plane.h"

#include <array>
#include <cstddef>
#include <vector>

namespace sovrana {

// More circles than this are not drawn: a count typed or stored by mistake
// (a million) would otherwise redraw the map for ever on every tick.
inline constexpr std::size_t kMaxVesselCircles = 1000;

struct VesselSymbol {
  PlanePoint bow, right, left;
  // P-B, P-R, P-Q, B-R, B-Q, in the order they are drawn.
  std::array<PlaneLine, 5> lines;
  std::vector<double> circleRadii; // centred on the antenna position, innermost first
};

// With h the grid heading in radians (degrees x pi / 180), L the arrow
// length and W the half-width: bow (E + L sin h, N + L cos h), right side
// (E + W sin(h + pi/2), N + W cos(h + pi/2)), left side at h - pi/2; circle i
// (0 .. count-1) of radius first + i x interval. A count below 1 draws no
// circle; a count above kMaxVesselCircles draws that many.
VesselSymbol VesselSymbolAt(PlanePoint antenna, double gridHeadingDegrees,
                            const VesselShapeValues &shape);

} // namespace sovrana
