#include "sovrana/windows/navset_window.h"

#include "sovrana/core/navigation_settings.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/up_down_edit.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace sovrana {
namespace {

class NavsetTest : public testing::WindowTest {
protected:
  std::unique_ptr<TNavset> make() {
    auto w = std::make_unique<TNavset>(services());
    w->setMapTimerInterval = [this](int ms) { timer.push_back(ms); };
    w->setMapBackColor = [this](Colour c) { background.push_back(c); };
    return w;
  }
  std::vector<int> timer;
  std::vector<Colour> background;
};

TEST_F(NavsetTest, AFirstStartWithoutSettingsShowsTheKeysDefaultsAndRunsTheTimerEvery20Ms) {
  auto w = make();
  w->show();
  EXPECT_EQ(w->eUpdateRate->text(), "20");
  EXPECT_EQ(timer, std::vector<int>{20});
  EXPECT_EQ(w->TrackInterval->text(), "500");
  for (ColourBox *box :
       {w->VesselColor, w->fcadColor, w->GridColor, w->ColorTracklines1, w->ColorTracklines0})
    EXPECT_EQ(box->colour(), 0u) << box->objectName().toStdString();
  EXPECT_EQ(w->VesselWidth->text(), "3");
  EXPECT_EQ(w->TrackWidth->text(), "3");
  EXPECT_TRUE(w->cLineOrDot->isChecked());
  EXPECT_EQ(w->edDepthAlert1->text(), "1");
  EXPECT_TRUE(background.empty()); // loading does not repaint the map
}

TEST_F(NavsetTest, AStoredRateEqualToTheFieldsTextChangesNothingAndKeepsTheStoredInterval) {
  settings().writeString(kNavigationSection, "eUpdateRate", "1000");
  settings().writeString(kNavigationSection, "TrackInterval", "7");
  auto w = make();
  w->show();
  EXPECT_TRUE(timer.empty());
  EXPECT_EQ(w->TrackInterval->text(), "7");
}

TEST_F(NavsetTest, EachUpdateRateSetsTheTimerAndAMarkAboutEveryTenSeconds) {
  struct Case {
    const char *rate;
    int timer;
    const char *interval; // the interval after the change
  };
  const Case cases[] = {
      {"20", 20, "500"},     {"1000", 1000, "10"}, {"3000", 3000, "3"},
      {"20000", 20000, "0"}, {"0", 0, "42"}, // the timer stops and the interval stays
  };
  auto w = make();
  for (const Case &c : cases) {
    w->TrackInterval->setText("42");
    timer.clear();
    w->eUpdateRate->setText(c.rate);
    EXPECT_EQ(timer, std::vector<int>{c.timer}) << c.rate;
    EXPECT_EQ(w->TrackInterval->text().toStdString(), c.interval) << c.rate;
  }
}

TEST_F(NavsetTest, TypingARateAppliesItDigitByDigitAndAnEmptiedRateBecomes1000) {
  auto w = make();
  w->eUpdateRate->selectAll();
  QTest::keyClicks(w->eUpdateRate, "1500");
  EXPECT_EQ(timer, (std::vector<int>{1, 15, 150, 1500}));
  timer.clear();
  w->eUpdateRate->clear();
  EXPECT_EQ(w->eUpdateRate->text(), "1000");
  EXPECT_EQ(timer, std::vector<int>{1000});
}

TEST_F(NavsetTest, AnEmptiedFieldIsRefilledAtOnceSoClosingNeverStoresAnEmptyText) {
  auto w = make();
  const std::pair<QLineEdit *, const char *> cases[] = {{w->TrackInterval, "0"},
                                                        {w->TrackWidth, "2"},
                                                        {w->VesselWidth, "2"},
                                                        {w->edDepthAlert1, "0"}};
  for (const auto &[field, refill] : cases) {
    field->clear();
    EXPECT_EQ(field->text().toStdString(), refill) << field->objectName().toStdString();
  }
  w->close();
  EXPECT_EQ(read(kNavigationSection, "TrackWidth"), "2");
}

TEST_F(NavsetTest, TheUpDownStepsTheRateWithinItsBounds) {
  auto w = make();
  w->eUpdateRate->setText("4950");
  w->UpdateRateUpDown->upButton()->click();
  EXPECT_EQ(w->eUpdateRate->text(), "5000");
  w->eUpdateRate->setText("150");
  w->UpdateRateUpDown->downButton()->click();
  EXPECT_EQ(w->eUpdateRate->text(), "100");
}

TEST_F(NavsetTest, ClosingStoresEveryKeyInTableOrderWithColoursAsDecimalNumbers) {
  auto w = make();
  w->show();
  w->GridColor->setColour(0x0000FF); // red
  w->fcadColor->setColour(0x123456);
  w->cLineOrDot->setChecked(false);
  w->edDepthAlert1->setText("2.5");
  w->close();
  EXPECT_EQ(read(kNavigationSection, "GridColor"), "255");
  EXPECT_EQ(read(kNavigationSection, "BackgroundColor"), std::to_string(0x123456));
  EXPECT_EQ(read(kNavigationSection, "cLineOrDot"), "0");
  EXPECT_EQ(read(kNavigationSection, "edDepthAlert"), "2.5");
  const std::string file = fileText(dir / "Sovrana.INI");
  std::size_t at = 0;
  for (const NavigationKey &key : NavigationKeys()) {
    const std::size_t found = file.find(std::string(key.key) + "=", at);
    ASSERT_NE(found, std::string::npos) << key.key;
    at = found;
  }
  EXPECT_NE(file.find("[Navset]"), std::string::npos); // the placement

  // Shown again, the window reads back what it stored.
  auto again = make();
  again->show();
  EXPECT_EQ(again->GridColor->colour(), 0x0000FFu);
  EXPECT_EQ(again->fcadColor->colour(), 0x123456u);
  EXPECT_FALSE(again->cLineOrDot->isChecked());
}

TEST_F(NavsetTest, OnlyTheOperatorsChoiceOfBackgroundRepaintsTheMap) {
  auto w = make();
  w->fcadColor->setColour(0x00FFFF);
  EXPECT_TRUE(background.empty());
  const int lime = w->fcadColor->findText("Lime");
  w->fcadColor->setCurrentIndex(lime);
  emit w->fcadColor->activated(lime);
  EXPECT_EQ(background, std::vector<Colour>{0x00FF00});
  // The custom entry asks the colour dialog; a cancelled dialog keeps the colour.
  std::optional<Colour> answer = 0x102030;
  w->fcadColor->chooseColour = [&](Colour) { return answer; };
  emit w->fcadColor->activated(0);
  EXPECT_EQ(w->fcadColor->colour(), 0x102030u);
  answer.reset();
  emit w->fcadColor->activated(0);
  EXPECT_EQ(w->fcadColor->colour(), 0x102030u);
  EXPECT_EQ(background, (std::vector<Colour>{0x00FF00, 0x102030}));
}

TEST_F(NavsetTest, AFieldItsUserCannotReadGivesAnErrorNamingTheField) {
  auto w = make();
  w->edDepthAlert1->setText("0,5");
  const auto alert = w->depthAlert();
  ASSERT_TRUE(std::holds_alternative<FieldError>(alert));
  EXPECT_EQ(std::get<FieldError>(alert).control, "edDepthAlert1");
  w->TrackWidth->setText("16");
  ASSERT_TRUE(std::holds_alternative<FieldError>(w->trackWidth()));
  w->TrackWidth->setText("15");
  EXPECT_EQ(std::get<int>(w->trackWidth()), 15);
  // A stored rate that is no number is named, and the timer is left alone.
  settings().writeString(kNavigationSection, "eUpdateRate", "fast");
  w->show();
  EXPECT_NE(lastMessage().find("'fast'"), std::string::npos);
  EXPECT_TRUE(timer.empty());
}

TEST_F(NavsetTest, ATypedPenWidthTheMapCannotDrawWithIsRefusedNamingTheField) {
  auto w = make();
  w->show();
  struct Case {
    QLineEdit *field;
    const char *typed;
    const char *kept;    // the text the field holds afterwards
    const char *refused; // the start of the box, or null when taken
  };
  const Case cases[] = {
      {w->TrackWidth, "15", "15", nullptr},
      {w->TrackWidth, "16", "1", "Trackline Width: '16' is not within 0 to 15."},
      {w->TrackWidth, "-", "1", "Trackline Width: '-' is not a valid whole number."},
      {w->TrackWidth, "9", "9", nullptr},
      {w->VesselWidth, "7", "7", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    messages.shown.clear();
    c.field->selectAll();
    QTest::keyClicks(c.field, c.typed);
    EXPECT_EQ(c.field->text(), c.kept);
    if (c.refused) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, c.refused);
    } else {
      EXPECT_TRUE(messages.shown.empty());
    }
  }
  // A stored width is loaded as it stands: the map draws it at the nearest it can.
  settings().writeString(kNavigationSection, "TrackWidth", "40");
  messages.shown.clear();
  w->hide();
  w->show();
  EXPECT_EQ(w->TrackWidth->text(), "40");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(w->trackWidthForDrawing().value, 15);
}

