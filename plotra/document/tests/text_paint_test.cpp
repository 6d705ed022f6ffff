// Texts painted as part of a drawing, checked against what the shaper lays
// of them on its own: cases of every kind are made from a fixed seed
// (lengths around each bound, scripts, joiners, characters of no width or
// of no face, heights from letters of a pixel to letters of 2000, copies,
// every alignment and justification, turned), so that a mend holds for the
// kind of text and not for a few texts.
#include "platform/text/utf8.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/laid_text.h"
#include "plotra/document/shape_text.h"

#include "counting_context.h"
#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace plotra {
namespace {

using testing::Canvas;
using testing::CountingContext;
using testing::SetUpView;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A drawing of one layer shown one world unit a pixel (SetUpView): a font
// of size s has letters of s pixels.
struct Drawing {
  CadBuf buf;
  ShapeView view;
  explicit Drawing(int w = kWidth, int h = kHeight) {
    view.buffer = &buf;
    SetUpView(view, w, h);
    view.fonts.AddDefaultFont(view.transform);
  }
  CTextShape *Add(CTextShape *text) {
    buf.AddShape(text);
    buf.IndexShape(text, view);
    return text;
  }
  // What a paint handed the shaper, in bytes: measured, drawn, and the
  // longest text at once.
  struct Handed {
    std::size_t measured = 0, drawn = 0, longest = 0;
  };
  // Paints the drawing on a white image; `handed` counts what the paint
  // measured and drew, `glyphs` what it laid.
  QImage Painted(Handed *handed = nullptr, std::uint64_t *glyphs = nullptr) {
    Canvas canvas(int(view.transform.deviceRect.right), int(view.transform.deviceRect.bottom));
    {
      CountingContext counting(*canvas.dc);
      const std::uint64_t before = LaidText::GlyphsLaid();
      buf.Draw(counting, canvas.All(), view);
      if (glyphs != nullptr) *glyphs = LaidText::GlyphsLaid() - before;
      if (handed != nullptr)
        *handed = Handed{counting.measuredBytes, counting.drawnBytes, counting.longest};
    }
    canvas.dc.reset();
    return canvas.image;
  }
};

int Ink(const QImage &image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
  return n;
}

// ---- the cases ----

void Append(std::string &out, char32_t c) {
  platform::text::appendUtf8(out, c);
}

// Runs of characters of one kind, chosen by the generator.
enum class Kind { Latin, Greek, Cyrillic, Arabic, Cjk, Thai, Joined, NoWidth, PrivateUse, Marks };
constexpr Kind kKinds[] = {Kind::Latin,      Kind::Greek, Kind::Cyrillic, Kind::Arabic,
                           Kind::Cjk,        Kind::Thai,  Kind::Joined,   Kind::NoWidth,
                           Kind::PrivateUse, Kind::Marks};

struct Generator {
  std::mt19937 random;
  explicit Generator(std::uint32_t seed) : random(seed) {}
  int Below(int n) { return int(random() % std::uint32_t(n)); }
  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  }

  // Appends characters of one kind, `count` at most, to `line`; answers how
  // many it appended.
  int Run(std::string &line, Kind kind, int count) {
    int n = 0;
    const auto put = [&](char32_t c) {
      if (n < count) {
        Append(line, c);
        ++n;
      }
    };
    const int run = 1 + Below(12);
    for (int i = 0; i < run && n < count; ++i) {
      switch (kind) {
      case Kind::Latin:
        put(i + 1 == run ? U' ' : char32_t(U'a' + Below(26)));
        break;
      case Kind::Greek:
        put(char32_t(0x3B1 + Below(24)));
        break;
      case Kind::Cyrillic:
        put(char32_t(0x430 + Below(32)));
        break;
      case Kind::Arabic:
        put(char32_t(0x628 + Below(18)));
        break;
      case Kind::Cjk:
        put(char32_t(0x4E00 + Below(2000)));
        break;
      case Kind::Thai:
        put(char32_t(0xE01 + Below(40)));
        break;
      case Kind::Joined: // letters and pictographs held by joiners
        put(Below(3) == 0 ? char32_t(0x1F468 + Below(4)) : char32_t(U'a' + Below(26)));
        put(U'\u200D');
        break;
      case Kind::NoWidth: { // spaces and joiners of no width, tags, the grapheme joiner
        static const char32_t none[] = {0x200B, 0x200C, 0x2060, 0xFEFF, 0x034F, 0xE0041, 0xE007F};
        put(none[Below(int(std::size(none)))]);
        break;
      }
      case Kind::PrivateUse: // no face here holds them
        put(char32_t(0xE000 + Below(0x1000)));
        break;
      case Kind::Marks:
        put(char32_t(U'a' + Below(26)));
        for (int m = Below(6); m > 0; --m)
          put(char32_t(0x300 + Below(0x30)));
        break;
      }
    }
    return n;
  }

