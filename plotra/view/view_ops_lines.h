#pragma once
// Line tools and shape intersections: joining two lines at their meeting
// point, rounding the corner of two crossing lines with an arc, snapping a
// line onto a nearby line, and the points where a shape crosses the shapes
// of the drawing. Lines are shapes of type 3; every change goes through the
// point, translation and creation operations, so it is drawn as they draw.

#include <cstdint>
#include <vector>

namespace plotra {

class CCadView;

// Each line's end nearer to the meeting point of the two (infinite) lines
// is moved onto it. False, with nothing changed, when either is no line or
// the lines are parallel (no meeting point).
bool LineJoin(CCadView &view, std::int32_t line1, std::int32_t line2);
// The corner where the two lines cross (exactly one point) is cut back on
// both lines by a fifth of the shorter one and rounded with a three-point
// arc on `layer`, as wide as the wider pen of the two. The helper circles
// are drawn on a layer "tempLayer" of their own that goes again, so the
// layers and the current layer are as they were. False, with nothing
// changed, when either is no line, they do not cross in one point, or
// `layer` is missing; false with the lines' ends put back when a cut
// finds no point.
bool LineFillet(CCadView &view, std::int32_t line1, std::int32_t line2, std::int32_t layer);
// The line is moved onto the nearest other line (of any layer) that a
// circle of radius `aperture` around either of its ends crosses: its end
// lands on the meeting point of the two lines, or on the other line's end
// when the meeting point lies beyond it. The number of the line snapped
// to, -1 when none was found, 0 when the shape is missing or no line. Like
// the fillet it leaves the layers and the current layer as they were.
std::int32_t LineSnap(CCadView &view, std::int32_t line, double aperture);

// One point where a shape crosses another.
struct ShapeIntersection {
  std::int32_t shape = -1; // the other shape
  double x = 0;
  double y = 0;
};
// The points where a shown rectangle, line, polyline, polygon, freehand,
// spline, closed spline or circle crosses the shapes of those types on
// `layer` (every shown layer from the last down to layer 1 when it is -1),
// shapes visited from the topmost; splines are followed in 21 steps per
// segment. Hidden shapes are passed over. Empty for a missing or
// hidden shape or another type.
std::vector<ShapeIntersection> ShapeIntersectPoints(CCadView &view, std::int32_t number,
                                                    std::int32_t layer);

} // namespace plotra
