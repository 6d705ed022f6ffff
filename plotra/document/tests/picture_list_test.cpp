#include "plotra/document/picture_list.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
} // namespace plotra
