/*
 * Deletes, converts, moves, edits and measures shapes by number, and carries out the repeated
 * moves that bring a glue point onto its target. A number without a shape leaves the drawing as it
 * is, or yields a default such as -1, 0 or no value. Direct edits of geometry follow one order:
 * ShapeBeforeChange while the shape is still in its old place, then the edit, then Changed.
 * Rotations, scalings and the like go through TransformShape instead, and changes of stacking
 * order only repaint. The two functions at the end take the shape itself and leave the bracket to
 * their caller.
 */
#include "plotra/view/view_ops_shapes.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_create.h"

#include <cmath>
#include <memory>

namespace plotra {

using namespace view_ops_detail;

namespace {

// The decimals a point of the shape is rounded to: angles (handle kind 2)
// by the angle precision, everything else by the coordinate precision.
double RoundForPoint(const CCadView &view, const CObjShape &shape, int point, double value) {
  // The kind is asked for the point, not for the shape, since one shape may mix angles and
  // coordinates.
  const int digits = shape.GetHandleKind(point) == 2 ? view.transform.worldAnglePrecision
                                                     : view.transform.worldCoordPrecision;
  return RoundToDecimals(value, digits);
}

// Relies on the type numbers from polyline to closed spline being consecutive. It guards the casts
// to CPolyShape in ShapePointInsert and ShapePointDelete, so a type added inside the range must be
// a CPolyShape too.
bool IsVertexListType(int type) {
  return type >= kTypePolyline && type <= kTypeClosedSpline;
}

// Maps the target type to the class that implements it, by ranges of consecutive type numbers.
// Null for a type that cannot be converted to, such as text or group; ShapeConvert then stops
// before it has touched anything.
std::unique_ptr<CObjShape> NewShapeForConversion(int type) {
  if (type >= kTypeRectangle && type <= kTypeTwoPointEllipse) return std::make_unique<CRectShape>();
  if (type >= kTypePolyline && type <= kTypeThreePointArc) return std::make_unique<CPolyShape>();
  if (type >= kTypeArc && type <= kTypeChord) return std::make_unique<CArcShape>();
  if (type == kTypeCircle || type == kTypeEllipse) return std::make_unique<CEllipseShape>();
  return nullptr;
}

// The drawing's tolerance of a one-pixel comparison.
double Tolerance(double v) {
  // The relative part grows with the value, the added Epsilon keeps the tolerance above zero when
  // the value is 0.
  return std::fabs(v) * Epsilon + Epsilon;
}

// Whether `from` still lies a pixel or more from `target`.
bool APixelApart(const CCadView &view, const CadPoint &from, const CadPoint &target) {
  const double px = view.transform.PixelsToWorldX(1);
  const double py = view.transform.PixelsToWorldY(1);
  // A gap on one axis is enough. With a pixel of 0.5 world units on both axes and a tiny Epsilon,
  // a gap of 0.5 in x counts as apart, gaps of 0.4 in both do not.
  return std::fabs(from.x - target.x) >= px - Tolerance(px) ||
         std::fabs(from.y - target.y) >= py - Tolerance(py);
}

// A glue-snap move that never gets its point within a pixel (a shape whose
// point does not follow its geometry) gives up after this many rounds.
constexpr int kMaxSnapRounds = 16;

} // namespace

// ---- deletion and conversion ----

bool ShapeDelete(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  return shape != nullptr && view.DeleteShape(shape, true);
}

void ShapeSelectDelete(CCadView &view) {
  view.EndToolAction();
  view.RefreshView(4);
}

// The new shape is built completely beside the old one and takes its place only at the end. Until
// DeleteShape succeeds, each refusal leaves the old shape in the drawing; after that the new one
// is added under the same number, so the host's references by number stay valid.
bool ShapeConvert(CCadView &view, std::int32_t number, int newType, int mode, double value) {
  if (mode < 0 || mode > 3) return false;
  CObjShape *old = FindShape(view, number);
  if (old == nullptr) return false;
  std::unique_ptr<CObjShape> converted = NewShapeForConversion(newType);
  if (!converted) return false;
  old->CopyAttributesTo(*converted, true);
  // The style the view resolves for the old shape becomes the new shape's own style.
  converted->SetOwnStyle(PackedStyle(view.ShapeStyle(*old)));
  converted->SetType(newType, false);
  // Only in mode 2 is the value an angle. In angle mode 1 the host gives degrees, and 180 goes on
  // to ConvertTo as about 3.14159.
  if (mode == 2 && view.transform.angleMode == 1) value *= RadiansPerDegree;
  if (!old->ConvertTo(newType, converted.get(), mode, value, view)) return false;
  converted->SetFilled(old->IsFilledOrClosed());

  CadBuf &drawing = view.drawing;
  // Selection and active shape are noted now, because `old` must not be used once DeleteShape has
  // taken it.
  const bool wasSelected = old->IsSelected();
  CObjShape *previousActive = drawing.ActiveShape();
  const bool wasActive = previousActive == old;
  // A member goes back into its group; a top-level shape onto its layer.
  CGroupShape *group = nullptr;
  // A nonzero memberList marks the layer as the member list of a group, and only then is its owner
  // a group, so the test has to precede the cast.
  if (CadLayer *layer = old->Layer(); layer != nullptr && layer->memberList != 0)
    group = static_cast<CGroupShape *>(layer->owner);
  // A group member is first filed on layer 0 and moved into its group below. A top-level shape
  // whose layer is not found is refused here, while nothing has been deleted yet.
  const std::int32_t layerIndex = group != nullptr ? 0 : drawing.FindLayerIndex(old->Layer());
  if (group == nullptr && layerIndex < 0) return false;
  if (!view.DeleteShape(old, false)) return false;

  // release() gives up ownership, so from here on the shape belongs to the drawing and is reached
  // through the returned pointer only.
  CObjShape *shape = drawing.AddShape(converted.release(), layerIndex, number, false);
  if (shape == nullptr) return false;
  if (group != nullptr) drawing.MoveShapeIntoGroup(group, shape);
  // Select also makes the shape active. If another shape was active before, and is still selected,
  // it is selected once more so that the conversion does not take the active place from it.
  if (wasSelected) {
    drawing.Select(shape);
    if (!wasActive && previousActive != nullptr && previousActive->IsSelected())
      drawing.Select(previousActive); // only makes it active again
  }
  // Handle and point marks refer to the active shape, so without one they are reset.
  if (drawing.ActiveShape() == nullptr) {
    drawing.SetActiveHandle(-1);
    view.shapeSelectPoint = -1;
  }
  CompleteApiShape(view, *shape);
  return true;
}

// ---- texts and search method ----

void SetShapeText(CCadView &view, std::int32_t number, const std::string &text) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->GetType() != kTypeText) return;
  // A new text can alter the extent of the shape, so the edit is bracketed like a change of
  // geometry.
  view.ShapeBeforeChange(*shape);
  static_cast<CTextShape *>(shape)->text = text;
  Changed(view, *shape);
}

