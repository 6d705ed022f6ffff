// UTF-8, the encoding of every text the suite holds in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string &out, char32_t codePoint);

// The code point that starts at `pos`, advancing `pos` past it. A malformed
// or cut-off sequence gives one U+FFFD for its first byte, so decoding
// always moves on.
char32_t nextCodePoint(std::string_view text, std::size_t &pos);

} // namespace platform::text
