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
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path &path,
                                                      TextFileRefusal *why, std::size_t maxLines,
                                                      std::size_t maxLineLength) {
  const auto refuse = [&](TextFileRefusal reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  const auto bytes = platform::io::ReadWholeFilePopulated(path.string());
  if (!bytes) return refuse(TextFileRefusal::kUnreadable);
  const std::string_view content(reinterpret_cast<const char *>(bytes->data()), bytes->size());
  const std::size_t breaks =
      static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
  const std::size_t count = breaks + (!content.empty() && content.back() != '\n' ? 1 : 0);
  if (count > maxLines) return refuse(TextFileRefusal::kTooManyLines);
  std::vector<std::string> lines;
  lines.reserve(count);
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > maxLineLength) return refuse(TextFileRefusal::kLineTooLong);
    lines.emplace_back(line);
    pos = next;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

} // namespace sovrana
