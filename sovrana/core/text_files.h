// The file operations of Sovrana's core: logs appended, text files read as
// lines. Whole files are written through platform::io::ReplaceFile.
//
// Nothing here throws; every failure is a false or an empty result, so that
// the caller decides what the operator is told.
#pragma once

#include "platform/io/whole_file.h"
#include "platform/text/file_lines.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sovrana {

// Appends `text` to the file (created when missing) and closes it; the
// shared log syncer brings it to the disk within a second. False when the
// file cannot be opened or written.
bool AppendToLog(const std::filesystem::path &path, std::string_view text);

// The text with every line feed that is not already preceded by a carriage
// return turned into CR LF: the line ends of Sovrana's text logs.
std::string WithCrLf(std::string_view text);

// Why ReadTextLines gave no lines.
enum class TextFileRefusal {
  kUnreadable,   // the file cannot be opened or read
  kTooManyLines, // it holds more lines than the caller takes
  kLineTooLong,  // it holds a line longer than the caller takes
};

// Four million lines: far more than any cast of a sound-velocity probe to
// the deepest profile, and few enough that the lines (each a string of its
// own) stay within a few hundred megabytes whatever the file holds.
inline constexpr std::size_t kMaxTextLines = 4'000'000;

// 4096 bytes: far longer than any line a sound-velocity probe writes, and
// short enough that a memo lays the line out at once; one line of tens of
// megabytes would take it minutes and gigabytes.
inline constexpr std::size_t kMaxTextLineLength = 4096;

// A text file read whole into memory on huge pages, and how many lines
// it holds.
struct TextFile {
  platform::io::HugePageBytes bytes;
  std::size_t lines = 0;
  std::string_view text() const {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
  }
};

// The file read whole, its lines left where they lie; std::nullopt when it
// cannot be read, holds more than `maxLines` lines (counted before anything
// else) or a line longer than `maxLineLength` bytes (its end not counted),
// with the reason in `why`.
std::optional<TextFile> ReadTextFile(const std::filesystem::path &path,
                                     TextFileRefusal *why = nullptr,
                                     std::size_t maxLines = kMaxTextLines,
                                     std::size_t maxLineLength = kMaxTextLineLength);

// The same file's lines, each a string of its own.
std::optional<std::vector<std::string>>
ReadTextLines(const std::filesystem::path &path, TextFileRefusal *why = nullptr,
              std::size_t maxLines = kMaxTextLines, std::size_t maxLineLength = kMaxTextLineLength);

// The lines joined, each ended by CR LF: the form of the stage files.
std::string JoinCrLf(const std::vector<std::string> &lines);

} // namespace sovrana
