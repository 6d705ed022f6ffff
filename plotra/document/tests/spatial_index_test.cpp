#include "plotra/document/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace plotra {
namespace {

struct Item : SpatialItem {
  CadRect extent;
  bool group = false;
  bool glue = false;

  explicit Item(CadRect r = {}, bool isGroup = false, bool hasGlue = false)
      : extent(r), group(isGroup), glue(hasGlue) {}
  CadRect SpatialExtent() const override { return extent; }
  bool IsSpatialGroup() const override { return group; }
  bool HasGluePoints() const override { return glue; }
};

// Rectangles in the default sign order: left < right, top > bottom.
CadRect Box(double l, double b, double r, double t) {
  return CadRect{l, t, r, b};
}

// A rectangle as the index files it: from its lowest to its highest
// coordinates.
CadRect Filed(CadRect r) {
  r.Normalize(AxisSigns{1, 1});
  return r;
}

std::multiset<const SpatialItem *> AsSet(const std::vector<SpatialItem *> &v) {
  return {v.begin(), v.end()};
}

// The filed entries whose extents meet the window, by a scan of them all
// (an entry of the side list stands at the origin).
std::multiset<const SpatialItem *> Scanned(const std::vector<std::unique_ptr<Item>> &items,
                                           const CadRect &window) {
  std::multiset<const SpatialItem *> found;
  for (const auto &item : items)
    if (item->IsIndexed() && CadRect::Intersects(item->extent, window, {1, -1}, true))
      found.insert(item.get());
  return found;
}

TEST(SpatialIndex, ThirteenDisjointShapesSplitTheRootIntoTwoFilledChildren) {
  SpatialIndex index;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 13; ++i) {
    items.push_back(std::make_unique<Item>(Box(i * 10, 0, i * 10 + 5, 5)));
    ASSERT_TRUE(index.Insert(items.back().get()));
    EXPECT_TRUE(items.back()->IsIndexed());
  }
  EXPECT_EQ(index.RootLevel(), 1);
  const std::vector<int> children = index.RootChildCounts();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_GE(children[0], 6);
  EXPECT_GE(children[1], 6);
  EXPECT_EQ(children[0] + children[1], 13);
  EXPECT_EQ(index.Search(Box(-1, -1, 200, 10), false), 13);
  EXPECT_EQ(index.Results().size(), 13u);
  EXPECT_EQ(index.CheckInvariants(), "");
}

TEST(SpatialIndex, EmptyExtentsLiveInTheSideListAndAnswerWindowsAroundTheOrigin) {
  SpatialIndex index;
  Item origin;     // a point shape at (0, 0): all-zero extent
  Item emptyGroup; // a group without members
  emptyGroup.group = true;
  Item other(Box(5, 5, 6, 6));
  ASSERT_TRUE(index.Insert(&origin));
  EXPECT_FALSE(index.Insert(&emptyGroup));
  EXPECT_FALSE(emptyGroup.IsIndexed());
  ASSERT_TRUE(index.Insert(&other));
  EXPECT_EQ(index.SideListSize(), 1u);

  struct Case {
    CadRect window;
    std::vector<const SpatialItem *> expected; // in answer order
  };
  const Case cases[] = {
      {Box(-1, -1, 1, 1), {&origin}},
      {Box(0, 0, 0.5, 0.5), {&origin}}, // touches the origin with a corner
      {CadRect{}, {&origin}},           // the empty window still meets the side list
      {Box(-1, -1, 10, 10), {&origin, &other}},
      {Box(0.1, 0.1, 10, 10), {&other}},
      {Box(-5, -5, -1, -1), {}},
  };
  for (const Case &c : cases) {
    const auto found = index.Find(c.window);
    EXPECT_EQ(std::vector<const SpatialItem *>(found.begin(), found.end()), c.expected)
        << c.window.left << "," << c.window.bottom << " " << c.window.right << "," << c.window.top;
  }
}

