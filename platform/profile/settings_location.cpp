/*
 * Picks the first usable of up to three places; the environment's path is taken as given, without
 * a look at the disk.
 */
#include "platform/profile/settings_location.h"

#include <system_error>
#include <unistd.h>

namespace platform::profile {

namespace {

// A file that does not exist yet is judged by its folder, and a bare name, whose parent path is
// empty, by the current one.
bool writable(const std::filesystem::path &file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return ::access(file.c_str(), W_OK) == 0;
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

SettingsLocation LocateSettingsFile(const std::filesystem::path &programPath,
                                    const char *environmentPath,
                                    const std::filesystem::path &fallbackFolder) {
  if (environmentPath && *environmentPath) return {environmentPath, false};
  std::filesystem::path beside = programPath;
  beside.replace_extension(".INI");
  if (writable(beside) || fallbackFolder.empty()) return {beside, false};
  std::error_code ec;
  // A failure here is not reported: the path is returned all the same.
  std::filesystem::create_directories(fallbackFolder, ec);
  return {fallbackFolder / beside.filename(), true};
}

} // namespace platform::profile
