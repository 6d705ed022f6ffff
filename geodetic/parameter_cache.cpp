#include "geodetic/parameter_cache.h"

#include <array>
#include <optional>
#include <string>

namespace geodetic {

namespace {

// A few entries per thread, the most recently used first: a program that
// alternates between two or three parameter sets (both directions of a
// page, a map and a grid) keeps all of them.
constexpr std::size_t kEntries = 4;

template <typename Entry> class RecentEntries {
public:
  // The entry that `matches`, moved to the front; or the least recently used
  // one, emptied and moved to the front for the caller to fill.
  template <typename Matches> Entry &find(Matches matches, bool &found) {
    for (std::size_t i = 0; i < count_; ++i)
      if (matches(entries_[i])) {
        found = true;
        return moveToFront(i);
      }
    found = false;
    if (count_ < kEntries) ++count_;
    Entry &entry = moveToFront(count_ - 1);
    entry = Entry{};
    return entry;
  }

private:
  Entry &moveToFront(std::size_t i) {
    for (; i > 0; --i)
      std::swap(entries_[i], entries_[i - 1]);
    return entries_[0];
  }

  std::array<Entry, kEntries> entries_{};
  std::size_t count_ = 0;
};

} // namespace

const TransverseMercator *cachedProjection(std::string_view tmParameters,
                                           std::string_view ellipsoidPair, GridEllipsoid which) {
  struct Entry {
    std::string tm, ellipsoids;
    GridEllipsoid which = GridEllipsoid::FirstPair;
    std::optional<TransverseMercator> projection;
  };
  thread_local RecentEntries<Entry> cache;
  bool found = false;
  Entry &entry = cache.find(
      [&](const Entry &e) {
        return e.which == which && e.tm == tmParameters && e.ellipsoids == ellipsoidPair;
      },
      found);
  if (!found) {
    // Filled only once the projection is built, so an entry is never left
    // half made.
    const auto parameters = readTMParameters(tmParameters);
    const auto ellipsoid = readGridEllipsoid(ellipsoidPair, which);
    if (parameters && ellipsoid) entry.projection.emplace(*ellipsoid, *parameters);
    entry.tm.assign(tmParameters);
    entry.ellipsoids.assign(ellipsoidPair);
    entry.which = which;
  }
  return entry.projection ? &*entry.projection : nullptr;
}

const DatumTransformation *cachedDatumTransformation(std::string_view datumPair,
                                                     PairPrecision precision) {
  struct Entry {
    std::string pair;
    PairPrecision precision = PairPrecision::Double;
    std::optional<DatumTransformation> transformation;
  };
  thread_local RecentEntries<Entry> cache;
  bool found = false;
  Entry &entry = cache.find(
      [&](const Entry &e) { return e.precision == precision && e.pair == datumPair; }, found);
  if (!found) {
    if (const auto pair = readDatumPair(datumPair, precision)) entry.transformation.emplace(*pair);
    entry.pair.assign(datumPair);
    entry.precision = precision;
  }
  return entry.transformation ? &*entry.transformation : nullptr;
}

} // namespace geodetic
