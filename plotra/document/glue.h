#pragma once
// Gluing, following and snapping of connection points between shapes, the
// drawing's glue links as the file stores them, and the markers.

#include "plotra/document/geometry.h"
#include "plotra/document/sticky_point.h"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CadBuf;
class CGroupShape;
class CObjShape;
class ShapeView;
struct PackedStyle;

// Modes of UpdateStickyPoints / MoveGluedShapes.
inline constexpr int kGlueMoveNone = 0;       // nothing moves along
inline constexpr int kGlueMoveAll = 1;        // every glued partner follows
inline constexpr int kGlueMoveUnselected = 2; // selected partners move with the selection

// ---- placement helpers the shape classes share ----

// A coordinate at 0, 50 or 100 percent between `from` and `to`; any other
// percentage gives 0.
double PercentBetween(double from, double to, std::int16_t percent);
// Kind 1 (percent of the box from corner p0 to corner p1): sets the point's
// position; other kinds leave it.
void PlaceInBox(StickyPoint &point, const CadPoint &p0, const CadPoint &p1);

// ---- shape-level operations ----

// The group whose member list holds the shape at the top of its nesting;
// null for a shape in no group.
CGroupShape *TopLevelGroupOf(const CObjShape &shape);
// Whether any point of the shape's table is glued.
bool IsGlued(const CObjShape &shape);
// True when the shape or, depth first, one of its members has a glued male
// point whose first partner lies on a shape that is not selected together
// with it and not inside the same top-level group.
bool IsGluedRecursive(const CObjShape &shape, const ShapeView &view);
// Places every point anew after a geometry change (members of groups
// first). Male points that moved less than a pixel keep their position;
// female points that moved a pixel or more drag their partners
// (MoveGluedShapes with the mode).
void UpdateStickyPoints(CObjShape &shape, ShapeView &view, int mode);
// Makes the shapes glued to a female point follow it (see the modes).
void MoveGluedShapes(StickyPoint &female, ShapeView &view, int mode);
// `partner` takes `point`'s position, both record each other, the partner's
// owner follows, and a glue record is queued in the view.
void Glue(StickyPoint &point, StickyPoint &partner, ShapeView &view);
// The nearest point of another shape within the flow aperture: female
// points (any) when `sexes` is set, else free male points. `include` also
// takes shapes that cannot be found. Null when there is none.
StickyPoint *FindSnapPartner(StickyPoint &point, int sexes, ShapeView &view, bool include);
using StickyPair = std::pair<StickyPoint *, StickyPoint *>;
// Pairs (own point, snap partner) for a dragged shape (members first).
void CollectSnapPairs(CObjShape &shape, ShapeView &view, std::vector<StickyPair> &pairs);
// Glues the shape's points to partners lying within the aperture (force:
// to the nearest ones whatever their distance, and unfindable shapes too),
// then fires the queued glue records.
void GlueWithinAperture(CObjShape &shape, ShapeView &view, bool force);
// Draws the markers with the caller's pen and brush: which & 1 male points
// (plus signs), which & 2 female points (circles).
void DrawStickyPoints(const CObjShape &shape, platform::gdi::DeviceContext &dc,
                      const ShapeView &view, int which);
// The markers of a drawn shape: female points with the drawing's female
// marker style, then male points with the male one, each while shown. With
// `style` both take that style instead (a group's member list or the
// selection's style).
void DrawStickyMarkers(const CObjShape &shape, platform::gdi::DeviceContext &dc, ShapeView &view,
                       const PackedStyle *style);
// Applies `fn` to the points of one sex of the shape and, depth first, of a
// group's members.
void ForEachStickyPoint(CObjShape &shape, int sex, const std::function<void(StickyPoint &)> &fn);

// ---- glue links (the drawing file and duplication) ----

// A female point and one of its partners, named by shape and point numbers.
struct GlueLink {
  std::int32_t shape = -1;
  std::uint16_t point = kUnnumbered;
  std::int32_t partnerShape = -1;
  std::uint16_t partnerPoint = kUnnumbered;
  friend bool operator==(const GlueLink &, const GlueLink &) = default;
};

// For the shape and, depth first, a group's members: one link per partner of
// every glued female point.
void CollectGlueLinks(const CObjShape &shape, std::vector<GlueLink> &links);
// Every shape of every layer, from layer 0 up, in drawing order.
void CollectDrawingGlueLinks(const CadBuf &buffer, std::vector<GlueLink> &links);
// Glues the two points a link names (both sides). byFirstNumber: the
// shape numbers are those of a file (or the sources of copies) and are
// looked up through the buffer's number pairs. With `move` the shapes glued
// to the first point are moved onto it. False (and nothing changed) when a
// shape or point is missing.
bool RestoreGlueLink(CadBuf &buffer, const GlueLink &link, bool byFirstNumber, bool move,
                     ShapeView &view);
// RestoreGlueLink (without moving) for every link of a file, the shapes
// looked up through `shapeOf` (null for none), where no point of the shapes
// is glued yet: done in time proportional to the links and points, however
// many points a shape has or partners a point has. Answers how many links
// were glued.
std::size_t RestoreNewGlueLinks(std::span<const GlueLink> links,
                                const std::function<CObjShape *(std::int32_t)> &shapeOf);

} // namespace plotra
