#pragma once
// Device-space tests the shapes share: rectangle overlap, elliptic regions
// and the hit test of the arc family.

#include "plotra/document/geometry.h"

#include <span>

namespace plotra {

class CObjShape;
struct ArcHitDescription;

// Whether two device rectangles (right and bottom outside) share a pixel.
bool DeviceRectsMeet(const DeviceRect &a, const DeviceRect &b);
// The box from the smallest to the largest coordinates of the points.
DeviceRect DeviceBox(std::span<const DevicePoint> points);
DeviceRect Inflated(const DeviceRect &r, int d);
// Whether a pixel lies in the ellipse inscribed in the box (right and
// bottom outside), judged at the pixel's centre.
bool InEllipticRegion(const DeviceRect &box, DevicePoint p);
// Direction of p seen from c on the screen, counter-clockwise, in tenths of
// a degree 0..3599.
int ScreenAngleTenths(DevicePoint c, DevicePoint p);
// Whether `angle` lies on the counter-clockwise sweep from `start` to
// `end` (tenths); equal ends accept every angle.
bool AngleInSweep(int angle, int start, int end);
// The arc family's device hit test (outline ring or filled figure).
bool HitArcDevice(const ArcHitDescription &arc, int aperture, const CObjShape &shape);

} // namespace plotra
