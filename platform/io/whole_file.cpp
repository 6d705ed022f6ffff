#include "platform/io/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::io {

namespace {

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes = bytes.subspan(std::size_t(n));
  }
  return 0;
}

// The permission bits the new file takes.
mode_t ModeFor(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

std::string FileResult::Describe() const {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string &path, int *error) {
  const auto fail = [&](int e) -> std::optional<std::vector<std::uint8_t>> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  // Read straight into a buffer of the file's size; it grows only if the
  // file grows meanwhile (or is no regular file). One byte more than the
  // size shows the end without growing.
  const std::size_t size = S_ISREG(st.st_mode) ? std::size_t(st.st_size) : 0;
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(size + 1, 1 << 16));
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return fail(e);
    }
    if (n == 0) break;
    used += std::size_t(n);
  }
  ::close(fd);
  bytes.resize(used);
  if (error != nullptr) *error = 0;
  return bytes;
}

FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return FileResult{ENOENT};
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FileResult{errno};
  int error = ::fchmod(fd, ModeFor(path)) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return FileResult{error};
  }
  // The rename itself reaches the disk with the folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return FileResult{};
}

FileResult ReplaceFile(const std::string &path, std::string_view text) {
  return ReplaceFile(path, std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

} // namespace platform::io
