/*
 * Finds the library holding an address through dladdr, then resolves its name with realpath;
 * failure of either gives an empty path.
 */
#include "platform/com/server.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace platform::com {

std::filesystem::path ModulePathOf(const void *address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  return resolved;
}

} // namespace platform::com
