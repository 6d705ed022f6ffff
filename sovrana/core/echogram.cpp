/*
 * Turns a column count, a column width and a depth range into the window size, label text and line
 * coordinates of a scrolling depth strip. The window width comes from the same clamp that gives
 * the columns, so the two agree. EchogramHistory::push and EchogramStripLines both work on the
 * first count entries of the history, so they need the same count for the newest row to land in
 * the last column.
 */
#include "sovrana/core/echogram.h"

#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sovrana {

namespace {
constexpr long long kSideRoom = 50;
constexpr double kMaxPixel = 1e6;
} // namespace

EchogramColumns ClampEchogramColumns(long long numberOfData, long long dataWidth) {
  EchogramColumns c;
  c.dataWidth = std::clamp<long long>(dataWidth, 0, kMaxEchogramWidth - kSideRoom - 1);
  long long count = std::clamp<long long>(numberOfData, 0, kEchogramColumns);
  // The divisor is at least 1, and at the greatest width the quotient is still 1. A width of 99
  // gives 16334 / 100 = 163 columns and a window of 16350 pixels.
  const long long fits = (kMaxEchogramWidth - kSideRoom) / (c.dataWidth + 1);
  c.count = static_cast<std::size_t>(std::min(count, fits));
  return c;
}

long long EchogramWindowWidth(long long numberOfData, long long dataWidth) {
  const EchogramColumns c = ClampEchogramColumns(numberOfData, dataWidth);
  return (c.dataWidth + 1) * static_cast<long long>(c.count) + kSideRoom;
}

std::string MiddleDepthLabel(long long upDepth, long long downDepth) {
  // Summed in 128 bits, so that no pair of values can overflow.
  const long long middle = static_cast<long long>((static_cast<__int128>(upDepth) + downDepth) / 2);
  return platform::text::formatFixed(static_cast<long double>(middle), 1) + " m";
}

std::optional<long long> DownDepthAfterUpChange(long long up, long long down) {
  // Where adding 5 would overflow, both depths become equal instead, and EchogramRow answers 0 for
  // such an empty range.
  if (up >= down) return up > std::numeric_limits<long long>::max() - 5 ? up : up + 5;
  return std::nullopt;
}

std::optional<long long> UpDepthAfterDownChange(long long up, long long down) {
  if (up >= down) return down < std::numeric_limits<long long>::min() + 5 ? down : down - 5;
  return std::nullopt;
}

double EchogramRow(double depth, double top, double bottom, int clientHeight) {
  if (bottom == top) return 0;
  return clientHeight * (depth - top) / (bottom - top);
}

void EchogramHistory::push(std::size_t count, double row) {
  count = std::min(count, kEchogramColumns);
  if (count == 0) return;
  // Copies from the oldest end, so each entry is read before it is overwritten; entries from count
  // on stay as they are.
  for (std::size_t i = 1; i < count; ++i)
    rows_[i - 1] = rows_[i];
  rows_[count - 1] = row;
}

EchogramStrip EchogramStripLines(const EchogramHistory &history, const EchogramColumns &columns,
                                 int clientHeight) {
  EchogramStrip strip;
  const double step = static_cast<double>(columns.dataWidth + 1);
  const std::size_t n = std::min(columns.count, kEchogramColumns);
  double previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double row = history.at(i);
    // A NaN fails row > 0 and lands on the negative limit, as negative infinity does.
    row = std::isfinite(row) ? std::clamp(std::nearbyint(row), -kMaxPixel, kMaxPixel)
                             : (row > 0 ? kMaxPixel : -kMaxPixel);
    const double x = step * static_cast<double>(i);
    strip.water.push_back({{x, 0}, {x, row}});
    if (i >= 1) strip.bottom.push_back({{x, row}, {step * static_cast<double>(i - 1), previous}});
    previous = row;
  }
  const double middle = static_cast<double>(clientHeight / 2);
  strip.middle = {{0, middle}, {step * static_cast<double>(n), middle}};
  return strip;
}

} // namespace sovrana
