// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sovrana::testing {

// Owns one directory for its lifetime; copies are deleted because two owners would remove the same
// folder.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp fills in the six X in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "sovrana-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// Binary mode keeps CR LF as stored; a file that cannot be opened gives an empty string.
inline std::string fileBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

} // namespace sovrana::testing
