// A full disk for the tests: while a FileSizeLimit lives, no file of this
// process can grow beyond `bytes` (RLIMIT_FSIZE); a write past it fails
// with EFBIG instead of raising SIGXFSZ. The old limit and signal action
// come back when it goes. Tests run one at a time in a program, so the
// process-wide limit touches only the writer under test.
#pragma once

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testsupport {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  rlimit old_{};
  struct sigaction oldAction_ {};
};

// The names in a folder, sorted (to see that no temporary file stayed).
std::vector<std::string> FolderEntries(const std::string &folder);

} // namespace testsupport
