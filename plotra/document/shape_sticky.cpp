// The connection-point operations of the shape classes: where each class
// places its points, how it follows a glued partner, which point sits at a
// handle, and the default layouts.

#include "plotra/document/glue.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/document/sticky_point.h"

#include <cmath>
#include <span>

namespace plotra {

namespace {

// Compares the kind and value of the first triple only: a0 and the b triple are ignored, so a
// caller that needs a0 to match too must test it itself, as CRectShape::StickyPointAtHandle does.
bool IsAtPoint(const StickyPlacement &p, std::int16_t index) {
  return p.a1 == kPlaceAtPoint && p.a2 == index;
}

// After following, the owner's points are placed anew and drag what is glued
// to them in turn.
void UpdateAfterFollow(CObjShape &shape, ShapeView *view) {
  // Without a view nothing is placed anew here: the owner's other points keep their old positions,
  // and partners glued to them are not dragged.
  if (view != nullptr) UpdateStickyPoints(shape, *view, kGlueMoveAll);
}

// The male point of kind 0 at index i, for the classes with one defining point.
StickyPoint *MaleAtIndex(const CObjShape &shape, std::int16_t i) {
  if (shape.StickyPoints() == nullptr) return nullptr;
  // The first match wins, and female points are not looked at; a shape without a table gives null.
  for (const auto &p : shape.StickyPoints()->Male())
    if (IsAtPoint(p->place, i)) return p.get();
  return nullptr;
}

} // namespace

// ---- the base: table handling shared by every class ----

StickyPointTable &CObjShape::EnsureStickyPoints() {
  Rare &rare = EnsureRare();
  // The table is made on first demand and is bound to this shape as its owner, so the returned
  // reference is valid even for a shape that had no points.
  if (!rare.stickyPoints) rare.stickyPoints = std::make_unique<StickyPointTable>(this);
  return *rare.stickyPoints;
}

void CObjShape::SetStickyPoints(std::unique_ptr<StickyPointTable> table) {
  // Clearing a shape that has no rare data returns early, so that the rare block is not allocated
  // just to hold a null table.
  if (!table && !rare_) return;
  EnsureRare().stickyPoints = std::move(table);
}

// Cuts the glue of this shape's points, and for a group that of its members first. `sexes` is 1
// for male points only, 2 for female only, and any other value for both. `keepCoincident` has an
// effect only together with `outsideOnly`. `report` needs a view, whose queue takes the cut pairs.
void CObjShape::UnglueStickyPoints(int sexes, bool outsideOnly, bool keepCoincident, bool report,
                                   ShapeView *view) {
  if (GetType() == kTypeGroup)
    for (CObjShape *m : static_cast<CGroupShape *>(this)->Members())
      m->UnglueStickyPoints(sexes, outsideOnly, keepCoincident, report, view);
  if (!HasStickyPoints()) return;
  const CGroupShape *ownTop = TopLevelGroupOf(*this);
  // A shape outside any group is its own root, so the selection test below works on whole
  // top-level objects and not on single members.
  const CObjShape &ownRoot = ownTop != nullptr ? static_cast<const CObjShape &>(*ownTop) : *this;
  for (int sex : {kSexMale, kSexFemale}) {
    if (sexes == 1 && sex != kSexMale) continue;
    if (sexes == 2 && sex != kSexFemale) continue;
    for (const auto &point : StickyPoints()->Points(sex)) {
      // A copy of the partner list: Unglue changes the glue while the loop runs, and iterating the
      // point's own list would then be invalid.
      const std::vector<StickyPoint *> partners = point->Glued();
      for (StickyPoint *partner : partners) {
        if (outsideOnly) {
          const CGroupShape *top = TopLevelGroupOf(*partner->owner);
          const CObjShape &root =
              top != nullptr ? static_cast<const CObjShape &>(*top) : *partner->owner;
          // Glue inside one moving whole is kept: both roots are selected, or both points lie
          // under the same top-level group.
          if (ownRoot.IsSelected() && root.IsSelected()) continue;
          if (ownTop != nullptr && top == ownTop) continue;
          // The positions are compared exactly, without a tolerance, so a partner off by the least
          // rounding is unglued.
          if (keepCoincident && partner->position == point->position) continue;
        }
        point->Unglue(partner);
        if (report && view != nullptr) {
          const bool male = sex == kSexMale;
          // A queue entry names the female side first, whichever side the loop came from. Male
          // point 2 of shape 7 cut from female point 1 of shape 4 gives {4, 1, 7, 2}.
          const StickyPoint &f = male ? *partner : *point;
          const StickyPoint &m = male ? *point : *partner;
          view->unglueQueue.push_back({f.owner->Number(), f.number, m.owner->Number(), m.number});
        }
      }
    }
  }
}

void CObjShape::PlaceStickyPoint(StickyPoint *, int, ShapeView *) {}
void CObjShape::FollowStickyPoint(StickyPoint *, ShapeView *) {}

StickyPoint *CObjShape::StickyPointAtHandle(int, bool *male) {
  // `male` is written even when there is no point, so the caller can read it without setting it
  // beforehand.
  if (male != nullptr) *male = false;
  return nullptr;
}

// Builds the default points from the type's template. A type with an empty layout returns before
// anything is touched, so a table it already has stays. Otherwise the new table replaces the old
// one and then each point is placed, since the template gives placements and not positions.
void CObjShape::CreateStickyPoints(ShapeView *view) {
  const std::vector<StickyTemplatePoint> &layout = StickyPointTemplate(GetType());
  if (layout.empty()) return;
  auto table = std::make_unique<StickyPointTable>(this);
  for (const StickyTemplatePoint &t : layout)
    table->Append(t.sex, t.place);
  table->Renumber();
  SetStickyPoints(std::move(table));
  for (int sex : {kSexMale, kSexFemale})
    for (const auto &p : StickyPoints()->Points(sex))
      PlaceStickyPoint(p.get(), sex == kSexMale ? 1 : 0, view);
}

void CObjShape::ExtentStickyMargin(CadRect &extent, const ShapeView &view) const {
  if (!HasStickyPoints()) return;
  const DocumentSettings &s = view.Settings();
  const AxisSigns signs = view.transform.Signs();
  auto add = [&](const StickyPointTable::List &points, int markerSize) {
    // Half the marker, rounded up so that an odd size is fully covered: 7 pixels give 3.5 and so 4
    // on each side.
    const auto half = std::int32_t(std::ceil(markerSize / 2.0));
    const CadPoint d = view.transform.DeviceSizeToWorldXY(half, half);
    for (const auto &p : points) {
      CadRect box{p->position.x, p->position.y, p->position.x, p->position.y};
      // The converted sizes may be negative where a world axis runs against the device axis;
      // Inflate gets magnitudes and is told the directions through `signs`.
      box.Inflate(std::fabs(d.x), std::fabs(d.y), signs);
      CadRect::Union(extent, box, extent, signs);
    }
  };
  if (s.flowShowMaleStickyPoints != 0) add(StickyPoints()->Male(), s.flowMaleStickyMarkerSize);
  if (s.flowShowFemaleStickyPoints != 0)
    add(StickyPoints()->Female(), s.flowFemaleStickyMarkerSize);
}

void CObjShape::DeleteStickyPoints() {
  if (rare_) rare_->stickyPoints.reset(); // the table unglues its points as it goes
}

// ---- rectangle family ----

void CRectShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  if (point == nullptr) return;
  const StickyPlacement &p = point->place;
  // A line knows only its two ends and its middle: from (0, 0) to (10, 4), percent 50 gives (5,
  // 2). Any other placement leaves the position as it was. The other types of this class are
  // placed within the box of p0 and p1.
  if (GetType() == kTypeLine) {
    if (p.a1 == kPlaceAtPoint && (p.a2 == 0 || p.a2 == 1))
      point->position = p.a2 == 0 ? p0 : p1;
    else if (p.a1 == kPlacePercentBox && p.a2 == 50)
      point->position = {(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    return;
  }
  PlaceInBox(*point, p0, p1);
}

void CRectShape::FollowStickyPoint(StickyPoint *point, ShapeView *view) {
  if (point == nullptr) return;
  switch (GetType()) {
  case kTypeLine:
    // Only a point at an end moves the line, and a2 is then also the index SetPoint takes. The
    // update runs for other placements too, after the move, so that the middle point is taken from
    // the new ends.
    if (IsAtPoint(point->place, 0) || IsAtPoint(point->place, 1))
      SetPoint(point->place.a2, point->position.x, point->position.y, view);
    UpdateAfterFollow(*this, view);
    return;
  // The ellipse keeps its geometry; its points are only placed anew, which brings them back onto
  // it.
  case kTypeTwoPointEllipse:
    UpdateAfterFollow(*this, view);
    return;
  default:
    return; // a box keeps its geometry: it is what the others glue to
  }
}

StickyPoint *CRectShape::StickyPointAtHandle(int handle, bool *male) {
  if (male != nullptr) *male = false;
  if (GetType() != kTypeLine || StickyPoints() == nullptr) return nullptr;
  const std::int16_t i = PointIndexFromHandle(handle);
  // Stricter than IsAtPoint: a0 must hold the end's index as well. Male points are searched before
  // female ones, so a male point wins where both sit at one end.
  const StickyPlacement wanted{i, kPlaceAtPoint, i};
  for (int sex : {kSexMale, kSexFemale})
    for (const auto &p : StickyPoints()->Points(sex)) {
      const StickyPlacement &q = p->place;
      if (q.a0 != wanted.a0 || q.a1 != wanted.a1 || q.a2 != wanted.a2) continue;
      if (male != nullptr) *male = sex == kSexMale;
      return p.get();
    }
  return nullptr;
}

void CPointShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  // `this->` is needed: the parameter hides the member of the same name.
  if (point != nullptr && IsAtPoint(point->place, 0)) point->position = this->point;
}

void CPointShape::FollowStickyPoint(StickyPoint *p, ShapeView *view) {
  if (p == nullptr) return;
  if (IsAtPoint(p->place, 0)) SetPoint(0, p->position.x, p->position.y, view);
  UpdateAfterFollow(*this, view);
}

StickyPoint *CPointShape::StickyPointAtHandle(int handle, bool *male) {
  // Only male points are searched, so a point found is by itself the answer for `male`.
  StickyPoint *p = MaleAtIndex(*this, PointIndexFromHandle(handle));
  if (male != nullptr) *male = p != nullptr;
  return p;
}

// ---- text ----

void CTextShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  if (point != nullptr && IsAtPoint(point->place, 0)) point->position = anchor;
}

