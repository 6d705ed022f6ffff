// The device context: the one surface every shape draws through.
//
// The semantics are those the drawing's shapes were designed for:
// - A box (left, top, right, bottom) covers the pixels left..right-1 and
//   top..bottom-1; its right and bottom edges are outside the figure. A box
//   given the wrong way round is ordered first.
// - A line covers its start pixel but not its end pixel, so joined segments
//   draw every pixel once.
// - Arc, Pie and Chord take the box of the full ellipse and two radial
//   points; the curve runs counter-clockwise (as seen on the screen) from the
//   ray through the first point to the ray through the second. Equal points
//   give the full ellipse.
// - RoundRect takes the width and height (diameters) of the corner ellipse.
// - Pens: style 0-6 (solid, dash, dot, dash-dot, dash-dot-dot, null, inside
//   frame); width 0 and 1 draw one pixel; wider dashed pens draw solid; a
//   wide pen is centred on the outline, except the inside-frame pen, which
//   keeps the whole stroke inside the box of a closed figure.
// - Filled figures are filled with the selected brush, then outlined with
//   the selected pen. Hatches and the gaps of dashed one-pixel pens take the
//   background colour in OPAQUE mode and are left untouched in TRANSPARENT
//   mode, as are the text cells of TextOut.
// - TextOut places the top-left corner of the first character cell at the
//   point; with a font escapement the line is turned counter-clockwise about
//   that point.
// - Colours are 0x00BBGGRR. No antialiasing.
//
// Back ends (a QPainter on an image or a printer, a metafile recorder)
// derive from this class and implement the primitives; the selected
// objects and modes live here. This interface, the value types and the pixel
// rules (raster.h) need no drawing library; fonts are realised by the font
// engine of a back end (gdi/qt).
#pragma once

#include "platform/gdi/font.h"
#include "platform/gdi/types.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace platform::gdi {

class DeviceContext {
public:
  virtual ~DeviceContext() = default;
  DeviceContext(const DeviceContext &) = delete;
  DeviceContext &operator=(const DeviceContext &) = delete;

  // Selected objects. Each Select answers the object it replaces, so a
  // caller can restore it.
  LogPen SelectPen(const LogPen &pen);
  LogBrush SelectBrush(const LogBrush &brush);
  Font SelectFont(const Font &font);
  const LogPen &GetPen() const { return pen_; }
  const LogBrush &GetBrush() const { return brush_; }
  const Font &GetFont() const { return font_; }

  // Modes and colours; each answers the previous value. A background mode
  // other than TRANSPARENT and OPAQUE is refused and answers 0.
  int SetBkMode(int mode);
  int GetBkMode() const { return bkMode_; }
  ColorRef SetBkColor(ColorRef color);
  ColorRef GetBkColor() const { return bkColor_; }
  ColorRef SetTextColor(ColorRef color);
  ColorRef GetTextColor() const { return textColor_; }

  // Clipping to one rectangle (none: the whole device).
  void SetClipRect(const std::optional<Rect> &clip);
  const std::optional<Rect> &GetClipRect() const { return clip_; }

  // Current position for LineTo.
  Point MoveTo(std::int32_t x, std::int32_t y);
  Point GetCurrentPosition() const { return position_; }
  // Draws from the current position to (x, y), without the end pixel, and
  // makes (x, y) the current position.
  bool LineTo(std::int32_t x, std::int32_t y);

  // Open and closed figures. Polygon fills by the even-odd rule.
  virtual bool Polyline(std::span<const Point> points) = 0;
  virtual bool Polygon(std::span<const Point> points) = 0;
  virtual bool Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) = 0;
  virtual bool Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) = 0;
  virtual bool RoundRect(std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom, std::int32_t cornerWidth,
                         std::int32_t cornerHeight) = 0;
  virtual bool Arc(const Rect &box, Point start, Point end) = 0;
  virtual bool Pie(const Rect &box, Point start, Point end) = 0;
  virtual bool Chord(const Rect &box, Point start, Point end) = 0;

  // Fills a box with a brush, without outline and whatever brush is
  // selected.
  virtual bool FillRect(const Rect &box, const LogBrush &brush) = 0;
  // Sets one pixel.
  virtual bool SetPixel(std::int32_t x, std::int32_t y, ColorRef color) = 0;

  // Text in UTF-8, one line, with the selected font and text colour.
  virtual bool TextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
  // Whether TextOut(x, y, text) now would set no pixel anew, so that the
  // device skips it: a device may keep the run of texts drawn one after
  // another in one colour over a transparent background, and a text the
  // run holds already at that point in that font draws nothing more. False
  // where the device keeps no run: every text is drawn.
  virtual bool RepeatsText(std::int32_t x, std::int32_t y, std::string_view text) const;
  // Size of one line of text (width of the advance, height of the cell).
  virtual Size GetTextExtent(std::string_view text) const = 0;
  // A, B and C widths of one character; none when the font has no outline
  // for it.
  virtual std::optional<AbcWidths> GetCharAbcWidths(char32_t ch) const = 0;
  virtual TextMetrics GetTextMetrics() const = 0;

  virtual DeviceCaps GetDeviceCaps() const = 0;
  // The pixels the device has, (0, 0, width, height); none for a device
  // without a raster of its own (a metafile), where anything may be drawn.
  virtual std::optional<Rect> DeviceArea() const { return std::nullopt; }

  // Bitmaps. StretchDib draws the part `source` of an image (pixels, top row
  // 0) into `destination`: copied when both have the same size, otherwise
  // stretched by repeating or dropping pixels (no smoothing); a destination
  // with a negative width or height mirrors the picture. The clip rectangle
  // applies. Devices that cannot take bitmaps answer false.
  virtual bool StretchDib(const Rect &destination, const PixelBitmap &image, const Rect &source);
  // The focus rectangle: every other pixel of the box's outline inverted,
  // so that drawing it twice restores the picture. False where the device
  // cannot invert.
  virtual bool DrawFocusRect(const Rect &box);

protected:
  DeviceContext() = default;
  // Called when LineTo draws one segment.
  virtual bool DrawSegment(Point from, Point to) = 0;

private:
  LogPen pen_{PS_SOLID, 1, 0};
  LogBrush brush_{BS_SOLID, Rgb(255, 255, 255), 0};
  Font font_;
  int bkMode_ = OPAQUE;
  ColorRef bkColor_ = Rgb(255, 255, 255);
  ColorRef textColor_ = 0;
  std::optional<Rect> clip_;
  Point position_;
};

// An off-screen context for measuring text and reading device capabilities
// where no window is at hand. It is made by the back end that realises
// fonts (the font engine of gdi/qt, which a program that makes fonts links),
// so it measures exactly as drawing does.
std::unique_ptr<DeviceContext> CreateMeasureContext();

} // namespace platform::gdi
