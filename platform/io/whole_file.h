// Reading and writing whole files.
//
// ReplaceFile is the one way the suite writes a file whole (drawings,
// exports, grids, datum files, reports): the bytes go to a new temporary
// file in the target's own folder, every write is checked, the file is
// flushed to the disk (fsync) and only then renamed over the target. On any
// failure the temporary file is removed and the old file stays exactly as it
// was: a full disk, a folder without write permission or a crash in the
// middle never costs the operator the previous version. The new file keeps
// the old one's permission bits (those of a new file, after the umask, when
// there was none). Appending logs do not use it.
//
// Both functions are plain POSIX, safe to call from any thread, and report
// the errno value that stopped them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

// What a file operation came to: 0, or the errno value that stopped it.
struct FileResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
  // The system's text for the error ("No space left on device"); empty on
  // success.
  std::string Describe() const;
};

// Every byte of a file (any size the memory holds; a file that grows while
// it is read is read to its end). None when it cannot be opened or read;
// `error` then holds the errno value.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string &path,
                                                       int *error = nullptr);

// Writes `bytes` as the new content of `path` through a temporary file in
// the same folder (see above).
FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> bytes);
FileResult ReplaceFile(const std::string &path, std::string_view text);

} // namespace platform::io
