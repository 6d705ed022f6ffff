// A profile (INI) file read and written key by key.
//
// Both programs keep their settings in such a file and rely on the classic
// profile semantics: section and key names compare case-insensitively, blanks
// around names and values are ignored, the first matching section and key
// win, a write updates the key's line in place (or adds the key at the end of
// its section, or the section at the end of the file), and the file is opened
// anew for every access, so that two running programs see each other's
// changes and nothing is cached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// A key asked for in a section.
struct ProfileKey {
  std::string_view section;
  std::string_view key;
};

// A key to be written with its value.
struct ProfileWrite {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

class ProfileFile {
public:
  explicit ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path &path() const { return path_; }

  // The value with its surrounding blanks removed; `fallback` when the file,
  // the section or the key is missing.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;

  // The value read as an integer (decimal, or hexadecimal after "0x"/"$");
  // `fallback` when the key is missing or its value is not an integer.
  std::int64_t readInteger(std::string_view section, std::string_view key,
                           std::int64_t fallback) const;

  // Whether the key is present in the section.
  bool hasKey(std::string_view section, std::string_view key) const;

  // Several keys read at one moment: the file is read once and walked once,
  // and each value is what readString would answer for it then (trimmed),
  // or none where the file, the section or the key is missing. For a load
  // of many keys, which would otherwise read the whole file once per key.
  std::vector<std::optional<std::string>> readStrings(std::span<const ProfileKey> keys) const;

  // Writes "key=value", creating the file, the section or the key when
  // missing. The key is written as given (callers that pad keys with blanks
  // keep their padding). The file is replaced whole and atomically
  // (platform::io::ReplaceFile), so a failed write leaves it as it was.
  // Returns false when the file cannot be written or
  // when a name or the value holds a line break, which would add lines of its
  // own to the file.
  bool writeString(std::string_view section, std::string_view key, std::string_view value);
  bool writeInteger(std::string_view section, std::string_view key, std::int64_t value);

  // Several keys written in one replacement of the file, each as
  // writeString writes it, in their order; the file is read, written and
  // synced once instead of once per key. A write writeString would refuse
  // (a line break in a name or the value, a ']' in the section, an '=' in
  // the key) is left out and the others still land; false is then
  // returned. False too when the file could not be read or replaced, and
  // then none of the writes land: the file is as it was.
  bool writeStrings(std::span<const ProfileWrite> writes);

private:
  std::filesystem::path path_;
};

// The values of a window's or a program's keys read at one moment with
// ProfileFile::readStrings, then answered by name as the single reads of
// ProfileFile answer them then (the same trimming, case rules and
// fallbacks). A load of many keys reads the file once, not once per key.
// Asking for a key that was not read is a programming error: it throws
// std::logic_error rather than answer a fallback that hides it.
class ProfileReading {
public:
  ProfileReading(const ProfileFile &file, std::span<const ProfileKey> keys);

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  std::int64_t readInteger(std::string_view section, std::string_view key,
                           std::int64_t fallback) const;
  bool hasKey(std::string_view section, std::string_view key) const;

private:
  const std::optional<std::string> &valueOf(std::string_view section, std::string_view key) const;

  std::vector<std::string> sections_, keys_; // as asked for
  std::vector<std::optional<std::string>> values_;
};

// The parsing underneath, exposed for tests and fuzzing: looks a key up in
// the text of a profile file. The text is walked line by line once, no
// further than the end of the key's section, with no list of its lines.
bool findProfileValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string &value);

// Several keys looked up in one walk over the text; each answer is what
// findProfileValue gives for that key alone.
std::vector<std::optional<std::string>> findProfileValues(std::string_view content,
                                                          std::span<const ProfileKey> keys);

// The text of a profile file after writing one key into it.
std::string withProfileValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value);

// The text after writing several keys into it, byte for byte what
// withProfileValue gives applied to each in turn, for writes whose names
// and values hold no line break, whose sections hold no ']' and whose keys
// no '='. The text is walked once to find every key's place and copied
// once, so a batch costs one pass over the file whatever its length.
std::string withProfileValues(std::string_view content, std::span<const ProfileWrite> writes);

} // namespace platform::profile
