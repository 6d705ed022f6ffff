// Finding the GNSS log line of a sounding by time. The processing run asks,
// for each sounding at time tS with the matching window w, from the line it
// matched last (`start`) on: the first stamped line whose time is at least
// tS - w is the candidate, and it matches when its time is at most tS + w.
// That is the line a walk from `start` finds, which passes lines earlier than
// the window and stops at the first line within it or beyond it.
//
// A log in time order is searched by halving. Any other (two lines swapped,
// a clock set back) is searched in a tree of the greatest time of each run of
// lines, so a sounder log of another day costs O(log n) a sounding instead of
// a walk through the rest of the day each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace terravix::postprocess {

class LogTimeSearch {
public:
  // The stamp of every line, nothing for a line without one.
  explicit LogTimeSearch(std::span<const std::optional<std::int64_t>> times);

  // The matching line's index. A negative window matches nothing, as the
  // walk finds no time within it. Any tS and w are taken, with no overflow
  // (the window comes from the operator's text).
  std::optional<std::size_t> match(std::size_t start, std::int64_t tS, std::int64_t w) const;

private:
  // The first stamped line, counted among the stamped lines from `from`,
  // whose time is at least `least`; stampedTimes_.size() when there is none.
  std::size_t firstAtLeast(std::size_t from, std::int64_t least) const;

  std::vector<std::size_t> stamped_;       // the lines with a stamp
  std::vector<std::int64_t> stampedTimes_; // and their times
  bool inOrder_ = true;
  // Out of order only: a tree over the stamped times, leaf i at leaves_ + i,
  // each node the greatest time below it (padding leaves the least value).
  std::size_t leaves_ = 0;
  std::vector<std::int64_t> greatest_;
};

} // namespace terravix::postprocess
