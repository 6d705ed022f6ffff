/*
 * Finds connection points that lie near each other, links them, and makes the owners of linked
 * points follow when a point moves. UpdateStickyPoints recomputes a shape's points and hands each
 * female point that moved to MoveGluedShapes; a partner inside another group moves that whole
 * group, which updates its own points and so continues the chain. A link is held by both of its
 * points, so links are always added in pairs here. Geometry changes are bracketed by
 * ShapeBeforeChange, which takes the outermost shape out of the index, and ShapeGeometryChanged,
 * which refreshes extents and puts it back. Glue records collect in a queue on the view and reach
 * the callback when FireGlueQueue runs.
 */
#include "plotra/document/glue.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/device_range.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace plotra {

namespace {

double Tolerance(double v) {
  // Relative and absolute parts are added so that the tolerance never falls to zero: 0 gives 1e-7,
  // 1000 gives 1.001e-4.
  return std::fabs(v) * Epsilon + Epsilon;
}

// The smallest move that counts as one pixel on the view, per axis. Without
// a device (pixel size 0) any move beyond the tolerance counts.
double PixelThreshold(double pixel) {
  // The sign is dropped because a pixel size may be negative on an axis that runs against the
  // device. A pixel of 0.5 gives 0.49999985, so a move of one full pixel that rounding left
  // slightly short still counts.
  const double p = std::fabs(pixel);
  return std::max(p - Tolerance(p), Tolerance(p));
}

// The outermost group of a member, or the shape itself when it is in no group. Selection and the
// spatial index are both handled at this level.
const CObjShape &RootOf(const CObjShape &shape) {
  const CGroupShape *top = TopLevelGroupOf(shape);
  return top != nullptr ? *top : shape;
}

// Both shapes are selected (a member counts as selected with its group).
bool SelectedTogether(const CObjShape &a, const CObjShape &b) {
  return RootOf(a).IsSelected() && RootOf(b).IsSelected();
}

bool InSameTopGroup(const CObjShape &a, const CObjShape &b) {
  const CGroupShape *ta = TopLevelGroupOf(a);
  // Two ungrouped shapes both have a null top group; the null test keeps them from passing as
  // members of one group.
  return ta != nullptr && ta == TopLevelGroupOf(b);
}

// Visits direct members only; callers that need the whole tree call themselves from fn. Shapes of
// other types are passed over silently, so it can be called on any shape.
void ForEachMember(const CObjShape &shape, const std::function<void(CObjShape &)> &fn) {
  if (shape.GetType() != kTypeGroup) return;
  for (CObjShape *m : static_cast<const CGroupShape &>(shape).Members())
    fn(*m);
}

int SexOf(const StickyPoint &p) {
  const StickyPointTable *t = p.owner != nullptr ? p.owner->StickyPoints() : nullptr;
  // -1 matches neither sex and stands for a point without an owner or whose owner has no table.
  return t != nullptr ? t->GetSex(&p) : -1;
}

// Orders a pair as female then male whichever way round it is passed. Only a is tested: if it is
// not female, b is taken as the female. Both points need an owner.
GlueRecord RecordOf(const StickyPoint &a, const StickyPoint &b) {
  const bool aFemale = SexOf(a) == kSexFemale;
  const StickyPoint &f = aFemale ? a : b;
  const StickyPoint &m = aFemale ? b : a;
  return {f.owner->Number(), f.number, m.owner->Number(), m.number};
}

// A chain of glued shapes that drag each other back and forth settles
// within a few rounds; the limit keeps a pathological chain from
// exhausting the stack.
constexpr int kMaxFollowDepth = 64;
// Shared by all nested MoveGluedShapes calls of one thread, whatever view they work on.
thread_local int followDepth = 0;

// ok is read before the increment, so 64 nested calls are accepted and the 65th sees 64 and is
// refused. The count goes up even for a refused call, which is why the destructor can lower it
// unconditionally.
struct DepthGuard {
  bool ok;
  DepthGuard() : ok(followDepth < kMaxFollowDepth) { ++followDepth; }
  ~DepthGuard() { --followDepth; }
};

// The partner's owner takes the partner's new position into its geometry.
void MakeFollow(StickyPoint &partner, ShapeView &view) {
  CObjShape &owner = *partner.owner;
  view.ShapeBeforeChange(owner);
  owner.FollowStickyPoint(&partner, &view);
  // With mask 0 the base ShapeGeometryChanged refreshes extents and the index but does not run
  // UpdateStickyPoints.
  view.ShapeGeometryChanged(owner, true, true, 0);
}

// Points of other shapes found around `point`: female points (glued or
// not) when `sexes` is set, else free male points.
void SnapCandidates(const StickyPoint &point, int sexes, ShapeView &view, bool include,
                    std::vector<StickyPoint *> &out) {
  if (view.buffer == nullptr) return;
  const std::int16_t aperture = view.Settings().flowAperture;
  const AxisSigns signs = view.transform.Signs();
  CadRect window{point.position.x, point.position.y, point.position.x, point.position.y};
  window.Inflate(aperture, aperture, signs);
  // A std::function rather than a plain lambda because it passes itself to ForEachMember to
  // descend into nested groups. For a group only the members' points are considered.
  const std::function<void(const CObjShape &)> take = [&](const CObjShape &shape) {
    if (&shape == point.owner) return;
    if (shape.GetType() == kTypeGroup) {
      ForEachMember(shape, take);
      return;
    }
    const StickyPointTable *t = shape.StickyPoints();
    if (t == nullptr) return;
    for (const auto &p : t->Points(sexes != 0 ? kSexFemale : kSexMale)) {
      // A free male is wanted here, so glued ones are dropped; a female stays available because it
      // can hold several partners.
      if (p->IsGlued() && sexes == 0) continue;
      if (!view.transform.IsWithinPixels(p->position, point.position, aperture)) continue;
      out.push_back(p.get());
    }
  };
  for (SpatialItem *item : view.buffer->Index().Find(window, true)) {
    const auto &shape = static_cast<const CObjShape &>(*item);
    if (&shape == point.owner) continue;
    // These tests are made on the item found in the index, the outermost shape; members reached
    // through take are not tested one by one. A hidden shape is refused even with include set,
    // which lifts only the find requirement.
    const std::uint8_t action = view.ShapeAction(shape);
    if ((action & kActionShow) == 0) continue;
    if (!include && (action & kActionFind) == 0) continue;
    if (view.ShapeActionFlow(shape) == 0) continue;
    take(shape);
  }
}

double Distance(const StickyPoint &a, const StickyPoint &b) {
  return PointDistance(a.position.x, a.position.y, b.position.x, b.position.y);
}

} // namespace

