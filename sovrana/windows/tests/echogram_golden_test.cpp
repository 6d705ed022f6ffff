// The echogram window as the operator sees it, rendered offscreen after a
// known series of twenty depths, against an image stored beside the test
// (data/echogram_window.png), and against the geometry of the strip itself.
//
// The stored image was written by this test and looked at by eye; to write
// it again after a deliberate change of the window, run
//   HS_UPDATE_GOLDEN=1 build/test/bin/sovrana_windows_tests
//     --gtest_filter='EchogramWindowImage.*'
// (one command line)
// and look at the new PNG before committing it. The independent checks of
// the strip below (the row of every depth, the water, the bottom line, the
// middle line and the label) keep an image written from a wrong strip from
// passing unseen.
//
// How exact: the strip is drawn without anti-aliasing and without text, so
// wherever no child widget covers it (left of the depth column, below the
// top panel) it is compared pixel for pixel. The spin edits and the depth
// label hold text: the test gives the window a face the suite installs
// (Liberation Sans, 12 pixels), but hinting and anti-aliasing still differ
// between font set-ups, so there a pixel counts as different only when a
// colour channel differs by more than 64, and up to 3 % of those pixels may
// differ (turning hinting off or to full changes about 1 %; a spin edit out
// of place changes far more). That the label reads "25.0 m" is checked on
// its own against that text drawn with the label's font on this machine.
#include "sovrana/windows/echogram_window.h"

#include "window_fixture.h"

#include "testing/missing.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sovrana {
namespace {

class EchogramWindowImage : public testing::WindowTest {};

const QColor kGrey(128, 128, 128), kRed(255, 0, 0), kWhite(255, 255, 255), kBlack(0, 0, 0);

// The strip's pixels are compared exactly from this row down (or from below
// the top panel, when that reaches lower).
constexpr int kStripTop = 40;

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of `region` where the two images differ by more than `tolerance`
// in a channel.
int Differing(const QImage &a, const QImage &b, const QRect &region, int tolerance) {
  int count = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x)
      count += Near(a.pixel(x, y), b.pixel(x, y), tolerance) ? 0 : 1;
  return count;
}

