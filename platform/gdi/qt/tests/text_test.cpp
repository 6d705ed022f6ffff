#include "canvas.h"
#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/font_measure.h"
#include "testing/missing.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gdi {
namespace {

using namespace testing;

LogFont Face(const char *face, std::int32_t height, std::int32_t escapement = 0) {
  LogFont lf;
  lf.height = height;
  lf.escapement = escapement;
  lf.orientation = escapement;
  lf.SetFaceName(face);
  return lf;
}

TEST(Fonts, ArialResolvesToItsMetricTwinWithTheFacesDesignMetrics) {
  // Reference values: the OS/2 table of LiberationSans-Regular.ttf and
  // -Bold.ttf read with Python's struct module (average widths 1208 and
  // 1255), and the ascent 1854 and descent 434 that Pillow's FreeType
  // reports at 2048 pixels per em.
  const Font font = Font::Create(Face("Arial", -20));
  ASSERT_TRUE(font);
  EXPECT_EQ(QFontInfo(font.Data()->qfont).family(), "Liberation Sans");

  const std::optional<FaceMetrics> regular = QueryFaceMetrics(Face("Arial", -12));
  ASSERT_TRUE(regular);
  EXPECT_EQ(regular->avgWidth, 1208);
  EXPECT_EQ(regular->cellHeight, 1854 + 434);
  EXPECT_TRUE(regular->trueType);

  LogFont bold = Face("Arial", -12);
  bold.weight = FW_BOLD;
  const std::optional<FaceMetrics> boldMetrics = QueryFaceMetrics(bold);
  ASSERT_TRUE(boldMetrics);
  EXPECT_EQ(boldMetrics->avgWidth, 1255);

  EXPECT_FALSE(QueryFaceMetrics(Face("", -12)));
}

TEST(Fonts, HeightSignChoosesEmOrCellHeight) {
  struct Case {
    std::int32_t height;
    std::int32_t cell, ascent, descent;
  };
  const Case cases[] = {
      {-20, 22, 18, 4}, // em 20: 1854 and 434 of 2048 per em, rounded
      {-2048, 2288, 1854, 434},
      {23, 23, 19, 4}, // cell 23: em 20.6 -> 21 pixels
      {30, 30, 24, 6},
  };
  for (const Case &c : cases) {
    const Font font = Font::Create(Face("Arial", c.height));
    ASSERT_TRUE(font);
    const TextMetrics &tm = font.Data()->metrics;
    EXPECT_EQ(tm.height, c.cell) << c.height;
    EXPECT_EQ(tm.ascent, c.ascent) << c.height;
    EXPECT_EQ(tm.descent, c.descent) << c.height;
    if (c.height < 0) {
      EXPECT_EQ(tm.height - tm.internalLeading, -c.height);
    }
  }
}

TEST(Fonts, CreationFailsWithoutFaceOrWithAbsurdHeight) {
  EXPECT_FALSE(Font::Create(Face("", -12)));
  EXPECT_FALSE(Font::Create(Face("Arial", -20000)));
  EXPECT_TRUE(Font::Create(Face("Arial", 0)));
}

TEST(Fonts, TextMetricsAreTheCreatedFontsWithoutMakingIt) {
  Canvas canvas(4, 4);
  PainterDeviceContext dc(canvas.image);
  for (const char *face : {"Arial", "DejaVu Serif", "Face that is not installed"})
    for (const std::int32_t height : {-10, -1, 0, 23, -16384, -16385})
      for (const std::int32_t width : {0, 7}) {
        LogFont lf = Face(face, height);
        lf.width = width;
        lf.weight = width == 0 ? FW_NORMAL : FW_BOLD;
        const Font font = Font::Create(lf);
        const std::optional<TextMetrics> queried = QueryTextMetrics(lf);
        ASSERT_EQ(bool(font), queried.has_value()) << face << " " << height;
        if (!font) continue;
        dc.SelectFont(font);
        const TextMetrics tm = dc.GetTextMetrics();
        const auto fields = [](const TextMetrics &m) {
          return std::vector{m.height,          m.ascent,       m.descent,      m.internalLeading,
                             m.externalLeading, m.aveCharWidth, m.maxCharWidth, m.weight};
        };
        EXPECT_EQ(fields(*queried), fields(tm)) << face << " " << height << " " << width;
      }
}

// Logical fonts that differ only in what Qt's font does not hold (the
// escapement, orientation and character set) are one font at one size: they
// share what it measured. Any field the face or its size depends on makes
// another. A sized font goes once no logical font holds it, and with it the
// font engines it held.
TEST(Fonts, LogicalFontsOfOneFaceAndSizeShareOneSizedFontWhileOneLives) {
  const Font plain = Font::Create(Face("Arial", -14));
  ASSERT_TRUE(plain);
  LogFont turned = Face("Arial", -14, 450);
  turned.charSet = 162;
  turned.outPrecision = OUT_TT_ONLY_PRECIS;
  const Font turnedFont = Font::Create(turned);
  EXPECT_EQ(turnedFont.Data()->sized, plain.Data()->sized);
  EXPECT_EQ(turnedFont.GetLogFont(), turned);

  std::vector<LogFont> others(8, Face("Arial", -14));
  others[0].height = -15;
  others[1].height = 14;
  others[2].width = 7;
  others[3].underline = 1;
  others[4].strikeOut = 1;
  others[5].weight = FW_BOLD;
  others[6].italic = 1;
  others[7].SetFaceName("Courier New");
  for (const LogFont &other : others) {
    const Font font = Font::Create(other);
    ASSERT_TRUE(font);
    EXPECT_NE(font.Data()->sized, plain.Data()->sized)
        << other.height << " " << other.width << " " << other.FaceName();
  }

  std::weak_ptr<const SizedFont> gone = Font::Create(Face("Arial", -77)).Data()->sized;
  EXPECT_TRUE(gone.expired());
}

TEST(TextMeasure, ExtentsAndCharacterWidths) {
  Canvas canvas(4, 4);
  PainterDeviceContext dc(canvas.image);
  dc.SelectFont(Font::Create(Face("Arial", -20)));
  // Pillow measures "ab" at 20 pixels per em as 22.25 pixels; hinted
  // integer advances may differ by a pixel.
  const Size ab = dc.GetTextExtent("ab");
  EXPECT_NEAR(ab.cx, 22.25, 1.0);
  EXPECT_EQ(ab.cx, dc.GetTextExtent("a").cx + dc.GetTextExtent("b").cx);
  EXPECT_EQ(ab.cy, dc.GetTextMetrics().height);
  EXPECT_EQ(dc.GetTextExtent("").cx, 0);

  const std::optional<AbcWidths> w = dc.GetCharAbcWidths(U'W');
  ASSERT_TRUE(w);
  EXPECT_GT(w->b, 0u);
  EXPECT_EQ(w->a + std::int32_t(w->b) + w->c, dc.GetTextExtent("W").cx);
}

// A control character takes the glyph of a missing one; before a character
// the face lacks, the shaper lays it in the first face standing in for
// others that it has loaded and that maps it, and loads the face standing
// in for a character the first time it meets one: the first shaping of
// "\0中" in "Courier New" at 12 pixels, where a face holding "中" is
// installed, gives 19 pixels and every later one 24. Each line is measured
// at several sizes, and again, as a drawing measures its texts while it
// zooms.
TEST(TextMeasure, LinesOfCharactersTheFaceLacksMeasureAsQtsShaperMeasuresThem) {
  const std::string lines[] = {std::string("\0\xE4\xB8\xAD", 4), // "\0中"
                               "\x01\xE4\xB8\xAD",
                               "\x1F\xE4\xB8\xAD 12.5",
                               "a\x7F\xE4\xB8\xAD",
                               "\xC2\x85\xE4\xB8\xAD",
                               "\x01\xCE\xA9",
                               "\x01\xE0\xB8\x81",
                               std::string("\0\0\xE4\xB8\xAD\0", 6)};
  if (!QFontMetrics(Font::Create(Face("Courier New", -12)).Data()->qfont).inFontUcs4(0x4E2D))
    HS_NOTE_MISSING("no installed face maps \"\xE4\xB8\xAD\" (Debian's fonts-wqy-microhei): "
                    "no face stands in for it, and the line is laid in the font's own face");
  for (const char *face : {"Courier New", "Arial", "DejaVu Sans", "txt"})
    for (const std::int32_t height : {-12, -7, -100, -12})
      for (const std::string &line : lines) {
        const Font font = Font::Create(Face(face, height));
        ASSERT_TRUE(font);
        // A character no face of the machine holds is laid in the own face
        // alone (CharactersNoFaceHoldsAreLaidAsTheOwnFacesMissingGlyph).
        if (!QFontMetrics(font.Data()->qfont).inFontUcs4(QString::fromUtf8(line).toUcs4().back()))
          continue;
        // Measured, then laid by the shaper as the painter lays it after.
        const std::int32_t measured = TextAdvance(font, line);
        const QFontMetrics qt(font.Data()->qfont);
        EXPECT_EQ(measured,
                  qt.horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size()))))
            << face << " " << height << " \"" << QString::fromUtf8(line).toStdString() << "\"";
      }
}

