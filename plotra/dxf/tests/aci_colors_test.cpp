// The AutoCAD Color Index table and the nearest-colour search.
#include "plotra/dxf/aci_colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotra {
namespace {

using platform::gdi::ColorRef;
using platform::gdi::Rgb;

// Recomputes each entry from its index by an HSV to RGB conversion and compares it with the table.
// Index 95, for example, gives hue 120, level 0.5 and saturation 0.5, hence Rgb(64, 128, 64).
TEST(AciColors, FollowTheHueAndBrightnessRuleFrom10To249) {
  // 24 hues 15 degrees apart, each at five brightness levels, full and a
  // pale shade (saturation one half), components rounded to the nearest.
  const double levels[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  for (int i = 10; i <= 249; ++i) {
    // The integer division keeps the ten shades of one hue together: 10 to 19 give 0 degrees, 20
    // to 29 give 15.
    const double hue = (i - 10) / 10 * 15.0;
    const double v = 255 * levels[((i - 10) % 10) / 2];
    const double s = (i % 2 == 0) ? 1.0 : 0.5;
    const double sector = hue / 60;
    const double f = sector - std::floor(sector);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (int(sector)) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
    }
    // Halves go up, so the 127.5 of index 11 becomes 128. The largest input, 255, still fits a
    // byte.
    auto round = [](double x) { return std::uint8_t(std::floor(x + 0.5)); };
    EXPECT_EQ(AciColors()[std::size_t(i)], Rgb(round(r), round(g), round(b))) << "index " << i;
  }
}

TEST(AciColors, HoldTheStandardColoursAndGreys) {
  const std::pair<int, ColorRef> entries[] = {
      {0, Rgb(0, 0, 0)},         {1, Rgb(255, 0, 0)},       {2, Rgb(255, 255, 0)},
      {3, Rgb(0, 255, 0)},       {4, Rgb(0, 255, 255)},     {5, Rgb(0, 0, 255)},
      {6, Rgb(255, 0, 255)},     {7, Rgb(0, 0, 0)},         {8, Rgb(0, 0, 0)},
      {9, Rgb(0, 0, 0)},         {250, Rgb(84, 84, 84)},    {251, Rgb(118, 118, 118)},
      {252, Rgb(152, 152, 152)}, {253, Rgb(187, 187, 187)}, {254, Rgb(221, 221, 221)},
      {255, Rgb(255, 255, 255)},
  };
  for (const auto &[index, colour] : entries)
    EXPECT_EQ(AciColors()[std::size_t(index)], colour) << index;
}

TEST(AciColors, GiveTheLayerOrBlockFallbackOutsideTheTable) {
  EXPECT_EQ(AciColor(5), Rgb(0, 0, 255));
  for (const int number : {0, 256, 257, -1, 1000})
    EXPECT_EQ(AciColor(number), AciColors()[7]) << number;
  // The second argument names the entry to fall back on; without it that entry is 7.
  EXPECT_EQ(AciColor(0, 1), Rgb(255, 0, 0));
}

TEST(NearestAciIndex, FindsTheNearestEntry) {
  struct Case {
    ColorRef colour;
    int index;
  };
  // Red and blue stand twice in the table, at 1 and 10 and at 5 and 170; the lower index is
  // expected.
  const Case cases[] = {
      {Rgb(0, 0, 0), 7},         {Rgb(255, 0, 0), 1},    {Rgb(255, 255, 255), 255},
      {Rgb(128, 128, 128), 251}, {Rgb(64, 64, 64), 250}, {Rgb(200, 0, 0), 12},
      {Rgb(1, 1, 0), 7}, // a difference sum of 2 to entry 0 counts as exact
      {Rgb(0, 0, 254), 5},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NearestAciIndex(c.colour), c.index) << std::hex << c.colour;
}

TEST(NearestAciIndex, GivesEveryEntryItsFirstIndex) {
  for (int i = 1; i < 256; ++i) {
    const ColorRef colour = AciColors()[std::size_t(i)];
    int first = 1;
    // Ends at i at the latest, since entry i holds the colour itself. For index 10 it stops at 1,
    // the same red.
    while (AciColors()[std::size_t(first)] != colour)
      ++first;
    // Black also stands at 0, 8 and 9, yet the answer must be 7.
    EXPECT_EQ(NearestAciIndex(colour), colour == 0 ? 7 : first) << i;
  }
}

} // namespace
} // namespace plotra