std::optional<std::string> GetShapeText(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->GetType() != kTypeText) return std::nullopt;
  return static_cast<const CTextShape *>(shape)->text;
}

void SetShapeNotes(CCadView &view, std::int32_t number, const std::string &notes) {
  // Notes are kept as the shape's name. Nothing is marked for repainting here.
  if (CObjShape *shape = FindShape(view, number)) shape->SetName(notes);
}

std::optional<std::string> GetShapeNotes(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // No value means a missing shape; a shape without notes gives an empty string.
  if (shape == nullptr) return std::nullopt;
  return shape->Name();
}

void SetShapeSearchMethod(CCadView &view, std::int32_t number, int value) {
  // The search method is the shape's filled flag, so each nonzero value means the same: 5 has the
  // effect of 1.
  if (CObjShape *shape = FindShape(view, number)) shape->SetFilled(value != 0);
}

int GetShapeSearchMethod(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return -1;
  return shape->IsFilledOrClosed() ? 1 : 0;
}

// Looks from the topmost shape down and returns the first hit: layers from the last to 1, and in
// each layer from the end of its list, where the front shapes are. Layer 0 is not searched. Only
// the layers' own lists are walked, so a hit on a group gives the group's number, not the
// member's. Drawing, layer and shape must each have show set.
std::int32_t ShapeHitTest(CCadView &view, double x, double y, int searchMethod) {
  if ((view.cadAction & kActionShow) == 0) return -1;
  const CadPoint p{x, y};
  for (std::int32_t l = view.drawing.LayerCount() - 1; l >= 1; --l) {
    const CadLayer *layer = view.drawing.GetLayer(l);
    if ((layer->action & kActionShow) == 0) continue;
    const ShapeList &shapes = layer->Shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
      CObjShape *shape = *it;
      if ((shape->Action() & kActionShow) == 0) continue;
      // 0 tests the outline, 2 lets each shape decide by its own flag, and other values test the
      // inside as well. A line has no inside, so the next step forces the outline test for it.
      bool filled = searchMethod == 2 ? shape->IsFilledOrClosed() : searchMethod != 0;
      if (shape->GetType() == kTypeLine) filled = false;
      if (shape->HitTest(p, filled, view)) return shape->Number();
    }
  }
  return -1;
}

