#include "canvas.h"

#include <QPicture>

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace platform::gdi {
namespace {

using namespace testing;
using Art = std::vector<std::string>;

std::string Show(const Art &art) {
  std::string s = "\n";
  for (const std::string &row : art)
    s += row + "\n";
  return s;
}

#define EXPECT_ART(canvas, expected) EXPECT_EQ(Show((canvas).Art()), Show(expected))

// ---- boxes exclude their right and bottom edges ----

TEST(Boxes, RectangleCoversLeftToRightMinusOne) {
  const Art expected = {
      "..........", ".#####....", ".#rrr#....", ".#rrr#....", ".#####....", "..........",
  };
  // Given either way round, the box is the same.
  for (const Rect box : {Rect{1, 1, 6, 5}, Rect{6, 5, 1, 1}, Rect{1, 5, 6, 1}}) {
    const Canvas canvas = Render(10, 6, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(PS_SOLID, 1));
      dc.SelectBrush(Solid(kRed));
      dc.Rectangle(box.left, box.top, box.right, box.bottom);
    });
    EXPECT_ART(canvas, expected);
  }
}

TEST(Boxes, FigureWithoutPenFillsExactlyTheBox) {
  // With a null pen the fill alone covers the box, right and bottom edges
  // excluded, for every closed figure.
  const Rect box{2, 3, 9, 8};
  for (int figure = 0; figure < 3; ++figure) {
    const Canvas canvas = Render(12, 10, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(PS_NULL, 1));
      dc.SelectBrush(Solid(kBlue));
      if (figure == 0)
        dc.Rectangle(box.left, box.top, box.right, box.bottom);
      else if (figure == 1)
        dc.Ellipse(box.left, box.top, box.right, box.bottom);
      else
        dc.RoundRect(box.left, box.top, box.right, box.bottom, 4, 4);
    });
    EXPECT_EQ(canvas.InkBox(), box) << "figure " << figure;
  }
}

TEST(Boxes, EllipseOutlineTouchesEachEdgeOfTheBoxAndStaysInside) {
  const Rect boxes[] = {{0, 0, 9, 7}, {3, 2, 20, 12}, {1, 1, 12, 12}, {2, 2, 4, 9}, {5, 5, 6, 6}};
  for (const Rect &box : boxes) {
    const Canvas canvas = Render(24, 16, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(PS_SOLID, 1));
      dc.SelectBrush(Hollow());
      dc.Ellipse(box.left, box.top, box.right, box.bottom);
    });
    EXPECT_EQ(canvas.InkBox(), box) << Show(canvas.Art());
  }
}

TEST(Boxes, SmallEllipseGolden) {
  const Canvas canvas = Render(13, 9, [](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    dc.SelectBrush(Solid(kRed));
    dc.Ellipse(1, 1, 12, 8);
  });
  const Art expected = {
      ".............", "....#####....", "..##rrrrr##..", ".#rrrrrrrrr#.", ".#rrrrrrrrr#.",
      ".#rrrrrrrrr#.", "..##rrrrr##..", "....#####....", ".............",
  };
  EXPECT_ART(canvas, expected);
}

// ---- lines leave out their last pixel ----

TEST(Lines, LastPixelIsNotDrawn) {
  struct Case {
    Point from, to;
  };
  const Case cases[] = {
      {{2, 5}, {12, 5}}, {{12, 5}, {2, 5}}, {{5, 1}, {5, 9}},  {{5, 9}, {5, 1}},
      {{1, 1}, {9, 9}},  {{9, 1}, {1, 9}},  {{1, 2}, {13, 6}}, {{3, 9}, {6, 0}},
  };
  for (const Case &c : cases) {
    const Canvas canvas = Render(16, 11, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(PS_SOLID, 1));
      dc.MoveTo(c.from.x, c.from.y);
      dc.LineTo(c.to.x, c.to.y);
      EXPECT_EQ(dc.GetCurrentPosition(), c.to);
    });
    const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite);
    EXPECT_EQ(canvas.Count(kBlack), length) << Show(canvas.Art());
  }
}

