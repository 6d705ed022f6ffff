#pragma once
// The frame every raster export of the view runs in. While it exists the
// view renders the drawing at a requested size and resolution; when it ends
// the view gets back exactly the mapping, render target and resolution it
// had, and repaints in full, whatever happened in between (a failed write,
// an exception while rendering).

#include "plotra/document/view_transform.h"
#include "plotra/view/cad_view.h"

#include <QImage>

#include <cstdint>

namespace plotra {

class ImageExportFrame {
public:
  // The view shows its world window on width x height pixels. `dpi` above 0
  // becomes the rendering resolution of both axes (pen widths follow it);
  // 0 or less keeps the screen's. `renderTarget` is what the view renders
  // for while the frame lasts (2: an image).
  ImageExportFrame(CCadView &view, std::int16_t width, std::int16_t height, std::int16_t dpi,
                   std::int16_t renderTarget = 2);
  ~ImageExportFrame();
  ImageExportFrame(const ImageExportFrame &) = delete;
  ImageExportFrame &operator=(const ImageExportFrame &) = delete;

  // Renders the whole drawing into the view's off-screen bitmap at the
  // frame's size and answers that bitmap. A size without pixels gives a
  // null image.
  const QImage &RenderOffscreen();
  // The whole drawing as the screen shows it. While a tool's selection or
  // rubber band is drawn over the screen's copy of the bitmap (never into
  // the bitmap), a copy with them over it; otherwise the off-screen bitmap
  // itself, without a copy. Null for a size without pixels.
  const QImage &RenderAsShown();

private:
  CCadView &view_;
  std::int32_t width_;
  std::int32_t height_;
  ViewTransform savedTransform_;
  std::int16_t savedRenderTarget_;
  int savedPenTarget_;
  std::int32_t savedPpiX_;
  std::int32_t savedPpiY_;
  std::uint8_t savedScaleReady_;
  std::uint16_t savedPaintBands_;
  QImage shown_;
};

} // namespace plotra