  // A line of `chars` characters (code points), mostly of letters.
  std::string Line(int chars) {
    std::string line;
    int n = 0;
    while (n < chars) {
      const Kind kind = Below(3) == 0 ? kKinds[Below(int(std::size(kKinds)))] : Kind::Latin;
      n += Run(line, kind, chars - n);
    }
    return line;
  }
};

struct TextCase {
  std::string line;
  int chars = 0;
  double size = 12;
  int alignment = 0, justification = 0, orientation = 0;
  int copies = 1;
  double along = 0; // the point of the line put in the middle of the view, a share of its advance
  std::string Describe() const {
    std::ostringstream s;
    s << chars << " characters of letters " << size << " high, alignment " << alignment
      << ", justification " << justification << ", orientation " << orientation << ", " << copies
      << " copies, the view at " << along << " of the line";
    return s.str();
  }
};

// The cell height of the letters of a size.
std::int32_t CellHeight(double size) {
  Drawing d;
  d.view.fonts.GetFont(0)->size = size;
  CTextShape probe(0, CadPoint{0, 0}, "x");
  platform::gdi::DeviceContext &dc = d.view.MeasureContext();
  const platform::gdi::Font old = dc.SelectFont(probe.RealizeFont(d.view).font);
  const std::int32_t cell = dc.GetTextMetrics().height;
  dc.SelectFont(old);
  return cell;
}

TextCase MakeCase(Generator &g) {
  TextCase c;
  static const double sizes[] = {1, 2, 3, 4, 5, 8, 12, 40, 128, 129, 300, 1000, 2000};
  c.size = g.Below(3) == 0 ? std::round(std::exp(g.Uniform(0, std::log(2000.0))))
                           : sizes[g.Below(int(std::size(sizes)))];
  const int whole = int(LaidText::WholeLineChars(CellHeight(c.size)));
  const int lengths[] = {255, 256, 257, whole - 1, whole, whole + 1, 1 + g.Below(600)};
  c.chars = std::max(1, lengths[g.Below(int(std::size(lengths)))]);
  c.line = g.Line(c.chars);
  c.alignment = g.Below(4);
  c.justification = g.Below(3);
  static const int orientations[] = {0, 0, 0, 450, 900, 1800, 2700, 3150, 123};
  c.orientation = orientations[g.Below(int(std::size(orientations)))];
  c.copies = g.Below(4) == 0 ? 1 + g.Below(40) : 1;
  c.along = g.Uniform(0.02, 0.98);
  if (g.Below(4) == 0) { // a label of ordinary letters, unturned
    c.size = 5 + g.Below(26);
    c.chars = 1 + g.Below(30);
    c.line = g.Line(c.chars);
    c.orientation = 0;
    c.along = 0.5;
  }
  return c;
}

// The line drawn by the shaper alone, whole, where the text's format puts
// it: its cell's top-left corner moved from the anchor by the
// justification (half or all of the line's advance back along it) and by
// the alignment (half the cell, the ascent or the whole cell up), turned
// about the anchor by the orientation.
struct Placed {
  double startX, startY; // device
  std::int32_t advance;
};

