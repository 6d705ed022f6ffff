/*
 * Holds a small registry in a text file of bracketed key lines and quoted name=value lines. Parse
 * turns the text into a RegistryTree and Serialize turns it back. The tree is ordered by
 * lowercased full path, so a key's descendants are found by prefix from lower_bound.
 * UpdateRegistrationFile holds a lock while it reads, changes and rewrites the file, and
 * ReadRegistrationFile reads without taking that lock. Comments and layout edited into the file by
 * hand are not part of the tree, so the next update drops them.
 */
#include "platform/com/registry_file.h"

#include "platform/io/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <set>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {

namespace {

// 8 MiB, or 8388608 bytes; a text of exactly this size is still accepted.
constexpr std::size_t kMaxFileSize = 8u << 20;

// Changes ASCII letters only, byte for byte, so the result has the same length as the input.
// Subkeys depends on this when it uses offsets from the lowercased path in the original one.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool IsControl(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
  // control characters, which would refuse UTF-8 text.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool HasControl(std::string_view s) {
  for (char c : s)
    if (IsControl(c)) return true;
  return false;
}

// Each part between backslashes must hold at least one character, so a leading, trailing or
// doubled backslash is refused. For "A\B" the first part ends at 1, the second starts at 2 and
// runs to the end.
bool IsValidKeyPath(std::string_view key) {
  if (key.empty() || HasControl(key)) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('\\', start);
    if ((end == std::string_view::npos ? key.size() : end) == start) return false; // empty part
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The counterpart of ReadQuoted: C:\x is written as "C:\\x". Other characters need no escape
// because SetValue refuses control characters.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  // A carriage return is trimmed at the end only, which lets files with CRLF line ends parse.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Reads a quoted text at the start of `s`, advancing past it.
bool ReadQuoted(std::string_view &s, std::string &out, std::string &problem) {
  if (s.empty() || s.front() != '"') {
    problem = "a quoted text was expected";
    return false;
  }
  std::size_t i = 1;
  out.clear();
  while (i < s.size() && s[i] != '"') {
    char c = s[i];
    if (IsControl(c)) {
      problem = "a control character inside quotes";
      return false;
    }
    // The escaped character is taken here and so skips the loop's test for a closing quote: "a\"b"
    // reads as a"b.
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        problem = "a backslash must escape '\\' or '\"'";
        return false;
      }
      c = s[++i];
    }
    out += c;
    ++i;
  }
  if (i >= s.size()) {
    problem = "the closing quote is missing";
    return false;
  }
  // i stands at the closing quote, so the rest of the line after it is left for the caller to
  // parse.
  s.remove_prefix(i + 1);
  return true;
}

// Reads errno, so call it right after the failing system call, before another one can change it.
std::string SystemError(const std::string &what, const std::filesystem::path &path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Creates the missing folders of `folder`, each 0700.
bool CreateFolders(const std::filesystem::path &folder, std::string *error) {
  // A bare file name has no parent folder, and there is nothing to create.
  if (folder.empty()) return true;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    if (error) *error = folder.string() + " is not a folder";
    return false;
  }
  // Parents are made first. The recursion ends at a folder that exists, at an empty path or at the
  // root, which is its own parent.
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !CreateFolders(folder.parent_path(), error))
    return false;
  // EEXIST is no failure: another process may have made the folder since the stat above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = SystemError("cannot create the folder", folder);
    return false;
  }
  return true;
}

} // namespace

