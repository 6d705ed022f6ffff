#include "plotra/document/shape_text.h"

#include "counting_context.h"
#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace plotra {
namespace {

using testing::Canvas;
using testing::CountingContext;
using testing::SetUpView;

struct TextView {
  ShapeView view;
  explicit TextView(int w = 200, int h = 100) {
    SetUpView(view, w, h);
    view.fonts.AddDefaultFont(view.transform); // "Arial" 12: 12 pixels here
  }
};

TEST(TextShape, NewTextIsFilledAndHasOneHandleAtItsAnchor) {
  TextView t;
  CTextShape text(0, CadPoint{10, 50}, "Depth");
  EXPECT_EQ(text.GetType(), kTypeText);
  EXPECT_TRUE(text.IsFilledOrClosed());
  EXPECT_EQ(text.GetHandleCount(), 1);
  CadPoint h;
  ASSERT_TRUE(text.GetHandlePoint(7, t.view, h));
  EXPECT_EQ(h, (CadPoint{10, 50}));
  text.MoveHandle(1, {12, 40}, t.view);
  EXPECT_EQ(text.anchor, (CadPoint{12, 40}));
  const auto clone = text.Clone(false, false);
  EXPECT_EQ(static_cast<CTextShape &>(*clone).text, "Depth");
}

TEST(TextShape, LineBreaksCountAsLines) {
  TextView t;
  struct Case {
    const char *text;
    int lines;
  };
  const Case cases[] = {{"ab", 1}, {"ab\r\nc", 2}, {"ab\r\n", 2}, {"ab\r\n\r\nc", 3}, {"", 0}};
  platform::gdi::DeviceContext &dc = t.view.MeasureContext();
  CTextShape text(0, CadPoint{10, 50}, "");
  dc.SelectFont(text.RealizeFont(t.view).font);
  const int cell = dc.GetTextMetrics().height;
  for (const Case &c : cases) {
    text.text = c.text;
    const CTextShape::Measure m = text.MeasureText(dc);
    EXPECT_EQ(m.lines, c.lines) << c.text;
    EXPECT_EQ(m.height, c.lines * cell) << c.text;
  }
}

TEST(TextShape, BackspaceRemovesALineBreakWhole) {
  CTextShape text(0, "ab");
  text.InsertLineBreak();
  EXPECT_EQ(text.text, "ab\r\n");
  text.DeleteLastChar();
  EXPECT_EQ(text.text, "ab");
  text.InsertChar(U'ş');
  EXPECT_EQ(text.text, "abş");
  text.DeleteLastChar();
  EXPECT_EQ(text.text, "ab");
  text.DeleteLastChar();
  text.DeleteLastChar();
  text.DeleteLastChar();
  EXPECT_EQ(text.text, "");
}

TEST(TextShape, RotationTurnsTheOrientationWithinOneTurn) {
  TextView t;
  struct Case {
    std::int16_t orientation;
    double degrees;
    std::int16_t expected;
  };
  const Case cases[] = {{900, 45, 1350}, {900, 300, 300}, {905, 10, 1000}, {0, 360, 0}};
  for (const Case &c : cases) {
    CTextShape text(0, CadPoint{10, 10}, "N");
    text.ownFormat.emplace();
    text.ownFormat->orientation = c.orientation;
    CadMatrix m;
    t.view.transform.BuildTransformMatrix(m, ViewTransform::kRotate, 0, 0, c.degrees, 1, 1, 0, 0, 0,
                                          0, 0);
    text.Transform(m, t.view);
    EXPECT_EQ(text.ownFormat->orientation, c.expected) << c.orientation << " + " << c.degrees;
  }
}

TEST(TextShape, ScalingGivesTheTextAFontOfItsOwn) {
  TextView t;
  CTextShape a(0, CadPoint{10, 10}, "A"), b(0, CadPoint{50, 10}, "B");
  CadMatrix m;
  t.view.transform.BuildTransformMatrix(m, ViewTransform::kScale, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0);
  a.Transform(m, t.view);
  EXPECT_NE(a.fontHandle, 0);
  ASSERT_NE(t.view.fonts.GetFont(a.fontHandle), nullptr);
  EXPECT_DOUBLE_EQ(t.view.fonts.GetFont(a.fontHandle)->size, 24);
  EXPECT_DOUBLE_EQ(t.view.fonts.GetFont(0)->size, 12); // the shared font is untouched
  EXPECT_EQ(b.fontHandle, 0);
  EXPECT_EQ(a.anchor, (CadPoint{20, 20}));
  ASSERT_TRUE(a.ownFormat.has_value()); // the inherited format was copied
  // The same scaling of the other text finds the font just made.
  b.Transform(m, t.view);
  EXPECT_EQ(b.fontHandle, a.fontHandle);
}

TEST(TextShape, UnknownFontFallsBackToFontZero) {
  TextView t;
  CTextShape text(7, CadPoint{10, 50}, "Pier");
  Canvas canvas(200, 100);
  EXPECT_TRUE(text.Draw(*canvas.dc, canvas.All(), t.view, false));
  EXPECT_EQ(text.fontHandle, 0);
  EXPECT_GT(canvas.InkCount(), 20);
}

TEST(TextShape, ScalingTextVanishesWhenZoomedFarOut) {
  TextView t;
  t.view.transform.SetWorldWindow(0, 100000, 200000, 0, 0); // 12 units are 0 pixels
  CTextShape text(0, CadPoint{10, 50}, "Pier");
  Canvas canvas(200, 100);
  text.Draw(*canvas.dc, canvas.All(), t.view, false);
  EXPECT_EQ(canvas.InkCount(), 0);
}

// Heights a hostile file can give: a cached pixel height of INT32_MIN, and a
// font so large below zero that its pixel height clamps to INT32_MIN. Each
// is measured without overflow (UBSan halts on a negation of INT32_MIN).
TEST(TextShape, HeightsAtTheEndOfThe32BitRangeAreMeasuredWithoutOverflow) {
  TextView t;
  CTextShape cached(0, CadPoint{20, 80}, "Pier");
  cached.ownFormat.emplace();
  cached.ownFormat->scale = 0;
  cached.ownFormat->pixelHeight = INT32_MIN;
  EXPECT_EQ(cached.RealizeFont(t.view).height, INT32_MAX);

  CTextShape sized(0, CadPoint{20, 80}, "Pier");
  t.view.fonts.GetFont(0)->size = -1e300;
  EXPECT_EQ(sized.RealizeFont(t.view).height, -INT32_MAX);
  CadRect e;
  sized.GetExtent(e, t.view, false, false, false);
  EXPECT_TRUE(std::isfinite(e.left) && std::isfinite(e.top));
}

TEST(TextShape, ExtentAndHitTestFollowTheTextBox) {
  TextView t;
  CTextShape text(0, CadPoint{20, 80}, "Survey");
  CadRect e;
  text.GetExtent(e, t.view, false, false, false);
  // Hangs from its anchor: left at the anchor, top at the anchor, about a
  // cell high and six letters wide.
  EXPECT_NEAR(e.left, 20, 2);
  EXPECT_NEAR(e.top, 80, 0.01);
  EXPECT_NEAR(e.top - e.bottom, 15, 4);
  EXPECT_GT(e.right - e.left, 30);
  EXPECT_TRUE(text.HitTest({30, 75}, true, t.view));
  EXPECT_FALSE(text.HitTest({30, 85}, true, t.view));
  // Turned a quarter, the text runs upwards from its anchor.
  text.ownFormat.emplace();
  text.ownFormat->orientation = 900;
  text.GetExtent(e, t.view, false, false, false);
  EXPECT_GT(e.top - e.bottom, 30);
  EXPECT_LT(e.right - e.left, 20);
  EXPECT_TRUE(text.HitTest({25, 95}, true, t.view));
  EXPECT_FALSE(text.HitTest({40, 75}, true, t.view));
}

TEST(TextShape, AlignmentAndJustificationPlaceTheBoxAroundTheAnchor) {
  TextView t(200, 100);
  CTextShape text(0, CadPoint{100, 50}, "Sounding");
  CadRect plain;
  text.GetExtent(plain, t.view, false, false, false);
  const double w = plain.right - plain.left, h = plain.top - plain.bottom;
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 8);
  struct Case {
    int alignment, justification;
    double top, left; // expected box edges relative to the anchor, in box sizes
  };
  // Alignment 0 hangs the text from the anchor, 1 centres it, 3 stands it
  // on the anchor; justification 1 centres it, 2 ends it at the anchor.
  const Case cases[] = {{0, 0, 0, 0},    {1, 0, 0.5, 0}, {3, 0, 1, 0},
                        {0, 1, 0, -0.5}, {0, 2, 0, -1},  {1, 1, 0.5, -0.5}};
  for (const Case &c : cases) {
    text.ownFormat.emplace();
    text.ownFormat->Set(c.alignment, c.justification, 0, 1);
    CadRect e;
    text.GetExtent(e, t.view, false, false, false);
    EXPECT_NEAR(e.top - 50, c.top * h, 2) << c.alignment << "/" << c.justification;
    EXPECT_NEAR(e.left - 100, c.left * w, 2) << c.alignment << "/" << c.justification;
    EXPECT_NEAR(e.right - e.left, w, 0.01);
  }
  // Baseline alignment puts the anchor between the top and the bottom.
  text.ownFormat->Set(2, 0, 0, 1);
  CadRect e;
  text.GetExtent(e, t.view, false, false, false);
  EXPECT_GT(e.top, 52);
  EXPECT_LT(e.bottom, 50);
}

