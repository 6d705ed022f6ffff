/*
 * Drives the offsets window through its fields, buttons, keys and focus events, and checks what
 * comes out: the day's log, the settings file, the recorded messages and the calls back into the
 * program. The fixture makes the window with callbacks that count or answer from its own members,
 * and a helper types one good set of values which a test then spoils in a single place. Where a
 * test shows the window, it must do so before typing, because showing loads the stored values over
 * the fields. Dates and times are literal, as the fixture's clock stands still.
 */
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/offsets_window.h"

#include "sovrana_windows_fixture.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using namespace sovrana;

class OffsetsWindow : public sovrana::environment_testing::WindowTest {
protected:
  // The callbacks hold this fixture, so the window must not outlive the test. They read the two
  // flags when called, not now, so a test may set a flag before or after making the window.
  std::unique_ptr<TOffsets> create() {
    auto w = std::make_unique<TOffsets>(environment());
    w->saveProject = [this] { ++projectSaves; };
    w->realtimeDown = [this] { return realtimeIsDown; };
    w->startRealtime = [this] { ++realtimeStarts; };
    w->profileInUse = [this] { return profile; };
    w->showProfileWindow = [this] { ++profileShows; };
    return w;
  }
  // A survey day's values, typed and confirmed.
  static void fill(TOffsets &w) {
    // The draft A and the antenna height C should add up to the offset B: 1.20 + 2.32 = 3.52,
    // which is 0.02 away from 3.50 and passes. Changing one of the three in a test can break this
    // check as well as the field's own.
    w.OffsetA->setText("1.20");
    w.OffsetB->setText("3.50");
    w.OffsetC->setText("2.32");
    w.SV->setText("1520");
    w.TideHt->setText("0.35");
    w.Location->setText("Haliç");
    w.SurveyBoat->setText("Marmara 3");
    w.Surveyor->setText("A. Yılmaz");
    w.Verify->setChecked(true);
  }
  std::filesystem::path offsetsLog() const {
    // The folder and the file name both carry the clock's day, and the name is the same in both
    // languages.
    return dir / "home" / "SOV" / "2026-12-14" / "LOG" / "2026-12-14 Offsets.log";
  }

  // GoogleTest makes a new fixture for each test, so the counts start at zero there, but they add
  // up over the windows made within one test.
  int projectSaves = 0, realtimeStarts = 0, profileShows = 0;
  bool realtimeIsDown = false, profile = false;
};

// The exact bytes of one report: labels padded with dots to one width, a tab, then the value as
// typed. It opens with two line ends and closes with none, so a report appended to another leaves
// exactly one empty line between them.
const char *const kEnglishReport = "\r\n\r\nSovrana - offsets essential for post processing\r\n"
                                   "Time..............................\t=2026-12-14 142501123\r\n"
                                   "Survey Location...................\t=Haliç\r\n"
                                   "Survey Boat.......................\t=Marmara 3\r\n"
                                   "Transducer Draft (A)..............\t=1.20\r\n"
                                   "Transducer - Antenna Offset (B)...\t=3.50\r\n"
                                   "Antenna Height Above Water (C)....\t=2.32\r\n"
                                   "Sound Velocity....................\t=1520\r\n"
                                   "Tide Height.......................\t=0.35\r\n"
                                   "Surveyor..........................\t=A. Yılmaz";

TEST_F(OffsetsWindow, WithoutTheConfirmationTheCommandOnlySavesTheProject) {
  auto w = create();
  fill(*w);
  w->Verify->setChecked(false);
  EXPECT_FALSE(w->BitBtn1Click());
  // The project is saved whatever becomes of the offsets; a missing confirmation stops only what
  // comes after it, and without a message.
  EXPECT_EQ(projectSaves, 1);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(offsetsLog()));
  EXPECT_FALSE(std::filesystem::exists(settingsPath()));
  EXPECT_EQ(realtimeStarts, 0);
}

