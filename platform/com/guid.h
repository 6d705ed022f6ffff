// GUIDs: the identifiers of classes (CLSID), interfaces (IID) and type
// libraries, and their registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID &, const GUID &) = default;
  friend constexpr auto operator<=>(const GUID &, const GUID &) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID &;
using REFIID = const IID &;
using REFCLSID = const CLSID &;
using LPCLSID = CLSID *;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
  return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) {
  return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
  return a == b;
}

namespace platform::com {

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The GUID of a text of exactly 38 characters with braces; nothing for any
// other text.
template <class Char>
constexpr std::optional<GUID> ParseBracedGuid(std::basic_string_view<Char> s) {
  if (s.size() != 38 || s.front() != Char('{') || s.back() != Char('}')) return std::nullopt;
  // Offsets of the 32 hexadecimal digits after the opening brace.
  constexpr int kDashes[] = {9, 14, 19, 24};
  for (int d : kDashes)
    if (s[std::size_t(d)] != Char('-')) return std::nullopt;
  std::uint8_t bytes[16] = {};
  std::size_t pos = 1;
  for (int i = 0; i < 16; ++i) {
    if (s[pos] == Char('-')) ++pos;
    const auto hi = s[pos], lo = s[pos + 1];
    if (hi > Char(0x7F) || lo > Char(0x7F)) return std::nullopt;
    const int h = HexDigit(char(hi)), l = HexDigit(char(lo));
    if (h < 0 || l < 0) return std::nullopt;
    bytes[i] = std::uint8_t(h * 16 + l);
    pos += 2;
  }
  GUID g{};
  g.Data1 = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
  g.Data2 = WORD(bytes[4] << 8 | bytes[5]);
  g.Data3 = WORD(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i)
    g.Data4[i] = bytes[8 + i];
  return g;
}
} // namespace detail

// A GUID written in its registry form, for constants:
//   inline constexpr CLSID CLSID_Thing = ParseGuid("{...}");
// A malformed text fails at compile time when used in a constant expression
// and throws std::invalid_argument otherwise.
constexpr GUID ParseGuid(std::string_view text) {
  const auto g = detail::ParseBracedGuid(text);
  if (!g) throw std::invalid_argument("malformed GUID text");
  return *g;
}

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidToString(REFGUID guid);
std::u16string GuidToU16String(REFGUID guid);

// Reads the registry form (braces required, hexadecimal digits in either
// case). Nothing for any other text.
std::optional<GUID> GuidFromString(std::string_view text);
std::optional<GUID> GuidFromString(std::u16string_view text);

} // namespace platform::com

// Writes the registry form with its terminating NUL into `buffer` of `size`
// characters; the number of characters written including the NUL (39), or
// 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);

// The registry form in a new text that the caller frees with CoTaskMemFree.
// E_POINTER for a null result pointer, E_OUTOFMEMORY.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR *result);
HRESULT StringFromIID(REFIID iid, LPOLESTR *result);

// Reads the registry form (braces required). E_INVALIDARG for any other
// text, E_POINTER for null pointers.
HRESULT IIDFromString(LPCOLESTR text, IID *result);
