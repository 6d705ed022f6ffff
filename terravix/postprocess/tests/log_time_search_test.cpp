// The search for a sounding's GNSS line answers what a walk through the log
// from the search position answers, for logs in any order.
#include "terravix/postprocess/log_time_search.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

namespace terravix::postprocess {
namespace {

using Times = std::vector<std::optional<std::int64_t>>;

// The walk: lines earlier than the window are passed, the first line within
// it matches, the first line beyond it ends the search.
std::optional<std::size_t> walk(const Times &times, std::size_t start, std::int64_t tS,
                                std::int64_t w) {
  for (std::size_t j = start; j < times.size(); ++j) {
    if (!times[j]) continue;
    const __int128 difference = static_cast<__int128>(tS) - *times[j];
    if (difference <= w && difference >= -static_cast<__int128>(w)) return j;
    if (difference < -static_cast<__int128>(w)) return std::nullopt;
  }
  return std::nullopt;
}

// Every start, and sounding times at, just around and between the log's
// times and beyond both ends, against the walk.
void expectSameAsWalk(const Times &times, std::span<const std::int64_t> windows) {
  const LogTimeSearch search(times);
  std::set<std::int64_t> soundings{std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
  for (const auto &t : times)
    if (t)
      for (const std::int64_t w : windows)
        for (const std::int64_t d : {-1, 0, 1})
          for (const __int128 at :
               {static_cast<__int128>(*t) + w + d, static_cast<__int128>(*t) - w + d})
            if (at >= std::numeric_limits<std::int64_t>::min() &&
                at <= std::numeric_limits<std::int64_t>::max())
              soundings.insert(static_cast<std::int64_t>(at));
  for (std::size_t start = 0; start <= times.size(); ++start)
    for (const std::int64_t tS : soundings)
      for (const std::int64_t w : windows)
        ASSERT_EQ(search.match(start, tS, w), walk(times, start, tS, w))
            << "start " << start << ", tS " << tS << ", w " << w;
}

constexpr std::int64_t kMidnight = 86'400'000;

TEST(LogTimeSearch, FindsTheLineTheWalkFinds) {
  const std::int64_t windows[] = {0,
                                  50,
                                  500,
                                  -1,
                                  -50,
                                  std::numeric_limits<std::int64_t>::max() / 2,
                                  std::numeric_limits<std::int64_t>::min() / 2};
  struct Case {
    const char *name;
    Times times;
  } cases[] = {
      {"in order", {1000, 1100, 1200, 1300, 1400}},
      {"first two swapped", {1100, 1000, 1200, 1300, 1400}},
      {"times going back at midnight", {kMidnight - 200, kMidnight - 100, 0, 100, 200, 300}},
      {"repeated times", {1000, 1000, 1100, 1100, 1100, 1050, 1200}},
      {"unstamped lines",
       {std::nullopt, 1000, std::nullopt, std::nullopt, 900, 1200, std::nullopt}},
      {"one line", {1000}},
      {"no stamp at all", {std::nullopt, std::nullopt}},
      {"no line", {}},
      {"the day's first line last", {1100, 1200, 1300, 1400, 1500, 1000}},
      {"running backwards", {1500, 1400, 1300, 1200, 1100, 1000, 900, 800, 700}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectSameAsWalk(c.times, windows);
  }
}

// A log of a thousand lines in no order (a tree of many levels), some
// unstamped, asked at random.
TEST(LogTimeSearch, FindsTheLineTheWalkFindsInALongLogOfNoOrder) {
  std::mt19937_64 random(7);
  Times times;
  for (int i = 0; i < 1000; ++i)
    if (random() % 7 == 0)
      times.emplace_back();
    else
      times.emplace_back(static_cast<std::int64_t>(i * 100 + random() % 5000));
  const LogTimeSearch search(times);
  for (int q = 0; q < 20000; ++q) {
    const auto start = static_cast<std::size_t>(random() % (times.size() + 1));
    const auto tS = static_cast<std::int64_t>(random() % 110'000) - 2000;
    const auto w = static_cast<std::int64_t>(random() % 600) - 50;
    ASSERT_EQ(search.match(start, tS, w), walk(times, start, tS, w))
        << "start " << start << ", tS " << tS << ", w " << w;
  }
}

} // namespace
} // namespace terravix::postprocess
