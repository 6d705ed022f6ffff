#include "platform/io/whole_file.h"

#include "platform/io/file_steps.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace platform::io {

namespace {

// Makes and opens a new file beside `path` whose name no file has, with
// `mode` less the umask (the kernel applies it, so the umask is never read
// by changing it). Its name goes to `temp`.
int CreateTemporary(const std::string &path, mode_t mode, std::string &temp) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<std::uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t r = 0;
    if (::getrandom(&r, sizeof r, 0) != ssize_t(sizeof r))
      r = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    r ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(::getpid()) << 32;
    temp = path + '.';
    for (int i = 0; i < 6; ++i, r /= 62)
      temp += kLetters[r % 62];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

} // namespace

std::string FileResult::Describe() const {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

namespace {

// `whole`: the file is wanted whole, so a stream (a device, a pipe) that
// goes on past kMaxWholeStreamBytes fails with EFBIG instead of filling the
// memory; a regular file is read to its end, whatever its size.
template <typename Bytes>
std::optional<Bytes> ReadStart(const std::string &path, std::size_t limit, bool whole, int *error) {
  const auto fail = [&](int e) -> std::optional<Bytes> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  // Opened without waiting: a pipe without a writer or an idle terminal
  // must not hold the caller. A regular file reads as always; a stream
  // stays non-blocking, so one with nothing to give fails with EAGAIN.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  // Read straight into a buffer of the file's size; it grows only if the
  // file grows meanwhile (or is no regular file). One byte more than the
  // size shows the end without growing.
  if (S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const std::size_t size = S_ISREG(st.st_mode) ? std::size_t(st.st_size) : 0;
  const bool boundedStream = whole && !S_ISREG(st.st_mode);
  if (boundedStream) limit = kMaxWholeStreamBytes + 1;
  // A file larger than the memory can hold (or than a buffer may be, a
  // sparse file of exabytes) is a file that cannot be read (ENOMEM), not an
  // exception out of the caller's command.
  Bytes bytes;
  const auto grow = [&](std::size_t to) {
    try {
      bytes.resize(to);
      return true;
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    ::close(fd);
    return false;
  };
  if (!grow(std::min(std::max<std::size_t>(size < limit ? size + 1 : limit, 1 << 16), limit)))
    return fail(ENOMEM);
  std::size_t used = 0;
  while (used < limit) {
    if (used == bytes.size() && !grow(bytes.size() <= limit / 2 ? bytes.size() * 2 : limit))
      return fail(ENOMEM);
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
  if (boundedStream && used > kMaxWholeStreamBytes) return fail(EFBIG);
  bytes.resize(used);
  if (error != nullptr) *error = 0;
  return bytes;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string &path, int *error) {
  return ReadStart<std::vector<std::uint8_t>>(path, std::numeric_limits<std::size_t>::max(), true,
                                              error);
}

std::optional<HugePageBytes> ReadWholeFileHugePages(const std::string &path, int *error) {
  return ReadStart<HugePageBytes>(path, std::numeric_limits<std::size_t>::max(), true, error);
}

std::optional<std::vector<std::uint8_t>> ReadFileStart(const std::string &path, std::size_t limit,
                                                       int *error) {
  return ReadStart<std::vector<std::uint8_t>>(path, limit, false, error);
}

FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> bytes,
                       mode_t newFileMode) {
  FileReplacement replacement(path, newFileMode);
  replacement.Write(bytes);
  return replacement.Commit();
}

FileResult ReplaceFile(const std::string &path, std::string_view text, mode_t newFileMode) {
  return ReplaceFile(path,
                     std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                     newFileMode);
}

FileReplacement::FileReplacement(const std::string &path, mode_t newFileMode) : path_(path) {
  if (path.empty()) {
    status_ = FileResult{ENOENT, FileStep::kCreate};
    return;
  }
  // An existing file's bits, which the temporary file never exceeds while
  // it is written and takes exactly before it is renamed.
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  const mode_t mode = replacing ? old.st_mode & 0777 : newFileMode & 0777;
  fd_ = CreateTemporary(path, mode, temp_);
  if (fd_ < 0) {
    status_ = FileResult{errno, FileStep::kCreate};
    return;
  }
  if (replacing && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    status_ = FileResult{errno, FileStep::kWrite};
    Abandon();
  }
}

FileReplacement::~FileReplacement() {
  Abandon();
}

void FileReplacement::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

bool FileReplacement::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || !status_) return false;
  if (const int error = WriteAll(fd_, bytes); error != 0) {
    status_ = FileResult{error, FileStep::kWrite};
    Abandon();
    return false;
  }
  written_ += bytes.size();
  // The disk starts on what is written while the rest is still being made;
  // only a hint (the final sync reports any failure), so its answer is not
  // needed.
  constexpr std::uint64_t kFlushStep = std::uint64_t(8) << 20;
  if (written_ - flushedTo_ >= kFlushStep) {
    ::sync_file_range(fd_, off64_t(flushedTo_), off64_t(written_ - flushedTo_),
                      SYNC_FILE_RANGE_WRITE);
    flushedTo_ = written_;
  }
  return true;
}

FileResult FileReplacement::Commit() {
  if (fd_ < 0) return status_;
  int error = ::fsync(fd_) != 0 ? errno : 0;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp_.c_str());
    status_ = FileResult{error, FileStep::kFinish};
    return status_;
  }
  // The rename itself reaches the disk with the folder.
  SyncFolder(FolderOf(path_));
  return status_;
}

} // namespace platform::io
