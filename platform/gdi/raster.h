// The pixel rules of one-pixel pens, without any drawing library: which
// pixels a line, a closed outline, an ellipse, a rounded rectangle or an
// arc covers, so that every back end that writes pixels draws the same
// ones whatever the direction of drawing: a line leaves out its last pixel,
// curves are one pixel thin and symmetric, and dash patterns count pixels
// along the whole figure. Back ends hand each pixel to a sink; fills and
// wide pens are theirs.
#pragma once

#include "platform/gdi/types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::gdi::raster {

// Dash patterns of one-pixel pens, in pixels: on, off, on, off...; empty
// for solid (and unknown) styles.
std::vector<int> DashPattern(std::uint32_t style);

// Whether (x, y) lies in the box (right and bottom edges outside).
constexpr bool Contains(const Rect &box, std::int64_t x, std::int64_t y) {
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// The pixels of a one-pixel pen, handed to a sink as sink(x, y, dash):
// dash (true) or gap (false) pixels. Segments are rasterised with
// Bresenham's algorithm; the part of a segment far outside the visible box
// is skipped (its dash pattern still counts), so a line from a deep zoom
// does not walk billions of pixels. The sink still sees pixels just outside
// the box and must clip them.
template <class Sink> class PixelStroke {
public:
  // `visible` must not be empty.
  PixelStroke(std::uint32_t style, const Rect &visible, Sink &sink)
      : PixelStroke(style, visible, visible, sink) {}
  // How far a long segment is walked is judged against `span`, a box that
  // holds `visible`: a device context passes its whole device, so that the
  // pixels of a segment do not depend on the clip rectangle (a repaint of a
  // part, or of a band, then gives the pixels of a whole paint).
  PixelStroke(std::uint32_t style, const Rect &visible, const Rect &span, Sink &sink)
      : pattern_(DashPattern(style)), visible_(visible), span_(span), sink_(sink) {}

  void Add(Point p) {
    if (pattern_.empty()) {
      sink_(p.x, p.y, true);
      return;
    }
    sink_(p.x, p.y, phase_ % 2 == 0);
    Skip(1);
  }

  // Advances the dash pattern by n pixels without drawing them. Whole
  // turns of the pattern change nothing, so a skip over a segment billions
  // of pixels long costs no more than one turn.
  void Skip(std::int64_t n) {
    if (pattern_.empty() || n <= 0) return;
    std::int64_t period = 0;
    for (const int length : pattern_)
      period += length;
    if (period > 0) n %= period;
    while (n > 0) {
      const std::int64_t left = pattern_[phase_] - count_;
      if (n < left) {
        count_ += int(n);
        return;
      }
      n -= left;
      count_ = 0;
      phase_ = (phase_ + 1) % pattern_.size();
    }
  }

  // The pixels from a towards b, without b.
  void Segment(Point a, Point b) {
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return;
    const bool meets = std::min(a.x, b.x) < visible_.right && std::max(a.x, b.x) >= visible_.left &&
                       std::min(a.y, b.y) < visible_.bottom && std::max(a.y, b.y) >= visible_.top;
    if (!meets) {
      Skip(n);
      return;
    }
    const std::int64_t reach = 4 * (span_.Width() + span_.Height()) + 64;
    if (n <= reach) {
      Walk(a, b);
      return;
    }
    // Only the stretch of steps that can reach the span (widened by two
    // pixels) is walked.
    double t0 = 0, t1 = 1;
    const double areaLeft = double(span_.left) - 2, areaRight = double(span_.right) + 2;
    const double areaTop = double(span_.top) - 2, areaBottom = double(span_.bottom) + 2;
    const double p[4] = {-double(dx), double(dx), -double(dy), double(dy)};
    const double q[4] = {a.x - areaLeft, areaRight - a.x, a.y - areaTop, areaBottom - a.y};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) {
          Skip(n);
          return;
        }
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
    }
    if (t0 > t1) {
      Skip(n);
      return;
    }
    const std::int64_t k0 = std::clamp<std::int64_t>(std::int64_t(std::floor(t0 * n)), 0, n);
    const std::int64_t k1 = std::clamp<std::int64_t>(std::int64_t(std::ceil(t1 * n)), k0, n);
    const auto at = [&](std::int64_t k) {
      return Point{std::int32_t(a.x + std::llround(double(dx) * k / n)),
                   std::int32_t(a.y + std::llround(double(dy) * k / n))};
    };
    Skip(k0);
    Walk(at(k0), at(k1));
    Skip(n - k1);
  }

  // Every segment of a chain; a closed chain returns to its start, an open
  // one leaves out its last point unless `withLast` is set.
  void Chain(const std::vector<Point> &points, bool closed, bool withLast) {
    if (points.empty()) return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
      Segment(points[i], points[i + 1]);
    if (closed && points.size() > 1)
      Segment(points.back(), points.front());
    else if (withLast || points.size() == 1)
      Add(points.back());
  }

private:
  void Walk(Point a, Point b) {
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    Point p = a;
    while (p != b) {
      Add(p);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        p.x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        p.y += sy;
      }
    }
  }

  std::vector<int> pattern_;
  std::size_t phase_ = 0;
  int count_ = 0;
  Rect visible_;
  Rect span_;
  Sink &sink_;
};

// The one-pixel outline of the ellipse inscribed in a box (pixels
// left..right-1), as its four quarters counter-clockwise from the right:
// right to top, top to left, left to bottom, bottom to right. The first
// quarter is traced, each step taking the neighbour (up, left or diagonal)
// nearest to the curve, and the others are mirrored from it, so the curve
// is thin, closed and exactly symmetric.
std::array<std::vector<Point>, 4> EllipseQuarters(const Rect &box);
// The whole outline as one closed chain.
std::vector<Point> EllipseChain(const Rect &box);

// The ellipse parameter of the ray from the centre through p (the curve's
// point on that ray); multiplying instead of dividing keeps degenerate
// ellipses finite.
double RayParameter(double cx, double cy, double rx, double ry, double px, double py);

// Start parameter and counter-clockwise sweep of an arc given by two radial
// points; one ray gives a full turn (2 pi).
struct ArcSpan {
  double t0 = 0;
  double sweep = 0;
};
ArcSpan SpanOf(double cx, double cy, double rx, double ry, double startX, double startY,
               double endX, double endY);
inline constexpr double kFullTurn = 6.283185307179586476925286766559;

enum class FigureKind { Rectangle, Ellipse, RoundRect, Arc, Pie, Chord };

// A closed figure or an arc in its box.
struct Figure {
  FigureKind kind = FigureKind::Rectangle;
  Rect box;                     // ordered, pixels left..right-1
  std::int32_t cornerWidth = 0; // RoundRect
  std::int32_t cornerHeight = 0;
  Point start, end; // Arc, Pie, Chord

  // Whether an arc's rays make it a full turn.
  bool FullTurn() const;
  bool Closed() const { return kind != FigureKind::Arc || FullTurn(); }

  // Curves larger than this are flattened by the back end instead of
  // traced pixel by pixel: only a small part of them can be visible anyway.
  static constexpr std::int64_t kTraceLimit = 1 << 15;
  bool Traceable() const {
    return kind == FigureKind::Rectangle ||
           (box.Width() <= kTraceLimit && box.Height() <= kTraceLimit);
  }
  // The one-pixel outline as a chain of pixels (a pie's ends at the
  // centre); only for a traceable figure.
  std::vector<Point> Chain() const;

private:
  std::vector<Point> RoundRectChain() const;
  std::vector<Point> ArcChain() const;
};

} // namespace platform::gdi::raster
