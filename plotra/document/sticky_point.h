#pragma once
// Connection points of a shape. Each point is male or female; a male point
// is glued to female points of other shapes and the glue is recorded on both
// sides. A point's position follows from its owner's geometry by its
// placement; the owner recomputes it after every change.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plotra {

class CObjShape;

// Placement kinds (a1 / b1).
inline constexpr std::int16_t kPlaceAtPoint = 0;       // defining point or vertex a2
inline constexpr std::int16_t kPlacePercentBox = 1;    // a2 % of the box in x, b2 % in y
inline constexpr std::int16_t kPlaceEllipseAngle = 3;  // on the ellipse at a2 degrees
inline constexpr std::int16_t kPlacePercentLength = 5; // a2 % of a polyline's length
inline constexpr std::int16_t kPlaceOnSegment = 6;     // a2 % along segment a0

inline constexpr int kSexMale = 0;
inline constexpr int kSexFemale = 1;
inline constexpr std::uint16_t kUnnumbered = 0xFFFF;

// Two triples: (a0, a1, a2) for x and the kind, (b0, b1, b2) for y.
struct StickyPlacement {
  std::int16_t a0 = -1;
  std::int16_t a1 = 0;
  std::int16_t a2 = 0;
  std::int16_t b0 = -1;
  std::int16_t b1 = 0;
  std::int16_t b2 = 0;
  friend bool operator==(const StickyPlacement &, const StickyPlacement &) = default;
};

class StickyPoint {
public:
  StickyPoint(CObjShape *owner, const StickyPlacement &place) : owner(owner), place(place) {}
  // Releases every partner.
  ~StickyPoint();
  StickyPoint(const StickyPoint &) = delete;
  StickyPoint &operator=(const StickyPoint &) = delete;

  CObjShape *owner;
  StickyPlacement place;
  CadPoint position;
  std::uint16_t number = kUnnumbered;

  const std::vector<StickyPoint *> &Glued() const { return glued_; }
  // Records `other` as a partner unless it is null or already one. Only this
  // side: gluing calls it on both points.
  void AddGlued(StickyPoint *other);
  // The same for a partner the caller knows is not one yet (a reader that
  // keeps its own table of the pairs), without searching the list: a point
  // with many partners is glued in time proportional to them.
  void AddNewGlued(StickyPoint *other) { glued_.push_back(other); }
  // Takes `other` off this point's list (this side only).
  void RemoveGlued(StickyPoint *other);
  // Removes this point from each partner's list and empties its own.
  void UnglueAll();
  // Releases one partner on both sides.
  void Unglue(StickyPoint *other);
  bool IsGlued() const { return !glued_.empty(); }

private:
  std::vector<StickyPoint *> glued_;
};

// What FindNearest considers.
inline constexpr int kNearestMale = 1;
inline constexpr int kNearestFemale = 2;
inline constexpr int kNearestGlued = 4;
inline constexpr int kNearestFree = 8;

class StickyPointTable {
public:
  using List = std::vector<std::unique_ptr<StickyPoint>>;

  explicit StickyPointTable(CObjShape *owner) : owner_(owner) {}
  // Unglues every point before it goes.
  ~StickyPointTable();
  StickyPointTable(const StickyPointTable &) = delete;
  StickyPointTable &operator=(const StickyPointTable &) = delete;

  CObjShape *Owner() const { return owner_; }
  const List &Male() const { return male_; }
  const List &Female() const { return female_; }
  // sex 0 male, anything else female.
  const List &Points(int sex) const { return sex == kSexMale ? male_ : female_; }
  std::size_t Count() const { return male_.size() + female_.size(); }

  // Appends a point to the male (0) or female (1) list; null for another sex.
  StickyPoint *Append(int sex, const StickyPlacement &place, CadPoint position = {},
                      std::uint16_t number = kUnnumbered);
  // The point with that number, male list first.
  StickyPoint *Find(std::uint16_t number) const;
  // 0 male, 1 female, -1 in neither list (or none given).
  int GetSex(const StickyPoint *point) const;
  // The nearest of the points chosen by the flags (first of equal ones wins);
  // its distance in `distance`. Null when none qualifies.
  StickyPoint *FindNearest(int flags, double x, double y, double *distance) const;
  // Unglues the point and appends it to the list of the sex; false for a
  // sex other than 0 or 1 or a point not in this table.
  bool SetSex(StickyPoint *point, int sex);
  // Takes the point out of its list and hands it to the caller.
  std::unique_ptr<StickyPoint> Remove(StickyPoint *point);
  // Male points 0.., then the female points on from there.
  void Renumber();
  // Copies of every point (placement, position, number) without partners.
  std::unique_ptr<StickyPointTable> Clone(CObjShape *owner) const;
  void UnglueAll();
  void DeleteAll();
  bool IsGlued() const;

private:
  List &MutablePoints(int sex) { return sex == kSexMale ? male_ : female_; }

  CObjShape *owner_;
  List male_;
  List female_;
};

// The default layout of a type's connection points (male, then female);
// empty for the types without one (groups, the arc family, the polyline
// family, which builds its own).
struct StickyTemplatePoint {
  int sex;
  StickyPlacement place;
};
const std::vector<StickyTemplatePoint> &StickyPointTemplate(int type);

} // namespace plotra
