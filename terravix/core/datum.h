// The two user-defined datums and the datum files that store one of them.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace terravix {

// One datum as the datum window holds it: ten texts, nothing parsed. The
// seven parameters carry the datum's Cartesian coordinates to WGS-84.
struct DatumDefinition {
  std::string name;
  std::string semiMajorAxis;                   // m
  std::string inverseFlattening;               // 1/f
  std::string scaleDifference;                 // ppm
  std::string rotationX, rotationY, rotationZ; // arc-seconds
  std::string shiftX, shiftY, shiftZ;          // m

  bool operator==(const DatumDefinition &) const = default;
};

// Datum A (blue) and datum B (green).
struct Datums {
  DatumDefinition a;
  DatumDefinition b;
};

// The ten fields in the order of a datum file's lines: name, scale
// difference, rx, ry, rz, dx, dy, dz, a, 1/f.
std::array<std::string *, 10> datumFileFields(DatumDefinition &datum);
std::array<const std::string *, 10> datumFileFields(const DatumDefinition &datum);

// Ten lines, each ended by CR LF, the texts written as they are.
std::string datumFileText(const DatumDefinition &datum);

// Lines 1 to 10 of the text (further lines ignored). A UTF-8 or UTF-16
// byte-order mark selects that encoding. FormatError when the text has fewer
// than ten lines or one of lines 2 to 10 is not a number.
DatumDefinition parseDatumFile(std::string_view content);

// FileError when the file cannot be read or written, FormatError as above.
DatumDefinition readDatumFile(const std::filesystem::path &path);
void writeDatumFile(const DatumDefinition &datum, const std::filesystem::path &path);

} // namespace terravix
