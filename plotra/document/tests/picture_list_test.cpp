#include "plotra/document/picture_list.h"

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

// Names that give no picture, each refused with its reason and at once: a
// device that never ends, or a file too large for any picture, is not read.
TEST(PictureList, RefusesWhatIsNoPictureFileWithTheReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string huge = dir.filePath("huge.bmp").toStdString();
  { std::ofstream out(huge); }
  std::filesystem::resize_file(huge, kMaxPictureFileBytes + 1); // sparse: nothing written
  const std::string notes = dir.filePath("notes.bmp").toStdString();
  std::ofstream(notes) << "not a picture";
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file"},
      {dir.path().toStdString(), "the name is a folder"},
      {dir.filePath("none.png").toStdString(),
       "the file cannot be opened: No such file or directory"},
      {huge, "the file is larger than 536870912 bytes"},
      {notes, "not a picture the image readers know"},
  };
  PictureList list;
  for (const auto &[name, reason] : cases) {
    std::string why;
    EXPECT_FALSE(list.LoadFile(name, false, nullptr, &why)) << name;
    EXPECT_EQ(why, reason) << name;
  }
  EXPECT_TRUE(list.Entries().empty());
}

} // namespace
} // namespace plotra