TEST(SpatialIndex, ExtentsThatAreNotFiniteAreNotFiled) {
  SpatialIndex index;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 40; ++i) {
    items.push_back(std::make_unique<Item>(Box(i * 3, 0, i * 3 + 2, 2)));
    ASSERT_TRUE(index.Insert(items.back().get()));
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const CadRect bad[] = {Box(nan, 0, 1, 1), Box(0, 0, inf, 1), Box(-inf, -inf, 0, 0),
                         CadRect{0, nan, 0, 0}};
  for (const CadRect &r : bad) {
    Item item(r);
    EXPECT_FALSE(index.Insert(&item));
    EXPECT_FALSE(item.IsIndexed());
  }
  EXPECT_EQ(index.Size(), 40u);
  EXPECT_EQ(index.CheckInvariants(), "");
  EXPECT_EQ(index.Find(Box(-1, -1, 1000, 3)).size(), 40u);
}

TEST(SpatialIndex, InsertAndRemoveAnswerFalseWhenRepeated) {
  SpatialIndex index;
  Item a(Box(0, 0, 1, 1));
  Item z; // side list
  for (Item *item : {&a, &z}) {
    EXPECT_TRUE(index.Insert(item));
    EXPECT_FALSE(index.Insert(item));
    EXPECT_TRUE(index.Remove(item));
    EXPECT_FALSE(item->IsIndexed());
    EXPECT_FALSE(index.Remove(item));
  }
  EXPECT_FALSE(index.Insert(nullptr));
  EXPECT_FALSE(index.Remove(nullptr));
  EXPECT_EQ(index.Size(), 0u);
}

// The index files an entry under its own copy of the extent, so an entry whose
// geometry changed before Remove is still taken out, and nothing stays behind.
TEST(SpatialIndex, RemovesAnEntryWhoseExtentChangedSinceItWasFiled) {
  SpatialIndex index;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 40; ++i) {
    items.push_back(std::make_unique<Item>(Box(i * 3, 0, i * 3 + 2, 2)));
    index.Insert(items.back().get());
  }
  Item *moved = items[7].get();
  moved->extent = Box(1000, 1000, 1001, 1001);
  EXPECT_TRUE(index.Remove(moved));
  EXPECT_FALSE(moved->IsIndexed());
  for (const auto *found : index.Find(Box(-10, -10, 2000, 2000)))
    EXPECT_NE(found, moved);
  EXPECT_EQ(index.Size(), 39u);
  EXPECT_EQ(index.CheckInvariants(), "");

  // An entry that went from an empty extent to a real one leaves the side list.
  Item grown;
  index.Insert(&grown);
  grown.extent = Box(3, 3, 4, 4);
  EXPECT_TRUE(index.Remove(&grown));
  EXPECT_EQ(index.SideListSize(), 0u);
}

TEST(SpatialIndex, UnderfilledNodesAreReinsertedAndTheTreeLosesALevel) {
  SpatialIndex index;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 13; ++i) {
    items.push_back(std::make_unique<Item>(Box(i * 10, 0, i * 10 + 5, 5)));
    index.Insert(items.back().get());
  }
  ASSERT_EQ(index.RootLevel(), 1);
  // The split puts the first seven entries (nearest to the left) together and
  // the last six in the new node. Taking one of those six leaves it below the
  // minimum: its entries go back in, the root keeps one child and gives way.
  const auto children = index.RootChildCounts();
  ASSERT_EQ(std::vector<int>(children), (std::vector<int>{7, 6}));
  ASSERT_TRUE(index.Remove(items[12].get()));
  EXPECT_EQ(index.RootLevel(), 0);
  EXPECT_EQ(index.CheckInvariants(), "");
  const int removed = 1;
  EXPECT_EQ(index.Search(Box(-1, -1, 200, 10), false), 13 - removed);
}

TEST(SpatialIndex, RebuildWithNewSignsAnswersTheSameShapesOnce) {
  SpatialIndex index;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-500, 500), size(0, 20);
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 500; ++i) {
    const double x = pos(rng), y = pos(rng);
    items.push_back(std::make_unique<Item>(Box(x, y, x + size(rng), y + size(rng))));
    index.Insert(items.back().get());
  }
  const CadRect window = Box(-100, -50, 120, 80);
  const auto before = AsSet(index.Find(window));
  ASSERT_FALSE(before.empty());

  index.Rebuild(-1, 1);
  EXPECT_EQ(index.XSign(), -1);
  EXPECT_EQ(index.YSign(), 1);
  EXPECT_EQ(index.Size(), 0u);
  // The rectangles are now ordered the other way round on both axes.
  for (auto &item : items) {
    EXPECT_FALSE(item->IsIndexed());
    std::swap(item->extent.left, item->extent.right);
    std::swap(item->extent.top, item->extent.bottom);
    ASSERT_TRUE(index.Insert(item.get()));
  }
  const CadRect flipped{window.right, window.bottom, window.left, window.top};
  const auto after = AsSet(index.Find(flipped));
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::set<const SpatialItem *>(after.begin(), after.end()).size(), after.size());
}

