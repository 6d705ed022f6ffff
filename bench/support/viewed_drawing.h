// A drawing with the view the file benchmarks read and write it through:
// 1920 x 1080 pixels over a 100 km square, with the default font.
#pragma once

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_view.h"

namespace bench_support {

struct ViewedDrawing {
  plotra::CadBuf buf;
  plotra::ShapeView view;
  ViewedDrawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(1920, 1080);
    view.transform.SetWorldWindow(0, 100000, 100000, 0, 0);
    view.fonts.AddDefaultFont(view.transform);
  }
};

} // namespace bench_support