TEST(Lines, JoinedSegmentsDrawEveryPixelOnce) {
  // A closed polyline back to its start: the start pixel is drawn by the
  // first segment, every corner once; a line to its own start draws nothing.
  const Canvas canvas = Render(8, 6, [](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    const Point square[] = {{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 1}};
    dc.Polyline(square);
    dc.MoveTo(3, 3);
    dc.LineTo(3, 3);
  });
  const Art expected = {
      "........", ".######.", ".#....#.", ".#....#.", ".######.", "........",
  };
  EXPECT_ART(canvas, expected);
  EXPECT_EQ(canvas.Count(kBlack), 16);
}

// ---- arcs, pies and chords ----

// Ink of a curve in a 41 x 41 box centred on (20, 20).
Canvas DrawArcFamily(int kind, Point start, Point end, LogBrush brush = Hollow()) {
  return Render(45, 45, [&](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    dc.SelectBrush(brush);
    const Rect box{0, 0, 41, 41};
    if (kind == 0)
      dc.Arc(box, start, end);
    else if (kind == 1)
      dc.Pie(box, start, end);
    else
      dc.Chord(box, start, end);
  });
}

TEST(Arcs, RunCounterClockwiseFromStartRayToEndRay) {
  // Rays: right (40, 20), top (20, 0), left (0, 20), bottom (20, 40); the
  // radial points need not lie on the curve.
  struct Case {
    Point start, end;
    Rect ink;
  };
  const Case cases[] = {
      {{90, 20}, {20, -50}, {20, 0, 41, 21}}, // right to top: upper right quarter
      {{20, 0}, {90, 20}, {0, 0, 41, 41}},    // top to right: three quarters
      {{0, 20}, {40, 20}, {0, 20, 41, 41}},   // left to right: lower half
      {{40, 20}, {0, 20}, {0, 0, 41, 21}},    // right to left: upper half
      {{20, 40}, {40, 20}, {20, 20, 41, 41}}, // bottom to right: lower right quarter
  };
  for (const Case &c : cases) {
    const Canvas canvas = DrawArcFamily(0, c.start, c.end);
    EXPECT_EQ(canvas.InkBox(), c.ink) << Show(canvas.Art());
  }
  // The three-quarter arc leaves the upper right quarter open.
  const Canvas threeQuarters = DrawArcFamily(0, {20, 0}, {40, 20});
  EXPECT_EQ(threeQuarters.At(34, 6), kWhite);
  EXPECT_EQ(threeQuarters.At(6, 34), kBlack);
}

TEST(Arcs, EqualPointsDrawTheFullEllipse) {
  const Canvas full = Render(45, 45, [](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    dc.SelectBrush(Hollow());
    dc.Ellipse(0, 0, 41, 41);
  });
  for (const Point p : {Point{40, 20}, Point{3, 7}}) {
    const Canvas arc = DrawArcFamily(0, p, p);
    EXPECT_EQ(arc.InkBox(), (Rect{0, 0, 41, 41}));
    EXPECT_NEAR(arc.Count(kBlack), full.Count(kBlack), 2);
  }
}

TEST(Arcs, PieClosesThroughTheCentreAndChordAcrossTheEnds) {
  // Upper right quarter: the pie's radii run along row 20 and column 20; the
  // chord's straight side runs from (40, 20) to (20, 0).
  const Canvas pie = DrawArcFamily(1, {40, 20}, {20, 0}, Solid(kRed));
  EXPECT_EQ(pie.InkBox(), (Rect{20, 0, 41, 21}));
  EXPECT_EQ(pie.At(20, 20), kBlack);
  EXPECT_EQ(pie.At(30, 20), kBlack);
  EXPECT_EQ(pie.At(20, 10), kBlack);
  EXPECT_EQ(pie.At(28, 12), kRed); // inside, filled

  const Canvas chord = DrawArcFamily(2, {40, 20}, {20, 0}, Solid(kRed));
  EXPECT_EQ(chord.InkBox(), (Rect{20, 0, 41, 21}));
  EXPECT_EQ(chord.At(30, 10), kBlack); // on the chord
  EXPECT_EQ(chord.At(24, 14), kWhite); // below the chord: outside
  EXPECT_EQ(chord.At(31, 7), kRed);    // between chord and curve
}

// ---- rounded rectangles take corner diameters ----

