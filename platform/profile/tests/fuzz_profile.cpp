// Feeds arbitrary file contents to the profile lookup and writer, to the
// lookup of several keys at once, whose answers must be those of a plain
// lookup written here apart from the reader, and to the write of several
// keys at once, whose text must be that of each key written in turn. The input is the file's text,
// then optionally a NUL and writes of its own, one a line as "section<TAB>key<TAB>value".
#include "platform/profile/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::profile::ProfileWrite;

// The writes a settings file accepts: no line breaks, no ']' in a section,
// no '=' in a key.
bool accepted(const ProfileWrite &w) {
  const auto breaks = [](std::string_view s) { return s.find_first_of("\r\n") != s.npos; };
  return !breaks(w.section) && !breaks(w.key) && !breaks(w.value) &&
         w.section.find(']') == w.section.npos && w.key.find('=') == w.key.npos;
}

std::vector<ProfileWrite> writesOf(std::string_view text) {
  std::vector<ProfileWrite> writes;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == text.npos ? std::string_view() : text.substr(nl + 1);
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == line.npos ? line.npos : line.find('\t', tab1 + 1);
    if (tab2 == line.npos) continue;
    const ProfileWrite w{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                         line.substr(tab2 + 1)};
    if (accepted(w)) writes.push_back(w);
  }
  return writes;
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b]))
    ++b;
  while (e > b && blank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

std::string folded(std::string_view name) {
  std::string out(trimmed(name));
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// The lookup done plainly: the text cut into lines (LF or CR LF), the first
// header naming the section (its name up to the first ']', blanks trimmed,
// without case), and in it up to the next header the first line whose text
// before its first '=' names the key; the value is the rest, trimmed.
std::optional<std::string> plainLookup(std::string_view content, std::string_view section,
                                       std::string_view key) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < content.size();) {
    const std::size_t nl = content.find('\n', pos);
    std::string_view line = content.substr(pos, nl == content.npos ? content.npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = nl == content.npos ? content.size() : nl + 1;
  }
  const std::string wantedSection = folded(section), wantedKey = folded(key);
  bool inside = false;
  for (std::string_view line : lines) {
    const std::string_view text = trimmed(line);
    if (!text.empty() && text.front() == '[') {
      if (inside) return std::nullopt;
      inside = folded(text.substr(1, text.find(']') - 1)) == wantedSection;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (inside && eq != line.npos && folded(line.substr(0, eq)) == wantedKey)
      return std::string(trimmed(line.substr(eq + 1)));
  }
  return std::nullopt;
}

void checkBatchIsSequence(std::string_view content, std::span<const ProfileWrite> writes) {
  std::string inTurn(content);
  for (const ProfileWrite &w : writes)
    inTurn = platform::profile::withProfileValue(inTurn, w.section, w.key, w.value);
  if (platform::profile::withProfileValues(content, writes) != inTurn) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view content(reinterpret_cast<const char *>(data), size);
  const std::size_t nul = content.find('\0');
  if (nul != content.npos) {
    checkBatchIsSequence(content.substr(0, nul), writesOf(content.substr(nul + 1)));
    content = content.substr(0, nul);
  }
  std::string value;
  platform::profile::findProfileValue(content, "UTM", "ScaleFactor", value);
  std::string written = platform::profile::withProfileValue(content, "UTM", "ScaleFactor", "1");
  if (!platform::profile::findProfileValue(written, "UTM", "ScaleFactor", value) || value != "1")
    __builtin_trap();

  const platform::profile::ProfileKey keys[] = {
      {"UTM", "ScaleFactor"}, {"utm", "FalseEasting"}, {"A", "k"}, {"a", "x"}, {"B", "k"},
      {" b ", " K "}};
  const auto together = platform::profile::findProfileValues(content, keys);
  for (std::size_t i = 0; i < std::size(keys); ++i)
    if (together[i] != plainLookup(content, keys[i].section, keys[i].key)) __builtin_trap();

  const ProfileWrite fixed[] = {{"UTM", "ScaleFactor", "0.9996"},
                                {"a", "x", ""},
                                {"New", "k", "1"},
                                {"A", " X ", "2"},
                                {"b", "[k", "3"},
                                {"new", "K", "4"},
                                {"B", "k", "5"}};
  checkBatchIsSequence(content, fixed);
  return 0;
}
