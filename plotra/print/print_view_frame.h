#pragma once
// The view set up for one print job. While a PrintViewFrame exists the view
// renders for the printer (render target 1) at the printer's resolution,
// its world window is mapped onto the printable rectangle, and every shape,
// selected or not, draws in its own style without selection handles. When
// the frame ends, however the job ended (printed, failed, abandoned, an
// exception), the view gets back exactly what it had: mapping, device
// rectangle, render target, resolutions, line-width factor, selection and
// caret. Nothing of the view's cached screen picture is touched.

#include "plotra/document/geometry.h"
#include "plotra/document/view_transform.h"
#include "plotra/view/cad_view.h"

#include <cstdint>
#include <vector>

namespace plotra {

class PrintViewFrame {
public:
  // `printable` is in printer pixels. The view's print scale factor
  // (lineWidthFactor, which line heads and text heights follow on the
  // printer) becomes the printer's y scale over the view's; a view that was
  // never mapped takes the printer's resolution over the screen's instead.
  PrintViewFrame(CCadView &view, std::int32_t dpiX, std::int32_t dpiY, const DeviceRect &printable);
  ~PrintViewFrame();
  PrintViewFrame(const PrintViewFrame &) = delete;
  PrintViewFrame &operator=(const PrintViewFrame &) = delete;

private:
  CCadView &view_;
  ViewTransform savedTransform_;
  std::int16_t savedRenderTarget_;
  int savedPenTarget_;
  std::int32_t savedPpiX_;
  std::int32_t savedPpiY_;
  double savedLineWidthFactor_;
  bool savedSuppressSelection_;
  std::uint8_t savedCaretShown_;
  std::vector<CObjShape *> selected_;
};

} // namespace plotra
