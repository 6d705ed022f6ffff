/*
 * Calls flow and handle members of the automation interface and judges them by what the matching
 * getters, the window's fullRedraws count and the view functions then report. Setters that look
 * alike are run from tables of member pointers, so one loop body covers them. GoogleTest builds a
 * new fixture object per test, which is why defaults can be read before the first put. Where
 * redraws are counted, window.Reset() must come right before the setters, or earlier changes would
 * be counted too.
 */
#include "members_fixture.h"

#include "plotra/view/view_ops.h"

#include <gtest/gtest.h>

#include <functional>

namespace plotra {
namespace {

using testing::MembersFixture;

class FlowMembers : public ::testing::Test, public MembersFixture {};

TEST_F(FlowMembers, SettingsAreStoredAsTheirMembersSay) {
  SHORT value = 0;
  plotra.get_FlowAperture(&value);
  EXPECT_EQ(value, 7);
  plotra.put_FlowAperture(-3); // unchecked
  plotra.get_FlowAperture(&value);
  EXPECT_EQ(value, -3);

  // The valid 1 goes in first, so the read after the refused 2 shows that the earlier value is
  // still in place.
  plotra.put_FlowInitMode(1);
  plotra.put_FlowInitMode(2); // only 0 and 1
  plotra.get_FlowInitMode(&value);
  EXPECT_EQ(value, 1);

  // Two setters follow this reset, and the count must be exactly 2: one full redraw per setter,
  // with none merged or doubled.
  window.Reset();
  plotra.put_FlowShowMaleStickyPoints(VARIANT_FALSE);
  plotra.put_FlowShowFemaleStickyPoints(VARIANT_FALSE);
  EXPECT_EQ(window.fullRedraws, 2);
  VARIANT_BOOL shown = VARIANT_TRUE;
  plotra.get_FlowShowMaleStickyPoints(&shown);
  EXPECT_EQ(shown, VARIANT_FALSE);
  plotra.put_FlowShowFemaleStickyPoints(VARIANT_TRUE);
  plotra.get_FlowShowFemaleStickyPoints(&shown);
  EXPECT_EQ(shown, VARIANT_TRUE);

  plotra.get_FlowFemaleStickyMarkerSize(&value);
  EXPECT_EQ(value, 4);
  window.Reset();
  // Negative sizes are stored as given. The differing values -2 and 9 also show that the two sexes
  // do not share one setting.
  plotra.put_FlowMaleStickyMarkerSize(-2);
  plotra.put_FlowFemaleStickyMarkerSize(9);
  EXPECT_EQ(window.fullRedraws, 2);
  plotra.get_FlowMaleStickyMarkerSize(&value);
  EXPECT_EQ(value, -2);
  plotra.get_FlowFemaleStickyMarkerSize(&value);
  EXPECT_EQ(value, 9);
}

TEST_F(FlowMembers, MarkerStylesOfEachSexAreSetApartWithAFullRedraw) {
  // One row pairs a setter with its getter. The value read may differ from the value written,
  // because these members reduce what they are given.
  struct Field {
    const char *what;
    HRESULT (::IPlotra::*put)(SHORT);
    HRESULT (::IPlotra::*get)(SHORT *);
    SHORT written, read;
  };
  // Pen style 0x0E (binary 1110) reads back as 6 (110) and brush style 0x0B (1011) as 3 (011), as
  // if the low three bits were kept. Brush mode 5 reads back as 1, while 2 stays 2.
  const Field fields[] = {
      {"male pen style", &::IPlotra::put_FlowMaleStickyPenStyle,
       &::IPlotra::get_FlowMaleStickyPenStyle, 0x0E, 6},
      {"female brush style", &::IPlotra::put_FlowFemaleStickyBrushStyle,
       &::IPlotra::get_FlowFemaleStickyBrushStyle, 0x0B, 3},
      {"male brush mode odd", &::IPlotra::put_FlowMaleStickyBrushMode,
       &::IPlotra::get_FlowMaleStickyBrushMode, 5, 1},
      {"female brush mode even", &::IPlotra::put_FlowFemaleStickyBrushMode,
       &::IPlotra::get_FlowFemaleStickyBrushMode, 2, 2},
  };
  for (const Field &f : fields) {
    SCOPED_TRACE(f.what);
    window.Reset();
    (plotra.*f.put)(f.written);
    EXPECT_GT(window.fullRedraws, 0);
    // No row expects -9, so a getter that writes nothing fails.
    SHORT value = -9;
    (plotra.*f.get)(&value);
    EXPECT_EQ(value, f.read);
  }
  plotra.put_FlowMaleStickyPenFg(0x00FF00);
  plotra.put_FlowFemaleStickyPenFg(0x0000FF);
  plotra.put_FlowFemaleStickyBrushBg(0x808080);
  OLE_COLOR male = 0, female = 0, background = 0;
  plotra.get_FlowMaleStickyPenFg(&male);
  plotra.get_FlowFemaleStickyPenFg(&female);
  plotra.get_FlowFemaleStickyBrushBg(&background);
  EXPECT_EQ(male, 0x00FF00u);
  EXPECT_EQ(female, 0x0000FFu);
  EXPECT_EQ(background, 0x808080u);
}

TEST_F(FlowMembers, ConnectingTwoShapesGluesANewLineToBothAndPutsThemOnOnePath) {
  plotra.put_FlowInitMode(1);
  LONG a = 0, b = 0, apart = 0;
  plotra.DrawRectangle(0, 0, 10, 10, 1, &a);
  plotra.DrawRectangle(40, 0, 50, 10, 1, &b);
  plotra.DrawRectangle(80, 0, 90, 10, 1, &apart);
  VARIANT_BOOL same = VARIANT_TRUE;
  plotra.FlowAreShapesOnSamePath(a, b, &same);
  EXPECT_EQ(same, VARIANT_FALSE);

  // Refusals are told by -1 in the out parameter, not by the result code, which stays S_OK.
  // Starting at 0 proves that the -1 was written.
  LONG connector = 0;
  // Criteria without a state bit (4 glued, 8 free) connect nothing.
  EXPECT_EQ(plotra.FlowConnectShapes(a, 2, b, 2 | 8, 3, 1, &connector), S_OK);
  EXPECT_EQ(connector, -1);
  // The criteria are the ones that succeed below; the refusal comes from 999, which is no shape
  // here.
  EXPECT_EQ(plotra.FlowConnectShapes(a, 2 | 8, 999, 2 | 8, 3, 1, &connector), S_OK);
  EXPECT_EQ(connector, -1);
  ASSERT_EQ(plotra.FlowConnectShapes(a, 2 | 8, b, 2 | 8, 3, 1, &connector), S_OK);
  ASSERT_GE(connector, 0);
  EXPECT_TRUE(ShapeFlowIsGlued(View(), connector));
  EXPECT_EQ(ShapeFlowGetGluedShapes(View(), connector, 0, -1).size(), 2u);
  plotra.FlowAreShapesOnSamePath(a, b, &same);
  EXPECT_EQ(same, VARIANT_TRUE);
  // The third rectangle has no connector yet, so being in the same drawing is not enough to be on
  // the path.
  plotra.FlowAreShapesOnSamePath(a, apart, &same);
  EXPECT_EQ(same, VARIANT_FALSE);
  plotra.FlowAreShapesOnSamePath(a, 999, &same);
  EXPECT_EQ(same, VARIANT_FALSE);

  LONG byPoints = 0;
  // Joining a sticky point to itself is refused, and so is index 99 in the next call.
  plotra.FlowConnectStickyPoints(a, 0, a, 0, 3, 1, &byPoints);
  EXPECT_EQ(byPoints, -1);
  plotra.FlowConnectStickyPoints(b, 0, apart, 99, 3, 1, &byPoints);
  EXPECT_EQ(byPoints, -1);
  // This links b to the third rectangle. Shape a now reaches it through the first connector, b and
  // the second one, so the path is followed across several shapes.
  plotra.FlowConnectStickyPoints(b, 1, apart, 0, 3, 1, &byPoints);
  EXPECT_GE(byPoints, 0);
  plotra.FlowAreShapesOnSamePath(a, apart, &same);
  EXPECT_EQ(same, VARIANT_TRUE);
}

TEST_F(FlowMembers, HandleColoursAndFillModesAreStoredUnchangedWithAFullRedraw) {
  struct Color {
    const char *what;
    HRESULT (::IPlotra::*put)(OLE_COLOR);
    HRESULT (::IPlotra::*get)(OLE_COLOR *);
    OLE_COLOR initial;
  };
  const Color colors[] = {
      {"primary border", &::IPlotra::put_HandlePrimaryBorderColor,
       &::IPlotra::get_HandlePrimaryBorderColor, 0},
      {"primary fill", &::IPlotra::put_HandlePrimaryFillColor,
       &::IPlotra::get_HandlePrimaryFillColor, 0},
      {"secondary border", &::IPlotra::put_HandleSecondaryBorderColor,
       &::IPlotra::get_HandleSecondaryBorderColor, 0},
      {"secondary fill", &::IPlotra::put_HandleSecondaryFillColor,
       &::IPlotra::get_HandleSecondaryFillColor, 0xFFFFFF},
  };
  for (const Color &c : colors) {
    SCOPED_TRACE(c.what);
    // The start value 1 matches none of the initial colours, so the getter must have written the
    // result.
    OLE_COLOR value = 1;
    (plotra.*c.get)(&value);
    EXPECT_EQ(value, c.initial);
    window.Reset();
    (plotra.*c.put)(0x80000005); // a system colour stays untranslated
    EXPECT_EQ(window.fullRedraws, 1);
    (plotra.*c.get)(&value);
    EXPECT_EQ(value, 0x80000005u);
  }
  SHORT mode = 0;
  plotra.get_HandlePrimaryFillMode(&mode);
  EXPECT_EQ(mode, 2);
  window.Reset();
  plotra.put_HandlePrimaryFillMode(-7);
  EXPECT_EQ(window.fullRedraws, 1);
  window.Reset();
  plotra.put_HandleSecondaryFillMode(1);
  EXPECT_EQ(window.fullRedraws, 1);
  // Primary is read after secondary was set to 1; still finding -7 shows separate storage and no
  // range check.
  plotra.get_HandlePrimaryFillMode(&mode);
  EXPECT_EQ(mode, -7);
  plotra.get_HandleSecondaryFillMode(&mode);
  EXPECT_EQ(mode, 1);
}

} // namespace
} // namespace plotra
