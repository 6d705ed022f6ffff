/*
 * Follows a sound velocity cast through four stages: raw lines, extracted "depth,velocity"
 * samples, one averaged row per metre, and a column of mean velocities from the surface down. Each
 * stage is a list of text lines that feeds the next, so the tests pin the exact text. The rest
 * covers the files that hold the stages, the limits on reading them, and the field, message and
 * caption texts around them.
 */
#include "sovrana/core/sound_velocity_profile.h"
#include "sovrana/core/text_files.h"

#include "temp_folder.h"
#include "testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

using namespace sovrana;
using sovrana::testing::fileBytes;
using sovrana::testing::TempFolder;

TEST(CastExtraction, KeepsSamplesInRangeAndAsksAboutTheOthers) {
  const Lines cast = {
      "2014-03-05T101010 1512.3471,12.5", "header line without numbers",
      "2014-03-05T101011 1620,3.0",       "2014-03-05T101012 1350,13.49",
      "2014-03-05T101013 1600,14",        "2014-03-05T101014 1349.999,15",
  };
  std::vector<OutOfRangeSample> asked;
  // Returning true skips the sample and goes on, so both bad values reach the list.
  const Extraction e = ExtractCast(cast, kDefaultCastFormat, true, [&](const OutOfRangeSample &s) {
    asked.push_back(s);
    return true;
  });
  EXPECT_EQ(e.lines, (Lines{"13,1512.347", "13,1350.000", "14,1600.000"}));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].lineNumber, 3u);
  EXPECT_EQ(OutOfRangeWarning(asked[0], false),
            "Value exceeds SV range! Please correct 1620 value at line 3 in source file. This "
            "line will be skipped.");
  EXPECT_EQ(OutOfRangeWarning(asked[1], true),
            "Bu değer belkenen ses hızı aralığında değl! Ses hızı 1349.999'nin bulunduğu satır 6 "
            "kullanılmayacaktır.");

  // Cancel ends the extraction with what was kept; depth first reads the other order.
  const Extraction cancelled =
      ExtractCast(cast, kDefaultCastFormat, true, [](const OutOfRangeSample &) { return false; });
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(cancelled.lines, (Lines{"13,1512.347"}));
  EXPECT_EQ(ExtractCast({"x 2.5,1500"}, kDefaultCastFormat, false, nullptr).lines,
            (Lines{"3,1500.000"}));
  // A format with a refused directive reads nothing.
  EXPECT_TRUE(ExtractCast(cast, "%*23s %lf,%lf%n", true, nullptr).lines.empty());
}

TEST(ProfileAveraging, AveragesEachMetreAndExtendsToTheMaximumDepth) {
  // The result has one row more than the maximum depth, and a row's index is its depth in metres.
  // A row holds depth, velocity and number of samples; a metre without samples stays empty.
  const Lines averaged =
      AverageSamples({"12,1510.000", "12,1512.000", "0,1500.000", "3,1505.5"}, 5);
  EXPECT_EQ(averaged, (Lines{"0,1500.000,1", "", "", "3,1505.5,1", "", ""}))
      << "12 m lies beyond the table, so it is not extended";
  // A mean is written with two decimals: (1510 + 1512 + 1515) / 3 = 1512.33. A single sample keeps
  // its own text, as 1510.000 does below.
  EXPECT_EQ(AverageSamples({"12,1510.000", "12,1512.000", "12,1515.000"}, 12).back(),
            "12,1512.33,3");
  EXPECT_EQ(AverageSamples({"12,1510.000"}, 12).back(), "12,1510.000,1");

  // The deepest sample, at 2 m, lies inside the table, so its velocity fills the rows down to 5 m,
  // rounded to 1504.13. Their count of 0 tells them from measured rows, and the gap at 1 m stays
  // empty.
  const Lines extended = AverageSamples({"0,1500.000", "2,1504.125"}, 5);
  EXPECT_EQ(extended, (Lines{"0,1500.000,1", "", "2,1504.125,1", "3,1504.13,0", "4,1504.13,0",
                             "5,1504.13,0"}));
  EXPECT_EQ(AverageSamples({}, 3), (Lines{"", "", "", ""}));
  // A depth has to be a whole number from 0 up; each of these three is left out without an error.
  EXPECT_EQ(AverageSamples({"-1,1500", "x,1500", "1.5,1500"}, 1), (Lines{"", ""}));
}

