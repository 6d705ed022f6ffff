#pragma once
// Where the drawing goes on the printed page: the printable rectangle in
// printer pixels, from the page the printer offers, the margins and, when
// asked, the shape of the view; and the frame lines round it. Plain
// arithmetic on whole pixels (rounded multiply-divides, halves away from
// zero), no printer needed.

#include "plotra/document/geometry.h"
#include "plotra/view/printer_settings.h"

#include <cstdint>

namespace plotra {

// What a printer offers: the area it can print on, in pixels, whose top-left
// pixel is the device origin, and its resolution in dots per inch.
struct PrintPage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t dpiX = 0;
  std::int32_t dpiY = 0;
};

// A margin of hundredths of an inch in thousandths; negative margins count
// as 0.
std::int32_t MarginThousandths(std::int16_t hundredths);

// The printable rectangle: the page less the four margins, each margin
// measured from the printable area's edge. With `keepAspect` set the
// rectangle takes the shape of `viewDevice` (the view's device rectangle
// before printing): its height follows from its width, or, when that height
// would leave the page, its width from the available height; a view without
// width or height keeps the whole area. Margins that leave no room give an
// empty rectangle at the top-left margin corner; so does a page without a
// resolution.
DeviceRect ComputePrintableRect(const PrinterSettings &settings, const PrintPage &page,
                                const DeviceRect &viewDevice);

// The box of frame line `n` (1 is the innermost): the printable rectangle
// grown by n pixels on every side. The line is that box's one-pixel border,
// so it lies just outside the printable area.
DeviceRect FrameLineBox(const DeviceRect &printable, std::int32_t n);

} // namespace plotra
