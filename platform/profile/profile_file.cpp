#include "platform/profile/profile_file.h"

#include "platform/io/whole_file.h"
#include "platform/text/number_format.h"

#include <cerrno>
#include <optional>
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

// Names already trimmed.
bool sameTrimmedName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool sameName(std::string_view a, std::string_view b) {
  return sameTrimmedName(trim(a), trim(b));
}

// One line of the file, without its line break.
struct Line {
  std::size_t begin; // offset of the line in the content
  std::size_t end;   // offset after the line's text (before CR LF / LF)
  std::size_t next;  // offset of the following line
};

// The line that starts at `pos` (before the content's end). Lines are taken
// one at a time, never listed: a file of millions of empty lines costs no
// memory beyond its text.
Line lineAt(std::string_view content, std::size_t pos) {
  const std::size_t nl = content.find('\n', pos);
  const std::size_t next = nl == std::string_view::npos ? content.size() : nl + 1;
  std::size_t end = nl == std::string_view::npos ? content.size() : nl;
  if (end > pos && content[end - 1] == '\r') --end;
  return {pos, end, next};
}

std::string_view textOf(std::string_view content, const Line &line) {
  return content.substr(line.begin, line.end - line.begin);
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

// Where a key of a section lies: the section's header line, the key's line
// and the section's last non-blank line (each absent when not found). The
// walk ends at the key, or at the header after the first matching section.
struct Location {
  std::optional<Line> section;
  std::optional<Line> key;
  std::optional<Line> lastContent;
};

Location locate(std::string_view content, std::string_view section, std::string_view key) {
  Location where;
  bool inside = false;
  for (std::size_t pos = 0; pos < content.size();) {
    const Line line = lineAt(content, pos);
    pos = line.next;
    const std::string_view text = textOf(content, line);
    std::string_view name;
    if (sectionName(text, name)) {
      if (inside) break; // the first matching section is the only one looked at
      if (sameName(name, section)) {
        inside = true;
        where.section = line;
        where.lastContent = line;
      }
      continue;
    }
    if (!inside) continue;
    if (!trim(text).empty()) where.lastContent = line;
    std::string_view k, v;
    if (keyLine(text, k, v) && sameName(k, key)) {
      where.key = line;
      break;
    }
  }
  return where;
}

// The file's bytes; none when it cannot be opened or read (a stream that
// never ends is cut off by the whole-file reader's bound). Read into pages
// mapped at once: a file read anew for every key must cost little.
using Bytes = platform::io::PopulatedBytes;
std::optional<Bytes> readWholeFile(const std::filesystem::path &path) {
  return platform::io::ReadWholeFilePopulated(path.string());
}

std::string_view textOf(const Bytes &bytes) {
  return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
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

std::vector<std::optional<std::string>> findProfileValues(std::string_view content,
                                                          std::span<const ProfileKey> keys) {
  std::vector<std::optional<std::string>> values(keys.size());
  // The distinct sections asked for, each with the keys asked of it.
  std::vector<std::string_view> sections;
  std::vector<std::vector<std::size_t>> keysOf;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string_view section = trim(keys[i].section);
    std::size_t s = 0;
    while (s < sections.size() && !sameTrimmedName(sections[s], section))
      ++s;
    if (s == sections.size()) {
      sections.push_back(section);
      keysOf.emplace_back();
    }
    keysOf[s].push_back(i);
  }
  // Only the first header of a section counts: once left, it is passed.
  std::vector<bool> passed(sections.size(), false);
  std::size_t sectionsLeft = sections.size();
  std::size_t keysLeft = keys.size();
  constexpr std::size_t kNone = std::size_t(-1);
  std::size_t open = kNone; // the section whose lines are being read
  for (std::size_t pos = 0; pos < content.size() && keysLeft > 0 && sectionsLeft > 0;) {
    const Line line = lineAt(content, pos);
    pos = line.next;
    const std::string_view text = textOf(content, line);
    std::string_view name;
    if (sectionName(text, name)) {
      if (open != kNone) {
        passed[open] = true;
        --sectionsLeft;
        open = kNone;
      }
      name = trim(name);
      for (std::size_t s = 0; s < sections.size(); ++s)
        if (!passed[s] && sameTrimmedName(name, sections[s])) {
          open = s;
          break;
        }
      continue;
    }
    std::string_view k, v;
    if (open == kNone || !keyLine(text, k, v)) continue;
    for (std::size_t i : keysOf[open])
      if (!values[i] && sameName(k, keys[i].key)) {
        values[i].emplace(v);
        --keysLeft;
      }
  }
  return values;
}

bool findProfileValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string &value) {
  const ProfileKey wanted[] = {{section, key}};
  std::optional<std::string> found = std::move(findProfileValues(content, wanted).front());
  if (!found) return false;
  value = std::move(*found);
  return true;
}