// Under a memo each text gets the extent it gets measured alone. The texts
// are measured in order twice, alone and under one memo; each change the
// memo must see (other lines, alignment, justification, font, a turn, the
// scale, the axis direction) comes right after a text whose offsets it
// holds, and repeated texts at other anchors take them. A text of a fixed
// pixel height keeps its font when one axis's scale changes.
TEST(TextShape, TextsMeasuredUnderAMemoGetTheExtentsTheyGetAlone) {
  TextView t;
  CTextShape scaled(0, CadPoint{0, 0}, "A");
  CadMatrix m;
  t.view.transform.BuildTransformMatrix(m, ViewTransform::kScale, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0);
  scaled.Transform(m, t.view);
  const std::int16_t big = scaled.fontHandle; // a font of twice the size
  ASSERT_NE(big, 0);
  enum Window { kPlain, kZoomed, kUpsideDown, kWiderX, kWiderY };
  struct Case {
    std::int16_t font;
    CadPoint anchor;
    const char *text;
    int alignment, justification, orientation;
    Window window;
    int scale = 1;
  };
  const Case cases[] = {
      {0, {20, 80}, "Survey", 0, 0, 0, kPlain},
      {0, {120, 30}, "Survey", 0, 0, 0, kPlain},
      {0, {120, 30}, "Sounding line", 0, 0, 0, kPlain},
      {0, {60, 30}, "Sounding line", 1, 0, 0, kPlain},
      {0, {60, 30}, "Sounding line", 1, 2, 0, kPlain},
      {big, {60, 30}, "Sounding line", 1, 2, 0, kPlain},
      {big, {60, 30}, "Sounding line", 1, 2, 900, kPlain},
      {big, {61, 31}, "Sounding line", 1, 2, 0, kPlain},
      {big, {61, 31}, "Sounding line", 1, 2, 0, kZoomed},
      {big, {61, 31}, "Sounding line", 1, 2, 0, kUpsideDown},
      {0, {5, 5}, "", 3, 1, 0, kUpsideDown},
      {0, {50, 50}, "", 3, 1, 0, kUpsideDown},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kUpsideDown},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kPlain},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kPlain, 0},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kWiderX, 0},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kPlain, 0},
      {0, {50, 50}, "Two\r\nlines", 3, 1, 0, kWiderY, 0},
  };
  const auto measure = [&](const Case &c) {
    switch (c.window) {
    case kPlain:
      t.view.transform.SetWorldWindow(0, 99, 199, 0, 0);
      break;
    case kZoomed:
      t.view.transform.SetWorldWindow(0, 49.5, 99.5, 0, 0);
      break;
    case kUpsideDown:
      t.view.transform.SetWorldWindow(0, 0, 199, 99, 0);
      break;
    case kWiderX: // one axis's scale changes alone
      t.view.transform.worldSquare = false;
      t.view.transform.SetWorldWindow(0, 99, 99.5, 0, 0);
      t.view.transform.worldSquare = true;
      break;
    case kWiderY:
      t.view.transform.worldSquare = false;
      t.view.transform.SetWorldWindow(0, 49.5, 199, 0, 0);
      t.view.transform.worldSquare = true;
      break;
    }
    CTextShape text(c.font, c.anchor, c.text);
    text.ownFormat.emplace();
    text.ownFormat->Set(c.alignment, c.justification, c.orientation, c.scale);
    CadRect e;
    text.GetExtent(e, t.view, true, true, true);
    return e;
  };
  std::vector<CadRect> alone;
  for (const Case &c : cases)
    alone.push_back(measure(c));
  ASSERT_NE(alone[8].right - alone[8].left, alone[7].right - alone[7].left);     // zoomed
  ASSERT_LT(alone[9].top, alone[9].bottom);                                      // upside down
  ASSERT_NE(alone[15].right - alone[15].left, alone[14].right - alone[14].left); // wider
  ASSERT_EQ(alone[15].top - alone[15].bottom, alone[14].top - alone[14].bottom);
  ASSERT_NE(alone[17].top - alone[17].bottom, alone[16].top - alone[16].bottom);
  ASSERT_EQ(alone[17].right - alone[17].left, alone[16].right - alone[16].left);
  const TextBoxMemo memo(t.view);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CadRect e = measure(cases[i]);
    EXPECT_EQ(e.left, alone[i].left) << i;
    EXPECT_EQ(e.top, alone[i].top) << i;
    EXPECT_EQ(e.right, alone[i].right) << i;
    EXPECT_EQ(e.bottom, alone[i].bottom) << i;
  }
}

