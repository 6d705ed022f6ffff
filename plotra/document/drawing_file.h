#pragma once
// The native drawing file: a whole drawing ('A' file) or one layer ('B'
// file) with the fonts, pictures and palette it needs. Every earlier layout
// back to the first one is read; the UTF-16 variants are refused. Writing
// always gives the newest layout.
//
// Saving goes through platform::io::ReplaceFile (a temporary file next to
// the target, renamed over the old file only once every byte is on disk),
// so a failed save leaves the old file as it was. Loading reads and checks
// the whole file before it touches the drawing: a file that is cut short,
// lies about its counts or holds an unknown record is refused, with its
// reason, and the drawing stays as it was. The layout lives in
// drawing_layout, applying a read file in drawing_loader; fetching remote
// files is plotra/remote's.

#include "plotra/document/geometry.h"
#include "plotra/picture/file_status.h"
#include "plotra/picture/plotra_export.h"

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
PLOTRA_EXPORT std::optional<FileSignature> LookUpSignature(std::span<const std::uint8_t> signature);

// The bytes of a file of the whole drawing (layerNumber -1) or of one layer;
// none for an invalid layer number or a drawing the format cannot hold.
PLOTRA_EXPORT std::optional<std::vector<std::uint8_t>> EncodeDrawingFile(DrawingTarget drawing,
                                                                         std::int32_t layerNumber);
// Encodes and saves; kWriteFailure when nothing was written (the old file
// stays), with the errno value when the file system refused.
PLOTRA_EXPORT FileResult WriteDrawingFile(const std::string &path, DrawingTarget drawing,
                                          std::int32_t layerNumber);

// Loads the bytes of a file (layerNumber -1: everything; k: the file's
// layer k, or its only layer, into destLayerNumber or layer k; loadType bit
// 0 keeps the target layer's style, bit 1 its font). For a refused file,
// with the drawing untouched: kTruncated, kUnknownSignature or kBadRecord.
PLOTRA_EXPORT FileResult ReadDrawingBytes(std::span<const std::uint8_t> bytes,
                                          DrawingTarget drawing, std::int32_t layerNumber,
                                          std::int32_t destLayerNumber, std::int32_t loadType);
// Reads a local file (kNotFound when it cannot be read). An "http:" or
// "ftp:" address is plotra/remote's ReadDrawingFromPathOrAddress.
PLOTRA_EXPORT FileResult ReadDrawingFile(const std::string &path, DrawingTarget drawing,
                                         std::int32_t layerNumber, std::int32_t destLayerNumber,
                                         std::int32_t loadType);

} // namespace plotra
