#include "plotra/document/picture_list.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plotra {
namespace {

TEST(PictureList, NamesLoadsAndRemovals) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("chart.png").toStdString();
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  PictureList list;
  EXPECT_TRUE(list.LoadFile(path, true));
  EXPECT_TRUE(list.LoadFile(path, true));
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(list.Entries()[0].name, "chart.png0");
  EXPECT_EQ(list.Entries()[1].name, "chart.png1");
  ASSERT_NE(list.Entries()[0].dib, nullptr);
  EXPECT_EQ(list.Entries()[0].Image().size(), QSize(3, 2));
  EXPECT_EQ(list.Entries()[0].Image().pixel(2, 1), qRgb(0, 0, 255));
  EXPECT_TRUE(list.LoadFile(path, false));
  ASSERT_NE(list.Find("c:\\maps\\chart.png"), nullptr);
  EXPECT_FALSE(list.LoadFile(dir.filePath("none.png").toStdString(), false));
  EXPECT_EQ(list.Entries().size(), 3u);
  auto used = [](const std::string &name) { return name == "chart.png0"; };
  EXPECT_FALSE(list.RemoveIfNotInUse("chart.png0", used));
  EXPECT_TRUE(list.RemoveIfNotInUse("chart.png1", used));
  EXPECT_TRUE(list.Reload(path));
  EXPECT_EQ(list.Entries().size(), 2u);
  list.Clear();
  EXPECT_TRUE(list.Entries().empty());
}

// Names that give no picture, each refused with its reason and at once: a
// device that never ends, a file too large for any picture, or one whose
// header claims more pixels than a picture file may have, is not read.
TEST(PictureList, RefusesWhatIsNoPictureFileWithTheReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string huge = dir.filePath("huge.bmp").toStdString();
  { std::ofstream out(huge); }
  std::filesystem::resize_file(huge, kMaxPictureFileBytes + 1); // sparse: nothing written
  const std::string notes = dir.filePath("notes.bmp").toStdString();
  std::ofstream(notes) << "not a picture";
  // A complete 1-bit BMP of 65535 x 65535 (512 MiB, sparse): refused by
  // its header, before its pixels are read.
  const std::string square = dir.filePath("square.bmp").toStdString();
  {
    const std::uint32_t stride = 8192, offset = 14 + 40 + 8;
    const std::uint32_t fileSize = offset + stride * 65535;
    std::string head = "BM";
    const auto put32 = [&head](std::uint32_t v) {
      for (int i = 0; i < 4; ++i)
        head.push_back(char(v >> (8 * i)));
    };
    const auto put16 = [&head](std::uint16_t v) {
      head.push_back(char(v));
      head.push_back(char(v >> 8));
    };
    put32(fileSize);
    put32(0);
    put32(offset);
    put32(40);
    put32(65535);
    put32(65535);
    put16(1);
    put16(1);
    put32(0);
    put32(stride * 65535);
    put32(2835);
    put32(2835);
    put32(2);
    put32(0);
    put32(0);
    put32(0xFFFFFF);
    std::ofstream(square, std::ios::binary) << head;
    std::filesystem::resize_file(square, fileSize);
    ASSERT_LE(fileSize, kMaxPictureFileBytes);
  }
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file"},
      {dir.path().toStdString(), "the name is a folder"},
      {dir.filePath("none.png").toStdString(),
       "the file cannot be opened: No such file or directory"},
      {huge, "the file is larger than 536870912 bytes"},
      {notes, "not a picture the image readers know"},
      {square, "65535 x 65535 pixels are more than the 67108864 a picture file may have"},
  };
  PictureList list;
  for (const auto &[name, reason] : cases) {
    std::string why;
    EXPECT_FALSE(list.LoadFile(name, false, nullptr, &why)) << name;
    EXPECT_EQ(why, reason) << name;
  }
  EXPECT_TRUE(list.Entries().empty());
}

// A file cut short after its header, which the image readers take no size
// from, is refused naming the size the header claims; a header that claims
// too many pixels is refused by that alone.
TEST(PictureList, ARefusalNamesTheSizeTheHeaderClaims) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto encoded = [](const char *format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  };
  const auto write = [&dir](const char *name, const QByteArray &bytes) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
  };
  // The PNG signature and its IHDR chunk, nothing more.
  const QByteArray png = encoded("png", 640, 480).left(33);
  QByteArray hugePng = png;
  hugePng[18] = char(0x23); // 9000 x 9000
  hugePng[19] = char(0x28);
  hugePng[22] = char(0x23);
  hugePng[23] = char(0x28);
  // A JPEG up to the end of its frame header.
  const QByteArray jpeg = encoded("jpeg", 640, 480);
  const qsizetype frame = jpeg.indexOf(QByteArray::fromHex("ffc0"));
  ASSERT_GT(frame, 0);
  // A GIF's header and logical screen, nothing more.
  const QByteArray gif =
      QByteArray("GIF89a") + QByteArray::fromHex("8002e0010000") + QByteArray::fromHex("00");
  const std::pair<std::string, std::string> cases[] = {
      {write("cut.png", png), "the 640 x 480 pixels its header claims cannot be read"},
      {write("cut.jpg", jpeg.left(frame + 19)),
       "the 640 x 480 pixels its header claims cannot be read"},
      {write("cut.gif", gif), "the 640 x 480 pixels its header claims cannot be read"},
      {write("huge.png", hugePng),
       "9000 x 9000 pixels are more than the 67108864 a picture file may have"},
  };
  PictureList list;
  for (const auto &[path, reason] : cases) {
    std::string why;
    EXPECT_FALSE(list.LoadFile(path, false, nullptr, &why)) << path;
    EXPECT_EQ(why.substr(0, reason.size()), reason) << path << ": " << why;
  }
  EXPECT_TRUE(list.Entries().empty());
}

} // namespace
} // namespace plotra
