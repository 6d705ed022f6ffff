#include "platform/gdi/qt/painter_device_context.h"

#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/pen_stamp.h"
#include "platform/gdi/raster.h"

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
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

// One-pixel pens are rasterised by the pixel rules of raster.h, pixel by
// pixel, so that every figure has the same pixels whatever direction it is
// drawn in. Fills and wide pens go through QPainter paths in "area"
// coordinates, where pixel i covers [i, i+1) and a fill takes the pixels
// whose centres lie inside.

namespace platform::gdi {

namespace {

// Figures up to this many pixels across get the traced one-pixel outline.
constexpr std::int64_t kMaxTracedExtent = std::int64_t(1) << 15;

// The largest em height whose glyphs Qt's raster engine keeps as images;
// larger ones it draws from their outlines every time.
constexpr std::int32_t kLargestCachedGlyph = 64;

using raster::Figure;
using raster::FigureKind;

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

double ToDegrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

// The figure in area coordinates on the box shrunk by `inset` on every
// side.
QPainterPath AreaPath(const Figure &f, double inset) {
  const QRectF r(f.box.left + inset, f.box.top + inset, double(f.box.Width()) - 2 * inset,
                 double(f.box.Height()) - 2 * inset);
  QPainterPath path;
  switch (f.kind) {
  case FigureKind::Rectangle:
    path.addRect(r);
    break;
  case FigureKind::Ellipse:
    path.addEllipse(r);
    break;
  case FigureKind::RoundRect:
    path.addRoundedRect(r, std::min(f.cornerWidth / 2.0, r.width() / 2),
                        std::min(f.cornerHeight / 2.0, r.height() / 2));
    break;
  case FigureKind::Arc:
  case FigureKind::Pie:
  case FigureKind::Chord: {
    const QPointF c = r.center();
    const raster::ArcSpan span =
        raster::SpanOf(c.x(), c.y(), r.width() / 2, r.height() / 2, f.start.x + 0.5,
                       f.start.y + 0.5, f.end.x + 0.5, f.end.y + 0.5);
    if (f.kind == FigureKind::Pie && span.sweep < raster::kFullTurn)
      path.moveTo(c);
    else
      path.arcMoveTo(r, ToDegrees(span.t0));
    path.arcTo(r, ToDegrees(span.t0), ToDegrees(span.sweep));
    if (f.kind != FigureKind::Arc) path.closeSubpath();
    break;
  }
  }
  return path;
}

// The outline of a figure too large to trace, flattened by Qt, back in
// pixel coordinates.
std::vector<Point> FlattenedChain(const Figure &f) {
  std::vector<Point> chain;
  const QPainterPath path = AreaPath(f, 0.5);
  for (const QPolygonF &polygon : path.toSubpathPolygons()) {
    for (const QPointF &p : polygon) {
      // Back from area to pixel coordinates.
      const Point q{int(std::clamp(std::round(p.x() - 0.5), -2147483648.0, 2147483647.0)),
                    int(std::clamp(std::round(p.y() - 0.5), -2147483648.0, 2147483647.0))};
      if (chain.empty() || chain.back() != q) chain.push_back(q);
    }
  }
  if (f.Closed() && chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
  return chain;
}

std::vector<Point> OutlineChain(const Figure &f) {
  return f.Traceable() ? f.Chain() : FlattenedChain(f);
}

} // namespace

PainterDeviceContext::PainterDeviceContext(QPaintDevice &device)
    : device_(device), width_(device.width()), height_(device.height()) {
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
  // The painter keeps what it was given last (only this function sets its
  // clip and background; text and pictures restore what they change), so
  // only what changed is passed on: a clip set on the painter costs far
  // more than the drawing of a small figure.
  const std::optional<Rect> &clip = GetClipRect();
  if (!applied_ || clip != applied_->clip) {
    if (clip) {
      const Rect c = Ordered(clip->left, clip->top, clip->right, clip->bottom);
      painter_.setClipRect(ToQRect(c));
    } else {
      painter_.setClipping(false);
    }
  }
  const int bkMode = GetBkMode();
  const ColorRef bkColor = GetBkColor();
  if (!applied_ || bkMode != applied_->bkMode)
    painter_.setBackgroundMode(bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  if (!applied_ || bkColor != applied_->bkColor) painter_.setBackground(QBrush(ToQColor(bkColor)));
  applied_ = Applied{clip, bkMode, bkColor};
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
    const std::vector<int> dashes = raster::DashPattern(pen.style);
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

Rect PainterDeviceContext::VisibleArea() const {
  Rect area{0, 0, width_, height_};
  if (const std::optional<Rect> &clip = GetClipRect()) {
    const Rect c = Ordered(clip->left, clip->top, clip->right, clip->bottom);
    area = Rect{std::max(area.left, c.left), std::max(area.top, c.top),
                std::min(area.right, c.right), std::min(area.bottom, c.bottom)};
  }
  if (area.Width() <= 0 || area.Height() <= 0) return Rect{};
  return area;
}

void PainterDeviceContext::DrawPixelChain(const std::vector<Point> &chain, bool closed,
                                          bool withLast) {
  const LogPen &pen = GetPen();
  const Rect visible = VisibleArea();
  if (visible.Width() <= 0 || visible.Height() <= 0) return;
  const Rect device{0, 0, width_, height_};
  const bool opaque = GetBkMode() == OPAQUE;
  if (pixels_ != nullptr) {
    // Straight into the image's memory: one store per pixel.
    const QRgb on = 0xFF000000u | ToQColor(pen.color).rgb();
    const QRgb gap = 0xFF000000u | ToQColor(GetBkColor()).rgb();
    uchar *const bits = pixels_;
    const qsizetype stride = bytesPerLine_;
    auto sink = [&](int x, int y, bool dash) {
      if ((dash || opaque) && raster::Contains(visible, x, y))
        reinterpret_cast<QRgb *>(bits + y * stride)[x] = dash ? on : gap;
    };
    raster::PixelStroke<decltype(sink)> stroke(pen.style, visible, device, sink);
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
  raster::PixelStroke<decltype(sink)> stroke(pen.style, visible, device, sink);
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
  EndTextRun();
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
  // The one-pixel outline is traced pixel by pixel round the whole figure;
  // a figure far larger than any device (a deep zoom into a circle) is
  // stroked as a path instead, which the painter clips to the device.
  const bool huge = figure.box.Width() > kMaxTracedExtent || figure.box.Height() > kMaxTracedExtent;
  if (noPen || wide || !raster_ || huge) {
    if (fill) FillArea(AreaPath(figure, noPen ? 0.0 : inset));
    if (noPen) return true;
    UseStrokePen();
    painter_.drawPath(AreaPath(figure, inset));
    return true;
  }
  // A one-pixel outline is filled through the centres of its own pixels, so
  // no fill pixel lies beyond the outline where it rounds inwards.
  const std::vector<Point> chain = OutlineChain(figure);
  if (fill && chain.size() > 2) {
    QPolygonF area;
    for (const Point &p : chain)
      area << QPointF(p.x + 0.5, p.y + 0.5);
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
  EndTextRun();
  const LogPen &pen = GetPen();
  const std::int32_t width = EffectiveWidth(pen);
  if (pixels_ != nullptr && points.size() == 2 && pen.style != PS_NULL) {
    // A short segment with a wide pen (a track mark): its stamp, written
    // straight into the image, has the pixels the painter would set.
    const std::int64_t dx = std::int64_t(points[1].x) - points[0].x;
    const std::int64_t dy = std::int64_t(points[1].y) - points[0].y;
    if (PenStamps::Stamped(width, dx, dy)) {
      const Rect visible = VisibleArea();
      if (visible.Width() <= 0 || visible.Height() <= 0) return true;
      WriteStamp(PenStamps::Get(width, std::int32_t(dx), std::int32_t(dy)), points[0].x,
                 points[0].y, qRgb(RedOf(pen.color), GreenOf(pen.color), BlueOf(pen.color)),
                 pixels_, bytesPerLine_, visible.left, visible.top, visible.right, visible.bottom);
      return true;
    }
  }
  // One-pixel pens on an image write its memory and need none of the
  // painter's state.
  if (pixels_ == nullptr || width > 1 || !raster_) ApplyState();
  if (pen.style == PS_NULL || points.size() < 2) return true;
  if (width > 1 || !raster_) {
    if (width > 1) {
      StrokeWidePolyline(painter_, ToQColor(pen.color), width, points);
      return true;
    }
    // A one-pixel pen on a device that keeps vectors, through the centres.
    QPolygonF poly;
    for (const Point &p : points)
      poly << QPointF(p.x + 0.5, p.y + 0.5);
    UseStrokePen();
    painter_.drawPolyline(poly);
    return true;
  }
  std::vector<Point> chain;
  for (const Point &p : points)
    if (chain.empty() || chain.back() != p) chain.push_back(p);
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
  EndTextRun();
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
  std::vector<Point> chain;
  for (const Point &p : points)
    if (chain.empty() || chain.back() != p) chain.push_back(p);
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
  EndTextRun();
  const Rect r = Ordered(box.left, box.top, box.right, box.bottom);
  if (r.Width() <= 0 || r.Height() <= 0) return true;
  ApplyState();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQBrush(brush));
  painter_.drawRect(QRectF(r.left, r.top, double(r.Width()), double(r.Height())));
  return true;
}

bool PainterDeviceContext::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
  EndTextRun();
  ApplyState();
  // Only a pixel that can show is drawn: one at the end of the 32-bit
  // range (a grid dot or a point far away) has no one-pixel box in it.
  if (!raster::Contains(VisibleArea(), x, y)) return true;
  painter_.fillRect(QRect(x, y, 1, 1), ToQColor(color));
  return true;
}

const FontData &PainterDeviceContext::CurrentFontData() const {
  const Font &font = GetFont();
  return font ? *font.Data() : StockFontData();
}

void PainterDeviceContext::EndTextRun() {
  runTexts_.clear();
}

bool PainterDeviceContext::InTextRun() const {
  return GetBkMode() == TRANSPARENT && !runTexts_.empty() && runColor_ == GetTextColor() &&
         runClip_ == GetClipRect();
}

std::optional<std::string> PainterDeviceContext::TextRunKey(std::int32_t x, std::int32_t y,
                                                            std::string_view text) const {
  // Texts the painter draws from its glyph cache cost less to draw again
  // than to look up: only turned ones and those of letters larger than the
  // cache keeps (which are drawn from their outlines) are kept.
  const FontData &fd = CurrentFontData();
  const LogFont &lf = fd.logFont;
  if (lf.escapement % 3600 == 0 && fd.pixelSize <= kLargestCachedGlyph) return std::nullopt;
  // The text at its point in its logical font, which alone decides its
  // glyphs: a font realised again for the same logical font draws alike.
  const std::int32_t numbers[] = {x,        y, lf.height, lf.width, lf.escapement, lf.orientation,
                                  lf.weight};
  const std::uint8_t flags[] = {lf.italic,       lf.underline,     lf.strikeOut, lf.charSet,
                                lf.outPrecision, lf.clipPrecision, lf.quality,   lf.pitchAndFamily};
  const std::string_view face = lf.FaceName();
  std::string key(sizeof numbers + sizeof flags + face.size() + 1 + text.size(), '\0');
  char *at = key.data();
  std::memcpy(at, numbers, sizeof numbers);
  std::memcpy(at += sizeof numbers, flags, sizeof flags);
  std::memcpy(at += sizeof flags, face.data(), face.size());
  std::memcpy(at + face.size() + 1, text.data(), text.size());
  return key;
}

bool PainterDeviceContext::RepeatsText(std::int32_t x, std::int32_t y,
                                       std::string_view text) const {
  if (!InTextRun()) return false;
  const std::optional<std::string> key = TextRunKey(x, y, text);
  return key && runTexts_.contains(*key);
}

bool PainterDeviceContext::JoinTextRun(std::int32_t x, std::int32_t y, std::string_view text) {
  if (GetBkMode() != TRANSPARENT) {
    EndTextRun();
    return false;
  }
  if (!InTextRun()) {
    EndTextRun();
    runColor_ = GetTextColor();
    runClip_ = GetClipRect();
  }
  std::optional<std::string> key = TextRunKey(x, y, text);
  return key && !runTexts_.insert(std::move(*key)).second;
}

bool PainterDeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  if (text.empty()) return true;
  if (JoinTextRun(x, y, text)) return true;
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
  painter_.setPen(ToQColor(GetTextColor()));
  double along = 0;
  fd.ForEachLayingRun(text, [&](std::string_view run, const QFont &font) {
    painter_.setFont(font);
    if (run.size() == text.size()) {
      painter_.drawText(QPointF(0, fd.metrics.ascent), s);
      return;
    }
    painter_.drawText(QPointF(along, fd.metrics.ascent),
                      QString::fromUtf8(run.data(), qsizetype(run.size())));
    along += fd.Advance(run);
  });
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

bool PainterDeviceContext::StretchDib(const Rect &destination, const PixelBitmap &bitmap,
                                      const Rect &source) {
  if (bitmap.IsNull() || destination.Width() == 0 || destination.Height() == 0) return true;
  EndTextRun();
  // A view of the caller's pixels; copy() below takes what is drawn.
  const QImage image(bitmap.bits, bitmap.width, bitmap.height, qsizetype(bitmap.bytesPerLine),
                     QImage::Format_RGB32);
  const QRect part = ToQRect(source) & image.rect();
  if (part.isEmpty()) return true;
  const bool mirrorX = destination.Width() < 0, mirrorY = destination.Height() < 0;
  const Rect d = Ordered(destination.left, destination.top, destination.right, destination.bottom);
  // A picture stretched far beyond the view reaches across the 32-bit range,
  // wider than a QRect can measure: the box is given in doubles.
  const QRectF target(double(d.left), double(d.top), double(d.Width()), double(d.Height()));
  const bool oneToOne = d.Width() == part.width() && d.Height() == part.height();
  // Pixels from memory that is not the target's own are drawn straight from
  // the caller's bitmap, copied or stretched (a copy of the part would cost
  // as much as the part, whatever is shown of it); from the target itself,
  // or mirrored, they are copied first.
  bool sharesTarget = true;
  if (device_.devType() == QInternal::Image) {
    const auto &own = static_cast<const QImage &>(device_);
    const auto ownBegin = reinterpret_cast<std::uintptr_t>(own.constBits());
    const auto ownEnd = ownBegin + std::uintptr_t(own.sizeInBytes());
    const auto begin = reinterpret_cast<std::uintptr_t>(bitmap.bits);
    const auto end = begin + std::uintptr_t(bitmap.bytesPerLine) * std::uintptr_t(bitmap.height);
    sharesTarget = begin < ownEnd && ownBegin < end;
  }
  ApplyState();
  painter_.save();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  if (!sharesTarget && !mirrorX && !mirrorY) {
    painter_.drawImage(target, image, QRectF(part));
  } else {
    QImage pixels = image.copy(part);
    if (mirrorX || mirrorY) pixels = pixels.mirrored(mirrorX, mirrorY);
    if (oneToOne)
      painter_.drawImage(QPoint(d.left, d.top), pixels);
    else
      painter_.drawImage(target, pixels);
  }
  painter_.restore();
  return true;
}

bool PainterDeviceContext::DrawFocusRect(const Rect &box) {
  EndTextRun();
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
  const Rect visible = VisibleArea();
  painter_.save();
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (std::size_t i = 0; i < outline.size(); i += 2)
    if (raster::Contains(visible, outline[i].x(), outline[i].y()))
      painter_.fillRect(QRect(outline[i], QSize(1, 1)), Qt::white);
  painter_.restore();
  return true;
}

PixelBitmap BitmapOf(const QImage &image) {
  const QImage::Format format = image.format();
  if (image.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32))
    return PixelBitmap{};
  return PixelBitmap{image.width(), image.height(), std::int64_t(image.bytesPerLine()),
                     image.constBits()};
}

std::unique_ptr<DeviceContext> CreateMeasureContext() {
  // A small image of its own, destroyed after the context that paints on it.
  struct Owned {
    QImage image{8, 8, QImage::Format_RGB32};
  };
  class MeasureContext final : private Owned, public PainterDeviceContext {
  public:
    MeasureContext() : PainterDeviceContext(image) {}
  };
  return std::make_unique<MeasureContext>();
}

} // namespace platform::gdi