// A character no face of the machine holds (private use, unassigned, a
// script no face has) is laid as the own face's box of a missing glyph, as
// the own face alone lays it, without the shaper looking it up in every
// face it may stand in with; the rest of its line as the shaper lays it.
TEST(TextMeasure, CharactersNoFaceHoldsAreLaidAsTheOwnFacesMissingGlyph) {
  const char32_t lacking[] = {0xE123, 0xF0001, 0x0378};
  for (const char *face : {"Arial", "Courier New", "DejaVu Sans"})
    for (const std::int32_t height : {-12, -40}) {
      const Font font = Font::Create(Face(face, height));
      ASSERT_TRUE(font);
      QFont own = font.Data()->qfont;
      own.setStyleStrategy(QFont::StyleStrategy(own.styleStrategy() | QFont::NoFontMerging));
      for (const char32_t ch : lacking) {
        if (QFontMetrics(font.Data()->qfont).inFontUcs4(uint(ch))) continue; // some face holds it
        const QString one = QString::fromUcs4(&ch, 1);
        const std::string box = one.toStdString();
        const std::string line = box + box + box + "12.5" + box;
        // Three boxes, the number, a box: three runs, each laid whole.
        const int boxes = QFontMetrics(own).horizontalAdvance(one + one + one);
        const int number = QFontMetrics(font.Data()->qfont).horizontalAdvance("12.5");
        const int lastBox = QFontMetrics(own).horizontalAdvance(one);
        EXPECT_GT(lastBox, 0) << face << " " << height;
        EXPECT_EQ(TextAdvance(font, line), boxes + number + lastBox)
            << face << " " << height << " U+" << std::hex << unsigned(ch);
        EXPECT_FALSE(CharAbcWidths(font, ch).has_value());
        // Drawn as the own face alone draws the boxes, and the number after
        // them as the shaper draws it.
        const Canvas drawn = Render(400, 80, [&](DeviceContext &dc) {
          dc.SetBkMode(TRANSPARENT);
          dc.SelectFont(font);
          dc.TextOut(10, 10, line);
        });
        Canvas expected(400, 80);
        {
          QPainter painter(&expected.image);
          painter.setPen(Qt::black);
          const double baseline = 10 + font.Data()->metrics.ascent;
          painter.setFont(own);
          painter.drawText(QPointF(10, baseline), one + one + one);
          painter.setFont(font.Data()->qfont);
          painter.drawText(QPointF(10 + boxes, baseline), "12.5");
          painter.setFont(own);
          painter.drawText(QPointF(10 + boxes + number, baseline), one);
        }
        EXPECT_TRUE(drawn.image == expected.image) << face << " " << height;
      }
    }
}

