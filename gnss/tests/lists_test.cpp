// Waypoint, route, satellite and track lists.
#include "gnss/gps_lists.h"

#include <gtest/gtest.h>

#include <functional>

using namespace gnss;

namespace {
// These tests exercise lists that own heap objects through raw pointers. The helpers allocate with
// new, and a list that takes an object frees it on replacement, deletion or clearing, while a
// refused object stays with the test, which deletes it. Within a test the steps share one list, so
// each expected index and count depends on the calls before it.
TWayPoint *waypoint(const std::string &name, int latDeg = 0) {
  auto *w = new TWayPoint;
  w->FName = name;
  w->FLatDeg = latDeg;
  return w;
}
// The type text is stored exactly as given, because the satellite list tells "GL" from "gl".
TSatellite *satellite(int prn, const std::string &type) {
  auto *s = new TSatellite;
  s->FPseudoRandomCode = prn;
  s->FSatelliteType = type;
  return s;
}
} // namespace

TEST(WayPoints, OneWaypointPerNameCaseInsensitively) {
  TWayPoints list;
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Add(waypoint("wp0")), 0);
  EXPECT_EQ(list.Add(waypoint("wp1", 1)), 1);
  EXPECT_EQ(list.Add(waypoint("WP1", 2)), 1); // replaces in place, the first is freed
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->FName, "WP1");
  EXPECT_EQ(list.GetItem(1)->FLatDeg, 2);
  EXPECT_EQ(list.IndexOf("Wp1"), 1);
  // An index past the end answers null instead of raising.
  EXPECT_EQ(list.GetItem(5), nullptr);

  TWayPoint *newcomer = waypoint("new");
  // Inserting at Count() is refused, so ownership does not pass and the test has to delete the
  // object itself.
  list.Insert(list.Count(), newcomer); // not at the end
  EXPECT_EQ(list.Count(), 2);
  delete newcomer;
  list.Insert(0, waypoint("first"));
  EXPECT_EQ(list.GetItem(0)->FName, "first");
  // The list is now first, wp0, WP1. The name matches index 1 without regard to case, so index 7
  // is not used.
  list.Insert(7, waypoint("WP0", 9)); // a known name is replaced wherever Idx points
  EXPECT_EQ(list.GetItem(1)->FLatDeg, 9);

  // Storing the object a slot holds already frees nothing.
  TWayPoint *same = list.GetItem(0);
  list.SetItem(0, same);
  EXPECT_EQ(list.Add(same), 0);
  EXPECT_EQ(list.GetItem(0)->FName, "first");

  // Equal names through SetItem: GetByName answers the later, IndexOf the earlier.
  list.SetItem(2, waypoint("twin", 1));
  // The slots now hold twin (degree 2), WP0 and twin (degree 1), so the two lookups give different
  // objects.
  list.SetItem(0, waypoint("twin", 2));
  EXPECT_EQ(list.IndexOf("TWIN"), 0);
  EXPECT_EQ(list.GetByName("twin")->FLatDeg, 1);
  list.Delete("twin"); // from the end
  EXPECT_EQ(list.GetByName("twin")->FLatDeg, 2);
  list.Delete(10); // ignored
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  // A negative index raises, whereas 10 above was past the end and did nothing.
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetByName("wp0"), nullptr);
}