// The image a text draws on a white canvas of the view's size, and the
// bytes of text the drawing handed the canvas to measure and draw.
QImage Drawn(CTextShape &text, ShapeView &view, std::size_t *handed = nullptr) {
  Canvas canvas(int(view.transform.deviceRect.right), int(view.transform.deviceRect.bottom));
  {
    CountingContext counting(*canvas.dc);
    text.Draw(counting, canvas.All(), view, false);
    if (handed != nullptr) *handed = counting.drawnBytes + counting.measuredBytes;
  }
  canvas.dc.reset();
  return canvas.image;
}

// The view measures through a counting context from now on.
CountingContext &CountMeasures(ShapeView &view) {
  auto counting = std::make_unique<CountingContext>(platform::gdi::CreateMeasureContext());
  CountingContext &measuring = *counting;
  view.SetMeasureContext(std::move(counting));
  return measuring;
}

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

// Control characters draw no letter (the shaper gives each the box of a
// missing glyph after looking it up in every face of the machine): a text
// measures and draws as its printing characters, tabs kept.
TEST(TextShape, ControlCharactersAreNotLaid) {
  TextView t;
  struct Case {
    const char *text, *laid;
  };
  const Case cases[] = {{"ab\x01\x02"
                         "c",
                         "abc"},
                        {"\x1F"
                         "12.5\x7F",
                         "12.5"},
                        {"\xC2\x85"
                         "Pier\xC2\x9F",
                         "Pier"},
                        {"a\tb\x0B", "a\tb"},
                        {"x\ry\nz", "xyz"},
                        {"Line\x01\r\n\x02Two", "Line\r\nTwo"}};
  platform::gdi::DeviceContext &dc = t.view.MeasureContext();
  for (const Case &c : cases) {
    CTextShape text(0, CadPoint{10, 80}, c.text), laid(0, CadPoint{10, 80}, c.laid);
    dc.SelectFont(text.RealizeFont(t.view).font);
    const CTextShape::Measure m = text.MeasureText(dc), expected = laid.MeasureText(dc);
    EXPECT_EQ(m.width, expected.width) << c.laid;
    EXPECT_EQ(m.lines, expected.lines) << c.laid;
    EXPECT_TRUE(Drawn(text, t.view) == Drawn(laid, t.view)) << c.laid;
  }
}

