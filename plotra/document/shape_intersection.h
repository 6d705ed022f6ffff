#pragma once
// Where two shapes cross: the primitives (segment with segment, segment
// with circle, circle with circle) and the walk along a polyline's edges.
// CObjShape::IntersectPoints chooses among them by the two shapes' types.

#include "plotra/document/geometry.h"

#include <vector>

namespace plotra {

class CObjShape;

// The crossing of segments a0-a1 and b0-b1 (ends included); none when they
// are parallel.
bool IntersectSegments(const CadPoint &a0, const CadPoint &a1, const CadPoint &b0,
                       const CadPoint &b1, CadPoint &out);
// Appends p unless a point of the list equals it within the tolerance.
void AppendDistinct(std::vector<CadPoint> &points, const CadPoint &p);
// The points where segment a0-a1 meets the circle (centre, radius), within
// the segment's box, appended without duplicates; answers whether any was.
bool IntersectSegmentCircle(const CadPoint &a0, const CadPoint &a1, const CadPoint &centre,
                            double radius, std::vector<CadPoint> &out);
// The points where two circles meet (none for concentric circles, one for
// touching ones), appended as they are.
bool IntersectCircles(const CadPoint &c1, double r1, const CadPoint &c2, double r2,
                      std::vector<CadPoint> &out);
// Each edge of `path` (a polyline family shape with at least two vertices)
// against `other`: a line, a polyline/polygon/freehand, or a circle.
bool IntersectPath(const CObjShape &path, const CObjShape &other, std::vector<CadPoint> &out);

} // namespace plotra
