// Helpers shared by the COM tests: readable VARIANT values and a check of
// equality by type and value.
#pragma once

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace platform::com::testing {

// A variant of the given type holding an integer value.
inline Variant IntegerOf(VARTYPE vt, long long value) {
  // Meant for integer-like types. A VT_R4 would receive the integer's bits in the default branch,
  // not the number.
  Variant v;
  v.vt = vt;
  // Clears all eight bytes first, so those beyond a narrow value are known to be zero.
  v.llVal = 0;
  switch (vt) {
  case VT_I1:
  case VT_UI1:
    // The signed type goes through the unsigned member with the same bits: -1 becomes 0xFF.
    v.bVal = BYTE(value);
    break;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL:
    // A VT_BOOL is stored as given, so true has to be passed as -1, the value of VARIANT_TRUE.
    v.iVal = SHORT(value);
    break;
  case VT_I8:
  case VT_UI8:
    v.llVal = value;
    break;
  default:
    v.lVal = LONG(value);
    break;
  }
  return v;
}

inline Variant Text(std::u16string_view text) {
  return Variant(text);
}

// "VT_I4 42", "VT_BSTR "x"": for failure messages.
inline std::string Describe(const VARIANT &v) {
  Variant text;
  // Remains when the value cannot be turned into text.
  std::string shown = "?";
  if (v.vt == VT_BSTR)
    shown = "\"" + BstrToUtf8(v.bstrVal) + "\"";
  else if (SUCCEEDED(VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR)))
    shown = BstrToUtf8(text.bstrVal);
  return "vt " + std::to_string(v.vt) + " " + shown;
}

// The type has to agree before the value is looked at: a VT_I2 of 5 differs from a VT_I4 of 5.
inline ::testing::AssertionResult SameVariant(const VARIANT &a, const VARIANT &b) {
  bool same = a.vt == b.vt;
  if (same) {
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_BSTR:
      // A null BSTR gives an empty view, so it counts as equal to an empty text.
      same = BstrView(a.bstrVal) == BstrView(b.bstrVal);
      break;
    case VT_R8:
      // NaN never equals itself, so two NaNs are accepted explicitly. VT_R4 below has no such
      // exception.
      same = a.dblVal == b.dblVal || (std::isnan(a.dblVal) && std::isnan(b.dblVal));
      break;
    case VT_R4:
      same = a.fltVal == b.fltVal;
      break;
    case VT_I1:
    case VT_UI1:
      same = a.bVal == b.bVal;
      break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      same = a.iVal == b.iVal;
      break;
    case VT_I8:
    case VT_UI8:
      same = a.llVal == b.llVal;
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      // Objects are equal only when the pointers are the same; no identity query is made.
      same = a.punkVal == b.punkVal;
      break;
    default:
      same = a.lVal == b.lVal;
      break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Describe(a) << " differs from " << Describe(b);
}

inline std::string Hex(HRESULT hr) {
  char buffer[16];
  // Unsigned, so that a failure code shows its top bit: E_FAIL prints as 0x80004005. Ten
  // characters and the NUL fit the buffer.
  std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(hr));
  return buffer;
}

// A new folder, removed with its contents at the end.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hs-com-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, hence the writable string. When it throws, the
    // destructor does not run, and there is no folder to remove.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Folders a test made unreadable are opened again first.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Comes after the top folder has been opened, since a folder without read permission cannot be
    // listed.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  const std::filesystem::path &Path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) an environment variable for a scope.
class ScopedEnvironment {
public:
  ScopedEnvironment(std::string name, const std::optional<std::string> &value)
      : name_(std::move(name)) {
    // Copied into a string before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char *old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnvironment() {
    // A variable that did not exist is removed again, not left empty. Nested scopes must end in
    // reverse order for the restored values to be right.
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

// Replaces existing content. The temporary stream closes at the end of the statement, so a
// following read sees the whole text.
inline void WriteText(const std::filesystem::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path &path) {
  // A file that cannot be opened reads as an empty text, without an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace platform::com::testing
