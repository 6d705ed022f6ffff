// What DXF loading and saving work on.
#pragma once

namespace plotra {

class CadBuf;
class ShapeView;

// The drawing and the view whose palette, fonts, defaults and transform
// its shapes resolve against (view.buffer is the drawing).
struct DxfDrawing {
  CadBuf &buffer;
  ShapeView &view;
};

} // namespace plotra
