#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/scan_pattern.h"

#include <algorithm>
#include <utility>

namespace terravix::postprocess {
namespace {

struct TableLine {
  long double depth;
  float velocity;
};

std::optional<TableLine> readTableLine(std::string_view line) {
  static const auto pattern = *platform::text::ScanPattern::compile("%d %f");
  long double values[2] = {0, 0};
  if (pattern.scanNumbers(line, values) < 2) return std::nullopt;
  return TableLine{values[0], static_cast<float>(values[1])};
}

} // namespace

TableCheckWalk::Verdict TableCheckWalk::examine(std::string_view text) {
  const auto line = readTableLine(text);
  if (!line) return Verdict::Deleted;
  if (line->depth != static_cast<long double>(depth_)) {
    stop_ = "Depth " + std::to_string(depth_) + "m missing";
    return Verdict::Stopped;
  }
  if (line->velocity < 1300 || line->velocity > 1600) {
    stop_ = "Check sound velocity at depth " + std::to_string(depth_) + "m.";
    return Verdict::Stopped;
  }
  ++depth_;
  return Verdict::Kept;
}

std::string TableCheckWalk::message() const {
  return stop_.empty() ? "All looking good." : stop_;
}

TableCheck checkSoundVelocityTable(std::vector<std::string> lines) {
  // The readable lines move up over the deleted ones as they are examined,
  // in one pass: deleting them one by one would move the rest of the table
  // for each.
  TableCheckWalk walk;
  std::size_t i = 0, next = 0;
  for (; next < lines.size(); ++next) {
    const auto verdict = walk.examine(lines[next]);
    if (verdict == TableCheckWalk::Verdict::Deleted) continue;
    if (i != next) lines[i] = std::move(lines[next]);
    if (verdict == TableCheckWalk::Verdict::Stopped) break;
    ++i;
  }
  // Lines after the stopping line stay as they were.
  if (next < lines.size()) {
    ++i;
    ++next;
    if (i != next)
      std::move(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end(),
                lines.begin() + static_cast<std::ptrdiff_t>(i));
    i += lines.size() - next;
  }
  lines.resize(i);
  return {std::move(lines), walk.message()};
}

std::optional<float> soundVelocityAtDepth(std::span<const std::string> table, long long depth) {
  if (depth < 0 || static_cast<unsigned long long>(depth) >= table.size()) return std::nullopt;
  const auto line = readTableLine(table[static_cast<std::size_t>(depth)]);
  if (!line || line->depth != static_cast<long double>(depth)) return std::nullopt;
  return line->velocity;
}

} // namespace terravix::postprocess
