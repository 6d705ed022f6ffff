// Reading and writing whole files.
//
// ReplaceFile is the one way the suite writes a file whole (drawings,
// exports, grids, datum files, reports, settings, registrations): the bytes
// go to a new temporary file in the target's own folder, every write is
// checked, the file is flushed to the disk (fsync) and only then renamed
// over the target. On any failure the temporary file is removed and the old
// file stays exactly as it was: a full disk, a folder without write
// permission or a crash in the middle never costs the operator the previous
// version. The new file keeps the old one's permission bits; a file that did
// not exist is made with `newFileMode` less the umask, as open() makes any
// new file (0666 by default; 0600 for a file only its owner may read). The
// temporary file is never more open than that while it is written.
// Appending logs do not use it.
//
// FileReplacement is the same replacement written piece by piece, for a
// file too large to be put together in memory first; a large file has its
// writing to the disk started while later pieces are still being made, so
// the final sync waits only for the last of them.
//
// All of it is plain POSIX, safe to call from any thread (the umask is never
// changed, not even for a moment), and reports the errno value that stopped
// it.
#pragma once

#include "platform/io/huge_pages.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

// The step of a replacement that failed.
enum class FileStep {
  kNone,   // nothing failed
  kCreate, // no temporary file could be made beside the target
  kWrite,  // the bytes could not all be written (a full disk)
  kFinish, // the file could not be synced, closed or renamed over the target
};

// What a file operation came to: 0, or the errno value that stopped it (and
// for ReplaceFile, the step where it stopped).
struct FileResult {
  int error = 0;
  FileStep step = FileStep::kNone;
  explicit operator bool() const { return error == 0; }
  // The system's text for the error ("No space left on device"); empty on
  // success.
  std::string Describe() const;
};

// Every byte of a file (any size the memory holds; a file that grows while
// it is read is read to its end). None when it cannot be opened or read;
// `error` then holds the errno value (ENOMEM for a file larger than the
// memory can hold).
//
// A regular file is read to its end. A stream (a device such as /dev/zero,
// a pipe) has no size to trust: read whole, it fails with EFBIG ("File too
// large") once it passes kMaxWholeStreamBytes, so a path that never ends
// costs a bounded time and memory.
inline constexpr std::size_t kMaxWholeStreamBytes = std::size_t(256) << 20;
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string &path,
                                                       int *error = nullptr);
// The same into a buffer on huge pages (see huge_pages.h): for a file of
// tens of megabytes read to be parsed whole, where a fresh 4 KiB page at a
// time would cost more than the reading.
using HugePageBytes = std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>>;
std::optional<HugePageBytes> ReadWholeFileHugePages(const std::string &path, int *error = nullptr);
// The same, read no further than the first `limit` bytes (all of a shorter
// file): a device or a pipe that never ends costs no more than that. A
// folder fails with EISDIR.
std::optional<std::vector<std::uint8_t>> ReadFileStart(const std::string &path, std::size_t limit,
                                                       int *error = nullptr);

// Writes `bytes` as the new content of `path` through a temporary file in
// the same folder (see above).
FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> bytes,
                       mode_t newFileMode = 0666);
FileResult ReplaceFile(const std::string &path, std::string_view text, mode_t newFileMode = 0666);

// A replacement of `path` written in pieces. The temporary file is made at
// construction; Commit syncs it and renames it over the target. Until then
// the target stays as it was, and a replacement dropped without a Commit,
// or one whose write failed, removes its temporary file.
class FileReplacement {
public:
  explicit FileReplacement(const std::string &path, mode_t newFileMode = 0666);
  ~FileReplacement();
  FileReplacement(const FileReplacement &) = delete;
  FileReplacement &operator=(const FileReplacement &) = delete;

  // The first failure so far (none while every step succeeded).
  const FileResult &Status() const { return status_; }
  // Appends the bytes; false, changing nothing more, once anything failed.
  bool Write(std::span<const std::uint8_t> bytes);
  // Syncs, closes and renames the file over the target, then syncs the
  // folder; answers the first failure of the whole replacement. Only the
  // first call does anything.
  FileResult Commit();

private:
  void Abandon();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  FileResult status_;
  std::uint64_t written_ = 0;
  std::uint64_t flushedTo_ = 0; // writing to the disk started up to here
};

} // namespace platform::io
