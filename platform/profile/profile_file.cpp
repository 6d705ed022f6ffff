#include "platform/profile/profile_file.h"

#include "platform/io/whole_file.h"
#include "platform/text/number_format.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace platform::profile {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// One line of the file, without its line break.
struct Line {
  std::size_t begin; // offset of the line in the content
  std::size_t end;   // offset after the line's text (before CR LF / LF)
  std::size_t next;  // offset of the following line
};

std::vector<Line> splitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t nl = content.find('\n', pos);
    std::size_t next = nl == std::string_view::npos ? content.size() : nl + 1;
    std::size_t end = nl == std::string_view::npos ? content.size() : nl;
    if (end > pos && content[end - 1] == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

// A section header "[name]": the trimmed name, or nullopt for other lines.
bool sectionName(std::string_view line, std::string_view &name) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return false;
  std::size_t close = line.find(']');
  name = close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1);
  return true;
}

bool keyLine(std::string_view line, std::string_view &key, std::string_view &value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  return true;
}

// Where a key of a section lies: the index of the section's header line (or
// -1), the index of the key's line (or -1) and of the section's last
// non-blank line.
struct Location {
  long section = -1;
  long key = -1;
  long lastContent = -1;
};

Location locate(std::string_view content, const std::vector<Line> &lines, std::string_view section,
                std::string_view key) {
  Location where;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view text = content.substr(lines[i].begin, lines[i].end - lines[i].begin);
    std::string_view name;
    if (sectionName(text, name)) {
      if (inside) break; // the first matching section is the only one looked at
      if (sameName(name, section)) {
        inside = true;
        where.section = static_cast<long>(i);
        where.lastContent = static_cast<long>(i);
      }
      continue;
    }
    if (!inside) continue;
    if (!trim(text).empty()) where.lastContent = static_cast<long>(i);
    std::string_view k, v;
    if (where.key < 0 && keyLine(text, k, v) && sameName(k, key)) where.key = static_cast<long>(i);
  }
  return where;
}

bool readWholeFile(const std::filesystem::path &path, std::string &content) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                        &std::fclose);
  if (!file) return false;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    content.append(buffer, n);
  return !std::ferror(file.get());
}

// Ends the text's last line when it has no line break; a bare CR at the end
// becomes CR LF rather than a CR inside the line.
void endLastLine(std::string &text, std::string_view eol) {
  if (text.empty() || text.back() == '\n') return;
  if (text.back() == '\r')
    text.push_back('\n');
  else
    text.append(eol);
}

bool holdsLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

bool findProfileValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string &value) {
  std::vector<Line> lines = splitLines(content);
  Location where = locate(content, lines, section, key);
  if (where.key < 0) return false;
  const Line &line = lines[static_cast<std::size_t>(where.key)];
  std::string_view k, v;
  keyLine(content.substr(line.begin, line.end - line.begin), k, v);
  value.assign(v);
  return true;
}

std::string withProfileValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value) {
  std::vector<Line> lines = splitLines(content);
  // New lines follow the file's own line ends; a new file gets CR LF.
  std::string_view eol = "\r\n";
  if (!lines.empty() && lines[0].end < content.size() && content[lines[0].end] == '\n') eol = "\n";
  std::string keyText = std::string(key) + "=" + std::string(value);
  Location where = locate(content, lines, section, key);

  std::string out;
  if (where.key >= 0) {
    const Line &line = lines[static_cast<std::size_t>(where.key)];
    out.append(content.substr(0, line.begin));
    out.append(keyText);
    out.append(content.substr(line.end));
    return out;
  }
  if (where.section >= 0) {
    const Line &after = lines[static_cast<std::size_t>(where.lastContent)];
    out.append(content.substr(0, after.next));
    if (after.next == content.size()) endLastLine(out, eol);
    out.append(keyText).append(eol);
    out.append(content.substr(after.next));
    return out;
  }
  out.append(content);
  if (!out.empty() && out.back() != '\n') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(keyText).append(eol);
  return out;
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
  std::string content;
  std::string value;
  if (readWholeFile(path_, content) && findProfileValue(content, section, key, value)) return value;
  return std::string(trim(fallback));
}

std::int64_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                      std::int64_t fallback) const {
  std::string content;
  std::string value;
  if (!readWholeFile(path_, content) || !findProfileValue(content, section, key, value))
    return fallback;
  return platform::text::parseInteger(value).value_or(fallback);
}

bool ProfileFile::hasKey(std::string_view section, std::string_view key) const {
  std::string content;
  std::string value;
  return readWholeFile(path_, content) && findProfileValue(content, section, key, value);
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
  if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
    return false;
  std::string content;
  std::error_code ec;
  if (std::filesystem::exists(path_, ec) && !readWholeFile(path_, content)) return false;
  return bool(
      platform::io::ReplaceFile(path_.string(), withProfileValue(content, section, key, value)));
}

bool ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
  return writeString(section, key, std::to_string(value));
}

} // namespace platform::profile
