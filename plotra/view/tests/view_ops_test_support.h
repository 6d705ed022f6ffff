#pragma once
// A drawing view of 200 x 150 pixels showing the world (0, 0)-(199, 149)
// one unit per pixel (y upwards), attached to a recording window and
// control, with the default font; its paints, and the comparison of what a
// change repaints with a full repaint.

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops.h"
#include "view_test_support.h"

#include <QImage>

namespace plotra::testing {

inline constexpr int kOpsWidth = 200;
inline constexpr int kOpsHeight = 150;

struct OpsView {
  CCadView view;
  RecordingWindow window;
  RecordingSink sink;
  OpsView() {
    ShowWorld(view, kOpsWidth, kOpsHeight);
    view.window = &window;
    view.control = &sink;
    view.fonts.AddDefaultFont(view.transform);
  }
  OpsView(const OpsView &) = delete;
  OpsView &operator=(const OpsView &) = delete;
};

// The view painted onto a fresh target (filled with a colour the view never
// uses, so an incomplete copy shows).
inline QImage PaintView(CCadView &view) {
  QImage target(kOpsWidth, kOpsHeight, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    platform::gdi::PainterDeviceContext dc(target);
    view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kOpsWidth, kOpsHeight}});
  }
  return target;
}

inline int DifferingPixels(const QImage &a, const QImage &b) {
  if (a == b) return 0;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

// Paints, makes the change, paints what the change asked to repaint, then
// repaints everything: the pixels in which the two last paints differ.
template <typename Change> int RepaintDifference(CCadView &view, Change change) {
  PaintView(view);
  change();
  const QImage partial = PaintView(view);
  view.RequestRedraw();
  return DifferingPixels(partial, PaintView(view));
}

// Whether painting after the change shows anything new (so that a case of
// the repaint check cannot pass by changing nothing).
template <typename Change> bool ChangesThePicture(CCadView &view, Change change) {
  view.RequestRedraw();
  const QImage before = PaintView(view);
  change();
  view.RequestRedraw();
  return DifferingPixels(before, PaintView(view)) > 0;
}

} // namespace plotra::testing
