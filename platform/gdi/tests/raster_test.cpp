// The pixel rules on their own, without a drawing back end: the pixels a
// sink is handed.
#include "platform/gdi/raster.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace platform::gdi::raster {
namespace {

struct Recorder {
  std::vector<std::pair<Point, bool>> pixels;
  void operator()(std::int32_t x, std::int32_t y, bool dash) { pixels.push_back({{x, y}, dash}); }
  int Dashes() const {
    int n = 0;
    for (const auto &p : pixels)
      n += p.second ? 1 : 0;
    return n;
  }
};

TEST(PixelStroke, LinesLeaveOutTheirEndAndDashesCountAlongTheFigure) {
  struct Case {
    std::uint32_t style;
    std::vector<Point> chain;
    bool closed;
    int pixels, dashes;
  };
  const Case cases[] = {
      {PS_SOLID, {{0, 0}, {10, 0}}, false, 10, 10},
      {PS_SOLID, {{3, 9}, {6, 0}}, false, 9, 9},
      {PS_SOLID, {{1, 1}, {6, 1}, {6, 4}, {1, 4}}, true, 16, 16},
      // Dots: three on, three off, counted on across the corner.
      {PS_DOT, {{0, 0}, {4, 0}, {4, 8}}, false, 12, 6},
      {PS_DASH, {{0, 0}, {30, 0}}, false, 30, 24},
  };
  for (const Case &c : cases) {
    Recorder sink;
    PixelStroke<Recorder> stroke(c.style, Rect{0, 0, 100, 100}, sink);
    stroke.Chain(c.chain, c.closed, false);
    EXPECT_EQ(int(sink.pixels.size()), c.pixels) << c.style;
    EXPECT_EQ(sink.Dashes(), c.dashes) << c.style;
    if (!c.closed) {
      for (const auto &p : sink.pixels)
        EXPECT_FALSE(p.first == c.chain.back());
    }
  }
}

TEST(PixelStroke, AHugeSegmentWalksOnlyNearTheVisibleBox) {
  Recorder sink;
  PixelStroke<Recorder> stroke(PS_SOLID, Rect{0, 0, 50, 40}, sink);
  stroke.Segment(Point{-2000000000, 20}, Point{2000000000, 20});
  ASSERT_FALSE(sink.pixels.empty());
  EXPECT_LT(sink.pixels.size(), 100u);
  for (int x = 0; x < 50; ++x)
    EXPECT_NE(std::find(sink.pixels.begin(), sink.pixels.end(), std::pair{Point{x, 20}, true}),
              sink.pixels.end())
        << x;
}

TEST(PixelStroke, ASegmentFarOutsideTheBoxStillCountsEveryPixelOfTheDashPattern) {
  // Dots: three on, three off. 4,000,000,000 pixels off the box leave the
  // pattern 4 pixels into its turn, so the next six are off, off, on, on,
  // on, off.
  Recorder sink;
  PixelStroke<Recorder> stroke(PS_DOT, Rect{0, 0, 100, 100}, sink);
  stroke.Segment(Point{-2000000000, 1000}, Point{2000000000, 1000});
  EXPECT_TRUE(sink.pixels.empty());
  stroke.Segment(Point{0, 20}, Point{6, 20});
  std::vector<bool> dashes;
  for (const auto &p : sink.pixels)
    dashes.push_back(p.second);
  EXPECT_EQ(dashes, (std::vector<bool>{false, false, true, true, true, false}));
}

TEST(PixelStroke, PixelsInsideTheVisibleBoxDoNotDependOnItWithinTheSameSpan) {
  // A band of a 300 x 200 device against the whole device: segments far
  // longer than either box reaches, steep and shallow, solid and dotted.
  const Rect device{0, 0, 300, 200}, band{0, 61, 300, 83};
  const struct {
    Point a, b;
    std::uint32_t style;
  } cases[] = {
      {{-700, -431}, {1101, 688}, PS_SOLID}, // walked whole over the device
      {{-9001, -3107}, {9311, 3170}, PS_SOLID},  {{-7001, -5003}, {7717, 5399}, PS_DOT},
      {{151, -40003}, {163, 40111}, PS_DASHDOT}, {{-3, 70}, {30001, 77}, PS_DASH},
  };
  for (const auto &c : cases) {
    Recorder whole, part;
    PixelStroke<Recorder> all(c.style, device, device, whole);
    PixelStroke<Recorder> banded(c.style, band, device, part);
    all.Segment(c.a, c.b);
    banded.Segment(c.a, c.b);
    std::set<std::pair<std::pair<int, int>, bool>> expected, got;
    for (const auto &[p, dash] : whole.pixels)
      if (Contains(band, p.x, p.y)) expected.insert({{p.x, p.y}, dash});
    for (const auto &[p, dash] : part.pixels)
      if (Contains(band, p.x, p.y)) got.insert({{p.x, p.y}, dash});
    EXPECT_FALSE(expected.empty()) << c.a.x;
    EXPECT_EQ(got, expected) << c.a.x;
  }
}

TEST(EllipseChain, ThinClosedSymmetricAndTouchingEveryEdge) {
  const Rect boxes[] = {{0, 0, 9, 7}, {3, 2, 20, 12}, {1, 1, 12, 12}, {2, 2, 4, 9}, {5, 5, 6, 6}};
  for (const Rect &box : boxes) {
    const std::vector<Point> chain = EllipseChain(box);
    ASSERT_FALSE(chain.empty());
    std::set<std::pair<int, int>> seen;
    int left = box.right, right = box.left, top = box.bottom, bottom = box.top;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const Point a = chain[i], b = chain[(i + 1) % chain.size()];
      EXPECT_TRUE(Contains(box, a.x, a.y));
      // Neighbours (or the same pixel for a one-pixel box): closed and thin.
      EXPECT_LE(std::abs(a.x - b.x), 1);
      EXPECT_LE(std::abs(a.y - b.y), 1);
      EXPECT_TRUE(seen.insert({a.x, a.y}).second) << "pixel visited twice";
      left = std::min(left, a.x), right = std::max(right, a.x);
      top = std::min(top, a.y), bottom = std::max(bottom, a.y);
    }
    EXPECT_EQ(left, box.left);
    EXPECT_EQ(right, box.right - 1);
    EXPECT_EQ(top, box.top);
    EXPECT_EQ(bottom, box.bottom - 1);
    // Mirror symmetry about both middle lines.
    for (const Point &p : chain) {
      EXPECT_TRUE(seen.count({box.left + box.right - 1 - p.x, p.y}));
      EXPECT_TRUE(seen.count({p.x, box.top + box.bottom - 1 - p.y}));
    }
  }
}

