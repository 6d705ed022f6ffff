#include "plotra/print/print_view_frame.h"

#include "plotra/document/shape.h"

#include <cstdlib>

namespace plotra {

PrintViewFrame::PrintViewFrame(CCadView &view, std::int32_t dpiX, std::int32_t dpiY,
                               const DeviceRect &printable)
    : view_(view), savedTransform_(view.transform), savedRenderTarget_(view.renderTarget),
      savedPenTarget_(view.penScaling.renderTarget), savedPpiX_(view.penScaling.targetPpiX),
      savedPpiY_(view.penScaling.targetPpiY), savedLineWidthFactor_(view.lineWidthFactor),
      savedSuppressSelection_(view.drawing.suppressSelectionDrawing),
      savedCaretShown_(view.caretShown), selected_(view.drawing.Selection()) {
  view.renderTarget = 1;
  view.penScaling.renderTarget = 1;
  view.penScaling.targetPpiX = dpiX;
  view.penScaling.targetPpiY = dpiY;

  // The page shows the drawing, not the editing state: selected shapes
  // draw with the others, in their own styles; the selection itself stays.
  for (CObjShape *shape : selected_)
    shape->SetSelected(false);
  view.drawing.suppressSelectionDrawing = true;

  ViewTransform &t = view.transform;
  const DeviceRect &d = t.deviceRect;
  t.SetDeviceRect(std::abs(d.right - d.left), std::abs(d.bottom - d.top));
  const double oldScaleY = t.scaleY;
  t.SetDeviceRect(printable);
  t.RecalcViewScale(0);
  if (oldScaleY > 0)
    view.lineWidthFactor = t.scaleY / oldScaleY;
  else if (view.penScaling.screenPpiY > 0)
    view.lineWidthFactor = double(dpiY) / view.penScaling.screenPpiY;
}

PrintViewFrame::~PrintViewFrame() {
  view_.renderTarget = savedRenderTarget_;
  view_.penScaling.renderTarget = savedPenTarget_;
  view_.penScaling.targetPpiX = savedPpiX_;
  view_.penScaling.targetPpiY = savedPpiY_;
  view_.lineWidthFactor = savedLineWidthFactor_;
  // The mapping comes back as it was, not recomputed from the (rounded)
  // world window, which would move the view a little with every print.
  view_.transform = savedTransform_;
  // Shapes cached device values at the printer's scale.
  view_.transform.scaleChanged = 1;
  for (CObjShape *shape : selected_)
    shape->SetSelected(true);
  view_.drawing.suppressSelectionDrawing = savedSuppressSelection_;
  // Drawing the page hid the text caret of a selected text shape.
  if (savedCaretShown_ != 0 && view_.caretShown == 0) view_.UpdateCaret(true);
}

} // namespace plotra