TEST_F(OffsetsWindow, AConfirmedSaveReportsStoresStartsAcquisitionAndCloses) {
  auto w = create();
  w->show();
  fill(*w);
  // On failure the first message shown is printed, since it tells which check refused the values.
  ASSERT_TRUE(w->BitBtn1Click()) << (messages.shown.empty() ? ""
                                                            : messages.shown[0].text.toStdString());
  EXPECT_EQ(projectSaves, 1);
  EXPECT_EQ(sovrana::environment_testing::fileText(offsetsLog()), kEnglishReport);
  const std::string settings = settingsText();
  // The lines are looked for one by one, so their order in the file doesn't matter. The padding
  // before the equals sign is part of the text looked for. The [Offsets] section holds the
  // window's placement, apart from the survey values.
  for (const char *line :
       {"Offset A     =1.20", "Offset B     =3.50", "Offset C     =2.32", "SV           =1520",
        "Tide Height  =0.35", "Time         =2026-12-14 142501123", "Surveyor     =A. Yılmaz",
        "SurveyBoat   =Marmara 3", "SurveyLocation=Haliç", "[Offsets]"})
    EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
  EXPECT_EQ(realtimeStarts, 1);
  // The confirmation holds for one save only: the box is cleared so that the next set must be
  // confirmed anew.
  EXPECT_FALSE(w->Verify->isChecked());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(messages.shown.empty());

  // A second save the same day: one empty line between the reports.
  w->show();
  // Needed again, as the first save cleared the confirmation. With the clock standing still, the
  // second report is the same text as the first.
  fill(*w);
  ASSERT_TRUE(w->BitBtn1Click());
  EXPECT_EQ(sovrana::environment_testing::fileText(offsetsLog()),
            std::string(kEnglishReport) + kEnglishReport);
}

TEST_F(OffsetsWindow, WhileAcquisitionRunsTheCommandLeavesTheReceiversAlone) {
  // True here means acquisition already runs, so the save must still report and store but not
  // start it a second time.
  realtimeIsDown = true;
  auto w = create();
  fill(*w);
  ASSERT_TRUE(w->BitBtn1Click());
  EXPECT_EQ(realtimeStarts, 0);
  EXPECT_TRUE(std::filesystem::exists(offsetsLog()));
}

TEST_F(OffsetsWindow, WithTheProfileInUseTheReportSaysSoAndTheSettingKeepsTheNumber) {
  profile = true;
  turkish = true;
  auto w = create();
  fill(*w);
  ASSERT_TRUE(w->BitBtn1Click());
  const std::string report = sovrana::environment_testing::fileText(offsetsLog());
  EXPECT_NE(
      report.find("Ses hızı....................................\t=Ses hızı profili kullanıldı"),
      std::string::npos)
      << report;
  // The report replaces the number with a sentence, but the setting keeps 1520, so the field has a
  // number to load next time.
  EXPECT_NE(settingsText().find("SV           =1520"), std::string::npos);
}

TEST_F(OffsetsWindow, AFailedCheckNamesItsFieldPutsTheFocusThereAndWritesNothing) {
  struct Case {
    // Applied after fill(), so each case has one fault among good values. The lambdas capture
    // nothing, which lets them convert to a plain function pointer.
    void (*change)(TOffsets &);
    bool turkish;
    const char *message;
    // The object name of the field, looked up with findChild().
    const char *focus;
  };
  // With C at 2.40 the sum is 1.20 + 2.40 = 3.60, 0.10 away from B and too far, where the 0.02 of
  // fill() passes; the focus then goes to A, the first of the three. The speed 1299.9 is a proper
  // number refused for its value, while 1520 m/s is refused because text follows the number.
  const Case cases[] = {
      {[](TOffsets &w) { w.OffsetC->setText("2.40"); }, false,
       "Measurements contains error: A + C must be close enough to B.", "OffsetA"},
      {[](TOffsets &w) { w.SV->setText("1299.9"); }, false, "Error in Sound Velocity (SV) value",
       "SV"},
      {[](TOffsets &w) { w.SurveyBoat->clear(); }, true, "Başarısız! Ölçme aracının adı boş olamaz",
       "SurveyBoat"},
      {[](TOffsets &w) { w.OffsetB->setText("x"); }, false, "Failed! Recheck offset B", "OffsetB"},
      {[](TOffsets &w) { w.OffsetA->setText("1.20m"); }, false,
       "Offset A: '1.20m' is not a valid floating point value", "OffsetA"},
      {[](TOffsets &w) {
         w.TideHt->setText("0.35");
         w.SV->setText("1520 m/s");
       },
       true, "SV: '1520 m/s' geçerli bir ondalık sayı değil", "SV"},
  };
  for (const Case &c : cases) {
    messages.shown.clear();
    turkish = c.turkish;
    // A new window for each case, so the text and focus left by the last one can't affect the
    // next.
    auto w = create();
    fill(*w);
    c.change(*w);
    EXPECT_FALSE(w->BitBtn1Click()) << c.message;
    ASSERT_EQ(messages.shown.size(), 1u) << c.message;
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    // The window's own focusWidget() remembers the child that was given the focus even while the
    // window is not shown; QApplication::focusWidget() would be null here.
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget *>(c.focus)) << c.message;
    // The confirmation stays, so the operator can correct the one field and press the button
    // again.
    EXPECT_TRUE(w->Verify->isChecked());
    EXPECT_FALSE(std::filesystem::exists(offsetsLog())) << c.message;
    EXPECT_FALSE(std::filesystem::exists(settingsPath())) << c.message;
    EXPECT_EQ(realtimeStarts, 0);
  }
}

