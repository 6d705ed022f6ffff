// Drawing files come from disks and servers: the reader must refuse anything
// malformed without reading outside the bytes, allocating by absurd counts
// or leaving a half-loaded drawing; a drawing it accepted must draw (its
// pictures too, whatever size they claim), save and load again.
#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/fuzz/draw_drawing.h"
#include "plotra/document/shape_view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Drawing {
  plotra::CadBuf buf;
  plotra::ShapeView view;
  plotra::DrawingViewState state;
  Drawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(200, 100);
    view.transform.SetWorldWindow(0, 100, 200, 0, 0);
  }
  plotra::DrawingTarget Target() { return {buf, view, state}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The first byte past the signature picks a load mode as well.
  const int mode = size > 14 ? data[14] % 3 : 0;
  Drawing d;
  const plotra::FileResult read = mode == 0 ? plotra::ReadDrawingBytes(bytes, d.Target(), -1, -1, 0)
                                  : mode == 1
                                      ? plotra::ReadDrawingBytes(bytes, d.Target(), 1, -1, 3)
                                      : plotra::ReadDrawingBytes(bytes, d.Target(), 0, 0, 0);
  if (!read) {
    // Bytes are refused for what they hold, never as a missing file.
    using plotra::FileStatus;
    if (read.status != FileStatus::kTruncated && read.status != FileStatus::kUnknownSignature &&
        read.status != FileStatus::kBadRecord)
      __builtin_trap();
    // A refused file leaves the new drawing as it was.
    if (d.buf.LayerCount() != 2 || d.buf.RegisteredCount() != 0) __builtin_trap();
    return 0;
  }
  if (d.buf.CurrentLayer() == nullptr || d.view.fonts.GetFont(0) == nullptr) __builtin_trap();
  plotra::fuzzing::DrawWholeAndZoomed(d.buf, d.view);
  const auto saved = plotra::EncodeDrawingFile(d.Target(), -1);
  if (saved) {
    Drawing again;
    if (!plotra::ReadDrawingBytes(*saved, again.Target(), -1, -1, 0)) __builtin_trap();
  }
  // Whatever geometry the file held, the spatial index must let go of every
  // deleted shape (a search afterwards would touch freed shapes).
  for (std::int32_t i = 0; i < d.buf.LayerCount(); ++i) {
    const plotra::ShapeList shapes = d.buf.GetLayer(i)->Shapes();
    for (std::size_t k = 0; k < shapes.size(); k += 2)
      d.buf.DeleteShape(shapes[k]);
  }
  d.buf.SelectInRect(plotra::CadRect{-1e300, 1e300, 1e300, -1e300}, false, d.view);
  return 0;
}
