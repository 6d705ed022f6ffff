/*
 * Allocates and measures length-prefixed UTF-16 strings, converts them to and from UTF-8, and
 * implements the Bstr owner on top. Each allocation ends up in SysAllocStringByteLen, which writes
 * the byte count in front of the text; the length functions read that count back, and
 * SysFreeString steps back over it to find the start of the block. Pointers from anywhere else
 * must therefore not be passed to these functions.
 */
#include "platform/com/bstr.h"

#include "platform/com/task_memory.h"
#include "platform/text/utf8.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// The byte count sits in the four bytes before the first code unit.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Needs a non-null pointer that has the prefix in front of it; SysStringByteLen filters out null
// first.
std::uint32_t StoredByteCount(BSTR text) {
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char *>(text) - kPrefix, kPrefix);
  return bytes;
}

} // namespace

BSTR SysAllocStringByteLen(const char *data, UINT bytes) {
  // Prefix, bytes, and a whole NUL code unit even after an odd count.
  if (bytes > std::numeric_limits<std::uint32_t>::max() - kPrefix - 2 * sizeof(OLECHAR))
    return nullptr;
  // Three data bytes give 4 + 3 + 4 = 11: the first spare zero completes the half-filled code
  // unit, and the next two form the terminator.
  const std::size_t total = kPrefix + std::size_t(bytes) + 2 * sizeof(OLECHAR);
  auto *block = static_cast<char *>(CoTaskMemAlloc(total));
  if (block == nullptr) return nullptr;
  const std::uint32_t count = bytes;
  std::memcpy(block, &count, kPrefix);
  char *text = block + kPrefix;
  if (data != nullptr)
    std::memcpy(text, data, bytes);
  else
    std::memset(text, 0, bytes);
  std::memset(text + bytes, 0, 2 * sizeof(OLECHAR));
  return reinterpret_cast<BSTR>(text);
}

BSTR SysAllocStringLen(const OLECHAR *text, UINT length) {
  // Checked before multiplying, since length * 2 would otherwise wrap around in a UINT and yield a
  // block that is too small.
  if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) return nullptr;
  return SysAllocStringByteLen(reinterpret_cast<const char *>(text),
                               UINT(length * sizeof(OLECHAR)));
}

BSTR SysAllocString(const OLECHAR *text) {
  if (text == nullptr) return nullptr;
  const std::size_t length = std::char_traits<OLECHAR>::length(text);
  if (length > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, UINT(length));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) CoTaskMemFree(reinterpret_cast<char *>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text) {
  return text == nullptr ? 0 : StoredByteCount(text);
}

UINT SysStringLen(BSTR text) {
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace platform::com {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = platform::text::nextCodePoint(text, pos);
    // Surrogate values and anything above U+10FFFF have no valid UTF-16 form of their own.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Reverses the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
      // increment skips the low half just consumed.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    platform::text::appendUtf8(out, c);
  }
  return out;
}

std::u16string_view BstrView(BSTR text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

BSTR AllocBstr(std::u16string_view text) {
  if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text.data(), UINT(text.size()));
}

BSTR AllocBstr(std::string_view utf8) {
  return AllocBstr(Utf8ToUtf16(utf8));
}

std::string BstrToUtf8(BSTR text) {
  return Utf16ToUtf8(BstrView(text));
}

namespace {
// Turns a null result, whether from short memory or an excessive length, into an exception, so a
// Bstr built from a view never silently becomes null.
BSTR AllocOrThrow(std::u16string_view text) {
  BSTR b = AllocBstr(text);
  if (b == nullptr) throw std::bad_alloc();
  return b;
}
} // namespace

Bstr::Bstr(std::u16string_view text) : text_(AllocOrThrow(text)) {}

Bstr Bstr::FromUtf8(std::string_view text) {
  return Bstr(Utf8ToUtf16(text));
}

Bstr Bstr::Adopt(BSTR text) noexcept {
  Bstr b;
  b.text_ = text;
  return b;
}

Bstr::Bstr(const Bstr &other) : text_(other.Copy()) {}

Bstr &Bstr::operator=(const Bstr &other) {
  // The copy is made before Reset frees anything, so if it throws, the old text is still held.
  if (this != &other) Reset(other.Copy());
  return *this;
}

Bstr &Bstr::operator=(Bstr &&other) noexcept {
  if (this != &other) Reset(other.Detach());
  return *this;
}

BSTR Bstr::Detach() noexcept {
  BSTR t = text_;
  text_ = nullptr;
  return t;
}

BSTR Bstr::Copy() const {
  if (text_ == nullptr) return nullptr;
  // Copies by bytes rather than code units, so an odd byte count and embedded NULs survive.
  BSTR b = SysAllocStringByteLen(reinterpret_cast<const char *>(text_), SysStringByteLen(text_));
  if (b == nullptr) throw std::bad_alloc();
  return b;
}

void Bstr::Reset(BSTR text) noexcept {
  // Resetting to the pointer already held must not free it, or text_ would dangle.
  if (text != text_) SysFreeString(text_);
  text_ = text;
}

BSTR *Bstr::Receive() noexcept {
  // The callee overwrites the pointer without freeing it, so the old text has to go first.
  Reset();
  return &text_;
}

} // namespace platform::com
