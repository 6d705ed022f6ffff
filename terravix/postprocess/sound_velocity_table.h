// The per-metre sound-velocity table: line i holds depth i (m), white space
// and the mean sound velocity (m/s) of the water column down to that depth.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace terravix::postprocess {

struct TableCheck {
  std::vector<std::string> lines; // the table with its unreadable lines removed
  std::string message;            // what the check tells the operator
};

// Walks the lines from the first: a line that does not give an integer and a
// number is deleted; the first line whose depth is not its index ends the
// check with "Depth <i>m missing", the first velocity outside 1300..1600 m/s
// with "Check sound velocity at depth <i>m."; otherwise "All looking good.".
// Lines after the stopping line are left as they were.
TableCheck checkSoundVelocityTable(std::vector<std::string> lines);

// The velocity of table line `depth`, used only when that line reads and
// names that very depth (a table with a gap gives nothing rather than the
// velocity of another depth).
std::optional<float> soundVelocityAtDepth(std::span<const std::string> table, long long depth);

} // namespace terravix::postprocess