TEST(RoundRects, CornerSizeIsTheDiameter) {
  const Canvas canvas = Render(24, 24, [](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    dc.SelectBrush(Hollow());
    dc.RoundRect(0, 0, 21, 21, 10, 10);
  });
  EXPECT_EQ(canvas.InkBox(), (Rect{0, 0, 21, 21}));
  // The straight sides start about half a diameter from each corner.
  EXPECT_EQ(canvas.At(0, 0), kWhite);
  EXPECT_EQ(canvas.At(0, 10), kBlack);
  EXPECT_EQ(canvas.At(10, 0), kBlack);
  // A corner 10 pixels across starts its flat top 3 pixels in.
  EXPECT_EQ(canvas.At(3, 0), kBlack);
  EXPECT_EQ(canvas.At(2, 0), kWhite);
  EXPECT_EQ(canvas.At(0, 3), kBlack);
  EXPECT_EQ(canvas.At(0, 2), kWhite);
  EXPECT_EQ(canvas.At(20, 14), kBlack);
  EXPECT_EQ(canvas.At(20, 18), kWhite);

  // Corner size 0 is a plain rectangle.
  const Canvas square = Render(24, 24, [](DeviceContext &dc) {
    dc.SelectBrush(Hollow());
    dc.RoundRect(0, 0, 21, 21, 0, 0);
  });
  const Canvas rectangle = Render(24, 24, [](DeviceContext &dc) {
    dc.SelectBrush(Hollow());
    dc.Rectangle(0, 0, 21, 21);
  });
  EXPECT_EQ(square.Art(), rectangle.Art());
}

// ---- pens ----

// Thickness of a horizontal line drawn with a given pen, in rows.
int LineThickness(const LogPen &pen) {
  const Canvas canvas = Render(60, 40, [&](DeviceContext &dc) {
    dc.SelectPen(pen);
    dc.MoveTo(10, 20);
    dc.LineTo(50, 20);
  });
  int rows = 0;
  for (int y = 0; y < 40; ++y)
    rows += canvas.At(30, y) == kBlack;
  return rows;
}

TEST(Pens, WidthZeroIsOnePixelAndWidthsUpTo15AreThatWide) {
  for (int width = 0; width <= 15; ++width)
    EXPECT_EQ(LineThickness(Pen(PS_SOLID, width)), std::max(1, width)) << "width " << width;
}

TEST(Pens, WideDashedPensDrawSolid) {
  for (std::uint32_t style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    const Canvas canvas = Render(60, 10, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(style, 3));
      dc.MoveTo(5, 5);
      dc.LineTo(55, 5);
    });
    for (int x = 5; x < 55; ++x)
      EXPECT_EQ(canvas.At(x, 5), kBlack) << "style " << style << " x " << x;
  }
}

// Runs of equal pixels along row 1 of a 1-pixel line from x = 0.
std::vector<int> Runs(const Canvas &canvas, int length) {
  std::vector<int> runs;
  ColorRef current = canvas.At(0, 1);
  int n = 0;
  for (int x = 0; x < length; ++x) {
    if (canvas.At(x, 1) == current) {
      ++n;
      continue;
    }
    runs.push_back(n);
    current = canvas.At(x, 1);
    n = 1;
  }
  runs.push_back(n);
  return runs;
}

TEST(Pens, OnePixelStylesFollowTheirPatternAndBackgroundMode) {
  struct Case {
    std::uint32_t style;
    std::vector<int> runs; // on, off, on, ... over the first 48 pixels
  };
  const Case cases[] = {
      {PS_SOLID, {48}},
      {PS_INSIDEFRAME, {48}},
      {PS_DASH, {18, 6, 18, 6}},
      {PS_DOT, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {PS_DASHDOT, {9, 6, 3, 6, 9, 6, 3, 6}},
      {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3}},
  };
  for (const Case &c : cases) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
      const Canvas canvas = Render(60, 3, [&](DeviceContext &dc) {
        dc.SetBkMode(mode);
        dc.SetBkColor(kRed);
        dc.SelectPen(Pen(c.style, 1));
        dc.MoveTo(0, 1);
        dc.LineTo(58, 1);
      });
      EXPECT_EQ(Runs(canvas, 48), c.runs) << "style " << c.style;
      const ColorRef gap = mode == OPAQUE ? kRed : kWhite;
      if (c.runs.size() > 1) {
        EXPECT_EQ(canvas.At(c.runs[0], 1), gap) << "style " << c.style << " mode " << mode;
      }
    }
  }
  EXPECT_EQ(LineThickness(Pen(PS_NULL, 1)), 0);
  EXPECT_EQ(LineThickness(Pen(PS_NULL, 5)), 0);
}

