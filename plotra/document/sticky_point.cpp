/*
 * Keeps the two-sided glue between connection points, the per-shape tables that own those points,
 * and the default layouts they start from. Partners refer to each other by raw pointer, so both
 * lists have to change together: freeing a point, changing its sex or emptying its table releases
 * its partners first. A table owns its points through one male and one female list, and lookups
 * scan the male list before the female one. The layouts are built on first use and then shared by
 * reference.
 */
#include "plotra/document/sticky_point.h"

#include "plotra/document/shape.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace plotra {

// ---- StickyPoint ----

StickyPoint::~StickyPoint() {
  // Partners hold raw pointers to this point, which would dangle if it went without leaving their
  // lists.
  UnglueAll();
}

void StickyPoint::AddGlued(StickyPoint *other) {
  if (other == nullptr) return;
  // RemoveGlued erases a single occurrence, so a duplicate would outlive the unglue as a stale
  // pointer.
  if (std::find(glued_.begin(), glued_.end(), other) != glued_.end()) return;
  glued_.push_back(other);
}

// A partner is listed once. It is looked for from the end: shapes are
// deleted last first, so a point with many partners mostly loses the one
// glued last, and a whole drawing is freed in time proportional to its glue.
void StickyPoint::RemoveGlued(StickyPoint *other) {
  const auto it = std::find(glued_.rbegin(), glued_.rend(), other);
  // A reverse iterator's base() is one element further on, hence the step first: with partners A,
  // B, C and C found, it.base() is the end while next(it).base() is C.
  if (it != glued_.rend()) glued_.erase(std::next(it).base());
}

void StickyPoint::UnglueAll() {
  std::vector<StickyPoint *> partners;
  // The list is emptied before the partners are called, so nothing they remove can disturb the
  // loop.
  partners.swap(glued_);
  for (StickyPoint *p : partners)
    p->RemoveGlued(this);
}

void StickyPoint::Unglue(StickyPoint *other) {
  if (other == nullptr) return;
  RemoveGlued(other);
  other->RemoveGlued(this);
}

// ---- StickyPointTable ----

StickyPointTable::~StickyPointTable() {
  DeleteAll();
}

StickyPoint *StickyPointTable::Append(int sex, const StickyPlacement &place, CadPoint position,
                                      std::uint16_t number) {
  if (sex != kSexMale && sex != kSexFemale) return nullptr;
  auto point = std::make_unique<StickyPoint>(owner_, place);
  point->position = position;
  point->number = number;
  StickyPoint *raw = point.get();
  // The list holds pointers, so the address returned stays good when the list grows.
  MutablePoints(sex).push_back(std::move(point));
  return raw;
}

StickyPoint *StickyPointTable::Find(std::uint16_t number) const {
  for (const List *list : {&male_, &female_})
    for (const auto &p : *list)
      if (p->number == number) return p.get();
  return nullptr;
}

int StickyPointTable::GetSex(const StickyPoint *point) const {
  if (point == nullptr) return -1;
  auto holds = [point](const List &list) {
    return std::any_of(list.begin(), list.end(),
                       [point](const auto &p) { return p.get() == point; });
  };
  if (holds(male_)) return kSexMale;
  if (holds(female_)) return kSexFemale;
  return -1;
}

// The flags need at least one sex and at least one glue state: kNearestFemale alone rejects every
// point, while kNearestFemale | kNearestFree (2 + 8 = 10) considers the unglued female ones. When
// none qualifies, the distance reported is 9999.
StickyPoint *StickyPointTable::FindNearest(int flags, double x, double y, double *distance) const {
  StickyPoint *best = nullptr;
  double bestDistance = 9999;
  auto scan = [&](const List &list) {
    for (const auto &p : list) {
      const bool glued = p->IsGlued();
      const bool wanted =
          (glued && (flags & kNearestGlued) != 0) || (!glued && (flags & kNearestFree) != 0);
      if (!wanted) continue;
      const double d = PointDistance(p->position.x, p->position.y, x, y);
      // The null test lets the first candidate in whatever its distance, so a lone point 12000
      // away is still found. The strict comparison keeps the earlier of equals, a male before a
      // female.
      if (best == nullptr || d < bestDistance) {
        best = p.get();
        bestDistance = d;
      }
    }
  };
  if ((flags & kNearestMale) != 0) scan(male_);
  if ((flags & kNearestFemale) != 0) scan(female_);
  if (distance != nullptr) *distance = bestDistance;
  return best;
}

bool StickyPointTable::SetSex(StickyPoint *point, int sex) {
  // Checked before Remove, so a bad sex leaves the table and the glue untouched.
  if (sex != kSexMale && sex != kSexFemale) return false;
  std::unique_ptr<StickyPoint> owned = Remove(point);
  if (!owned) return false;
  // Happens even when the sex stays the same; the point then loses its partners and moves to the
  // end of its list.
  owned->UnglueAll();
  MutablePoints(sex).push_back(std::move(owned));
  return true;
}

