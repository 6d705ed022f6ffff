/*
 * Turns the host's drawing calls into shapes of the drawing. Apart from TextAdd, the operations
 * pack their arguments into an array of points and pass it to CreateApiShape, which has
 * NewToolShape make and register an empty shape, sets the points by index and completes it. Host
 * handlers run while NewToolShape works, so the shape can vanish before it is returned, and a null
 * from there becomes the answer -1. TextAdd takes its own path because the font has to be in place
 * before the shape is constructed and the text before it is completed.
 */
#include "plotra/view/view_ops_create.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/view_ops_common.h"

#include <cmath>
#include <memory>

namespace plotra {

using namespace view_ops_detail;

namespace {

// The empty shape of the class that draws `type`; null for the codes no
// tool draws.
std::unique_ptr<CObjShape> NewShapeOfType(CCadView &view, int type) {
  switch (type) {
  case kTypeRectangle:
  case kTypeRoundRectangle:
  case kTypeLine:
  case kTypeTwoPointEllipse: {
    auto r = std::make_unique<CRectShape>();
    // For a round rectangle p2 holds the corner size, not a position. The conversion from pixels
    // to world units can come out negative along an axis, so only the magnitudes are kept.
    if (type == kTypeRoundRectangle) {
      const CadPoint corner = view.transform.DeviceSizeToWorldXY(16, 16);
      r->p2 = CadPoint{std::fabs(corner.x), std::fabs(corner.y)};
    }
    return r;
  }
  case kTypePolyline:
  case kTypePolygon:
  case kTypeFreehand:
  case kTypeSpline:
  case kTypeClosedSpline:
  case kTypeThreePointArc:
    return std::make_unique<CPolyShape>();
  case kTypeText:
    // The font is fixed here, at construction, from whatever is current, which is why TextAdd
    // switches the current font before it asks for the shape.
    return std::make_unique<CTextShape>(std::int16_t(view.fonts.Current()), std::string());
  case kTypePicture:
    return std::make_unique<CPictShape>();
  case kTypeArc:
  case kTypePie:
  case kTypeChord:
    return std::make_unique<CArcShape>();
  case kTypePoint:
    return std::make_unique<CPointShape>();
  case kTypeGroup:
    return std::make_unique<CGroupShape>();
  case kTypeCircle:
  case kTypeEllipse:
    return std::make_unique<CEllipseShape>();
  default:
    return nullptr;
  }
}

} // namespace

CObjShape *NewToolShape(CCadView &view, int type, std::int32_t layer) {
  CadLayer *target = FindLayer(view, layer);
  if (target == nullptr) return nullptr;
  std::unique_ptr<CObjShape> shape = NewShapeOfType(view, type);
  if (!shape) return nullptr;
  // Lines and points are found by their outline only.
  const bool filled =
      type != kTypeLine && type != kTypePoint && target->searchMethods.GetField(type) != 0;
  // One class serves several types, CRectShape alone four of them, so the object does not know
  // what it draws until the type is set. That happens before the drawing and the host see it.
  shape->SetType(type, filled);
  CObjShape *added = view.drawing.AddShape(shape.release(), layer, -1, false);
  if (added == nullptr) return nullptr;
  // The number is read before the event fires, because afterwards `added` may point to a deleted
  // shape. StillRegistered only compares the pointer and never follows it.
  const std::int32_t number = added->Number();
  if (view.drawing.onShapeNumberAdded) view.drawing.onShapeNumberAdded(type, number);
  // The host learnt of the shape and may have deleted it from its handler.
  if (!StillRegistered(view, added, number)) return nullptr;
  if (type == kTypePicture) {
    // This is a second call out to the host, so the earlier check no longer counts and has to be
    // repeated before the pointer is handed on.
    FirePictureEntry(view, number);
    if (!StillRegistered(view, added, number)) return nullptr;
  }
  return added;
}

void CompleteApiShape(CCadView &view, CObjShape &shape) {
  // Connection points come first, so that the change reported next already covers them.
  if (view.FlowInitMode() == 1) shape.CreateStickyPoints(&view);
  Changed(view, shape);
}

std::int32_t CreateApiShape(CCadView &view, int type, std::int32_t layer,
                            std::span<const CadPoint> points) {
  CObjShape *shape = NewToolShape(view, type, layer);
  if (shape == nullptr) return -1;
  // The index decides what a point means: for an arc, point 0 is the centre, point 1 the radii and
  // point 2 the angles. An empty span leaves the shape with the defaults of its class.
  for (std::size_t n = 0; n < points.size(); ++n)
    shape->SetPoint(int(n), points[n].x, points[n].y, &view);
  CompleteApiShape(view, *shape);
  return shape->Number();
}

std::int32_t DrawLine(CCadView &view, double x1, double y1, double x2, double y2,
                      std::int32_t layer) {
  const CadPoint p[] = {{x1, y1}, {x2, y2}};
  return CreateApiShape(view, kTypeLine, layer, p);
}

std::int32_t DrawRectangle(CCadView &view, double x1, double y1, double x2, double y2,
                           std::int32_t layer) {
  const CadPoint p[] = {{x1, y1}, {x2, y2}};
  return CreateApiShape(view, kTypeRectangle, layer, p);
}

std::int32_t DrawTwoPointEllipse(CCadView &view, double x1, double y1, double x2, double y2,
                                 std::int32_t layer) {
  const CadPoint p[] = {{x1, y1}, {x2, y2}};
  return CreateApiShape(view, kTypeTwoPointEllipse, layer, p);
}

std::int32_t DrawEllipse(CCadView &view, double centerX, double centerY, double radiusX,
                         double radiusY, std::int32_t layer) {
  const CadPoint p[] = {{centerX, centerY}, {radiusX, radiusY}};
  return CreateApiShape(view, kTypeEllipse, layer, p);
}

std::int32_t DrawCircle(CCadView &view, double centerX, double centerY, double radius,
                        std::int32_t layer) {
  const CadPoint p[] = {{centerX, centerY}, {radius, radius}};
  return CreateApiShape(view, kTypeCircle, layer, p);
}

namespace {

std::int32_t DrawArcFamily(CCadView &view, int type, double centerX, double centerY, double radiusX,
                           double radiusY, double startAngle, double endAngle, std::int32_t layer) {
  // The angles travel as a point, unconverted: a start of 0 and an end of 90 arrive as point 2 =
  // (0, 90).
  const CadPoint p[] = {{centerX, centerY}, {radiusX, radiusY}, {startAngle, endAngle}};
  return CreateApiShape(view, type, layer, p);
}

} // namespace

std::int32_t DrawArc(CCadView &view, double centerX, double centerY, double radiusX, double radiusY,
                     double startAngle, double endAngle, std::int32_t layer) {
  return DrawArcFamily(view, kTypeArc, centerX, centerY, radiusX, radiusY, startAngle, endAngle,
                       layer);
}

std::int32_t DrawPieSlice(CCadView &view, double centerX, double centerY, double radiusX,
                          double radiusY, double startAngle, double endAngle, std::int32_t layer) {
  return DrawArcFamily(view, kTypePie, centerX, centerY, radiusX, radiusY, startAngle, endAngle,
                       layer);
}

std::int32_t DrawChord(CCadView &view, double centerX, double centerY, double radiusX,
                       double radiusY, double startAngle, double endAngle, std::int32_t layer) {
  return DrawArcFamily(view, kTypeChord, centerX, centerY, radiusX, radiusY, startAngle, endAngle,
                       layer);
}

std::int32_t DrawThreePointArc(CCadView &view, double startX, double startY, double curveX,
                               double curveY, double endX, double endY, std::int32_t layer) {
  // The polyline family appends a vertex for each point set beyond its
  // last one.
  const CadPoint p[] = {{startX, startY}, {curveX, curveY}, {endX, endY}};
  return CreateApiShape(view, kTypeThreePointArc, layer, p);
}

std::int32_t DrawPoint(CCadView &view, double x, double y, std::int32_t layer) {
  const CadPoint p[] = {{x, y}};
  return CreateApiShape(view, kTypePoint, layer, p);
}

std::int32_t ShapeAdd(CCadView &view, int type, std::int32_t layer) {
  // Type 16 passes this test but has no class, so NewToolShape answers null and the result is
  // still -1.
  if (type < 1 || type > 20) return -1;
  return CreateApiShape(view, type, layer, {});
}

std::int32_t TextAdd(CCadView &view, std::int32_t layer, const std::string &text, double x,
                     double y, std::int32_t fontHandle) {
  if (FindLayer(view, layer) == nullptr) return -1;
  const std::int32_t previous = view.fonts.Current();
  view.fonts.SetCurrent(fontHandle);
  std::int32_t number = -1;
  if (CObjShape *shape = NewToolShape(view, kTypeText, layer)) {
    view.ShapeBeforeChange(*shape);
    shape->SetPoint(0, x, y, &view);
    // The cast holds because kTypeText is made as a CTextShape. The text is set before
    // CompleteApiShape so that the extent is measured with it.
    static_cast<CTextShape *>(shape)->text = text;
    CompleteApiShape(view, *shape);
    number = shape->Number();
  }
  // Reached also when no shape was made; `number` is then still -1.
  view.fonts.SetCurrent(previous);
  return number;
}

} // namespace plotra
