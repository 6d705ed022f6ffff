// The echogram strip: window width, middle-depth label, depth range rules,
// the depth history and the lines that paint the strip.
#pragma once

#include "sovrana/core/plane.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sovrana {

// The history holds this many columns: the most the strip shows.
inline constexpr std::size_t kEchogramColumns = 200;
// The widest window the strip may ask for, in pixels (several screens side
// by side).
inline constexpr long long kMaxEchogramWidth = 16384;

// The strip's column count and width as used: the count within 0 .. 200, the
// column width (`sDataWidth`, a column being width + 1 pixels) within 0 ..
// the widest window, and the count lowered until (width + 1) x count + 50
// fits the widest window. Values from an edited settings file can therefore
// neither overrun the history nor ask for an endless window.
struct EchogramColumns {
  std::size_t count = 0;
  long long dataWidth = 0;
};
EchogramColumns ClampEchogramColumns(long long numberOfData, long long dataWidth);

// The window width: (dataWidth + 1) x count + 50, with the clamped values.
long long EchogramWindowWidth(long long numberOfData, long long dataWidth);

// The middle depth, (top + bottom) / 2 truncated toward zero, as "25.0 m".
std::string MiddleDepthLabel(long long upDepth, long long downDepth);

// The range rules: turning the top onto or past the bottom moves the bottom
// to 5 m beyond it, and the other way round. Each gives the other spin
// edit's new value, or nothing when it stays.
std::optional<long long> DownDepthAfterUpChange(long long upDepth, long long downDepth);
std::optional<long long> UpDepthAfterDownChange(long long upDepth, long long downDepth);

// The pixel row of a depth: height x (depth - top) / (bottom - top), 0 at the
// top depth, not clamped to the window; 0 when the range is empty.
double EchogramRow(double depth, double topDepth, double bottomDepth, int clientHeight);

// `EchogramHistory`: the rows of the last depths, oldest first.
class EchogramHistory {
public:
  // Scrolls the first `count` entries one to the left and stores the row
  // as the newest (entry count - 1); a count of 0 stores nothing.
  void push(std::size_t count, double row);
  double at(std::size_t i) const { return rows_[i]; }

private:
  std::array<double, kEchogramColumns> rows_{};
};

struct EchogramStrip {
  std::vector<PlaneLine> water;  // grey, one pixel: (x, 0) to (x, row)
  std::vector<PlaneLine> bottom; // red, two pixels: joins each row to the one before
  PlaneLine middle;              // black, one pixel, at half the client height
};

// The strip's lines in window pixels (y down), column i at x = (width + 1) x i,
// rows rounded to the nearest pixel (halves to even) and kept within a range
// a painter can take.
EchogramStrip EchogramStripLines(const EchogramHistory &history, const EchogramColumns &columns,
                                 int clientHeight);

} // namespace sovrana
