/*
 * Turns a page, its margins and a resolution into rectangles in printer pixels, keeping no state.
 * Page and margins are brought to thousandths of an inch, subtracted there and converted back for
 * each axis with its own resolution. The view's shape may then shorten one side, and the frame
 * boxes grow outwards from a finished rectangle.
 */
#include "plotra/print/print_layout.h"

#include "plotra/document/shape.h"

#include <algorithm>
#include <cstdlib>

namespace plotra {

std::int32_t MarginThousandths(std::int16_t hundredths) {
  return std::max<std::int32_t>(0, std::int32_t(hundredths) * 10);
}

DeviceRect ComputePrintableRect(const PrinterSettings &settings, const PrintPage &page,
                                const DeviceRect &viewDevice) {
  if (page.dpiX <= 0 || page.dpiY <= 0) return DeviceRect{};
  // For example, 4800 pixels at 600 dpi are 8000 thousandths; margins of 1000 on both sides leave
  // 6000, which is 3600 pixels starting at pixel 600.
  const std::int32_t pageWidth = MulDiv(page.width, 1000, page.dpiX);
  const std::int32_t pageHeight = MulDiv(page.height, 1000, page.dpiY);
  const std::int32_t left = MarginThousandths(settings.marginLeft);
  const std::int32_t top = MarginThousandths(settings.marginTop);
  const std::int32_t right = MarginThousandths(settings.marginRight);
  const std::int32_t bottom = MarginThousandths(settings.marginBottom);

  DeviceRect r;
  r.left = MulDiv(left, page.dpiX, 1000);
  r.top = MulDiv(top, page.dpiY, 1000);
  // Margins wider than the page leave nothing to print on, rather than an
  // area turned inside out.
  const std::int32_t width = std::max(0, MulDiv(pageWidth - right - left, page.dpiX, 1000));
  const std::int32_t height = std::max(0, MulDiv(pageHeight - bottom - top, page.dpiY, 1000));
  r.right = r.left + width;
  r.bottom = r.top + height;

  // Widened before subtracting so that extreme coordinates can't overflow, and made absolute
  // because a device rectangle may run backwards.
  const std::int64_t viewWidth = std::llabs(std::int64_t(viewDevice.right) - viewDevice.left);
  const std::int64_t viewHeight = std::llabs(std::int64_t(viewDevice.bottom) - viewDevice.top);
  if (settings.keepAspect != 0 && viewWidth > 0 && viewHeight > 0) {
    // Adding half the divisor rounds to nearest. A width of 3600 and a view of 800 x 600 give a
    // height of 2700; if only 2000 is available, the width becomes 2667 instead.
    const std::int64_t shapedHeight = (width * viewHeight + viewWidth / 2) / viewWidth;
    if (shapedHeight <= height) {
      r.bottom = r.top + std::int32_t(shapedHeight);
    } else {
      // A view taller than the page's shape: the whole height, and the
      // width that keeps the shape.
      r.right = r.left + std::int32_t((height * viewWidth + viewHeight / 2) / viewHeight);
    }
  }
  return r;
}

DeviceRect FrameLineBox(const DeviceRect &printable, std::int32_t n) {
  return DeviceRect{printable.left - n, printable.top - n, printable.right + n,
                    printable.bottom + n};
}

} // namespace plotra
