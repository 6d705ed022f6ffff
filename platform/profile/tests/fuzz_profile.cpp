// Feeds arbitrary file contents to the profile lookup and writer.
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
  return 0;
}
