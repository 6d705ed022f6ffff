// DXF files come from other programs and from servers: the reader and the
// import must take any bytes without reading outside them, without
// endless recursion through blocks and without unbounded copies; whatever
// they make of a file must draw, save as DXF and load again.
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/fuzz/draw_drawing.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_scanner.h"
#include "plotra/dxf/dxf_writer.h"
#include "plotra/dxf/tests/dxf_model_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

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

// The first texts of the drawing, copies in groups among them.
void CollectTexts(plotra::CObjShape &shape, std::vector<plotra::CTextShape *> &texts) {
  if (texts.size() >= 4) return;
  if (shape.GetType() == plotra::kTypeText)
    texts.push_back(static_cast<plotra::CTextShape *>(&shape));
  if (shape.GetType() == plotra::kTypeGroup)
    for (plotra::CObjShape *member : static_cast<plotra::CGroupShape &>(shape).Members())
      CollectTexts(*member, texts);
}

// Each of the first texts drawn with the view on its anchor, zoomed until
// its letters stand four times as high as the view: glyphs larger than the
// view, lines reaching far beyond it.
void DrawTextsLargerThanTheView(Drawing &d) {
  std::vector<plotra::CTextShape *> texts;
  for (std::int32_t i = 1; i < d.buf.LayerCount(); ++i)
    for (plotra::CObjShape *s : d.buf.GetLayer(i)->Shapes())
      CollectTexts(*s, texts);
  for (plotra::CTextShape *text : texts) {
    const plotra::CLogFont *font = d.view.fonts.GetFont(d.view.ShapeFont(*text));
    if (font == nullptr || !std::isfinite(font->size) || font->size <= 0) continue;
    const double h = font->size / 4,
                 w = h * plotra::fuzzing::kDrawWidth / plotra::fuzzing::kDrawHeight;
    const plotra::CadPoint a = text->anchor;
    // A window too small to tell its edges apart at the anchor is none.
    if (!(a.x + w / 2 > a.x - w / 2) || !(a.y + h / 2 > a.y - h / 2) ||
        !std::isfinite(a.x + w / 2) || !std::isfinite(a.y + h / 2) || !std::isfinite(a.x - w / 2) ||
        !std::isfinite(a.y - h / 2))
      continue;
    d.view.transform.SetWorldWindow(a.x - w / 2, a.y + h / 2, a.x + w / 2, a.y - h / 2, 0);
    plotra::fuzzing::DrawOnce(d.buf, d.view);
  }
}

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
  DrawTextsLargerThanTheView(d);
  return 0;
}
