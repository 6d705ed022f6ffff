/*
 * Appends to logs, reads text files within limits on the number and length of lines, and converts
 * or joins line ends. ReadTextFile does the reading and all the checks; ReadTextLines calls it
 * first and copies lines out only when it succeeds, so a refused file costs no strings.
 */
#include "sovrana/core/text_files.h"

#include "platform/io/log_syncer.h"
#include "platform/io/whole_file.h"

#include <algorithm>
#include <string>

namespace sovrana {

bool AppendToLog(const std::filesystem::path &path, std::string_view text) {
  return static_cast<bool>(platform::io::AppendLogText(path.string(), text));
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The input is examined, not the output, so a pair already present stays as it is and
    // converting a text twice adds nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::optional<TextFile> ReadTextFile(const std::filesystem::path &path, TextFileRefusal *why,
                                     std::size_t maxLines, std::size_t maxLineLength) {
  // `why` is written only on a refusal; after a success it still holds whatever the caller had in
  // it.
  const auto refuse = [&](TextFileRefusal reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  auto bytes = platform::io::ReadWholeFileHugePages(path.string());
  if (!bytes) return refuse(TextFileRefusal::kUnreadable);
  TextFile file{std::move(*bytes)};
  const std::string_view content = file.text();
  const std::size_t breaks =
      static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
  // Text after the last line feed counts as a line: "a\nb" and "a\nb\n" both give 2, and an empty
  // file gives 0.
  file.lines = breaks + (!content.empty() && content.back() != '\n' ? 1 : 0);
  if (file.lines > maxLines) return refuse(TextFileRefusal::kTooManyLines);
  bool tooLong = false;
  // A line of exactly maxLineLength bytes still passes.
  platform::text::ForEachFileLine(
      content, [&](std::string_view line) { tooLong |= line.size() > maxLineLength; });
  if (tooLong) return refuse(TextFileRefusal::kLineTooLong);
  return file;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path &path,
                                                      TextFileRefusal *why, std::size_t maxLines,
                                                      std::size_t maxLineLength) {
  const auto file = ReadTextFile(path, why, maxLines, maxLineLength);
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(file->lines);
  // The views point into the file's bytes, which are released on return, so each line is copied.
  platform::text::ForEachFileLine(file->text(),
                                  [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// The last line is ended too; an empty list gives an empty text.
std::string JoinCrLf(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

} // namespace sovrana
