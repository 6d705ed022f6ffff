/*
 * Checks how texts typed into the settings windows become numbers or are refused. The field
 * functions return a variant holding either the parsed value or a FieldError that names the
 * control at fault, and the tests ask which of the two came back. The last test covers the theme
 * names and the plain style.
 */
#include "sovrana/core/navigation_settings.h"
#include "sovrana/core/sounding_settings.h"
#include "sovrana/core/themes.h"
#include "sovrana/core/vessel_shape_settings.h"

#include <gtest/gtest.h>

namespace sovrana {
namespace {

TEST(NavigationFields, PenWidthsAreWholeNumbersFrom0To15AndCountsAreNotNegative) {
  struct Case {
    const char *text;
    bool penWidth, count;
  };
  // 16 separates the two rules, being too wide for a pen but valid as a count. Hexadecimal is read
  // too: 0x0F is 15, the widest pen allowed.
  const Case cases[] = {{"0", true, true},    {"15", true, true},    {"16", false, true},
                        {"-1", false, false}, {"2.0", false, false}, {"", false, false},
                        {"0x0F", true, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(std::holds_alternative<int>(PenWidthField(c.text, "TrackWidth", "Trackline Width")),
              c.penWidth)
        << c.text;
    EXPECT_EQ(
        std::holds_alternative<std::int64_t>(CountField(c.text, "TrackInterval", "Mark Interval")),
        c.count)
        << c.text;
  }
  // A decimal comma is refused, while spaces around the number are ignored.
  EXPECT_EQ(std::get<FieldError>(SettingEntry(SoundingSetting::AlarmDepth, "0,5", false)).control,
            "edDepthAlert1");
  EXPECT_DOUBLE_EQ(std::get<double>(SettingEntry(SoundingSetting::AlarmDepth, " 0.5 ", false)),
                   0.5);
}

TEST(VesselShapeFields, TheFirstFieldThatIsNoNumberIsNamedInTheWindowsOrder) {
  VesselShapeTexts texts = DefaultVesselShapeTexts();
  EXPECT_TRUE(std::holds_alternative<VesselShapeValues>(CheckVesselShapeTexts(texts)));
  texts.edLArrow = "x";
  texts.edInterval = "1e";
  // edLArrow is wrong as well, but edInterval comes before it in the window. Once edAmount holds
  // 2.5, which is no whole number, it is named ahead of both.
  EXPECT_EQ(std::get<FieldError>(CheckVesselShapeTexts(texts)).control, "edInterval");
  texts.edAmount = "2.5";
  EXPECT_EQ(std::get<FieldError>(CheckVesselShapeTexts(texts)).control, "edAmount");
  const VesselShapeValues v =
      std::get<VesselShapeValues>(CheckVesselShapeTexts({"3", "5", "12.5", "100", "10"}));
  EXPECT_EQ(v.circles, 3);
  EXPECT_DOUBLE_EQ(v.circleInterval, 5);
  EXPECT_DOUBLE_EQ(v.firstRadius, 12.5);
  EXPECT_DOUBLE_EQ(v.arrowLength, 100);
  EXPECT_DOUBLE_EQ(v.arrowHalfWidth, 10);
}

TEST(Themes, OnlyTheExactDefaultNameStandsForThePlainStyle) {
  EXPECT_EQ(ThemeNames().size(), 28u);
  EXPECT_EQ(StyleForTheme("Sovrana - Default"), "Windows");
  // A difference in case alone makes it an ordinary name, which comes back unchanged.
  EXPECT_EQ(StyleForTheme("sovrana - default"), "sovrana - default");
  EXPECT_EQ(StyleForTheme("Carbon"), "Carbon");
}

} // namespace
} // namespace sovrana
