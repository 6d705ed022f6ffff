#pragma once
// Shapes created for the host: each operation makes the shape a drawing
// tool of that type makes, adds it to a layer under the next shape number
// (ShapeNumberAdded), sets its defining points in order and completes it
// (connection points when FlowInitMode is 1, then extent, index and
// repaint). Every operation answers the new shape number, or -1 when the
// layer index is not 0 .. LayerCount - 1 or no shape was made. Layer 0 (the
// buffer layer) is a valid layer: its shapes exist but are never drawn.
// Coordinates are taken as given; the arc family reads its angles in the
// unit AngleMode names.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <span>
#include <string>

namespace plotra {

class CCadView;
class CObjShape;

// The empty shape the drawing tool of `type` makes for the host: the
// rectangle family (1 to 4; a round rectangle with corners of 16 x 16
// pixels), the polyline family (5 to 10, without vertices), a text (11,
// the current font, no text), a picture (12, then PictureEntry), the arc
// family (13 to 15), a point (17), a group (18), a circle or an ellipse
// (19, 20). Its filled flag is the layer's search method for the type
// (lines and points: outline). Added to the layer with ShapeNumberAdded.
// Null for type 16, a type outside 1 .. 20, an invalid layer, or when a
// handler of the host deleted the new shape again.
CObjShape *NewToolShape(CCadView &view, int type, std::int32_t layer);
// The last step of a shape made for the host: its default connection
// points when FlowInitMode is 1, then the end of the change bracket.
void CompleteApiShape(CCadView &view, CObjShape &shape);
// NewToolShape, the points set in order (point n takes points[n]),
// CompleteApiShape; the number or -1.
std::int32_t CreateApiShape(CCadView &view, int type, std::int32_t layer,
                            std::span<const CadPoint> points);

std::int32_t DrawLine(CCadView &view, double x1, double y1, double x2, double y2,
                      std::int32_t layer);
std::int32_t DrawRectangle(CCadView &view, double x1, double y1, double x2, double y2,
                           std::int32_t layer);
std::int32_t DrawTwoPointEllipse(CCadView &view, double x1, double y1, double x2, double y2,
                                 std::int32_t layer);
std::int32_t DrawEllipse(CCadView &view, double centerX, double centerY, double radiusX,
                         double radiusY, std::int32_t layer);
// Point 1 is (radius, radius).
std::int32_t DrawCircle(CCadView &view, double centerX, double centerY, double radius,
                        std::int32_t layer);
std::int32_t DrawArc(CCadView &view, double centerX, double centerY, double radiusX, double radiusY,
                     double startAngle, double endAngle, std::int32_t layer);
std::int32_t DrawPieSlice(CCadView &view, double centerX, double centerY, double radiusX,
                          double radiusY, double startAngle, double endAngle, std::int32_t layer);
std::int32_t DrawChord(CCadView &view, double centerX, double centerY, double radiusX,
                       double radiusY, double startAngle, double endAngle, std::int32_t layer);
std::int32_t DrawThreePointArc(CCadView &view, double startX, double startY, double curveX,
                               double curveY, double endX, double endY, std::int32_t layer);
std::int32_t DrawPoint(CCadView &view, double x, double y, std::int32_t layer);
// An empty shape of `type` (1 to 20): the defaults of its class.
std::int32_t ShapeAdd(CCadView &view, int type, std::int32_t layer);
// A text shape at (x, y) in font `fontHandle`: the font is the current font
// while the shape is made, and the current font before the call is current
// again afterwards on every path.
std::int32_t TextAdd(CCadView &view, std::int32_t layer, const std::string &text, double x,
                     double y, std::int32_t fontHandle);

} // namespace plotra
