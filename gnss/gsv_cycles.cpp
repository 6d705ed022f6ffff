/*
 * Remembers each talker's last message number and count to detect a new cycle.
 */
#include "gnss/gsv_cycles.h"

#include <algorithm>

namespace gnss::detail {

bool GsvCycles::Begins(std::string_view talker, std::int32_t number, std::string_view count) {
  auto it = std::find_if(talkers_.begin(), talkers_.end(),
                         [&](const Talker &t) { return t.talker == talker; });
  if (it == talkers_.end()) {
    // A new talker starts at 0 with this count, so a first message numbered 2 begins nothing.
    talkers_.push_back(Talker{std::string(talker), 0, std::string(count)});
    it = talkers_.end() - 1;
  }
  const bool begins = number == 1 || number <= it->lastNumber || count != it->count;
  it->lastNumber = number;
  it->count.assign(count);
  return begins;
}

} // namespace gnss::detail