void CTextShape::FollowStickyPoint(StickyPoint *p, ShapeView *view) {
  if (p == nullptr) return;
  // The anchor is moved before the update, which would otherwise place the text's points from the
  // old anchor.
  if (IsAtPoint(p->place, 0)) SetPoint(0, p->position.x, p->position.y, view);
  UpdateAfterFollow(*this, view);
}

StickyPoint *CTextShape::StickyPointAtHandle(int handle, bool *male) {
  StickyPoint *p = MaleAtIndex(*this, PointIndexFromHandle(handle));
  if (male != nullptr) *male = p != nullptr;
  return p;
}

// ---- arc family, circle and ellipse ----

void CArcShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  if (point != nullptr && IsAtPoint(point->place, 0)) point->position = centre;
}

void CEllipseShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  if (point == nullptr) return;
  const StickyPlacement &p = point->place;
  if (IsAtPoint(p, 0)) {
    point->position = centre;
  } else if (p.a1 == kPlaceEllipseAngle) {
    // a2 is an angle in whole degrees, so 90 is passed as pi / 2. The radii may carry a sign and
    // are used by magnitude; when no point results, the old position stays.
    const std::optional<CadPoint> at = EllipsePointAtAngle(
        centre.x, centre.y, std::fabs(radii.x), std::fabs(radii.y), p.a2 * RadiansPerDegree);
    if (at) point->position = *at;
  }
}