// ---- placement helpers ----

double PercentBetween(double from, double to, std::int16_t percent) {
  // Only 0, 50 and 100 give a place between the ends: from 10 to 30, 50 gives 10 + 20 / 2 = 20.
  // Any other percent gives the coordinate 0, whatever the ends.
  switch (percent) {
  case 0:
    return from;
  case 50:
    return from + (to - from) / 2;
  case 100:
    return to;
  default:
    return 0;
  }
}

void PlaceInBox(StickyPoint &point, const CadPoint &p0, const CadPoint &p1) {
  const StickyPlacement &p = point.place;
  // Both axes must be placed by percent, otherwise the point keeps its position. With p0 (0, 0),
  // p1 (10, 4), a2 = 100 and b2 = 50 it lands on (10, 2).
  if (p.a1 != kPlacePercentBox || p.b1 != kPlacePercentBox) return;
  point.position = {PercentBetween(p0.x, p1.x, p.a2), PercentBetween(p0.y, p1.y, p.b2)};
}

// ---- shape-level operations ----

CGroupShape *TopLevelGroupOf(const CObjShape &shape) {
  // Climbs from a shape to the owner of the member list it stands in until a shape lies on an
  // ordinary layer. The result is null for a shape in no group, and also for a group that is
  // itself outermost. The depth limit ends the walk should the owners form a loop.
  CGroupShape *top = nullptr;
  const CObjShape *s = &shape;
  for (int depth = 0; s != nullptr && depth < 1024; ++depth) {
    const CadLayer *layer = s->Layer();
    if (layer == nullptr || layer->memberList == 0 || layer->owner == nullptr) break;
    top = static_cast<CGroupShape *>(layer->owner);
    s = top;
  }
  return top;
}

