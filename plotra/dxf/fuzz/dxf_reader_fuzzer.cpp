// DXF files come from other programs and from servers: the reader and the
// import must take any bytes without reading outside them, without
// endless recursion through blocks and without unbounded copies; whatever
// they make of a file must draw, save as DXF and load again.
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/fuzz/draw_drawing.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_scanner.h"
#include "plotra/dxf/dxf_writer.h"
#include "plotra/dxf/tests/dxf_model_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct Drawing {
  plotra::CadBuf buf;
  plotra::ShapeView view;
  Drawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(200, 100);
    view.transform.SetWorldWindow(0, 100, 200, 0, 0);
  }
  plotra::DxfDrawing Target() { return {buf, view}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  // A search for a section ends where reading group by group finds it.
  for (const std::string_view name : {"HEADER", "TABLES", "BLOCKS", "ENTITIES"}) {
    plotra::DxfScanner reading(bytes), searching(bytes);
    std::int16_t code = 0;
    std::string_view value;
    int expected = 2;
    while (reading.ReadGroup(code, value) == 0)
      if (code == 2 && (name == "BLOCKS" ? value == name : plotra::DxfStartsWith(value, name))) {
        expected = 0;
        break;
      }
    if (searching.FindSection(name) != expected || searching.Position() != reading.Position() ||
        searching.End() != reading.End() || searching.OverlongLine() != reading.OverlongLine())
      __builtin_trap();
  }
  // Read in pieces at once, the entities are those of one read.
  {
    plotra::DxfConverter one, pieces;
    one.readThreads = 1;
    pieces.readThreads = 4;
    pieces.readPieceBytes = 16;
    if (plotra::testing::EntitiesText(plotra::ReadDxfModel(bytes, one)) !=
        plotra::testing::EntitiesText(plotra::ReadDxfModel(bytes, pieces)))
      __builtin_trap();
  }
  // Small bounds keep a block bomb within the fuzzer's memory.
  plotra::DxfImportLimits limits;
  limits.maxCopiedShapes = 20000;
  limits.maxBlockNesting = 8;
  Drawing d;
  plotra::DxfImportReport report;
  if (!plotra::LoadDxfBytes(bytes, d.Target(), {}, &report, limits)) __builtin_trap();
  if (d.buf.LayerCount() < 2 || d.buf.GetLayer(0)->Count() != 0) __builtin_trap();
  if (report.shapes > limits.maxCopiedShapes + 4 * size) __builtin_trap();
  // Every registered shape is alive and findable by its number.
  for (std::int32_t i = 1; i < d.buf.LayerCount(); ++i)
    for (const plotra::CObjShape *s : d.buf.GetLayer(i)->Shapes())
      if (d.buf.FindShape(s->Number()) != s) __builtin_trap();
  // What was read writes and reads again.
  const std::string written = plotra::EncodeDxf(d.Target());
  // Read in pieces and given back piece by piece as the shapes are made,
  // the entities make the same drawing.
  {
    plotra::DxfConverter pieces;
    pieces.readThreads = 4;
    pieces.readPieceBytes = 16;
    plotra::DxfModel model = plotra::ReadDxfModel(bytes, pieces);
    Drawing inPieces;
    plotra::DxfImportReport piecesReport;
    plotra::ImportDxfModel(model, pieces, inPieces.Target(), {}, piecesReport, limits);
    if (!model.entities.empty() || plotra::EncodeDxf(inPieces.Target()) != written)
      __builtin_trap();
  }
  Drawing again;
  if (!plotra::LoadDxfBytes(written, again.Target(), {}, nullptr, limits)) __builtin_trap();
  if (again.buf.LayerCount() != d.buf.LayerCount()) __builtin_trap();
  // Drawn last: the draw moves the view, which the writing above reads.
  plotra::fuzzing::DrawWholeAndZoomed(d.buf, d.view);
  return 0;
}
