/*
 * Runs FuzzDictionaryError over a table of small dictionaries, each with its expected verdict, and
 * then checks the exact wording of one refusal.
 */
#include "testing/fuzz_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DictionaryCase {
  // Passed on as a C string, so a case cannot hold a zero byte.
  const char *text;
  bool accepted;
};

// Each line as libFuzzer 14 judged it as a dictionary of its own
// (`-runs=0 -dict=file`).
const DictionaryCase kCases[] = {
    {"\"abc\"\n", true},
    {"kw=\"abc\"\n", true},
    {"kw = \"abc\"   \n", true},
    {"  # a comment\n", true},
    {"\n\n# only comments\n", true},
    {"\"a\\\"b\"\n", true},
    {"\"a\\\\b\"\n", true},
    {"\"\\\\\"\n", true},
    {"\"\\x41\\x4a\"\n", true},
    {"\"a\\x41\"\n", true},
    {"\"ab\"c\"\n", true},
    {"\"a\"\n", true},
    {"\"\ttab\"\n", true},
    {" x y \"q\"\n", true},
    {"\"a\"\r\n", true},
    {"\"a\"", true},
    {"", false},
    {"\"\\x4\"\n", false},
    {"\"\\xZZ\"\n", false},
    {"\"\\n\"\n", false},
    {"\"\\\"\n", false},
    {"\"\"\n", false},
    {"kw=\"\"\n", false},
    {"abc\n", false},
    {"\"abc\n", false},
    {"abc\"\n", false},
    {"\"\xc3\xa9\"\n", false},
    {"\"a\x01\"\n", false},
    {"\"good\"\nbad\n", false},
};

TEST(FuzzDictionary, EveryLineIsJudgedAsLibFuzzerJudgesIt) {
  for (const DictionaryCase &c : kCases) {
    const std::string error = testsupport::FuzzDictionaryError(c.text);
    // Fails both for a good text refused and for a bad one accepted; the error is printed to tell
    // why.
    EXPECT_EQ(error.empty(), c.accepted) << '"' << c.text << "\": " << error;
  }
}

TEST(FuzzDictionary, TheRefusalNamesTheFirstLineThatIsNoEntry) {
  EXPECT_EQ(testsupport::FuzzDictionaryError("# magic\n\"GIF8\"\nGIF9\n\"x\"\n"),
            "line 3 is no entry: GIF9");
}

} // namespace
