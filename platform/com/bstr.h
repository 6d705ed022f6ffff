// BSTR, the text type of automation: a pointer to UTF-16 code units preceded
// by a 32-bit byte count and followed by a NUL code unit. The count, not the
// NUL, gives the length, so a BSTR may hold NULs. A null BSTR is a valid
// empty text everywhere.
//
// Ownership follows the automation rules: a BSTR passed in is the caller's
// and is only read; a BSTR returned through an out-parameter (or stored in a
// VARIANT that is handed over) belongs to the receiver, who frees it with
// SysFreeString. BSTRs live on the task heap (task_memory.h), so one module
// may free what another allocated.
#pragma once

#include "platform/com/types.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR *;
using LPBSTR = BSTR *;

// A new BSTR holding the NUL-terminated text (null: returns null).
BSTR SysAllocString(const OLECHAR *text);

// A new BSTR of `length` code units copied from `text`; with a null `text`
// the code units are zero. Null when memory is short or `length` is too large.
BSTR SysAllocStringLen(const OLECHAR *text, UINT length);

// A new BSTR of `bytes` bytes copied from `data` (zeros when null), followed
// by a NUL code unit. Odd byte counts are kept: SysStringByteLen gives them
// back, SysStringLen rounds down.
BSTR SysAllocStringByteLen(const char *data, UINT bytes);

// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);

// The number of code units (0 for null).
UINT SysStringLen(BSTR text);

// The number of bytes (0 for null).
UINT SysStringByteLen(BSTR text);

namespace platform::com {

// UTF-8 <-> UTF-16. A malformed UTF-8 sequence and an unpaired surrogate
// each become U+FFFD, so every text converts.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The code units of a BSTR, embedded NULs included (empty for null).
std::u16string_view BstrView(BSTR text);

// A new BSTR of a UTF-8 or UTF-16 text; null only when memory is short.
BSTR AllocBstr(std::string_view utf8);
BSTR AllocBstr(std::u16string_view utf16);

// The UTF-8 form of a BSTR (empty for null).
std::string BstrToUtf8(BSTR text);

// Owns one BSTR and frees it. The null state is the empty text. Operations
// that allocate throw std::bad_alloc when memory is short.
class Bstr {
public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text);
  explicit Bstr(const OLECHAR *text)
      : Bstr(text ? std::u16string_view(text) : std::u16string_view()) {}
  static Bstr FromUtf8(std::string_view text);
  // Takes over a BSTR that the caller owned.
  static Bstr Adopt(BSTR text) noexcept;

  Bstr(const Bstr &other);
  Bstr(Bstr &&other) noexcept : text_(other.Detach()) {}
  Bstr &operator=(const Bstr &other);
  Bstr &operator=(Bstr &&other) noexcept;
  ~Bstr() { SysFreeString(text_); }

  // The BSTR, still owned by this holder (to pass as an in-argument).
  BSTR Get() const noexcept { return text_; }
  // Gives the BSTR up to the caller.
  BSTR Detach() noexcept;
  // A new BSTR with the same text for the caller (null stays null).
  BSTR Copy() const;
  // Frees the held text and takes over `text`.
  void Reset(BSTR text = nullptr) noexcept;
  // Frees the held text and returns the address for a BSTR out-parameter.
  BSTR *Receive() noexcept;

  bool IsNull() const noexcept { return text_ == nullptr; }
  UINT Length() const noexcept { return SysStringLen(text_); }
  std::u16string_view View() const noexcept { return BstrView(text_); }
  std::string ToUtf8() const { return BstrToUtf8(text_); }

  // Texts compare by content; null equals the empty text.
  friend bool operator==(const Bstr &a, const Bstr &b) noexcept { return a.View() == b.View(); }
  friend bool operator==(const Bstr &a, std::u16string_view b) noexcept { return a.View() == b; }

private:
  BSTR text_ = nullptr;
};

} // namespace platform::com
