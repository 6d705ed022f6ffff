#pragma once
// Operations on single shapes named by their number: deletion, conversion,
// text and notes, hit testing, transformations, moves, defining points,
// stacking order and read-only measures, and the two glue-snap moves of the
// select tool. A number the drawing does not hold changes nothing and
// answers -1 for numbers, indices and counts, 0 for reals, no text and
// false. Changes that can alter what a shape covers run between
// ShapeBeforeChange and ShapeGeometryChanged(shape, 1, 1, 1); changes that
// cannot end with InvalidateShape(shape, 1).
//
// Point coordinates given to the point setters, and answered by the point
// getters, are rounded to WorldAnglePrecision decimals where the shape's
// handle kind of that point number is 2 (the angles of the arc family),
// else to WorldCoordPrecision decimals.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plotra {

class CCadView;
class CObjShape;
class StickyPoint;

// ---- deletion and conversion ----
// CCadView::DeleteShape with renumbering and ShapeNumberDeleted (members of
// a group last to first, then the group). A mouse action that holds the
// shape must have been ended first (EndToolAction).
bool ShapeDelete(CCadView &view, std::int32_t number);
// EndToolAction, then every selected shape is deleted (RefreshView(4)).
void ShapeSelectDelete(CCadView &view);
// Replaces the shape by an equivalent one of `newType` (1 to 4, 5 to 10,
// 13 to 15, 19, 20) under the same number, keeping its attributes, the
// style it resolved to (as its own), its filled flag, its selection and its
// active-shape role; no ShapeNumberDeleted or ShapeNumberAdded. `mode` 0 to
// 3 and `value` as the shape's conversion reads them (mode 2: an angle
// step, in degrees when AngleMode is 1). False, with nothing changed, when
// the conversion is refused.
bool ShapeConvert(CCadView &view, std::int32_t number, int newType, int mode, double value);

// ---- texts and search method ----
// Only text shapes: the text (lines separated by CR LF).
void SetShapeText(CCadView &view, std::int32_t number, const std::string &text);
std::optional<std::string> GetShapeText(const CCadView &view, std::int32_t number);
// The shape's name text; no redraw.
void SetShapeNotes(CCadView &view, std::int32_t number, const std::string &notes);
std::optional<std::string> GetShapeNotes(const CCadView &view, std::int32_t number);
// The filled flag (SetFilled); no redraw. The getter: 1 filled or closed,
// 0 not, -1 for a missing shape.
void SetShapeSearchMethod(CCadView &view, std::int32_t number, int value);
int GetShapeSearchMethod(const CCadView &view, std::int32_t number);
// The topmost shown shape of layers last .. 1 hit at (x, y): search method
// 2 tests each shape by its own filled flag, others as given; lines always
// by their outline. -1 when none, or when the drawing is not shown.
std::int32_t ShapeHitTest(CCadView &view, double x, double y, int searchMethod);

// ---- transformations (one matrix, ViewTransform::BuildTransformMatrix) ----
// flags: 1 rotate, 2 scale, 4 translate, 8 reflect, 16 shear. The angle is
// in the unit AngleMode names (0 radians, 1 degrees).
void ShapeTransform(CCadView &view, std::int32_t number, int flags, double pivotX, double pivotY,
                    double angle, double scaleX, double scaleY, double translateX,
                    double translateY, int reflectAxis, int shearAxis, double shearDisplacement);
// Counter-clockwise by `degrees` about the pivot, whatever AngleMode is.
void ShapeRotate(CCadView &view, std::int32_t number, double degrees, double pivotX, double pivotY);
// Axis 0 mirrors y about y = pivot y, 1 x about x = pivot x, 2 both.
void ShapeReflect(CCadView &view, std::int32_t number, int axis, double x, double y);
void ShapeTranslate(CCadView &view, std::int32_t number, double deltaX, double deltaY);
// Axis 1: y += d x; otherwise x += d y.
void ShapeShear(CCadView &view, std::int32_t number, int axis, double displacement);
// About (x, y); a factor that is not above 0 counts as 1.
void ShapeScale(CCadView &view, std::int32_t number, double x, double y, double factorX,
                double factorY);