TEST(EllipseChain, ASmallBoxAtTheEdgeOfThe32BitRangeHasThePixelsOfTheSameBoxAtTheOrigin) {
  // Markers of points far off the view are drawn in boxes held to the
  // device range: the curve must not wrap round it.
  constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const std::pair<int, int> sizes[] = {{5, 5}, {4, 7}, {2, 3}};
  for (const auto &[w, h] : sizes) {
    std::set<std::pair<std::int64_t, std::int64_t>> atOrigin;
    for (const Point &p : EllipseChain(Rect{0, 0, w, h}))
      atOrigin.insert({p.x, p.y});
    const Point corners[] = {
        {kMax - w, kMax - h}, {kMin, kMin}, {kMax - w, kMin}, {kMin, kMax - h}};
    for (const Point &c : corners) {
      std::set<std::pair<std::int64_t, std::int64_t>> shifted;
      for (const Point &p : EllipseChain(Rect{c.x, c.y, c.x + w, c.y + h}))
        shifted.insert({std::int64_t(p.x) - c.x, std::int64_t(p.y) - c.y});
      EXPECT_EQ(shifted, atOrigin) << w << "x" << h << " at " << c.x << "," << c.y;
    }
  }
}

TEST(Figure, ArcsRunCounterClockwiseAndPiesEndAtTheCentre) {
  // A quarter from the right ray to the top ray of a 41 x 41 box.
  Figure arc{FigureKind::Arc, Rect{0, 0, 41, 41}, 0, 0, Point{40, 20}, Point{20, 0}};
  const std::vector<Point> chain = arc.Chain();
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain.front(), (Point{40, 20}));
  EXPECT_EQ(chain.back(), (Point{20, 0}));
  for (const Point &p : chain)
    EXPECT_TRUE(p.x >= 20 && p.y <= 20) << p.x << "," << p.y;
  EXPECT_FALSE(arc.FullTurn());
  Figure pie = arc;
  pie.kind = FigureKind::Pie;
  EXPECT_EQ(pie.Chain().back(), (Point{20, 20}));
  Figure full = arc;
  full.end = full.start;
  EXPECT_TRUE(full.FullTurn());
  EXPECT_EQ(full.Chain().size(), EllipseChain(full.box).size());
}

} // namespace
} // namespace platform::gdi::raster
