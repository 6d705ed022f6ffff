#include "platform/gdi/painter_device_context.h"

#include "platform/gdi/font_engine.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

// One-pixel pens are rasterised here, pixel by pixel, so that every
// figure has the same pixels whatever direction it is drawn in: a line
// leaves out its last pixel, curves are one pixel thin and symmetric, and
// dash patterns count pixels along the whole figure. Fills and wide pens go
// through QPainter paths in "area" coordinates, where pixel i covers
// [i, i+1) and a fill takes the pixels whose centres lie inside.

namespace platform::gdi {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

QColor ToQColor(ColorRef c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The pixels of a box as a QRect; empty when the box is.
QRect ToQRect(const Rect &r) {
  if (r.Width() <= 0 || r.Height() <= 0) return QRect();
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A box ordered so that left <= right and top <= bottom.
Rect Ordered(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

std::int32_t EffectiveWidth(const LogPen &pen) {
  return std::max(1, pen.width);
}

// Dash patterns of one-pixel pens, in pixels: on, off, on, off...
std::vector<int> DashPattern(std::uint32_t style) {
  switch (style) {
  case PS_DASH:
    return {18, 6};
  case PS_DOT:
    return {3, 3};
  case PS_DASHDOT:
    return {9, 6, 3, 6};
  case PS_DASHDOTDOT:
    return {9, 3, 3, 3, 3, 3};
  default:
    return {};
  }
}

Qt::BrushStyle HatchPattern(std::int32_t hatch) {
  switch (hatch) {
  case HS_HORIZONTAL:
    return Qt::HorPattern;
  case HS_VERTICAL:
    return Qt::VerPattern;
  case HS_FDIAGONAL:
    return Qt::FDiagPattern;
  case HS_BDIAGONAL:
    return Qt::BDiagPattern;
  case HS_CROSS:
    return Qt::CrossPattern;
  case HS_DIAGCROSS:
    return Qt::DiagCrossPattern;
  default:
    return Qt::NoBrush;
  }
}

QBrush ToQBrush(const LogBrush &brush) {
  switch (brush.style) {
  case BS_SOLID:
    return QBrush(ToQColor(brush.color));
  case BS_HATCHED:
    return QBrush(ToQColor(brush.color), HatchPattern(brush.hatch));
  default:
    return QBrush(Qt::NoBrush);
  }
}

// The pixels of a one-pixel pen, handed to a sink as dash (true) or gap
// (false) pixels. Segments are rasterised with Bresenham's algorithm; the
// part of a segment far outside the visible area is skipped (its dash
// pattern still counts), so a line from a deep zoom does not walk
// billions of pixels.
template <class Sink> class PixelStroke {
public:
  PixelStroke(std::uint32_t style, const QRect &visible, Sink &sink)
      : pattern_(DashPattern(style)), visible_(visible), sink_(sink) {}

  void Add(QPoint p) {
    if (pattern_.empty()) {
      sink_(p.x(), p.y(), true);
      return;
    }
    sink_(p.x(), p.y(), phase_ % 2 == 0);
    Skip(1);
  }

  // Advances the dash pattern by n pixels without drawing them.
  void Skip(std::int64_t n) {
    if (pattern_.empty() || n <= 0) return;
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
  void Segment(QPoint a, QPoint b) {
    const std::int64_t dx = std::int64_t(b.x()) - a.x(), dy = std::int64_t(b.y()) - a.y();
    const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return;
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    if (!box.intersects(visible_)) {
      Skip(n);
      return;
    }
    const std::int64_t reach = 4 * (std::int64_t(visible_.width()) + visible_.height()) + 64;
    if (n <= reach) {
      Walk(a, b);
      return;
    }
    // Only the stretch of steps that can reach the visible area (widened
    // by two pixels) is walked.
    double t0 = 0, t1 = 1;
    const QRectF area = QRectF(visible_).adjusted(-2, -2, 2, 2);
    const double p[4] = {-double(dx), double(dx), -double(dy), double(dy)};
    const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(),
                         area.bottom() - a.y()};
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
      return QPoint(int(a.x() + std::llround(double(dx) * k / n)),
                    int(a.y() + std::llround(double(dy) * k / n)));
    };
    Skip(k0);
    Walk(at(k0), at(k1));
    Skip(n - k1);
  }

  // Every segment of a chain; a closed chain returns to its start, an open
  // one leaves out its last point unless `withLast` is set.
  void Chain(const std::vector<QPoint> &points, bool closed, bool withLast) {
    if (points.empty()) return;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
      Segment(points[i], points[i + 1]);
    if (closed && points.size() > 1)
      Segment(points.back(), points.front());
    else if (withLast || points.size() == 1)
      Add(points.back());
  }

private:
  void Walk(QPoint a, QPoint b) {
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    QPoint p = a;
    while (p != b) {
      Add(p);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        p.rx() += sx;
      }
      if (e2 <= dx) {
        err += dx;
        p.ry() += sy;
      }
    }
  }

  std::vector<int> pattern_;
  std::size_t phase_ = 0;
  int count_ = 0;
  QRect visible_;
  Sink &sink_;
};

// The one-pixel outline of the ellipse inscribed in a box (pixels
// left..right-1), as its four quarters counter-clockwise from the right:
// right to top, top to left, left to bottom, bottom to right. The first
// quarter is traced, each step taking the neighbour (up, left or diagonal)
// nearest to the curve, and the others are mirrored from it, so the curve
// is thin, closed and exactly symmetric.
std::array<std::vector<QPoint>, 4> EllipseQuarters(const Rect &box) {
  const int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
  // Twice the centre and the radii keep everything in integers.
  const std::int64_t cx2 = l + r, cy2 = t + b, rx2 = r - l, ry2 = b - t;
  const auto error = [&](int x, int y) {
    const std::int64_t dx = 2 * std::int64_t(x) - cx2, dy = 2 * std::int64_t(y) - cy2;
    const long double f = (long double)(dx * dx) * (ry2 * ry2) +
                          (long double)(dy * dy) * (rx2 * rx2) -
                          (long double)(rx2 * rx2) * (ry2 * ry2);
    return f < 0 ? -f : f;
  };
  const int xEnd = int((cx2 + 1) / 2); // right one of two middle columns
  const int yStart = int(cy2 / 2);     // upper one of two middle rows
  std::vector<QPoint> q1{QPoint(r, yStart)};
  QPoint p = q1.back();
  while (p != QPoint(xEnd, t)) {
    const QPoint candidates[3] = {p + QPoint(-1, -1), p + QPoint(0, -1), p + QPoint(-1, 0)};
    const QPoint *best = nullptr;
    long double bestError = 0;
    for (const QPoint &c : candidates) {
      if (c.x() < xEnd || c.y() < t) continue;
      const long double e = error(c.x(), c.y());
      if (best == nullptr || e < bestError) best = &c, bestError = e;
    }
    if (best == nullptr) break;
    p = *best;
    q1.push_back(p);
  }
  const int twiceCx = int(cx2), twiceCy = int(cy2);
  std::array<std::vector<QPoint>, 4> quarters;
  quarters[0] = q1;
  for (auto it = q1.rbegin(); it != q1.rend(); ++it)
    quarters[1].emplace_back(twiceCx - it->x(), it->y());
  for (const QPoint &q : q1)
    quarters[2].emplace_back(twiceCx - q.x(), twiceCy - q.y());
  for (auto it = q1.rbegin(); it != q1.rend(); ++it)
    quarters[3].emplace_back(it->x(), twiceCy - it->y());
  return quarters;
}

void AppendDistinct(std::vector<QPoint> &chain, const std::vector<QPoint> &points,
                    QPoint shift = QPoint()) {
  for (const QPoint &p : points)
    if (chain.empty() || chain.back() != p + shift) chain.push_back(p + shift);
}

std::vector<QPoint> EllipseChain(const Rect &box) {
  std::vector<QPoint> chain;
  for (const auto &quarter : EllipseQuarters(box))
    AppendDistinct(chain, quarter);
  if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
  return chain;
}

// The ellipse parameter of the ray from the centre through p (the curve's
// point on that ray); multiplying instead of dividing keeps degenerate
// ellipses finite.
double RayParameter(double cx, double cy, double rx, double ry, double px, double py) {
  return std::atan2((cy - py) * rx, (px - cx) * ry);
}

// Start parameter and counter-clockwise sweep of an arc given by two radial
// points; one ray gives a full turn.
struct ArcSpan {
  double t0 = 0;
  double sweep = kTwoPi;
};

ArcSpan SpanOf(double cx, double cy, double rx, double ry, QPointF start, QPointF end) {
  const double t0 = RayParameter(cx, cy, rx, ry, start.x(), start.y());
  const double t1 = RayParameter(cx, cy, rx, ry, end.x(), end.y());
  double sweep = t1 - t0;
  while (sweep <= 1e-12)
    sweep += kTwoPi;
  return {t0, std::min(sweep, kTwoPi)};
}

double ToDegrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

} // namespace

enum class FigureKind { Rectangle, Ellipse, RoundRect, Arc, Pie, Chord };

struct Figure {
  FigureKind kind = FigureKind::Rectangle;
  Rect box;                     // ordered, pixels left..right-1
  std::int32_t cornerWidth = 0; // RoundRect
  std::int32_t cornerHeight = 0;
  Point start, end; // Arc, Pie, Chord

