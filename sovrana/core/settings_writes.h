// Several keys of the settings file written in one replacement of the file,
// so the disk is synced once instead of once per key.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace sovrana {

struct SettingWrite {
  std::string section, key, value;
};

// Applies the writes in their order, each as the profile writer does
// (the key's line updated in place, or added at the end of its section, or
// the section at the end of the file), then replaces the file atomically.
// A write whose names or value hold a line break (or a section name a ']',
// a key an '=') would add lines of its own and is left out, while the
// others still land; false is then returned. False too when the file could
// not be read or replaced, and then none land (the file is unchanged).
bool WriteSettings(const std::filesystem::path &settingsFile, std::span<const SettingWrite> writes);

} // namespace sovrana
