// The printable rectangle: margins, resolutions, the view's aspect ratio,
// rounding, and pages the margins leave no room on.
#include "plotra/print/print_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace plotra {
namespace {

// Rectangles are compared as text so that a failed check prints all four edges of both sides at
// once.
std::string Text(const DeviceRect &r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Margins are in hundredths of an inch. Fields not set here keep the defaults of PrinterSettings.
PrinterSettings Margins(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, bool keepAspect = false) {
  PrinterSettings s;
  s.marginLeft = left;
  s.marginTop = top;
  s.marginRight = right;
  s.marginBottom = bottom;
  s.keepAspect = keepAspect ? 1 : 0;
  return s;
}

TEST(PrintableRectangle, FollowsMarginsResolutionAndTheViewsShape) {
  const PrintPage letter600{4800, 6600, 600, 600}; // 8 x 11 inches
  const PrinterSettings standard;                  // a quarter of an inch all round
  const DeviceRect wide{0, 0, 800, 400};
  struct Case {
    const char *what;
    PrinterSettings settings;
    PrintPage page;
    DeviceRect view;
    DeviceRect expected;
  };
  // Traced at 600 dpi: 25 hundredths are 150 pixels, so a 4800-pixel page ends at 4650. With the
  // view's 2:1 shape the 4500 pixels of width allow 2250 of height, 150 + 2250 = 2400; the 1:4
  // view is bound by the height instead, 6300 / 4 = 1575, giving 1725. Margins of 500 take 3000
  // from each side of 4800, and the right edge then stops at the left one. At 75 dpi a margin of
  // 0.75 pixel becomes 1 and the remaining 598.5 become 599, which puts the right edge at 600.
  const Case cases[] = {
      {"default margins at 600 dpi", standard, letter600, wide, {150, 150, 4650, 6450}},
      {"negative margins count as 0",
       Margins(-5, -1, 0, -32768),
       {850, 1100, 100, 100},
       wide,
       {0, 0, 850, 1100}},
      {"each axis at its own resolution",
       Margins(50, 50, 50, 50),
       {4800, 3300, 600, 300},
       wide,
       {300, 150, 4500, 3150}},
      {"rounded to the nearest pixel, halves away from zero",
       Margins(1, 1, 1, 1),
       {600, 825, 75, 75},
       wide,
       {1, 1, 600, 825}},
      {"the view's shape: half as high as wide",
       Margins(25, 25, 25, 25, true),
       letter600,
       wide,
       {150, 150, 4650, 2400}},
      {"a mirrored view has the same shape",
       Margins(25, 25, 25, 25, true),
       letter600,
       {800, 400, 0, 0},
       {150, 150, 4650, 2400}},
      {"a view taller than the page keeps its shape within the page",
       Margins(25, 25, 25, 25, true),
       letter600,
       {0, 0, 200, 800},
       {150, 150, 1725, 6450}},
      {"a view without size keeps the whole area",
       Margins(25, 25, 25, 25, true),
       letter600,
       {0, 0, 0, 0},
       {150, 150, 4650, 6450}},
      {"margins wider than the page leave an empty area",
       Margins(500, 25, 500, 25),
       letter600,
       wide,
       {3000, 150, 3000, 6450}},
      {"a page without resolution has no area", standard, {4800, 6600, 0, 600}, wide, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(ComputePrintableRect(c.settings, c.page, c.view)), Text(c.expected));
  }
}

TEST(PrintableRectangle, MarginsAndFrameLines) {
  EXPECT_EQ(MarginThousandths(25), 250);
  EXPECT_EQ(MarginThousandths(-1), 0);
  // The largest 16-bit margin times ten no longer fits 16 bits, so the result has to be wider.
  EXPECT_EQ(MarginThousandths(32767), 327670);
  EXPECT_EQ(MarginThousandths(-32768), 0);
  const DeviceRect printable{150, 150, 4650, 6450};
  EXPECT_EQ(Text(FrameLineBox(printable, 1)), Text({149, 149, 4651, 6451}));
  EXPECT_EQ(Text(FrameLineBox(printable, 3)), Text({147, 147, 4653, 6453}));
}

} // namespace
} // namespace plotra