Placed PlaceLine(const TextCase &c, const platform::gdi::TextMetrics &tm, std::int32_t advance,
                 double anchorX, double anchorY) {
  const double along = c.justification == 1 ? -(advance / 2) : c.justification == 2 ? -advance : 0;
  const double across = c.alignment == 1   ? -(tm.height / 2)
                        : c.alignment == 2 ? -tm.ascent
                        : c.alignment == 3 ? -tm.height
                                           : 0;
  const double angle = c.orientation / 10.0 * std::numbers::pi / 180;
  const double cs = std::cos(angle), sn = std::sin(angle);
  return Placed{anchorX + along * cs + across * sn, anchorY - along * sn + across * cs, advance};
}

// A case as the drawing shows it and as the shaper alone draws its line,
// with the anchor put so that a point of the line's letters lies in the
// middle of the view.
struct Shown {
  QImage drawn, reference;
  std::uint64_t glyphs = 0;
  bool unturnedWithin = false; // an unturned line that lies within the view
};

Shown Show(const TextCase &c) {
  Drawing d;
  d.view.fonts.GetFont(0)->size = c.size;
  TextFormat format;
  format.Set(c.alignment, c.justification, c.orientation, 1);
  auto *text = new CTextShape(0, CadPoint{0, 0}, c.line);
  text->ownFormat = format;
  const CTextShape::RealizedFont font = text->RealizeFont(d.view);
  Shown shown;
  Canvas reference(kWidth, kHeight);
  reference.dc->SelectFont(font.font);
  const platform::gdi::TextMetrics tm = reference.dc->GetTextMetrics();
  const std::int32_t advance = reference.dc->GetTextExtent(c.line).cx;
  // The anchor that puts the point `along` of the line, across the middle
  // of its letters, in the middle of the view.
  const Placed fromOrigin = PlaceLine(c, tm, advance, 0, 0);
  const double angle = c.orientation / 10.0 * std::numbers::pi / 180;
  const double at = c.along * advance, down = tm.ascent * 0.7;
  const double pointX = fromOrigin.startX + at * std::cos(angle) + down * std::sin(angle);
  const double pointY = fromOrigin.startY - at * std::sin(angle) + down * std::cos(angle);
  const auto anchorX = std::int32_t(std::lround(kWidth / 2.0 - pointX));
  const auto anchorY = std::int32_t(std::lround(kHeight / 2.0 - pointY));
  text->anchor = CadPoint{double(anchorX), double(kHeight - 1 - anchorY)};
  d.Add(text);
  for (int i = 1; i < c.copies; ++i)
    d.Add(static_cast<CTextShape *>(text->Clone(true, false).release()));

  const Placed placed = PlaceLine(c, tm, advance, anchorX, anchorY);
  reference.dc->SetBkMode(platform::gdi::TRANSPARENT);
  reference.dc->SetTextColor(0);
  const auto startX =
      std::int32_t(c.orientation == 0 ? std::floor(placed.startX) : std::lround(placed.startX));
  const auto startY =
      std::int32_t(c.orientation == 0 ? std::floor(placed.startY) : std::lround(placed.startY));
  reference.dc->TextOut(startX, startY, c.line);
  reference.dc.reset();
  shown.reference = reference.image;
  shown.unturnedWithin = c.orientation == 0 && startX >= 0 && startX + advance <= kWidth &&
                         startY >= 0 && startY + tm.height <= kHeight;
  shown.drawn = d.Painted(nullptr, &shown.glyphs);
  return shown;
}