// ---- transformations ----

void ShapeTransform(CCadView &view, std::int32_t number, int flags, double pivotX, double pivotY,
                    double angle, double scaleX, double scaleY, double translateX,
                    double translateY, int reflectAxis, int shearAxis, double shearDisplacement) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // The angle arrives in the host's unit and is converted here, whereas ShapeRotate passes its
  // angle on unchanged because it is in degrees already.
  TransformShape(view, *shape, flags, pivotX, pivotY, HostAngleToDegrees(view, angle), scaleX,
                 scaleY, translateX, translateY, reflectAxis, shearAxis, shearDisplacement);
}

void ShapeRotate(CCadView &view, std::int32_t number, double degrees, double pivotX,
                 double pivotY) {
  if (CObjShape *shape = FindShape(view, number))
    TransformShape(view, *shape, ViewTransform::kRotate, pivotX, pivotY, degrees, 0, 0, 0, 0, 0, 0,
                   0);
}

void ShapeReflect(CCadView &view, std::int32_t number, int axis, double x, double y) {
  if (CObjShape *shape = FindShape(view, number))
    TransformShape(view, *shape, ViewTransform::kReflect, x, y, 0, 0, 0, 0, 0, axis, 0, 0);
}

// The flag picks the one operation to carry out; the zeros fill the arguments of the others.
// Rotation, reflection and shear work the same way.
void ShapeTranslate(CCadView &view, std::int32_t number, double deltaX, double deltaY) {
  if (CObjShape *shape = FindShape(view, number))
    TransformShape(view, *shape, ViewTransform::kTranslate, 0, 0, 0, 0, 0, deltaX, deltaY, 0, 0, 0);
}

void ShapeShear(CCadView &view, std::int32_t number, int axis, double displacement) {
  if (CObjShape *shape = FindShape(view, number))
    TransformShape(view, *shape, ViewTransform::kShear, 0, 0, 0, 0, 0, 0, 0, 0, axis, displacement);
}

void ShapeScale(CCadView &view, std::int32_t number, double x, double y, double factorX,
                double factorY) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // Written as "not greater than" so that NaN is caught along with zero and negative factors. A
  // factor of -2 becomes 1, which leaves that axis at its size.
  if (!(factorX > 0)) factorX = 1;
  if (!(factorY > 0)) factorY = 1;
  TransformShape(view, *shape, ViewTransform::kScale, x, y, 0, factorX, factorY, 0, 0, 0, 0, 0);
}

// ---- moves ----

void ShapeSelectMoveDelta(CCadView &view, double deltaX, double deltaY) {
  // Works on a copy, since the selection may change while the shapes are being moved.
  const std::vector<CObjShape *> selection = view.drawing.Selection();
  for (CObjShape *shape : selection) {
    if (!shape->IsSelected()) continue; // left the selection meanwhile
    view.ShapeBeforeChange(*shape);
    shape->MoveBy(CadPoint{deltaX, deltaY});
    Changed(view, *shape);
  }
}

namespace {

// Moves the second shape so that the centres of both extents agree on one axis; the first stays
// where it is. With extents of 0 to 10 for the fixed shape and 20 to 40 for the moved one, the
// centres are 5 and 30, so the shift is -25.
void Align(CCadView &view, std::int32_t fixedNumber, std::int32_t moveNumber, bool vertically) {
  CObjShape *fixed = FindShape(view, fixedNumber);
  CObjShape *moved = FindShape(view, moveNumber);
  if (fixed == nullptr || moved == nullptr) return;
  CadRect a, b;
  fixed->GetExtent(a, view, false, false, false);
  moved->GetExtent(b, view, false, false, false);
  if (vertically)
    ShapeTranslate(view, moveNumber, 0, (a.top + a.bottom) / 2 - (b.top + b.bottom) / 2);
  else
    ShapeTranslate(view, moveNumber, (a.left + a.right) / 2 - (b.left + b.right) / 2, 0);
}

} // namespace