// The first usable setting wins, and an empty variable counts as unset. With none usable the path
// is empty, which both the read and the update function report as an error.
std::filesystem::path RegistrationFilePath() {
  if (const char *named = std::getenv(kRegistrationFileVariable); named && *named) return named;
  const std::filesystem::path file = std::filesystem::path("hydrosuite") / "com-registry.reg";
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / file;
  if (const char *home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / file;
  return {};
}

// Finds or creates a key under its lowercased path. The spelling used first is kept in path for
// writing out, so asking for "clsid" after "CLSID" returns the same key unchanged.
RegistryTree::Key &RegistryTree::KeyFor(std::string_view key) {
  if (!IsValidKeyPath(key))
    throw std::invalid_argument("invalid registry key \"" + std::string(key) + "\"");
  auto [it, added] = keys_.try_emplace(Lower(key));
  if (added) it->second.path = std::string(key);
  return it->second;
}

void RegistryTree::CreateKey(std::string_view key) {
  KeyFor(key);
}

void RegistryTree::SetValue(std::string_view key, std::string_view name, std::string_view value) {
  // Checked before KeyFor, so that a refused value does not leave a new empty key behind.
  if (HasControl(name) || HasControl(value))
    throw std::invalid_argument("a control character in a value of \"" + std::string(key) + "\"");
  Key &k = KeyFor(key);
  const std::string lowerName = Lower(name);
  for (auto &[n, v] : k.values)
    if (Lower(n) == lowerName) {
      v = std::string(value);
      return;
    }
  k.values.emplace_back(std::string(name), std::string(value));
}

// With only "CLSID\X\ProgID" stored, "CLSID" and "CLSID\X" exist as well. The backslash at the end
// of the prefix keeps "CLS" from matching.
bool RegistryTree::HasKey(std::string_view key) const {
  const std::string lower = Lower(key);
  if (keys_.contains(lower)) return true;
  // A key that only has keys below it exists too.
  const std::string prefix = lower + "\\";
  const auto it = keys_.lower_bound(prefix);
  return it != keys_.end() && it->first.starts_with(prefix);
}

// Null means that the key itself or the value is missing; a value that is set but empty gives a
// pointer to an empty string. The pointer is into the tree, so use it before changing the tree.
const std::string *RegistryTree::Value(std::string_view key, std::string_view name) const {
  const auto it = keys_.find(Lower(key));
  if (it == keys_.end()) return nullptr;
  const std::string lowerName = Lower(name);
  for (const auto &[n, v] : it->second.values)
    if (Lower(n) == lowerName) return &v;
  return nullptr;
}

// Lists the direct children, including those known only through deeper keys. For "TypeLib\L", the
// keys "TypeLib\L\1.0\FLAGS" and "TypeLib\L\1.0\HELPDIR" both yield "1.0", and the set keeps it
// from being listed twice.
std::vector<std::string> RegistryTree::Subkeys(std::string_view key) const {
  const std::string prefix = Lower(key) + "\\";
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);
       ++it) {
    // For a direct child there is no further backslash and end is npos; the length is then far too
    // large, and substr cuts it at the end of the string.
    const std::size_t end = it->first.find('\\', prefix.size());
    const std::string lowerName = it->first.substr(prefix.size(), end - prefix.size());
    if (seen.insert(lowerName).second)
      names.push_back(it->second.path.substr(prefix.size(), lowerName.size()));
  }
  return names;
}

// Removes the key and all keys below it, and tells whether there were any. The key is erased
// separately because the prefix, ending in a backslash, does not match it.
bool RegistryTree::RemoveTree(std::string_view key) {
  const std::string lower = Lower(key);
  const std::string prefix = lower + "\\";
  bool removed = keys_.erase(lower) > 0;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);) {
    it = keys_.erase(it);
    removed = true;
  }
  return removed;
}

std::optional<RegistryTree> RegistryTree::Parse(std::string_view text, std::string *error) {
  const auto fail = [&](std::size_t line, const std::string &problem) {
    if (error) *error = "line " + std::to_string(line) + ": " + problem;
    return std::nullopt;
  };
  if (text.size() > kMaxFileSize) return fail(0, "the file is too large");
  RegistryTree tree;
  Key *current = nullptr;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    // The last line may lack a newline; the rest is then used up, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A lone "[" fails here, since its last character is not "]", so the line has at least two
      // characters when 2 is taken off below.
      if (line.back() != ']') return fail(lineNumber, "a key line must end with ']'");
      const std::string_view key = line.substr(1, line.size() - 2);
      if (!IsValidKeyPath(key)) return fail(lineNumber, "invalid key path");
      current = &tree.KeyFor(key);
      continue;
    }
    if (line.front() != '@' && line.front() != '"')
      return fail(lineNumber, "neither a key nor a value");
    if (current == nullptr) return fail(lineNumber, "a value before any key");
    std::string name, value, problem;
    // "@" leaves the name empty, which is how the tree stores a key's default value.
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!ReadQuoted(line, name, problem)) {
      return fail(lineNumber, problem);
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '=') return fail(lineNumber, "'=' is missing");
    line = TrimBlanks(line.substr(1));
    if (!ReadQuoted(line, value, problem)) return fail(lineNumber, problem);
    if (!TrimBlanks(line).empty()) return fail(lineNumber, "text after the value");
    tree.SetValue(current->path, name, value);
  }
  return tree;
}

