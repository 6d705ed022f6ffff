/*
 * Loads a small cursor file from a temporary folder into a CursorTable and checks how a user
 * cursor's index, 24, maps to its public id, 99, and that an unknown id selects cursor 0.
 */
#include "cursor_file_builder.h"
#include "plotra/view/cursor_table.h"

#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

using testing::SmallCursor;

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
  // The missing file took no slot, so the first good one follows the 24 cursors already there.
  EXPECT_EQ(index, 24);
  EXPECT_EQ(table.PublicCursorId(index), 99);
  EXPECT_EQ(table.PublicCursorId(5), 5);
  EXPECT_EQ(table.SetCursorById(99), 24);
  EXPECT_EQ(table.GetCurrentCursor(), 24);
  EXPECT_EQ(table.At(24).hotSpot(), QPoint(1, 2));
  EXPECT_EQ(table.SetCursorById(-3), 0);
  // Each SetCursorById call shows a cursor, including the two that fell back to 0.
  EXPECT_EQ(shown, 3);
}

} // namespace
} // namespace plotra