// Every text whose letters meet the view leaves ink in it, whatever its
// length, height, alignment, justification and orientation; and where its
// letters can be read and its line lies within the view, unturned, it
// draws exactly what the shaper draws of it alone.
TEST(TextPaint, EveryTextWhoseLettersMeetTheViewLeavesInkThere) {
  Generator g(20261218);
  int inked = 0, exact = 0;
  constexpr int kCases = 160;
  for (int i = 0; i < kCases; ++i) {
    const TextCase c = MakeCase(g);
    const Shown shown = Show(c);
    const int ink = Ink(shown.drawn), referenceInk = Ink(shown.reference);
    if (referenceInk > 0) {
      ++inked;
      EXPECT_GT(ink, 0) << "case " << i << ": " << c.Describe() << ", the shaper alone drew "
                        << referenceInk;
    }
    if (shown.unturnedWithin && c.copies == 1 &&
        CellHeight(c.size) >= LaidText::kLegibleCellPixels &&
        std::uint32_t(c.chars) <= LaidText::WholeLineChars(CellHeight(c.size))) {
      ++exact;
      EXPECT_TRUE(shown.drawn == shown.reference) << "case " << i << ": " << c.Describe();
    }
  }
  // The cases are not idle: most put letters in the view, and some lie
  // within it whole.
  EXPECT_GT(inked, kCases / 2);
  EXPECT_GT(exact, 5);
}

// Lines of ordinary letters in the middle of the view, around the bound of
// a line measured whole, for every justification, alignment and
// orientation: each draws as the shaper draws it alone, a few pixels apart
// at most where its pieces meet.
TEST(TextPaint, LinesAroundTheBoundDrawWhereTheShaperPutsThem) {
  Generator g(72);
  for (const int chars : {255, 256, 257, 300}) {
    const std::string line = g.Line(chars);
    for (const int justification : {0, 1, 2})
      for (const int alignment : {0, 1, 2, 3})
        for (const int orientation : {0, 900, 3150}) {
          TextCase c;
          c.line = line;
          c.chars = chars;
          c.size = 4 + chars % 7; // 4 to 10: letters of 5 to 12 pixel cells
          c.alignment = alignment;
          c.justification = justification;
          c.orientation = orientation;
          c.along = 0.5;
          const Shown shown = Show(c);
          const int ink = Ink(shown.drawn), referenceInk = Ink(shown.reference);
          ASSERT_GT(referenceInk, 0) << c.Describe();
          EXPECT_GT(ink, referenceInk / 2) << c.Describe();
          EXPECT_LT(ink, referenceInk * 2) << c.Describe();
        }
  }
}

// Letters too small to read are drawn as a bar in the text's colour over
// the stretch of the line they cover, and nothing beyond it.
TEST(TextPaint, LettersTooSmallToReadAreDrawnAsABarInTheirColour) {
  for (const double size : {1.0, 2.0, 3.0}) {
    Drawing d;
    d.view.fonts.GetFont(0)->size = size;
    auto *text = d.Add(new CTextShape(0, CadPoint{50, 150}, std::string(255, 'm')));
    text->SetOwnStyle(PackedStyle());
    text->OwnStyle()->SetPenColor(16); // red
    Canvas probe(1, 1);
    probe.dc->SelectFont(text->RealizeFont(d.view).font);
    ASSERT_LT(probe.dc->GetTextMetrics().height, LaidText::kLegibleCellPixels) << size;
    const std::int32_t advance = probe.dc->GetTextExtent(std::string(255, 'm')).cx;
    std::uint64_t glyphs = 1;
    const QImage image = d.Painted(nullptr, &glyphs);
    EXPECT_EQ(glyphs, 0u) << size;
    int red = 0, other = 0, beyond = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (p == qRgb(255, 255, 255)) continue;
        ++(p == qRgb(255, 0, 0) ? red : other);
        if (x < 50 || x > 50 + advance || y < kHeight - 1 - 150 - 1 || y > kHeight - 150 + 4)
          ++beyond;
      }
    EXPECT_GE(red, advance - 1) << size;
    EXPECT_EQ(other, 0) << size;
    EXPECT_EQ(beyond, 0) << size;
  }
}

// A long line of letters too small to read is drawn as its bar without
// being shaped, in every justification: no letter of it would be laid.
TEST(TextPaint, ALongLineTooSmallToReadIsDrawnWithoutBeingShaped) {
  Generator g(7);
  const std::string line = g.Line(60000);
  for (const int justification : {0, 1, 2}) {
    Drawing d;
    d.view.fonts.GetFont(0)->size = 2;
    auto *text = d.Add(new CTextShape(0, CadPoint{200, 150}, line));
    text->ownFormat.emplace();
    text->ownFormat->Set(1, justification, 0, 1);
    Drawing::Handed handed;
    std::uint64_t glyphs = 1;
    const QImage image = d.Painted(&handed, &glyphs);
    EXPECT_EQ(glyphs, 0u) << justification;
    EXPECT_LT(handed.measured, 1000u) << justification;
    EXPECT_GT(Ink(image), 100) << justification;
  }
}

