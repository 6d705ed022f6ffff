// The per-user registration file: the keys and values that in-process
// servers write when they register (class identifiers, library paths,
// ProgIDs, type libraries), read when an object is created by class.
//
// Location: the file that the environment variable HYDROSUITE_COM_REGISTRY
// names; otherwise "hydrosuite/com-registry.reg" under $XDG_CONFIG_HOME, or
// under $HOME/.config when that is unset.
//
// Format (UTF-8 text, one item per line; blank lines and lines starting
// with ';' or '#' are ignored):
//   [CLSID\{2E7C1A0B-0C4D-4F5E-8A9B-1C2D3E4F5A6B}\InprocServer32]
//   @="/opt/hydrosuite/lib/libplotra.so"
//   "ThreadingModel"="Apartment"
// A line in brackets opens a key (its path separated by backslashes); the
// lines after it are its values: @ for the key's default value, a quoted
// name otherwise, then '=' and the quoted value. Inside quotes a backslash
// escapes '\' and '"'. Key paths and value names compare without regard to
// ASCII case, as registry keys do. Control characters are not allowed
// anywhere. A key may have no values. A later value of the same name
// replaces an earlier one.
//
// A file that breaks these rules is refused as a whole (with the line
// number), never half read: it is not ours to guess at.
#pragma once

#include "platform/com/hresult.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::com {

inline constexpr const char *kRegistrationFileVariable = "HYDROSUITE_COM_REGISTRY";

// The registration file's path as described above; empty when neither the
// variable nor a home folder is known.
std::filesystem::path RegistrationFilePath();

// The keys and values of a registration file, in memory.
class RegistryTree {
public:
  // The tree of a file's text; nothing (and a message naming the line in
  // `error`) when the text breaks the format.
  static std::optional<RegistryTree> Parse(std::string_view text, std::string *error = nullptr);
  // The file text; Parse(Serialize()) gives the same tree.
  std::string Serialize() const;

  // Key paths are "A\B\C"; the empty value name is the default value (@).
  bool HasKey(std::string_view key) const;
  const std::string *Value(std::string_view key, std::string_view name = {}) const;
  // The names of the keys directly below `key`.
  std::vector<std::string> Subkeys(std::string_view key) const;
  bool Empty() const noexcept { return keys_.empty(); }

  // Creates the key if needed and sets the value. Throws
  // std::invalid_argument for an empty key component or a control
  // character in the key, the name or the value.
  void SetValue(std::string_view key, std::string_view name, std::string_view value);
  void CreateKey(std::string_view key);
  // Removes the key, its values and every key below it; false when there
  // was none.
  bool RemoveTree(std::string_view key);

private:
  struct Key {
    std::string path;
    std::vector<std::pair<std::string, std::string>> values;
  };
  Key &KeyFor(std::string_view key);

  std::map<std::string, Key> keys_; // by lower-case path
};

// Reads a registration file. A missing file is an empty tree. Unreadable,
// not a regular file, too large (over 8 MiB) or malformed: nothing, with the
// reason in `error`.
std::optional<RegistryTree> ReadRegistrationFile(const std::filesystem::path &path,
                                                 std::string *error = nullptr);

// Changes a registration file under an exclusive lock (a ".lock" file beside
// it), so that two servers registering at once do not lose each other's
// keys: reads it (a missing file is empty), applies `change`, and writes the
// result whole through platform::io::ReplaceFile (a temporary file in the
// same folder, synced and renamed over the old one, whose permissions it
// keeps; a new file is made 0600). The folder is created (mode 0700) when
// missing.
// Results: REGDB_E_READREGDB when the file cannot be read or is malformed
// (it is then left alone), REGDB_E_WRITEREGDB when it cannot be written,
// the failure `change` returns (nothing is written then), S_OK.
HRESULT UpdateRegistrationFile(const std::filesystem::path &path,
                               const std::function<HRESULT(RegistryTree &)> &change,
                               std::string *error = nullptr);

} // namespace platform::com