  bool FullTurn() const {
    const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    const double rx = (box.Width() - 1) / 2.0, ry = (box.Height() - 1) / 2.0;
    return SpanOf(cx, cy, rx, ry, QPointF(start.x, start.y), QPointF(end.x, end.y)).sweep >= kTwoPi;
  }
  bool Closed() const { return kind != FigureKind::Arc || FullTurn(); }

  // The figure in area coordinates on the box shrunk by `inset` on every
  // side.
  QPainterPath AreaPath(double inset) const {
    const QRectF r(box.left + inset, box.top + inset, double(box.Width()) - 2 * inset,
                   double(box.Height()) - 2 * inset);
    QPainterPath path;
    switch (kind) {
    case FigureKind::Rectangle:
      path.addRect(r);
      break;
    case FigureKind::Ellipse:
      path.addEllipse(r);
      break;
    case FigureKind::RoundRect:
      path.addRoundedRect(r, std::min(cornerWidth / 2.0, r.width() / 2),
                          std::min(cornerHeight / 2.0, r.height() / 2));
      break;
    case FigureKind::Arc:
    case FigureKind::Pie:
    case FigureKind::Chord: {
      const QPointF c = r.center();
      const ArcSpan span =
          SpanOf(c.x(), c.y(), r.width() / 2, r.height() / 2, QPointF(start.x + 0.5, start.y + 0.5),
                 QPointF(end.x + 0.5, end.y + 0.5));
      if (kind == FigureKind::Pie && span.sweep < kTwoPi)
        path.moveTo(c);
      else
        path.arcMoveTo(r, ToDegrees(span.t0));
      path.arcTo(r, ToDegrees(span.t0), ToDegrees(span.sweep));
      if (kind != FigureKind::Arc) path.closeSubpath();
      break;
    }
    }
    return path;
  }