TEST(Pens, WidePenIsCentredOnTheOutlineAndInsideFrameStaysInTheBox) {
  struct Case {
    std::uint32_t style;
    int width;
    Rect ink;
  };
  const Rect box{10, 10, 30, 25};
  const Case cases[] = {
      {PS_SOLID, 1, box},
      {PS_SOLID, 3, {9, 9, 31, 26}},
      {PS_SOLID, 5, {8, 8, 32, 27}},
      {PS_SOLID, 4, {8, 8, 32, 27}},
      {PS_INSIDEFRAME, 1, box},
      {PS_INSIDEFRAME, 4, box},
      {PS_INSIDEFRAME, 5, box},
  };
  for (const Case &c : cases) {
    for (int figure = 0; figure < 2; ++figure) {
      const Canvas canvas = Render(40, 35, [&](DeviceContext &dc) {
        dc.SelectPen(Pen(c.style, c.width));
        dc.SelectBrush(Hollow());
        if (figure == 0)
          dc.Rectangle(box.left, box.top, box.right, box.bottom);
        else
          dc.Ellipse(box.left, box.top, box.right, box.bottom);
      });
      EXPECT_EQ(canvas.InkBox(), c.ink) << "style " << c.style << " width " << c.width << " figure "
                                        << figure << Show(canvas.Art());
    }
  }
  // An inside-frame rectangle's band is the pen's width thick, inward.
  const Canvas frame = Render(40, 35, [&](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_INSIDEFRAME, 4));
    dc.SelectBrush(Hollow());
    dc.Rectangle(box.left, box.top, box.right, box.bottom);
  });
  for (int x = 10; x < 16; ++x)
    EXPECT_EQ(frame.At(x, 17), x < 14 ? kBlack : kWhite) << x;
}

// ---- brushes ----

TEST(Brushes, HatchesRepeatEveryEightPixelsInTheBrushColour) {
  // A hatch is a predicate of device position, the same wherever the
  // figure lies; check its density and its direction.
  struct Case {
    std::int32_t hatch;
    bool (*on)(int x, int y, int phaseX, int phaseY);
  };
  const Case cases[] = {
      {HS_HORIZONTAL, [](int, int y, int, int py) { return y % 8 == py; }},
      {HS_VERTICAL, [](int x, int, int px, int) { return x % 8 == px; }},
      {HS_FDIAGONAL, [](int x, int y, int px, int) { return (x - y + 64) % 8 == px; }},
      {HS_BDIAGONAL, [](int x, int y, int px, int) { return (x + y) % 8 == px; }},
      {HS_CROSS, [](int x, int y, int px, int py) { return x % 8 == px || y % 8 == py; }},
  };
  for (const Case &c : cases) {
    const Canvas canvas = Render(24, 24, [&](DeviceContext &dc) {
      dc.SetBkMode(TRANSPARENT);
      dc.FillRect(Rect{0, 0, 24, 24}, Hatch(c.hatch, kBlue));
    });
    // Find the phase from the pixels, then require the whole pattern.
    int px = -1, py = -1;
    for (int i = 0; i < 8 && px < 0; ++i)
      for (int j = 0; j < 8 && px < 0; ++j) {
        bool all = true;
        for (int y = 0; y < 24 && all; ++y)
          for (int x = 0; x < 24 && all; ++x)
            all = (canvas.At(x, y) == kBlue) == c.on(x, y, i, j);
        if (all) {
          px = i;
          py = j;
        }
      }
    EXPECT_TRUE(px >= 0 && py >= 0) << "hatch " << c.hatch << Show(canvas.Art());
  }
}

