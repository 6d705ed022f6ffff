/*
 * Turns a short wide-pen segment into a list of pixel runs and replays those runs into 32-bit
 * images. Get computes a slot from width and extent and returns the stamp found there; on a miss
 * MakeStamp strokes the segment white on black with StrokeWidePolyline, scans the scratch image
 * and the result is published in the slot. WriteStamp then needs no painter, just the runs and a
 * clip box. Callers must have Stamped() accept the segment before Get, which checks no range
 * itself.
 */
#include "platform/gdi/qt/pen_stamp.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace platform::gdi {

void StrokeWidePolyline(QPainter &painter, const QColor &color, std::int32_t width,
                        std::span<const Point> points) {
  // Width 3 moves a vertex at (4, 4) to (4.5, 4.5), the pixel's centre; width 2 leaves it on the
  // corner.
  const double shift = width % 2 ? 0.5 : 0.0;
  QPolygonF poly;
  poly.reserve(qsizetype(points.size()));
  for (const Point &p : points)
    poly << QPointF(p.x + shift, p.y + shift);
  QPen pen(color);
  pen.setWidthF(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(poly);
}

namespace {

// The scratch image holds the widest pen round the longest segment, with
// a pixel to spare on every side.
constexpr std::int32_t kOrigin = PenStamps::kMaxWidth + PenStamps::kMaxReach + 1;
// With kOrigin at 16 + 8 + 1 = 25 this is 51, so the start sits in the middle pixel and there is
// equal room in every direction.
constexpr std::int32_t kScratch = 2 * kOrigin + 1;

PenStamp MakeStamp(std::int32_t width, std::int32_t dx, std::int32_t dy) {
  QImage scratch(kScratch, kScratch, QImage::Format_RGB32);
  // A QImage made from a size starts with undefined pixels, and the scan below takes anything not
  // black as ink.
  scratch.fill(Qt::black);
  {
    // The inner block ends the painter before the scratch pixels are read.
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Point segment[2] = {{kOrigin, kOrigin}, {kOrigin + dx, kOrigin + dy}};
    StrokeWidePolyline(painter, Qt::white, width, segment);
  }
  PenStamp stamp;
  bool any = false;
  for (std::int32_t y = 0; y < kScratch; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
    for (std::int32_t x = 0; x < kScratch;) {
      if (qRed(row[x]) == 0) {
        ++x;
        continue;
      }
      const std::int32_t from = x;
      while (x < kScratch && qRed(row[x]) != 0)
        ++x;
      const StampRun run{y - kOrigin, from - kOrigin, x - kOrigin};
      stamp.runs.push_back(run);
      if (!any) {
        // Rows are scanned downwards, so the first run fixes top for good and the latest one sets
        // bottom.
        stamp.left = run.x0, stamp.right = run.x1, stamp.top = run.dy, stamp.bottom = run.dy + 1;
        any = true;
      } else {
        stamp.left = std::min(stamp.left, run.x0);
        stamp.right = std::max(stamp.right, run.x1);
        stamp.bottom = run.dy + 1;
      }
    }
  }
  return stamp;
}

constexpr std::int32_t kSide = 2 * PenStamps::kMaxReach + 1;
// Widths 2 to 16 give 15 * 17 * 17 = 4335 slots.
constexpr std::size_t kStampCount = std::size_t(PenStamps::kMaxWidth - 1) * kSide * kSide;

// The stamps made so far, by width, dy and dx; freed when the program
// ends.
struct StampTable {
  std::array<std::atomic<const PenStamp *>, kStampCount> stamps{};
  ~StampTable() {
    for (auto &slot : stamps)
      delete slot.load();
  }
};

} // namespace

const PenStamp &PenStamps::Get(std::int32_t width, std::int32_t dx, std::int32_t dy) {
  static StampTable table;
  // Width 2 with dx = dy = -8 gives slot 0; width 16 with both at 8 gives (14 * 17 + 16) * 17 + 16
  // = 4334, the last.
  const std::size_t at = (std::size_t(width - 2) * kSide + std::size_t(dy + kMaxReach)) * kSide +
                         std::size_t(dx + kMaxReach);
  std::atomic<const PenStamp *> &slot = table.stamps[at];
  if (const PenStamp *stamp = slot.load(std::memory_order_acquire)) return *stamp;
  auto made = std::make_unique<const PenStamp>(MakeStamp(width, dx, dy));
  const PenStamp *expected = nullptr;
  // On success the table takes ownership through release(); on failure `expected` receives the
  // winner's pointer and `made` frees the duplicate.
  if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
    return *made.release();
  return *expected; // another thread made it first; the same pixels
}

void WriteStamp(const PenStamp &stamp, std::int32_t x, std::int32_t y, std::uint32_t pixel,
                unsigned char *bits, std::int64_t bytesPerLine, std::int32_t left, std::int32_t top,
                std::int32_t right, std::int32_t bottom) {
  // Wholly outside the box: nothing to write. In 64 bits, since a mark may
  // lie at the edge of the 32-bit range.
  const std::int64_t sx = x, sy = y;
  if (sx + stamp.right <= left || sx + stamp.left >= right || sy + stamp.bottom <= top ||
      sy + stamp.top >= bottom || stamp.runs.empty())
    return;
  for (const StampRun &run : stamp.runs) {
    const std::int64_t row = sy + run.dy;
    if (row < top || row >= bottom) continue;
    // A run wholly left or right of the box ends up with from >= to, and the loop writes nothing.
    const std::int64_t from = std::max<std::int64_t>(sx + run.x0, left);
    const std::int64_t to = std::min<std::int64_t>(sx + run.x1, right);
    auto *line = reinterpret_cast<std::uint32_t *>(bits + row * bytesPerLine);
    for (std::int64_t i = from; i < to; ++i)
      line[i] = pixel;
  }
}

} // namespace platform::gdi
