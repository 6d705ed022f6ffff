#pragma once
// The native drawing file: a whole drawing ('A' file) or one layer ('B'
// file) with the fonts, pictures and palette it needs. Every earlier layout
// back to the first one is read; the UTF-16 variants are refused. Writing
// always gives the newest layout.
//
// Saving writes a temporary file next to the target and renames it over the
// old file only once every byte is on disk, so a failed save leaves the old
// file as it was. Loading reads and checks the whole file before it touches
// the drawing: a file that is cut short, lies about its counts or holds an
// unknown record is refused and the drawing stays as it was.

#include "plotra/document/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotra {

class CadBuf;
class ShapeView;

// Header values that the drawing view keeps rather than the buffer.
struct DrawingViewState {
  std::string cadNotes;               // CadNotes
  std::uint32_t backColor = 0xFFFFFF; // BackColor (OLE_COLOR)
  std::uint8_t viewPersistMouseTool = 0;
  std::int16_t flowInitMode = 0;
};

// What a file and its reader work on.
struct DrawingTarget {
  CadBuf &buffer;
  ShapeView &view;
  DrawingViewState &state;
};

// The 14-byte signature: 13 characters and a NUL.
inline constexpr std::size_t kSignatureSize = 14;

struct FileSignature {
  int version = 0;
  bool layerFile = false;     // 'B': one layer
  bool oldTextFormat = false; // texts formats in the 4-byte form
};
// The version a signature names; none for an unknown one. The UTF-16
// variants are recognised here (IsUnicodeFileVersion tells them).
std::optional<FileSignature> LookUpSignature(std::span<const std::uint8_t> signature);

// The bytes of a file of the whole drawing (layerNumber -1) or of one layer;
// none for an invalid layer number or a drawing the format cannot hold.
std::optional<std::vector<std::uint8_t>> EncodeDrawingFile(DrawingTarget drawing,
                                                           std::int32_t layerNumber);
// Encodes and saves; false when nothing was written (the old file stays).
bool WriteDrawingFile(const std::string &path, DrawingTarget drawing, std::int32_t layerNumber);

// Loads the bytes of a file (layerNumber -1: everything; k: the file's
// layer k, or its only layer, into destLayerNumber or layer k; loadType bit
// 0 keeps the target layer's style, bit 1 its font). False, with the
// drawing untouched, for a refused file.
bool ReadDrawingBytes(std::span<const std::uint8_t> bytes, DrawingTarget drawing,
                      std::int32_t layerNumber, std::int32_t destLayerNumber,
                      std::int32_t loadType);
// Reads a local file, or fetches an "http:" / "ftp:" address that cannot be
// opened locally.
bool ReadDrawingFile(const std::string &path, DrawingTarget drawing, std::int32_t layerNumber,
                     std::int32_t destLayerNumber, std::int32_t loadType);

// Writes `bytes` to `path` through a temporary file in the same folder:
// every write checked, flushed to disk, then renamed over the old file.
bool SaveFileReplacing(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace plotra
