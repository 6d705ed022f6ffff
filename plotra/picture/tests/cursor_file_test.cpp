#include "plotra/document/cursors.h"
#include "plotra/document/picture_list.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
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

TEST(Cursors, ToolModesShareOneSlotBeyondTheirOwn) {
  ToolCursorIds ids;
  const std::pair<int, int> defaults[] = {{-4, 23}, {-3, 18}, {-2, 16}, {-1, 17}, {0, 0},
                                          {1, 2},   {2, 5},   {3, 7},   {4, 9},   {5, 6},
                                          {6, 8},   {7, 19},  {8, 20},  {9, 21},  {10, 11},
                                          {11, 22}, {12, 2},  {15, 2},  {20, 2},  {-9, 2}};
  for (auto [mode, id] : defaults)
    EXPECT_EQ(ids.Get(mode), id) << mode;
  ids.Set(15, 40); // no slot of its own: ignored
  EXPECT_EQ(ids.Get(15), 2);
  ids.Set(1, 40);
  EXPECT_EQ(ids.Get(15), 40);
  EXPECT_EQ(ids.Get(12), 40);
}

TEST(Cursors, UserCursorsGetIdsFromNinetyNine) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("pointer.cur");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const auto bytes = SmallCursor();
    f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
  }
  CursorTable table;
  int shown = 0;
  table.show = [&](const QCursor &) { ++shown; };
  EXPECT_EQ(table.Count(), 24);
  EXPECT_EQ(table.SetCursorById(99), 0);
  EXPECT_EQ(table.AddUserCursor(dir.filePath("missing.cur").toStdString()), -1);
  const int index = table.AddUserCursor(path.toStdString());
  EXPECT_EQ(index, 24);
  EXPECT_EQ(table.PublicCursorId(index), 99);
  EXPECT_EQ(table.PublicCursorId(5), 5);
  EXPECT_EQ(table.SetCursorById(99), 24);
  EXPECT_EQ(table.GetCurrentCursor(), 24);
  EXPECT_EQ(table.At(24).hotSpot(), QPoint(1, 2));
  EXPECT_EQ(table.SetCursorById(-3), 0);
  EXPECT_EQ(shown, 3);
}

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
  EXPECT_EQ(list.Entries()[0].image.size(), QSize(3, 2));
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

} // namespace
} // namespace plotra