  // Curves larger than this are flattened by Qt instead of traced pixel by
  // pixel: only a small part of them can be visible anyway.
  static constexpr std::int64_t kTraceLimit = 1 << 15;

  // The one-pixel outline as a chain of pixels.
  std::vector<QPoint> Chain() const {
    if (kind != FigureKind::Rectangle && (box.Width() > kTraceLimit || box.Height() > kTraceLimit))
      return FlattenedChain();
    switch (kind) {
    case FigureKind::Rectangle:
      return {QPoint(box.left, box.top), QPoint(box.right - 1, box.top),
              QPoint(box.right - 1, box.bottom - 1), QPoint(box.left, box.bottom - 1)};
    case FigureKind::Ellipse:
      return EllipseChain(box);
    case FigureKind::RoundRect:
      return RoundRectChain();
    default:
      return ArcChain();
    }
  }

  std::vector<QPoint> FlattenedChain() const {
    std::vector<QPoint> chain;
    const QPainterPath path = AreaPath(0.5);
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
      for (const QPointF &p : polygon) {
        // Back from area to pixel coordinates.
        const QPoint q(int(std::clamp(std::round(p.x() - 0.5), -2147483648.0, 2147483647.0)),
                       int(std::clamp(std::round(p.y() - 0.5), -2147483648.0, 2147483647.0)));
        if (chain.empty() || chain.back() != q) chain.push_back(q);
      }
    }
    if (Closed() && chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
    return chain;
  }

