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

// A text as a message quotes it: at most 40 characters shown, with tabs as
// "\t", backslashes doubled, and control characters and bytes that are no
// UTF-8 as "\xNN"; "..." when the text goes on. Binary garbage then reads as
// a short row of escapes instead of widening the message box.
std::string quotedExcerpt(std::string_view text);

} // namespace platform::text