TEST_F(EchogramWindowImage, AKnownDepthSeriesLooksAsStoredAndAsItsGeometrySays) {
  // Oldest first; the drawn row is 100 x depth / 50, halves to even.
  struct Depth {
    double metres;
    int row;
  };
  const Depth series[] = {
      {20, 40},    {22, 44},    {24.5, 49}, {27, 54},   {30, 60},
      {33.25, 66}, {35, 70},    {36, 72},   {35.5, 71}, {60, 120}, // below the window
      {34, 68},    {30.75, 62}, {28, 56},   {26, 52},   {24.25, 48},
      {22, 44},    {19, 38},    {17.5, 35}, {15, 30},   {12.5, 25},
  };
  constexpr int kColumns = 20, kStep = 5; // sNumberOfData 20, sDataWidth 4

  ASSERT_TRUE(settings().writeString("ECHOGRAM", "sNumberOfData", "20"));
  TfCanvas w(services());
  w.backgroundColour = [] { return Colour(0xFFFFFF); };
  // The texts in a face of a fixed size that the suite installs, rather
  // than whatever this machine's default face is.
  QFont pinned(QStringLiteral("Liberation Sans"));
  pinned.setPixelSize(12);
  w.setFont(pinned);
  const bool facePinned = QFontInfo(w.font()).family() == QStringLiteral("Liberation Sans");
  w.show(); // 0 to 50 m, 20 columns 5 pixels wide
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.resize(w.width(), 100);
  ASSERT_EQ(w.height(), 100);
  ASSERT_EQ(w.width(), (4 + 1) * kColumns + 50);
  for (const Depth &d : series)
    w.DrawEchogramStrip(d.metres, w.sUpDepth->value(), w.sDownDepth->value(),
                        w.sNumberOfData->value(), w.sDataWidth->value());
  for (int i = 0; i < kColumns; ++i)
    EXPECT_DOUBLE_EQ(w.history().at(std::size_t(i)), 2 * series[i].metres) << i;
  EXPECT_EQ(w.lGridDepth->text(), "25.0 m");

  const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(150, 100));
  const int stripRight = kStep * kColumns; // the depth column starts here
  const int top = std::max(kStripTop, w.pTopLeft->geometry().bottom() + 1);
  ASSERT_LT(top, 50) << "the top panel hides the middle line";
  const QRect strip(0, top, stripRight, shot.height() - top);

  // The strip by its geometry. The 12.5 m column, newest and rightmost, is
  // under the top panel: the painted strip shows it.
  const QImage painted = w.stripImage();
  EXPECT_EQ(painted.pixelColor(95, 20), kGrey);
  EXPECT_EQ(painted.pixelColor(95, 25), kRed);
  EXPECT_EQ(painted.pixelColor(95, 32), kWhite);
  for (int x = 0; x < stripRight; ++x)
    EXPECT_EQ(shot.pixelColor(x, 50), kBlack) << "middle line at x " << x;
  for (int i = 0; i < kColumns; ++i) {
    const int x = kStep * i, row = series[i].row;
    // A pen two pixels wide covers the pixels whose centres (half a pixel
    // right of and below their corner) lie within one pixel of a bottom-line
    // segment: along this column that reaches this far from the segment's
    // end, by the steepest segment that ends here.
    int rise = 0;
    for (int n : {i - 1, i + 1})
      if (n >= 0 && n < kColumns) rise = std::max(rise, std::abs(series[n].row - row));
    const int margin = 2 + int(std::ceil(1.5 * std::hypot(kStep, rise) / kStep));
    for (int y = top; y < shot.height(); ++y) {
      if (std::abs(y - 50) <= 1) continue;
      if (y < row - margin) {
        EXPECT_EQ(shot.pixelColor(x, y), kGrey) << "water at column " << i << " row " << y;
      } else if (y > row + margin) {
        EXPECT_EQ(shot.pixelColor(x, y), kWhite)
            << "below the bottom at column " << i << " row " << y;
      }
    }
    if (row >= top + 1 && row < shot.height() - 1) {
      const QRect end(x - 1, row - 1, 3, 3);
      bool red = false;
      for (int y = end.top(); y <= end.bottom(); ++y)
        for (int xx = std::max(0, end.left()); xx <= end.right(); ++xx)
          red |= shot.pixelColor(xx, y) == kRed;
      EXPECT_TRUE(red) << "bottom line at column " << i;
    }
  }

  // The label, right-aligned in the depth column at mid-height, reads
  // "25.0 m": the window's pixels there match that text drawn with the
  // label's font, and not another depth.
  const QRect label = w.lGridDepth->geometry();
  ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(label));
  EXPECT_NEAR(label.center().y(), 50, 1);
  const auto drawn = [&](const QString &text) {
    QImage image = shot.copy();
    QPainter painter(&image);
    painter.fillRect(label, kWhite);
    painter.setPen(w.lGridDepth->palette().color(QPalette::WindowText));
    painter.setFont(w.lGridDepth->font());
    painter.drawText(label, int(Qt::AlignRight | Qt::AlignVCenter), text);
    return image;
  };
  // Column 100 of the label holds the middle line's last pixel.
  const QRect text = label.adjusted(1, 0, 0, 0);
  const int same = Differing(shot, drawn(QStringLiteral("25.0 m")), text, 64);
  const int other = Differing(shot, drawn(QStringLiteral("12.0 m")), text, 64);
  EXPECT_LE(same, 2) << "the label does not show 25.0 m";
  EXPECT_GE(other, 10) << "the label's text cannot be told by its pixels";

  const QString golden = QStringLiteral(HS_TEST_DATA_DIR "/echogram_window.png");
  if (std::getenv("HS_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(facePinned) << "Liberation Sans is missing (fonts-liberation)";
    ASSERT_TRUE(shot.save(golden)) << golden.toStdString();
    return;
  }
  QImage stored;
  ASSERT_TRUE(stored.load(golden)) << "missing golden image " << golden.toStdString();
  stored = stored.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(stored.size(), shot.size());
  EXPECT_EQ(Differing(shot, stored, strip, 0), 0) << "the strip differs from the stored image";
  if (!facePinned) {
    HS_NOTE_MISSING("Liberation Sans is missing (fonts-liberation): the spin edits and the label "
                    "are not compared with the stored image");
    return;
  }
  // Everything else: the spin edits, the label, and the strip's top rows
  // next to the top panel.
  int styled = 0, styledDiffering = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (strip.contains(x, y)) continue;
      ++styled;
      styledDiffering += Near(shot.pixel(x, y), stored.pixel(x, y), 64) ? 0 : 1;
    }
  EXPECT_LE(styledDiffering, styled * 3 / 100)
      << styledDiffering << " of " << styled << " pixels of the spin edits and the label differ";
}

} // namespace
} // namespace sovrana