// The tide typed last and Enter pressed: the default button saves without
// the field's exit check, so the save's own check must read the tide whole.
TEST_F(OffsetsWindow, ATideTypedLastAndSavedWithEnterIsReadWholeAndRefusedWithNothingStored) {
  struct Case {
    const char *typed;
    bool turkish;
    const char *message;
  };
  // 1e999 and -1e309 are well formed but lie beyond the largest double, about 1.8e308, so they are
  // refused like 0.35m, whose number is followed by a letter. A comma gets an added hint that
  // shows the typed number with a point: 0,35 becomes 0.35.
  const Case cases[] = {
      {"1e999", false, "Tide Ht: '1e999' is not a valid floating point value"},
      {"1e999", true, "Su Kotu: '1e999' geçerli bir ondalık sayı değil"},
      {"0.35m", false, "Tide Ht: '0.35m' is not a valid floating point value"},
      {"-1e309", false, "Tide Ht: '-1e309' is not a valid floating point value"},
      {"0,35", true,
       "Su Kotu: '0,35' geçerli bir ondalık sayı değil. Sayılarda ondalık ayırıcı nokta olmalıdır "
       "(0.35)."},
  };
  // The whole file is compared with this text afterwards, so neither a changed tide, nor another
  // value, nor the window's placement may have been written by the refused save.
  const std::string stored = "[ECHOSOUNDER_OFFSETS]\nTide Height  =0.20\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    sovrana::environment_testing::writeFile(settingsPath(), stored);
    messages.shown.clear();
    turkish = c.turkish;
    auto w = create();
    w->show();
    fill(*w);
    w->TideHt->setFocus(Qt::TabFocusReason);
    // Selects the 0.35 from fill() so that the keys replace it; otherwise 1e999 could end up as
    // 0.351e999.
    w->TideHt->selectAll();
    QTest::keyClicks(w->TideHt, c.typed);
    QTest::keyClick(w->TideHt, Qt::Key_Return);
    EXPECT_EQ(projectSaves, 1) << "Enter pressed the default button";
    // Put back to zero so that each case again expects exactly one save.
    projectSaves = 0;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    EXPECT_EQ(w->focusWidget(), w->TideHt);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(settingsText(), stored) << "nothing stored";
    EXPECT_FALSE(std::filesystem::exists(offsetsLog())) << "nothing reported";
    EXPECT_EQ(realtimeStarts, 0);
  }
  // The same keys with a tide that is a number save it.
  turkish = false;
  messages.shown.clear();
  auto w = create();
  w->show();
  fill(*w);
  w->TideHt->setFocus(Qt::TabFocusReason);
  w->TideHt->selectAll();
  QTest::keyClicks(w->TideHt, "-1.5e-1");
  QTest::keyClick(w->TideHt, Qt::Key_Return);
  EXPECT_TRUE(messages.shown.empty());
  // The setting keeps the text as typed, exponent included, and is not rewritten as -0.15.
  EXPECT_EQ(setting("ECHOSOUNDER_OFFSETS", "Tide Height"), "-1.5e-1");
}

TEST_F(OffsetsWindow, AClockOutOfTheProgramsFormatIsWarnedOfAndTheCommandGoesOn) {
  auto w = create();
  fill(*w);
  // No events run between this line and the command, so the one-second timer can't put the clock's
  // own text back.
  w->time->setText("14.12.2026 14:25:01");
  // Unlike a fault in a measured value, a time in another format doesn't stop the save: the
  // command still returns true after its one message.
  ASSERT_TRUE(w->BitBtn1Click());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].text.startsWith("Time format does not fit requirements."));
}

