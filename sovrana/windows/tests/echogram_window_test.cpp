#include "sovrana/windows/echogram_window.h"

#include "close_request.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace sovrana {
namespace {

class EchogramTest : public testing::WindowTest {
protected:
  std::unique_ptr<TfCanvas> make() {
    auto w = std::make_unique<TfCanvas>(services());
    w->backgroundColour = [] { return Colour(0xFFFFFF); };
    w->takeNewDepth = [this] {
      std::optional<double> d = newDepth;
      newDepth.reset();
      return d;
    };
    return w;
  }
  std::optional<double> newDepth;
};

const QColor kGrey(128, 128, 128), kRed(255, 0, 0), kWhite(255, 255, 255), kBlack(0, 0, 0);

TEST_F(EchogramTest, ADepthIsDrawnAtItsRowAndTheMiddleLineAtHalfTheHeight) {
  auto w = make();
  w->show();
  w->resize(w->width(), 100);
  ASSERT_EQ(w->height(), 100);
  w->DrawEchogramStrip(12.5, 0, 50, 20, 4);
  EXPECT_DOUBLE_EQ(w->history().at(19), 25.0);
  // The newest column (x = 95): grey water above row 25, background below.
  EXPECT_EQ(w->stripImage().pixelColor(95, 10), kGrey);
  EXPECT_EQ(w->stripImage().pixelColor(95, 40), kWhite);
  w->DrawEchogramStrip(60, 0, 50, 20, 4); // below the window, stored unclamped
  EXPECT_DOUBLE_EQ(w->history().at(19), 120.0);
  EXPECT_DOUBLE_EQ(w->history().at(18), 25.0);
  const QImage strip = w->stripImage();
  // The 12.5 m column has moved one column to the left (x = 90).
  EXPECT_EQ(strip.pixelColor(90, 10), kGrey);
  EXPECT_EQ(strip.pixelColor(85, 10), kWhite); // a fresh column: no water
  // Column 19 (x = 95) holds 60 m: water down to the bottom edge.
  EXPECT_EQ(strip.pixelColor(95, 80), kGrey);
  // The bottom line leaves the 12.5 m column towards the newer, deeper one.
  EXPECT_EQ(strip.pixelColor(90, 25), kRed);
  // The middle line, across the strip's width only.
  EXPECT_EQ(strip.pixelColor(42, 50), kBlack);
  EXPECT_EQ(strip.pixelColor(120, 50), kWhite);
  EXPECT_EQ(w->lGridDepth->text(), "25.0 m");
}

TEST_F(EchogramTest, TheLabelHalvesTheRangeInWholeMetresAndTheRangeRulesKeepTopAboveBottom) {
  auto w = make();
  w->sUpDepth->setValue(0);
  w->sDownDepth->setValue(5);
  EXPECT_EQ(w->lGridDepth->text(), "2.0 m");
  w->sDownDepth->setValue(0); // turned onto the top
  EXPECT_EQ(w->sUpDepth->value(), -5);
  w->sUpDepth->setValue(10); // turned past the bottom
  EXPECT_EQ(w->sDownDepth->value(), 15);
  EXPECT_EQ(w->lGridDepth->text(), "12.0 m");
}

TEST_F(EchogramTest, TheWidthFollowsTheColumnsAndOnlyTheHeightCanChange) {
  struct Case {
    int dataWidth, columns, width;
  };
  auto w = make();
  for (const Case c : {Case{4, 20, 150}, Case{4, 200, 1050}, Case{0, 0, 50}}) {
    w->sDataWidth->setValue(c.dataWidth);
    w->sNumberOfData->setValue(c.columns);
    EXPECT_EQ(w->width(), c.width) << c.dataWidth << " " << c.columns;
    w->resize(c.width + 100, 300);
    EXPECT_EQ(w->width(), c.width);
    EXPECT_EQ(w->height(), 300);
  }
}

TEST_F(EchogramTest, ASettingThatGrowsLongerStillShowsWholeInItsEdit) {
  auto w = make();
  w->show();
  // Values with more digits than the first ones: each edit grows to show
  // its value, as it does for the window's first values.
  w->sInterval->setValue(1234500);
  w->sDataWidth->setValue(12345);
  w->sNumberOfData->setValue(199);
  for (const QSpinBox *spin : {w->sInterval, w->sDataWidth, w->sNumberOfData})
    EXPECT_GE(spin->width(), spin->minimumSizeHint().width()) << spin->objectName().toStdString();
}

TEST_F(EchogramTest, AFirstShowingTakesTheKeysDefaultsAndTheMapsBackground) {
  auto w = make();
  w->show();
  EXPECT_EQ(w->sUpDepth->value(), 0);
  EXPECT_EQ(w->sDownDepth->value(), 50);
  EXPECT_EQ(w->sDataWidth->value(), 4);
  // The designed number of columns: the designed 300 x 100 client area.
  EXPECT_EQ(w->sNumberOfData->value(), 50);
  EXPECT_EQ(w->sInterval->value(), 500);
  EXPECT_EQ(w->tEchogram->interval(), 500);
  EXPECT_TRUE(w->tEchogram->isActive());
  EXPECT_EQ(w->size(), QSize(300, 100));
  EXPECT_EQ(w->stripImage().pixelColor(5, 90), kWhite);
  w->sInterval->setValue(0); // stops the timer rather than firing it without pause
  EXPECT_FALSE(w->tEchogram->isActive());
}

TEST_F(EchogramTest, TheTimerDrawsANewDepthOnlyWhileTheWindowIsVisible) {
  auto w = make();
  w->show();
  w->resize(w->width(), 100);
  newDepth = 25.0;
  w->tEchogramTimer();
  EXPECT_DOUBLE_EQ(w->history().at(49), 50.0);
  w->tEchogramTimer(); // no new depth: nothing scrolls
  EXPECT_DOUBLE_EQ(w->history().at(49), 50.0);
  w->Dismiss1->trigger();
  EXPECT_FALSE(w->isVisible());
  newDepth = 10.0;
  w->tEchogramTimer();
  EXPECT_FALSE(newDepth.has_value()); // taken, and dropped
  EXPECT_DOUBLE_EQ(w->history().at(49), 50.0);
}

TEST_F(EchogramTest, ClosingStoresTheFiveValuesAndRestoreDefaultResetsAllButTheInterval) {
  settings().writeString("ECHOGRAM", "sNumberOfData", "500"); // beyond the spin edit's bound
  settings().writeString("ECHOGRAM", "sInterval", "750");
  settings().writeString("ECHOGRAM", "sUpDepth", "ten");
  auto w = make();
  w->show();
  EXPECT_EQ(w->sNumberOfData->value(), 200);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(lastMessage().find("sUpDepth: 'ten'"), std::string::npos) << lastMessage();
  w->sUpDepth->setValue(20);
  w->resize(w->width(), 180);
  w->close();
  EXPECT_EQ(read("ECHOGRAM", "sUpDepth"), "20");
  EXPECT_EQ(read("ECHOGRAM", "sDownDepth"), "50");
  EXPECT_EQ(read("ECHOGRAM", "sNumberOfData"), "200");
  EXPECT_EQ(read("ECHOGRAM", "sInterval"), "750");
  EXPECT_EQ(read("fCanvas", "Height"), "180");
  w->mDefault1Click();
  EXPECT_EQ(w->sUpDepth->value(), 0);
  EXPECT_EQ(w->sNumberOfData->value(), 50);
  EXPECT_EQ(w->sInterval->value(), 750);
  EXPECT_EQ(w->height(), 100);
}

// The echogram offers no close button, and no command shows it again: a
// close request from a window manager (which may offer one all the same)
// leaves it open and stores nothing; the program's own close at its end
// closes it and stores its values.
TEST_F(EchogramTest, AWindowManagersCloseRequestLeavesItOpenAndStoresNothing) {
  auto w = make();
  w->show();
  QApplication::processEvents();
  testing::RequestClose(*w);
  QApplication::processEvents();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(read("ECHOGRAM", "sUpDepth"), "<missing>");
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(read("ECHOGRAM", "sUpDepth"), "0");
}

// The middle-depth label lies on the strip, whose background is the map's
// colour the operator chose: on each, its text stands out at least as a
// readable text must (a contrast ratio of 4.5, measured on the pixels
// shown).
TEST_F(EchogramTest, TheDepthLabelStandsOutFromEveryBackgroundTheOperatorMayChoose) {
  const auto luminance = [](const QColor &c) {
    return RelativeLuminance(
        Rgb(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())));
  };
  const Colour backgrounds[] = {
      0x000000, 0xFFFFFF, 0x800000 /* navy */, 0x00FFFF /* yellow */, 0x808080, 0x0000FF, 0x008000};
  for (Colour background : backgrounds) {
    SCOPED_TRACE("background " + std::to_string(background));
    auto w = make();
    w->backgroundColour = [background] { return background; };
    w->show();
    QApplication::processEvents();
    ASSERT_EQ(w->lGridDepth->text(), "25.0 m");
    const QRect label = w->lGridDepth->geometry();
    const QImage shown = w->grab(label).toImage();
    const double back = luminance(shown.pixelColor(0, 0));
    double best = 1;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        if (label.top() + y == w->height() / 2) continue; // the middle line's row
        const double l = luminance(shown.pixelColor(x, y));
        best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
      }
    EXPECT_GE(best, 4.5);
  }
}

} // namespace
} // namespace sovrana
