#include "platform/profile/profile_file.h"

#include "platform/io/whole_file.h"
#include "platform/text/number_format.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <unordered_map>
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
// never ends is cut off by the whole-file reader's bound). A large one is
// read into huge pages: a file read anew for every key must cost little.
using Bytes = platform::io::HugePageBytes;
std::optional<Bytes> readWholeFile(const std::filesystem::path &path) {
  return platform::io::ReadWholeFileHugePages(path.string());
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

// New lines follow the file's own line ends; a new file gets CR LF. Only
// the first line decides, and writes never change how it ends (they only
// end it when it is the file's last), so every write of a batch uses the
// same line end.
std::string_view lineEndOf(std::string_view content) {
  if (content.empty()) return "\r\n";
  const Line first = lineAt(content, 0);
  return first.end < content.size() && content[first.end] == '\n' ? "\n" : "\r\n";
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
  const std::string_view eol = lineEndOf(content);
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
  endLastLine(out, eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(keyText).append(eol);
  return out;
}

namespace {

// The lower-case form of a trimmed name, into `out` (reused between lines).
void lowerInto(std::string_view name, std::string &out) {
  out.resize(name.size());
  for (std::size_t i = 0; i < name.size(); ++i)
    out[i] = lower(name[i]);
}

std::string lowered(std::string_view name) {
  std::string out;
  lowerInto(trim(name), out);
  return out;
}

// A key written by a batch: the last of its writes gives the line's text,
// the first its place.
struct BatchKey {
  const ProfileWrite *last = nullptr;
  std::optional<Line> line; // the key's line in the file, when present
};

// A section written by a batch, with its keys in the order of their first
// writes.
struct BatchSection {
  std::string_view name; // as its first write gives it
  std::vector<BatchKey> keys;
  std::unordered_map<std::string, std::size_t> keyIndex; // lower-case key name
  std::size_t longestKey = 0;                            // trimmed
  std::optional<Line> header; // its first header in the file, when present
  Line lastContent{};         // its last non-blank line
};

void appendKeyLine(std::string &out, const ProfileWrite &w, std::string_view eol) {
  out.append(w.key).append("=").append(w.value).append(eol);
}

// The writes applied in one walk over the text and one copy of it, for
// writes whose key lines cannot be read as section headers (that would
// change the sections the following writes find).
std::string withProfileValuesInOneWalk(std::string_view content,
                                       std::span<const ProfileWrite> writes) {
  std::vector<BatchSection> sections;
  std::unordered_map<std::string, std::size_t> sectionIndex;
  std::size_t extra = 0;
  for (const ProfileWrite &w : writes) {
    const auto [s, newSection] = sectionIndex.try_emplace(lowered(w.section), sections.size());
    if (newSection) sections.emplace_back().name = w.section;
    BatchSection &section = sections[s->second];
    const auto [k, newKey] = section.keyIndex.try_emplace(lowered(w.key), section.keys.size());
    if (newKey) section.keys.emplace_back();
    section.keys[k->second].last = &w;
    section.longestKey = std::max(section.longestKey, k->first.size());
    extra += w.section.size() + w.key.size() + w.value.size() + 8;
  }

  // The walk: each section's first header, its keys' lines and its last
  // non-blank line, as the single write finds them.
  std::string name;
  std::size_t sectionsLeft = sections.size();
  BatchSection *open = nullptr;
  for (std::size_t pos = 0; pos < content.size() && (sectionsLeft > 0 || open);) {
    const Line line = lineAt(content, pos);
    pos = line.next;
    const std::string_view text = textOf(content, line);
    std::string_view header;
    if (sectionName(text, header)) {
      open = nullptr;
      lowerInto(trim(header), name);
      const auto s = sectionIndex.find(name);
      if (s != sectionIndex.end() && !sections[s->second].header) {
        open = &sections[s->second];
        open->header = line;
        open->lastContent = line;
        --sectionsLeft;
      }
      continue;
    }
    if (!open) continue;
    if (!trim(text).empty()) open->lastContent = line;
    std::string_view k, v;
    if (!keyLine(text, k, v) || k.size() > open->longestKey) continue;
    lowerInto(k, name);
    const auto key = open->keyIndex.find(name);
    if (key != open->keyIndex.end() && !open->keys[key->second].line)
      open->keys[key->second].line = line;
  }

  // The edits in the order of the text: a key's line replaced, or the
  // missing keys of a section added after its last non-blank line.
  struct Edit {
    std::size_t begin, end;
    const BatchSection *section; // keys added, or the key of `key` replaced
    const BatchKey *key;
  };
  std::vector<Edit> edits;
  for (const BatchSection &section : sections) {
    if (!section.header) continue;
    bool adds = false;
    for (const BatchKey &key : section.keys) {
      if (key.line)
        edits.push_back({key.line->begin, key.line->end, &section, &key});
      else
        adds = true;
    }
    if (adds)
      edits.push_back({section.lastContent.next, section.lastContent.next, &section, nullptr});
  }
  std::sort(edits.begin(), edits.end(),
            [](const Edit &a, const Edit &b) { return a.begin < b.begin; });

  const std::string_view eol = lineEndOf(content);
  std::string out;
  out.reserve(content.size() + extra);
  std::size_t copied = 0;
  for (const Edit &edit : edits) {
    out.append(content.substr(copied, edit.begin - copied));
    copied = edit.end;
    if (edit.key) {
      out.append(edit.key->last->key).append("=").append(edit.key->last->value);
      continue;
    }
    if (edit.begin == content.size()) endLastLine(out, eol);
    for (const BatchKey &key : edit.section->keys)
      if (!key.line) appendKeyLine(out, *key.last, eol);
  }
  out.append(content.substr(copied));

  // Sections the file lacks, at its end in the order of their first writes.
  for (const BatchSection &section : sections) {
    if (section.header) continue;
    endLastLine(out, eol);
    out.append("[").append(section.name).append("]").append(eol);
    for (const BatchKey &key : section.keys)
      appendKeyLine(out, *key.last, eol);
  }
  return out;
}

} // namespace

std::string withProfileValues(std::string_view content, std::span<const ProfileWrite> writes) {
  // A key whose line reads as a section header ("[x") splits the batch: it
  // is written alone, between one walk for the writes before it and one for
  // those after it.
  std::string out;
  bool written = false; // whether `out` holds the text yet
  while (!writes.empty()) {
    const std::string_view text = written ? std::string_view(out) : content;
    std::size_t n = 0;
    while (n < writes.size() && !trim(writes[n].key).starts_with('['))
      ++n;
    const ProfileWrite &w = writes.front();
    out = n > 0 ? withProfileValuesInOneWalk(text, writes.first(n))
                : withProfileValue(text, w.section, w.key, w.value);
    writes = writes.subspan(std::max<std::size_t>(n, 1));
    written = true;
  }
  if (!written) return std::string(content);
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

ProfileReading::ProfileReading(const ProfileFile &file, std::span<const ProfileKey> keys)
    : values_(file.readStrings(keys)) {
  sections_.reserve(keys.size());
  keys_.reserve(keys.size());
  for (const ProfileKey &k : keys) {
    sections_.emplace_back(k.section);
    keys_.emplace_back(k.key);
  }
}

const std::optional<std::string> &ProfileReading::valueOf(std::string_view section,
                                                          std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (sameName(sections_[i], section) && sameName(keys_[i], key)) return values_[i];
  throw std::logic_error("settings key [" + std::string(section) + "] " + std::string(key) +
                         " was not read");
}

std::string ProfileReading::readString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const {
  const std::optional<std::string> &value = valueOf(section, key);
  return value ? *value : std::string(trim(fallback));
}

std::int64_t ProfileReading::readInteger(std::string_view section, std::string_view key,
                                         std::int64_t fallback) const {
  const std::optional<std::string> &value = valueOf(section, key);
  return value ? platform::text::parseInteger(*value).value_or(fallback) : fallback;
}

bool ProfileReading::hasKey(std::string_view section, std::string_view key) const {
  return valueOf(section, key).has_value();
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const ProfileWrite write[] = {{section, key, value}};
  return writeStrings(write);
}

bool ProfileFile::writeStrings(std::span<const ProfileWrite> writes) {
  int error = 0;
  const std::optional<Bytes> bytes = platform::io::ReadWholeFileHugePages(path_.string(), &error);
  if (!bytes && error != ENOENT) return false; // an unreadable file is not replaced
  std::vector<ProfileWrite> accepted;
  accepted.reserve(writes.size());
  for (const ProfileWrite &w : writes)
    if (!holdsLineBreak(w.section) && !holdsLineBreak(w.key) && !holdsLineBreak(w.value) &&
        w.section.find(']') == std::string_view::npos && w.key.find('=') == std::string_view::npos)
      accepted.push_back(w);
  const bool all = accepted.size() == writes.size();
  if (accepted.empty()) return all; // nothing to write: the file is not touched
  const std::string content =
      withProfileValues(bytes ? textOf(*bytes) : std::string_view(), accepted);
  return bool(platform::io::ReplaceFile(path_.string(), content)) && all;
}

bool ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
  return writeString(section, key, std::to_string(value));
}

} // namespace platform::profile
