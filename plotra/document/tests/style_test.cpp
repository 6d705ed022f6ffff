/*
 * Checks how a drawing style packs into two 32-bit words, and how its colour indices resolve
 * through a palette. Setters store indices and codes, and getters turn them into GDI pens and
 * brushes by looking the indices up, so a style's colours depend on the palette it is read with.
 * Pen and brush colours get 8-bit indices, the second colour and brush background only 5, and many
 * limits below follow from that difference. Merging a stored palette records which file index
 * became which palette index, and styles from that file are then remapped through the record.
 */
#include "plotra/document/packed_style.h"
#include "plotra/document/palette.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using namespace platform::gdi;

TEST(PackedStyleWords, DefaultStyle) {
  const PackedStyle s;
  // 22 << 8 for the second colour plus 1 << 16 for the pen width gives 0x11600; the whole word is
  // compared, so the bits above the fields start at zero.
  EXPECT_EQ(s.word0, 0x00011600u);
  EXPECT_EQ(s.word1 & 0x1FF, 0x16u);
  const struct {
    int actual, expected;
    const char *field;
  } fields[] = {
      {s.PenColor(), 0, "pen colour"},
      {s.SecondColor(), 22, "second colour"},
      {s.PenStyle(), 0, "pen style"},
      {s.PenWidth(), 1, "pen width"},
      {s.SpareFlag(), 0, "spare"},
      {s.BrushColor(), 0, "brush colour"},
      {s.BrushBack(), 22, "brush back"},
      {s.BrushStyle(), 0, "brush style"},
      {s.BackgroundMode(), 0, "background mode"},
  };
  for (const auto &f : fields)
    EXPECT_EQ(f.actual, f.expected) << f.field;

  // With the default palette: black one-pixel solid pen, no fill, white
  // hatch background, transparent background.
  Palette palette;
  const LogPen pen = s.GetLogPen(palette, PenScaling{});
  EXPECT_EQ(pen, (LogPen{PS_SOLID, 1, 0x000000}));
  EXPECT_EQ(s.GetLogBrush(&palette).style, BS_HOLLOW);
  EXPECT_EQ(palette.GetColor(s.BrushBack()), 0xFFFFFFu);
  EXPECT_EQ(s.GetBkMode(), TRANSPARENT);
}

