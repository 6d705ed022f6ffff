#include "cursor_file_builder.h"
#include "plotra/picture/cursor_file.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

using testing::SmallCursor;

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