TEST(WayPoints, CheckingSettersWithTheirMessages) {
  struct Case {
    std::function<void(TWayPoint &)> set;
    const char *message;
  };
  // Each value lies just outside its range or on the wrong axis: 91 degrees, 60 minutes, west for
  // a latitude.
  const Case cases[] = {
      {[](auto &w) { w.SetLatDeg(91); }, "Latitude Degree must be between 0 and 90."},
      {[](auto &w) { w.SetLatMin(60); }, "Latitude Minute must be between 0 and 60."},
      {[](auto &w) { w.SetLatSec(60); }, "Latitude Second must be between 0 and 60."},
      {[](auto &w) { w.SetLatDir(cpWest); }, "Latitude Direction must be north or south."},
      {[](auto &w) { w.SetLongDeg(-1); }, "Longitude Degree must be between 0 and 180."},
      {[](auto &w) { w.SetLongMin(-1); }, "Longitude Minute must be between 0 and 60."},
      {[](auto &w) { w.SetLongSec(61); }, "Longitude Second must be between 0 and 60."},
      {[](auto &w) { w.SetLongDir(cpSouth); }, "Longitude Direction must be east or west."},
  };
  for (const Case &c : cases) {
    // A new waypoint for each case lets the defaults checked below show that the rejected value
    // was not stored.
    TWayPoint w;
    try {
      c.set(w);
      ADD_FAILURE() << "nothing raised for " << c.message;
    } catch (const EVoskGPSReceiverException &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(w.FLatDeg, 0);
    EXPECT_EQ(w.FLongSec, 0);
    EXPECT_EQ(w.FLatDir, cpNorth);
    EXPECT_EQ(w.FLongDir, cpEast);
  }
  TWayPoint w;
  // 59 is the highest whole minute accepted and 180 degrees is still a valid longitude.
  w.SetLatMin(59);
  w.SetLongDeg(180);
  EXPECT_EQ(w.FLatMin, 59);
  EXPECT_EQ(w.FLongDeg, 180);
}

TEST(Route, TextAndDestination) {
  TRoute route;
  EXPECT_EQ(route.Name(), "0");
  EXPECT_EQ(route.WayPointListToStr(), "");
  EXPECT_EQ(route.GetDestination(), "");
  // The destination is simply the last name, and an empty list gives empty text.
  route.FWayPoints = {"A", "B", "C"};
  EXPECT_EQ(route.WayPointListToStr(), "A,B,C");
  EXPECT_EQ(route.GetDestination(), "C");
}

TEST(Satellites, OnePerNumberAndTalker) {
  TSatellites list;
  EXPECT_TRUE(list.Add(satellite(5, "GP")));
  EXPECT_TRUE(list.Add(satellite(5, "GL")));
  EXPECT_TRUE(list.Add(satellite(7, "gl")));
  TSatellite *twin = satellite(5, "GP");
  EXPECT_FALSE(list.Add(twin)); // stays the caller's
  delete twin;
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf(5, "GL"), 1);
  // Number 7 was added under "gl", and this lookup is case-sensitive.
  EXPECT_EQ(list.GetById(7, "GL"), nullptr);
  TSatellite *inserted = satellite(9, "GA");
  // With three items, index 3 is refused and the object stays with the test, so the next line can
  // offer it again.
  EXPECT_FALSE(list.Insert(3, inserted)); // only before an existing item
  EXPECT_TRUE(list.Insert(0, inserted));
  EXPECT_EQ(list.GetItem(0)->FPseudoRandomCode, 9);
  list.ClearByType("GL"); // exactly GL, not gl
  EXPECT_EQ(list.Count(), 3);
  EXPECT_NE(list.GetById(7, "gl"), nullptr);
  list.DeleteById(7, "gl");
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(Track, GrowsAndDropsTheOldestBeyondItsBound) {
  TTrack track(10);
  for (int i = 0; i < 10; ++i) {
    auto *p = new TGPSPosition;
    p->FAltitude = i;
    track.Add(p);
  }
  EXPECT_EQ(track.Count(), 10);
  auto *p = new TGPSPosition;
  p->FAltitude = 10;
  // The eleventh position exceeds the bound of 10. Altitudes 0 and 1 are dropped and 2 to 10
  // remain, which makes nine.
  track.Add(p);
  // The oldest tenth went, the newest stayed.
  EXPECT_EQ(track.Count(), 9);
  EXPECT_EQ(track.GetItem(0)->FAltitude, 2);
  EXPECT_EQ(track.Last()->FAltitude, 10);
  auto *late = new TGPSPosition;
  track.Insert(track.Count(), late); // only before an existing item: not taken
  EXPECT_EQ(track.Count(), 9);
  delete late;
  EXPECT_EQ(TTrack().MaxPositions(), TTrack::DefaultMaxPositions);
}
