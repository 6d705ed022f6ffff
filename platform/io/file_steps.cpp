/*
 * Wraps POSIX writes and folder syncs so that failures come back as errno values; a path's folder
 * is found from its text alone.
 */
#include "platform/io/file_steps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::io {

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    // A write may take only part of the bytes; the next turn sends the rest.
    bytes = bytes.subspan(std::size_t(n));
  }
  return 0;
}

std::string FolderOf(const std::string &path) {
  std::string trimmed = path;
  // "/a/b/" becomes "/a/b" and gives "/a/"; a lone "/" is kept.
  while (trimmed.size() > 1 && trimmed.back() == '/')
    trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? "./" : trimmed.substr(0, slash + 1);
}

int SyncFolder(const std::string &folder, const std::function<int(int)> &sync) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = sync ? sync(fd) : ::fsync(fd);
  // Saved before close, which may overwrite errno.
  const int error = result == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

} // namespace platform::io