// The shaper's cost grows with the square of a run of marks on one base,
// and marks beyond a few dozen stack out of sight: a base keeps its first
// 30, however many follow it, and each base of a line keeps its own.
TEST(TextShape, ABaseKeepsThirtyOfItsMarks) {
  TextView t(200, 400);
  const std::string acute = "\xCC\x81"; // U+0301
  struct Case {
    std::string text, laid;
  };
  const Case cases[] = {
      {"a" + Repeated(acute, 5000), "a" + Repeated(acute, 30)},
      {"a" + Repeated(acute, 31) + "b" + Repeated(acute, 30),
       "a" + Repeated(acute, 30) + "b" + Repeated(acute, 30)},
      {Repeated(acute, 40) + "c", Repeated(acute, 30) + "c"},
  };
  for (const Case &c : cases) {
    CTextShape text(0, CadPoint{20, 100}, c.text), laid(0, CadPoint{20, 100}, c.laid);
    CountingContext counting(t.view.MeasureContext());
    counting.SelectFont(text.RealizeFont(t.view).font);
    const CTextShape::Measure m = text.MeasureText(counting), expected = laid.MeasureText(counting);
    EXPECT_EQ(m.width, expected.width) << c.laid.size();
    EXPECT_LE(counting.longest, c.laid.size());
    std::size_t handed = 0;
    EXPECT_TRUE(Drawn(text, t.view, &handed) == Drawn(laid, t.view)) << c.laid.size();
    const std::size_t handedLaid = [&] {
      std::size_t n = 0;
      Drawn(laid, t.view, &n);
      return n;
    }();
    EXPECT_LE(handed, handedLaid);
  }
}

