#include "sovrana/core/text_files.h"

#include "platform/io/log_syncer.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    const std::size_t next = end == std::string::npos ? content.size() : end + 1;
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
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
