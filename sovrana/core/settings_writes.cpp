/*
 * Copies a batch of setting writes, order kept, into the profile library's own type and passes
 * back its single verdict on the whole batch.
 */
#include "sovrana/core/settings_writes.h"

#include "platform/profile/profile_file.h"

#include <vector>

namespace sovrana {

bool WriteSettings(const std::filesystem::path &settingsFile,
                   std::span<const SettingWrite> writes) {
  std::vector<platform::profile::ProfileWrite> profileWrites;
  profileWrites.reserve(writes.size());
  for (const SettingWrite &w : writes)
    profileWrites.push_back({w.section, w.key, w.value});
  return platform::profile::ProfileFile(settingsFile).writeStrings(profileWrites);
}

} // namespace sovrana
