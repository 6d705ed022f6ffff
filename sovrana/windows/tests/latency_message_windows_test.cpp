/*
 * Checks the latency window's colour, figures, stored tolerance and refusals, and the message
 * window's showing, hiding and text. The latency tests set the edits directly and read back the
 * group box's palette, the settings file and the recorded message boxes. Tolerances pass between
 * windows through the settings file, so a test that needs a particular stored value writes the
 * file before calling create(). The message tests work on one window held by their fixture, and
 * either call the timer's handler themselves or let the event loop fire it.
 */
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/message_window.h"

#include "sovrana_windows_fixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

using namespace sovrana;

class LatencyWindow : public sovrana::environment_testing::WindowTest {
protected:
  std::unique_ptr<TfLatency> create() { return std::make_unique<TfLatency>(environment()); }
  // Reads the palette, not rendered pixels, so the window need not be shown.
  static QColor boxColour(const TfLatency &w) {
    return w.gLatency->palette().color(QPalette::Window);
  }
};

TEST_F(LatencyWindow, TheBoxIsGreenBelowTheToleranceAndRedFromItOn) {
  struct Case {
    const char *tolerance;
    const char *current;
    QColor colour;
  };
  // The limit itself counts as too late: at 500, a reading of 499 is green and 500 is red. 0x1F4
  // is 500 in hexadecimal, so 499 is green there only if the prefix is understood.
  const Case cases[] = {
      {"500", "499", QColor(0, 255, 0)},   {"500", "500", QColor(255, 0, 0)},
      {"500", "501", QColor(255, 0, 0)},   {"250", "249", QColor(0, 255, 0)},
      {"0x1F4", "499", QColor(0, 255, 0)},
  };
  auto w = create();
  for (const Case &c : cases) {
    w->eLatencyTol->setText(c.tolerance);
    w->eCurrentLatency1->setText(c.current);
    EXPECT_EQ(boxColour(*w), c.colour) << c.tolerance << " " << c.current;
    // QLineEdit signals a change only when its text differs, so emptying the field makes the next
    // reading a change even if it repeats this one.
    w->eCurrentLatency1->clear();
  }
}

TEST_F(LatencyWindow, TheMapLoopsFiguresGoIntoTheEdits) {
  auto w = create();
  LatencyWatch watch;
  watch.add(120);
  watch.add(130);
  watch.add(141);
  // The current figure is the last one added, 141; the average is 391 / 3 = 130.33, shown with one
  // decimal.
  w->showLatency(watch);
  EXPECT_EQ(w->eCurrentLatency1->text(), "141");
  EXPECT_EQ(w->eLatencyAveraged->text(), "130.3");
  EXPECT_EQ(boxColour(*w), QColor(0, 255, 0));
}

TEST_F(LatencyWindow, TheStoredToleranceIsReadAtCreationAndWrittenBack) {
  struct Case {
    const char *stored; // nullptr: no file
    const char *shown;
  };
  const Case cases[] = {{nullptr, "500"}, {"250", "250"}, {"25x", "500"}, {"", "500"}};
  for (const Case &c : cases) {
    // Creating a window writes the tolerance, as the last check of the loop shows, so the nullptr
    // case needs the file gone first.
    std::filesystem::remove(settingsPath());
    if (c.stored)
      sovrana::environment_testing::writeFile(
          settingsPath(), std::string("[LATENCY]\neLatencyTol=") + c.stored + "\n");
    auto w = create();
    EXPECT_EQ(w->eLatencyTol->text(), c.shown);
    EXPECT_EQ(setting("LATENCY", "eLatencyTol"), c.shown);
  }
}

TEST_F(LatencyWindow, EveryKeystrokeOfTheToleranceIsStored) {
  auto w = create();
  w->eLatencyTol->selectAll();
  QTest::keyClick(w->eLatencyTol, Qt::Key_Backspace);
  EXPECT_EQ(setting("LATENCY", "eLatencyTol"), "");
  for (const char *typed : {"2", "25", "250"}) {
    // Types only the newest digit, since the field already holds the earlier ones: for "25" it
    // presses 5 after the 2.
    QTest::keyClick(w->eLatencyTol, typed[std::strlen(typed) - 1]);
    EXPECT_EQ(setting("LATENCY", "eLatencyTol"), typed);
  }
}

