#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/scan_pattern.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace terravix::postprocess {
namespace {

struct TableLine {
  long double depth;
  float velocity;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The line as a table writes it, read without the general scanner, or
// nothing where the scanner must decide: [blanks] digits blanks digits
// [. [digits]], the velocity's digits at most 15 and ending the line or
// followed by a blank. Its depth is exact, and its velocity one exact
// integer over an exact power of ten, rounded once to double as the
// scanner's reader rounds it, then to float as the scanner stores it.
std::optional<TableLine> readPlainTableLine(std::string_view line) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t pos = 0;
  const auto digits = [&](std::uint64_t &value) {
    const std::size_t start = pos;
    for (; pos < line.size() && isDigit(line[pos]); ++pos)
      value = value * 10 + static_cast<std::uint64_t>(line[pos] - '0');
    return pos - start;
  };
  while (pos < line.size() && isBlank(line[pos]))
    ++pos;
  std::uint64_t depth = 0;
  const std::size_t depthDigits = digits(depth);
  if (depthDigits == 0 || depthDigits > 18 || pos == line.size() || !isBlank(line[pos]))
    return std::nullopt;
  while (pos < line.size() && isBlank(line[pos]))
    ++pos;
  std::uint64_t significand = 0;
  std::size_t count = digits(significand);
  if (count == 0) return std::nullopt;
  std::size_t decimals = 0;
  if (pos < line.size() && line[pos] == '.') {
    ++pos;
    decimals = digits(significand);
    count += decimals;
  }
  if (count > 15 || (pos < line.size() && !isBlank(line[pos]))) return std::nullopt;
  const double velocity = static_cast<double>(significand) / kPowers[decimals];
  return TableLine{static_cast<long double>(depth), static_cast<float>(velocity)};
}

std::optional<TableLine> readTableLine(std::string_view line) {
  if (auto plain = readPlainTableLine(line)) return plain;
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
