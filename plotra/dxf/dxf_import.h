// Loading a DXF file into the drawing: the LAYER table becomes layers with
// colours and pen styles, every BLOCK a named group used as a template,
// every entity a shape on the layer of its name (layer 1 when there is no
// such layer), and every INSERT a copy of its block's template.
//
// The file is read whole into the parse model first; only then is the
// drawing emptied and filled, so a file that cannot be read leaves the
// drawing as it was. What a file holds beyond the R12 entities and tables
// (other entities, other tables, the header) changes nothing; every entity
// that gives no shape is counted in the report.
//
// Texts of the file are Windows-1254 and become UTF-8. Text heights become
// font sizes through the metrics of the text's font (size = height × (1 +
// descent ratio)), the inverse of the writer.
#pragma once

#include "plotra/dxf/dxf_converter.h"
#include "plotra/dxf/dxf_drawing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotra {

// What the view around a load adds.
struct DxfLoadHooks {
  // Empties the drawing once the file has been read. Unset: the drawing's
  // selection, layers with their shapes, fonts, pictures, palette colours
  // and background picture are removed.
  std::function<void()> clearDrawing;
  // Called once for every font the import opens (FontOpened).
  std::function<void(std::int32_t handle)> fontOpened;
  // Called for a name that is no readable local file: fetches it when it is
  // an "http:" or "ftp:" address; the bytes, or nothing when the name is no
  // address or the fetch failed.
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string &name)> fetchRemote;
};

// Bounds on what blocks may make of a file: an INSERT is refused when its
// block's copies would nest more than `maxBlockNesting` levels of blocks (a
// block that inserts none is one level), or when its block inserts itself,
// directly or through others (both decided on the block alone, wherever
// the INSERT stands and in whatever order the file holds the blocks); and
// INSERTs copy at most `maxCopiedShapes` shapes in all.
//
// What each INSERT would copy is counted on the parse model before any
// shape is made. When the file's INSERTs stay within the bound every block
// that may be copied becomes a template first, as the format's readers do;
// when they would go beyond it, a template is built only when an INSERT
// first needs it, and an INSERT whose copy and the templates it still needs
// (each counted once) would take more than what remains of the bound is
// refused at once, so a file of nested blocks that stands for 2^30 shapes
// costs no more than its own size.
struct DxfImportLimits {
  int maxBlockNesting = 32;
  std::size_t maxCopiedShapes = std::size_t(4) << 20;
};

// What a load made of the file and what it left out.
struct DxfImportReport {
  std::size_t layers = 0;          // layers made from the LAYER table
  std::size_t layersNotMade = 0;   // LAYER entries beyond the drawing's 32767 layers
  std::size_t shapes = 0;          // shapes on the drawing's layers (copies counted once)
  std::size_t unknownEntities = 0; // entities of kinds the reader does not take
  // Entities read that give no shape: ATTDEF, invisible ATTRIB, POLYLINE
  // with flags above 1 (3-D, mesh, fitted) or without vertices, and
  // entities with coordinates that are no finite numbers.
  std::size_t entitiesWithoutShape = 0;
  std::size_t missingBlocks = 0;  // INSERTs of a block the file does not hold
  std::size_t refusedInserts = 0; // INSERTs beyond the bounds, or of a block on a cycle
  // The line (counted from 1) longer than kDxfMaxLineBytes, where reading
  // stopped: nothing after it was read. 0 when the whole file was read.
  std::size_t overlongLine = 0;
};

// Pen styles of line types, by dash count: 0 solid; 2 dot when the first
// dash is 0, else dash; 4 dash-dot; 6 dash-dot-dot; any other count dash.
void ClassifyLineTypes(DxfNamedTable<DxfLineTypeRecord> &lineTypes);

// Replaces the drawing with the model's content (the drawing is emptied
// first through the hooks). The model's ENTITIES go as their shapes are
// made: its entity list is empty after. Throws std::bad_alloc when memory
// runs out.
void ImportDxfModel(DxfModel &model, DxfConverter &converter, DxfDrawing drawing,
                    const DxfLoadHooks &hooks, DxfImportReport &report,
                    const DxfImportLimits &limits = {});

// Reads the bytes of a DXF file and replaces the drawing with them. False,
// with the drawing as it was, when memory runs out while reading; true
// whatever the bytes held otherwise.
bool LoadDxfBytes(std::string_view bytes, DxfDrawing drawing, const DxfLoadHooks &hooks = {},
                  DxfImportReport *report = nullptr, const DxfImportLimits &limits = {});
// Reads a local file, or fetches an "http:" or "ftp:" name that is no local
// file through the hooks. False, with the drawing as it was, when the file
// can neither be read nor fetched.
bool LoadDxfFile(const std::string &path, DxfDrawing drawing, const DxfLoadHooks &hooks = {},
                 DxfImportReport *report = nullptr, const DxfImportLimits &limits = {});

} // namespace plotra
