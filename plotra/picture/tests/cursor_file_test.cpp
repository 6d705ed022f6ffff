#include "plotra/picture/cursor_file.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

void Put16(std::vector<std::uint8_t> &b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 4 x 4 one-bit cursor with its hotspot at (1, 2): the colour rows draw a
// white left half, the mask makes the top row transparent.
std::vector<std::uint8_t> SmallCursor() {
  std::vector<std::uint8_t> b;
  Put16(b, 0);
  Put16(b, 2);
  Put16(b, 1);
  b.insert(b.end(), {4, 4, 2, 0});
  Put16(b, 1); // hotspot x
  Put16(b, 2); // hotspot y
  const std::uint32_t size = 40 + 8 + 4 * 4 + 4 * 4;
  Put32(b, size);
  Put32(b, 6 + 16);
  Put32(b, 40);
  Put32(b, 4);
  Put32(b, 8); // colour rows and mask
  Put16(b, 1);
  Put16(b, 1);
  for (int i = 0; i < 6; ++i)
    Put32(b, 0);
  Put32(b, 0x000000);                   // palette 0: black
  Put32(b, 0xFFFFFF);                   // palette 1: white
  for (int row = 0; row < 4; ++row)     // bottom-up, padded to 4 bytes
    b.insert(b.end(), {0xC0, 0, 0, 0}); // pixels 0 and 1 white
  for (int row = 0; row < 4; ++row)     // bottom row first
    b.insert(b.end(), {std::uint8_t(row == 3 ? 0xF0 : 0x00), 0, 0, 0});
  return b;
}

TEST(CursorFile, ReadsHotspotImageAndMask) {
  const auto bytes = SmallCursor();
  const auto cursor = ParseCursorFile(bytes);
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->hotspotX, 1);
  EXPECT_EQ(cursor->hotspotY, 2);
  ASSERT_EQ(cursor->image.size(), QSize(4, 4));
  EXPECT_EQ(cursor->image.pixel(0, 1), qRgba(255, 255, 255, 255));
  EXPECT_EQ(cursor->image.pixel(3, 1), qRgba(0, 0, 0, 255));
  EXPECT_EQ(qAlpha(cursor->image.pixel(0, 0)), 0); // masked top row
}

TEST(CursorFile, RefusesMalformedFiles) {
  const auto good = SmallCursor();
  struct Case {
    const char *what;
    std::size_t offset; // byte to change, or the length to cut to
    int value;          // -1: cut the file there
  };
  const Case cases[] = {
      {"icon, not cursor", 2, 1},
      {"no images", 4, 0},
      {"cut in the directory", 10, -1},
      {"image beyond the end", 18, 0x7F},
      {"cut in the mask", good.size() - 3, -1},
      {"compressed bitmap", 22 + 16, 1},
      {"odd bit count", 22 + 14, 3},
      {"hotspot outside", 10, 9},
      {"zero width", 22 + 4, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::uint8_t> b = good;
    if (c.value < 0)
      b.resize(c.offset);
    else
      b[c.offset] = std::uint8_t(c.value);
    EXPECT_FALSE(ParseCursorFile(b).has_value()) << c.what;
  }
  EXPECT_FALSE(ParseCursorFile({}).has_value());
}

} // namespace
} // namespace plotra
