#pragma once
// A view for shape tests: a device of w x h pixels showing the world window
// (0, 0)-(w-1, h-1) one unit per pixel, y growing upwards (the default axis
// signs), so world (x, y) is device (x, h-1-y).

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/dib.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>

namespace plotra::testing {

inline void SetUpView(ShapeView &view, int w = 200, int h = 100) {
  view.transform.SetDeviceRect(w, h);
  view.transform.SetWorldWindow(0, h - 1, w - 1, 0, 0);
}

inline DevicePoint Dev(const ShapeView &view, double x, double y) {
  return view.transform.WorldToDevice(CadPoint{x, y});
}

// A picture of one 24-bit pixel.
inline DibPtr OnePixelPicture() {
  const std::array<std::uint8_t, 4> pixel = {1, 2, 3, 0};
  BitmapInfoHeader header{};
  header.width = header.height = 1;
  header.planes = 1;
  header.bitCount = 24;
  header.sizeImage = 4;
  return Dib::Make(header, {}, pixel);
}

// A white image with a device context on it.
struct Canvas {
  QImage image;
  std::unique_ptr<platform::gdi::PainterDeviceContext> dc;
  Canvas(int w, int h) : image(w, h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    dc = std::make_unique<platform::gdi::PainterDeviceContext>(image);
  }
  ~Canvas() { dc.reset(); }
  DeviceRect All() const { return DeviceRect{0, 0, image.width(), image.height()}; }
  int InkCount() {
    dc.reset(); // finish painting
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    dc = std::make_unique<platform::gdi::PainterDeviceContext>(image);
    return n;
  }
};

} // namespace plotra::testing
