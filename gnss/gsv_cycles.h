// Which GSV message begins a new cycle of its talker's satellites.
//
// A receiver lists its satellites in view in a cycle of GSV messages per
// talker, numbered from 1. The first message replaces that talker's list;
// when it is lost (refused for its checksum, say), the next message of the
// cycle must still end the old cycle's values, or they would outlive it.
// Internal to the receiver component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gnss::detail {

class GsvCycles {
public:
  // Notes message `number` of a cycle of `count` messages (as sent) of
  // `talker`, and tells whether it begins a new cycle: message 1 does, and
  // so does one numbered no higher than the talker's previous message or
  // announcing another count, since a message of the old cycle went missing.
  bool Begins(std::string_view talker, std::int32_t number, std::string_view count);
  void Clear() { talkers_.clear(); }

private:
  struct Talker {
    std::string talker;
    std::int32_t lastNumber;
    std::string count;
  };
  std::vector<Talker> talkers_; // a handful at most: one per satellite system
};

} // namespace gnss::detail
