/*
 * Reads a whole file through POSIX calls, tells remote names by their prefix alone, and leaves
 * replacing a file to the drawing file's own save. The functions share no state and need no order
 * of calls.
 */
#include "plotra/dxf/dxf_file_io.h"

#include "plotra/document/drawing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace plotra {

std::optional<std::vector<std::uint8_t>> ReadWholeDxfFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // Only a first guess: a pipe, a device or a failed fstat gives 0, and the loop still reads on to
  // the end.
  const std::size_t size =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? std::size_t(st.st_size) : 0;
  try {
    bytes.resize(std::max<std::size_t>(size + 1, 1 << 16)); // + 1: the end shows at once
    std::size_t used = 0;
    for (;;) {
      // With no room left, read would return 0 and pass for the end of the file, cutting the data
      // short.
      if (used == bytes.size()) bytes.resize(bytes.size() * 2);
      const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      used += std::size_t(n);
    }
    bytes.resize(used);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return bytes;
}

bool IsRemoteDxfName(const std::string &path) {
  const auto starts = [&](std::string_view prefix) {
    return path.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) {
             // Only the path's character is lowered, so a prefix must be given in lower case.
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http:") || starts("ftp:");
}

bool ReplaceDxfFile(const std::string &path, std::span<const std::uint8_t> bytes) {
  // The drawing file's atomic replacement; the one place to change when
  // whole-file writes move to a shared helper.
  return SaveFileReplacing(path, bytes);
}

} // namespace plotra