TEST(SpatialIndex, GlueFilterKeepsGroupsAndShapesWithGluePointsButWholeSideList) {
  SpatialIndex index;
  Item plain(Box(0, 0, 1, 1));
  Item glued(Box(0, 0, 1, 1), false, true);
  Item group(Box(0, 0, 1, 1), true, false);
  Item originPoint;
  for (Item *item : {&plain, &glued, &group, &originPoint})
    index.Insert(item);
  EXPECT_EQ(AsSet(index.Find(Box(-1, -1, 2, 2), true)),
            (std::multiset<const SpatialItem *>{&glued, &group, &originPoint}));
  EXPECT_EQ(index.Find(Box(-1, -1, 2, 2), false).size(), 4u);
}

TEST(SpatialIndex, SearchAppendsToTheResultListAndClearResetsFlags) {
  SpatialIndex index;
  Item a(Box(0, 0, 1, 1)), b(Box(5, 5, 6, 6)), z;
  for (Item *item : {&a, &b, &z})
    index.Insert(item);
  EXPECT_EQ(index.Search(Box(4, 4, 7, 7), false), 1);
  EXPECT_EQ(index.Search(Box(-1, -1, 2, 2), false), 2);
  EXPECT_EQ(index.Results().size(), 3u);
  index.Clear();
  EXPECT_TRUE(index.Results().empty());
  EXPECT_EQ(index.Size(), 0u);
  for (Item *item : {&a, &b, &z})
    EXPECT_FALSE(item->IsIndexed());
  EXPECT_TRUE(index.Find(Box(-10, -10, 10, 10)).empty());
  EXPECT_TRUE(index.Insert(&a));
}

