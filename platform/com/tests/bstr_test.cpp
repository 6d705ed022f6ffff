/*
 * Checks BSTRs at three levels: the bytes of the raw allocation, the conversions between UTF-8 and
 * UTF-16, and the Bstr holder that owns one text. The raw tests free by hand what they allocate,
 * while the holder test follows a single allocation through Detach and Adopt.
 */
#include "com_test_util.h"

#include <cstring>

namespace platform::com {
namespace {

TEST(Bstr, KeepsItsLengthBeforeTheTextAndANulAfterIt) {
  // The length is passed because a NUL in the middle would end a plain scan. Five units make the
  // 10 bytes expected in the prefix.
  BSTR text = SysAllocStringLen(u"ab\0cd", 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  EXPECT_EQ(SysStringByteLen(text), 10u);
  std::uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<char *>(text) - 4, 4);
  EXPECT_EQ(prefix, 10u) << "the byte count sits in the four bytes before the text";
  EXPECT_EQ(text[5], u'\0');
  EXPECT_EQ(BstrView(text), std::u16string_view(u"ab\0cd", 5));
  SysFreeString(text);

  // Three bytes hold one whole unit, as 3 / 2 rounds down. The comparison covers five bytes to
  // include the two zeros after the odd byte.
  BSTR odd = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(odd), 3u);
  EXPECT_EQ(SysStringLen(odd), 1u);
  EXPECT_EQ(std::memcmp(odd, "abc\0\0", 5), 0);
  SysFreeString(odd);

  BSTR zeros = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(BstrView(zeros), std::u16string_view(u"\0\0\0", 3));
  SysFreeString(zeros);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrView(nullptr), u"");
  SysFreeString(nullptr);
  // This many two-byte units would need 2^32 bytes, which the four-byte prefix cannot express.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr) << "too large";
}

TEST(Bstr, ConvertsUtf8RoundTripWithNonAsciiText) {
  const char *texts[] = {
      "",
      "Plotra",
      "Ağ katmanı: İskele, Çeşme, Göl, Şile, Ünye, Ödemiş", // Turkish letters
      "Ωμέγα — 測量 — \xF0\x9F\x9A\xA2",                    // a ship outside the BMP
      "line\nbreak\ttab",
  };
  for (const char *utf8 : texts) {
    SCOPED_TRACE(utf8);
    BSTR b = AllocBstr(std::string_view(utf8));
    // Holds for "" too: an empty text gets an allocation, unlike a null one.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BstrToUtf8(b), utf8);
    SysFreeString(b);
  }
  // U+1F6A2 less 0x10000 is 0xF6A2; its upper ten bits 0x3D give D83D and its lower ten 0x2A2 give
  // DEA2.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x9A\xA2"), std::u16string(u"\xD83D\xDEA2")) << "a surrogate pair";
  EXPECT_EQ(Utf8ToUtf16("İ"), u"\u0130");
}

TEST(Bstr, ReplacesWhatIsNotValidUnicodeWithTheReplacementCharacter) {
  // A malformed sequence gives one U+FFFD, not one for each of its bytes. The split literals keep
  // the "b" from being read as part of the hex escape.
  const std::pair<std::string, std::u16string> fromUtf8[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},             // cut-off sequence
      {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
  };
  for (const auto &[in, out] : fromUtf8)
    EXPECT_EQ(Utf8ToUtf16(in), out);
  // EF BF BD is U+FFFD in UTF-8.
  const std::pair<std::u16string, std::string> toUtf8[] = {
      {u"a\xD800"
       u"b",
       "a\xEF\xBF\xBD"
       "b"},                       // lone high surrogate
      {u"\xDC00", "\xEF\xBF\xBD"}, // lone low surrogate
      {u"\xD800", "\xEF\xBF\xBD"}, // high surrogate at the end
  };
  for (const auto &[in, out] : toUtf8)
    EXPECT_EQ(Utf16ToUtf8(in), out);
}

TEST(BstrHolder, OwnsOneTextAndHandsItOver) {
  Bstr a = Bstr::FromUtf8("Sovrana");
  Bstr b = a;
  // A copy has an allocation of its own, so either holder can free its text independently.
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, u"Sovrana");
  BSTR given = b.Detach();
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(b, Bstr()) << "null is the empty text";
  // Adopt takes over the pointer that Detach gave up, so nothing is left to free by hand.
  Bstr c = Bstr::Adopt(given);
  EXPECT_EQ(c.ToUtf8(), "Sovrana");
  // An out-parameter: the old text is freed first.
  BSTR *out = c.Receive();
  EXPECT_EQ(*out, nullptr);
  *out = SysAllocString(u"new");
  // Receive points into the holder, so a text stored through it is owned at once.
  EXPECT_EQ(c.Length(), 3u);
  Bstr moved = std::move(c);
  EXPECT_TRUE(c.IsNull());
  EXPECT_EQ(moved.View(), u"new");
}

} // namespace
} // namespace platform::com