// The point keeps its partners and its owner pointer; glue ends only when the caller unglues or
// frees it.
std::unique_ptr<StickyPoint> StickyPointTable::Remove(StickyPoint *point) {
  for (List *list : {&male_, &female_}) {
    auto it = std::find_if(list->begin(), list->end(),
                           [point](const auto &p) { return p.get() == point; });
    if (it == list->end()) continue;
    std::unique_ptr<StickyPoint> owned = std::move(*it);
    list->erase(it);
    return owned;
  }
  return nullptr;
}

// Two male and three female points get 0, 1 and then 2, 3, 4.
void StickyPointTable::Renumber() {
  std::uint16_t n = 0;
  for (auto &p : male_)
    p->number = n++;
  for (auto &p : female_)
    p->number = n++;
}

std::unique_ptr<StickyPointTable> StickyPointTable::Clone(CObjShape *owner) const {
  auto copy = std::make_unique<StickyPointTable>(owner);
  // List order and numbers carry over, so a number finds the matching point in the copy.
  for (int sex : {kSexMale, kSexFemale})
    for (const auto &p : Points(sex))
      copy->Append(sex, p->place, p->position, p->number);
  return copy;
}

void StickyPointTable::UnglueAll() {
  for (List *list : {&male_, &female_})
    for (auto &p : *list)
      p->UnglueAll();
}

void StickyPointTable::DeleteAll() {
  UnglueAll();
  male_.clear();
  female_.clear();
}

bool StickyPointTable::IsGlued() const {
  for (const List *list : {&male_, &female_})
    for (const auto &p : *list)
      if (p->IsGlued()) return true;
  return false;
}

// ---- templates ----

namespace {

StickyTemplatePoint AtPoint(int sex, std::int16_t index) {
  return {sex, {index, kPlaceAtPoint, index, index, kPlaceAtPoint, index}};
}

StickyTemplatePoint AtPercent(int sex, std::int16_t x, std::int16_t y) {
  return {sex, {-1, kPlacePercentBox, x, -1, kPlacePercentBox, y}};
}

StickyTemplatePoint AtDegrees(std::int16_t degrees) {
  return {kSexFemale, {-1, kPlaceEllipseAngle, degrees, -1, kPlaceEllipseAngle, degrees}};
}

// Runs column by column: (0, 0), (0, 50), (0, 100), (50, 0) and so on, which puts the box centre
// fifth.
std::vector<StickyTemplatePoint> BoxNine() {
  std::vector<StickyTemplatePoint> t;
  for (std::int16_t x : {0, 50, 100})
    for (std::int16_t y : {0, 50, 100})
      t.push_back(AtPercent(kSexFemale, x, y));
  return t;
}

std::vector<StickyTemplatePoint> BoxFive() {
  return {AtPercent(kSexFemale, 0, 50), AtPercent(kSexFemale, 50, 0), AtPercent(kSexFemale, 50, 50),
          AtPercent(kSexFemale, 50, 100), AtPercent(kSexFemale, 100, 50)};
}

std::vector<StickyTemplatePoint> AroundCentre(std::int16_t step) {
  std::vector<StickyTemplatePoint> t{AtPoint(kSexFemale, 0)};
  // The step must be positive or the loop never ends. A step of 45 gives eight angles, 0 to 315,
  // after defining point 0; 90 gives four.
  for (std::int16_t d = 0; d < 360; d = std::int16_t(d + step))
    t.push_back(AtDegrees(d));
  return t;
}

// Built once for the whole process: the layouts never change.
const std::array<std::vector<StickyTemplatePoint>, 21> &Templates() {
  static const std::array<std::vector<StickyTemplatePoint>, 21> table = [] {
    // Indexed by shape type; slots not assigned below stay empty lists.
    std::array<std::vector<StickyTemplatePoint>, 21> t;
    t[kTypePoint] = {AtPoint(kSexFemale, 0)};
    t[kTypeLine] = {AtPoint(kSexMale, 0), AtPoint(kSexMale, 1), AtPercent(kSexFemale, 50, 50)};
    t[kTypeRectangle] = BoxNine();
    t[kTypePicture] = BoxNine();
    t[kTypeRoundRectangle] = BoxFive();
    t[kTypeTwoPointEllipse] = BoxFive();
    t[kTypeText] = {AtPoint(kSexMale, 0)};
    t[kTypeCircle] = AroundCentre(45);
    t[kTypeEllipse] = AroundCentre(90);
    return t;
  }();
  return table;
}

} // namespace

const std::vector<StickyTemplatePoint> &StickyPointTemplate(int type) {
  static const std::vector<StickyTemplatePoint> none;
  // Types outside the table share one static empty list, so the reference returned is valid for
  // any argument.
  if (type < 0 || type >= int(Templates().size())) return none;
  return Templates()[std::size_t(type)];
}

} // namespace plotra
