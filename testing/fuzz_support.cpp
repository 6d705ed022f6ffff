/*
 * Builds a folder path from a base, a name and the process id, and makes the folder.
 */
#include "testing/fuzz_support.h"

#include <unistd.h>

#include <string>

namespace testsupport {

std::filesystem::path FuzzScratchFolder(std::string_view name) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  const std::filesystem::path folder =
      base / (std::string(name) + "-" + std::to_string(::getpid()));
  // An existing folder is no error, so repeated calls give the same path.
  std::filesystem::create_directories(folder);
  return folder;
}

} // namespace testsupport
