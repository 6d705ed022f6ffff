/*
 * Turns a position, a heading and the shape's lengths into the arrow's points and lines and the
 * circle radii.
 */
#include "sovrana/core/vessel_symbol.h"

#include <algorithm>
#include <cmath>

namespace sovrana {

namespace {
constexpr double kPi = 3.141592653589793;
}

VesselSymbol VesselSymbolAt(PlanePoint p, double headingDegrees, const VesselShapeValues &shape) {
  const double h = headingDegrees * kPi / 180;
  const double L = shape.arrowLength, W = shape.arrowHalfWidth;
  VesselSymbol s;
  // Sine goes to x and cosine to y because heading runs clockwise from the y axis: at 90 degrees
  // with L = 100, the bow lies at x + 100.
  s.bow = {p.x + L * std::sin(h), p.y + L * std::cos(h)};
  s.right = {p.x + W * std::sin(h + kPi / 2), p.y + W * std::cos(h + kPi / 2)};
  s.left = {p.x + W * std::sin(h - kPi / 2), p.y + W * std::cos(h - kPi / 2)};
  s.lines = {PlaneLine{p, s.bow}, PlaneLine{p, s.right}, PlaneLine{p, s.left},
             PlaneLine{s.bow, s.right}, PlaneLine{s.bow, s.left}};
  const long long count =
      std::clamp<long long>(shape.circles, 0, static_cast<long long>(kMaxVesselCircles));
  // First radius 10, interval 10 and count 2 give 10 and 20.
  for (long long i = 0; i < count; ++i)
    s.circleRadii.push_back(shape.firstRadius + static_cast<double>(i) * shape.circleInterval);
  return s;
}

} // namespace sovrana
