/*
 * Converts code points to UTF-8 and back, and builds short printable quotations of raw text.
 * quotedExcerpt steps through its input with nextCodePoint and escapes the bytes that did not
 * decode.
 */
#include "platform/text/utf8.h"

#include <cstdint>

namespace platform::text {

void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // U+011F gives 0xC0 | 4 = 0xC4, then 0x80 | 0x1F = 0x9F.
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// i must be below s.size(), since s[i] is read unchecked.
char32_t nextCodePoint(std::string_view s, std::size_t &i) {
  const auto b0 = std::uint8_t(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + std::size_t(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The lead byte keeps fewer payload bits as the sequence grows: the mask is 0x1F, 0x0F or 0x07
  // for 1, 2 or 3 continuation bytes.
  char32_t c = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = std::uint8_t(s[i + std::size_t(k)]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
      // the next call.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += std::size_t(extra) + 1;
  return c;
}

std::string quotedExcerpt(std::string_view line) {
  constexpr std::size_t kShown = 40;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t pos = 0, shown = 0;
  while (pos < line.size()) {
    std::size_t next = pos;
    const char32_t c = nextCodePoint(line, next);
    const std::string_view bytes = line.substr(pos, next - pos);
    std::string piece;
    if (c == '\t') {
      piece = "\\t";
    } else if (c == '\\') {
      piece = "\\\\";
    } else if ((c == 0xFFFD && bytes != "\xEF\xBF\xBD") || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        piece += "\\x";
        piece += kHex[b >> 4];
        piece += kHex[b & 0x0F];
      }
    }
    const std::size_t width = piece.empty() ? 1 : piece.size();
    // Stopping before the piece is added keeps escapes whole; pos then stays short of the end,
    // which brings the "...".
    if (shown + width > kShown) break;
    out += piece.empty() ? std::string(bytes) : piece;
    shown += width;
    pos = next;
  }
  if (pos < line.size()) out += "...";
  return out;
}

} // namespace platform::text