// Looks at the shape's own table only; members of a group are not searched.
bool IsGlued(const CObjShape &shape) {
  return shape.StickyPoints() != nullptr && shape.StickyPoints()->IsGlued();
}

// True when a male point of the shape or of a nested member is glued to a shape that does not
// belong with it: partners selected together with it or in the same top group are ignored. Female
// points are not examined.
bool IsGluedRecursive(const CObjShape &shape, const ShapeView &view) {
  bool found = false;
  ForEachMember(shape, [&](CObjShape &m) { found = found || IsGluedRecursive(m, view); });
  if (found || shape.StickyPoints() == nullptr) return found;
  for (const auto &p : shape.StickyPoints()->Male()) {
    if (!p->IsGlued()) continue;
    // Only the first partner of a male point is considered; front() relies on IsGlued meaning that
    // the list is not empty.
    const CObjShape &other = *p->Glued().front()->owner;
    if (&other == &shape) continue;
    if (!SelectedTogether(shape, other) && !InSameTopGroup(shape, other)) return true;
  }
  return false;
}

// Members come first, then the shape's own males, then its females, whose moves are passed on to
// their partners. The mode goes unchanged to MoveGluedShapes and decides which partners follow.
void UpdateStickyPoints(CObjShape &shape, ShapeView &view, int mode) {
  ForEachMember(shape, [&](CObjShape &m) { UpdateStickyPoints(m, view, mode); });
  StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  const double px = PixelThreshold(view.transform.PixelsToWorldX(1));
  const double py = PixelThreshold(view.transform.PixelsToWorldY(1));
  auto movedAPixel = [&](const CadPoint &a, const CadPoint &b) {
    return std::fabs(a.x - b.x) >= px || std::fabs(a.y - b.y) >= py;
  };
  for (const auto &p : t->Male()) {
    const CadPoint old = p->position;
    shape.PlaceStickyPoint(p.get(), 1, &view);
    // A move below one pixel is undone. Since the next call compares with the kept position, small
    // moves add up instead of being lost: with a pixel of 1, three steps of 0.4 reach 1.2 and the
    // third one counts.
    if (!movedAPixel(old, p->position)) p->position = old;
  }
  // A follower may change the table's owner again: walk by index.
  for (std::size_t i = 0; i < t->Female().size(); ++i) {
    StickyPoint *p = t->Female()[i].get();
    const CadPoint old = p->position;
    shape.PlaceStickyPoint(p, 0, &view);
    if (movedAPixel(old, p->position))
      MoveGluedShapes(*p, view, mode);
    else
      p->position = old;
  }
}

// Brings the owners of all partners to the female's position. An ungrouped owner, or one in the
// female's own top group, changes its own geometry, while an owner in another group takes that
// whole group along. Beyond the depth limit the call returns with the partners left where they
// are.
void MoveGluedShapes(StickyPoint &female, ShapeView &view, int mode) {
  if (mode == kGlueMoveNone) return;
  DepthGuard guard;
  if (!guard.ok) return;
  const CGroupShape *ownTop = TopLevelGroupOf(*female.owner);
  std::vector<CGroupShape *> moved;
  // Copied because following can change the female's list while the loop runs.
  const std::vector<StickyPoint *> partners = female.Glued();
  for (StickyPoint *partner : partners) {
    // A follower earlier in the loop may have released this one.
    const auto &now = female.Glued();
    if (std::find(now.begin(), now.end(), partner) == now.end()) continue;
    CObjShape &owner = *partner->owner;
    // Selection is tested on the outermost group, so a member of a selected group stays put in
    // this mode too.
    if (mode == kGlueMoveUnselected && RootOf(owner).IsSelected()) continue;
    CGroupShape *top = TopLevelGroupOf(owner);
    if (top != nullptr && top != ownTop) {
      // Each group is moved once per call. A second partner in the same group would shift it again
      // and pull the first partner off the point.
      if (std::find(moved.begin(), moved.end(), top) != moved.end()) continue;
      moved.push_back(top);
      view.ShapeBeforeChange(*top);
      // The group is shifted by the gap between the points: a female at (10, 5) and a partner at
      // (7, 5) move it by (3, 0).
      top->MoveBy(female.position - partner->position);
      UpdateStickyPoints(*top, view, mode);
      view.ShapeGeometryChanged(*top, true, true, 1);
      continue;
    }
    // Must be set before MakeFollow, since the owner takes its new geometry from the partner's
    // position.
    partner->position = female.position;
    MakeFollow(*partner, view);
  }
  // Left until every partner has been handled, so that links released here cannot disturb the loop
  // above.
  for (CGroupShape *g : moved)
    g->UnglueStickyPoints(1, true, true, true, &view);
}

