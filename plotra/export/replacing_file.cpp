/*
 * Bytes go to a temporary file beside the target, and fd_ tells whether one is open (-1 when not).
 * Open sets it, Write repeats partial writes and latches failed_ on the first error, and Commit
 * syncs, closes and then renames. Open and the destructor both call Abandon, which closes and
 * unlinks an uncommitted file and does nothing after Commit.
 */
#include "plotra/export/replacing_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plotra {

ReplacingFile::~ReplacingFile() {
  Abandon();
}

bool ReplacingFile::Open(const std::string &path) {
  Abandon();
  struct stat st {};
  if (path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The new file gets the old one's permissions, or those of a new file.
  mode_t mode = 0;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once; with 022 a new file gets
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  fd_ = fd;
  failed_ = false;
  path_ = path;
  temp_ = std::move(temp);
  return true;
}

bool ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    bytes = bytes.subspan(std::size_t(n));
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_ && ::fsync(fd_) == 0;
  // close stands before ok so that it runs even after a failed sync.
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (ok) ok = ::rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void ReplacingFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
}

bool ReplaceFileContents(const std::string &path, std::span<const std::uint8_t> bytes) {
  ReplacingFile file;
  return file.Open(path) && file.Write(bytes) && file.Commit();
}

} // namespace plotra