// The alarm depth typed is refused as the offsets are, when the operator
// ends typing: named, in the language of the moment, a decimal comma said,
// and the text from before the typing put back and stored at close.
TEST_F(NavsetTest, ATypedAlarmDepthThatIsNoNumberIsRefusedNamedAndNeverStored) {
  struct Case {
    const char *typed;
    bool turkish;
    bool enter;          // ended by Enter; otherwise the window closes meanwhile
    const char *refused; // the box, or null when taken
    const char *kept;    // the text afterwards, and the one stored
  };
  const Case cases[] = {
      {"0,5", true, true,
       "Sığ Su Alarm Derinliği: '0,5' geçerli bir sayı değil. Sayılarda ondalık ayırıcı nokta "
       "olmalıdır (0.5).",
       "1"},
      {"abc", false, true, "Shallow Depth Alert: 'abc' is not a valid number.", "1"},
      {"1e999", false, true, "Shallow Depth Alert: '1e999' is not a valid number.", "1"},
      {"0.75", false, true, nullptr, "0.75"},
      {"2,5", false, false, nullptr, "0.75"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    turkish = c.turkish;
    auto w = make();
    w->show();
    messages.shown.clear();
    w->edDepthAlert1->setFocus();
    w->edDepthAlert1->selectAll();
    QTest::keyClicks(w->edDepthAlert1, c.typed);
    if (c.enter) QTest::keyClick(w->edDepthAlert1, Qt::Key_Return);
    if (c.refused) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text.toStdString(), c.refused);
    } else if (c.enter) {
      EXPECT_TRUE(messages.shown.empty());
    }
    w->close(); // (a close that takes the focus may refuse it first)
    EXPECT_EQ(w->edDepthAlert1->text().toStdString(), c.kept);
    EXPECT_EQ(read(kNavigationSection, "edDepthAlert"), c.kept);
  }
}

