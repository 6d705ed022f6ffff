#include "cursor_file_builder.h"
#include "plotra/picture/cursor_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

using testing::CursorOf;
using testing::PngClaiming;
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

std::vector<std::uint8_t> Png(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(CursorFile, ReadsPngImages) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 128));
  const auto cursor = ParseCursorFile(CursorOf(Png(image)));
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->image.size(), QSize(3, 2));
  EXPECT_EQ(cursor->image.convertToFormat(QImage::Format_ARGB32).pixel(2, 1),
            qRgba(10, 20, 30, 128));
}

// No cursor image is larger than 256 x 256 (a directory has no room to say
// so): larger ones are refused by their headers before any decoding, so a
// few bytes cannot ask for a picture of gigabytes.
TEST(CursorFile, RefusesImagesLargerThanACursorWithTheReason) {
  std::vector<std::uint8_t> wideDib = SmallCursor();
  wideDib[22 + 4] = 1, wideDib[22 + 5] = 1; // width 257
  std::vector<std::uint8_t> hugeImage = SmallCursor();
  hugeImage[14] = 0xFF, hugeImage[15] = 0xFF, hugeImage[16] = 0xFF, hugeImage[17] = 0x7F;
  const struct {
    const char *name;
    std::vector<std::uint8_t> file;
    const char *reason;
  } cases[] = {
      {"PNG of 300 x 2", CursorOf(Png(QImage(300, 2, QImage::Format_ARGB32))),
       "PNG image of 300 x 2 pixels"},
      {"PNG header claiming 8000 x 8000", CursorOf(PngClaiming(8000, 8000)),
       "PNG image of 8000 x 8000 pixels"},
      {"PNG header claiming 65535 x 65535", CursorOf(PngClaiming(65535, 65535)),
       "PNG image of 65535 x 65535 pixels"},
      {"bitmap 257 wide", wideDib, "image of width 257"},
      {"image beyond the file", hugeImage, "the image of 2147483647 bytes at offset 22"},
  };
  for (const auto &c : cases) {
    std::string why;
    EXPECT_FALSE(ParseCursorFile(c.file, &why).has_value()) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

// Only the first 4 MiB of a file are read: a cursor there is found, a
// device that never ends is answered at once.
TEST(CursorFile, ReadsNoMoreOfAFileThanACursorCanTake) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("padded.cur");
  std::vector<std::uint8_t> padded = SmallCursor();
  padded.resize(kMaxCursorFileBytes + 100, 0xEE);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(padded.data()), qint64(padded.size()));
  }
  EXPECT_TRUE(ReadCursorFile(path.toStdString()).has_value());
  // Files that give no cursor, each with the system's reason where there
  // is one.
  const std::pair<std::string, std::string> refused[] = {
      {"/dev/zero", "not a cursor file"},
      {dir.filePath("missing.cur").toStdString(),
       "the file cannot be read: No such file or directory"},
      {dir.path().toStdString(), "the file cannot be read: Is a directory"},
  };
  for (const auto &[name, reason] : refused) {
    std::string why;
    EXPECT_FALSE(ReadCursorFile(name, &why).has_value()) << name;
    EXPECT_EQ(why, reason) << name;
  }
}

} // namespace
} // namespace plotra