// ---- polyline family ----

void CPolyShape::CreateStickyPoints(ShapeView *view) {
  const int type = GetType();
  // Freehand shapes and shapes without vertices get no new points, and a table they already have
  // is left alone.
  if (type == kTypeFreehand || vertices_.empty()) return;
  const bool closed = type == kTypePolygon || type == kTypeClosedSpline;
  auto table = std::make_unique<StickyPointTable>(this);
  // Placements hold the vertex index in 16 bits, so vertices after index 32767 get no point
  // instead of a wrapped index.
  for (std::size_t i = 0; i < vertices_.size() && i <= 0x7FFF; ++i) {
    const auto v = std::int16_t(i);
    // Closed shapes offer their vertices as female points, open ones as male; on a three-point arc
    // only the middle vertex, index 1, is female.
    const bool female = closed || (type == kTypeThreePointArc && i == 1);
    table->Append(female ? kSexFemale : kSexMale, {v, kPlaceAtPoint, v, v, kPlaceAtPoint, v});
  }
  // The point at half the length needs at least one segment to lie on.
  if (vertices_.size() > 1)
    table->Append(kSexFemale, {-1, kPlacePercentLength, 50, -1, kPlacePercentLength, 50});
  table->Renumber();
  SetStickyPoints(std::move(table));
  for (int sex : {kSexMale, kSexFemale})
    for (const auto &p : StickyPoints()->Points(sex))
      PlaceStickyPoint(p.get(), sex == kSexMale ? 1 : 0, view);
}