TEST_F(OffsetsWindow, AReportThatCannotBeWrittenIsToldAndTheValuesAreStillStored) {
  std::filesystem::create_directories(offsetsLog()); // a folder where the log should be
  auto w = create();
  fill(*w);
  ASSERT_TRUE(w->BitBtn1Click());
  ASSERT_EQ(messages.shown.size(), 1u);
  // The message ends with the file's name, so the operator knows which log was not written. The
  // values and the start of acquisition don't depend on it.
  EXPECT_TRUE(messages.shown[0].text.endsWith("2026-12-14 Offsets.log"));
  EXPECT_NE(settingsText().find("Offset A     =1.20"), std::string::npos);
  EXPECT_EQ(realtimeStarts, 1);
}

TEST_F(OffsetsWindow, LeavingANumberFieldWithNoNumberNamesItAndKeepsTheFocus) {
  auto w = create();
  w->show();
  // The operator comes to the field.
  QFocusEvent reach(QEvent::FocusIn, Qt::TabFocusReason);
  // Without this visit the empty text below would raise no message, since an empty field counts as
  // an error only once the operator has come to it. The events are sent by hand, so they don't
  // move Qt's real focus.
  QApplication::sendEvent(w->OffsetC, &reach);
  struct Case {
    const char *text;
    bool turkish;
    const char *message;
  };
  const Case cases[] = {
      {"", false, "Offset C: '' is not a valid floating point value"},
      {"1,20", false,
       "Offset C: '1,20' is not a valid floating point value. Numbers take a point as the decimal "
       "separator (1.20)."},
      {"", true, "Ofset C: '' geçerli bir ondalık sayı değil"},
  };
  for (const Case &c : cases) {
    messages.shown.clear();
    // The language changes while the window is open, so the message must be worded in the language
    // of the moment it is shown.
    turkish = c.turkish;
    w->OffsetC->setText(c.text);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w->OffsetC, &leave);
    ASSERT_EQ(messages.shown.size(), 1u) << c.message;
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    // The events sent by hand never gave the field the focus, so finding it here means the failed
    // check set it.
    EXPECT_EQ(w->focusWidget(), w->OffsetC);
  }
  turkish = false;
  messages.shown.clear();
  w->OffsetC->setText("2.32");
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w->OffsetC, &leave);
  // Qt gives this reason when the whole window loses activation, as when the operator turns to
  // another program; that is not leaving the field.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  w->OffsetA->clear();
  QApplication::sendEvent(w->OffsetA, &away);
  EXPECT_TRUE(messages.shown.empty()) << "a number, and leaving the window, pass";
}

