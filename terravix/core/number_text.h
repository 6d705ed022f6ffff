// How a text becomes a number in Terravix: a typed edit, a grid cell or a
// field of a coordinate file.
//
// A number is written in the C library's decimal syntax: an optional sign,
// digits, an optional fraction and an optional exponent ("inf", "nan" and
// hexadecimal texts are none). The geodetic library reads the numbers of its
// texts as doubles, so a number beyond their range (a magnitude above about
// 1.797693134862315E308, "1e999", "1e99999") would reach it as no number and
// its point would convert to nothing. Such a number reads here as an
// infinity of its sign, which every reader refuses, naming the field and the
// text. A number too small for a double reads as a zero, as in the library.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace terravix {

// The number at the start of `text` (no blanks skipped), the characters it
// takes stored in `length`; std::nullopt when no number starts it.
std::optional<long double> readNumberAt(std::string_view text, std::size_t &length);

// A whole text that is one number, white space around it allowed.
std::optional<long double> wholeNumber(std::string_view text);

// What a refusal says of a text that reads as an infinity.
inline constexpr std::string_view kBeyondTheRange = "beyond the range of numbers";

} // namespace terravix