// Point and window queries must answer exactly what a scan of every entry
// answers, through inserts, moves (some of them changing the extent before
// the removal) and removals.
TEST(SpatialIndex, AnswersLikeABruteForceScanOnLargeRandomSets) {
  constexpr int kEntries = 100000;
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> pos(-10000, 10000), size(0, 60), unit(0, 1);
  auto randomExtent = [&]() {
    if (unit(rng) < 0.01) return CadRect{}; // a point shape at the origin
    const double x = pos(rng), y = pos(rng);
    const double w = unit(rng) < 0.05 ? 0 : size(rng), h = unit(rng) < 0.05 ? 0 : size(rng);
    return Box(x, y, x + w, y + h);
  };
  std::vector<std::unique_ptr<Item>> items;
  items.reserve(kEntries + kEntries / 4);
  SpatialIndex index;
  for (int i = 0; i < kEntries; ++i) {
    items.push_back(std::make_unique<Item>(randomExtent(), unit(rng) < 0.01, unit(rng) < 0.3));
    index.Insert(items.back().get());
  }

  auto bruteForce = [&](const CadRect &w, bool glue) {
    std::multiset<const SpatialItem *> hits;
    const double wx0 = std::min(w.left, w.right), wx1 = std::max(w.left, w.right);
    const double wy0 = std::min(w.top, w.bottom), wy1 = std::max(w.top, w.bottom);
    for (const auto &item : items) {
      if (!item->IsIndexed()) continue;
      const CadRect &r = item->extent;
      if (r.IsEmpty()) {
        if (wx0 <= 0 && 0 <= wx1 && wy0 <= 0 && 0 <= wy1) hits.insert(item.get());
        continue;
      }
      if (w.IsEmpty() || (glue && !item->group && !item->glue)) continue;
      const double x0 = std::min(r.left, r.right), x1 = std::max(r.left, r.right);
      const double y0 = std::min(r.top, r.bottom), y1 = std::max(r.top, r.bottom);
      if (x0 <= wx1 && wx0 <= x1 && y0 <= wy1 && wy0 <= y1) hits.insert(item.get());
    }
    return hits;
  };
  auto compareQueries = [&](int count) {
    for (int q = 0; q < count; ++q) {
      const double x = pos(rng), y = pos(rng);
      const bool glue = q % 5 == 0;
      const CadRect window = q % 2 == 0 ? Box(x, y, x, y) // a pick at a point
                                        : Box(x, y, x + 40 * size(rng), y + 40 * size(rng));
      const auto found = index.Find(window, glue);
      ASSERT_EQ(AsSet(found), bruteForce(window, glue)) << "query " << q;
      // The filed entries come in depth-first branch order, after the side list.
      std::vector<SpatialItem *> inOrder;
      for (SpatialItem *item : index.EntriesDepthFirst()) {
        const auto *entry = static_cast<const Item *>(item);
        const CadRect r = index.FiledBox(*item);
        if (glue && !entry->group && !entry->glue) continue;
        if (std::min(r.left, r.right) <= std::max(window.left, window.right) &&
            std::min(window.left, window.right) <= std::max(r.left, r.right) &&
            std::min(r.top, r.bottom) <= std::max(window.top, window.bottom) &&
            std::min(window.top, window.bottom) <= std::max(r.top, r.bottom))
          inOrder.push_back(item);
      }
      ASSERT_GE(found.size(), inOrder.size()) << "query " << q;
      ASSERT_EQ(std::vector<SpatialItem *>(found.end() - inOrder.size(), found.end()), inOrder)
          << "query " << q;
    }
    ASSERT_EQ(AsSet(index.Find(Box(-1, -1, 1, 1))), bruteForce(Box(-1, -1, 1, 1), false));
  };

  compareQueries(60);
  ASSERT_EQ(index.CheckInvariants(), "");

  // Moves: half change the geometry first and rely on the filed extent.
  for (int i = 0; i < kEntries / 2; ++i) {
    Item *item = items[rng() % items.size()].get();
    const bool wasIndexed = item->IsIndexed();
    if (i % 2 == 0) {
      item->extent = randomExtent();
      EXPECT_EQ(index.Remove(item), wasIndexed);
    } else {
      EXPECT_EQ(index.Remove(item), wasIndexed);
      item->extent = randomExtent();
    }
    index.Insert(item);
  }
  // Removals and fresh inserts.
  for (int i = 0; i < kEntries / 2; ++i) {
    Item *item = items[rng() % items.size()].get();
    const bool wasIndexed = item->IsIndexed();
    EXPECT_EQ(index.Remove(item), wasIndexed);
    EXPECT_FALSE(item->IsIndexed());
  }
  for (int i = 0; i < kEntries / 4; ++i) {
    items.push_back(std::make_unique<Item>(randomExtent(), false, unit(rng) < 0.3));
    index.Insert(items.back().get());
  }
  ASSERT_EQ(index.CheckInvariants(), "");
  std::size_t indexed = 0;
  for (const auto &item : items)
    indexed += item->IsIndexed() ? 1 : 0;
  EXPECT_EQ(index.Size(), indexed);
  compareQueries(60);

  // Emptying the index entry by entry leaves a bare leaf root.
  for (const auto &item : items) {
    if (item->IsIndexed()) {
      ASSERT_TRUE(index.Remove(item.get()));
    }
  }
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.RootLevel(), 0);
  EXPECT_EQ(index.CheckInvariants(), "");
}