TEST_F(LatencyWindow, AToleranceThatIsNoWholeNumberKeepsTheColourAndIsNamedWhenLeft) {
  auto w = create();
  w->eCurrentLatency1->setText("100");
  ASSERT_EQ(boxColour(*w), QColor(0, 255, 0));
  // The second character is the letter O. The 900 set next would be red against 500, so a box
  // still green shows that the colour was left alone.
  w->eLatencyTol->setText("5O");
  w->eCurrentLatency1->setText("900");
  EXPECT_EQ(boxColour(*w), QColor(0, 255, 0));
  EXPECT_TRUE(messages.shown.empty()) << "no box on every tick";
  // setText does not emit editingFinished, so the test emits it to stand for leaving the field.
  emit w->eLatencyTol->editingFinished();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Tolerence: '5O' is not a valid whole number.");
}

// The refusal follows the language of the moment, as every field error
// does, and a decimal comma is said; a stored tolerance that is no whole
// number is kept for the program to tell at start, with what is used.
TEST_F(LatencyWindow, ARefusedToleranceIsToldInTheLanguageOfTheMomentAndAStoredOneIsNoted) {
  struct Case {
    const char *typed;
    bool turkish;
    const char *message;
  };
  const Case cases[] = {
      {"5O", true, "Tolerence: '5O' geçerli bir tam sayı değil."},
      {"5O", false, "Tolerence: '5O' is not a valid whole number."},
      {"2,5", false,
       "Tolerence: '2,5' is not a valid whole number. Numbers take a point as the decimal "
       "separator (2.5)."},
      {"2,5", true,
       "Tolerence: '2,5' geçerli bir tam sayı değil. Sayılarda ondalık ayırıcı nokta olmalıdır "
       "(2.5)."},
  };
  auto w = create();
  EXPECT_FALSE(w->storedToleranceNote());
  for (const Case &c : cases) {
    messages.shown.clear();
    // Changed while the window exists: the language must be looked up at the refusal, not kept
    // from creation.
    turkish = c.turkish;
    w->eLatencyTol->setText(c.typed);
    emit w->eLatencyTol->editingFinished();
    ASSERT_EQ(messages.shown.size(), 1u) << c.message;
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
  }
  sovrana::environment_testing::writeFile(settingsPath(), "[LATENCY]\neLatencyTol=25x\n");
  auto stored = create();
  ASSERT_TRUE(stored->storedToleranceNote());
  EXPECT_EQ(stored->storedToleranceNote()->message(false),
            "Tolerence: '25x' cannot be used; 500 ms is used instead.");
}

// ------------------------------------------------------------ messages --

class MessageWindow : public ::testing::Test {
protected:
  // The application exists before the window is made.
  bool applicationMade_ = (sovrana::environment_testing::application(), true);
  // Members are initialised in the order they are declared, so this must stay below
  // applicationMade_.
  TFMsg w;
};

TEST_F(MessageWindow, MessagesPileUpAndTheWindowHidesAtTheEndOfItsShowing) {
  EXPECT_EQ(w.Timer1->interval(), 4000);
  w.showMessage("GPS connected");
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Timer1->isActive());
  QTest::qWait(100);
  w.showMessage("Sounder connected");
  w.showMessage("GPS idle");
  // About 100 ms of the 4000 have passed, leaving near 3900; a restarted timer would show close to
  // 4000.
  EXPECT_LE(w.Timer1->remainingTime(), 3950) << "a message while shown does not prolong it";
  // Calls the handler directly instead of waiting out the four seconds. The text outlives this
  // hiding, unlike a click, so the next message becomes a fourth line.
  w.Timer1Timer();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_EQ(w.Msg->toPlainText(), "GPS connected\nSounder connected\nGPS idle");

  w.showMessage("GPS resumed");
  EXPECT_TRUE(w.isVisible());
  EXPECT_GT(w.Timer1->remainingTime(), 3900) << "a new showing lasts the whole interval";
  EXPECT_EQ(w.Msg->toPlainText(), "GPS connected\nSounder connected\nGPS idle\nGPS resumed");
}

TEST_F(MessageWindow, AClickHidesTheWindowAndEmptiesIt) {
  w.showMessage("GPS connected");
  // In a QPlainTextEdit the mouse events arrive at the viewport, so the click is sent there.
  QTest::mouseClick(w.Msg->viewport(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.Msg->toPlainText(), "");
  w.showMessage("GPS disconnected");
  EXPECT_EQ(w.Msg->toPlainText(), "GPS disconnected");
}

TEST_F(MessageWindow, TheTimerHidesTheWindow) {
  // Set before the message, so that the showing starts with the short interval; the 5000 below is
  // only the longest wait.
  w.Timer1->setInterval(10); // the four seconds, shortened
  w.showMessage("GPS connected");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
  EXPECT_EQ(w.Msg->toPlainText(), "GPS connected");
}

} // namespace