namespace {

// The point at `target` along the open chain of vertices; none when the
// target is not above 0, there is no segment, or it lies beyond the end.
std::optional<CadPoint> PointAlong(std::span<const CadPoint> v, double target) {
  // Written as a negation so that a NaN target is refused too.
  if (!(target > 0) || v.size() < 2) return std::nullopt;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const double len = PointDistance(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y);
    // Whole segments are used up until the target falls within one. With lengths 3 and 4 and
    // target 5, the first leaves 2, which is 0.5 of the second. A target equal to a length ends
    // exactly on the vertex, and a zero-length segment is passed over.
    if (target > len) {
      target -= len;
      continue;
    }
    const double f = len > 0 ? target / len : 0;
    return CadPoint{v[i - 1].x + (v[i].x - v[i - 1].x) * f, v[i - 1].y + (v[i].y - v[i - 1].y) * f};
  }
  return std::nullopt;
}

} // namespace

void CPolyShape::PlaceStickyPoint(StickyPoint *point, int, ShapeView *) {
  if (point == nullptr) return;
  const StickyPlacement &p = point->place;
  const auto count = std::int32_t(vertices_.size());
  switch (p.a1) {
  case kPlaceAtPoint:
    // Points from a file may name a vertex that does not exist: they stay.
    if (p.a2 >= 0 && p.a2 < count) point->position = vertices_[std::size_t(p.a2)];
    return;
  case kPlacePercentLength:
    if (const auto at = PointAlong(vertices_, GetLength() * p.a2 / 100.0)) point->position = *at;
    return;
  case kPlaceOnSegment:
    // a0 is the segment's first vertex and a2 the percentage along it: a0 = 1 and a2 = 25 lie a
    // quarter of the way from vertex 1 to vertex 2. `count` is signed, so an empty shape compares
    // with -2 and fails the test instead of wrapping.
    if (p.a0 >= 0 && p.a0 <= count - 2) {
      const CadPoint &a = vertices_[std::size_t(p.a0)];
      const CadPoint &b = vertices_[std::size_t(p.a0) + 1];
      const double f = p.a2 / 100.0;
      point->position = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    }
    return;
  default:
    return;
  }
}