TEST(ProfileColumn, IsTheMeanVelocityOfTheWaterColumn) {
  // Each line is a running mean, (d x previous mean + v) / (d + 1) at depth d: (1 x 1500 + 1510) /
  // 2 = 1505.00, then (2 x 1505 + 1530) / 3 = 1513.33.
  auto profile = BuildProfile({"0,1500.000,1", "1,1510.000,1", "2,1530.000,1"}, 2);
  ASSERT_TRUE(std::holds_alternative<Lines>(profile));
  EXPECT_EQ(std::get<Lines>(profile), (Lines{"1500.00", "1505.00", "1513.33"}));

  // A metre without samples repeats the depth and velocity of the last one
  // that had them: (1 x 1505 + 1510) / 2.
  profile = BuildProfile({"0,1500.000,1", "1,1510.000,1", ""}, 2);
  EXPECT_EQ(std::get<Lines>(profile), (Lines{"1500.00", "1505.00", "1507.50"}));

  // Every mean builds on the one above it, so a blank surface row gives an error in place of the
  // column.
  profile = BuildProfile({"", "1,1510.000,1"}, 1);
  ASSERT_TRUE(std::holds_alternative<ProfileError>(profile));
  EXPECT_EQ(ProfileErrorMessage(std::get<ProfileError>(profile), false),
            "SV value at 0 depth cannot be blank. Consider manually adding a value for 0 "
            "depth.Example 0,1500.");
  // The whole road: an empty stage 2 gives an empty table and the blank-row message.
  EXPECT_TRUE(std::holds_alternative<ProfileError>(BuildProfile(AverageSamples({}, 200), 200)));
}

TEST(ProfileMaxDepth, IsAWholeNumberWithinTheSeas) {
  EXPECT_EQ(std::get<long long>(MaxDepthField("200")), 200);
  EXPECT_EQ(std::get<long long>(MaxDepthField(" 0 ")), 0);
  // The second text has a letter O between its digits. The last two are whole numbers, refused for
  // their size.
  for (const char *bad : {"", "2O0", "12.5", "-1", "12001", "99999999999"}) {
    const auto result = MaxDepthField(bad);
    ASSERT_TRUE(std::holds_alternative<FieldError>(result)) << bad;
    EXPECT_EQ(std::get<FieldError>(result).control, "eMaxDepth");
  }
}

TEST(ProfileStages, AreNamedBesideTheProgramAndCopiedByDay) {
  // The program's extension is dropped before the stage name is added. The fourth name is joined
  // without a blank, unlike the other three, while its daily copy has one.
  const auto files = SvpStageFiles("/opt/sovrana/Sovrana.exe");
  EXPECT_EQ(files[0], "/opt/sovrana/Sovrana mRawSVData.ini");
  EXPECT_EQ(files[1], "/opt/sovrana/Sovrana mRawSVExtracted.ini");
  EXPECT_EQ(files[2], "/opt/sovrana/Sovrana mSortedAveragedSV.ini");
  EXPECT_EQ(files[3], "/opt/sovrana/SovranamSVPColumn.ini");
  // The day of the folder and the day in the file name are separate arguments, so they can differ.
  const auto copies = SvpDailyCopies(DayFoldersFor("/home/s", "2014-03-05"), "2014-03-06");
  EXPECT_EQ(copies[0], "/home/s/SOV/2014-03-05/SVP/2014-03-06 mRawSVData.INI");
  EXPECT_EQ(copies[3], "/home/s/SOV/2014-03-05/SVP/2014-03-06 mSVPColumn.INI");
}

TEST(ProfileStages, SurviveASaveAndLoadAndAMissingFileSpoilsNoOther) {
  TempFolder folder;
  const auto files = SvpStageFiles(folder / "sovrana");
  const SvpStages stages{
      {"cast line 1", "cast line 2"}, {"0,1500.000"}, {"0,1500.000,1"}, {"1500.00"}};
  ASSERT_TRUE(SaveSvpStages(files, stages));
  // Each line ends with CR LF, the last one included.
  EXPECT_EQ(fileBytes(files[3]), "1500.00\r\n");
  std::filesystem::remove(files[1]);
  const LoadedStages loaded = LoadSvpStages(files);
  EXPECT_EQ(loaded.stages.raw, stages.raw);
  EXPECT_TRUE(loaded.stages.extracted.empty());
  EXPECT_EQ(loaded.stages.profile, stages.profile);
  EXPECT_EQ(loaded.missing, (std::vector<std::filesystem::path>{files[1]}));
  // The folder "no" does not exist, and saving does not create it.
  EXPECT_FALSE(SaveSvpStages(SvpStageFiles(folder / "no" / "sovrana"), stages));
}

