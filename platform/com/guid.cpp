/*
 * Converts GUIDs to and from their braced text form. GuidToString does the formatting, and the
 * wide string, caller's buffer and allocated variants are layered on it; parsing is left to
 * detail::ParseBracedGuid.
 */
#include "platform/com/guid.h"

#include "platform/com/task_memory.h"

#include <cstring>

namespace platform::com {

std::string GuidToString(REFGUID g) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(38);
  const auto put = [&](std::uint64_t value, int digits) {
    // Starts at the highest digit and keeps leading zeros: 0x1F with 4 digits shifts by 12, 8, 4
    // and 0 and gives 001F.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
      s += kHex[(value >> shift) & 0xF];
  };
  s += '{';
  put(g.Data1, 8);
  s += '-';
  put(g.Data2, 4);
  s += '-';
  put(g.Data3, 4);
  s += '-';
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  s += '-';
  for (int i = 2; i < 8; ++i)
    put(g.Data4[i], 2);
  s += '}';
  return s;
}

std::u16string GuidToU16String(REFGUID guid) {
  const std::string s = GuidToString(guid);
  return std::u16string(s.begin(), s.end());
}

std::optional<GUID> GuidFromString(std::string_view text) {
  return detail::ParseBracedGuid(text);
}

std::optional<GUID> GuidFromString(std::u16string_view text) {
  return detail::ParseBracedGuid(text);
}

} // namespace platform::com

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  // 39 is the 38 characters plus the terminator; a smaller buffer is left untouched.
  if (buffer == nullptr || size < 39) return 0;
  const std::u16string s = platform::com::GuidToU16String(guid);
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
  return 39;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR *result) {
  if (result == nullptr) return E_POINTER;
  *result = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  // On success the caller owns the block and frees it with CoTaskMemFree.
  if (*result == nullptr) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *result, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR *result) {
  return StringFromCLSID(iid, result);
}

HRESULT IIDFromString(LPCOLESTR text, IID *result) {
  if (text == nullptr || result == nullptr) return E_POINTER;
  const auto g = platform::com::GuidFromString(std::u16string_view(text));
  // Text that doesn't parse leaves *result unchanged.
  if (!g) return E_INVALIDARG;
  *result = *g;
  return S_OK;
}
