// Short wide-pen segments are drawn from stamps instead of through the
// painter; these tests hold the stamps to the painter's own pixels.
#include "platform/gdi/qt/painter_device_context.h"
#include "platform/gdi/qt/pen_stamp.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace platform::gdi {
namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr QRgb kPaper = 0xFFFFFFFFu;
constexpr ColorRef kInk = Rgb(20, 90, 200);

// The painter's own stroke of the segment, as a plain QPainter user draws
// it: pixel centres for odd widths, corners for even ones.
void PainterStroke(QImage &image, Point from, Point to, int width, std::optional<QRect> clip) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (clip) painter.setClipRect(*clip);
  QPen pen(QColor(RedOf(kInk), GreenOf(kInk), BlueOf(kInk)));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  const double s = width % 2 ? 0.5 : 0.0;
  const QPointF line[2] = {QPointF(from.x + s, from.y + s), QPointF(to.x + s, to.y + s)};
  painter.drawPolyline(line, 2);
}

void ContextStroke(QImage &image, Point from, Point to, int width, std::optional<Rect> clip) {
  PainterDeviceContext dc(image);
  if (clip) dc.SetClipRect(*clip);
  dc.SelectPen(LogPen{PS_SOLID, width, kInk});
  dc.MoveTo(from.x, from.y);
  dc.LineTo(to.x, to.y);
}

// The first pixel that differs in the box about `at` (both images start
// white there and are made white again afterwards); empty when none does.
std::string FirstDifference(QImage &a, QImage &b, Point at) {
  constexpr int kReach = PenStamps::kMaxWidth + PenStamps::kMaxReach + 2;
  const QRect box = QRect(at.x - kReach, at.y - kReach, 2 * kReach + 1, 2 * kReach + 1) & a.rect();
  std::string found;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      if (found.empty() && a.pixel(x, y) != b.pixel(x, y))
        found = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      a.setPixel(x, y, kPaper);
      b.setPixel(x, y, kPaper);
    }
  return found;
}

struct Images {
  QImage stamped{kWidth, kHeight, QImage::Format_RGB32};
  QImage painted{kWidth, kHeight, QImage::Format_RGB32};
  Images() {
    stamped.fill(kPaper);
    painted.fill(kPaper);
  }
};

TEST(PenStamps, EveryStampedSegmentSetsThePaintersPixelsAtEveryWidthAndDirection) {
  Images images;
  const Point places[] = {{40, 40}, {1333, 777}, {2003, 1501}};
  for (int width = 2; width <= PenStamps::kMaxWidth; ++width)
    for (int dy = -PenStamps::kMaxReach; dy <= PenStamps::kMaxReach; ++dy)
      for (int dx = -PenStamps::kMaxReach; dx <= PenStamps::kMaxReach; ++dx)
        for (const Point at : places) {
          const Point to{at.x + dx, at.y + dy};
          ContextStroke(images.stamped, at, to, width, std::nullopt);
          PainterStroke(images.painted, at, to, width, std::nullopt);
          const std::string diff = FirstDifference(images.stamped, images.painted, at);
          ASSERT_EQ(diff, "") << "width " << width << ", segment (" << dx << ", " << dy << ") at ("
                              << at.x << ", " << at.y << ")";
        }
}

TEST(PenStamps, StampsClippedByTheBoxOrTheImageEdgeKeepThePaintersPixels) {
  Images images;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> x(-20, kWidth + 20), y(-20, kHeight + 20);
  std::uniform_int_distribution<int> reach(-3, 3), width(2, 9), cut(-12, 12);
  // Places by the image's edges and corners, then anywhere.
  std::vector<Point> places = {{0, 0},           {-3, 5},          {kWidth - 1, 9},
                               {kWidth + 2, 40}, {7, kHeight - 2}, {kWidth - 3, kHeight + 1}};
  for (int i = 0; i < 400; ++i)
    places.push_back(Point{x(rng), y(rng)});
  for (const Point at : places) {
    const int w = width(rng), dx = reach(rng), dy = reach(rng);
    const Point to{at.x + dx, at.y + dy};
    // A clip box whose edges cut through the stroke, or none.
    std::optional<Rect> clip;
    if (rng() % 3 != 0) clip = Rect{at.x + cut(rng), at.y + cut(rng), at.x + 14, at.y + 14};
    std::optional<QRect> qclip;
    if (clip)
      qclip = QRect(QPoint(clip->left, clip->top), QPoint(clip->right - 1, clip->bottom - 1));
    ContextStroke(images.stamped, at, to, w, clip);
    PainterStroke(images.painted, at, to, w, qclip);
    const std::string diff = FirstDifference(images.stamped, images.painted, at);
    ASSERT_EQ(diff, "") << "width " << w << ", segment (" << dx << ", " << dy << ") at (" << at.x
                        << ", " << at.y << ")"
                        << (clip ? " clipped to (" + std::to_string(clip->left) + ", " +
                                       std::to_string(clip->top) + ")"
                                 : std::string(" unclipped"));
  }
}

} // namespace
} // namespace platform::gdi