// ---- moves ----
// Every selected shape, in selection order, moved by (dx, dy).
void ShapeSelectMoveDelta(CCadView &view, double deltaX, double deltaY);
// The moved shape is translated so that the vertical (horizontally: the
// horizontal) centre of its extent matches the fixed shape's.
void ShapeAlignHorizontal(CCadView &view, std::int32_t fixedNumber, std::int32_t moveNumber);
void ShapeAlignVertical(CCadView &view, std::int32_t fixedNumber, std::int32_t moveNumber);

// ---- defining points (numbered from 0) ----
double ShapePointGetX(const CCadView &view, std::int32_t number, int point);
double ShapePointGetY(const CCadView &view, std::int32_t number, int point);
std::int32_t GetShapePointCount(const CCadView &view, std::int32_t number);
void ShapePointSetX(CCadView &view, std::int32_t number, int point, double x);
void ShapePointSetY(CCadView &view, std::int32_t number, int point, double y);
void ShapePointSet(CCadView &view, std::int32_t number, int point, double x, double y);
// Only the polyline family but the three-point arc (types 5 to 9): a vertex
// inserted before vertex `point` (0 .. count - 1), vertex-bound connection
// points kept on their vertices. False when not inserted.
bool ShapePointInsert(CCadView &view, std::int32_t number, int point, double x, double y);
// Only types 5 to 9: the vertex deleted.
bool ShapePointDelete(CCadView &view, std::int32_t number, int point);
// Onto the nearest grid node, while the grid is on.
void ShapePointSnapToGrid(CCadView &view, std::int32_t number, int point);
// The point nearest to (x, y), compared in pixels; -1 for a missing shape.
std::int32_t ShapePointGetNearest(CCadView &view, std::int32_t number, double x, double y);

// ---- stacking order (the layer's list, or the group's for a member) ----
void ShapeToFront(CCadView &view, std::int32_t number);
void ShapeToBack(CCadView &view, std::int32_t number);
void ShapeZOrderJump(CCadView &view, std::int32_t number, std::int32_t levels);
// Positions 0 .. count - 1; others change nothing.
void SetShapeZOrder(CCadView &view, std::int32_t number, std::int32_t position);
std::int32_t GetShapeZOrder(const CCadView &view, std::int32_t number);

// ---- measures ----
double GetShapeArea(const CCadView &view, std::int32_t number);
// The extent without connection-point markers, pen or line heads; the
// empty rectangle for a missing shape.
CadRect GetShapeBounds(CCadView &view, std::int32_t number);
// The index of the layer the shape (or the group holding it) lies on.
std::int32_t ShapeOnLayer(const CCadView &view, std::int32_t number);
// The number of the group that holds the shape; -1 for none.
std::int32_t ShapeOnGroup(const CCadView &view, std::int32_t number);

// ---- glue-snap moves (the select tool's drag) ----
// Moves `shape` by target - from and updates its connection points with
// `stickyMask`, again while `from` (read anew each round: usually the
// position of one of the shape's connection points) lies a pixel or more
// from `target`, at most 16 rounds. The view's move accumulator adds each
// step (or starts at base + step).
void MoveShapeToPoint(CCadView &view, CObjShape &shape, const CadPoint &from,
                      const CadPoint &target, const CadPoint &base, int stickyMask);
// The owner of `point` moves `handle` to `target`; the accumulator becomes
// base + (target - point); repeated like MoveShapeToPoint.
void MoveHandleToPoint(CCadView &view, int handle, StickyPoint &point, const CadPoint &target,
                       const CadPoint &base, int stickyMask);

} // namespace plotra