// A first start: every field empty, the window gives its first field (A)
// the focus. Moving to another field before coming to A is no error; a
// field the operator came to and left empty is, at once, as is a field that
// holds a text that is no number however it got the focus.
TEST_F(OffsetsWindow, AnEmptyFieldTheOperatorHasNotComeToIsNoErrorWhileTheyMoveToAnother) {
  struct Case {
    const char *name;
    const char *storedA; // A's text as the window opens
    // What the operator does after the window has opened.
    void (*move)(TOffsets &);
    const char *message; // the box shown, or null
  };
  // The first three cases leave an A that only the window itself focused, so its empty text
  // passes. A click into A or a key typed there counts as coming to it, and the text 1.20m fails
  // without any visit.
  const Case cases[] = {
      {"a click on B", "", [](TOffsets &w) { QTest::mouseClick(w.OffsetB, Qt::LeftButton); },
       nullptr},
      {"a click on the location", "",
       [](TOffsets &w) { QTest::mouseClick(w.Location, Qt::LeftButton); }, nullptr},
      {"Tab", "", [](TOffsets &w) { QTest::keyClick(w.focusWidget(), Qt::Key_Tab); }, nullptr},
      {"a click into A, then on B", "",
       [](TOffsets &w) {
         QTest::mouseClick(w.OffsetA, Qt::LeftButton);
         QTest::mouseClick(w.OffsetB, Qt::LeftButton);
       },
       "Offset A: '' is not a valid floating point value"},
      {"a text typed into A and taken out again, then Tab", "",
       [](TOffsets &w) {
         QTest::keyClicks(w.OffsetA, "1");
         QTest::keyClick(w.OffsetA, Qt::Key_Backspace);
         QTest::keyClick(w.OffsetA, Qt::Key_Tab);
       },
       "Offset A: '' is not a valid floating point value"},
      {"a stored A that is no number, then a click on B", "1.20m",
       [](TOffsets &w) { QTest::mouseClick(w.OffsetB, Qt::LeftButton); },
       "Offset A: '1.20m' is not a valid floating point value"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the window is shown, because showing is what loads A. The other fields have
    // no key here and come up empty.
    sovrana::environment_testing::writeFile(
        settingsPath(), std::string("[ECHOSOUNDER_OFFSETS]\nOffset A     =") + c.storedA + "\n");
    messages.shown.clear();
    auto w = create();
    w->show();
    w->activateWindow();
    // Real focus changes reach the fields only in an active window, so clicks and Tab would prove
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_EQ(QApplication::focusWidget(), w->OffsetA);
    c.move(*w);
    if (!c.message) {
      // The streamed text is evaluated only when the check fails, so shown[0] is not read from an
      // empty list.
      EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
      EXPECT_NE(QApplication::focusWidget(), w->OffsetA);
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    // The click had aimed at B, yet the focus must end up back in A, where the error is.
    EXPECT_EQ(QApplication::focusWidget(), w->OffsetA);
  }
}

TEST_F(OffsetsWindow, ShowingLoadsTheStoredValuesAndCancelKeepsTheTypedOnesUnsaved) {
  sovrana::environment_testing::writeFile(settingsPath(),
                                          "[ECHOSOUNDER_OFFSETS]\nOffset A     =1.10\n"
                                          "SurveyLocation=Golden Horn\n"
                                          "[Offsets]\nLeft=40\nTop=30\n");
  auto w = create();
  // Typed before showing, to prove that loading overwrites a field even when the file has no key
  // for it.
  w->OffsetB->setText("typed");
  w->show();
  EXPECT_EQ(w->OffsetA->text(), "1.10");
  EXPECT_EQ(w->Location->text(), "Golden Horn");
  EXPECT_EQ(w->OffsetB->text(), "") << "a missing key reads as an empty text";
  EXPECT_EQ(w->pos(), QPoint(40, 30));
  w->OffsetC->setText("2.5");
  w->BitBtn3->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->OffsetC->text(), "2.5");
  // The file held no such key at the start, so finding one would mean that Cancel stored the typed
  // 2.5.
  EXPECT_EQ(settingsText().find("Offset C"), std::string::npos);
  EXPECT_NE(settingsText().find("Width="), std::string::npos) << "Cancel saves the placement";
}

TEST_F(OffsetsWindow, TheClockShowsTheProgramsDateTimeText) {
  auto w = create();
  // The text is there as soon as the window is made, before the timer has ticked once.
  EXPECT_EQ(w->time->text(), "2026-12-14 142501123");
  EXPECT_EQ(w->Timer1->interval(), 1000);
  EXPECT_TRUE(w->Timer1->isActive());
}

TEST_F(OffsetsWindow, ADoubleClickOnTheWindowMakesIt410PixelsHigh) {
  auto w = create();
  w->show();
  QTest::mouseDClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(w->height(), 410);
}

TEST_F(OffsetsWindow, TheProfileButtonShowsTheProfileWindow) {
  auto w = create();
  w->bSVP->click();
  EXPECT_EQ(profileShows, 1);
}

TEST_F(OffsetsWindow, EachLanguageColumnReachesEveryTargetOfTheWindow) {
  auto w = create();
  // An empty list means that no target of the column went unreached. The Turkish column goes
  // first, so the English one must also replace captions that have already been changed.
  EXPECT_EQ(ApplyLanguageColumn(*w, "Offsets", true), QStringList());
  EXPECT_EQ(w->windowTitle(), "Veri İşleme İçin Gerekli Ölçümler");
  EXPECT_EQ(w->BitBtn1->text(), "Kaydet ve Çevrimiçi ol");
  EXPECT_EQ(ApplyLanguageColumn(*w, "Offsets", false), QStringList());
  EXPECT_EQ(w->BitBtn3->text(), "Cancel");
}

} // namespace
