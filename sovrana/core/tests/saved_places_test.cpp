#include "sovrana/core/saved_places.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sovrana {

void PrintTo(const ScreenRect &r, std::ostream *out);

namespace {

// A 1366 x 768 screen, and the main window's title, menu and tool bars
// along its top, 1334 pixels wide and 129 high, as a first start frames it.
constexpr ScreenRect kArea{0, 0, 1366, 768};
constexpr ScreenRect kBars{3, 12, 1334, 117};

TEST(SavedPlaces, AStoredFrameIsKeptOnTheScreenAndOffTheBarsByTheShortestMove) {
  struct Case {
    const char *what;
    ScreenRect stored;
    ScreenSize smallest;
    ScreenRect kept;
  };
  const Case cases[] = {
      {"a place on the screen and off the bars stays",
       {828, 511, 302, 125},
       {302, 125},
       {828, 511, 302, 125}},
      {"a place at the foot of the screen stays",
       {828, 643, 302, 125},
       {302, 125},
       {828, 643, 302, 125}},
      // Stored on a 1920 x 1080 screen, its left past 1366 was brought to
      // 0 and its top past 768 to 0, over the bars: it goes below them.
      {"a window put over the bars goes below them",
       {0, 0, 302, 125},
       {302, 125},
       {0, 129, 302, 125}},
      {"a window under the bars' lower edge goes below them",
       {0, 12, 227, 496},
       {227, 496},
       {0, 129, 227, 496}},
      {"a window off the right edge comes back whole",
       {1148, 141, 486, 281},
       {486, 281},
       {880, 141, 486, 281}},
      {"a window below the foot comes up", {828, 700, 302, 125}, {302, 125}, {828, 643, 302, 125}},
      // A window of the bars' width and more: right of the bars there is
      // no room, so it goes below them and is made as small as it may.
      {"a tall window below the bars is made smaller",
       {0, 0, 302, 700},
       {302, 125},
       {0, 129, 302, 639}},
      // A window that may not shrink and finds no room clear of the bars:
      // it covers as little of them as it can.
      {"a window with no room clear of the bars covers least of them",
       {100, 100, 400, 700},
       {400, 700},
       {966, 68, 400, 700}},
  };
  const ScreenRect bars[] = {kBars};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect kept = KeepSavedFrame(c.stored, c.smallest, kArea, bars, {});
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(kArea.contains(kept));
  }
}

// Stored on a larger screen, the echogram and the real-time panel would both
// come below the bars at the left edge, one over the other: the one placed
// second goes beside the first, the nearest place clear of it. A stored
// place that is on the screen and off the bars stays, over a window or not.
TEST(SavedPlaces, AFrameThatMustMoveGoesWhereNoOtherWindowIsWhereTheScreenHasRoom) {
  const ScreenRect bars[] = {kBars};
  const ScreenRect realtime{0, 129, 227, 496};
  const ScreenRect others[] = {realtime};
  EXPECT_EQ(KeepSavedFrame({0, 0, 302, 125}, {302, 125}, kArea, bars, others),
            (ScreenRect{227, 129, 302, 125}));
  EXPECT_EQ(KeepSavedFrame({100, 300, 302, 125}, {302, 125}, kArea, bars, others),
            (ScreenRect{100, 300, 302, 125}));
  // No room clear of the others below the bars: the nearest clear of the
  // bars, over them.
  const ScreenRect wall[] = {{0, 129, 1366, 639}};
  EXPECT_EQ(KeepSavedFrame({50, 0, 302, 125}, {302, 125}, kArea, bars, wall),
            (ScreenRect{50, 129, 302, 125}));
}

// The main window, closed maximised on a larger screen (its frame as wide
// and high as that screen and more), keeps no bars clear of itself: it is
// made as large as the screen at its top-left corner.
TEST(SavedPlaces, AFrameLargerThanTheScreenIsMadeAsLargeAsTheScreen) {
  EXPECT_EQ(KeepSavedFrame({-1, -1, 1368, 774}, {400, 300}, kArea, {}, {}),
            (ScreenRect{0, 0, 1366, 768}));
  EXPECT_EQ(KeepSavedFrame({0, 0, 1922, 1086}, {400, 300}, kArea, {}, {}),
            (ScreenRect{0, 0, 1366, 768}));
  // One that may not be made smaller starts at the top-left corner.
  EXPECT_EQ(KeepSavedFrame({300, 200, 1400, 800}, {1400, 800}, kArea, {}, {}),
            (ScreenRect{0, 0, 1400, 800}));
}

} // namespace
} // namespace sovrana
