// Waypoints, the active route and the track of past positions.
#pragma once

#include "gnss/gps_position.h"
#include "gnss/owning_list.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gnss {

class TWayPoint {
public:
  std::string FName;
  std::int32_t FLatDeg = 0;
  std::int32_t FLatMin = 0;
  long double FLatSec = 0;
  TCardinalPoint FLatDir = cpNorth;
  TCardinalPoint FLongDir = cpEast;
  std::int32_t FLongDeg = 0;
  std::int32_t FLongMin = 0;
  long double FLongSec = 0;

  const std::string &Name() const { return FName; }
  void SetName(const std::string &value) { FName = value; }
  std::int32_t Latitude_Degree() const { return FLatDeg; }
  std::int32_t Latitude_Minute() const { return FLatMin; }
  long double Latitude_Second() const { return FLatSec; }
  TCardinalPoint Latitude_Direction() const { return FLatDir; }
  std::int32_t Longitude_Degree() const { return FLongDeg; }
  std::int32_t Longitude_Minute() const { return FLongMin; }
  long double Longitude_Second() const { return FLongSec; }
  TCardinalPoint Longitude_Direction() const { return FLongDir; }

  // Checking setters: a value out of range raises and changes nothing.
  void SetLatDeg(std::int32_t value);
  void SetLatMin(std::int32_t value);
  void SetLatSec(long double value);
  void SetLatDir(TCardinalPoint value);
  void SetLongDeg(std::int32_t value);
  void SetLongMin(std::int32_t value);
  void SetLongSec(long double value);
  void SetLongDir(TCardinalPoint value);
};

// At most one waypoint per name (names compared upper-cased).
class TWayPoints : public TOwningList<TWayPoint> {
public:
  // Replaces a waypoint of the same name in place or appends; the index of
  // the item, -1 for no item. The list takes the item.
  int Add(TWayPoint *Item);
  // Replaces a waypoint of the same name, or inserts before Idx when
  // 0 <= Idx < Count; any other Idx leaves the list (and the item) alone.
  void Insert(int Idx, TWayPoint *Item);
  using TOwningList::Delete;
  void Delete(const std::string &WayPointName);
  int IndexOf(const std::string &WayPointName) const;
  TWayPoint *GetByName(const std::string &WayPointName) const;
};

class TRoute {
public:
  std::string FName = "0";
  std::vector<std::string> FWayPoints; // waypoint names in route order

  const std::string &Name() const { return FName; }
  void SetName(const std::string &value) { FName = value; }
  std::vector<std::string> &WayPoints() { return FWayPoints; }
  const std::vector<std::string> &WayPoints() const { return FWayPoints; }
  std::string Destination() const { return GetDestination(); }

  std::string GetDestination() const;
  std::string WayPointListToStr() const;
};

// Positions the receiver passed through, oldest first.
class TTrack : public TOwningList<TGPSPosition> {
public:
  // A track keeps at most this many positions; beyond it the oldest tenth is
  // dropped. A receiver at 10 Hz whose every fix moves fills it in more than
  // a day (the track grows once per received block that changed the
  // position), so a survey day never reaches it.
  static constexpr std::size_t DefaultMaxPositions = 1'000'000;

  explicit TTrack(std::size_t maxPositions = DefaultMaxPositions) : maxPositions_(maxPositions) {}
  std::size_t MaxPositions() const { return maxPositions_; }

  void Add(TGPSPosition *Item);
  void Insert(int index, TGPSPosition *Item);
  TGPSPosition *Last() const { return items_.empty() ? nullptr : items_.back().get(); }

protected:
  void dropBeyondBound();

private:
  std::size_t maxPositions_;
};

} // namespace gnss
