/*
 * Pins how texts from the settings fields become values, and which folder is opened for the log.
 * Each test hands literal texts to free functions and compares the answers, so the tests share no
 * state and can run in any order. Most of the converters answer with an optional, where an empty
 * one means that the text is unusable, which keeps a refusal apart from a real 0 or false. The
 * geodetic check works the other way round: its empty answer means there is nothing to object to.
 */
#include "sovrana/core/device_settings.h"
#include "sovrana/core/log_folder.h"

#include <gtest/gtest.h>

namespace {

using namespace sovrana;

// One text goes through four converters whose answers may differ. "2147483648" is one more than a
// 32-bit signed integer holds, so it is no whole number, yet it still counts as true because it is
// a number other than 0.
TEST(PortFieldTexts, ConvertAsTheReceiverSettingsNeedThem) {
  struct Case {
    const char *text;
    std::optional<std::int32_t> whole;
    std::optional<bool> truth;
    // A plain bool with no empty state: a text that is not understood gives false, as "yes" does.
    bool lineFlag;
    std::optional<int> dataBits;
  };
  // The rows sit at the edges of the rules. " True " with blanks is a truth value but no line
  // flag, "0x10" is read as hexadecimal 16, and 4 and 9 lie just outside the accepted data bits
  // while 5 and 8 are inside.
  const Case cases[] = {
      {"9600", 9600, true, false, std::nullopt},
      {" 4800 ", 4800, true, false, std::nullopt},
      {"0x10", 16, true, false, std::nullopt},
      {"56000", 56000, true, false, std::nullopt},
      {"96OO", std::nullopt, std::nullopt, false, std::nullopt},
      {"", std::nullopt, std::nullopt, false, std::nullopt},
      {"2147483648", std::nullopt, true, false, std::nullopt},
      {"0", 0, false, false, std::nullopt},
      {"True", std::nullopt, true, true, std::nullopt},
      {"tRUE", std::nullopt, true, true, std::nullopt},
      {" True ", std::nullopt, true, false, std::nullopt},
      {"FALSE", std::nullopt, false, false, std::nullopt},
      {"yes", std::nullopt, std::nullopt, false, std::nullopt},
      {"5", 5, true, false, 5},
      {"8", 8, true, false, 8},
      {"4", 4, true, false, std::nullopt},
      {"9", 9, true, false, std::nullopt},
      {"7.5", std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(WholeNumberText(c.text), c.whole) << "'" << c.text << "'";
    EXPECT_EQ(TruthValueText(c.text), c.truth) << "'" << c.text << "'";
    EXPECT_EQ(LineFlagText(c.text), c.lineFlag) << "'" << c.text << "'";
    EXPECT_EQ(DataBitsText(c.text), c.dataBits) << "'" << c.text << "'";
  }
}

// Stop bits are compared as text, so "1.0" is refused although it equals 1. Priorities and
// parities give a number from their list, with case ignored. An unknown name must give no value
// rather than 0, because 0 already means "Idle" or "None".
TEST(PortFieldTexts, NameStopBitsPrioritiesAndParitiesFromTheirLists) {
  EXPECT_EQ(StopBitsText("1"), StopBitsChoice::One);
  EXPECT_EQ(StopBitsText("1.5"), StopBitsChoice::OneAndHalf);
  EXPECT_EQ(StopBitsText("2"), StopBitsChoice::Two);
  EXPECT_EQ(StopBitsText("1.0"), std::nullopt);
  EXPECT_EQ(StopBitsText(""), std::nullopt);
  EXPECT_EQ(PriorityText("Idle"), 0);
  EXPECT_EQ(PriorityText("Normal"), 3);
  EXPECT_EQ(PriorityText("timecritical"), 6);
  EXPECT_EQ(PriorityText("Realtime"), std::nullopt);
  EXPECT_EQ(PriorityText(""), std::nullopt);
  EXPECT_EQ(ParityText("None"), 0);
  EXPECT_EQ(ParityText(" even "), 2);
  EXPECT_EQ(ParityText("SPACE"), 4);
  EXPECT_EQ(ParityText("Evens"), std::nullopt);
  EXPECT_EQ(ParityText(""), std::nullopt);
}

TEST(HandSetLockWord, ActsOnlyOnTheExactWords) {
  EXPECT_EQ(HandSetLockWord("true"), true);
  // An optional compared with false is equal only if it holds false, so an empty answer would fail
  // here.
  EXPECT_EQ(HandSetLockWord("false"), false);
  for (const char *other : {"True", "TRUE", "1", "0", "", " true"})
    EXPECT_EQ(HandSetLockWord(other), std::nullopt) << other;
}

TEST(GeodeticFields, TheFirstFieldThatIsNoNumberIsNamedAndEmptyFieldsWait) {
  // The texts are filled in by position, so their order must follow the members of the struct.
  GeodeticFieldTexts fields{"6378137", "0.0033528106647474",
                            "0",       "0",
                            "0",       "0",
                            "0",       "0",
                            "0",       "33",
                            "0",       "0.9996",
                            "500000",  "0"};
  EXPECT_FALSE(CheckGeodeticFields(fields));
  fields.edSF = "0,9996";
  // The empty field beside the bad one draws no complaint of its own; the error names edSF.
  fields.edFN = "";
  const auto error = CheckGeodeticFields(fields);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->control, "edSF");
  EXPECT_EQ(error->message(false), "Scale Factor: '0,9996' is not a valid number. Numbers take a "
                                   "point as the decimal separator (0.9996).");

  // A first start: nothing typed yet, or blanks, is no reason to refuse.
  EXPECT_FALSE(CheckGeodeticFields(GeodeticFieldTexts{}));
  GeodeticFieldTexts partly{};
  partly.edSMA = "6378388";
  // A blank counts as not typed yet, just like an empty text.
  partly.edCM = " ";
  EXPECT_FALSE(CheckGeodeticFields(partly));
  // The other fields are still empty, and the check passes over them to reach this one.
  partly.edRX = "x";
  ASSERT_TRUE(CheckGeodeticFields(partly));
  EXPECT_EQ(CheckGeodeticFields(partly)->control, "edRX");
}

// The whole list is compared, so a key that is renamed, moved, added or dropped fails the test.
TEST(GeodeticFields, AreKeyedInTheOrderOfTheFile) {
  std::vector<std::string_view> keys;
  for (const GeodeticField &field : GeodeticFields())
    keys.push_back(field.key);
  EXPECT_EQ(keys, (std::vector<std::string_view>{"SemiMajorAxis", "InverseFlattening", "X_Rotation",
                                                 "Y_Rotation", "Z_Rotation", "X_Shift", "Y_Shift",
                                                 "Z_Shift", "Scale_PPM", "Central_Meridian",
                                                 "Reference_Latitude", "Scale_Factor",
                                                 "False_Easting", "False_Northing"}));
}

TEST(LogFolderToOpen, IsTheLogFilesFolderOrTheDaysLogFolder) {
  // The file name below carries the 15th while its folder carries the 14th: the answer comes from
  // the path itself, not from a date. A name without a folder, or no name, falls back to the day's
  // log folder.
  const DayFolders folders = DayFoldersFor("/home/surveyor", "2026-12-14");
  EXPECT_EQ(
      LogFolderToOpen("/home/surveyor/SOV/2026-12-14/LOG/2026-12-15 SVR_GNSS_V3.log", folders),
      "/home/surveyor/SOV/2026-12-14/LOG/");
  EXPECT_EQ(LogFolderToOpen("marvesta_GPS.log", folders), folders.DayLogFolder);
  EXPECT_EQ(LogFolderToOpen("", folders), folders.DayLogFolder);
}

} // namespace