// The point stays and the partner's owner moves to it, so the argument order decides which shape
// gives way. Both ends are linked before the follow, so anything it sets off already finds the
// pair glued. The record is only queued; the caller has to fire the queue.
void Glue(StickyPoint &point, StickyPoint &partner, ShapeView &view) {
  if (&point == &partner) return;
  partner.position = point.position;
  point.AddGlued(&partner);
  partner.AddGlued(&point);
  MakeFollow(partner, view);
  view.glueQueue.push_back(RecordOf(point, partner));
}

StickyPoint *FindSnapPartner(StickyPoint &point, int sexes, ShapeView &view, bool include) {
  std::vector<StickyPoint *> candidates;
  SnapCandidates(point, sexes, view, include, candidates);
  StickyPoint *best = nullptr;
  // Upper bound in world units: a candidate this far away or farther is never chosen. The strict
  // comparison below lets the first of several equally near candidates win.
  double bestDistance = 99999;
  for (StickyPoint *c : candidates) {
    const double d = Distance(point, *c);
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// Lists possible pairs without gluing or moving anything. The first point of each pair belongs to
// the shape or one of its members, the second to the shape found. Males that are already glued are
// left out, while females are offered the nearest free male.
void CollectSnapPairs(CObjShape &shape, ShapeView &view, std::vector<StickyPair> &pairs) {
  ForEachMember(shape, [&](CObjShape &m) { CollectSnapPairs(m, view, pairs); });
  const StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  for (const auto &p : t->Male())
    if (!p->IsGlued())
      if (StickyPoint *q = FindSnapPartner(*p, 1, view, false)) pairs.emplace_back(p.get(), q);
  for (const auto &p : t->Female())
    if (StickyPoint *q = FindSnapPartner(*p, 0, view, false); q != nullptr && !q->IsGlued())
      pairs.emplace_back(p.get(), q);
}

// All pairs are collected before the first is glued, because gluing moves shapes and would disturb
// a search still under way. With force set, every pair within the aperture is glued; otherwise the
// points must nearly touch already. Members are handled by calls of their own, which also fire the
// queue.
void GlueWithinAperture(CObjShape &shape, ShapeView &view, bool force) {
  if ((view.cadAction & kActionShow) == 0 || view.ShapeActionFlow(shape) == 0) return;
  ForEachMember(shape, [&](CObjShape &m) { GlueWithinAperture(m, view, force); });
  const StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  struct Pair {
    StickyPoint *own;
    StickyPoint *other;
    double distance;
  };
  std::vector<Pair> a, b;
  for (const auto &p : t->Male()) {
    if (p->IsGlued()) continue;
    if (StickyPoint *q = FindSnapPartner(*p, 1, view, force))
      a.push_back({p.get(), q, Distance(*p, *q)});
  }
  // A female can take several partners, so every free male around it is kept, not just the
  // nearest.
  for (const auto &p : t->Female()) {
    std::vector<StickyPoint *> candidates;
    SnapCandidates(*p, 0, view, force, candidates);
    for (StickyPoint *q : candidates)
      b.push_back({p.get(), q, Distance(*p, *q)});
  }
  // Nearest first: when one male is a candidate of two females, the closer one gets it and the
  // later pair is dropped by the IsGlued test below. Equal distances keep the order in which they
  // were collected.
  std::stable_sort(b.begin(), b.end(),
                   [](const Pair &x, const Pair &y) { return x.distance < y.distance; });
  const double py = std::fabs(view.transform.PixelsToWorldY(1));
  for (const Pair &pair : a) {
    if (pair.own->IsGlued()) continue; // glued meanwhile as someone's follower
    // Forced gluing moves this shape's male onto the found female; otherwise the other shape's
    // female is moved onto this male. The unforced limit is just under one pixel: for a pixel of
    // 0.5 the distance must be below 0.49999985.
    if (force)
      Glue(*pair.other, *pair.own, view);
    else if (pair.distance < py - Tolerance(py))
      Glue(*pair.own, *pair.other, view);
  }
  for (const Pair &pair : b) {
    if (pair.other->IsGlued()) continue;
    // Compares the current positions rather than the stored distance, since the gluing above may
    // have moved either point since it was measured.
    const bool coincide = std::fabs(pair.own->position.x - pair.other->position.x) <= Epsilon &&
                          std::fabs(pair.own->position.y - pair.other->position.y) <= Epsilon;
    if (force || coincide) Glue(*pair.own, *pair.other, view);
  }
  view.FireGlueQueue();
}

// Bit 1 of which draws males as crosses, bit 2 females as circles. The pen and brush must be set
// beforehand, as DrawStickyMarkers does.
void DrawStickyPoints(const CObjShape &shape, platform::gdi::DeviceContext &dc,
                      const ShapeView &view, int which) {
  const StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  const DocumentSettings &s = view.Settings();
  // A marker's box is held to the device range: a point far off the view
  // maps to its edge, and a box wrapped round it would cross the picture.
  if ((which & 1) != 0) {
    // The far end gets h + 1 because GDI leaves out the last pixel of a line: size 7 gives h = 3
    // and a cross from -3 to +3, seven pixels long. The ellipse below needs the same for its right
    // and bottom edges.
    const int h = s.flowMaleStickyMarkerSize / 2;
    for (const auto &p : t->Male()) {
      const DevicePoint d = view.transform.WorldToDevice(p->position);
      dc.MoveTo(d.x, AddClamped(d.y, -h));
      dc.LineTo(d.x, AddClamped(d.y, h + 1));
      dc.MoveTo(AddClamped(d.x, -h), d.y);
      dc.LineTo(AddClamped(d.x, h + 1), d.y);
    }
  }
  if ((which & 2) != 0) {
    const int h = s.flowFemaleStickyMarkerSize / 2;
    for (const auto &p : t->Female()) {
      const DevicePoint d = view.transform.WorldToDevice(p->position);
      dc.Ellipse(AddClamped(d.x, -h), AddClamped(d.y, -h), AddClamped(d.x, h + 1),
                 AddClamped(d.y, h + 1));
    }
  }
}

// Females are drawn first, so a male cross lies on top of the circle where the two coincide. A
// given style replaces both marker styles from the settings.
void DrawStickyMarkers(const CObjShape &shape, platform::gdi::DeviceContext &dc, ShapeView &view,
                       const PackedStyle *style) {
  if (shape.StickyPoints() == nullptr) return;
  const DocumentSettings &s = view.Settings();
  if (s.flowShowFemaleStickyPoints != 0) {
    view.ApplyStyle(dc, style != nullptr ? *style : s.femaleStickyMarkerStyle);
    DrawStickyPoints(shape, dc, view, 2);
  }
  if (s.flowShowMaleStickyPoints != 0) {
    view.ApplyStyle(dc, style != nullptr ? *style : s.maleStickyMarkerStyle);
    DrawStickyPoints(shape, dc, view, 1);
  }
}

// Visits the points of nested members before the shape's own. fn must not add or remove points in
// the table being walked.
void ForEachStickyPoint(CObjShape &shape, int sex, const std::function<void(StickyPoint &)> &fn) {
  ForEachMember(shape, [&](CObjShape &m) { ForEachStickyPoint(m, sex, fn); });
  if (const StickyPointTable *t = shape.StickyPoints())
    for (const auto &p : t->Points(sex))
      fn(*p);
}

// ---- glue links ----

void CollectGlueLinks(const CObjShape &shape, std::vector<GlueLink> &links) {
  ForEachMember(shape, [&](CObjShape &m) { CollectGlueLinks(m, links); });
  const StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  // Only the female side is read. A link is held at both ends, so reading males as well would list
  // it twice. The female therefore always stands first in a link.
  for (const auto &p : t->Female())
    for (const StickyPoint *q : p->Glued())
      links.push_back({shape.Number(), p->number, q->owner->Number(), q->number});
}

// Members of groups are reached through the recursion in CollectGlueLinks.
void CollectDrawingGlueLinks(const CadBuf &buffer, std::vector<GlueLink> &links) {
  for (std::int32_t i = 0; i < buffer.LayerCount(); ++i)
    for (const CObjShape *s : buffer.GetLayer(i)->Shapes())
      CollectGlueLinks(*s, links);
}

namespace {

// The two points a link names, found through `pointOf`; none when a shape
// or point is missing or both are one point.
template <class PointOf>
std::optional<std::pair<StickyPoint *, StickyPoint *>>
LinkedPoints(const CObjShape *a, const CObjShape *b, const GlueLink &link, PointOf pointOf) {
  if (a == nullptr || b == nullptr || a->StickyPoints() == nullptr || b->StickyPoints() == nullptr)
    return std::nullopt;
  StickyPoint *pa = pointOf(*a->StickyPoints(), link.point);
  StickyPoint *pb = pointOf(*b->StickyPoints(), link.partnerPoint);
  // A link may join two points of the same shape, but not a point to itself.
  if (pa == nullptr || pb == nullptr || pa == pb) return std::nullopt;
  return std::pair(pa, pb);
}

} // namespace

// Links two existing points from a stored link and answers false when either cannot be found.
// Nothing is queued, so the glue callback does not hear of it. Without move both points keep their
// positions.
bool RestoreGlueLink(CadBuf &buffer, const GlueLink &link, bool byFirstNumber, bool move,
                     ShapeView &view) {
  auto find = [&](std::int32_t n) {
    return byFirstNumber ? buffer.FindShapeByFirstNumber(n) : buffer.FindShape(n);
  };
  const auto points =
      LinkedPoints(find(link.shape), find(link.partnerShape), link,
                   [](const StickyPointTable &t, std::uint16_t n) { return t.Find(n); });
  if (!points) return false;
  const auto [pa, pb] = *points;
  pa->AddGlued(pb);
  pb->AddGlued(pa);
  // The first point is the one that stays, in line with the female-first order of collected links.
  // All of its partners are brought to it, not just the one added here.
  if (move) MoveGluedShapes(*pa, view, kGlueMoveAll);
  return true;
}

// A shape with many connection points has them looked up in a table of
// their numbers (the first point of a number wins, as StickyPointTable::Find
// finds it), and a point with many partners has its pairs kept in a table
// instead of a search of its list: every point is new to the caller, so its
// only partners are those glued here.
std::size_t RestoreNewGlueLinks(std::span<const GlueLink> links,
                                const std::function<CObjShape *(std::int32_t)> &shapeOf) {
  constexpr std::size_t kFew = 16; // points or partners searched in a row
  std::unordered_map<const StickyPointTable *, std::unordered_map<std::uint16_t, StickyPoint *>>
      crowdedShapes;
  const auto pointOf = [&](const StickyPointTable &table, std::uint16_t number) -> StickyPoint * {
    if (table.Male().size() + table.Female().size() <= kFew) return table.Find(number);
    // The number table of a crowded shape is built when the first link names it and reused for the
    // rest. emplace leaves an existing entry alone, and males go in before females, which settles
    // which point wins a repeated number.
    const auto [it, added] = crowdedShapes.try_emplace(&table);
    if (added)
      for (int sex : {kSexMale, kSexFemale})
        for (const auto &p : table.Points(sex))
          it->second.emplace(p->number, p.get());
    const auto found = it->second.find(number);
    return found == it->second.end() ? nullptr : found->second;
  };
  // Multiplying the first hash makes the order matter; each link is entered as (a, b) and as (b,
  // a), and a symmetric mix would make those two collide.
  const auto pairHash = [](const std::pair<StickyPoint *, StickyPoint *> &p) {
    return std::hash<const void *>()(p.first) * 31 ^ std::hash<const void *>()(p.second);
  };
  std::unordered_set<std::pair<StickyPoint *, StickyPoint *>, decltype(pairHash)> crowdedPairs(
      0, pairHash);
  const auto glue = [&](StickyPoint *p, StickyPoint *partner) {
    // Up to the 16th partner AddGlued is used. On reaching 16 all pairs so far enter the set, and
    // from the 17th on the set alone decides whether a partner is new. A point that arrived with
    // 16 or more partners would not have them in the set, hence the requirement that points are
    // new.
    if (p->Glued().size() < kFew) {
      p->AddGlued(partner);
      if (p->Glued().size() == kFew)
        for (StickyPoint *q : p->Glued())
          crowdedPairs.emplace(p, q);
    } else if (crowdedPairs.emplace(p, partner).second) {
      p->AddNewGlued(partner);
    }
  };
  std::size_t glued = 0;
  for (const GlueLink &link : links) {
    const auto points =
        LinkedPoints(shapeOf(link.shape), shapeOf(link.partnerShape), link, pointOf);
    if (!points) continue;
    glue(points->first, points->second);
    glue(points->second, points->first);
    // Counts links whose points were found, including repeats that added no new partner.
    ++glued;
  }
  return glued;
}

// ---- the view's change bracket (base versions) ----

void ShapeView::ShapeBeforeChange(CObjShape &shape) {
  // The index holds outermost shapes, so a member's change takes out its whole group. Without a
  // buffer there is nothing to do.
  if (buffer != nullptr) buffer->UnindexShape(const_cast<CObjShape *>(&RootOf(shape)));
}

// Climbs from the changed shape to its outermost group, refreshing extents from the inside out.
// The climb ends where TopLevelGroupOf ends, so the shape indexed last is the one
// ShapeBeforeChange took out.
void ShapeView::ShapeGeometryChanged(CObjShape &shape, bool reindex, bool, int stickyMask) {
  CObjShape *s = &shape;
  for (int depth = 0; depth < 1024; ++depth) {
    // A shape still in the index keeps its old extent, so ShapeBeforeChange has to come first for
    // a change to show.
    if (!s->IsIndexed()) {
      CadRect extent;
      s->GetExtent(extent, *this, true, true, true);
      s->SetExtent(extent);
    }
    const CadLayer *layer = s->Layer();
    if (layer == nullptr || layer->memberList == 0 || layer->owner == nullptr) break;
    s = layer->owner;
  }
  // Works on the outermost shape and thereby on all its members, with the mask serving as the glue
  // move mode.
  if (stickyMask != 0) UpdateStickyPoints(*s, *this, stickyMask);
  if (reindex && buffer != nullptr) buffer->IndexShape(s, *this);
}

// An action bit survives only if the shape, the view, the layer and the directly enclosing group
// all allow it: 7, 5 and 4 combine to 4. Groups farther out are not consulted.
std::uint8_t ShapeView::ShapeActionFlow(const CObjShape &shape) const {
  std::uint8_t a = shape.FlowAction() & cadActionFlow;
  if (const CadLayer *layer = shape.Layer()) {
    if (layer->memberList != 0 && layer->owner != nullptr) a &= layer->owner->FlowAction();
    a &= layer->flowAction;
  }
  return a;
}

void ShapeView::FireGlueQueue() {
  std::vector<GlueRecord> queue;
  // Emptied before the first callback, so a handler that glues again fills a fresh queue instead
  // of the one being walked; those records wait for the next call. Without a handler the records
  // are discarded.
  queue.swap(glueQueue);
  if (onFlowGlue)
    for (const GlueRecord &r : queue)
      onFlowGlue(r.maleShape, std::int16_t(r.malePoint), r.femaleShape,
                 std::int16_t(r.femalePoint));
}

void ShapeView::FireUnglueQueue() {
  std::vector<GlueRecord> queue;
  // Swapped out first for the same reason as in FireGlueQueue: a handler may release further
  // points while this loop runs.
  queue.swap(unglueQueue);
  if (onFlowUnglue)
    for (const GlueRecord &r : queue)
      onFlowUnglue(r.maleShape, std::int16_t(r.malePoint), r.femaleShape,
                   std::int16_t(r.femalePoint));
}

} // namespace plotra