TEST(Brushes, DiagonalCrossCoversBothDiagonalsOnly) {
  const Canvas canvas = Render(16, 16, [](DeviceContext &dc) {
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kRed);
    dc.FillRect(Rect{0, 0, 16, 16}, Hatch(HS_DIAGCROSS, kBlue));
  });
  const int blue = canvas.Count(kBlue);
  EXPECT_GE(blue, 2 * 16 * 2 - 8);
  EXPECT_LE(blue, 2 * 16 * 2 + 16);
  EXPECT_EQ(blue + canvas.Count(kRed), 256);
}

TEST(Brushes, HatchGapsTakeTheBackgroundOnlyWhenOpaque) {
  for (int mode : {TRANSPARENT, OPAQUE}) {
    const Canvas canvas = Render(
        16, 16,
        [&](DeviceContext &dc) {
          dc.SetBkMode(mode);
          dc.SetBkColor(kRed);
          dc.SelectPen(Pen(PS_NULL, 1));
          dc.SelectBrush(Hatch(HS_HORIZONTAL, kBlue));
          dc.Rectangle(0, 0, 16, 16);
        },
        kGreen);
    EXPECT_EQ(canvas.Count(kBlue), 32);
    EXPECT_EQ(canvas.Count(mode == OPAQUE ? kRed : kGreen), 256 - 32);
  }
}

TEST(Modes, UnknownBackgroundModeIsRefused) {
  Canvas canvas(1, 1);
  PainterDeviceContext dc(canvas.image);
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.SetBkMode(3), 0);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
}

TEST(Clipping, NothingIsDrawnOutsideTheClipRectangle) {
  const Canvas canvas = Render(20, 20, [](DeviceContext &dc) {
    dc.SetClipRect(Rect{5, 6, 12, 15});
    dc.SelectBrush(Solid(kRed));
    dc.Rectangle(0, 0, 20, 20);
    dc.SetPixel(2, 2, kBlue);
    dc.SetClipRect(std::nullopt);
    dc.SetPixel(18, 18, kBlue);
  });
  EXPECT_EQ(canvas.InkBox(), (Rect{5, 6, 19, 19}));
  EXPECT_EQ(canvas.Count(kRed), 7 * 9);
  EXPECT_EQ(canvas.At(2, 2), kWhite);
}

} // namespace
} // namespace platform::gdi

namespace platform::gdi {
namespace {

using namespace testing;

TEST(LongLines, FarOutsideStretchesAreSkippedButKeepTheDashPhase) {
  // A line from two billion pixels away still ends where it should; the
  // skipped part counts towards the dash pattern.
  const Canvas solid = Render(40, 3, [](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_SOLID, 1));
    dc.MoveTo(-2000000000, 1);
    dc.LineTo(2000000000, 1);
  });
  EXPECT_EQ(solid.Count(kBlack), 40);

  const int start = -1000003;
  const Canvas dashed = Render(40, 3, [&](DeviceContext &dc) {
    dc.SelectPen(Pen(PS_DASH, 1));
    dc.MoveTo(start, 1);
    dc.LineTo(39, 1);
  });
  for (int x = 0; x < 39; ++x) {
    const bool dash = (x - start) % 24 < 18;
    EXPECT_EQ(dashed.At(x, 1), dash ? kBlack : kWhite) << x;
  }
  EXPECT_EQ(dashed.At(39, 1), kWhite); // the end pixel

  // A steep line far outside on one side only.
  const Canvas steep = Render(20, 20, [](DeviceContext &dc) {
    dc.MoveTo(10, -500000000);
    dc.LineTo(10, 500000000);
    dc.MoveTo(-300000000, -300000000);
    dc.LineTo(300000000, 300000000);
  });
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(steep.At(10, i), kBlack) << i;
    EXPECT_EQ(steep.At(i, i), kBlack) << i;
  }
}

