// The per-metre sound-velocity table: line i holds depth i (m), white space
// and the mean sound velocity (m/s) of the water column down to that depth.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The same check walked a line at a time, for a caller that reads the lines
// where they lie: it needs no copy of them, reads none after the stopping
// line, and sees whether the check would delete any.
class TableCheckWalk {
public:
  enum class Verdict {
    Kept,    // the line reads and is in place
    Deleted, // the line does not read: the check deletes it
    Stopped, // the line stays, and the check ends with it
  };
  Verdict examine(std::string_view line);
  // The check's message so far (its final one once a line has stopped it,
  // or after the last line).
  std::string message() const;

private:
  std::size_t depth_ = 0; // of the next line that reads
  std::string stop_;
};

// The velocity of table line `depth`, used only when that line reads and
// names that very depth (a table with a gap gives nothing rather than the
// velocity of another depth).
std::optional<float> soundVelocityAtDepth(std::span<const std::string> table, long long depth);

} // namespace terravix::postprocess