// Aligned horizontally means side by side on a common horizontal centre line, hence the move along
// y.
void ShapeAlignHorizontal(CCadView &view, std::int32_t fixedNumber, std::int32_t moveNumber) {
  Align(view, fixedNumber, moveNumber, true);
}

void ShapeAlignVertical(CCadView &view, std::int32_t fixedNumber, std::int32_t moveNumber) {
  Align(view, fixedNumber, moveNumber, false);
}

// ---- defining points ----

double ShapePointGetX(const CCadView &view, std::int32_t number, int point) {
  const CObjShape *shape = FindShape(view, number);
  // 0 is also a valid coordinate; GetShapePointCount tells a missing shape apart with -1.
  if (shape == nullptr) return 0;
  return RoundForPoint(view, *shape, point, shape->GetPoint(point, &view).x);
}

double ShapePointGetY(const CCadView &view, std::int32_t number, int point) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return 0;
  return RoundForPoint(view, *shape, point, shape->GetPoint(point, &view).y);
}

std::int32_t GetShapePointCount(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape == nullptr ? -1 : shape->GetPointCount();
}

namespace {

// x or y left out (nullopt) keeps the point's own coordinate.
void SetPointRounded(CCadView &view, std::int32_t number, int point, std::optional<double> x,
                     std::optional<double> y) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  // Read before the edit. A coordinate that was left out goes back exactly as it was, unrounded,
  // so setting x alone does not disturb y.
  const CadPoint old = shape->GetPoint(point, &view);
  const double nx = x ? RoundForPoint(view, *shape, point, *x) : old.x;
  const double ny = y ? RoundForPoint(view, *shape, point, *y) : old.y;
  view.ShapeBeforeChange(*shape);
  shape->SetPoint(point, nx, ny, &view);
  Changed(view, *shape);
}

} // namespace

void ShapePointSetX(CCadView &view, std::int32_t number, int point, double x) {
  SetPointRounded(view, number, point, x, std::nullopt);
}

void ShapePointSetY(CCadView &view, std::int32_t number, int point, double y) {
  SetPointRounded(view, number, point, std::nullopt, y);
}

void ShapePointSet(CCadView &view, std::int32_t number, int point, double x, double y) {
  SetPointRounded(view, number, point, x, y);
}

bool ShapePointInsert(CCadView &view, std::int32_t number, int point, double x, double y) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || !IsVertexListType(shape->GetType())) return false;
  auto *poly = static_cast<CPolyShape *>(shape);
  view.ShapeBeforeChange(*shape);
  const bool inserted = poly->InsertPoint(point, RoundForPoint(view, *shape, point, x),
                                          RoundForPoint(view, *shape, point, y));
  // Glue points refer to vertices by index, so those behind the new vertex have to move up by one
  // to stay on their vertex.
  if (inserted && shape->HasStickyPoints()) poly->ShiftStickyPoints(point, 1);
  // Called whether or not the vertex went in, because the change opened above has to be closed in
  // both cases. ShapePointDelete does the same.
  Changed(view, *shape);
  return inserted;
}

bool ShapePointDelete(CCadView &view, std::int32_t number, int point) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || !IsVertexListType(shape->GetType())) return false;
  view.ShapeBeforeChange(*shape);
  const bool deleted = static_cast<CPolyShape *>(shape)->DeletePoint(point);
  Changed(view, *shape);
  return deleted;
}

void ShapePointSnapToGrid(CCadView &view, std::int32_t number, int point) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  CadPoint p = shape->GetPoint(point, &view);
  // SnapToGrid moves `p` itself and reports 0 when there is nothing to snap to. The snapped place
  // is stored directly, without the rounding of SetPointRounded.
  if (view.transform.SnapToGrid(p) == 0) return; // the grid is off
  view.ShapeBeforeChange(*shape);
  shape->SetPoint(point, p.x, p.y, &view);
  Changed(view, *shape);
}