// Characters of no width show nothing, and the longest sequence they make
// (a flag's tags) is a few: a run of them keeps its first 30, whichever they
// are, and a run broken by a letter starts again.
TEST(TextShape, ARunOfCharactersOfNoWidthKeepsThirty) {
  TextView t(200, 100);
  const std::string zwsp = "\xE2\x80\x8B", tag = "\xF3\xA0\x81\x81", joiner = "\xE2\x80\x8D";
  struct Case {
    std::string text, laid;
  };
  const Case cases[] = {
      {"a" + Repeated(zwsp, 5000) + "b", "a" + Repeated(zwsp, 30) + "b"},
      {"x" + Repeated(zwsp + tag, 40) + "y", "x" + Repeated(zwsp + tag, 15) + "y"},
      {Repeated("a" + joiner, 200), Repeated("a" + joiner, 200)},
      {Repeated(joiner, 31) + "z" + Repeated(tag, 30),
       Repeated(joiner, 30) + "z" + Repeated(tag, 30)},
  };
  for (const Case &c : cases) {
    CTextShape text(0, CadPoint{20, 80}, c.text), laid(0, CadPoint{20, 80}, c.laid);
    CountingContext counting(t.view.MeasureContext());
    counting.SelectFont(text.RealizeFont(t.view).font);
    EXPECT_EQ(text.MeasureText(counting).width, laid.MeasureText(counting).width) << c.laid.size();
    EXPECT_LE(counting.longest, c.laid.size());
    EXPECT_TRUE(Drawn(text, t.view) == Drawn(laid, t.view)) << c.laid.size();
  }
}