std::string withProfileValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value) {
  // New lines follow the file's own line ends; a new file gets CR LF.
  std::string_view eol = "\r\n";
  if (!content.empty()) {
    const Line first = lineAt(content, 0);
    if (first.end < content.size() && content[first.end] == '\n') eol = "\n";
  }
  std::string keyText = std::string(key) + "=" + std::string(value);
  const Location where = locate(content, section, key);

  std::string out;
  if (where.key) {
    out.reserve(content.size() + keyText.size());
    out.append(content.substr(0, where.key->begin));
    out.append(keyText);
    out.append(content.substr(where.key->end));
    return out;
  }
  if (where.section) {
    const Line &after = *where.lastContent;
    out.reserve(content.size() + keyText.size() + 2 * eol.size());
    out.append(content.substr(0, after.next));
    if (after.next == content.size()) endLastLine(out, eol);
    out.append(keyText).append(eol);
    out.append(content.substr(after.next));
    return out;
  }
  out.reserve(content.size() + section.size() + keyText.size() + 3 * eol.size() + 2);
  out.append(content);
  if (!out.empty() && out.back() != '\n') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(keyText).append(eol);
  return out;
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
  std::string value;
  const auto bytes = readWholeFile(path_);
  if (bytes && findProfileValue(textOf(*bytes), section, key, value)) return value;
  return std::string(trim(fallback));
}

std::int64_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                      std::int64_t fallback) const {
  std::string value;
  const auto bytes = readWholeFile(path_);
  if (!bytes || !findProfileValue(textOf(*bytes), section, key, value)) return fallback;
  return platform::text::parseInteger(value).value_or(fallback);
}

bool ProfileFile::hasKey(std::string_view section, std::string_view key) const {
  std::string value;
  const auto bytes = readWholeFile(path_);
  return bytes && findProfileValue(textOf(*bytes), section, key, value);
}

std::vector<std::optional<std::string>>
ProfileFile::readStrings(std::span<const ProfileKey> keys) const {
  const auto bytes = readWholeFile(path_);
  if (!bytes) return std::vector<std::optional<std::string>>(keys.size());
  return findProfileValues(textOf(*bytes), keys);
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const ProfileWrite write[] = {{section, key, value}};
  return writeStrings(write);
}

bool ProfileFile::writeStrings(std::span<const ProfileWrite> writes) {
  int error = 0;
  const std::optional<Bytes> bytes = platform::io::ReadWholeFilePopulated(path_.string(), &error);
  if (!bytes && error != ENOENT) return false; // an unreadable file is not replaced
  std::string content(bytes ? textOf(*bytes) : std::string_view());
  bool all = true;
  std::size_t applied = 0;
  for (const ProfileWrite &w : writes) {
    if (holdsLineBreak(w.section) || holdsLineBreak(w.key) || holdsLineBreak(w.value) ||
        w.section.find(']') != std::string_view::npos ||
        w.key.find('=') != std::string_view::npos) {
      all = false;
      continue;
    }
    content = withProfileValue(content, w.section, w.key, w.value);
    ++applied;
  }
  if (applied == 0) return all; // nothing to write: the file is not touched
  return bool(platform::io::ReplaceFile(path_.string(), content)) && all;
}

bool ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
  return writeString(section, key, std::to_string(value));
}

} // namespace platform::profile