TEST(TextMeasure, WidthStretchesTheFace) {
  Canvas canvas(4, 4);
  PainterDeviceContext dc(canvas.image);
  const Font natural = Font::Create(Face("Arial", -40));
  dc.SelectFont(natural);
  const int plain = dc.GetTextExtent("xxxxxxxxxx").cx;
  LogFont wide = Face("Arial", -40);
  wide.width = 2 * natural.Data()->metrics.aveCharWidth;
  dc.SelectFont(Font::Create(wide));
  const double ratio = double(dc.GetTextExtent("xxxxxxxxxx").cx) / plain;
  EXPECT_NEAR(ratio, 2.0, 0.15);
}

TEST(TextOut, TopLeftOfTheCellIsAtThePoint) {
  const Font font = Font::Create(Face("Arial", -40));
  const TextMetrics tm = font.Data()->metrics;
  const Canvas canvas = Render(120, 80, [&](DeviceContext &dc) {
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(font);
    dc.TextOut(10, 20, "H");
  });
  const std::optional<Rect> ink = canvas.InkBox();
  ASSERT_TRUE(ink);
  // "H" stands on the baseline, ascent below the point; its cap height is
  // 1409 of 2048 units (27.5 pixels here).
  EXPECT_EQ(ink->bottom, 20 + tm.ascent);
  EXPECT_NEAR(ink->top, 20 + tm.ascent - 27.5, 1.0);
  EXPECT_GE(ink->left, 10);
  EXPECT_LE(ink->left, 14);
}

