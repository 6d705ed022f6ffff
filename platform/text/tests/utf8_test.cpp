/*
 * Checks UTF-8 encoding and decoding against known byte sequences, one for each length from one to
 * four bytes, and then the decoding of malformed input.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::text {
namespace {

TEST(Utf8, EncodesEveryLength) {
  const struct {
    char32_t codePoint;
    const char *bytes;
  } cases[] = {
      {U'A', "A"},
      {U'\u011F', "\xC4\x9F"},     // ğ
      {U'\u20AC', "\xE2\x82\xAC"}, // €
      {U'\U0001F30A', "\xF0\x9F\x8C\x8A"},
  };
  for (const auto &c : cases) {
    std::string out;
    appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, c.bytes);
    std::size_t pos = 0;
    EXPECT_EQ(nextCodePoint(out, pos), c.codePoint);
    EXPECT_EQ(pos, out.size());
  }
}

TEST(Utf8, MalformedSequencesGiveOneReplacementPerFirstByte) {
  const struct {
    // Some literals are split after an escape because \x takes every hex digit that follows:
    // "\x80a" would be a single escape.
    std::string text;
    std::vector<char32_t> codePoints;
  } cases[] = {
      {"\x80"
       "a",
       {0xFFFD, U'a'}}, // stray continuation byte
      {"\xC4"
       "a",
       {0xFFFD, U'a'}},               // lead byte without its continuation
      {"\xE2\x82", {0xFFFD, 0xFFFD}}, // cut off at the end
      {"\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto &c : cases) {
    std::vector<char32_t> decoded;
    // The loop has no step of its own; it ends only because nextCodePoint advances pos even on
    // malformed bytes.
    for (std::size_t pos = 0; pos < c.text.size();)
      decoded.push_back(nextCodePoint(c.text, pos));
    EXPECT_EQ(decoded, c.codePoints);
  }
}

} // namespace
} // namespace platform::text
