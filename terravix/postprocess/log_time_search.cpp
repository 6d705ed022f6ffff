#include "terravix/postprocess/log_time_search.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace terravix::postprocess {

LogTimeSearch::LogTimeSearch(std::span<const std::optional<std::int64_t>> times) {
  for (std::size_t j = 0; j < times.size(); ++j) {
    if (!times[j]) continue;
    if (!stampedTimes_.empty() && *times[j] < stampedTimes_.back()) inOrder_ = false;
    stamped_.push_back(j);
    stampedTimes_.push_back(*times[j]);
  }
  if (inOrder_) return;
  leaves_ = std::bit_ceil(stampedTimes_.size());
  greatest_.assign(2 * leaves_, std::numeric_limits<std::int64_t>::min());
  std::copy(stampedTimes_.begin(), stampedTimes_.end(),
            greatest_.begin() + static_cast<std::ptrdiff_t>(leaves_));
  for (std::size_t node = leaves_ - 1; node >= 1; --node)
    greatest_[node] = std::max(greatest_[2 * node], greatest_[2 * node + 1]);
}

std::size_t LogTimeSearch::firstAtLeast(std::size_t from, std::int64_t least) const {
  const std::size_t none = stampedTimes_.size();
  if (from >= none) return none;
  if (inOrder_)
    return static_cast<std::size_t>(
        std::lower_bound(stampedTimes_.begin() + static_cast<std::ptrdiff_t>(from),
                         stampedTimes_.end(), least) -
        stampedTimes_.begin());
  // From the leaf of `from`, on to the next run to the right until one holds
  // a time at least `least`, then down to its first such leaf.
  std::size_t node = leaves_ + from;
  while (greatest_[node] < least) {
    while (node % 2 == 1)
      node /= 2;                // a right child: its parent's run ends here too
    if (node == 0) return none; // past the last leaf
    ++node;
  }
  while (node < leaves_) {
    node *= 2;
    if (greatest_[node] < least) ++node;
  }
  // Never a padding leaf: they hold the least value, which only the least
  // bound reaches, and then the leaf of `from` itself is the answer.
  return node - leaves_;
}

std::optional<std::size_t> LogTimeSearch::match(std::size_t start, std::int64_t tS,
                                                std::int64_t w) const {
  // The window's bounds in a wider type: tS - w and tS + w may lie outside
  // 64 bits for an operator's interval of any size.
  const __int128 low = static_cast<__int128>(tS) - w;
  const __int128 high = static_cast<__int128>(tS) + w;
  if (low > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  const std::int64_t least =
      static_cast<std::int64_t>(std::max<__int128>(low, std::numeric_limits<std::int64_t>::min()));
  const auto from = static_cast<std::size_t>(
      std::lower_bound(stamped_.begin(), stamped_.end(), start) - stamped_.begin());
  const std::size_t at = firstAtLeast(from, least);
  if (at == stampedTimes_.size() || stampedTimes_[at] > high) return std::nullopt;
  return stamped_[at];
}

} // namespace terravix::postprocess