void CPolyShape::FollowStickyPoint(StickyPoint *point, ShapeView *view) {
  if (point == nullptr) return;
  // The index may come from a file, so it is checked before it reaches SetPoint.
  if (point->place.a1 == kPlaceAtPoint && point->place.a2 >= 0 &&
      point->place.a2 < std::int32_t(vertices_.size()))
    SetPoint(point->place.a2, point->position.x, point->position.y, view);
  // Runs after the vertex has moved and before the points are placed, so that they are taken from
  // the final geometry.
  FixDegenerateArc();
  UpdateAfterFollow(*this, view);
}

StickyPoint *CPolyShape::StickyPointAtHandle(int handle, bool *male) {
  if (male != nullptr) *male = false;
  if (StickyPoints() == nullptr) return nullptr;
  const std::int16_t i = PointIndexFromHandle(handle);
  for (const auto &p : StickyPoints()->Male())
    if (IsAtPoint(p->place, i)) {
      // The middle handle of a three-point arc is reported as not male even when a male point is
      // found there.
      if (male != nullptr) *male = !(GetType() == kTypeThreePointArc && handle == 2);
      return p.get();
    }
  for (const auto &p : StickyPoints()->Female())
    if (IsAtPoint(p->place, i)) return p.get();
  return nullptr;
}

// Keeps vertex points in step with a change of the vertex list. Mode 1 makes room at k: with k =
// 2, index 2 becomes 3 and 4 becomes 5, while 1 stays. Any other mode closes the gap after k: 3
// becomes 2, and 2 itself stays.
void CPolyShape::ShiftStickyPoints(std::int32_t k, int mode) {
  if (StickyPoints() == nullptr) return;
  const int type = GetType();
  int sex;
  // The same split as in CreateStickyPoints: vertex points are female on closed shapes and male on
  // open ones. Other types are not renumbered.
  if (type == kTypePolygon || type == kTypeClosedSpline)
    sex = kSexFemale;
  else if (type == kTypePolyline || type == kTypeSpline)
    sex = kSexMale;
  else
    return;
  auto shift = [&](std::int16_t &index, std::int16_t kind, std::int16_t &value) {
    // Percentage placements do not name a vertex, so they must not be shifted.
    if (kind != kPlaceAtPoint) return;
    if (index > k || (index == k && mode == 1)) {
      index = std::int16_t(mode == 1 ? index + 1 : index - 1);
      // Index and value both name the vertex and must stay equal, or lookups by a2 and by a0 would
      // disagree.
      value = index;
    }
  };
  for (const auto &p : StickyPoints()->Points(sex)) {
    shift(p->place.a0, p->place.a1, p->place.a2);
    shift(p->place.b0, p->place.b1, p->place.b2);
  }
}

void CPolyShape::DropVertexStickyPoint(std::int32_t index) {
  StickyPointTable *table = StickyPoints();
  if (table == nullptr) return;
  // Removes at most one point, the first match, and leaves at once: Remove changes the list that
  // the loops are walking.
  auto drop = [table](auto match) {
    for (int sex : {kSexMale, kSexFemale})
      for (const auto &p : table->Points(sex))
        if (match(p->place)) {
          table->Remove(p.get()); // the removed point unglues itself as it goes
          return;
        }
  };
  // The vertex's own point goes before the shift. Done the other way round, the next vertex's
  // point would have taken over `index` and could be removed in its place.
  drop([index](const StickyPlacement &p) { return p.a1 == kPlaceAtPoint && p.a2 == index; });
  // With fewer than two vertices there is no segment left to carry the point at half the length.
  if (GetType() == kTypePolyline && vertices_.size() < 2)
    drop([](const StickyPlacement &p) { return p.a1 == kPlacePercentLength && p.a2 == 50; });
  ShiftStickyPoints(index, 0);
  table->Renumber();
}

} // namespace plotra
