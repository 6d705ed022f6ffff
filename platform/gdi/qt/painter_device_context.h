// The device context on a QPainter: draws into a QImage (screen bitmap,
// image export) or any other paint device (a printer), without
// antialiasing.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/raster.h"

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QImage;
class QPaintDevice;
class QPainterPath;

namespace platform::gdi {

struct FontData;

class PainterDeviceContext : public DeviceContext {
public:
  // Draws on `device` until destroyed; the device must outlive the context.
  explicit PainterDeviceContext(QPaintDevice &device);
  ~PainterDeviceContext() override;

  bool Polyline(std::span<const Point> points) override;
  bool Polygon(std::span<const Point> points) override;
  bool Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) override;
  bool Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) override;
  bool RoundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                 std::int32_t cornerWidth, std::int32_t cornerHeight) override;
  bool Arc(const Rect &box, Point start, Point end) override;
  bool Pie(const Rect &box, Point start, Point end) override;
  bool Chord(const Rect &box, Point start, Point end) override;
  bool FillRect(const Rect &box, const LogBrush &brush) override;
  bool SetPixel(std::int32_t x, std::int32_t y, ColorRef color) override;
  bool TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  bool RepeatsText(std::int32_t x, std::int32_t y, std::string_view text) const override;
  // Joins the text to the run of texts (see runTexts_) without drawing it;
  // answers whether the run held it already. For a context that draws
  // elsewhere what this one measures (a recording of a paint), which so
  // skips what a painter would skip; EndTextRun ends the run.
  bool JoinTextRun(std::int32_t x, std::int32_t y, std::string_view text);
  void EndTextRun();
  Size GetTextExtent(std::string_view text) const override;
  std::optional<AbcWidths> GetCharAbcWidths(char32_t ch) const override;
  TextMetrics GetTextMetrics() const override;
  DeviceCaps GetDeviceCaps() const override;
  std::optional<Rect> DeviceArea() const override { return Rect{0, 0, width_, height_}; }
  bool StretchDib(const Rect &destination, const PixelBitmap &image, const Rect &source) override;
  bool DrawFocusRect(const Rect &box) override;

  QPainter &Painter() { return painter_; }

protected:
  bool DrawSegment(Point from, Point to) override;

private:
  void ApplyState();
  void UseStrokePen();
  void FillArea(const QPainterPath &path);
  void DrawPixelChain(const std::vector<Point> &chain, bool closed, bool withLast);
  bool DrawFigure(const raster::Figure &figure);
  bool StrokeOpen(std::span<const Point> points);
  const FontData &CurrentFontData() const;
  Rect VisibleArea() const;
  // Whether the run in the present colour, background and clip goes on.
  bool InTextRun() const;
  // The text at its point in its logical font, as the run keeps it; none
  // for a text the run does not keep.
  std::optional<std::string> TextRunKey(std::int32_t x, std::int32_t y,
                                        std::string_view text) const;

  QPaintDevice &device_;
  // The device's size, read once: a device does not change size while a
  // painter is active on it.
  std::int32_t width_, height_;
  QPainter painter_;
  bool raster_ = true;      // pixels (an image), not vectors (a printer)
  uchar *pixels_ = nullptr; // a 32-bit image's memory, else null
  qsizetype bytesPerLine_ = 0;
  // The clip and background last passed to the painter.
  struct Applied {
    std::optional<Rect> clip;
    int bkMode;
    ColorRef bkColor;
  };
  std::optional<Applied> applied_;
  // Texts drawn one after another in one colour over a transparent
  // background, with one clip, make a run: each sets the pixels of its
  // glyphs to that colour, so a text the run has drawn already, in the same
  // logical font at the same point, sets none anew and is not drawn again
  // (100,000 labels stacked at 3,600 angles draw 3,600). Only texts that
  // cost the painter more than a look-up are kept: turned ones, and those
  // of letters drawn from their outlines. Anything else drawn ends the run.
  std::unordered_set<std::string> runTexts_;
  ColorRef runColor_ = 0;
  std::optional<Rect> runClip_;
};

// The pixels of a 32-bit image (RGB32, ARGB32) as StretchDib takes them; a
// null bitmap for another format. The image must outlive the result.
PixelBitmap BitmapOf(const QImage &image);

} // namespace platform::gdi