// Drawings made to lay many glyphs (copies of one text over one another,
// many texts of their own, long lines, lines of characters of no width or
// of no face, letters of every size) lay no more glyphs a paint than a
// quarter of the device's pixels, at every size of device.
TEST(TextPaint, APaintLaysNoMoreGlyphsThanItsDeviceCanShow) {
  Generator g(1703386);
  for (const auto &[w, h] : {std::pair{200, 100}, std::pair{400, 300}, std::pair{640, 480}}) {
    for (int drawing = 0; drawing < 6; ++drawing) {
      Drawing d(w, h);
      const double size = drawing < 2 ? 1 + g.Below(3) : 5 + g.Below(40);
      d.view.fonts.GetFont(0)->size = size;
      const std::string shared = g.Line(255);
      const int texts = 100 + g.Below(200);
      for (int i = 0; i < texts; ++i) {
        const bool own = drawing % 2 == 1;
        auto *text = new CTextShape(0, CadPoint{double(g.Below(w)), double(g.Below(h))},
                                    own ? g.Line(200 + g.Below(100)) : shared);
        if (g.Below(3) == 0) {
          text->ownFormat.emplace();
          text->ownFormat->Set(g.Below(4), g.Below(3), g.Below(4) * 450, 1);
        }
        d.Add(text);
      }
      std::uint64_t glyphs = 0;
      const QImage image = d.Painted(nullptr, &glyphs);
      EXPECT_LE(glyphs, std::uint64_t(w) * std::uint64_t(h) / 4)
          << w << " x " << h << ", drawing " << drawing << ", letters " << size;
      EXPECT_GT(Ink(image), 0) << w << " x " << h << ", drawing " << drawing;
    }
  }
}

// Lines of characters the shaper gives no width, or held together by
// joiners, are laid in pieces a few letters long, found and measured once
// for their font: a second paint measures nothing, and neither paint hands
// the shaper more than a few hundred bytes at once, nor draws pieces that
// show nothing.
TEST(TextPaint, LinesOfJoinersAndCharactersOfNoWidthAreLaidInPiecesFoundOnce) {
  const auto repeated = [](std::u32string_view unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
      for (const char32_t c : unit)
        Append(out, c);
    return out;
  };
  struct Case {
    const char *name;
    std::string line;
  };
  const Case cases[] = {
      {"letters and joiners", repeated(U"a\u200D", 16000)},
      {"pictographs and joiners", repeated(U"\U0001F468\u200D", 8000)},
      {"zero-width spaces", "depth" + repeated(U"\u200B", 20000) + "12.5"},
      {"non-joiners", "fix" + repeated(U"\u200C", 20000) + "buoy"},
      {"tags", "pier" + repeated(U"\U000E0041\U000E007F", 10000)},
      {"grapheme joiners after marks", "a" + repeated(U"\u0301", 30) + repeated(U"\u034F", 20000)},
      {"private use", repeated(U"\uE000\uE123 ", 6000)},
  };
  for (const Case &c : cases) {
    for (const int justification : {0, 1}) {
      Drawing d(200, 100);
      auto *text = d.Add(new CTextShape(0, CadPoint{100, 50}, c.line));
      text->ownFormat.emplace();
      text->ownFormat->Set(0, justification, 0, 1);
      Drawing::Handed handed;
      std::uint64_t glyphs = 0;
      d.Painted(&handed, &glyphs);
      EXPECT_LE(handed.longest, 1024u) << c.name << " " << justification;
      EXPECT_LE(glyphs, 2000u) << c.name << " " << justification;
      d.Painted(&handed, &glyphs);
      EXPECT_EQ(handed.measured, 0u) << c.name << " " << justification;
      EXPECT_LE(handed.drawn, 8000u) << c.name << " " << justification;
      EXPECT_LE(handed.longest, 1024u) << c.name << " " << justification;
    }
  }
}