  std::vector<QPoint> RoundRectChain() const {
    const int cw = int(std::min<std::int64_t>(cornerWidth, box.Width()));
    const int ch = int(std::min<std::int64_t>(cornerHeight, box.Height()));
    if (cw < 2 || ch < 2) {
      Figure plain = *this;
      plain.kind = FigureKind::Rectangle;
      return plain.Chain();
    }
    // The quarters of the corner ellipse, moved out to the four corners.
    const auto q = EllipseQuarters(Rect{box.left, box.top, box.left + cw, box.top + ch});
    const int sx = int(box.Width() - cw), sy = int(box.Height() - ch);
    std::vector<QPoint> chain;
    AppendDistinct(chain, q[0], QPoint(sx, 0));
    AppendDistinct(chain, q[1]);
    AppendDistinct(chain, q[2], QPoint(0, sy));
    AppendDistinct(chain, q[3], QPoint(sx, sy));
    if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
    return chain;
  }

  // The part of the ellipse's outline from the start ray counter-clockwise
  // to the end ray; a pie adds the centre.
  std::vector<QPoint> ArcChain() const {
    const std::vector<QPoint> ellipse = EllipseChain(box);
    const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    const double rx = (box.Width() - 1) / 2.0, ry = (box.Height() - 1) / 2.0;
    const ArcSpan span = SpanOf(cx, cy, rx, ry, QPointF(start.x, start.y), QPointF(end.x, end.y));
    if (span.sweep >= kTwoPi || ellipse.size() < 2) return ellipse;
    // Angle of each pixel past the start ray; the chain runs
    // counter-clockwise, so the arc is the stretch from the smallest angle on.
    std::vector<double> past(ellipse.size());
    std::size_t first = 0;
    for (std::size_t i = 0; i < ellipse.size(); ++i) {
      double a = RayParameter(cx, cy, rx, ry, ellipse[i].x(), ellipse[i].y()) - span.t0;
      a = std::fmod(a + 2 * kTwoPi, kTwoPi);
      past[i] = a > kTwoPi - 1e-9 ? 0 : a;
      if (past[i] < past[first]) first = i;
    }
    std::vector<QPoint> chain;
    for (std::size_t k = 0; k < ellipse.size(); ++k) {
      const std::size_t i = (first + k) % ellipse.size();
      if (past[i] > span.sweep + 1e-9) break;
      chain.push_back(ellipse[i]);
    }
    if (kind == FigureKind::Pie)
      chain.emplace_back(int(std::floor(cx + 0.5)), int(std::floor(cy + 0.5)));
    return chain;
  }
};

PainterDeviceContext::PainterDeviceContext(QPaintDevice &device) : device_(device) {
  painter_.begin(&device_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  raster_ = painter_.isActive() && painter_.paintEngine() != nullptr &&
            painter_.paintEngine()->type() == QPaintEngine::Raster;
  // One-pixel pens write a 32-bit image's pixels directly: the painter
  // draws into the same memory, so both stay in order.
  if (device_.devType() == QInternal::Image && painter_.isActive()) {
    QImage &image = static_cast<QImage &>(device_);
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
        format == QImage::Format_ARGB32_Premultiplied) {
      const uchar *painted = image.constBits();
      uchar *bits = image.bits(); // already detached by the painter
      if (bits == painted) {
        pixels_ = bits;
        bytesPerLine_ = image.bytesPerLine();
      }
    }
  }
}

PainterDeviceContext::~PainterDeviceContext() {
  if (painter_.isActive()) painter_.end();
}

void PainterDeviceContext::ApplyState() {
  const std::optional<Rect> &clip = GetClipRect();
  if (clip) {
    const Rect c = Ordered(clip->left, clip->top, clip->right, clip->bottom);
    painter_.setClipRect(ToQRect(c));
  } else {
    painter_.setClipping(false);
  }
  painter_.setBackgroundMode(GetBkMode() == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(QBrush(ToQColor(GetBkColor())));
}

// The QPainter pen of the selected pen: wide pens (solid, round caps and
// joins) on every device, one-pixel pens only on devices that keep vectors
// (printers, metafiles), where the pixel rules do not apply.
void PainterDeviceContext::UseStrokePen() {
  const LogPen &pen = GetPen();
  QPen qpen(ToQColor(pen.color));
  if (EffectiveWidth(pen) > 1) {
    qpen.setWidthF(EffectiveWidth(pen));
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
  } else {
    qpen.setWidth(0);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    const std::vector<int> dashes = DashPattern(pen.style);
    if (!dashes.empty()) qpen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
  }
  painter_.setPen(qpen);
  painter_.setBrush(Qt::NoBrush);
}

void PainterDeviceContext::FillArea(const QPainterPath &path) {
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQBrush(GetBrush()));
  painter_.drawPath(path);
}

QRect PainterDeviceContext::VisibleArea() const {
  QRect area(0, 0, device_.width(), device_.height());
  if (const std::optional<Rect> &clip = GetClipRect()) {
    const Rect c = Ordered(clip->left, clip->top, clip->right, clip->bottom);
    area &= ToQRect(c);
  }
  return area;
}

void PainterDeviceContext::DrawPixelChain(const std::vector<QPoint> &chain, bool closed,
                                          bool withLast) {
  const LogPen &pen = GetPen();
  const QRect visible = VisibleArea();
  if (visible.isEmpty()) return;
  const bool opaque = GetBkMode() == OPAQUE;
  if (pixels_ != nullptr) {
    // Straight into the image's memory: one store per pixel.
    const QRgb on = 0xFF000000u | ToQColor(pen.color).rgb();
    const QRgb gap = 0xFF000000u | ToQColor(GetBkColor()).rgb();
    uchar *const bits = pixels_;
    const qsizetype stride = bytesPerLine_;
    auto sink = [&](int x, int y, bool dash) {
      if ((dash || opaque) && visible.contains(x, y))
        reinterpret_cast<QRgb *>(bits + y * stride)[x] = dash ? on : gap;
    };
    PixelStroke<decltype(sink)> stroke(pen.style, visible, sink);
    stroke.Chain(chain, closed, withLast);
    return;
  }
  QPolygon dashes, gaps;
  auto sink = [&](int x, int y, bool dash) {
    if (dash)
      dashes << QPoint(x, y);
    else if (opaque)
      gaps << QPoint(x, y);
  };
  PixelStroke<decltype(sink)> stroke(pen.style, visible, sink);
  stroke.Chain(chain, closed, withLast);
  painter_.setBrush(Qt::NoBrush);
  QPen qpen(ToQColor(GetBkColor()));
  qpen.setWidth(0);
  if (!gaps.isEmpty()) {
    painter_.setPen(qpen);
    painter_.drawPoints(gaps);
  }
  qpen.setColor(ToQColor(pen.color));
  painter_.setPen(qpen);
  painter_.drawPoints(dashes);
}

bool PainterDeviceContext::DrawFigure(const Figure &figure) {
  if (figure.box.Width() <= 0 || figure.box.Height() <= 0) return true;
  ApplyState();
  const LogPen &pen = GetPen();
  const std::int32_t width = EffectiveWidth(pen);
  const bool noPen = pen.style == PS_NULL;
  const bool wide = !noPen && width > 1;
  const bool closed = figure.Closed();
  // Where the stroke's centre line runs, measured inward from the box:
  // through the outer pixels' centres, on the pixel edge for even widths
  // (so that no pixel centre lies on the stroke's border), or half the
  // width in for inside-frame pens.
  double inset = 0.5;
  if (wide) inset = pen.style == PS_INSIDEFRAME ? width / 2.0 : (width % 2 ? 0.5 : 0.0);

  const bool fill = figure.kind != FigureKind::Arc && GetBrush().style != BS_NULL;
  if (noPen || wide || !raster_) {
    if (fill) FillArea(figure.AreaPath(noPen ? 0.0 : inset));
    if (noPen) return true;
    UseStrokePen();
    painter_.drawPath(figure.AreaPath(inset));
    return true;
  }
  // A one-pixel outline is filled through the centres of its own pixels, so
  // no fill pixel lies beyond the outline where it rounds inwards.
  const std::vector<QPoint> chain = figure.Chain();
  if (fill && chain.size() > 2) {
    QPolygonF area;
    for (const QPoint &p : chain)
      area << QPointF(p.x() + 0.5, p.y() + 0.5);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(area);
    path.closeSubpath();
    FillArea(path);
  }
  DrawPixelChain(chain, closed, true);
  return true;
}

bool PainterDeviceContext::StrokeOpen(std::span<const Point> points) {
  if (points.empty()) return false;
  ApplyState();
  const LogPen &pen = GetPen();
  if (pen.style == PS_NULL || points.size() < 2) return true;
  const std::int32_t width = EffectiveWidth(pen);
  if (width > 1 || !raster_) {
    const double shift = width % 2 ? 0.5 : 0.0;
    QPolygonF poly;
    for (const Point &p : points)
      poly << QPointF(p.x + shift, p.y + shift);
    UseStrokePen();
    painter_.drawPolyline(poly);
    return true;
  }
  std::vector<QPoint> chain;
  for (const Point &p : points)
    if (chain.empty() || chain.back() != QPoint(p.x, p.y)) chain.emplace_back(p.x, p.y);
  if (chain.size() > 1) // a line to its own start draws nothing
    DrawPixelChain(chain, false, false);
  return true;
}

bool PainterDeviceContext::DrawSegment(Point from, Point to) {
  const Point pts[2] = {from, to};
  return StrokeOpen(pts);
}

bool PainterDeviceContext::Polyline(std::span<const Point> points) {
  return StrokeOpen(points);
}

bool PainterDeviceContext::Polygon(std::span<const Point> points) {
  if (points.size() < 2) return false;
  ApplyState();
  const LogPen &pen = GetPen();
  const bool noPen = pen.style == PS_NULL;
  const std::int32_t width = EffectiveWidth(pen);
  if (GetBrush().style != BS_NULL) {
    // Without a pen the vertices are pixel corners, with one the centres of
    // the outline's pixels.
    const double shift = noPen ? 0.0 : 0.5;
    QPolygonF area;
    for (const Point &p : points)
      area << QPointF(p.x + shift, p.y + shift);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(area);
    path.closeSubpath();
    FillArea(path);
  }
  if (noPen) return true;
  if (width > 1 || !raster_) {
    const double shift = width % 2 ? 0.5 : 0.0;
    QPolygonF poly;
    for (const Point &p : points)
      poly << QPointF(p.x + shift, p.y + shift);
    UseStrokePen();
    painter_.drawPolygon(poly);
    return true;
  }
  std::vector<QPoint> chain;
  for (const Point &p : points)
    if (chain.empty() || chain.back() != QPoint(p.x, p.y)) chain.emplace_back(p.x, p.y);
  DrawPixelChain(chain, true, true);
  return true;
}

bool PainterDeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom) {
  return DrawFigure(Figure{FigureKind::Rectangle, Ordered(left, top, right, bottom), 0, 0, {}, {}});
}

