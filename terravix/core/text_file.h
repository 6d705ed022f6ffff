// Whole-file reading and writing for the program's text files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace terravix {

// The bytes of the file; FileError when it cannot be read.
std::string readTextFile(const std::filesystem::path &path);

// Creates or replaces the file atomically (platform/io ReplaceFile): on any
// failure the old file stays as it was; FileError when it cannot be written.
void writeTextFile(const std::filesystem::path &path, std::string_view content);

// The lines of a text, whatever their length, without their CR LF or LF ends;
// a final line break adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// The same lines handed to `take` one after the other, without a list of
// them; the number of lines there will be, for a caller that makes room.
void forEachLine(std::string_view text, const std::function<void(std::string_view)> &take);
std::size_t lineCount(std::string_view text);

// The first `limit` of the same lines (all of them when there are fewer);
// the text after them is not looked at.
std::vector<std::string_view> firstLines(std::string_view text, std::size_t limit);

} // namespace terravix
