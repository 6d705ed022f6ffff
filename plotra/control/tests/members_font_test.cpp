/*
 * Opens fonts from "face,size,styles" texts and uses the returned handle to read, change, select
 * and close them. Handle 0 is the default font and is used without being opened. Success and
 * failure both come back as S_OK, so callers must look at the sign of the handle. The sink records
 * the FontOpened events, and the window counts the redraws that changes cause.
 */
#include "members_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace plotra {
namespace {

using platform::com::Bstr;
using testing::MembersFixture;
using testing::TakeText;

class FontMembers : public ::testing::Test, public MembersFixture {};

TEST_F(FontMembers, OpeningAFontFiresFontOpenedEveryTimeAndAFailureNever) {
  SHORT first = 0, again = 0, failed = 0;
  EXPECT_EQ(plotra.FontOpen(Bstr(u"Courier New,9,BU").Get(), 3, &first), S_OK);
  EXPECT_EQ(first, 1);
  // The same text gives the same handle although the second argument differs from the first call,
  // yet the event fires again.
  EXPECT_EQ(plotra.FontOpen(Bstr(u"Courier New,9,BU").Get(), 0, &again), S_OK);
  EXPECT_EQ(again, first);
  // The three texts lack a size, give size zero and give a size that is no number.
  for (const char16_t *bad : {u"Courier New", u"Courier New,0,B", u"Courier New,deep,B"}) {
    EXPECT_EQ(plotra.FontOpen(Bstr(bad).Get(), 0, &failed), S_OK);
    EXPECT_LT(failed, 0);
  }
  EXPECT_EQ(sink.fontsOpened, (std::vector<std::int16_t>{1, 1}));

  // Each flag starts opposite to the expected answer, so a getter that leaves its argument alone
  // is caught.
  VARIANT_BOOL bold = VARIANT_FALSE, underline = VARIANT_FALSE, italic = VARIANT_TRUE;
  plotra.get_FontBold(first, &bold);
  plotra.get_FontUnderline(first, &underline);
  plotra.get_FontItalic(first, &italic);
  EXPECT_EQ(bold, VARIANT_TRUE);
  EXPECT_EQ(underline, VARIANT_TRUE);
  EXPECT_EQ(italic, VARIANT_FALSE);
  double size = 0;
  plotra.get_FontSize(first, &size);
  EXPECT_DOUBLE_EQ(size, 9);
  BSTR face = nullptr;
  plotra.get_FontFace(first, &face);
  EXPECT_EQ(TakeText(face), "Courier New");
}

TEST_F(FontMembers, ChangingAFontRedrawsAndAnUnknownHandleReadsNeutral) {
  // Pairs a change with a check that reads it back through the getter, so one loop can cover
  // members of different types.
  struct Change {
    const char *what;
    std::function<void()> put;
    std::function<bool()> check;
  };
  const Change changes[] = {
      {"size", [&] { plotra.put_FontSize(0, 20); },
       [&] {
         double s = 0;
         plotra.get_FontSize(0, &s);
         return s == 20;
       }},
      {"face", [&] { plotra.put_FontFace(0, Bstr(u"Verdana").Get()); },
       [&] {
         BSTR f = nullptr;
         plotra.get_FontFace(0, &f);
         return TakeText(f) == "Verdana";
       }},
      {"italic", [&] { plotra.put_FontItalic(0, VARIANT_TRUE); },
       [&] {
         VARIANT_BOOL b = 0;
         plotra.get_FontItalic(0, &b);
         return b == VARIANT_TRUE;
       }},
      {"strike-out", [&] { plotra.put_FontStrikeout(0, VARIANT_TRUE); },
       [&] {
         VARIANT_BOOL b = 0;
         plotra.get_FontStrikeout(0, &b);
         return b == VARIANT_TRUE;
       }},
      {"bold off", [&] { plotra.put_FontBold(0, VARIANT_FALSE); },
       [&] {
         VARIANT_BOOL b = VARIANT_TRUE;
         plotra.get_FontBold(0, &b);
         return b == VARIANT_FALSE;
       }},
  };
  for (const Change &c : changes) {
    SCOPED_TRACE(c.what);
    window.Reset();
    c.put();
    EXPECT_TRUE(c.check());
    EXPECT_GT(window.fullRedraws, 0);
  }

  // A size that is no number is refused; the font keeps its size.
  plotra.put_FontSize(0, std::numeric_limits<double>::quiet_NaN());
  // The expected 20 was left by the "size" row of the table above, so this check depends on that
  // row having run.
  double size = 0;
  plotra.get_FontSize(0, &size);
  EXPECT_DOUBLE_EQ(size, 20);

  // One handle lies below the valid range and one is above any font opened here. Setters ignore
  // both without a redraw, and getters answer -1, a null face or false.
  for (SHORT unknown : {SHORT(-1), SHORT(40)}) {
    SCOPED_TRACE(unknown);
    window.Reset();
    plotra.put_FontSize(unknown, 30);
    plotra.put_FontBold(unknown, VARIANT_TRUE);
    EXPECT_EQ(window.fullRedraws, 0);
    plotra.get_FontSize(unknown, &size);
    EXPECT_EQ(size, -1);
    BSTR face = nullptr;
    plotra.get_FontFace(unknown, &face);
    EXPECT_EQ(TakeText(face), "<null>");
    VARIANT_BOOL bold = VARIANT_TRUE;
    plotra.get_FontBold(unknown, &bold);
    EXPECT_EQ(bold, VARIANT_FALSE);
  }
}

TEST_F(FontMembers, TheDefaultFontIsNeverClosedAndAnOpenFontCanBeMadeCurrent) {
  SHORT handle = 0, current = 0;
  plotra.FontOpen(Bstr(u"Arial,8,").Get(), 0, &handle);
  plotra.put_FontCurrent(handle);
  plotra.get_FontCurrent(&current);
  EXPECT_EQ(current, handle);
  window.Reset();
  plotra.FontClose(0);
  EXPECT_GT(window.fullRedraws, 0);
  double size = 0;
  // An unknown handle would answer -1, so reading 12 shows that handle 0 still names a font after
  // FontClose(0).
  plotra.get_FontSize(0, &size);
  EXPECT_DOUBLE_EQ(size, 12);
  // The font closed here is the current one. Selecting its stale handle afterwards must leave -1,
  // neither the old handle nor the default 0.
  plotra.FontClose(handle);
  plotra.put_FontCurrent(handle); // closed: no font is current
  plotra.get_FontCurrent(&current);
  EXPECT_EQ(current, -1);
}

} // namespace
} // namespace plotra