// Set keeps the low bits of an oversized argument rather than clamping it. In word0 the pen colour
// has bits 0-7, second colour 8-12, pen style 13-15, pen width 16-19, spare flag 20 and brush
// colour 21-28; in word1 the brush background has bits 0-4, brush style 5-7 and background mode 8.
TEST(PackedStyleWords, SetMasksEveryFieldAndKeepsTheSpareBits) {
  // The second case overflows its fields: 300 & 255 = 44, 40 & 31 = 8, 9 & 7 = 1, 17 & 15 = 1, 3 &
  // 1 = 1 and 263 & 255 = 7 pack to 0x00F1282C.
  const struct {
    int args[9];
    std::uint32_t word0, word1;
  } cases[] = {
      {{5, 3, 2, 15, 1, 200, 31, 7, 1}, 0x191F4305, 0x1FF},
      {{300, 40, 9, 17, 3, 263, 33, 8, 2}, 0x00F1282C, 0x001},
  };
  for (const auto &c : cases) {
    PackedStyle s;
    // The words start with other field values, so Set must clear old field bits before writing,
    // yet leave bits 29-31 of word0 and 9-31 of word1 alone.
    s.word0 = 0xE0000000 | 0x0ABCDEF0;
    s.word1 = 0xFFFFFE00 | 0x1AB;
    const int *a = c.args;
    s.Set(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    EXPECT_EQ(s.word0, 0xE0000000 | c.word0);
    EXPECT_EQ(s.word1, 0xFFFFFE00 | c.word1);
  }
}

TEST(PackedStyleWords, CopyKeepsTheDestinationsSpareBits) {
  PackedStyle from;
  from.word0 = 0xFFFFFFFF;
  from.word1 = 0xFFFFFFFF;
  PackedStyle to;
  to.word0 = 0x40000000;
  to.word1 = 0x00000200;
  // Only field bits come from the source: 0x40000000 | 0x1FFFFFFF = 0x5FFFFFFF, and 0x200 | 0x1FF
  // = 0x3FF.
  to.CopyFrom(from);
  EXPECT_EQ(to.word0, 0x5FFFFFFFu);
  EXPECT_EQ(to.word1, 0x000003FFu);
}

TEST(PackedStyleWords, SetBrushRules) {
  PackedStyle base;
  base.Set(1, 2, 0, 1, 0, 9, 4, 3, 1);
  const struct {
    int color, background, style, mode;
    int brushColor, brushBack, brushStyle, bgMode;
  } cases[] = {
      {-1, 7, 5, 1, 9, 4, 0, 1},  // negative colour: only hollow
      {12, 6, 9, 0, 12, 6, 3, 1}, // style 9 and mode 0 leave theirs
      {12, 6, 2, 3, 12, 6, 2, 1}, // mode 3 too
      {12, 6, 1, 1, 12, 6, 1, 0}, // mode 1: transparent
      {12, 6, 7, 2, 12, 6, 7, 1}, // mode 2: opaque
  };
  for (const auto &c : cases) {
    PackedStyle s = base;
    // SetBrush takes the GDI modes 1 and 2 but stores them as 0 and 1. In the negative-colour case
    // mode 1 would have cleared the field, yet it stays 1.
    s.SetBrush(c.color, c.background, c.style, c.mode);
    EXPECT_EQ(s.BrushColor(), c.brushColor);
    EXPECT_EQ(s.BrushBack(), c.brushBack);
    EXPECT_EQ(s.BrushStyle(), c.brushStyle);
    EXPECT_EQ(s.BackgroundMode(), c.bgMode);
    EXPECT_EQ(s.PenColor(), 1);
  }
}

TEST(PackedStyleWords, BrushStyleTable) {
  const LogBrush expected[] = {
      {BS_HOLLOW, 0, 0},
      {BS_SOLID, 0x0000FF, 0},
      {BS_HATCHED, 0x0000FF, HS_BDIAGONAL},
      {BS_HATCHED, 0x0000FF, HS_DIAGCROSS},
      {BS_HATCHED, 0x0000FF, HS_FDIAGONAL},
      {BS_HATCHED, 0x0000FF, HS_HORIZONTAL},
      {BS_HATCHED, 0x0000FF, HS_VERTICAL},
      {BS_HATCHED, 0x0000FF, HS_CROSS},
  };
  Palette palette;
  for (int code = 0; code < 8; ++code) {
    PackedStyle s;
    s.SetBrushColor(16); // 0x0000FF
    s.SetBrushStyle(code);
    LogBrush want = expected[code];
    // Replaces the table's colour, so the hollow brush must carry the style's colour too.
    want.color = 0x0000FF;
    EXPECT_EQ(s.GetLogBrush(&palette), want) << code;
    want.color = 0;
    // A null palette is accepted: the colour becomes 0, while style and hatch stay.
    EXPECT_EQ(s.GetLogBrush(nullptr), want) << code;
  }
}

TEST(PackedStyleWords, PenWidthFollowsTheRenderTarget) {
  PackedStyle s;
  s.SetPenWidth(3);
  s.SetPenStyle(PS_DASH);
  s.SetPenColor(18);
  Palette palette;
  // A non-zero factor on a printer or image replaces the resolution ratio: 3 * 4 = 12. Without one
  // the ratio applies, rounded to nearest. Target 3 ignores its factor, which would have given 15.
  const struct {
    PenScaling scaling;
    std::int32_t width;
  } cases[] = {
      {{0, 4, 300, 300, 96, 96}, 3},  // the screen never scales
      {{1, 4, 600, 600, 96, 96}, 12}, // printer with a line-width factor
      {{2, 2, 600, 600, 96, 96}, 6},  // image likewise
      {{1, 0, 600, 600, 96, 96}, 19}, // by resolution: 3 * 600 / 96 = 18.75
      {{2, 0, 96, 96, 96, 96}, 3},
      {{3, 5, 192, 192, 96, 96}, 6}, // metafile pass: resolution only
  };
  for (const auto &c : cases) {
    const LogPen pen = s.GetLogPen(palette, c.scaling);
    EXPECT_EQ(pen.width, c.width) << c.scaling.renderTarget;
    EXPECT_EQ(pen.style, std::uint32_t(PS_DASH));
    EXPECT_EQ(pen.color, 0xFF0000u);
  }
}

TEST(Palettes, DefaultColoursAndFindOrAdd) {
  Palette palette;
  const ColorRef expected[23] = {
      0x000000, 0x404040, 0x000040, 0x004000, 0x400000, 0x004040, 0x400040, 0x404000,
      0x808080, 0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0,
      0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
  };
  ASSERT_EQ(palette.Count(), 23);
  for (int i = 0; i < 23; ++i) {
    EXPECT_EQ(palette.GetColor(i), expected[i]) << i;
    // The default colours are distinct, so each is found at its own index and nothing is appended.
    EXPECT_EQ(palette.FindOrAdd(expected[i]), i);
  }
  EXPECT_EQ(palette.Count(), 23);
  EXPECT_EQ(palette.FindOrAdd(0x123456), 23);
  EXPECT_EQ(palette.Count(), 24);
  EXPECT_EQ(palette.FindOrAdd(0x123456), 23);

  // Out of range reads entry 0; system colours are translated, raw
  // entries are not.
  palette.SetAt(0, 0x80000005);
  EXPECT_EQ(palette.GetColor(-1), 0xFFFFFFu);
  EXPECT_EQ(palette.GetColor(99), 0xFFFFFFu);
  PackedStyle s;
  EXPECT_EQ(palette.PenColor(s), 0x80000005u);
  // An index equal to the count appends, here after entries 0 to 23.
  EXPECT_EQ(palette.SetAt(24, 0x1), 24);
  EXPECT_EQ(palette.SetAt(-3, 0x2), 25); // a negative index appends
  palette.Clear();
  EXPECT_EQ(palette.GetColor(0), 0u);
}

TEST(Palettes, ColourSettersRefuseIndicesTheFieldCannotHold) {
  Palette palette;
  PackedStyle s;
  // Brush background: 5 bits, indices up to 31.
  for (ColorRef c = 1; palette.Count() < 32; ++c)
    palette.FindOrAdd(0x010000 + c);
  ASSERT_EQ(palette.Count(), 32);
  EXPECT_TRUE(palette.SetBrushBackColor(s, 0x010001)); // index 23 exists
  EXPECT_EQ(s.BrushBack(), 23);
  EXPECT_TRUE(palette.SetBrushBackColor(s, palette.Colors()[31]));
  EXPECT_EQ(s.BrushBack(), 31);
  // Index 32 would wrap to 0 in five bits. The refusal comes without appending, which is why the
  // pen setter below can still add this colour as 32.
  EXPECT_FALSE(palette.SetBrushBackColor(s, 0xABCDEF)); // would be index 32
  EXPECT_EQ(s.BrushBack(), 31);
  EXPECT_EQ(palette.Count(), 32); // nothing added

  // Pen and brush colours: 8 bits, indices up to 255.
  EXPECT_TRUE(palette.SetPenColor(s, 0xABCDEF));
  EXPECT_EQ(s.PenColor(), 32);
  // Using the count in the colour makes each one new; a repeat would not raise the count and the
  // loop would not end.
  while (palette.Count() < 256)
    palette.FindOrAdd(0x020000 + ColorRef(palette.Count()));
  EXPECT_TRUE(palette.SetBrushColor(s, palette.Colors()[255]));
  EXPECT_EQ(s.BrushColor(), 255);
  // The new colour would be index 256, which eight bits would store as 0.
  EXPECT_FALSE(palette.SetPenColor(s, 0xFEDCBA));
  EXPECT_FALSE(palette.SetBrushColor(s, 0xFEDCBA));
  EXPECT_EQ(s.PenColor(), 32);
  EXPECT_EQ(s.BrushColor(), 255);
  EXPECT_EQ(palette.Count(), 256);
}

TEST(Palettes, MergingAStoredPaletteRemapsStyles) {
  Palette palette;
  palette.ClearRemap();
  // A colour that keeps its index leaves no remap entry, hence the size of 1 below.
  EXPECT_EQ(palette.MergeColor(0, 0x000000), 0);
  EXPECT_EQ(palette.MergeColor(1, 0x123456), 23);
  EXPECT_EQ(palette.Count(), 24);
  ASSERT_EQ(palette.Remap().size(), 1u);
  EXPECT_EQ(palette.Remap().at(1), 23);

  PackedStyle one;
  one.Set(1, 1, 0, 1, 0, 1, 1, 1, 0);
  EXPECT_TRUE(palette.RemapStyle(&one));
  EXPECT_EQ(one.PenColor(), 23);
  EXPECT_EQ(one.SecondColor(), 23);
  EXPECT_EQ(one.BrushColor(), 23);
  EXPECT_EQ(one.BrushBack(), 23);
  PackedStyle zero;
  zero.Set(0, 0, 0, 1, 0, 0, 0, 1, 0);
  // An index without a remap entry stays as it is and counts as success.
  EXPECT_TRUE(palette.RemapStyle(&zero));
  EXPECT_EQ(zero.PenColor(), 0);
  EXPECT_TRUE(palette.RemapStyle(nullptr));

  // A mapped index beyond a 5-bit field is not wrapped.
  for (ColorRef c = 0; palette.Count() < 40; ++c)
    palette.FindOrAdd(0x030000 + c);
  palette.MergeColor(2, 0x777777); // appended as 40
  PackedStyle two;
  two.Set(2, 2, 0, 1, 0, 2, 2, 1, 0);
  // Each field is judged separately: 40 fits eight bits, but five bits would turn it into 8, so
  // those fields keep 2. After false the style is therefore partly remapped.
  EXPECT_FALSE(palette.RemapStyle(&two));
  EXPECT_EQ(two.PenColor(), 40);
  EXPECT_EQ(two.BrushColor(), 40);
  EXPECT_EQ(two.BrushBack(), 2);
  EXPECT_EQ(two.SecondColor(), 2);
}

// A file's palette merged in one go gives the palette and remapping that
// merging its colours one after another gives: repeats, colours already
// held, more than 65,536 colours, whose 16-bit file indices wrap, and
// colours made alike in their low bits (a file crafted against the table).
TEST(Palettes, MergingAWholePaletteAnswersAsMergingEachColour) {
  std::vector<std::vector<ColorRef>> files = {
      {},
      {0x000000, 0x123456, 0x123456, 0xFFFFFF, 0x000040, 0xABCDEF, 0x000000},
  };
  std::vector<ColorRef> large;
  // Two thirds of the entries supply 35,000 new colours, the rest one repeated grey. File indices
  // 65,536 to 69,999 wrap to 0 to 4,463 and share keys with the first entries.
  for (ColorRef c = 0; c < 70000; ++c)
    large.push_back(c % 3 == 0 ? 0x808080 : 0x010000 + c / 2);
  files.push_back(large);
  std::vector<ColorRef> lowBitsAlike;
  // The shift leaves the low 18 bits zero, and the last 2000 entries repeat the first 2000.
  for (ColorRef j = 0; j < 6000; ++j)
    lowBitsAlike.push_back((j % 4000) << 18);
  files.push_back(lowBitsAlike);
  for (const auto &file : files) {
    SCOPED_TRACE(file.size());
    Palette oneByOne, together;
    // With 0x123456 already at 23, the second file's indices 1 and 2 both map to 23, and its index
    // 4, 0x000040, maps to default entry 2.
    oneByOne.FindOrAdd(0x123456);
    together.FindOrAdd(0x123456);
    oneByOne.ClearRemap();
    together.ClearRemap();
    for (std::size_t i = 0; i < file.size(); ++i)
      oneByOne.MergeColor(std::int32_t(i), file[i]);
    together.MergeColors(file);
    // Order counts as well as content, because styles refer to colours by position.
    EXPECT_EQ(together.Colors(), oneByOne.Colors());
    EXPECT_EQ(together.Remap(), oneByOne.Remap());
  }
}

TEST(Palettes, SelectedPenAndBrushFollowTheStyle) {
  Palette palette;
  PackedStyle s;
  s.Set(16, 22, PS_DOT, 2, 0, 17, 22, 5, 1);
  EXPECT_EQ(palette.SelectPen(s, PenScaling{}), (LogPen{PS_DOT, 2, 0x0000FF}));
  // Brush style 5 selects the horizontal hatch and index 17 the green; the background colour and
  // mode have no place in a LogBrush.
  EXPECT_EQ(palette.SelectBrush(s), (LogBrush{BS_HATCHED, 0x00FF00, HS_HORIZONTAL}));
}

} // namespace
} // namespace plotra
