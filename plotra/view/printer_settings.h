#pragma once
// The view's printer settings: page margins, orientation, the resolution of
// the printer asked last, the frame lines and the aspect-ratio switch. The
// view only keeps them (one record per view, living as long as the view);
// the printing layer (plotra/print) reads and writes them when it runs a
// job, the page set-up dialog or a resolution query.

#include <cstdint>

namespace plotra {

struct PrinterSettings {
  // Page margins in hundredths of an inch, kept as given; a negative margin
  // counts as 0 when it is used.
  std::int16_t marginLeft = 25;
  std::int16_t marginTop = 25;
  std::int16_t marginRight = 25;
  std::int16_t marginBottom = 25;
  // 1 portrait, any other value landscape; the dialogs and the resolution
  // query store 1 or 0.
  std::int16_t orientation = 0;
  // Dots per inch of the printer of the last job or query; -1 before one.
  std::int32_t resolutionX = -1;
  std::int32_t resolutionY = -1;
  // One-pixel black frame lines drawn round the printable area (none when
  // 0 or less).
  std::int16_t frame = 0;
  // 1: the printed area has the shape of the view.
  std::uint8_t keepAspect = 0;
};

} // namespace plotra