TEST(LongLines, FiguresSpanningTheWholeCoordinateRange) {
  // Boxes from -2e9 to 2e9 whose top edge runs along row 20 of a 40 x 40
  // image: the visible part is a straight top edge over a fill.
  constexpr int B = 2000000000;
  const struct {
    const char *name;
    void (*draw)(DeviceContext &);
    int outline, fill;
  } cases[] = {
      {"rectangle", [](DeviceContext &dc) { dc.Rectangle(-B, 20, B, B); }, 40, 19 * 40},
      {"ellipse", [](DeviceContext &dc) { dc.Ellipse(-B, 20, B, B); }, 40, 19 * 40},
      {"round rectangle", [](DeviceContext &dc) { dc.RoundRect(-B, 20, B, B, 99, 99); }, 40,
       19 * 40},
      {"arc",
       [](DeviceContext &dc) {
         dc.Arc(Rect{-B, 20, B, B}, Point{B, 0}, Point{-B, 0});
       },
       40, 0},
      {"wide ellipse",
       [](DeviceContext &dc) {
         dc.SelectPen(Pen(PS_SOLID, 5));
         dc.Ellipse(-B, 20, B, B);
       },
       5 * 40, 17 * 40},
      {"filled whole range",
       [](DeviceContext &dc) {
         dc.SelectPen(Pen(PS_NULL, 1));
         dc.Rectangle(-B, -B, B, B);
       },
       0, 40 * 40},
  };
  for (const auto &c : cases) {
    const Canvas canvas = Render(40, 40, [&](DeviceContext &dc) {
      dc.SelectBrush(Solid(kRed));
      c.draw(dc);
    });
    EXPECT_EQ(canvas.Count(kBlack), c.outline) << c.name;
    EXPECT_EQ(canvas.Count(kRed), c.fill) << c.name;
  }
}

// A pixel at either end of the 32-bit range (a grid dot or a point far
// away) lies beyond the image and draws nothing; one inside lands where
// it is asked for.
TEST(LongLines, PixelsAtTheEndsOfTheCoordinateRangeDrawNothing) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  const Canvas canvas = Render(8, 8, [&](DeviceContext &dc) {
    for (const std::int32_t far : {kMost, kLeast}) {
      EXPECT_TRUE(dc.SetPixel(far, 3, kRed));
      EXPECT_TRUE(dc.SetPixel(3, far, kRed));
      EXPECT_TRUE(dc.SetPixel(far, far, kRed));
    }
    EXPECT_TRUE(dc.SetPixel(5, 6, kRed));
  });
  EXPECT_EQ(canvas.Count(kRed), 1);
  EXPECT_EQ(canvas.At(5, 6), kRed);
}

// A bitmap lands pixel for pixel, whether it is another image (drawn
// straight from its memory) or the target itself (where source and
// destination overlap), and mirrored when the destination runs backwards.
TEST(Bitmaps, CopiedOneToOneFromAnotherImageOrTheTargetItself) {
  Canvas source(4, 3);
  const std::vector<std::pair<int, ColorRef>> inks = {{0, kRed},   {1, kGreen}, {2, kBlue},
                                                      {4, kBlack}, {7, kBlue},  {8, kGreen},
                                                      {10, kRed},  {11, kBlack}};
  for (const auto &[at, ink] : inks)
    source.image.setPixel(at % 4, at / 4, qRgb(RedOf(ink), GreenOf(ink), BlueOf(ink)));
  const struct {
    bool fromTarget;
    Rect destination, part;
    Art expected;
  } cases[] = {
      {false, {1, 1, 5, 4}, {0, 0, 4, 3}, {"......", ".rgb..", ".#..b.", ".g.r#.", "......"}},
      {false, {0, 0, 2, 2}, {1, 1, 3, 3}, {"......", ".r....", "......", "......", "......"}},
      {false, {5, 1, 1, 4}, {0, 0, 4, 3}, {"......", "..bgr.", ".b..#.", ".#r.g.", "......"}},
      // The target's own top-left 4 x 3 pixels, one to the right and down.
      {true, {1, 1, 5, 4}, {0, 0, 4, 3}, {"rgb...", "#rgb..", "g#..b.", ".g.r#.", "......"}},
  };
  for (const auto &c : cases) {
    Canvas canvas(6, 5);
    if (c.fromTarget)
      for (const auto &[at, ink] : inks)
        canvas.image.setPixel(at % 4, at / 4, qRgb(RedOf(ink), GreenOf(ink), BlueOf(ink)));
    {
      PainterDeviceContext dc(canvas.image);
      dc.StretchDib(c.destination, BitmapOf(c.fromTarget ? canvas.image : source.image), c.part);
    }
    EXPECT_ART(canvas, c.expected) << c.fromTarget;
  }
}

