// The pixels of a short segment stroked with a wide pen, kept as a stamp.
//
// A survey track is tens of thousands of marks, each a segment a pixel or
// two long stroked with a pen two or more pixels wide. Stroking each through
// QPainter builds, flattens and fills a path per mark; yet the pixels such a
// stroke sets depend only on the pen width and the segment's extent in
// whole pixels, not on where it lies, since every vertex sits on a pixel
// corner (even widths) or centre (odd widths). A stamp is those pixels,
// taken once from QPainter itself on a scratch image; drawing a mark is
// then writing the stamp's rows into the image at the mark, clipped.
//
// Contract: the stamp of (width, dx, dy) holds exactly the pixels QPainter
// sets when it strokes the polyline (0 + s, 0 + s) - (dx + s, dy + s), s =
// 0.5 for odd widths and 0 for even ones, with a solid pen of that width,
// round caps and joins, no antialiasing and no transform. The same stroke
// at any other whole-pixel position sets the same pixels moved there
// (checked by the tests over positions, widths and directions).
#pragma once

#include "platform/gdi/types.h"

#include <cstdint>
#include <span>
#include <vector>

class QColor;
class QPainter;

namespace platform::gdi {

// Strokes an open polyline with a solid pen `width` (> 1) pixels wide,
// round caps and joins, through the vertices' pixel centres (odd widths)
// or corners (even widths). Both the device context and the stamps draw
// wide pens with this one call.
void StrokeWidePolyline(QPainter &painter, const QColor &color, std::int32_t width,
                        std::span<const Point> points);

// A run of pixels on one row of a stamp, relative to the segment's start.
struct StampRun {
  std::int32_t dy;
  std::int32_t x0; // first pixel
  std::int32_t x1; // one past the last
};

struct PenStamp {
  std::vector<StampRun> runs;
  // The box of all runs, relative to the segment's start; empty for a
  // stamp with no pixels.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The stamps, shared by every thread: each made once on first use and kept for the
// life of the program (at most kMaxWidth - 1 widths of 17 x 17 segments,
// a few hundred bytes each). Threads that paint bands of one image share
// them; a stamp made by two threads at once is kept once.
class PenStamps {
public:
  // The widest pen and the longest segment (in either direction) stamped.
  static constexpr std::int32_t kMaxWidth = 16;
  static constexpr std::int32_t kMaxReach = 8;

  // Whether a segment of this pen width and extent has a stamp (the extent
  // in 64 bits: the ends of a segment may lie at either end of the 32-bit
  // range).
  static bool Stamped(std::int32_t width, std::int64_t dx, std::int64_t dy) {
    return width > 1 && width <= kMaxWidth && dx >= -kMaxReach && dx <= kMaxReach &&
           dy >= -kMaxReach && dy <= kMaxReach;
  }

  // The stamp for a segment Stamped() accepts.
  static const PenStamp &Get(std::int32_t width, std::int32_t dx, std::int32_t dy);
};

// Writes `stamp` at (x, y) into 32-bit pixels, only inside the box
// [left, right) x [top, bottom), which must lie within the image.
void WriteStamp(const PenStamp &stamp, std::int32_t x, std::int32_t y, std::uint32_t pixel,
                unsigned char *bits, std::int64_t bytesPerLine, std::int32_t left, std::int32_t top,
                std::int32_t right, std::int32_t bottom);

} // namespace platform::gdi
