/*
 * Checks the settings text and the file that holds it on two levels. Tables of cases drive the
 * lookup and write functions on plain strings, then a fixture runs ProfileFile against a real file
 * in a temporary folder. Calls that take several keys are held against expected answers, or
 * against the single calls made one after another, so the order of keys and writes matters
 * throughout. The file tests compare whole contents byte for byte, line ends included, and also
 * check what a refused or failed write leaves on disk.
 */
#include "platform/profile/profile_file.h"

#include "testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using platform::profile::findProfileValue;
using platform::profile::ProfileFile;
using platform::profile::ProfileWrite;
using platform::profile::withProfileValue;
using platform::profile::withProfileValues;

namespace {

// `value` is compared when `found` is true; in the other rows its empty string just fills the
// place, so it says nothing about what a failed lookup leaves in the output.
struct LookupCase {
  const char *content;
  const char *section;
  const char *key;
  bool found;
  const char *value;
};

TEST(ProfileLookup, FollowsProfileSemantics) {
  const LookupCase cases[] = {
      {"[UTM]\r\nScaleFactor=0.9996\r\n", "UTM", "ScaleFactor", true, "0.9996"},
      {"[utm]\nscalefactor=1\n", "UTM", "SCALEFACTOR", true, "1"}, // case-insensitive
      {"  [ UTM ]  \n  Key   =   value with  blanks   \n", "UTM", "Key", true,
       "value with  blanks"},
      {"[A]\nk=1\nk=2\n[A]\nk=3\n", "A", "k", true, "1"}, // first key wins
      {"[A]\nx=1\n[A]\nk=3\n", "A", "k", false, ""},      // only the first section counts
      {"[A]\nk=1\n[B]\nk=2\n", "B", "k", true, "2"},
      {"[A]\nk=\n", "A", "k", true, ""},
      {"[A]\nk\n", "A", "k", false, ""}, // a line without '=' is no key
      {"k=1\n[A]\n", "A", "k", false, ""},
      {"[Port]\nBaud Rate      =9600\n", "Port", "Baud Rate", true, "9600"}, // padded key
      {"[Port]\nBaud Rate=9600\n", "Port", "Baud Rate      ", true, "9600"},
      {"[A]\nk=a=b\n", "A", "k", true, "a=b"},
      {"[A]\r\nk=1", "A", "k", true, "1"}, // no final line break
      {"", "A", "k", false, ""},
  };
  for (const auto &c : cases) {
    std::string value;
    SCOPED_TRACE(c.content);
    EXPECT_EQ(findProfileValue(c.content, c.section, c.key, value), c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// A load reads many keys in one walk; each answer must be the one the key
// alone gets by the rules above, whatever the other keys asked for and
// their order.
TEST(ProfileLookup, KeysReadTogetherAnswerAsEachAlone) {
  // "k=0" stands before the first header and belongs to no section, so no row expects 0. The text
  // ends without a line break, so the last value has to be closed by the end of the text.
  const std::string content = "k=0\n"
                              "[A]\nk=1\nx=a\nk=2\n"
                              "[ b ]\n  K = 3 \nflag\n"
                              "[A]\nk=4\ny=5\n"
                              "[C]\r\n[B]\nz=6\n"
                              "[D]\nk=7";
  struct Row {
    platform::profile::ProfileKey key;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {{"A", "k"}, "1"},             // the first k of the first [A]
      {{"a", "X"}, "a"},             // names compare without case
      {{"A", "y"}, std::nullopt},    // only the first [A] counts
      {{"B", "k"}, "3"},             // "[ b ]" is B, its key trimmed
      {{"B", "z"}, std::nullopt},    // the second B header is passed
      {{"C", "k"}, std::nullopt},    // an empty section
      {{"D", "k"}, "7"},             // the last line, without a line break
      {{"E", "k"}, std::nullopt},    // no such section
      {{"A", "k"}, "1"},             // asked for twice
      {{"b", "flag"}, std::nullopt}, // a line without '=' is no key
      {{" d ", "K"}, "7"},           // the asked names are trimmed too
  };
  std::vector<platform::profile::ProfileKey> keys;
  for (const Row &row : rows)
    keys.push_back(row.key);
  const std::vector<std::optional<std::string>> together =
      platform::profile::findProfileValues(content, keys);
  // Answers are matched to rows by position, so a wrong count has to stop the test here: the loop
  // below would index past the end of a shorter result.
  ASSERT_EQ(together.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(std::string(rows[i].key.section) + "/" + std::string(rows[i].key.key));
    EXPECT_EQ(together[i], rows[i].expected);
  }
}

// `after` is the whole text expected, so a row also checks the lines that must stay untouched. A
// replaced line takes the key as the call spells it ("FE=1" becomes "fe=3") and the value with its
// blanks (" 5 " gives "x= 5 "). A new key goes below the last filled line of its section: z=9
// lands after x=1 and before the blank line that precedes [B].
struct WriteCase {
  const char *before;
  const char *section;
  const char *key;
  const char *value;
  const char *after;
};

TEST(ProfileWrite, UpdatesInPlaceOrAppends) {
  const WriteCase cases[] = {
      {"", "UTM", "FE", "500000", "[UTM]\r\nFE=500000\r\n"},
      {"[UTM]\r\nFE=1\r\nFN=2\r\n", "utm", "fe", "3", "[UTM]\r\nfe=3\r\nFN=2\r\n"},
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "9",
       "[A]\r\nx=1\r\nz=9\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"}, // LF files stay LF
      {"[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"; comment\r\n[A]\r\n  x = 1 \r\n", "A", "x", " 5 ", "; comment\r\n[A]\r\nx= 5 \r\n"},
      {"[A]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "7", "[A]\r\nk=7\r\n[A]\r\nk=2\r\n"},
      {"[A]\r", "A", "k", "1", "[A]\r\nk=1\r\n"},        // a bare CR ends the last line
      {"[A]\r", "B", "k", "1", "[A]\r\n[B]\r\nk=1\r\n"}, // also before a new section
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(withProfileValue(c.before, c.section, c.key, c.value), c.after);
  }
}

TEST(ProfileWrite, KeysWrittenTogetherGiveTheTextOfEachWrittenInTurn) {
  const char *contents[] = {
      "",
      "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nk=3\r\n",
      "[A]\nx=1\n\n[B]\nk=3\n",                                     // LF
      "[A]\nx=1",                                                   // no final line end
      "[B]\r\nk=1\r",                                               // a bare CR at the end
      "x=0\r\n; note\r\n[ a ]\r\n X = 1 \r\nx=2\r\n[A]\r\nz=3\r\n", // duplicates
      "[b]\r\n[A]\r\nk\r\n  \r\n[C]\r\n[a]\r\nx=9\r\n   ",          // blanks, no key
  };
  // The batches make later writes depend on earlier ones: the same key in another case or with
  // blanks around it, a section that an earlier write has just added, and a key such as "[k",
  // whose line starts as a header does. Empty names and values are covered too.
  const std::vector<std::vector<ProfileWrite>> batches = {
      {{"A", "x", "5"}, {"A", "w", "6"}, {"New", "k", "7"}, {"B", "k", ""}, {"b", "n", "8"}},
      {{"a", " X ", "1"}, {"A", "x", "2"}, {"new", "K", "3"}, {"NEW", "k", "4"}},
      {{"New", "k", "1"}, {"A", "w", "2"}, {" Other ", "k", ""}, {"A", "v", "3"}},
      {{"A", "[k", "1"}, {"k", "x", "2"}, {"A", "y", "3"}, {"A", "  [k", "4"}},
      {{"", "", ""}, {"B", "", "1"}, {"A", "x", "1"}},
  };
  // All 7 texts meet all 5 batches, 35 pairs in total.
  for (const char *content : contents) {
    for (const auto &writes : batches) {
      // The batch number is the distance from the first element, which works because `writes` is a
      // reference into the vector; a copy would have an unrelated address.
      SCOPED_TRACE(::testing::Message() << content << " / batch " << (&writes - &batches[0]));
      std::string inTurn = content;
      for (const ProfileWrite &w : writes)
        inTurn = withProfileValue(inTurn, w.section, w.key, w.value);
      EXPECT_EQ(withProfileValues(content, writes), inTurn);
    }
  }
  // In turn: x=1 becomes x=5, [New] is appended with k=1, w=6 goes into [A] ahead of [New], and
  // "X" replaces x=5 in its old place as X=7. The line feed found in the text is used for the
  // added lines as well.
  const ProfileWrite writes[] = {
      {"A", "x", "5"}, {"New", "k", "1"}, {"A", "w", "6"}, {"a", "X", "7"}};
  EXPECT_EQ(withProfileValues("[A]\nx=1", writes), "[A]\nX=7\nw=6\n[New]\nk=1\n");
}

// The process number in the folder's name keeps test programs that run at the same time apart.
// SetUp makes the folder but not the file, so a test starts without one.
class ProfileFileTest : public ::testing::Test {
protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()));
  std::filesystem::path file = dir / "Settings.INI";
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken write permission from the folder, and its entries could not be removed
    // until that is given back. The error codes keep a failed cleanup from throwing.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  std::string content() const {
    // Binary mode keeps CR LF as it is on platforms that would translate it. A missing file reads
    // as an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndWriteCreatesIt) {
  ProfileFile profile(file);
  EXPECT_EQ(profile.readString("A", "k", "dflt"), "dflt");
  EXPECT_EQ(profile.readInteger("A", "n", 7), 7);
  EXPECT_FALSE(profile.hasKey("A", "k"));
  ASSERT_TRUE(profile.writeString("A", "k", "v"));
  // The section made by the write before is found again, so n=-12 joins it without a second [A]
  // header.
  ASSERT_TRUE(profile.writeInteger("A", "n", -12));
  EXPECT_EQ(content(), "[A]\r\nk=v\r\nn=-12\r\n");
  EXPECT_EQ(profile.readString("a", "K"), "v");
  EXPECT_EQ(profile.readInteger("A", "n", 0), -12);
}

TEST_F(ProfileFileTest, KeysReadTogetherFromTheFileOrNoneWithoutIt) {
  const platform::profile::ProfileKey keys[] = {{"a", "K"}, {"A", "n"}, {"A", "missing"}};
  using Values = std::vector<std::optional<std::string>>;
  ProfileFile profile(file);
  // Without a file the result still has one entry per key, here three empty optionals, so callers
  // can index it by key.
  EXPECT_EQ(profile.readStrings(keys), Values(3));
  ASSERT_TRUE(profile.writeString("A", "k", " v "));
  ASSERT_TRUE(profile.writeInteger("A", "n", -12));
  // The blanks of " v " are written to the file but trimmed on reading. The extra parentheses keep
  // the macro from splitting the braces at their commas.
  EXPECT_EQ(profile.readStrings(keys), (Values{"v", "-12", std::nullopt}));
}

TEST_F(ProfileFileTest, KeysWrittenTogetherLandInOrderAndARefusedOneIsLeftOut) {
  ProfileFile profile(file);
  const platform::profile::ProfileWrite refusedOnly[] = {{"A", "k", "1\r\n[B]"}};
  // When the whole batch is refused, no file may be created, not even an empty one.
  EXPECT_FALSE(profile.writeStrings(refusedOnly));
  EXPECT_FALSE(std::filesystem::exists(file));
  const platform::profile::ProfileWrite writes[] = {
      {"A", "k", "1"}, {"B", "x=", "2"}, {"B", "y", "3"}, {"a", "K", "4"}};
  // False here does not mean that nothing was written. "x=" is refused for its '=', the other
  // three writes are carried out: k=1, then y=3 in a new [B], then K=4 in place of k=1.
  EXPECT_FALSE(profile.writeStrings(writes));
  EXPECT_EQ(content(), "[A]\r\nK=4\r\n[B]\r\ny=3\r\n");
  EXPECT_TRUE(profile.writeStrings(std::span(writes).first(1)));
  EXPECT_EQ(content(), "[A]\r\nk=1\r\n[B]\r\ny=3\r\n");
}

TEST_F(ProfileFileTest, AReadingOfSeveralKeysAnswersAsTheSingleReadsAndRefusesOthers) {
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the next line runs.
  std::ofstream(file, std::ios::binary) << "[A]\r\n k = v \r\nn=0x1F\r\nt=text\r\n";
  const platform::profile::ProfileKey keys[] = {{"A", "k"}, {"A", "n"}, {"A", "t"}, {"B", "m"}};
  const ProfileFile profile(file);
  // The values are taken when the reading is built. The file is overwritten right after it, so the
  // answers below can come from nowhere but that moment.
  const platform::profile::ProfileReading reading(profile, keys);
  std::ofstream(file, std::ios::binary) << "[A]\r\nk=changed\r\n"; // read at one moment
  struct Case {
    const char *section, *key, *value;
  };
  for (const Case c : {Case{"a", "K", "v"}, Case{"A", "n", "0x1F"}, Case{"A", "t", "text"},
                       Case{"B", "m", "fb"}}) {
    SCOPED_TRACE(c.key);
    // For B/m, which the file lacks, the default " fb " comes back trimmed to "fb", as a stored
    // value would.
    EXPECT_EQ(reading.readString(c.section, c.key, " fb "), c.value);
  }
  EXPECT_EQ(reading.readInteger("A", "n", 5), 31);
  EXPECT_EQ(reading.readInteger("A", "t", 5), 5);
  EXPECT_EQ(reading.readInteger("B", "m", -3), -3);
  EXPECT_TRUE(reading.hasKey(" a ", "k"));
  EXPECT_FALSE(reading.hasKey("B", "m"));
  // A key that was not asked for at construction throws instead of giving the default; B/m above
  // was asked for and is merely absent from the file.
  EXPECT_THROW(reading.readString("A", "other"), std::logic_error);
  EXPECT_THROW(reading.hasKey("C", "k"), std::logic_error);
}

TEST_F(ProfileFileTest, IntegersAcceptHexAndFallBackOnText) {
  ProfileFile profile(file);
  profile.writeString("P", "hex", "0x1F");
  profile.writeString("P", "dollar", "$10");
  profile.writeString("P", "text", "abc");
  profile.writeString("P", "padded", "  12  ");
  profile.writeString("P", "fraction", "1.5");
  // 0x1F is 1*16+15 = 31, and the '$' prefix also marks hex, so $10 is 16. "1.5" is not cut to 1:
  // text that is not wholly an integer gives the default.
  EXPECT_EQ(profile.readInteger("P", "hex", 0), 31);
  EXPECT_EQ(profile.readInteger("P", "dollar", 0), 16);
  EXPECT_EQ(profile.readInteger("P", "text", -1), -1);
  EXPECT_EQ(profile.readInteger("P", "padded", 0), 12);
  EXPECT_EQ(profile.readInteger("P", "fraction", 3), 3);
}

TEST_F(ProfileFileTest, SeesChangesMadeByAnotherWriter) {
  // Both objects exist before the file does, and each has to see what the other wrote later, so
  // neither may answer from contents kept since an earlier call.
  ProfileFile first(file), second(file);
  first.writeString("S", "k", "1");
  EXPECT_EQ(second.readString("S", "k"), "1");
  second.writeString("S", "k", "2");
  EXPECT_EQ(first.readString("S", "k"), "2");
}

TEST_F(ProfileFileTest, RefusesLineBreaksAndUnwritableFiles) {
  ProfileFile profile(file);
  // Written as it stands, this value would add a section and a key of its own. The whole write is
  // refused, and after the three refusals there is still no file.
  EXPECT_FALSE(profile.writeString("S", "k", "one\r\n[Other]\r\nx=1"));
  EXPECT_FALSE(profile.writeString("S]", "k", "v"));
  EXPECT_FALSE(profile.writeString("S", "k=", "v"));
  EXPECT_FALSE(std::filesystem::exists(file));
  if (::geteuid() != 0) { // root writes into read-only folders anyway
    // Without write permission on the folder, the file, which does not exist yet, cannot be
    // created.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    EXPECT_FALSE(profile.writeString("S", "k", "v"));
  }
  ProfileFile inFolderThatIsMissing(dir / "missing" / "x.INI");
  EXPECT_FALSE(inFolderThatIsMissing.writeString("S", "k", "v"));
}

TEST_F(ProfileFileTest, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
  ProfileFile profile(file);
  ASSERT_TRUE(profile.writeString("S", "k", "old"));
  const std::string before = content();
  {
    // The file holds 12 bytes, "[S]", "k=old" and two CR LF, so the limit is 16, while the new
    // text needs 207 more for "long=", 200 letters and CR LF. The block ends the limit's life
    // before the file is read back.
    const testsupport::FileSizeLimit full(before.size() + 4);
    EXPECT_FALSE(profile.writeString("S", "long", std::string(200, 'x')));
  }
  EXPECT_EQ(content(), before);
  // The folder must hold the settings file alone, with no partly written file left beside it.
  EXPECT_EQ(testsupport::FolderEntries(dir.string()), std::vector<std::string>{"Settings.INI"});
}

} // namespace
