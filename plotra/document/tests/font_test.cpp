#include "plotra/document/font_table.h"

#include "platform/gdi/qt/font_measure.h"
#include "plotra/document/text_format.h"
#include "plotra/document/view_transform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plotra {
namespace {

TEST(TextFormats, SetKeepsOrientationsInOneTurn) {
  TextFormat f;
  f.pixelHeight = -17;
  f.Set(1, 2, 3700, 0);
  EXPECT_EQ(f, (TextFormat{1, 2, 100, 0, 0}));
  f.Set(0, 0, -900, 1);
  EXPECT_EQ(f.orientation, 2700);
  f.Set(0, 0, 3600, 1);
  EXPECT_EQ(f.orientation, 0);
}

TEST(TextFormats, OldFourByteFormat) {
  const struct {
    std::uint32_t packed;
    TextFormat expected;
  } cases[] = {
      {0x00015384, {1, 1, 900, 1, 0}},
      {0x0000B000 | 0x0FA0, {3, 2, 400, 0, 0}}, // 4000 tenths, one turn too many
      {0xFFFE0000, {0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    TextFormat f;
    f.SetFromOldFormat(c.packed);
    EXPECT_EQ(f, c.expected) << std::hex << c.packed;
  }
}

TEST(TextFormats, RotatedOrientation) {
  const struct {
    std::int16_t orientation;
    double degrees;
    std::int16_t expected;
  } cases[] = {
      {900, 45, 1350},    {900, 300, 300}, {905, 10, 1000},   {0, 360, 0},     {1800, -90, 900},
      {3599, 0.05, 3590}, {0, -10, 3500},  {100, 725.5, 155}, {0, 1e15, 2800}, // 10^15 is 280 past
                                                                               // a whole number of
                                                                               // turns
  };
  for (const auto &c : cases)
    EXPECT_EQ(TextFormat::RotatedOrientation(c.orientation, c.degrees), c.expected)
        << c.orientation << " + " << c.degrees;
  EXPECT_EQ(TextFormat::RotatedOrientation(450, std::nan("")), 450);
}

// A view whose y scale is 2 pixels per world unit.
ViewTransform TwoPixelsPerUnit() {
  ViewTransform v;
  v.worldSquare = 0;
  v.SetDeviceRect(201, 201);
  v.SetWorldWindow(0, 100, 100, 0, 0);
  return v;
}

TEST(Fonts, DefaultFontIsArial12) {
  const ViewTransform view = TwoPixelsPerUnit();
  FontTable table;
  table.AddDefaultFont(view);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Current(), 0);
  const CLogFont *f = table.GetFont(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetFaceName(), "Arial");
  EXPECT_EQ(f->GetPointSize(), 12.0);
  EXPECT_EQ(f->logfont.height, -24);
  EXPECT_EQ(f->logfont.weight, 400);
  EXPECT_EQ(f->logfont.charSet, 1);
  EXPECT_EQ(f->logfont.outPrecision, 4);
  EXPECT_TRUE(f->open);
  // The face's design metrics (OS/2 average width of LiberationSans-Regular
  // read with Python; ascent plus descent from Pillow at 2048 pixels per em).
  EXPECT_EQ(f->averageWidth, 1208);
  EXPECT_EQ(f->cellHeight, 2288);

  table.AddDefaultFont(view); // only into an empty table
  EXPECT_EQ(table.Count(), 1);
  EXPECT_FALSE(table.CloseFont(0));
  EXPECT_TRUE(table.GetFont(0)->open);
  EXPECT_EQ(table.GetFont(1), nullptr);
  EXPECT_EQ(table.GetFont(-1), nullptr);
}

TEST(Fonts, OpenFontFindsReusesAndRefusesBadSpecs) {
  const ViewTransform view = TwoPixelsPerUnit();
  FontTable table;
  table.AddDefaultFont(view);

  const std::int32_t bold = table.OpenFont(view, "Arial,12,B");
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(table.OpenFont(view, "Arial,12,B"), 1);
  EXPECT_EQ(table.OpenFont(view, "Arial,12,N"), 0); // the default font matches first
  table.CloseFont(bold);
  const std::int32_t boldAgain = table.OpenFont(view, "Arial,12,B");
  EXPECT_EQ(boldAgain, 1); // the closed slot is reused

  FontTable onlyBold;
  onlyBold.Append(std::make_unique<CLogFont>(*table.GetFont(1)));
  EXPECT_EQ(onlyBold.OpenFont(view, "Arial,12,N"), 0); // a request without bold takes bold

  const std::int32_t styled = table.OpenFont(view, "Liberation Serif, 10.5,BIUS");
  ASSERT_EQ(styled, 2);
  const CLogFont &f = *table.GetFont(styled);
  EXPECT_EQ(f.GetFaceName(), "Liberation Serif");
  EXPECT_EQ(f.size, 10.5);
  EXPECT_EQ(f.logfont.height, -21);
  EXPECT_TRUE(f.IsBold() && f.IsItalic() && f.IsUnderline() && f.IsStrikeOut());
  EXPECT_GT(f.cellHeight, 0);
  // Average character width: |height| * average width / cell height pixels.
  EXPECT_DOUBLE_EQ(f.averageCharWidth,
                   view.PixelsToWorldX(std::round(21.0 * f.averageWidth / f.cellHeight)));

  EXPECT_EQ(table.OpenFont(view, ""), 0);
  const int before = table.Count();
  for (const char *bad : {"Arial,12", "Arial", "Arial,abc,B", "Arial,-3,B", "Arial,0,N", ",,"})
    EXPECT_EQ(table.OpenFont(view, bad), FontTable::kOpenFailed) << bad;
  EXPECT_EQ(table.Count(), before);

  // A face name of more than 31 bytes is cut.
  const std::int32_t longFace = table.OpenFont(view, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij,8,N");
  EXPECT_EQ(table.GetFont(longFace)->GetFaceName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
}

TEST(Fonts, ClosingKeepsHandlesAndReusesSlots) {
  const ViewTransform view = TwoPixelsPerUnit();
  FontTable table;
  table.AddDefaultFont(view);
  table.OpenFont(view, "Arial,10,N");
  table.OpenFont(view, "Arial,11,N");
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.SetCurrent(2), 2);
  EXPECT_TRUE(table.CloseFont(2));
  EXPECT_EQ(table.Current(), 0); // the closed current font falls back to 0
  EXPECT_FALSE(table.CloseFont(2));
  EXPECT_FALSE(table.CloseFont(3));
  EXPECT_EQ(table.SetCurrent(2), -1); // closed
  EXPECT_EQ(table.SetCurrent(7), -1);
  EXPECT_EQ(table.OpenFont(view, "Liberation Mono,9,N"), 2);
  EXPECT_EQ(table.GetFont(1)->size, 10); // other handles never change
  table.DeleteAll();
  EXPECT_EQ(table.Count(), 0);
}

TEST(Fonts, FindComparesFaceStyleAndSize) {
  const ViewTransform view = TwoPixelsPerUnit();
  FontTable table;
  table.AddDefaultFont(view);
  CLogFont probe;
  EXPECT_EQ(table.Find(probe), 0);
  probe.SetFaceName("arial"); // case matters
  EXPECT_EQ(table.Find(probe), -1);
  probe.SetFaceName("Arial");
  probe.SetBold(true);
  EXPECT_EQ(table.Find(probe), -1);
  probe.SetBold(false);
  probe.size = 12.5;
  EXPECT_EQ(table.Find(probe), -1);
}

TEST(Fonts, FaceWithoutMetricsHasNoAverageWidth) {
  const ViewTransform view = TwoPixelsPerUnit();
  CLogFont font;
  font.SetFaceName("");
  font.UpdateFaceMetrics(view);
  EXPECT_EQ(font.cellHeight, 0);
  EXPECT_EQ(font.averageCharWidth, 0);
}

TEST(Fonts, ResizedTextGetsAFontOfItsOwn) {
  const ViewTransform view = TwoPixelsPerUnit();
  FontTable table;
  table.AddDefaultFont(view);
  const std::int32_t resized = table.OpenResized(view, 0, 24, 3.5);
  ASSERT_EQ(resized, 1);
  EXPECT_EQ(table.GetFont(0)->size, 12); // the shared entry is untouched
  const CLogFont &f = *table.GetFont(resized);
  EXPECT_EQ(f.size, 24);
  EXPECT_EQ(f.logfont.height, -48);
  EXPECT_EQ(f.averageCharWidth, 3.5);
  EXPECT_EQ(f.GetFaceName(), "Arial");
  EXPECT_EQ(f.averageWidth, 1208);
  // The same size again finds that font; back to 12 finds font 0.
  EXPECT_EQ(table.OpenResized(view, 0, 24, 3.5), resized);
  EXPECT_EQ(table.OpenResized(view, resized, 12, 1.75), 0);
  EXPECT_EQ(table.OpenResized(view, 5, 24, 1), -1);
  EXPECT_EQ(table.OpenResized(view, 0, 0, 1), -1);
  EXPECT_EQ(table.OpenResized(view, 0, std::nan(""), 1), -1);
  EXPECT_EQ(table.Count(), 2);
}

// A table with a few faces and sizes, bold and not, and two closed slots:
// 0 Arial 12, 1 Arial 10 bold, 2 closed, 3 Arial 9, 4 closed, 5 Arial 12
// bold.
void FillMixedTable(FontTable &table, const ViewTransform &view) {
  table.AddDefaultFont(view);
  for (const char *fontText : {"Arial,10,B", "Arial,10,N", "Liberation Serif,8,I", "Arial,9,N",
                               "Liberation Mono,7,U", "Arial,12,B"})
    table.OpenFont(view, fontText);
  table.CloseFont(2);
  table.CloseFont(4);
}

void ExpectSameTables(const FontTable &a, const FontTable &b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (std::int32_t h = 0; h < a.Count(); ++h) {
    SCOPED_TRACE("handle " + std::to_string(h));
    const CLogFont &x = *a.GetFont(h), &y = *b.GetFont(h);
    EXPECT_EQ(x.open, y.open);
    if (!x.open) continue;
    EXPECT_EQ(x.GetFaceName(), y.GetFaceName());
    EXPECT_EQ(x.size, y.size);
    EXPECT_EQ(x.logfont.height, y.logfont.height);
    EXPECT_EQ(x.logfont.weight, y.logfont.weight);
    EXPECT_EQ(x.logfont.italic, y.logfont.italic);
    EXPECT_EQ(x.logfont.underline, y.logfont.underline);
    EXPECT_EQ(x.logfont.strikeOut, y.logfont.strikeOut);
    EXPECT_EQ(x.averageWidth, y.averageWidth);
    EXPECT_EQ(x.cellHeight, y.cellHeight);
    EXPECT_EQ(x.averageCharWidth, y.averageCharWidth);
  }
}

// Many opens through one opener answer what one OpenFont after another
// answers, and leave the same table: fonts it opened are found again,
// closed slots are taken lowest first, a request without bold takes a bold
// font opened before, and every face's metrics are those of a fresh read.
TEST(Fonts, AnOpenerAnswersAsOpenFontAfterOpenFont) {
  const ViewTransform view = TwoPixelsPerUnit();
  const std::vector<std::string> fontTexts = {"Arial,10,N",
                                              "Arial,10,B",
                                              "Arial,11,B",
                                              "Arial,11,N",
                                              "Arial,11,B",
                                              "Liberation Serif,8,I",
                                              "Arial,13,N",
                                              "Arial,13,N",
                                              "Liberation Mono,7,U",
                                              "Liberation Mono,7,UB",
                                              "",
                                              "Arial,x,N",
                                              "Liberation Serif,8.5,I",
                                              "Arial,12,N",
                                              "Arial,14,BIUS",
                                              "Arial,14,BIUS"};
  FontTable oneByOne, together;
  FillMixedTable(oneByOne, view);
  FillMixedTable(together, view);
  std::vector<std::int32_t> expected, got;
  for (const std::string &fontText : fontTexts)
    expected.push_back(oneByOne.OpenFont(view, fontText));
  FontTable::Opener opener(together);
  for (const std::string &fontText : fontTexts)
    got.push_back(opener.Open(view, fontText));
  EXPECT_EQ(got, expected);
  ExpectSameTables(together, oneByOne);

  // Faces by the hundred, each met again after the styles met grew: found
  // again, as OpenFont finds them.
  std::vector<std::string> manyFaces;
  for (int i = 0; i < 150; ++i)
    manyFaces.push_back("Face " + std::to_string(i) + (i % 3 == 0 ? ",10,I" : ",10,N"));
  for (int i = 149; i >= 0; --i) {
    manyFaces.push_back("Face " + std::to_string(i) + (i % 3 == 0 ? ",10,I" : ",10,N"));
    manyFaces.push_back("Face " + std::to_string(i) + ",10,U");
  }
  expected.clear();
  got.clear();
  for (const std::string &fontText : manyFaces)
    expected.push_back(oneByOne.OpenFont(view, fontText));
  std::map<std::string, std::int32_t> first;
  for (const std::string &fontText : manyFaces) {
    got.push_back(opener.Open(view, fontText));
    const auto [it, isNew] = first.try_emplace(fontText, got.back());
    EXPECT_EQ(got.back(), it->second) << fontText;
  }
  EXPECT_EQ(got, expected);
  ExpectSameTables(together, oneByOne);

  // By fields: the face is cut as a font stores it, and a size that is no
  // finite number above 0 opens nothing.
  const std::string longFace = std::string(31, 'F') + "G";
  const std::int32_t cut = opener.Open(view, FontTable::Request{longFace, 8});
  EXPECT_EQ(together.GetFont(cut)->GetFaceName(), std::string(31, 'F'));
  EXPECT_EQ(opener.Open(view, FontTable::Request{std::string(31, 'F') + "H", 8}), cut);
  EXPECT_EQ(opener.Open(view, FontTable::Request{std::string_view("Arial\0x", 7), 10}), 1);
  const std::int32_t count = together.Count();
  for (double size : {0.0, -1.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(opener.Open(view, FontTable::Request{"Arial", size}), FontTable::kOpenFailed) << size;
  EXPECT_EQ(together.Count(), count);

  // Nothing is opened above the limit; what is there is still found.
  FontTable limited;
  FillMixedTable(limited, view);
  const std::int32_t limit = limited.Count();
  FontTable::Opener capped(limited, limit);
  EXPECT_EQ(capped.Open(view, "Arial,20,N"), 2); // a closed slot
  EXPECT_EQ(capped.Open(view, "Arial,21,N"), 4);
  EXPECT_TRUE(capped.CanAddFont());
  EXPECT_EQ(capped.Open(view, "Arial,22,N"), limit);
  EXPECT_FALSE(capped.CanAddFont());
  EXPECT_EQ(capped.Open(view, "Arial,23,N"), FontTable::kOpenFailed);
  EXPECT_EQ(capped.Open(view, "Arial,10,B"), 1);
  EXPECT_EQ(limited.Count(), limit + 1);
  // A full table keeps no style it never had: asked again, it is still
  // unknown, while the styles of open fonts and of fonts asked for before
  // are known.
  EXPECT_EQ(capped.Open(view, "Unmet Face,10,N"), FontTable::kOpenFailed);
  EXPECT_FALSE(capped.Knows({.face = "Unmet Face"}));
  EXPECT_EQ(capped.Open(view, "Unmet Face,10,N"), FontTable::kOpenFailed);
  EXPECT_TRUE(capped.Knows({.face = "Arial"}));
  EXPECT_TRUE(capped.Knows({.face = "Arial", .size = 99, .bold = true}));
  EXPECT_FALSE(capped.Knows({.face = "Arial", .strikeOut = true}));
  EXPECT_EQ(capped.Open(view, "Arial,22,N"), limit);
  EXPECT_EQ(limited.Count(), limit + 1);
}

// A layer file's fonts join the table as Find, then Append, one after
// another would join them: found when an open font matches exactly, else
// appended, and found again by the fonts after them.
TEST(Fonts, FindOrAppendAnswersAsFindThenAppend) {
  const ViewTransform view = TwoPixelsPerUnit();
  const auto incoming = [&] {
    std::vector<std::unique_ptr<CLogFont>> fonts;
    const auto add = [&](const char *face, double size, bool bold, bool italic) {
      auto f = std::make_unique<CLogFont>();
      f->SetFaceName(face);
      f->size = size;
      f->SetBold(bold);
      f->SetItalic(italic);
      fonts.push_back(std::move(f));
    };
    add("Arial", 10, true, false);  // open in the table
    add("Arial", 9, false, false);  // closed in the table: appended
    add("Arial", 12, false, false); // the default font
    fonts.push_back(nullptr);       // a closed entry of the file
    add("Arial", 15, false, true);  // new
    add("Arial", 15, false, true);  // found: the one just appended
    add("Arial", 15, true, true);   // weight differs: new
    add("arial", 12, false, false); // case differs: new
    return fonts;
  };
  FontTable oneByOne, together;
  FillMixedTable(oneByOne, view);
  FillMixedTable(together, view);
  oneByOne.CloseFont(3); // "Arial,9,N"
  together.CloseFont(3);
  std::vector<std::int32_t> expected;
  for (auto &font : incoming()) {
    if (!font) {
      expected.push_back(-1);
      continue;
    }
    const std::int32_t found = oneByOne.Find(*font);
    expected.push_back(found >= 0 ? found : oneByOne.Append(std::move(font)));
  }
  auto fonts = incoming();
  EXPECT_EQ(together.FindOrAppend(fonts), expected);
  ExpectSameTables(together, oneByOne);
}

// A realised font is shared while its logical font is asked for again, and
// measures as a font made anew for that logical font does; another height,
// width, style or face is another font.
TEST(Fonts, RealisedFontsAreSharedForTheSameLogicalFont) {
  FontTable fonts;
  std::vector<platform::gdi::LogFont> logFonts(5);
  logFonts[0].SetFaceName("Arial");
  logFonts[0].height = -14;
  logFonts[1] = logFonts[0];
  logFonts[1].height = -15;
  logFonts[2] = logFonts[0];
  logFonts[2].width = 9;
  logFonts[3] = logFonts[0];
  logFonts[3].weight = platform::gdi::FW_BOLD;
  logFonts[4] = logFonts[0];
  logFonts[4].SetFaceName("Courier New");
  std::vector<platform::gdi::Font> realised;
  for (const platform::gdi::LogFont &lf : logFonts) {
    const platform::gdi::Font font = fonts.Realize(lf);
    ASSERT_TRUE(font);
    EXPECT_TRUE(fonts.Realize(lf) == font);
    const platform::gdi::Font made = platform::gdi::Font::Create(lf);
    EXPECT_EQ(font.GetLogFont(), made.GetLogFont());
    EXPECT_EQ(platform::gdi::DrawnTextMetrics(font).height,
              platform::gdi::DrawnTextMetrics(made).height);
    EXPECT_EQ(platform::gdi::TextAdvance(font, "Sounding 12.4 m"),
              platform::gdi::TextAdvance(made, "Sounding 12.4 m"));
    for (const platform::gdi::Font &other : realised)
      EXPECT_FALSE(other == font);
    realised.push_back(font);
  }
  EXPECT_FALSE(fonts.Realize(platform::gdi::LogFont{}));
}

} // namespace
} // namespace plotra
