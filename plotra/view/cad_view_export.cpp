// Raster exports of the view: the export frame and the BMP file.
#include "plotra/view/image_export_frame.h"

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/picture/bitmap_export.h"

#include <QImage>

#include <algorithm>

namespace plotra {

ImageExportFrame::ImageExportFrame(CCadView &view, std::int16_t width, std::int16_t height,
                                   std::int16_t dpi, std::int16_t renderTarget)
    : view_(view), width_(width), height_(height), savedTransform_(view.transform),
      savedRenderTarget_(view.renderTarget), savedPenTarget_(view.penScaling.renderTarget),
      savedPpiX_(view.penScaling.targetPpiX), savedPpiY_(view.penScaling.targetPpiY),
      savedScaleReady_(view.scaleReady), savedPaintBands_(view.paintBands) {
  view.renderTarget = renderTarget;
  // An image is rendered whole: on every core the machine has.
  view.paintBands = 0;
  view.penScaling.renderTarget = renderTarget;
  // A negative resolution would turn pen widths negative; like 0 it leaves
  // the screen's in effect.
  if (dpi > 0) {
    view.penScaling.targetPpiX = dpi;
    view.penScaling.targetPpiY = dpi;
  }
  // The world window stays: the image shows what the view shows, mapped
  // onto the requested pixels.
  view.transform.SetDeviceRect(width_, height_);
  view.transform.RecalcViewScale(0);
}

ImageExportFrame::~ImageExportFrame() {
  view_.paintBands = savedPaintBands_;
  view_.renderTarget = savedRenderTarget_;
  view_.penScaling.renderTarget = savedPenTarget_;
  view_.penScaling.targetPpiX = savedPpiX_;
  view_.penScaling.targetPpiY = savedPpiY_;
  // The mapping comes back as it was, not recomputed from the window: a
  // square world widened for the image's shape, or a window rounded to the
  // coordinate precision, would otherwise move the view a little with
  // every export.
  view_.transform = savedTransform_;
  // Shapes cached device values at the image's scale.
  view_.transform.scaleChanged = 1;
  view_.scaleReady = savedScaleReady_;
  // The off-screen bitmap holds the image now, not the view; it is rebuilt
  // by the next paint even when no window takes the request below.
  view_.rebuildBitmap = 1;
  view_.redrawPending = 1;
  view_.RefreshView(0);
}

const QImage &ImageExportFrame::RenderOffscreen() {
  view_.rebuildBitmap = 1;
  view_.redrawPending = 1;
  // With an image render target nothing is copied to the context; the
  // measuring context stands in for it.
  view_.RenderViewToDc(view_.MeasureContext(), 0, 0, width_, height_);
  static const QImage kNoImage;
  const QImage *bitmap = view_.OffscreenBitmap();
  return bitmap != nullptr ? *bitmap : kNoImage;
}

const QImage &ImageExportFrame::RenderAsShown() {
  const DeviceRect &band = view_.rubberBand;
  if (view_.toolAction == 1 || (band.right > band.left && band.bottom > band.top)) {
    shown_ = QImage(std::max(0, width_), std::max(0, height_), QImage::Format_RGB32);
    if (shown_.isNull()) return shown_;
    view_.rebuildBitmap = 1;
    view_.redrawPending = 1;
    platform::gdi::PainterDeviceContext dc(shown_);
    view_.RenderViewToDc(dc, 0, 0, width_, height_);
    return shown_;
  }
  // Rendered for the frame's target all the same: only the copy is left
  // out (the destructor restores the target, also after an exception).
  const std::int16_t target = view_.renderTarget;
  view_.renderTarget = 2;
  const QImage &bitmap = RenderOffscreen();
  view_.renderTarget = target;
  return bitmap;
}

FileResult CCadView::ImageToBitmap(const std::string &fileName, std::int16_t width,
                                   std::int16_t height, std::int16_t bits, std::int16_t dpi) {
  ImageExportFrame frame(*this, width, height, dpi);
  return WriteImageToBitmapFile(frame.RenderOffscreen(), fileName, bits);
}

} // namespace plotra
