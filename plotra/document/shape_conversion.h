#pragma once
// Conversion of a shape into an equivalent shape of another type (a polygon
// from a rectangle, a polyline from an arc, ...). CObjShape::ConvertTo
// chooses the rule by the source type; the helpers here do the sampling.

#include "plotra/document/geometry.h"

#include <optional>
#include <vector>

namespace plotra {

class CRectShape;

// How a sampled conversion reads its value.
inline constexpr int kConvertSegments = 1; // value: number of segments
inline constexpr int kConvertStep = 2;     // value: angle step in radians
inline constexpr int kConvertOpenAt = 3;   // polygon to polyline: open at vertex value

// Host-given segment counts and steps are clamped so that no conversion
// makes more than this many segments.
inline constexpr int kMaxConversionSegments = 65536;

// A segment count for mode 1: at least 1, at most the limit; none for a
// value that is not a number.
std::optional<double> ClampSegmentCount(double value);
// An angle step for mode 2 over `span` radians: none when it is not above 0
// or not a number; a step that would make more segments than the limit is
// widened.
std::optional<double> ClampAngleStep(double step, double span);

// Points (cx + rx cos t, cy + ry sin t) for parameters from `from` to `to`:
// the first at `from`, then one per step, the one that reaches or passes
// `to` exactly at `to`. `step` must be positive.
void SampleEllipseParameters(const CadPoint &centre, const CadPoint &radii, double from, double to,
                             double step, std::vector<CadPoint> &out);

// The four corners of a rectangle shape: P0, (P1.x, P0.y), P1, (P0.x, P1.y).
std::vector<CadPoint> RectangleCorners(const CRectShape &rect);

// The circle through three points; none when they lie on one line. Its
// direction is 1 when the points run counter-clockwise (world axes, y up)
// and 2 when clockwise.
struct CircleThroughPoints {
  CadPoint centre;
  double radius = 0;
  int direction = 0;
};
std::optional<CircleThroughPoints> CircleThrough(const CadPoint &a, const CadPoint &b,
                                                 const CadPoint &c);

} // namespace plotra
