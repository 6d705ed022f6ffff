// A file a benchmark opens once, as a surveyor opens one: an environment
// variable names it, so that a script can run the benchmark in a new
// process for each opening, against a file written before that process
// began. A process that had just written the file itself would open it with
// the allocator already warm from the writing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace bench_support {

// The file `variable` names, or "" when it names none. A named file that is
// not there yet is made by `write` (an abort if that fails) and "" is
// returned as well: the run that wrote it measures nothing.
inline std::string FileOpenedOnce(const char *variable,
                                  const std::function<bool(const std::string &)> &write) {
  const char *named = std::getenv(variable);
  if (named == nullptr || *named == '\0') return {};
  if (std::filesystem::exists(named)) return named;
  if (!write(named)) std::abort();
  return {};
}

} // namespace bench_support