// Copies of one label stacked at one point, far more than a paint's glyphs
// (turned, or of letters drawn from their outlines): the device draws the
// label once and skips its repeats, which lay nothing, so the paint shows
// exactly the one label and none of its copies turns into a bar.
TEST(TextPaint, LabelsStackedAtOnePointBeyondThePaintsGlyphsDrawExactlyThePixelsOfOneLabel) {
  struct Case {
    const char *label;
    double size;
    int orientation;
  };
  const Case cases[] = {
      {"Wharf 12.5", 12, 450},
      {"depth", 9, 2700},
      {"fix", 30, 123},
      {"Wg", 80, 0}, // above the sizes the glyph cache keeps
  };
  constexpr int kW = 100, kH = 60;
  const std::int64_t budget = LaidText::PaintGlyphBudget(kW * kH);
  for (const Case &c : cases) {
    const auto chars = std::int64_t(std::string_view(c.label).size());
    const int copies = int(3 * budget / chars);
    const auto drawing = [&](int n) {
      auto d = std::make_unique<Drawing>(kW, kH);
      d->view.fonts.GetFont(0)->size = c.size;
      for (int i = 0; i < n; ++i) {
        auto *text = new CTextShape(0, CadPoint{30, 25}, c.label);
        text->ownFormat.emplace();
        text->ownFormat->Set(1, 0, c.orientation, 1);
        d->Add(text);
      }
      return d;
    };
    std::uint64_t oneGlyphs = 0, stackedGlyphs = 0;
    const QImage one = drawing(1)->Painted(nullptr, &oneGlyphs);
    const QImage stacked = drawing(copies)->Painted(nullptr, &stackedGlyphs);
    ASSERT_GT(Ink(one), 0) << c.label;
    EXPECT_EQ(oneGlyphs, std::uint64_t(chars)) << c.label;
    EXPECT_EQ(stackedGlyphs, oneGlyphs) << c.label << ", " << copies << " copies";
    EXPECT_TRUE(stacked == one) << c.label << ", " << copies << " copies";
  }
}

// A paint lays the same glyphs and draws the same pixels whatever paint
// came before it: texts whose boxes reach beyond the device (lines running
// off its bottom and right edges) do not draw in the texts that lie just
// outside it on a later paint, where nothing of them can show.
TEST(TextPaint, EveryPaintOfOneViewLaysTheSameGlyphsAndPixels) {
  constexpr int kW = 200, kH = 100;
  const std::string line = "Wharf fix buoy 12.5 m depth pier flow 27 datum office";
  for (const int orientation : {0, 2700}) {
    Drawing d(kW, kH);
    d.view.fonts.GetFont(0)->size = 12;
    const auto add = [&](double x, double y, const std::string &text) {
      auto *t = new CTextShape(0, CadPoint{x, y}, text);
      t->ownFormat.emplace();
      t->ownFormat->Set(0, 0, orientation, 1);
      d.Add(t);
    };
    // Lines in the view that run off it, then texts around its edges.
    add(20, 30, line + "\r\n" + line + "\r\n" + line);
    add(150, 60, line);
    for (const double x : {10.0, 60.0, 120.0})
      for (const double y : {-4.0, -20.0, -60.0})
        add(x, y, line);
    for (const double y : {80.0, 40.0, 10.0})
      add(kW + 6, y, line);
    std::uint64_t first = 0, second = 0, third = 0;
    const QImage a = d.Painted(nullptr, &first);
    const QImage b = d.Painted(nullptr, &second);
    const QImage c = d.Painted(nullptr, &third);
    ASSERT_GT(Ink(a), 0) << orientation;
    EXPECT_EQ(second, first) << orientation;
    EXPECT_EQ(third, first) << orientation;
    EXPECT_TRUE(b == a) << orientation;
    EXPECT_TRUE(c == a) << orientation;
  }
}

} // namespace
} // namespace plotra
