/*
 * Implements the checked waypoint fields, the waypoint list with its lookup by name, the route's
 * texts and the bounded track. The waypoint setters check a value before storing it and look at no
 * other field. Add and Insert of the waypoint list search by name first, which is what keeps names
 * unique, while the track trims itself after it has grown.
 */
#include "gnss/gps_lists.h"

#include "gnss/coordinate_checks.h"
#include "gnss/nmea_text.h"

namespace gnss {

void TWayPoint::SetLatDeg(std::int32_t value) {
  CheckLatitudeDegree(value);
  FLatDeg = value;
}
void TWayPoint::SetLatMin(std::int32_t value) {
  CheckLatitudeMinute(value);
  FLatMin = value;
}
void TWayPoint::SetLatSec(long double value) {
  CheckLatitudeSecond(value);
  FLatSec = value;
}
void TWayPoint::SetLatDir(TCardinalPoint value) {
  CheckLatitudeDirection(value);
  FLatDir = value;
}
void TWayPoint::SetLongDeg(std::int32_t value) {
  CheckLongitudeDegree(value);
  FLongDeg = value;
}
void TWayPoint::SetLongMin(std::int32_t value) {
  CheckLongitudeMinute(value);
  FLongMin = value;
}
void TWayPoint::SetLongSec(long double value) {
  CheckLongitudeSecond(value);
  FLongSec = value;
}
void TWayPoint::SetLongDir(TCardinalPoint value) {
  CheckLongitudeDirection(value);
  FLongDir = value;
}

// A matching name keeps its index, and case does not matter: adding "home" replaces "HOME". The
// null test must come first because the name is read from Item.
int TWayPoints::Add(TWayPoint *Item) {
  if (Item == nullptr) return -1;
  int existing = IndexOf(Item->FName);
  if (existing >= 0) {
    SetItem(existing, Item);
    return existing;
  }
  return Append(Item);
}

// Idx == Count() does not append, so an empty list takes nothing through here; Add does that.
void TWayPoints::Insert(int Idx, TWayPoint *Item) {
  if (Item == nullptr) return;
  int existing = IndexOf(Item->FName);
  if (existing >= 0)
    SetItem(existing, Item);
  else if (Idx >= 0 && Idx < Count())
    InsertAt(Idx, Item);
}

void TWayPoints::Delete(const std::string &WayPointName) {
  std::string key = UpperCase(WayPointName);
  for (int i = Count() - 1; i >= 0; --i) {
    const TWayPoint *w = items_[std::size_t(i)].get();
    if (w && UpperCase(w->FName) == key) {
      TOwningList::Delete(i);
      return;
    }
  }
}

int TWayPoints::IndexOf(const std::string &WayPointName) const {
  std::string key = UpperCase(WayPointName);
  for (int i = 0; i < Count(); ++i) {
    const TWayPoint *w = items_[std::size_t(i)].get();
    if (w && UpperCase(w->FName) == key) return i;
  }
  return -1;
}

// Searches from the back where IndexOf searches from the front; both find the same waypoint as
// long as names are unique. Empty slots are skipped.
TWayPoint *TWayPoints::GetByName(const std::string &WayPointName) const {
  std::string key = UpperCase(WayPointName);
  for (int i = Count() - 1; i >= 0; --i) {
    TWayPoint *w = items_[std::size_t(i)].get();
    if (w && UpperCase(w->FName) == key) return w;
  }
  return nullptr;
}

std::string TRoute::GetDestination() const {
  return FWayPoints.empty() ? std::string() : FWayPoints.back();
}

std::string TRoute::WayPointListToStr() const {
  std::string text;
  for (std::size_t i = 0; i < FWayPoints.size(); ++i) {
    if (i > 0) text += ',';
    text += FWayPoints[i];
  }
  return text;
}

void TTrack::Add(TGPSPosition *Item) {
  if (Item == nullptr) return;
  Append(Item);
  dropBeyondBound();
}

// A drop after the insertion shifts the indices, and an item placed near the front can itself be
// among those dropped.
void TTrack::Insert(int index, TGPSPosition *Item) {
  if (Item == nullptr || index < 0 || index >= Count()) return;
  InsertAt(index, Item);
  dropBeyondBound();
}

void TTrack::dropBeyondBound() {
  // Dropping a tenth at once keeps the cost of the bound off every block.
  if (items_.size() > maxPositions_) DropOldest(items_.size() - maxPositions_ + maxPositions_ / 10);
}

} // namespace gnss
