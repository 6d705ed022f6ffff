// Points and lines in the map's world coordinates: easting as X, northing
// as Y, metres.
#pragma once

namespace sovrana {

struct PlanePoint {
  double x = 0, y = 0;
  bool operator==(const PlanePoint &) const = default;
};

struct PlaneLine {
  PlanePoint from, to;
  bool operator==(const PlaneLine &) const = default;
};

} // namespace sovrana
