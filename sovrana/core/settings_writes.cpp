#include "sovrana/core/settings_writes.h"

#include "platform/io/whole_file.h"
#include "platform/profile/profile_file.h"

#include <cerrno>
#include <string_view>

namespace sovrana {

namespace {
bool holdsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}
} // namespace

bool WriteSettings(const std::filesystem::path &settingsFile,
                   std::span<const SettingWrite> writes) {
  std::string content;
  int error = 0;
  if (const auto bytes = platform::io::ReadWholeFile(settingsFile.string(), &error))
    content.assign(bytes->begin(), bytes->end());
  else if (error != ENOENT)
    return false; // an unreadable file is not replaced by the new keys alone
  bool all = true;
  for (const SettingWrite &w : writes) {
    if (holdsLineBreak(w.section) || holdsLineBreak(w.key) || holdsLineBreak(w.value) ||
        w.section.find(']') != std::string::npos || w.key.find('=') != std::string::npos) {
      all = false;
      continue;
    }
    content = platform::profile::withProfileValue(content, w.section, w.key, w.value);
  }
  return bool(platform::io::ReplaceFile(settingsFile.string(), content)) && all;
}

} // namespace sovrana