// Entries filed in one go are packed into a tree of their own that joins
// whatever the index held: the same entries are found afterwards as with
// one insertion each, and the tree stays sound for later changes.
TEST(SpatialIndex, EntriesFiledInOneGoAreFoundAsIfInsertedOneByOne) {
  // The last case is large enough to be packed in bands side by side.
  const struct {
    int before, together;
  } cases[] = {{0, 5},      {0, 13},       {0, 20000}, {50, 20000}, {3, 200},
               {20000, 30}, {20000, 5000}, {0, 0},     {10, 140000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " filed before, " + std::to_string(c.together) +
                 " together");
    std::mt19937 rng(std::uint32_t(c.before * 7 + c.together));
    std::uniform_real_distribution<double> pos(-5000, 5000), size(0, 80);
    const auto extent = [&] {
      const double x = pos(rng), y = pos(rng);
      return Box(x, y, x + size(rng), y + size(rng));
    };
    std::vector<std::unique_ptr<Item>> items;
    SpatialIndex index;
    for (int i = 0; i < c.before; ++i) {
      items.push_back(std::make_unique<Item>(extent()));
      index.Insert(items.back().get());
    }
    std::vector<SpatialItem *> batch;
    for (int i = 0; i < c.together; ++i) {
      items.push_back(std::make_unique<Item>(extent()));
      batch.push_back(items.back().get());
    }
    // What a single insertion refuses is refused here too; what it files
    // goes in once.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    items.push_back(std::make_unique<Item>(CadRect{}));         // side list
    items.push_back(std::make_unique<Item>(CadRect{}, true));   // empty group: refused
    items.push_back(std::make_unique<Item>(Box(nan, 0, 1, 1))); // refused
    batch.insert(batch.end(), {items[items.size() - 3].get(), items[items.size() - 2].get(),
                               items.back().get(), nullptr});
    if (c.together > 0) batch.push_back(batch.front());     // listed twice
    if (c.before > 0) batch.push_back(items.front().get()); // filed already

    EXPECT_EQ(index.InsertMany(batch), std::size_t(c.together + 1));
    ASSERT_EQ(index.CheckInvariants(), "");
    EXPECT_EQ(index.Size(), std::size_t(c.before + c.together + 1));
    EXPECT_EQ(index.SideListSize(), 1u);
    for (int q = 0; q < 40; ++q) {
      const double x = pos(rng), y = pos(rng), w = q == 0 ? 20000 : 30 * size(rng);
      const CadRect window = q == 0 ? Box(-10000, -10000, 10000, 10000) : Box(x, y, x + w, y + w);
      ASSERT_EQ(AsSet(index.Find(window)), Scanned(items, window)) << "query " << q;
    }
    // Later changes keep the tree sound down to an empty leaf.
    for (std::size_t i = 0; i < items.size(); i += 2)
      index.Remove(items[i].get());
    ASSERT_EQ(index.CheckInvariants(), "");
    for (const auto &item : items)
      index.Remove(item.get());
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.RootLevel(), 0);
  }
}

// Entries measured again while they stayed filed take their new extents in
// place: the tree stays sound, every entry is found by its new extent and
// not by its old one, and entries that turn empty, come out of the side
// list or stop being finite are filed as an insertion files them.
TEST(SpatialIndex, EntriesMeasuredAgainWhileFiledAreRefreshedInPlace) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> pos(-5000, 5000), size(0, 80), unit(0, 1);
  std::vector<std::unique_ptr<Item>> items;
  SpatialIndex index;
  for (int i = 0; i < 5000; ++i) {
    const double x = pos(rng), y = pos(rng);
    items.push_back(
        std::make_unique<Item>(i % 500 == 0 ? CadRect{} : Box(x, y, x + size(rng), y + size(rng))));
    index.Insert(items.back().get());
  }
  std::vector<const Item *> grown;
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < items.size(); ++i) {
    CadRect &r = items[i]->extent;
    const double u = unit(rng);
    if (i % 500 == 0) {
      if (i % 1000 == 0) r = Box(7, 7, 9, 9); // out of the side list
    } else if (u < 0.7) {
      r = Box(r.left - 0.5, r.bottom - 0.5, r.right + 0.5, r.top + 0.5); // a pen's margin
      grown.push_back(items[i].get());
    } else if (u < 0.8) {
      const double x = pos(rng), y = pos(rng);
      r = Box(x, y, x + 1, y + 1); // far away
    } else if (u < 0.82) {
      r = CadRect{}; // into the side list
    } else if (u < 0.83) {
      r.right = inf; // no longer filed
    }
  }
  index.Refresh();
  ASSERT_EQ(index.CheckInvariants(), "");
  std::size_t filed = 0;
  for (const auto &item : items) {
    const bool finite = std::isfinite(item->extent.right);
    EXPECT_EQ(item->IsIndexed(), finite);
    if (finite) {
      EXPECT_EQ(index.FiledBox(*item), Filed(item->extent));
    }
    filed += item->IsIndexed() ? 1 : 0;
  }
  EXPECT_EQ(index.Size(), filed);
  for (int q = 0; q < 200; ++q) {
    const double x = pos(rng), y = pos(rng), w = q == 0 ? 20000 : q < 100 ? 0.4 : 30 * size(rng);
    const CadRect window = q == 0 ? Box(-10000, -10000, 10000, 10000) : Box(x, y, x + w, y + w);
    ASSERT_EQ(AsSet(index.Find(window)), Scanned(items, window)) << "query " << q;
  }
  // Found in its margin, outside the extent it was filed under.
  for (const Item *item : grown) {
    const CadRect &r = item->extent;
    const std::vector<SpatialItem *> found =
        index.Find(Box(r.left, r.bottom + 1, r.left + 0.4, r.bottom + 1));
    ASSERT_TRUE(std::find(found.begin(), found.end(), item) != found.end());
  }
  for (const auto &item : items)
    if (item->IsIndexed()) {
      ASSERT_TRUE(index.Remove(item.get()));
    }
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.CheckInvariants(), "");
}

