/*
 * Pins the byte order of colour values and the translation of OLE colours. The first test checks
 * the packing helpers alone and then a drawn pixel, so both must agree on which byte is red; the
 * second runs a table of inputs, with nullopt for those that must be refused.
 */
#include "platform/gdi/colors.h"

#include "canvas.h"

#include <gtest/gtest.h>

namespace platform::gdi {
namespace {

using namespace testing;

TEST(ColorRef, RedIsTheLowByte) {
  EXPECT_EQ(Rgb(0x12, 0x34, 0x56), 0x00563412u);
  EXPECT_EQ(RedOf(0x00563412), 0x12);
  EXPECT_EQ(GreenOf(0x00563412), 0x34);
  EXPECT_EQ(BlueOf(0x00563412), 0x56);

  // 0x000000FF is pure red on the device, 0x00FF0000 pure blue.
  const Canvas canvas = Render(2, 1, [](DeviceContext &dc) {
    // Read back with qRed and qBlue, since QRgb holds red in the higher byte and comparing raw
    // values would mislead.
    dc.SetPixel(0, 0, 0x000000FF);
    dc.SetPixel(1, 0, 0x00FF0000);
  });
  const QRgb left = canvas.image.pixel(0, 0);
  const QRgb right = canvas.image.pixel(1, 0);
  EXPECT_EQ(qRed(left), 255);
  EXPECT_EQ(qBlue(left), 0);
  EXPECT_EQ(qBlue(right), 255);
  EXPECT_EQ(qRed(right), 0);
}

TEST(OleColor, TranslatesPlainSystemAndPaletteRelativeColours) {
  struct Case {
    OleColor ole;
    std::optional<ColorRef> expected;
  };
  // System indices run to 0x1E, so 0x1F is the first refused; 0x02123456 merely loses its high
  // byte.
  const Case cases[] = {
      {0x00123456, 0x00123456},
      {0x80000000 | COLOR_WINDOW, Rgb(255, 255, 255)},
      {0x80000000 | COLOR_WINDOWTEXT, Rgb(0, 0, 0)},
      {0x80000000 | COLOR_BTNFACE, Rgb(212, 208, 200)},
      {0x8000001E, Rgb(236, 233, 216)}, // the last index
      {0x8000001F, std::nullopt},       // one past it
      {0x80FFFFFF, std::nullopt},
      {0x02123456, 0x00123456},   // palette-relative without a palette
      {0x01000003, std::nullopt}, // palette index without a palette
      {0x81000000, std::nullopt},
      {0xFF000000, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TranslateOleColor(c.ole), c.expected) << std::hex << c.ole;
}

} // namespace
} // namespace platform::gdi