// A character the rate or the interval cannot take is said, naming the
// field in the language of the moment, and the field keeps its digits.
TEST_F(NavsetTest, ACharacterTheRateOrIntervalCannotTakeIsRefusedNamingTheField) {
  auto w = make();
  w->show();
  struct Case {
    QLineEdit *field;
    char typed;
    bool turkish;
    const char *refused;
  };
  const Case cases[] = {
      {w->TrackInterval, ',', false,
       "Mark Interval: takes a whole number, digits only (no sign, comma or point)."},
      {w->eUpdateRate, '.', true,
       "Update (ms.): yalnız rakamlarla bir tam sayı alır (işaret, virgül ya da nokta olmadan)."},
      {w->TrackInterval, '7', false, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(1, c.typed));
    turkish = c.turkish;
    messages.shown.clear();
    const QString before = c.field->text();
    c.field->setFocus();
    c.field->end(false);
    QTest::keyClick(c.field, c.typed);
    if (c.refused) {
      EXPECT_EQ(c.field->text(), before);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text.toStdString(), c.refused);
    } else {
      EXPECT_EQ(c.field->text(), before + c.typed);
      EXPECT_TRUE(messages.shown.empty());
    }
  }
  // A text the program puts in is kept whole, and nothing is said of it.
  messages.shown.clear();
  w->TrackInterval->setText("-3");
  EXPECT_EQ(w->TrackInterval->text(), "-3");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(NavsetTest, TheLanguageColumnsSetTheCaptions) {
  auto w = make();
  w->applyLanguage(true);
  EXPECT_EQ(w->windowTitle(), "Navigasyon Ayarları");
  EXPECT_EQ(w->lUpdateRate->text(), "Frekans(ms)");
  EXPECT_EQ(w->GroupBox1->title(), "Düzeltme (1, 4 veya 2/5)");
  w->applyLanguage(false);
  EXPECT_EQ(w->Label7->text(), "Shallow Depth Alert");
  EXPECT_EQ(w->cLineOrDot->text(), "Track As Line");
}

// Escape leaves without keeping what was changed: the fields, the map's
// background and its timer go back to what the settings file keeps, the
// file stays as it was, and the window closes; from any field.
TEST_F(NavsetTest, EscapeClosesTheWindowAndPutsBackWhatTheFileKeeps) {
  settings().writeString(kNavigationSection, "eUpdateRate", "1000");
  settings().writeString(kNavigationSection, "BackgroundColor", "16777215");
  settings().writeString(kNavigationSection, "edDepthAlert", "2.5");
  auto w = make();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  for (QWidget *field : std::initializer_list<QWidget *>{w->edDepthAlert1, w->eUpdateRate,
                                                         w->cLineOrDot, w->fcadColor}) {
    SCOPED_TRACE(field->objectName().toStdString());
    w->show();
    timer.clear();
    background.clear();
    w->edDepthAlert1->setText("0.3");
    w->eUpdateRate->setText("200");
    const int red = w->fcadColor->findText("Red"); // as the operator picks it
    w->fcadColor->setCurrentIndex(red);
    emit w->fcadColor->activated(red);
    ASSERT_EQ(background, std::vector<Colour>{255});
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->edDepthAlert1->text(), "2.5");
    EXPECT_EQ(w->eUpdateRate->text(), "1000");
    EXPECT_EQ(w->fcadColor->colour(), 16777215u);
    EXPECT_EQ(timer, (std::vector<int>{200, 1000}));
    EXPECT_EQ(background, (std::vector<Colour>{255, 16777215}));
    EXPECT_EQ(read(kNavigationSection, "edDepthAlert"), "2.5");
    EXPECT_EQ(read(kNavigationSection, "eUpdateRate"), "1000");
  }
}

} // namespace
} // namespace sovrana