bool PainterDeviceContext::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                                   std::int32_t bottom) {
  return DrawFigure(Figure{FigureKind::Ellipse, Ordered(left, top, right, bottom), 0, 0, {}, {}});
}

bool PainterDeviceContext::RoundRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, std::int32_t cornerWidth,
                                     std::int32_t cornerHeight) {
  return DrawFigure(Figure{FigureKind::RoundRect,
                           Ordered(left, top, right, bottom),
                           std::abs(cornerWidth),
                           std::abs(cornerHeight),
                           {},
                           {}});
}

bool PainterDeviceContext::Arc(const Rect &box, Point start, Point end) {
  return DrawFigure(
      Figure{FigureKind::Arc, Ordered(box.left, box.top, box.right, box.bottom), 0, 0, start, end});
}

bool PainterDeviceContext::Pie(const Rect &box, Point start, Point end) {
  return DrawFigure(
      Figure{FigureKind::Pie, Ordered(box.left, box.top, box.right, box.bottom), 0, 0, start, end});
}

bool PainterDeviceContext::Chord(const Rect &box, Point start, Point end) {
  return DrawFigure(Figure{FigureKind::Chord, Ordered(box.left, box.top, box.right, box.bottom), 0,
                           0, start, end});
}

bool PainterDeviceContext::FillRect(const Rect &box, const LogBrush &brush) {
  const Rect r = Ordered(box.left, box.top, box.right, box.bottom);
  if (r.Width() <= 0 || r.Height() <= 0) return true;
  ApplyState();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQBrush(brush));
  painter_.drawRect(QRectF(r.left, r.top, double(r.Width()), double(r.Height())));
  return true;
}

