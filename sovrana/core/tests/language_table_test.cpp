/*
 * Guards the table of window texts in two languages, along with the start-up language and a few
 * texts composed at run time. The first test counts the table and looks for duplicates, the second
 * looks up single rows by window, control and property and compares both languages. A row may have
 * no Turkish text, and the lookup then returns an empty optional, which is not the same as an
 * empty text.
 */
#include "sovrana/core/language_table.h"
#include "sovrana/core/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using namespace sovrana;

// The counts are fixed on purpose: adding or removing a row means changing the total, the count of
// its window and, if it has Turkish, the count of rows with both languages. The ten window counts
// add up to 231.
TEST(LanguageTable, HoldsEveryTargetOfTheTenWindowsOnce) {
  std::map<std::string, int> perWindow;
  std::set<std::tuple<std::string, std::string, TextProperty>> targets;
  int bothColumns = 0;
  for (const LanguageRow &row : LanguageTable()) {
    ++perWindow[std::string(row.window)];
    // emplace reports false when the same window, control and property were seen before, so a
    // second row for one target fails here.
    EXPECT_TRUE(targets.emplace(row.window, row.control, row.property).second)
        << row.window << " " << row.control;
    if (row.turkish) ++bothColumns;
  }
  EXPECT_EQ(LanguageTable().size(), 231u);
  EXPECT_EQ(perWindow, (std::map<std::string, int>{{"FNav", 89},
                                                   {"FGPS", 53},
                                                   {"fRunline1", 26},
                                                   {"fRealtime", 15},
                                                   {"fSVP", 14},
                                                   {"Offsets", 12},
                                                   {"Navset", 9},
                                                   {"FShape", 9},
                                                   {"fTheme", 3},
                                                   {"formAbout", 1}}));
  // Five fewer than the 231 rows: the four separators and lDepthLo, checked below, have no Turkish
  // text.
  EXPECT_EQ(bothColumns, 226);
  for (const char *separator : {"N4", "N6", "N7", "N8"}) {
    const LanguageRow *row = FindLanguageRow("FNav", separator);
    // Stops before the row is dereferenced if the lookup finds nothing.
    ASSERT_TRUE(row) << separator;
    EXPECT_EQ(LanguageText(*row, false), "-");
    EXPECT_EQ(LanguageText(*row, true), std::nullopt);
  }
  EXPECT_EQ(LanguageText(*FindLanguageRow("fRealtime", "lDepthLo"), true), std::nullopt);
}

// Texts are compared byte for byte. The blank at the end of the Turkish Verify text counts, and so
// does the single ellipsis character in "Aç…" against the three dots in "Open...". ToolButton159
// has an empty Turkish text, which is a value and must not come back as missing.
TEST(LanguageTable, GivesTheTextsExactly) {
  struct Case {
    const char *window, *control;
    TextProperty property;
    const char *english, *turkish;
  };
  const Case cases[] = {
      {"FNav", "Open1", TextProperty::Caption, "Open...", "Aç…"},
      {"FNav", "ToolButton13", TextProperty::Caption, "Unollow Vessel", "Takip etme"},
      {"FNav", "Zoomextents", TextProperty::Caption, " ", "Hepsi"},
      {"FNav", "ToolButton159", TextProperty::Caption, " ", ""},
      {"FNav", "OpenDialog1", TextProperty::Title, "Dialog Open", "Dosya Aç"},
      {"FGPS", "MemoGPS", TextProperty::Text, "NMEA POSITION DATA", "KONUMSAL VERİLER"},
      {"FGPS", "Label12", TextProperty::Caption, "Port No:", "Port No"},
      {"FGPS", "Label9", TextProperty::Caption, "Priority", "Priority"},
      {"Offsets", "Verify", TextProperty::Caption,
       "Incorrect data may cause los of data. Confirm to save",
       "Burada hatalı bilgiler veri kaybına neden olabilir. Onay veriniz. "},
      {"Offsets", "BitBtn1", TextProperty::Caption, "Save && Go realtime",
       "Kaydet ve Çevrimiçi ol"},
      {"fSVP", "oSVP", TextProperty::Filter, "Sound Velocity File [*.*]|*.*",
       "Ses hızı profili dosyası [*.*]|*.*"},
      {"FShape", "edBArrow", TextProperty::LabelCaption, "Arrow's longitude length",
       "Okun boy uzunluğu"},
      {"fRunline1", "Label2", TextProperty::Caption,
       "Click to select begining and end of runlines.", "Hat başı ve sonunu ekranda seçiniz."},
      {"formAbout", "formAbout", TextProperty::Caption, "About Sovrana", "Program Hakkında"},
  };
  for (const Case &c : cases) {
    const LanguageRow *row = FindLanguageRow(c.window, c.control, c.property);
    ASSERT_TRUE(row) << c.window << " " << c.control;
    EXPECT_EQ(LanguageText(*row, false), c.english) << c.control;
    EXPECT_EQ(LanguageText(*row, true), c.turkish) << c.control;
  }
}

TEST(LanguageChoice, FollowsTheStoredChoiceAtStart) {
  EXPECT_EQ(StartUpLanguage(true, false), StartLanguage::Turkish);
  EXPECT_EQ(StartUpLanguage(false, true), StartLanguage::English);
  // With neither language stored there is a third outcome, not a fall back to one of the two.
  EXPECT_EQ(StartUpLanguage(false, false), StartLanguage::DesignTexts);
}

// The language is an argument of each call, so nothing has to be set beforehand. The two captions
// differ in form: a dash before the path in one, two blanks and angle brackets in the other.
TEST(RunTimeTexts, AreComposedInTheLanguageOfTheMoment) {
  EXPECT_EQ(ConfirmationText(Confirmation::NewLayout, true), "Bütün harita silinecek! Devam?");
  EXPECT_EQ(ConfirmationText(Confirmation::ClearUnfixTracks, false),
            "Autonomous tracking points to be cleared. Continue?");
  EXPECT_EQ(ProjectCaption("/p/2014-03-05 1407.sov"), "Sovrana - /p/2014-03-05 1407.sov");
  EXPECT_EQ(SaveAsCaption("/p/x.sov"), "Sovrana  </p/x.sov>");
}

} // namespace
