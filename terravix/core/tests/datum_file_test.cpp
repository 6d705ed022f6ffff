/*
 * Checks the datum file format in both directions: datumFileText and writeDatumFile turn a
 * DatumDefinition into ten lines, and parseDatumFile and readDatumFile turn such lines back. The
 * values stay texts throughout, so a round trip must give the same characters and not just equal
 * numbers. Broken input raises FormatError with an exact message, while a file that cannot be read
 * raises FileError. The last tests pin down firstLines, which splits off a limited number of
 * lines.
 */
#include "terravix/core/datum.h"

#include "terravix/core/errors.h"
#include "terravix/core/text_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace terravix {
namespace {

// The members run name, semi-major axis, inverse flattening, then the seven parameters. The file
// puts the two ellipsoid values last, so the orders must not be mixed up.
DatumDefinition ed50() {
  return {"ED50 TURKEY", "6378388", "297",     "-1.2",   "0.3",
          "-0.25",       "1.1",     "-84.003", "-103.1", "-127.9"};
}

TEST(DatumFile, TenLinesNameFirstInverseFlatteningLast) {
  EXPECT_EQ(datumFileText(ed50()),
            "ED50 TURKEY\r\n-1.2\r\n0.3\r\n-0.25\r\n1.1\r\n-84.003\r\n-103.1\r\n-127.9\r\n"
            "6378388\r\n297\r\n");
}

TEST(DatumFile, SavedDatumLoadsBackUnchanged) {
  auto path = std::filesystem::temp_directory_path() /
              ("tvx_datum_" + std::to_string(::getpid()) + ".datum");
  writeDatumFile(ed50(), path);
  EXPECT_EQ(readDatumFile(path), ed50());
  std::filesystem::remove(path);
  EXPECT_THROW(readDatumFile(path), FileError);
}

TEST(DatumFile, AcceptsLfLinesExtraLinesAndByteOrderMarks) {
  // Eleven lines; the last must be dropped without complaint.
  const std::string lf = "N\n1\n2\n3\n4\n5\n6\n7\n6378137\n298.257223563\nignored\n";
  DatumDefinition d = parseDatumFile(lf);
  EXPECT_EQ(d.name, "N");
  EXPECT_EQ(d.scaleDifference, "1");
  EXPECT_EQ(d.semiMajorAxis, "6378137");
  EXPECT_EQ(d.inverseFlattening, "298.257223563");

  EXPECT_EQ(parseDatumFile("\xEF\xBB\xBF" + lf).name, "N");
  // "Ğ" (U+011E) followed by the lines, in UTF-16 little endian.
  std::string utf16 = "\xFF\xFE";
  // The letter's two bytes, low byte first.
  std::string text = "\x1E\x01";
  // An ASCII character becomes its own byte and a zero byte in UTF-16 little endian.
  for (char c : std::string("X\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n6378137\r\n300\r\n")) {
    text.push_back(c);
    text.push_back('\0');
  }
  // The name comes out in UTF-8, where the letter is C4 9E.
  EXPECT_EQ(parseDatumFile(utf16 + text).name, "\xC4\x9EX");
}

TEST(DatumFile, RefusesShortFilesAndNonNumbers) {
  const char *bad[] = {
      "",
      "N\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n6378137\r\n", // nine lines
      "N\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n6378137\r\nabc\r\n",
      "N\r\nx\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n6378137\r\n298\r\n",
  };
  for (const char *text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseDatumFile(text), FormatError);
  }
}

// Only the first ten lines are taken; the count in the refusal of a short
// file is the file's own, and what follows the tenth line is never read.
TEST(DatumFile, ReadsTheFirstTenLinesWhateverFollows) {
  // The tenth line has no line end and must count all the same.
  const std::string ten = "N\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n6378137\r\n298";
  EXPECT_EQ(parseDatumFile(ten).inverseFlattening, "298");
  EXPECT_EQ(parseDatumFile(ten + "\n" + std::string(100000, '\n') + "junk").inverseFlattening,
            "298");
  // The bytes FF FE mark UTF-16 only at the start of a file, not here.
  EXPECT_EQ(parseDatumFile(ten + "\r\n\xFF\xFE" + std::string(1000, 'x')).name, "N");
  try {
    // The empty middle line counts, and the final line end opens no fourth line.
    parseDatumFile("N\n\n1\r\n");
    ADD_FAILURE() << "accepted three lines";
  } catch (const FormatError &error) {
    EXPECT_EQ(std::string(error.what()),
              "This is not a datum file: it holds 3 lines instead of ten (the name, then nine "
              "numbers).");
  }
}

TEST(TextLines, FirstLinesStopAtTheLimit) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(firstLines("a\r\nb\nc", 2), (Lines{"a", "b"}));
  EXPECT_EQ(firstLines("a\r\nb\nc", 5), (Lines{"a", "b", "c"}));
  EXPECT_EQ(firstLines("a\n\n", 5), (Lines{"a", ""}));
  // A carriage return is removed only before a line feed.
  EXPECT_EQ(firstLines("a\rb\n", 5), (Lines{"a\rb"}));
  EXPECT_EQ(firstLines("a\nb", 0), Lines{});
  EXPECT_EQ(firstLines("", 3), Lines{});
}

TEST(DatumFile, RefusalNamesTheLineAndQuotesAShortEscapedExcerpt) {
  struct Case {
    // Holds zero bytes in the first case, hence the explicit length of 19.
    std::string line2;
    const char *message;
  } cases[] = {
      {std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\xFF\xFEgarbage",
                   19) +
           std::string(5000, 'A'),
       R"(This is not a datum file: line 2 ("\x7FELF\x02\x01\x01\x00\x00\x00\xFF\xFEg...") is not a number.)"},
      {"12,5\t\xC4\x9E\\", R"(This is not a datum file: line 2 ("12,5\t)"
                           "\xC4\x9E"
                           R"(\\") is not a number.)"},
      {std::string(45, 'x'),
       R"(This is not a datum file: line 2 ("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...") is not a number.)"},
  };
  for (const Case &c : cases) {
    const std::string text =
        "N\r\n" + c.line2 + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n6378137\r\n298\r\n";
    try {
      parseDatumFile(text);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const FormatError &error) {
      // The excerpt ends after 40 characters, counted after escaping: \x7F takes four of them.
      // Valid UTF-8 stays as it is.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

} // namespace
} // namespace terravix