// A picture stretched from the far edge of the 32-bit range to the view (a
// picture shape far larger than the view) shows the part of it that falls
// in the view: its last column, or its middle.
TEST(Bitmaps, StretchedAcrossTheWhole32BitRangeShowTheirPartInView) {
  Canvas source(2, 1);
  source.image.setPixel(0, 0, qRgb(255, 0, 0));
  source.image.setPixel(1, 0, qRgb(0, 0, 255));
  const struct {
    Rect destination;
    Art expected;
  } cases[] = {
      {{INT32_MIN, 0, 1, 2}, {"b...", "b...", "...."}},
      {{INT32_MIN, 1, 2, INT32_MAX}, {"....", "bb..", "bb.."}},
      {{INT32_MIN, INT32_MIN, INT32_MAX / 2, INT32_MAX}, {"bbbb", "bbbb", "bbbb"}},
      // The view in the left half; run backwards, the picture is mirrored.
      {{INT32_MIN / 2, 0, INT32_MAX, 1}, {"rrrr", "....", "...."}},
      {{INT32_MAX, 0, INT32_MIN / 2, 1}, {"bbbb", "....", "...."}},
  };
  for (const auto &c : cases) {
    Canvas canvas(4, 3);
    {
      PainterDeviceContext dc(canvas.image);
      dc.StretchDib(c.destination, BitmapOf(source.image), Rect{0, 0, 2, 1});
    }
    EXPECT_ART(canvas, c.expected) << c.destination.left << " " << c.destination.top;
  }
}

TEST(Backends, PainterPathAndDirectPixelsDrawTheSame) {
  // A 24-bit image goes through QPainter for one-pixel pens, a 32-bit one
  // is written directly; both must give the same picture.
  const auto scene = [](DeviceContext &dc) {
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kRed);
    dc.SetClipRect(Rect{2, 2, 58, 38});
    dc.SelectPen(Pen(PS_DASHDOT, 1, kBlue));
    dc.SelectBrush(Hatch(HS_CROSS, kGreen));
    dc.Ellipse(0, 0, 50, 30);
    dc.SelectPen(Pen(PS_DOT, 0));
    const Point zigzag[] = {{1, 35}, {20, 5}, {40, 35}, {59, 5}};
    dc.Polyline(zigzag);
    dc.SetBkMode(TRANSPARENT);
    dc.Arc(Rect{10, 10, 60, 40}, Point{60, 25}, Point{10, 25});
  };
  Canvas direct(60, 40);
  QImage viaPainter(60, 40, QImage::Format_RGB888);
  viaPainter.fill(Qt::white);
  {
    PainterDeviceContext a(direct.image);
    scene(a);
    PainterDeviceContext b(viaPainter);
    scene(b);
  }
  EXPECT_EQ(direct.image, viaPainter.convertToFormat(QImage::Format_RGB32));
  EXPECT_GT(direct.Count(kBlue), 20);
  EXPECT_GT(direct.Count(kRed), 20);
}

} // namespace
} // namespace platform::gdi

