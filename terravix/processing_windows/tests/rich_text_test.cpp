// Saved reports in rich text: what the writer writes and what the reader
// takes out of rich text from this and other editors.
#include "terravix/processing_windows/rich_text.h"

#include <gtest/gtest.h>

namespace terravix::report {
namespace {

TEST(RichText, WriterOutputIsByteExact) {
  EXPECT_EQ(toRichText("A0:\t{1}\\\nİş"),
            "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset162 MS Sans "
            "Serif;}}\r\n\\viewkind4\\pard\\f0\\fs16 A0:\\tab \\{1\\}\\\\\\par\r\n"
            "\\u304?\\u351?\\par\r\n}\r\n");
}

// A refused document gives no value and so equals none of these strings, not even the empty one.
// The reader has to drop exactly one closing \par, or the texts that end in newlines would come
// back longer or shorter.
TEST(RichText, ReportsReadBackUnchanged) {
  const char *texts[] = {
      "",
      "SIX PARAMETER 2-D GENERAL AFFINE TRANSFORMATION CALCULATION REPORT\n\nNo\tX(E)old\t",
      "braces {and} back\\slashes \\par are text",
      "Türkçe: ŞİĞÜÖÇ şığüöç",
      "beyond the basic plane: 𝛑 🌊",
      "\n\nleading and trailing empty lines\n\n",
  };
  for (const char *text : texts)
    EXPECT_EQ(fromRichText(toRichText(text)), std::string(text)) << text;
}

TEST(RichText, ReadsOtherEditorsRichText) {
  struct Case {
    const char *name;
    const char *rtf;
    std::optional<std::string> text;
  } cases[] = {
      {"code page 1254 bytes with skipped tables",
       "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}}"
       "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0;}"
       "\\viewkind4\\uc1\\pard\\f0\\fs20 Y\\'fckseklik \\'dd\\'fe\\'f0\\par\r\n"
       "X\\tab 1\\par\r\n}",
       "Yükseklik İşğ\nX\t1"},
      {"code page 1252", "{\\rtf1\\ansi\\ansicpg1252 \\'d0\\'fe\\'e9}", "Ðþé"},
      {"unicode escapes with two fallback characters",
       "{\\rtf1\\uc2 a\\u351\\'73\\'73b\\u-10180??\\u-8438??c}", "aşb🌊c"},
      {"no fallback characters", "{\\rtf1\\uc0 \\u305 x}", "ıx"},
      {"info group and ignorable destinations",
       "{\\rtf1{\\info{\\title Report}{\\author me}}{\\*\\unknown stuff}text}", "text"},
      {"line breaks inside the source are not text", "{\\rtf1 one\r\ntwo\\line three}",
       "onetwo\nthree"},
      {"not rich text", "plain report\ttext", std::nullopt},
      {"unbalanced groups", "{\\rtf1 {unclosed}", std::nullopt},
      {"text after the document", "{\\rtf1 a}b", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fromRichText(c.rtf), c.text) << c.name;
}

// Each group gets back the state it had when an inner group ends, however
// deep the nesting and whether the groups around it share their state.
TEST(RichText, GroupsGiveBackTheirStateAtAnyDepth) {
  struct Case {
    const char *name;
    std::string rtf;
    std::optional<std::string> text;
  } cases[] = {
      {"fallback count of each level", "{\\rtf1\\uc2 {\\uc0 {{\\u305 x}}\\u305 y}\\u305 ??z}",
       "ıxıyız"},
      {"skipped destination among equal groups", "{\\rtf1 a{{b}{\\*\\x{{c}}d}{e}}f}", "abef"},
      {"fallback pending across a closed group", "{\\rtf1\\uc1 \\u305 {}?g}", "ıg"},
      {"a million levels around one word",
       "{\\rtf1 a" + std::string(1'000'000, '{') + "b" + std::string(1'000'000, '}') + "c}", "abc"},
      {"a million levels never closed", "{\\rtf1 " + std::string(1'000'000, '{') + "b",
       std::nullopt},
      {"one group too many closed", "{\\rtf1 {{b}}}}", std::nullopt},
      {"runs of plain text between bytes and escapes",
       "{\\rtf1\\ansicpg1254 ab\\'fccd\\u351?ef\x01\\tab gh\\par}", "abücdşef\x01\tgh"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fromRichText(c.rtf), c.text) << c.name;
}

} // namespace
} // namespace terravix::report