// Binary mode keeps CR and LF exactly as the cases spell them.
void writeBytes(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Lines are counted before any is made: a file of more lines than the
// caller takes is refused with the reason, one of as many is read whole; so
// is a file with a line longer than the caller takes (its CR LF not
// counted), wherever the line lies.
TEST(TextLines, AFileOfMoreOrLongerLinesThanTakenIsRefusedWithTheReason) {
  TempFolder folder;
  const std::filesystem::path path = folder / "cast.txt";
  // One text is exactly as long as the limit passed below, the other one character over it.
  const std::string longest(5, 'x'), longer(6, 'x');
  const struct {
    std::string bytes;
    std::optional<Lines> lines;
    TextFileRefusal why = TextFileRefusal::kUnreadable;
  } cases[] = {
      {"a\r\nb\nc", Lines{"a", "b", "c"}},
      {"a\nb\nc\n", Lines{"a", "b", "c"}}, // the final break adds no line
      {"\n\n\n", Lines{"", "", ""}},
      {"", Lines{}},
      {"a\nb\nc\nd", std::nullopt, TextFileRefusal::kTooManyLines},
      {"\n\n\n\n", std::nullopt, TextFileRefusal::kTooManyLines},
      {longest + "\r\n" + longest + "\n" + longest, Lines{longest, longest, longest}},
      {longest + "\r\r\n", std::nullopt, TextFileRefusal::kLineTooLong}, // a CR of its own
      {longer, std::nullopt, TextFileRefusal::kLineTooLong},
      {"a\n" + longer + "\r\n", std::nullopt, TextFileRefusal::kLineTooLong},
      {"a\nb\n" + longer, std::nullopt, TextFileRefusal::kLineTooLong},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    writeBytes(path, c.bytes);
    // No refused case expects this starting reason, so a refusal that left it unset would fail the
    // comparison.
    TextFileRefusal why = TextFileRefusal::kUnreadable;
    EXPECT_EQ(ReadTextLines(path, &why, 3, longest.size()), c.lines);
    if (!c.lines) {
      EXPECT_EQ(why, c.why);
    }
  }
  TextFileRefusal why = TextFileRefusal::kTooManyLines;
  EXPECT_EQ(ReadTextLines(folder / "missing.txt", &why), std::nullopt);
  EXPECT_EQ(why, TextFileRefusal::kUnreadable);
}

TEST(ProfileStages, AStageFileOfMoreOrLongerLinesThanAnyCastIsNamedAndSpoilsNoOther) {
  TempFolder folder;
  const auto files = SvpStageFiles(folder / "sovrana");
  const SvpStages stages{{"cast"}, {"0,1500.000"}, {"0,1500.000,1"}, {"1500.00"}};
  ASSERT_TRUE(SaveSvpStages(files, stages));
  // Line breaks alone make one empty line more than the limit.
  writeBytes(files[0], std::string(kMaxTextLines + 1, '\n'));
  // The first line is good, but the second is one character too long. The whole stage is then
  // dropped, not cut at the bad line.
  writeBytes(files[2], "0,1500.000,1\r\n" + std::string(kMaxTextLineLength + 1, '7'));
  const LoadedStages loaded = LoadSvpStages(files);
  EXPECT_TRUE(loaded.stages.raw.empty());
  EXPECT_EQ(loaded.stages.extracted, stages.extracted);
  EXPECT_TRUE(loaded.stages.averaged.empty());
  EXPECT_EQ(loaded.stages.profile, stages.profile);
  // The two limits are reported in separate lists, and neither file counts as missing.
  EXPECT_EQ(loaded.overlong, (std::vector<std::filesystem::path>{files[0]}));
  EXPECT_EQ(loaded.longLines, (std::vector<std::filesystem::path>{files[2]}));
  EXPECT_TRUE(loaded.missing.empty());
  EXPECT_EQ(TooManyLinesText(false),
            "The sound velocity file holds more than 4000000 lines, more than any cast, and was "
            "not read: ");
  EXPECT_EQ(LineTooLongText(false), "The sound velocity file holds a line longer than 4096 "
                                    "characters, longer than any line of a cast, and was not "
                                    "read: ");
}

TEST(ProfileStages, ASaveReplacesEachFileWholeOrLeavesItAsItWas) {
  TempFolder folder;
  const auto files = SvpStageFiles(folder / "sovrana");
  const SvpStages first{{"first cast"}, {"0,1500.000"}, {"0,1500.000,1"}, {"1500.00"}};
  ASSERT_TRUE(SaveSvpStages(files, first));
  const SvpStages second{{"second cast"}, {"1,1490.000"}, {"1,1490.000,1"}, {"1490.00"}};
  ASSERT_TRUE(SaveSvpStages(files, second));
  EXPECT_EQ(fileBytes(files[0]), "second cast\r\n");
  {
    // A disk that takes no more than a few bytes: the first stage's file
    // cannot be written and stays as it was, the others are not touched.
    const testsupport::FileSizeLimit full(4);
    // Only the first stage is too big: "2" with its CR LF is 3 bytes and would fit under the
    // limit. The later files staying as they were therefore shows that the save stops at the first
    // failure.
    const SvpStages large{{std::string(100, 'x')}, {"2"}, {"2"}, {"2"}};
    EXPECT_FALSE(SaveSvpStages(files, large));
  }
  EXPECT_EQ(fileBytes(files[0]), "second cast\r\n");
  EXPECT_EQ(fileBytes(files[3]), "1490.00\r\n");
  EXPECT_EQ(testsupport::FolderEntries(folder.path().string()).size(), files.size())
      << "no temporary file is left behind";
}

TEST(ProfileCheckBox, NamesTheVelocityInUse) {
  // The first argument says whether the profile is in use, the second chooses Turkish.
  EXPECT_EQ(ProfileButtonCaption(true, false), "SVP Profile Used");
  EXPECT_EQ(ProfileButtonCaption(false, true), "Tek Ses Hızı Değeri");
  // A velocity in range comes back unchanged; one outside it comes back as 0.
  EXPECT_EQ(CheckSoundVelocity(1350), 1350);
  EXPECT_EQ(CheckSoundVelocity(1600.0001), 0);
}

} // namespace