bool PainterDeviceContext::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
  ApplyState();
  painter_.fillRect(QRect(x, y, 1, 1), ToQColor(color));
  return true;
}

const FontData &PainterDeviceContext::CurrentFontData() const {
  const Font &font = GetFont();
  return font ? *font.Data() : StockFontData();
}

bool PainterDeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  if (text.empty()) return true;
  ApplyState();
  const FontData &fd = CurrentFontData();
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  painter_.save();
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.translate(x, y);
  // Escapement turns the line counter-clockwise on the screen.
  if (fd.logFont.escapement % 3600 != 0) painter_.rotate(-fd.logFont.escapement / 10.0);
  if (GetBkMode() == OPAQUE)
    painter_.fillRect(QRectF(0, 0, fd.Advance(text), fd.metrics.height), ToQColor(GetBkColor()));
  painter_.setFont(fd.qfont);
  painter_.setPen(ToQColor(GetTextColor()));
  painter_.drawText(QPointF(0, fd.metrics.ascent), s);
  painter_.restore();
  return true;
}

Size PainterDeviceContext::GetTextExtent(std::string_view text) const {
  const FontData &fd = CurrentFontData();
  return Size{text.empty() ? 0 : fd.Advance(text), fd.metrics.height};
}

std::optional<AbcWidths> PainterDeviceContext::GetCharAbcWidths(char32_t ch) const {
  return CurrentFontData().Abc(ch);
}