namespace platform::gdi {
namespace {

using namespace testing;

TEST(Goldens, CurvesAndPolygonsPixelForPixel) {
  // Small exact pictures of each figure (black pen, red fill), checked by
  // eye once: arcs run counter-clockwise from the start ray, pies close
  // through the centre, chords across their ends, fills never pass the
  // outline.
  const struct {
    const char *name;
    void (*draw)(DeviceContext &);
    Art art;
  } cases[] = {
      {"arc",
       [](DeviceContext &dc) {
         dc.SelectBrush(Hollow());
         dc.Arc(Rect{1, 1, 16, 12}, Point{16, 2}, Point{1, 11});
       },
       {
           ".................",
           "......#####......",
           "....##.....##....",
           "..##.........##..",
           "..#..............",
           ".#...............",
           ".#...............",
           ".#...............",
           "..#..............",
           "..##.............",
           ".................",
           ".................",
           ".................",
       }},
      {"pie",
       [](DeviceContext &dc) {
         dc.Pie(Rect{1, 1, 16, 12}, Point{16, 6}, Point{8, 0});
       },
       {
           ".................",
           "........###......",
           "........#rr##....",
           "........#rrrr##..",
           "........#rrrrr#..",
           "........#rrrrrr#.",
           "........########.",
           ".................",
           ".................",
           ".................",
           ".................",
           ".................",
           ".................",
       }},
      {"chord",
       [](DeviceContext &dc) {
         dc.Chord(Rect{1, 1, 16, 12}, Point{0, 0}, Point{16, 12});
       },
       {
           ".................",
           ".................",
           ".................",
           "..##.............",
           "..#r#............",
           ".#rrr##..........",
           ".#rrrrr#.........",
           ".#rrrrrr#........",
           "..#rrrrrr##......",
           "..##rrrrrrr#.....",
           "....##rrrrr##....",
           "......#####......",
           ".................",
       }},
      {"round rectangle",
       [](DeviceContext &dc) { dc.RoundRect(1, 1, 16, 12, 6, 4); },
       {
           ".................",
           "..#############..",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           ".#rrrrrrrrrrrrr#.",
           "..#############..",
           ".................",
       }},
      {"polygon",
       [](DeviceContext &dc) {
         const Point p[] = {{1, 1}, {15, 6}, {3, 11}, {8, 6}};
         dc.Polygon(p);
       },
       {
           ".................",
           ".##..............",
           "..####...........",
           "....#r##.........",
           ".....#rr###......",
           "......##rrr###...",
           "........#rrrrr##.",
           ".......#rrrr##...",
           "......#rrr##.....",
           ".....#r###.......",
           "....###..........",
           "...##............",
           ".................",
       }},
      {"wide ellipse",
       [](DeviceContext &dc) {
         dc.SelectPen(Pen(PS_SOLID, 3));
         dc.Ellipse(2, 2, 15, 11);
       },
       {
           ".................",
           "......#####......",
           "....#########....",
           "..#############..",
           "..####rrrrr####..",
           ".###rrrrrrrrr###.",
           ".###rrrrrrrrr###.",
           ".###rrrrrrrrr###.",
           "..####rrrrr####..",
           "..#############..",
           "....#########....",
           "......#####......",
           ".................",
       }},
  };
  for (const auto &c : cases) {
    const Canvas canvas = Render(17, 13, [&](DeviceContext &dc) {
      dc.SelectPen(Pen(PS_SOLID, 1));
      dc.SelectBrush(Solid(kRed));
      c.draw(dc);
    });
    EXPECT_EQ(Show(canvas.Art()), Show(c.art)) << c.name;
  }
}

} // namespace
} // namespace platform::gdi

namespace platform::gdi {
namespace {

using namespace testing;

TEST(Backends, VectorDevicesRecordCurvesNotPixels) {
  // A picture (like a printer or a metafile) keeps the figures as shapes:
  // a large ellipse costs about a kilobyte, and played back it covers
  // its box.
  QPicture picture;
  {
    PainterDeviceContext dc(picture);
    dc.SelectPen(Pen(PS_DOT, 1));
    dc.SelectBrush(Hollow());
    dc.Ellipse(0, 0, 400, 300);
    dc.MoveTo(0, 310);
    dc.LineTo(400, 310);
  }
  EXPECT_LT(picture.size(), 3000u); // pixel by pixel it would take over 10 kB
  Canvas canvas(420, 320);
  {
    QPainter painter(&canvas.image);
    painter.drawPicture(0, 0, picture);
  }
  const std::optional<Rect> ink = canvas.InkBox();
  ASSERT_TRUE(ink);
  EXPECT_NEAR(ink->left, 0, 1);
  EXPECT_NEAR(ink->top, 0, 1);
  EXPECT_NEAR(ink->right, 400, 1);
  EXPECT_NEAR(ink->bottom, 311, 1);
  // Dotted: the line has gaps.
  int dots = 0;
  for (int x = 0; x < 399; ++x)
    dots += canvas.At(x, 310) == kBlack;
  EXPECT_GT(dots, 150);
  EXPECT_LT(dots, 250);
}

} // namespace
} // namespace platform::gdi
