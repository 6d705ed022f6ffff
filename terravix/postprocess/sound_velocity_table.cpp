#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/scan_pattern.h"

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

TableCheck checkSoundVelocityTable(std::vector<std::string> lines) {
  std::size_t i = 0;
  while (i < lines.size()) {
    const auto line = readTableLine(lines[i]);
    if (!line) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (line->depth != static_cast<long double>(i))
      return {std::move(lines), "Depth " + std::to_string(i) + "m missing"};
    if (line->velocity < 1300 || line->velocity > 1600)
      return {std::move(lines), "Check sound velocity at depth " + std::to_string(i) + "m."};
    ++i;
  }
  return {std::move(lines), "All looking good."};
}

std::optional<float> soundVelocityAtDepth(std::span<const std::string> table, long long depth) {
  if (depth < 0 || static_cast<unsigned long long>(depth) >= table.size()) return std::nullopt;
  const auto line = readTableLine(table[static_cast<std::size_t>(depth)]);
  if (!line || line->depth != static_cast<long double>(depth)) return std::nullopt;
  return line->velocity;
}

} // namespace terravix::postprocess
