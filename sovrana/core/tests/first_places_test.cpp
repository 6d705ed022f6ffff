#include "sovrana/core/first_places.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace sovrana {

void PrintTo(const ScreenRect &r, std::ostream *out) {
  *out << "(" << r.left << ", " << r.top << ") " << r.width << " x " << r.height;
}

namespace {

// A desktop's frame: borders of 4 pixels, a title bar of 30.
constexpr FrameMargins kFrame{4, 30, 4, 4};

// The main window of 1024 x 700 framed at the top-left corner of a screen,
// its title, menu and tool bars down to 97 pixels into its client area.
constexpr ScreenRect kMainFrame{0, 0, 1032, 734};
constexpr ScreenRect kBars{0, 0, 1032, 30 + 97};

TEST(FirstPlaces, TheMainWindowFramesItsDesignedSizeAtTheTopLeftCornerOfWhatTheScreenLeaves) {
  struct Case {
    const char *what;
    ScreenRect area;
    ScreenRect client;
  };
  const Case cases[] = {
      {"room enough", {0, 0, 1920, 1080}, {4, 30, 1024, 700}},
      {"a panel along the top", {0, 40, 1366, 728}, {4, 70, 1024, 694}},
      {"a panel along the left", {48, 0, 1318, 768}, {52, 30, 1024, 700}},
      {"a small screen", {0, 0, 800, 600}, {4, 30, 792, 566}},
      {"no room at all", {0, 0, 6, 20}, {4, 30, 1, 1}},
  };
  for (const Case &c : cases) {
    const ScreenRect client = MainWindowFirstClient({1024, 700}, c.area, kFrame);
    EXPECT_EQ(client, c.client) << c.what;
    if (c.client.width > 1) {
      EXPECT_TRUE(c.area.contains(FrameAround(client, kFrame))) << c.what;
    }
  }
}

TEST(FirstPlaces, AWindowTakesFreeRoomOffTheBarsRightmostThenHighest) {
  struct Case {
    const char *what;
    ScreenSize frame;
    ScreenRect area;
    std::vector<ScreenRect> windows;
    ScreenRect place;
  };
  const Case cases[] = {
      {"beside the main window", {233, 509}, {0, 0, 1366, 768}, {}, {1133, 0, 233, 509}},
      {"too wide to go beside it: below the bars",
       {499, 364},
       {0, 0, 1366, 768},
       {{1133, 0, 233, 509}},
       {634, 127, 499, 364}},
      {"below a window at the right edge",
       {308, 134},
       {0, 0, 1366, 768},
       {{1133, 0, 233, 509}},
       {1058, 509, 308, 134}},
      {"a panel along the top", {233, 509}, {0, 40, 1366, 728}, {}, {1133, 40, 233, 509}},
      {"a panel along the right", {499, 364}, {0, 0, 1326, 768}, {}, {827, 127, 499, 364}},
  };
  for (const Case &c : cases) {
    const ScreenRect place = FirstFramePlace(c.frame, c.area, {&kBars, 1}, c.windows);
    EXPECT_EQ(place, c.place) << c.what;
    EXPECT_TRUE(c.area.contains(place)) << c.what;
    EXPECT_FALSE(place.intersects(kBars)) << c.what;
    for (const ScreenRect &w : c.windows)
      EXPECT_FALSE(place.intersects(w)) << c.what;
  }
}

TEST(FirstPlaces, WithoutFreeRoomAWindowCoversTheLeastKeepingTheBarsClearFirst) {
  const ScreenRect area{0, 0, 600, 400};
  const ScreenRect bars{0, 0, 600, 100};
  // A window fills the right half below the bars: a frame of 400 x 200 must
  // cover part of it, as little as it can, never the bars.
  const ScreenRect other{300, 100, 300, 300};
  const ScreenRect place = FirstFramePlace({400, 200}, area, {&bars, 1}, {&other, 1});
  EXPECT_EQ(place, (ScreenRect{0, 100, 400, 200}));

  // A frame higher than the room below the bars covers as little of them as
  // the screen allows: it reaches down to the bottom edge.
  EXPECT_EQ(FirstFramePlace({200, 350}, area, {&bars, 1}, {}), (ScreenRect{400, 50, 200, 350}));

  // A frame larger than the screen starts at its top-left corner.
  EXPECT_EQ(FirstFramePlace({700, 500}, area, {}, {}), (ScreenRect{0, 0, 700, 500}));
}

TEST(FirstPlaces, WindowsOpeningTogetherAreKeptApartTheHighestPlacedFirst) {
  // The start-up windows in the order the main window shows them (the
  // navigation settings, the offsets, the real-time panel, the echogram),
  // framed, at their sizes in Turkish.
  const std::vector<ScreenSize> sizes{{492, 294}, {499, 364}, {233, 509}, {308, 134}};
  for (const ScreenRect area :
       {ScreenRect{0, 0, 1366, 768}, ScreenRect{0, 0, 1920, 1080}, ScreenRect{0, 32, 1366, 736}}) {
    const std::vector<ScreenRect> places = FirstFramePlaces(sizes, area, {&kBars, 1}, {});
    ASSERT_EQ(places.size(), sizes.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ((ScreenSize{places[i].width, places[i].height}), sizes[i]) << i;
      EXPECT_TRUE(area.contains(places[i])) << i;
      EXPECT_FALSE(places[i].intersects(kBars)) << i;
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(places[i].intersects(places[j])) << i << " and " << j;
    }
    // The tall real-time panel stands at the right edge of the screen.
    EXPECT_EQ(places[2].right(), area.right());
    if (area.width >= 1920) {
      // A large screen has room for all of them beside the main window.
      for (const ScreenRect &place : places)
        EXPECT_FALSE(place.intersects(kMainFrame));
    }
  }
}

} // namespace
} // namespace sovrana
