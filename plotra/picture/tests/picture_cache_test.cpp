// The cache of pixels made from pictures: one budget for every picture's
// entries, the least recently used going first, an owner's entries going
// with it, and what a caller still holds living on after its entry went.
#include "plotra/picture/picture_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace plotra {
namespace {

// The bytes an entry of `bytes` costs the budget: its value and its
// bookkeeping, which the cache counts too.
std::size_t Cost(PictureCache &cache, std::size_t bytes) {
  PictureCache probe(cache.Budget());
  probe.Get(&probe, PictureCacheKey{}, [bytes] {
    return PictureCache::Made{std::make_shared<const int>(0), bytes};
  });
  return probe.Bytes();
}

// A cache that counts what it is asked to make, by name.
struct Counted {
  PictureCache cache;
  std::map<std::string, int> made;
  explicit Counted(std::size_t budget) : cache(budget) {}
  std::shared_ptr<const std::string> Get(const void *owner, std::int32_t key,
                                         const std::string &name, std::size_t bytes) {
    return cache.Get<std::string>(owner, PictureCacheKey{key}, [&] {
      ++made[name];
      return PictureCache::Made{std::make_shared<const std::string>(name), bytes};
    });
  }
};

TEST(PictureCache, KeepsItsBudgetByDroppingTheLeastRecentlyUsedFirst) {
  constexpr std::size_t kBytes = 1000;
  PictureCache sizing(1 << 20);
  const std::size_t cost = Cost(sizing, kBytes);
  Counted c(3 * cost); // room for three entries
  int a = 0, b = 0;
  // Owner a's entries 1 and 2, owner b's entry 1 (the same key, another
  // owner): three entries.
  c.Get(&a, 1, "a1", kBytes);
  c.Get(&a, 2, "a2", kBytes);
  c.Get(&b, 1, "b1", kBytes);
  EXPECT_EQ(c.cache.Count(), 3u);
  EXPECT_EQ(c.cache.Bytes(), 3 * cost);
  // Asked again, a1 is found, and becomes the most recently used.
  EXPECT_EQ(*c.Get(&a, 1, "a1", kBytes), "a1");
  EXPECT_EQ(c.made["a1"], 1);
  // A fourth entry drops the least recently used: a2.
  c.Get(&b, 2, "b2", kBytes);
  EXPECT_EQ(c.cache.Count(), 3u);
  EXPECT_LE(c.cache.Bytes(), c.cache.Budget());
  for (const auto &[owner, key, name, made] :
       std::vector<std::tuple<const void *, int, std::string, int>>{
           {&a, 1, "a1", 1}, {&b, 1, "b1", 1}, {&b, 2, "b2", 1}, {&a, 2, "a2", 2}}) {
    EXPECT_EQ(*c.Get(owner, key, name, kBytes), name);
    EXPECT_EQ(c.made[name], made) << name;
  }
  // An entry of twice the size makes room for itself alone.
  c.Get(&a, 3, "a3", 2 * kBytes + cost);
  EXPECT_EQ(c.cache.Count(), 1u);
  EXPECT_LE(c.cache.Bytes(), c.cache.Budget());
}

TEST(PictureCache, AnEntryLargerThanTheBudgetIsMadeForItsCallerAndNotKept) {
  Counted c(1 << 16);
  int a = 0;
  c.Get(&a, 1, "kept", 100);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(*c.Get(&a, 2, "large", 1 << 16), "large");
  EXPECT_EQ(c.made["large"], 2);
  // Nothing was dropped for it.
  EXPECT_EQ(c.cache.Count(), 1u);
  c.Get(&a, 1, "kept", 100);
  EXPECT_EQ(c.made["kept"], 1);
}

TEST(PictureCache, AnOwnerThatGoesTakesItsEntriesAndTheirBytes) {
  Counted c(1 << 20);
  int a = 0, b = 0;
  c.Get(&a, 1, "a1", 500);
  const std::shared_ptr<const std::string> held = c.Get(&a, 2, "a2", 700);
  c.Get(&b, 1, "b1", 300);
  const std::size_t withA = c.cache.Bytes();
  const std::weak_ptr<const std::string> a1 = c.Get(&a, 1, "a1", 500);
  c.cache.Forget(&a);
  EXPECT_EQ(c.cache.Count(), 1u);
  EXPECT_EQ(c.cache.Bytes(), withA - Cost(c.cache, 500) - Cost(c.cache, 700));
  // The entry nobody holds is given back; the one a caller holds lives on
  // with the caller.
  EXPECT_TRUE(a1.expired());
  EXPECT_EQ(*held, "a2");
  // A new owner at the same address starts with nothing.
  c.Get(&a, 1, "a1", 500);
  EXPECT_EQ(c.made["a1"], 2);
  c.cache.Forget(&a);
  c.cache.Forget(&a); // nothing left to forget
  EXPECT_EQ(*c.Get(&b, 1, "b1", 300), "b1");
  EXPECT_EQ(c.made["b1"], 1);
}

TEST(PictureCache, NothingMadeIsNotKept) {
  PictureCache cache(1 << 20);
  int a = 0, made = 0;
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(cache.Get(&a, PictureCacheKey{1},
                        [&] {
                          ++made;
                          return PictureCache::Made{};
                        }),
              nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(cache.Count(), 0u);
}

} // namespace
} // namespace plotra
