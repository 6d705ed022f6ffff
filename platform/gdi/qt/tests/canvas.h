// A small image to draw into and read back, for pixel tests.
#pragma once

#include "platform/gdi/qt/painter_device_context.h"

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace platform::gdi::testing {

inline constexpr ColorRef kWhite = Rgb(255, 255, 255);
inline constexpr ColorRef kBlack = Rgb(0, 0, 0);
inline constexpr ColorRef kRed = Rgb(255, 0, 0);
inline constexpr ColorRef kGreen = Rgb(0, 255, 0);
inline constexpr ColorRef kBlue = Rgb(0, 0, 255);

struct Canvas {
  QImage image;

  Canvas(int w, int h, ColorRef fill = kWhite) : image(w, h, QImage::Format_RGB32) {
    image.fill(QColor(RedOf(fill), GreenOf(fill), BlueOf(fill)));
  }

  ColorRef At(int x, int y) const {
    const QRgb c = image.pixel(x, y);
    return Rgb(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)));
  }

  // One character per pixel: '.' white, '#' black, 'r' red, 'g' green,
  // 'b' blue, '?' anything else.
  std::vector<std::string> Art() const {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
      std::string row;
      for (int x = 0; x < image.width(); ++x) {
        switch (At(x, y)) {
        case kWhite:
          row += '.';
          break;
        case kBlack:
          row += '#';
          break;
        case kRed:
          row += 'r';
          break;
        case kGreen:
          row += 'g';
          break;
        case kBlue:
          row += 'b';
          break;
        default:
          row += '?';
          break;
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The box of every pixel that is not `background`, right and bottom
  // exclusive; none when there is no such pixel.
  std::optional<Rect> InkBox(ColorRef background = kWhite) const {
    std::optional<Rect> box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (At(x, y) == background) continue;
        if (!box) box = Rect{x, y, x + 1, y + 1};
        box->left = std::min(box->left, x);
        box->top = std::min(box->top, y);
        box->right = std::max(box->right, x + 1);
        box->bottom = std::max(box->bottom, y + 1);
      }
    return box;
  }

  int Count(ColorRef color) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += At(x, y) == color;
    return n;
  }
};

// Draws into a new canvas through a painter context.
template <class Draw> Canvas Render(int w, int h, Draw draw, ColorRef fill = kWhite) {
  Canvas canvas(w, h, fill);
  {
    PainterDeviceContext dc(canvas.image);
    draw(dc);
  }
  return canvas;
}

inline LogPen Pen(std::uint32_t style, std::int32_t width, ColorRef color = kBlack) {
  return LogPen{style, width, color};
}
inline LogBrush Solid(ColorRef color) {
  return LogBrush{BS_SOLID, color, 0};
}
inline LogBrush Hollow() {
  return LogBrush{BS_NULL, 0, 0};
}
inline LogBrush Hatch(std::int32_t hatch, ColorRef color = kBlack) {
  return LogBrush{BS_HATCHED, color, hatch};
}

} // namespace platform::gdi::testing