// A line that reaches far off the view is measured by a bound of its
// advance and drawn in pieces of a few letters, only those that can meet
// the view: it draws the pixels its start draws, whether its letters are
// 12 pixels high or larger than the view, and turned. Each case hands the
// shaper a few hundred bytes of its 60,000.
TEST(TextShape, ALineIsLaidOnlyWhereItCanMeetTheView) {
  struct Case {
    double size;
    int orientation;
    int shown; // letters enough to reach across the view
  };
  const Case cases[] = {{12, 0, 30}, {12, 450, 40}, {400, 0, 4}, {400, 1800, 4}, {400, 3150, 4}};
  for (const Case &c : cases) {
    TextView t;
    t.view.fonts.GetFont(0)->size = c.size;
    CTextShape text(0, CadPoint{90, 60}, std::string(60000, 'W'));
    CTextShape start(0, CadPoint{90, 60}, std::string(std::size_t(c.shown), 'W'));
    for (CTextShape *s : {&text, &start}) {
      s->ownFormat.emplace();
      s->ownFormat->Set(0, 0, c.orientation, 1);
    }
    const CountingContext &measuring = CountMeasures(t.view);
    std::size_t handed = 0;
    const QImage image = Drawn(text, t.view, &handed);
    EXPECT_TRUE(image == Drawn(start, t.view)) << c.size << " " << c.orientation;
    EXPECT_LT(handed + measuring.measuredBytes, 2000u) << c.size << " " << c.orientation;
  }
}

// A long line's box holds the line as the shaper lays it, without the
// line being shaped: the bound is what its box and justification take.
// Lines are long from 257 characters, and from fewer where letters are
// larger than the shaper keeps the measures of (128 pixels): 32 at 1000.
TEST(TextShape, ALongLinesBoxHoldsTheLineAsTheShaperLaysIt) {
  TextView t;
  struct Case {
    double size;
    std::string line;
  };
  const Case cases[] = {
      {1, Repeated("fix office 12.5 ", 40)},
      {12, Repeated("fix office 12.5 ", 40)},
      {12, Repeated("\xE6\xB7\xB1\xE5\xBA\xA6", 150)},                         // 深度
      {12, Repeated("\t1\t", 120)},                                            // tabs
      {12, Repeated("\xD8\xB9\xD9\x85\xD9\x82 depth ", 60)},                   // عمق
      {12, Repeated("\xE0\xB8\x84\xE0\xB8\xA7\xE0\xB8\xB2\xE0\xB8\xA1 ", 80)}, // no face here
      {300, Repeated("W", 300)},
      {1000, Repeated("W", 40)},
      {1000, Repeated("fi 7 ", 8)},
  };
  for (const Case &c : cases) {
    t.view.fonts.GetFont(0)->size = c.size;
    CTextShape text(0, CadPoint{10, 50}, c.line);
    CountingContext &measuring = CountMeasures(t.view);
    CadRect e;
    text.GetExtent(e, t.view, false, false, false);
    EXPECT_LT(measuring.measuredBytes, 20u) << c.size << " " << c.line.substr(0, 12);
    measuring.SelectFont(text.RealizeFont(t.view).font);
    const double shaped = t.view.transform.PixelsToWorldX(measuring.GetTextExtent(c.line).cx);
    EXPECT_GE(e.right - e.left, shaped) << c.size << " " << c.line.substr(0, 12);
  }
}

// Copies of a text share it: one text in memory, measured once with a font
// however many copies are measured.
TEST(TextShape, CopiesShareTheirTextAndWhatItMeasures) {
  TextView t;
  CTextShape text(0, CadPoint{10, 50}, Repeated("depth 12.5 ", 20));
  std::vector<std::unique_ptr<CObjShape>> copies;
  for (int i = 0; i < 100; ++i)
    copies.push_back(text.Clone(true, false));
  CountingContext counting(t.view.MeasureContext());
  counting.SelectFont(text.RealizeFont(t.view).font);
  for (const auto &copy : copies) {
    auto &c = static_cast<CTextShape &>(*copy);
    EXPECT_EQ(std::string_view(c.text).data(), std::string_view(text.text).data());
    EXPECT_EQ(c.MeasureText(counting).width, text.MeasureText(counting).width);
  }
  EXPECT_EQ(counting.measuredBytes, text.text.size());
  // A copy given another text holds it alone.
  auto &first = static_cast<CTextShape &>(*copies[0]);
  first.InsertChar(U'!');
  EXPECT_NE(first.text, text.text);
  EXPECT_EQ(static_cast<CTextShape &>(*copies[1]).text, text.text);
}

} // namespace
} // namespace plotra
