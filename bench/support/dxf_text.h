// The records of DXF files of texts, as a drawing program writes them, for
// the benchmarks and hosts that give the control files made to cost much.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace bench_support {

inline std::string DxfNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A TEXT entity at (x, y); turned by `rotation` degrees, and justified (72:
// 1 centred, 2 right) about the same point when `justify` is given.
inline std::string DxfText(double x, double y, double height, std::string_view text,
                           double rotation = 0, int justify = 0) {
  std::string t = "0\r\nTEXT\r\n10\r\n" + DxfNumber(x) + "\r\n20\r\n" + DxfNumber(y) +
                  "\r\n40\r\n" + DxfNumber(height) + "\r\n1\r\n";
  t.append(text);
  t += "\r\n";
  if (rotation != 0) t += "50\r\n" + DxfNumber(rotation) + "\r\n";
  if (justify != 0)
    t += "72\r\n" + std::to_string(justify) + "\r\n11\r\n" + DxfNumber(x) + "\r\n21\r\n" +
         DxfNumber(y) + "\r\n";
  return t;
}

inline std::string DxfInsert(std::string_view block, double x, double y) {
  std::string t = "0\r\nINSERT\r\n2\r\n";
  t.append(block);
  return t + "\r\n10\r\n" + DxfNumber(x) + "\r\n20\r\n" + DxfNumber(y) + "\r\n";
}

// Writes the DXF file of `entities` after the BLOCKS section `blocks` (none
// when empty); false when it could not be written.
inline bool WriteDxfFile(const std::string &path, std::string_view blocks,
                         std::string_view entities) {
  std::ofstream out(path, std::ios::binary);
  if (!blocks.empty()) out << "0\r\nSECTION\r\n2\r\nBLOCKS\r\n" << blocks << "0\r\nENDSEC\r\n";
  out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n" << entities << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  return bool(out);
}

} // namespace bench_support
