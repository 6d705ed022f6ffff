/*
 * Text helpers for cutting, checking and decoding sentences: comparing and trimming,
 * bounds-checked copying, number separators, padding and the NMEA checksum. They keep no state
 * between calls. Trimming and copying return views into the caller's text, which must outlive
 * them. For checksums, one function recognises the ending by its shape, another compares its
 * digits with the computed sum, and a third writes a sum as two hex digits.
 */
#include "gnss/nmea_text.h"

#include <cmath>

namespace gnss {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char &c : upper)
    c = UpperChar(c);
  return upper;
}

// Only `text` is upper-cased, so `upper` must already be in capitals: "a" matches "A", but nothing
// matches a lower-case "a" given as `upper`.
bool EqualsUpperCased(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (UpperChar(text[i]) != upper[i]) return false;
  return true;
}

std::string_view TrimBlanksAndControls(std::string_view text) {
  // Without the unsigned cast, bytes from 128 up would be negative where char is signed, and would
  // be trimmed as controls.
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin]))
    ++begin;
  while (end > begin && isTrimmed(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

std::string_view SafeCopy(std::string_view Text, std::int64_t Index, std::int64_t Count,
                          std::string_view Default) {
  // `Index` counts from 1 and the whole range must fit: from "$GPGGA", index 4 and count 3 give
  // "GGA", while one character less gives `Default`, not a shortened piece.
  if (Index > 0 && Count > 0 && std::int64_t(Text.size()) >= Index + Count - 1)
    return Text.substr(std::size_t(Index - 1), std::size_t(Count));
  return Default;
}

std::int32_t CommasCount(std::string_view text) {
  std::int32_t count = 0;
  for (char c : text)
    count += c == ',';
  return count;
}

// Exact equality without a tolerance; NaN equals nothing, not even another NaN.
bool CompareFloats(long double a, long double b) {
  return !std::isnan(a) && !std::isnan(b) && a == b;
}

namespace {
std::string replaceSeparator(std::string_view text, char from, char to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // One character that is neither `from`, a digit nor a sign turns the whole result into "0":
    // with '.' to ',', "12.5" becomes "12,5", but "1e3" becomes "0".
    if (c == from)
      out += to;
    else if ((c >= '0' && c <= '9') || c == '-' || c == '+')
      out += c;
    else
      return "0";
  }
  return out.empty() ? "0" : out;
}
} // namespace

std::string ReplaceDecimalSeparator(std::string_view text, char decimalSeparator) {
  return replaceSeparator(text, '.', decimalSeparator);
}

std::string ReplaceDecimalSeparatorEng(std::string_view text, char decimalSeparator) {
  return replaceSeparator(text, decimalSeparator, '.');
}

std::string MaxLenStr(std::string_view text, std::int32_t length, char fill) {
  if (length <= 0) return std::string();
  std::size_t n = std::size_t(length);
  // Padding goes in front, while cutting drops the end: width 3 with '0' turns "7" into "007" and
  // "12345" into "123".
  if (text.size() < n) return std::string(n - text.size(), fill) + std::string(text);
  return std::string(text.substr(0, n));
}

std::int32_t NmeaCheckSum(std::string_view sentence, std::size_t prefixLength) {
  unsigned sum = 0;
  // The prefix and everything from the first star on stay out of the sum: "$AB*" gives 0x41 xor
  // 0x42, which is 3.
  for (std::size_t i = prefixLength; i < sentence.size() && sentence[i] != '*'; ++i)
    sum ^= static_cast<unsigned char>(sentence[i]);
  return std::int32_t(sum);
}

bool NmeaCheckSumMatches(std::string_view sentence, std::size_t prefixLength) {
  std::size_t star = sentence.find('*');
  if (star == std::string_view::npos || star == 0) return false;
  std::string_view digits = sentence.substr(star + 1);
  unsigned value = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = unsigned(c - 'A' + 10);
    else
      return false;
    // "4A" gives 4, then 4 * 16 + 10 = 74. The limit is tested after every digit, so a long run of
    // digits cannot overflow the value.
    value = value * 16 + digit;
    if (value > 255) // leading zeros stay harmless; anything larger never matches
      return false;
  }
  return std::int32_t(value) == NmeaCheckSum(sentence.substr(0, star), prefixLength);
}

bool CarriesNmeaCheckSum(std::string_view sentence) {
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  const std::size_t n = sentence.size();
  // Only the shape of the last three characters counts; whether the digits are right is for
  // `NmeaCheckSumMatches` to say.
  return n >= 3 && sentence[n - 3] == '*' && hex(sentence[n - 2]) && hex(sentence[n - 1]);
}

std::string HexByte(std::int32_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // Only the low eight bits are written, always as two capitals or digits: 74 gives "4A", 3 gives
  // "03".
  unsigned v = unsigned(value) & 0xFFu;
  return std::string{digits[v >> 4], digits[v & 15]};
}

} // namespace gnss
