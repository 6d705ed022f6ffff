#pragma once
// Applying a read drawing file to the drawing: the header and view
// settings, fonts (remapped for a layer file), pictures, palette, layers
// with their shapes numbered and indexed, and the glue between them. Only
// called with a file that was read whole, so a refused file never touches
// the drawing. Internal to the drawing file.

#include "plotra/document/drawing_layout.h"

namespace plotra::layout {

// layerNumber, destLayerNumber and loadType as ReadDrawingBytes takes them.
void ApplyParsedFile(DrawingTarget drawing, ParsedFile &parsed, std::int32_t layerNumber,
                     std::int32_t destLayerNumber, std::int32_t loadType);

} // namespace plotra::layout