TEST(TextOut, OpaqueModeFillsExactlyTheCell) {
  const Font font = Font::Create(Face("Arial", -20));
  Size extent;
  for (int mode : {TRANSPARENT, OPAQUE}) {
    const Canvas canvas = Render(
        100, 50,
        [&](DeviceContext &dc) {
          dc.SetBkMode(mode);
          dc.SetBkColor(kRed);
          dc.SetTextColor(kBlue);
          dc.SelectFont(font);
          extent = dc.GetTextExtent("Hig");
          dc.TextOut(10, 15, "Hig");
        },
        kGreen);
    const std::optional<Rect> ink = canvas.InkBox(kGreen);
    ASSERT_TRUE(ink);
    EXPECT_GT(canvas.Count(kBlue), 0);
    if (mode == OPAQUE) {
      EXPECT_EQ(*ink, (Rect{10, 15, 10 + extent.cx, 15 + extent.cy}));
      EXPECT_EQ(canvas.Count(kBlue) + canvas.Count(kRed), extent.cx * extent.cy);
    } else {
      EXPECT_EQ(canvas.Count(kRed), 0);
    }
  }
}

TEST(TextOut, EscapementTurnsTheLineCounterClockwise) {
  struct Case {
    std::int32_t escapement;
    // Where the ink may lie relative to the point (30, 60), as signs of the
    // text's advance (a) and cell height (h) directions.
    int minX, minY, maxX, maxY; // in units: -1 = -advance/height, 0, 1
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1},      // right and down
      {900, 0, -1, 1, 0},   // up, cell to the right
      {1800, -1, -1, 0, 0}, // left, cell above
      {2700, -1, 0, 0, 1},  // down, cell to the left
  };
  for (const Case &c : cases) {
    const Font font = Font::Create(Face("Arial", -16, c.escapement));
    Size extent;
    const Canvas canvas = Render(120, 120, [&](DeviceContext &dc) {
      dc.SetBkMode(TRANSPARENT);
      dc.SelectFont(font);
      extent = dc.GetTextExtent("HHHH");
      dc.TextOut(60, 60, "HHHH");
    });
    const std::optional<Rect> ink = canvas.InkBox();
    ASSERT_TRUE(ink);
    const bool vertical = c.escapement == 900 || c.escapement == 2700;
    const int spanX = vertical ? extent.cy : extent.cx;
    const int spanY = vertical ? extent.cx : extent.cy;
    EXPECT_GE(ink->left, 60 + c.minX * spanX - 1) << c.escapement;
    EXPECT_GE(ink->top, 60 + c.minY * spanY - 1) << c.escapement;
    EXPECT_LE(ink->right, 60 + c.maxX * spanX + 1) << c.escapement;
    EXPECT_LE(ink->bottom, 60 + c.maxY * spanY + 1) << c.escapement;
    // The line runs along its direction: longer that way than across.
    const int along = vertical ? ink->Height() : ink->Width();
    const int across = vertical ? ink->Width() : ink->Height();
    EXPECT_GT(along, 2 * across) << c.escapement;
  }
}

