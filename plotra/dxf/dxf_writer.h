// Writing the whole drawing as an AutoCAD R12 ASCII DXF file ("AC1009"):
// a HEADER with the version and the world window, the STYLE (one per font),
// LTYPE (five line types) and LAYER tables, one BLOCK per group shape (its
// members, nested groups flattened) and one entity per shape.
//
// Lines end with CR LF. Group codes are written right-aligned in three
// columns ("%3d") or as plain digits where the format fixes it, reals with
// six decimals and '.' whatever the locale, texts in Windows-1254. Layer
// names have their blanks written as "_". Shapes of the buffer layer,
// fills, pen widths, pictures, sticky points and shape names are not
// written; ellipses, pie slices, chords, two-point ellipses and pictures
// have no DXF form and give nothing.
//
// The file is replaced as a whole: it is written to a temporary file next
// to it, every write checked and flushed to disk, and renamed over the old
// one, so a failed save leaves the old file as it was; the printing stops at
// the first write that fails.
#pragma once

#include "plotra/dxf/dxf_converter.h"
#include "plotra/dxf/dxf_drawing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plotra {

class CGroupShape;
class CObjShape;
class ShapeView;

// What a save left out.
struct DxfSaveReport {
  std::size_t entities = 0; // entities in the ENTITIES section
  // Shapes (group members included) without a DXF form, texts without any
  // character, and shapes whose coordinates are no finite numbers.
  std::size_t shapesNotWritten = 0;
};

// The entity of one shape of a layer (the layer's name as written), or
// none for a shape without a DXF form. `insertCounter` names the block of a
// group ("BLOCK" followed by it).
std::optional<DxfEntity> ShapeToDxfEntity(const std::string &layerName, CObjShape &shape,
                                          ShapeView &view, DxfConverter &converter,
                                          int insertCounter);
// The entities of a group's members in member order, nested groups
// flattened into the same list.
void CollectGroupMembers(const CGroupShape &group, const std::string &layerName, ShapeView &view,
                         DxfConverter &converter, std::vector<DxfEntity> &list,
                         DxfSaveReport *report = nullptr);

// The bytes of the file for the drawing.
std::string EncodeDxf(DxfDrawing drawing, DxfSaveReport *report = nullptr);
// Encodes and saves. False when the file could not be written (the old file
// stays) or memory ran out.
bool SaveDxfFile(const std::string &path, DxfDrawing drawing, DxfSaveReport *report = nullptr);

} // namespace plotra
