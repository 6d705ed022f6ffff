#include "sovrana/core/start_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace sovrana {

void PrintTo(const ScreenRect &r, std::ostream *out);

namespace {

// The judge of an arrangement, written apart from the code it judges: how
// much of the bars and of the windows the places cover, and how many of the
// stored frames' relations they break.
struct Judged {
  long long bars = 0, covered = 0;
  int reversed = 0, sidesChanged = 0;
};

long long Shared(const ScreenRect &a, const ScreenRect &b) {
  const long long w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const long long h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The smallest screen that held the area and every stored frame.
ScreenRect Reference(const ScreenRect &area, const std::vector<StartFrame> &frames) {
  int left = area.left, top = area.top, right = area.right(), bottom = area.bottom();
  for (const StartFrame &f : frames)
    if (f.stored) {
      left = std::min(left, f.stored->left);
      top = std::min(top, f.stored->top);
      right = std::max(right, f.stored->right());
      bottom = std::max(bottom, f.stored->bottom());
    }
  return {left, top, right - left, bottom - top};
}

Judged Judge(const std::vector<StartFrame> &frames, const std::vector<ScreenRect> &places,
             const ScreenRect &area, const std::vector<ScreenRect> &bars,
             const std::vector<ScreenRect> &windows) {
  Judged j;
  const ScreenRect reference = Reference(area, frames);
  const auto middle = [](const ScreenRect &r, bool across) {
    return across ? r.left + r.width / 2.0 : r.top + r.height / 2.0;
  };
  for (std::size_t a = 0; a < places.size(); ++a) {
    for (const ScreenRect &b : bars)
      j.bars += Shared(places[a], b);
    for (const ScreenRect &w : windows)
      j.covered += Shared(places[a], w);
    for (std::size_t b = a + 1; b < places.size(); ++b)
      j.covered += Shared(places[a], places[b]);
    if (!frames[a].stored) continue;
    const ScreenRect &s = *frames[a].stored;
    for (bool across : {true, false}) {
      const double was = middle(s, across) - middle(reference, across);
      const double is = middle(places[a], across) - middle(area, across);
      if ((was < 0 && is > 0) || (was > 0 && is < 0)) ++j.sidesChanged;
    }
    for (std::size_t b = 0; b < places.size(); ++b) {
      if (b == a || !frames[b].stored) continue;
      const ScreenRect &t = *frames[b].stored;
      if (s.right() <= t.left && middle(places[a], true) > middle(places[b], true)) ++j.reversed;
      if (s.bottom() <= t.top && middle(places[a], false) > middle(places[b], false)) ++j.reversed;
    }
  }
  return j;
}

void ExpectAllOnTheArea(const std::vector<ScreenRect> &places, const ScreenRect &area) {
  for (const ScreenRect &p : places)
    EXPECT_TRUE(area.contains(p)) << ::testing::PrintToString(p);
}

// Frames of Sovrana's four start-up panels, window manager's frame
// included: Navigation Settings, Offsets, Realtime Data, Echogram.
constexpr ScreenSize kNavset{492, 292}, kOffsets{499, 362}, kRealtime{235, 439},
    kEchogram{308, 132};

// A main window over a whole screen: its title, menu and tool bars along
// the top, its coordinate bar along the foot.
std::vector<ScreenRect> BarsOf(const ScreenRect &main, int top, int foot) {
  return {{main.left, main.top, main.width, top},
          {main.left, main.bottom() - foot, main.width, foot}};
}

// The three arrangements a surveyor makes on a 1920 x 1080 screen, brought
// to the smaller screens of a survey launch with the main window over the
// whole screen (closed maximised): apart, off the bars, in the order they
// were left.
TEST(StartPlaces, PanelsLeftOnALargerScreenComeApartOffTheBarsAndInTheirOrder) {
  struct Case {
    const char *what;
    std::vector<ScreenRect> stored; // Navset, Offsets, Realtime, Echogram
  };
  const Case cases[] = {
      {"on the right",
       {{1419, 60, kNavset.width, kNavset.height},
        {1399, 680, kOffsets.width, kOffsets.height},
        {1679, 540, kRealtime.width, kRealtime.height},
        {1100, 940, kEchogram.width, kEchogram.height}}},
      {"on the left",
       {{10, 140, kNavset.width, kNavset.height},
        {10, 700, kOffsets.width, kOffsets.height},
        {520, 140, kRealtime.width, kRealtime.height},
        {520, 900, kEchogram.width, kEchogram.height}}},
      {"stacked",
       {{1420, 40, kNavset.width, kNavset.height},
        {1420, 340, kOffsets.width, kOffsets.height},
        {1420, 710, kRealtime.width, kRealtime.height},
        {1660, 710, kEchogram.width, kEchogram.height}}},
  };
  const ScreenRect screens[] = {{0, 0, 1366, 768}, {0, 0, 1280, 720}, {0, 24, 1366, 744}};
  for (const Case &c : cases)
    for (const ScreenRect &area : screens) {
      SCOPED_TRACE(std::string(c.what) + " at " + ::testing::PrintToString(area));
      const std::vector<ScreenRect> bars = BarsOf(area, 120, 40);
      std::vector<StartFrame> frames;
      for (const ScreenRect &s : c.stored)
        frames.push_back({{s.width, s.height}, s});
      const std::vector<ScreenRect> places = ArrangeStartFrames(frames, area, bars, {});
      ASSERT_EQ(places.size(), frames.size());
      ExpectAllOnTheArea(places, area);
      const Judged j = Judge(frames, places, area, bars, {});
      EXPECT_EQ(j.bars, 0);
      EXPECT_EQ(j.covered, 0);
      EXPECT_EQ(j.reversed, 0);
    }
}

// The fault as it was seen: every panel left beyond the right edge of this
// screen came back at its left edge, one over the other, with the right of
// the screen empty. Beside a main window at the top-left corner, Realtime
// Data comes against the right edge and Navigation Settings right of the
// middle; Offsets, too wide to lie beside it there between the bars, is the
// one that crosses the middle.
TEST(StartPlaces, PanelsLeftBeyondTheRightEdgeComeBackAlongTheRightEdgeNotPiledAtTheLeft) {
  const ScreenRect area{0, 0, 1366, 768};
  const std::vector<ScreenRect> bars = BarsOf({0, 0, 1032, 734}, 127, 40);
  const std::vector<StartFrame> frames{
      {kOffsets, ScreenRect{1399, 680, kOffsets.width, kOffsets.height}},
      {kNavset, ScreenRect{1419, 60, kNavset.width, kNavset.height}},
      {kRealtime, ScreenRect{1679, 540, kRealtime.width, kRealtime.height}}};
  const std::vector<ScreenRect> places = ArrangeStartFrames(frames, area, bars, {});
  const Judged j = Judge(frames, places, area, bars, {});
  EXPECT_EQ(j.bars, 0);
  EXPECT_EQ(j.covered, 0);
  EXPECT_EQ(j.reversed, 0);
  EXPECT_LE(j.sidesChanged, 1);
  EXPECT_EQ(places[2].right(), area.right());
  EXPECT_GT(places[1].left + places[1].width / 2, area.width / 2);
  EXPECT_NE(places[0].left, places[1].left);
}

// Where the screen cannot hold them apart, the bars stay clear and
// the panels cover one another as little as it allows; a panel larger than
// the screen starts at its edge.
TEST(StartPlaces, WhereTheScreenCannotHoldThemApartTheBarsStayClearAndTheOverlapIsSmallest) {
  const ScreenRect area{0, 0, 800, 600};
  const std::vector<ScreenRect> bars = BarsOf(area, 120, 40);
  // The map's room is 800 x 440: two frames of 500 x 300 cannot lie apart
  // there; the least they can share is 200 x 160.
  const std::vector<StartFrame> frames{{{500, 300}, std::nullopt}, {{500, 300}, std::nullopt}};
  const std::vector<ScreenRect> places = ArrangeStartFrames(frames, area, bars, {});
  const Judged j = Judge(frames, places, area, bars, {});
  EXPECT_EQ(j.bars, 0);
  EXPECT_EQ(j.covered, 200 * 160);
  // Wider and higher than the screen.
  const std::vector<StartFrame> large{{{900, 700}, ScreenRect{1000, 300, 900, 700}}};
  EXPECT_EQ(ArrangeStartFrames(large, area, bars, {}).front(), (ScreenRect{0, 0, 900, 700}));
}

// Varied screens, main windows and arrangements from a seeded generator. For
// each, an arrangement known to fit is made first (apart, off the bars, off
// the windows already shown), and the stored frames are made from it as
// from a larger screen, moved a little: the places found must be as good as
// the known one (no bar and no window covered), and keep as much of the
// stored order and sides as it does.
TEST(StartPlaces, ArrangementsFromAGeneratorAreAsGoodAsOneKnownToFit) {
  std::mt19937 random(20261218);
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const ScreenSize screens[] = {{1024, 768}, {1280, 720}, {1366, 768},
                                {1440, 900}, {1600, 900}, {1280, 1024}};
  const ScreenSize panels[] = {kNavset, kOffsets, kRealtime, kEchogram, {526, 292}, {250, 520}};
  int judged = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ScreenSize screen = screens[between(0, std::size(screens) - 1)];
    const ScreenRect area{0, between(0, 1) * 32, screen.width, screen.height - between(0, 1) * 32};
    // A main window over the area, or at its top-left corner.
    const bool whole = between(0, 1) == 0;
    const ScreenRect main{area.left, area.top, whole ? area.width : between(700, area.width),
                          whole ? area.height : between(500, area.height)};
    const std::vector<ScreenRect> bars = BarsOf(main, between(90, 140), between(30, 45));
    // A window already shown (the message window), sometimes.
    std::vector<ScreenRect> shown;
    if (between(0, 3) == 0)
      shown.push_back({between(0, area.width - 420), area.bottom() - 230, 420, 230});
    // The known arrangement: panels put at random, apart and off the bars.
    const int count = between(2, 4);
    std::vector<ScreenRect> known;
    for (int tries = 0; tries < 2000 && static_cast<int>(known.size()) < count; ++tries) {
      const ScreenSize size = panels[between(0, std::size(panels) - 1)];
      if (size.width > area.width || size.height > area.height) continue;
      const ScreenRect p{between(area.left, area.right() - size.width),
                         between(area.top, area.bottom() - size.height), size.width, size.height};
      const auto clear = [&](const std::vector<ScreenRect> &rects) {
        return std::none_of(rects.begin(), rects.end(),
                            [&](const ScreenRect &r) { return p.intersects(r); });
      };
      if (clear(bars) && clear(known) && clear(shown)) known.push_back(p);
    }
    if (static_cast<int>(known.size()) < count) continue;
    // Stored on a larger screen: each corner at the same share of the free
    // run there, then moved by up to 40 pixels; some windows never placed.
    const ScreenRect larger{0, 0, area.width + between(0, 900), area.height + between(0, 400)};
    std::vector<StartFrame> frames;
    for (const ScreenRect &p : known) {
      StartFrame &f = frames.emplace_back();
      f.size = {p.width, p.height};
      if (between(0, 5) == 0) continue;
      const auto widen = [&](int start, int length, int from, int fromLength, int to,
                             int toLength) {
        const int run = fromLength - length, toRun = toLength - length;
        const int share = run <= 0 ? 0 : (start - from) * toRun / run;
        return std::clamp(to + share + between(-40, 40), to, to + std::max(0, toRun));
      };
      f.stored =
          ScreenRect{widen(p.left, p.width, area.left, area.width, larger.left, larger.width),
                     widen(p.top, p.height, area.top, area.height, larger.top, larger.height),
                     p.width, p.height};
    }
    const std::vector<ScreenRect> places = ArrangeStartFrames(frames, area, bars, shown);
    ASSERT_EQ(places.size(), frames.size());
    ExpectAllOnTheArea(places, area);
    const Judged mine = Judge(frames, places, area, bars, shown);
    const Judged fits = Judge(frames, known, area, bars, shown);
    ASSERT_EQ(fits.bars + fits.covered, 0);
    EXPECT_EQ(mine.bars, 0);
    EXPECT_EQ(mine.covered, 0);
    EXPECT_LE(std::make_pair(mine.reversed, mine.sidesChanged),
              std::make_pair(fits.reversed, fits.sidesChanged));
    ++judged;
  }
  // The generator made enough arrangements that fit.
  EXPECT_GT(judged, 300);
}

} // namespace
} // namespace sovrana