std::int32_t ShapePointGetNearest(CCadView &view, std::int32_t number, double x, double y) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return -1;
  // The position is converted to device coordinates first, so nearness is judged on the screen and
  // depends on the zoom.
  return shape->PointNear(view.transform.WorldToDevice(CadPoint{x, y}), view);
}

// ---- stacking order ----

void ShapeToFront(CCadView &view, std::int32_t number) {
  if (CObjShape *shape = FindShape(view, number)) {
    // Stacking leaves the geometry alone, so a repaint is enough and no change bracket is needed.
    view.drawing.BringToFront(shape);
    view.InvalidateShape(shape, true);
  }
}

void ShapeToBack(CCadView &view, std::int32_t number) {
  if (CObjShape *shape = FindShape(view, number)) {
    view.drawing.SendToBack(shape);
    view.InvalidateShape(shape, true);
  }
}

void ShapeZOrderJump(CCadView &view, std::int32_t number, std::int32_t levels) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->Layer() == nullptr) return;
  // For a group member Layer() is the group's member list, so the shape moves among its fellow
  // members and not within the drawing's layer.
  shape->Layer()->MoveShapeBy(shape, levels);
  view.InvalidateShape(shape, true);
}

void SetShapeZOrder(CCadView &view, std::int32_t number, std::int32_t position) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->Layer() == nullptr) return;
  shape->Layer()->SetShapePosition(shape, position);
  view.InvalidateShape(shape, true);
}

std::int32_t GetShapeZOrder(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape == nullptr ? -1 : shape->GetLayerPosition();
}

// ---- measures ----

double GetShapeArea(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape == nullptr ? 0 : shape->GetArea();
}

CadRect GetShapeBounds(CCadView &view, std::int32_t number) {
  // Stays a default rectangle when the shape is missing.
  CadRect out;
  if (CObjShape *shape = FindShape(view, number)) shape->GetExtent(out, view, false, false, false);
  return out;
}

std::int32_t ShapeOnLayer(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return -1;
  // The layer of a member is its group's member list, which is not among the drawing's layers. The
  // outermost group is the one that lies on a real layer, so its layer is looked up instead.
  const CGroupShape *top = view.drawing.GetTopGroup(shape);
  return view.drawing.FindLayerIndex((top != nullptr ? top : shape)->Layer());
}

std::int32_t ShapeOnGroup(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape == nullptr ? -1 : shape->ParentGroup();
}

// ---- glue-snap moves ----

void MoveShapeToPoint(CCadView &view, CObjShape &shape, const CadPoint &from,
                      const CadPoint &target, const CadPoint &base, int stickyMask) {
  // `from` has to refer to a position that UpdateStickyPoints rewrites, normally a glue point of
  // this shape. Given a fixed copy, the loop would add the same delta in each round.
  for (int round = 0; round < kMaxSnapRounds; ++round) {
    const CadPoint delta = target - from;
    shape.MoveBy(delta);
    // The accumulator holds the total shift: the first move starts it from `base`, later ones are
    // added. With base 0, target 10 and `from` at 4 it becomes 6; should the point then stand at
    // 9, the next round adds 1 and makes it 7.
    if (view.moveAccumulatorValid != 0) {
      view.moveAccumulator.Add(delta);
    } else {
      view.moveAccumulator = base + delta;
      view.moveAccumulatorValid = 1;
    }
    UpdateStickyPoints(shape, view, stickyMask);
    if (!APixelApart(view, from, target)) return;
  }
}

void MoveHandleToPoint(CCadView &view, int handle, StickyPoint &point, const CadPoint &target,
                       const CadPoint &base, int stickyMask) {
  CObjShape &shape = *point.owner;
  // The handle is put on the target itself and not shifted by a delta, so another round does not
  // push it further; it is repeated because the glue point may follow the handle only in steps.
  for (int round = 0; round < kMaxSnapRounds; ++round) {
    shape.MoveHandle(handle, target, view);
    // Computed afresh from `base` in each round, not added up. It uses the glue point's place
    // before UpdateStickyPoints moves it, so the order of these steps matters.
    view.moveAccumulator = base + (target - point.position);
    view.moveAccumulatorValid = 1;
    UpdateStickyPoints(shape, view, stickyMask);
    if (!APixelApart(view, point.position, target)) return;
  }
}

} // namespace plotra
