#pragma once
// A drawing to load DXF files into and the helpers that build small DXF
// texts for the tests.

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_drawing.h"

#include <string>
#include <string_view>

namespace plotra::testing {

// A view of 800 x 600 pixels on the world window (0, 0)-(800, 600).
struct TestDrawing {
  CadBuf buf;
  ShapeView view;
  TestDrawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(800, 600);
    view.transform.SetWorldWindow(0, 600, 800, 0, 0);
    view.fonts.AddDefaultFont(view.transform);
  }
  DxfDrawing Target() { return {buf, view}; }
};

// Groups written one per line pair; `text` holds code and value lines
// separated by '|' ("0|LINE|8|A"), so fixtures stay readable.
inline std::string Groups(std::string_view text, std::string_view lineEnd = "\r\n") {
  std::string out;
  for (const char c : text) {
    if (c == '|') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  out += lineEnd;
  return out;
}

// A file with only an ENTITIES section holding `entities` (groups as above).
inline std::string EntitiesFile(std::string_view entities) {
  return Groups("0|SECTION|2|ENTITIES") + Groups(entities) + Groups("0|ENDSEC|0|EOF");
}

// A file with a TABLES section (`tables`, groups as above), a BLOCKS
// section (`blocks`) and an ENTITIES section (`entities`); empty parts are
// left out.
inline std::string DxfFile(std::string_view tables, std::string_view blocks,
                           std::string_view entities) {
  std::string out;
  if (!tables.empty()) out += Groups("0|SECTION|2|TABLES") + Groups(tables) + Groups("0|ENDSEC");
  if (!blocks.empty()) out += Groups("0|SECTION|2|BLOCKS") + Groups(blocks) + Groups("0|ENDSEC");
  if (!entities.empty())
    out += Groups("0|SECTION|2|ENTITIES") + Groups(entities) + Groups("0|ENDSEC");
  return out + Groups("0|EOF");
}

} // namespace plotra::testing