// A measure that fails (here with std::bad_alloc, as an allocation could)
// on a tree large enough to be walked on several threads comes out of
// Refresh as the exception, not as the end of the program; the tree stays
// sound, each entry is found under the extent it is filed under, and a
// later refresh files every entry by its new extent.
TEST(SpatialIndex, ARefreshWhoseMeasureFailsLeavesASoundTree) {
  std::mt19937 rng(37);
  std::uniform_real_distribution<double> pos(-5000, 5000);
  std::vector<std::unique_ptr<Item>> items;
  SpatialIndex index;
  for (int i = 0; i < 20000; ++i) {
    const double x = pos(rng), y = pos(rng);
    items.push_back(std::make_unique<Item>(Box(x, y, x + 10, y + 10)));
    index.Insert(items.back().get());
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    CadRect &r = items[i]->extent;
    r = i % 7 == 0 ? CadRect{} : Box(r.left + 3, r.bottom, r.right + 3, r.top);
  }
  const Item *failing = items[items.size() / 3].get();
  EXPECT_THROW(index.Refresh([&](SpatialItem &item) {
    if (&item == failing) throw std::bad_alloc();
    return item.SpatialExtent();
  }),
               std::bad_alloc);
  ASSERT_EQ(index.CheckInvariants(), "");
  for (const auto &item : items) {
    ASSERT_TRUE(item->IsIndexed());
    const CadRect r = index.FiledBox(*item);
    const std::vector<SpatialItem *> found = index.Find(r);
    ASSERT_TRUE(std::find(found.begin(), found.end(), item.get()) != found.end());
  }
  index.Refresh();
  ASSERT_EQ(index.CheckInvariants(), "");
  for (const auto &item : items)
    ASSERT_EQ(index.FiledBox(*item), Filed(item->extent));
  const CadRect all = Box(-10000, -10000, 10000, 10000);
  EXPECT_EQ(AsSet(index.Find(all)), Scanned(items, all));
}

// Nothing freed stays in the index: an entry freed while indexed takes
// itself out, and an index freed before its entries lets go of them.
TEST(SpatialIndex, FreedEntriesLeaveAndAFreedIndexLetsGo) {
  SpatialIndex index;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 60; ++i) {
    items.push_back(std::make_unique<Item>(i % 10 == 0 ? CadRect{} : Box(i, 0, i + 1, 1)));
    index.Insert(items.back().get());
  }
  for (std::size_t i = 0; i < items.size(); i += 2)
    items[i].reset();
  EXPECT_EQ(index.Size(), 30u);
  EXPECT_EQ(index.CheckInvariants(), "");
  EXPECT_EQ(index.Find(Box(-1, -1, 100, 2)).size(), 30u);

  SpatialIndex other;
  EXPECT_FALSE(other.Remove(items[1].get())); // held by another index
  EXPECT_FALSE(other.Insert(items[1].get()));
  {
    auto shortLived = std::make_unique<SpatialIndex>();
    Item a(Box(0, 0, 1, 1)), z;
    shortLived->Insert(&a);
    shortLived->Insert(&z);
    shortLived.reset();
    EXPECT_FALSE(a.IsIndexed());
    EXPECT_FALSE(z.IsIndexed());
    EXPECT_TRUE(other.Insert(&a));
    EXPECT_TRUE(other.Remove(&a));
  }
}

} // namespace
} // namespace plotra
