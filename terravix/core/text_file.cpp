/*
 * Moves whole text files between disk and memory and cuts a text in memory into lines. Reading and
 * writing go through platform::io, and a failure there becomes a FileError that carries the path
 * and the system's reason. The line functions other than lineCount step through lineFrom, so they
 * agree on where a line ends. The views they hand out point into the caller's text, which must
 * outlive them.
 */
#include "terravix/core/text_file.h"

#include "platform/io/whole_file.h"
#include "terravix/core/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace terravix {

namespace {
std::string describe(const char *what, const std::filesystem::path &path, int error) {
  return std::string(what) + " \"" + path.string() + "\". " + std::strerror(error);
}
} // namespace

FileError cannotOpen(const std::filesystem::path &path, int error) {
  return FileError(describe("Cannot open file", path, error));
}

FileError cannotCreate(const std::filesystem::path &path, int error) {
  return FileError(describe("Cannot create file", path, error));
}

// Takes the reason from errno, so it has to be called straight after the failed operation: another
// library call in between may overwrite the value.
FileError cannotOpen(const std::filesystem::path &path) {
  return FileError(describe("Cannot open file", path, errno));
}

FileError cannotCreate(const std::filesystem::path &path) {
  return FileError(describe("Cannot create file", path, errno));
}

std::string readTextFile(const std::filesystem::path &path) {
  int error = 0;
  const auto bytes = platform::io::ReadWholeFile(path.string(), &error);
  if (!bytes) throw cannotOpen(path, error);
  return std::string(bytes->begin(), bytes->end());
}

// Through a temporary file renamed over the old one: a full disk or a crash
// never leaves a half-written grid or datum file in place of the old one.
void writeTextFile(const std::filesystem::path &path, std::string_view content) {
  const platform::io::FileResult written = platform::io::ReplaceFile(path.string(), content);
  if (!written) throw cannotCreate(path, written.error);
}

namespace {
// The line that starts at `pos`, without its CR LF or LF; `pos` moves to the
// next line.
std::string_view lineFrom(std::string_view text, std::size_t &pos) {
  // For "a\r\nb" and pos 0, nl is 2, the line is "a" and pos becomes 3. The next call finds no
  // break, returns "b" and sets pos to 4, the text's size, which ends the callers' loops.
  const std::size_t nl = text.find('\n', pos);
  const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
  std::string_view line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = nl == std::string_view::npos ? text.size() : nl + 1;
  return line;
}
} // namespace

void forEachLine(std::string_view text, const std::function<void(std::string_view)> &take) {
  for (std::size_t pos = 0; pos < text.size();)
    take(lineFrom(text, pos));
}

std::vector<std::string_view> firstLines(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size() && lines.size() < limit;)
    lines.push_back(lineFrom(text, pos));
  return lines;
}

std::size_t lineCount(std::string_view text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // A last line without a break still counts: "a\nb" has one break and two lines, "a\nb\n" two
  // breaks and two lines, an empty text none.
  return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // lineCount agrees with lineFrom, so the list is filled without reallocating.
  lines.reserve(lineCount(text));
  forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

} // namespace terravix