// Keys come out in the order of their lowercased paths and values in the order they were added, so
// an unchanged tree gives the same text again. The heading starts with semicolons, which Parse
// skips.
std::string RegistryTree::Serialize() const {
  std::string out = "; COM registrations of in-process servers: classes, ProgIDs and type\n"
                    "; libraries. Written by the servers' registration entry points.\n";
  for (const auto &[lower, key] : keys_) {
    out += "\n[" + key.path + "]\n";
    for (const auto &[name, value] : key.values)
      out += (name.empty() ? std::string("@") : Quoted(name)) + "=" + Quoted(value) + "\n";
  }
  return out;
}

std::optional<RegistryTree> ReadRegistrationFile(const std::filesystem::path &path,
                                                 std::string *error) {
  if (path.empty()) {
    if (error) *error = "no registration file is known (no home folder)";
    return std::nullopt;
  }
  // Non-blocking, so that a FIFO in its place cannot hang the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file is an empty registry, not an error, so the first registration needs no file
    // in place.
    if (errno == ENOENT) return RegistryTree();
    if (error) *error = SystemError("cannot open", path);
    return std::nullopt;
  }
  std::string text;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    if (error) *error = path.string() + " is not a regular file";
    ok = false;
  } else if (ok && std::uint64_t(st.st_size) > kMaxFileSize) {
    if (error) *error = path.string() + " is too large for a registration file";
    ok = false;
  } else if (ok) {
    char buffer[1 << 14];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (error) *error = SystemError("cannot read", path);
        ok = false;
        break;
      }
      if (n == 0) break;
      text.append(buffer, std::size_t(n));
      // The file can grow after fstat gave its size, so the limit is applied again to what was
      // really read.
      if (text.size() > kMaxFileSize) {
        if (error) *error = path.string() + " is too large for a registration file";
        ok = false;
        break;
      }
    }
  } else if (error) {
    *error = SystemError("cannot examine", path);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  std::string problem;
  auto tree = RegistryTree::Parse(text, &problem);
  if (!tree && error) *error = path.string() + ", " + problem;
  return tree;
}

// The lock is on a separate file next to the registry and covers the read, the change and the
// write, so that two updates cannot both start from the same old content and lose one of the
// changes. The lock file is left in place afterwards.
HRESULT UpdateRegistrationFile(const std::filesystem::path &path,
                               const std::function<HRESULT(RegistryTree &)> &change,
                               std::string *error) {
  if (path.empty()) {
    if (error) *error = "no registration file is known (no home folder)";
    return REGDB_E_WRITEREGDB;
  }
  if (!CreateFolders(path.parent_path(), error)) return REGDB_E_WRITEREGDB;
  const std::filesystem::path lockPath = path.string() + ".lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) {
    if (error) *error = SystemError("cannot open the lock file", lockPath);
    return REGDB_E_WRITEREGDB;
  }
  int locked;
  // Waits until the lock is free and starts over when a signal interrupts the wait.
  while ((locked = ::flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
  }
  HRESULT hr = S_OK;
  if (locked != 0) {
    if (error) *error = SystemError("cannot lock", lockPath);
    hr = REGDB_E_WRITEREGDB;
  }
  if (SUCCEEDED(hr)) {
    std::optional<RegistryTree> tree = ReadRegistrationFile(path, error);
    if (!tree) {
      // A file that cannot be read or parsed stops the update before the callback runs, so its
      // content is not replaced by a tree that lacks it.
      hr = REGDB_E_READREGDB;
    } else {
      try {
        hr = change(*tree);
        // The callback refuses the change by returning a failure: the tree is dropped, the file
        // stays as it was and the caller gets that result.
        if (SUCCEEDED(hr)) {
          // A new file is the user's own configuration: 0600.
          const platform::io::FileResult written =
              platform::io::ReplaceFile(path.string(), tree->Serialize(), 0600);
          if (!written) {
            if (error) *error = "cannot write " + path.string() + ": " + written.Describe();
            hr = REGDB_E_WRITEREGDB;
          }
        }
      } catch (const std::invalid_argument &e) {
        if (error) *error = e.what();
        hr = E_INVALIDARG;
      } catch (const std::bad_alloc &) {
        hr = E_OUTOFMEMORY;
      }
    }
  }
  ::close(lock); // releases the lock
  return hr;
}

} // namespace platform::com