TextMetrics PainterDeviceContext::GetTextMetrics() const {
  return CurrentFontData().metrics;
}

DeviceCaps PainterDeviceContext::GetDeviceCaps() const {
  DeviceCaps caps;
  caps.horzRes = device_.width();
  caps.vertRes = device_.height();
  caps.horzSize = device_.widthMM();
  caps.vertSize = device_.heightMM();
  caps.logPixelsX = device_.logicalDpiX();
  caps.logPixelsY = device_.logicalDpiY();
  return caps;
}

bool PainterDeviceContext::StretchDib(const Rect &destination, const QImage &image,
                                      const Rect &source) {
  if (image.isNull() || destination.Width() == 0 || destination.Height() == 0) return true;
  const QRect part = ToQRect(source) & image.rect();
  if (part.isEmpty()) return true;
  const bool mirrorX = destination.Width() < 0, mirrorY = destination.Height() < 0;
  QImage pixels = image.copy(part);
  if (mirrorX || mirrorY) pixels = pixels.mirrored(mirrorX, mirrorY);
  const Rect d = Ordered(destination.left, destination.top, destination.right, destination.bottom);
  const QRect target = ToQRect(d);
  ApplyState();
  painter_.save();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  if (target.size() == pixels.size())
    painter_.drawImage(target.topLeft(), pixels);
  else
    painter_.drawImage(target, pixels);
  painter_.restore();
  return true;
}

bool PainterDeviceContext::DrawFocusRect(const Rect &box) {
  const Rect r = Ordered(box.left, box.top, box.right, box.bottom);
  if (r.Width() <= 0 || r.Height() <= 0) return true;
  if (!raster_) return false;
  ApplyState();
  // Every other pixel along the outline, counted from the top-left corner,
  // each visited once.
  std::vector<QPoint> outline;
  const std::int32_t right = r.right - 1, bottom = r.bottom - 1;
  for (std::int32_t x = r.left; x <= right; ++x)
    outline.emplace_back(x, r.top);
  for (std::int32_t y = r.top + 1; y <= bottom; ++y)
    outline.emplace_back(right, y);
  if (bottom > r.top)
    for (std::int32_t x = right - 1; x >= r.left; --x)
      outline.emplace_back(x, bottom);
  if (right > r.left)
    for (std::int32_t y = bottom - 1; y > r.top; --y)
      outline.emplace_back(r.left, y);
  const QRect visible = VisibleArea();
  painter_.save();
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (std::size_t i = 0; i < outline.size(); i += 2)
    if (visible.contains(outline[i])) painter_.fillRect(QRect(outline[i], QSize(1, 1)), Qt::white);
  painter_.restore();
  return true;
}

} // namespace platform::gdi