// Texts drawn one after another in one colour over a transparent
// background make a run: a text drawn again in the run, in the same
// logical font at the same point, sets no pixel anew and is not handed to
// the painter again (a painter recording into a picture shows what it was
// handed); anything else drawn, another colour, an opaque background or
// another clip ends the run. Turned texts and letters too large for the
// painter's glyph cache are kept; small upright letters cost less to draw
// again than to look up.
TEST(TextOut, ATextDrawnAgainInARunOfOneColourIsDrawnOnce) {
  const LogFont turned = Face("Arial", -16, 450);
  struct Case {
    const char *name;
    std::function<void(DeviceContext &)> between;
    Point again;
    bool drawnAgain;
    LogFont lf;
  };
  const Case cases[] = {
      {"nothing between", [](DeviceContext &) {}, {10, 20}, false, turned},
      {"another text", [](DeviceContext &dc) { dc.TextOut(40, 20, "B"); }, {10, 20}, false, turned},
      {"its font made again",
       [&](DeviceContext &dc) { dc.SelectFont(Font::Create(turned)); },
       {10, 20},
       false,
       turned},
      {"letters drawn from their outlines",
       [](DeviceContext &) {},
       {10, 20},
       false,
       Face("Arial", -100)},
      {"small upright letters", [](DeviceContext &) {}, {10, 20}, true, Face("Arial", -16)},
      {"another point", [](DeviceContext &) {}, {11, 20}, true, turned},
      {"a line",
       [](DeviceContext &dc) {
         dc.MoveTo(0, 0);
         dc.LineTo(30, 30);
       },
       {10, 20},
       true,
       turned},
      {"a filled box",
       [](DeviceContext &dc) {
         dc.FillRect(Rect{0, 0, 30, 30}, LogBrush{BS_SOLID, kRed, 0});
       },
       {10, 20},
       true,
       turned},
      {"a text in another colour",
       [](DeviceContext &dc) {
         dc.SetTextColor(kRed);
         dc.TextOut(10, 20, "B");
         dc.SetTextColor(kBlack);
       },
       {10, 20},
       true,
       turned},
      {"an opaque text",
       [](DeviceContext &dc) {
         dc.SetBkMode(OPAQUE);
         dc.TextOut(40, 20, "B");
         dc.SetBkMode(TRANSPARENT);
       },
       {10, 20},
       true,
       turned},
      {"another clip",
       [](DeviceContext &dc) {
         dc.SetClipRect(Rect{0, 0, 50, 50});
       },
       {10, 20},
       true,
       turned},
  };
  for (const Case &c : cases) {
    const auto recorded = [&](bool again) {
      QPicture picture;
      {
        PainterDeviceContext dc(picture);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kBlack);
        dc.SelectFont(Font::Create(c.lf));
        dc.TextOut(10, 20, "A");
        c.between(dc);
        if (again) dc.TextOut(c.again.x, c.again.y, "A");
      }
      return picture.size();
    };
    EXPECT_EQ(recorded(true) > recorded(false), c.drawnAgain) << c.name;
  }
}

} // namespace
} // namespace platform::gdi
