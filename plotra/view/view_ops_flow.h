#pragma once
// Connection points ("sticky points") and glue as the host works with
// them: creating and clearing a shape's points, gluing and ungluing,
// reading points, finding the nearest, connecting two shapes with a line
// or an arc, and following glue from shape to shape. Shapes are named by
// number and points by their number in the shape's table; a missing shape
// or point changes nothing and answers -1, 0, false or an empty list.
//
// Criteria of the searches: 1 male points, 2 female points, 4 glued, 8
// free (a point is taken when its sex and its state are both asked for).

#include <cstdint>
#include <utility>
#include <vector>

namespace plotra {

class CCadView;
class CObjShape;
class StickyPoint;

// ---- creating and clearing ----
// A shape without points gets its default points (true); one that has
// points is only measured again (false); a group recurses into its
// members (true).
bool CreateShapeStickyPoints(CCadView &view, CObjShape &shape);
bool ShapeFlowCreateStickyPoints(CCadView &view, std::int32_t number);
// Every shape of the layer; false only for a missing layer.
bool LayerFlowCreateStickyPoints(CCadView &view, std::int32_t layer);
// Every layer, the buffer layer included.
void CadFlowCreateStickyPoints(CCadView &view);
// The shape's points (a group's members' too) are unglued and deleted.
bool ClearShapeStickyPoints(CCadView &view, CObjShape &shape);
bool ShapeFlowClearStickyPoints(CCadView &view, std::int32_t number);
bool LayerFlowClearStickyPoints(CCadView &view, std::int32_t layer);
void CadFlowClearStickyPoints(CCadView &view);

// ---- glue ----
// Unglue type 0 both sexes, 1 male, 2 female; other types nothing. No
// redraw: nothing moves.
void ShapeFlowUnglue(CCadView &view, std::int32_t number, int unglueType);
// Glues the shape's points to the points of other shapes within the flow
// aperture (FlowGlue per new pair); the shape is updated.
void ShapeFlowGlueWithinAperture(CCadView &view, std::int32_t number);
// Only points of point (17) and text (11) shapes, sex 0 or 1; the point is
// unglued when its sex changes.
bool ShapeFlowStickyPointSetSex(CCadView &view, std::int32_t number, int point, int sex);
bool ShapeFlowStickyPointDelete(CCadView &view, std::int32_t number, int point);
// Glues two points of different sex (a male point takes one partner only)
// of two shapes whose flow flags allow it; the glued shapes follow the
// female point.
bool ShapeFlowStickyPointGlue(CCadView &view, std::int32_t number1, int point1,
                              std::int32_t number2, int point2);
// Every glue of the point released; false for a missing point. No redraw.
bool ShapeFlowStickyPointUnglue(CCadView &view, std::int32_t number, int point);
bool ShapeFlowIsGlued(const CCadView &view, std::int32_t number);

// ---- reading points ----
double ShapeFlowStickyPointGetX(const CCadView &view, std::int32_t number, int point);
double ShapeFlowStickyPointGetY(const CCadView &view, std::int32_t number, int point);
bool ShapeFlowStickyPointIsValid(const CCadView &view, std::int32_t number, int point);
// 0 male, 1 female, -1 when missing.
int ShapeFlowStickyPointGetSex(const CCadView &view, std::int32_t number, int point);
bool ShapeFlowStickyPointIsGlued(const CCadView &view, std::int32_t number, int point);
// For every partner of the point: its shape number and its point number.
std::vector<std::int32_t> ShapeFlowStickyPointGetGlued(const CCadView &view, std::int32_t number,
                                                       int point);
// The numbers of the shape's points chosen by the criteria (1 to 15), male
// points first; with `intoGroups` a group's members' points come first.
// False (and nothing) for criteria outside 1 .. 15 or a missing shape.
bool ShapeFlowGetStickyPoints(const CCadView &view, std::int32_t number, int criteria,
                              bool intoGroups, std::vector<std::int32_t> &points);
// How many points ShapeFlowGetStickyPoints finds on the shape itself; 0
// when it fails.
std::int32_t ShapeFlowStickyPointCount(const CCadView &view, std::int32_t number, int criteria);

// ---- the nearest point ----
struct StickyPointFound {
  std::int32_t shape = -1;
  std::int32_t point = -1;
};
// The shape's point chosen by the criteria nearest to (x, y) within
// `bestDistance` (updated); with `intoGroups` a group's members are
// searched first, and a point of the group's own table wins over them.
StickyPointFound FindStickyPointInShape(const CCadView &view, const CObjShape &shape, int criteria,
                                        double x, double y, double &bestDistance, bool intoGroups);
// The point number, or -1 (a group's members are not searched).
std::int32_t ShapeFlowStickyPointGetNearest(const CCadView &view, std::int32_t number, int criteria,
                                            double x, double y);
// Over the shown shapes of the shown layers last .. 1 (members of groups
// included); on equal distances the shape lower in the stacking order
// wins. (-1, -1) when there is none.
StickyPointFound CadFlowStickyPointGetNearest(CCadView &view, int criteria, double x, double y);

// ---- connectors ----
// A line (type 3) or a three-point arc (type 10, through the centre of the
// box of the two points) on layer 1 and up from point a to point b, glued
// to both when it has points (FlowInitMode 1) and the glue is allowed. The
// connector's number, or -1.
std::int32_t ConnectPoints(CCadView &view, StickyPoint &a, StickyPoint &b, int type,
                           std::int32_t layer);
// The point of each shape chosen by its criteria (which must hold 2 and
// one of 4 and 8) nearest to the centre of the other shape, connected.
std::int32_t FlowConnectShapes(CCadView &view, std::int32_t number1, int criteria1,
                               std::int32_t number2, int criteria2, int type, std::int32_t layer);
// Two given points (not the same point) connected.
std::int32_t FlowConnectStickyPoints(CCadView &view, std::int32_t number1, int point1,
                                     std::int32_t number2, int point2, int type,
                                     std::int32_t layer);

// ---- following glue ----
// Path type 0: the shapes glued directly to this one; 1: every shape
// reachable through glue, this one first (depth first, male points before
// female points). Type filter -1 keeps every type. Empty for a missing
// shape, one without points or another path type.
std::vector<std::int32_t> ShapeFlowGetGluedShapes(const CCadView &view, std::int32_t number,
                                                  int pathType, int typeFilter);
// Whether the second shape is reachable from the first through glue; both
// must have points.
bool FlowAreShapesOnSamePath(const CCadView &view, std::int32_t number1, std::int32_t number2);

} // namespace plotra
