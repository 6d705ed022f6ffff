// Whole-file writes that never leave a half-written file behind: the bytes
// go to a temporary file in the same folder, every write is checked, and
// only a complete, synced file is renamed over the old one. A write that
// fails or is abandoned removes the temporary file and leaves the old file
// (or no file) exactly as it was.
//
// Every export of this folder writes its files through this one class.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plotra {

class ReplacingFile {
public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile &) = delete;
  ReplacingFile &operator=(const ReplacingFile &) = delete;

  // Starts the file `path` (UTF-8, any length). False when no temporary
  // file can be made beside it (no such folder, no right to write there,
  // an empty name) or the path names a folder.
  bool Open(const std::string &path);
  // Appends bytes; false when they could not all be written, and from then
  // on.
  bool Write(std::span<const std::uint8_t> bytes);
  // Syncs the file to disk and puts it in place of the old one, which
  // keeps its permissions. False when any write failed or the file cannot
  // be synced, closed or renamed; the old file is then untouched.
  bool Commit();
  // Gives the file up; the old one stays.
  void Abandon();

private:
  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string temp_;
};

// Writes a whole file at once through a ReplacingFile.
bool ReplaceFileContents(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace plotra
