// Feeds arbitrary file contents to the profile lookup and writer, and to
// the lookup of several keys at once, whose answers must be those of each
// key alone.
#include "platform/profile/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view content(reinterpret_cast<const char *>(data), size);
  std::string value;
  platform::profile::findProfileValue(content, "UTM", "ScaleFactor", value);
  std::string written = platform::profile::withProfileValue(content, "UTM", "ScaleFactor", "1");
  if (!platform::profile::findProfileValue(written, "UTM", "ScaleFactor", value) || value != "1")
    __builtin_trap();

  const platform::profile::ProfileKey keys[] = {
      {"UTM", "ScaleFactor"}, {"utm", "FalseEasting"}, {"A", "k"}, {"a", "x"}, {"B", "k"}};
  const auto together = platform::profile::findProfileValues(content, keys);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    std::string alone;
    const bool found =
        platform::profile::findProfileValue(content, keys[i].section, keys[i].key, alone);
    if (found != together[i].has_value() || (found && alone != *together[i])) __builtin_trap();
  }
  return 0;
}
