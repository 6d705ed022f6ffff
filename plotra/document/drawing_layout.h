#pragma once
// The layout of the native drawing file above its records: the signatures,
// the whole-drawing header, the view settings and the order of the
// sections, in both directions. Reading builds a ParsedFile and touches no
// drawing; drawing_loader applies it. Internal to the drawing file.

#include "plotra/document/drawing_file.h"
#include "plotra/document/drawing_records.h"
#include "plotra/document/picture_list.h"
#include "plotra/picture/file_status.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace plotra::layout {

// What a read collects before the drawing is touched.

struct FontEntry {
  std::int32_t handle = -1;       // old layout: the handle the font had
  std::unique_ptr<CLogFont> font; // null: a closed slot
};

struct ViewSettingsRecord {
  double left = 0, top = 100, bottom = 0, right = 100;
  std::uint32_t gridOn = 0;
  std::uint32_t gridColor = 0;
  double gridX = 10, gridY = 10;
  std::uint8_t worldSquare = 1;
  std::int16_t angleMode = 0;
};

// The whole-drawing header, fields in file order (fonts, background and
// view settings between them are read apart).
struct HeaderRecord {
  std::uint16_t layerCount = 0;
  std::string notes;
  std::uint32_t currentLayer = 0;
  std::uint32_t currentFont = 0;
  std::uint8_t showTracker = 1;
  std::uint16_t snapToShape = 1, snapToGrid = 1, selectMode = 0, copyMode = 0;
  std::uint16_t mouseBounds = 0, shapeMoveMode = 0;
  std::uint32_t backColor = 0xFFFFFF;
  std::uint8_t persistMouseTool = 0, drawOrthogonal = 0;
  // after the view settings
  std::uint16_t snapMode = 0;
  std::uint8_t snapMarkerOn = 1;
  PackedStyle snapMarkerStyle;
  double zoomRealtime = 0.02;
  std::uint16_t numberingMode = 0, flowInitMode = 0, cadAction = 15;
  std::uint8_t cadActionFlow = 1;
  std::int16_t headStart = 0, headEnd = 0;
  std::uint16_t cadFont = 0;
  std::unique_ptr<TextFormat> textFormat;
  std::uint16_t maleMarkerSize = 4, femaleMarkerSize = 4;
  PackedStyle maleMarkerStyle, femaleMarkerStyle;
  std::uint8_t showMale = 1, showFemale = 1;
  std::uint32_t primaryBorder = 0, primaryFill = 0;
  std::uint16_t primaryFillMode = 2;
  std::uint32_t secondaryBorder = 0, secondaryFill = 0xFFFFFF;
  std::uint16_t secondaryFillMode = 2;
};

struct ParsedFile {
  FileSignature signature;
  bool oldLayout = false; // the first layout's own reader
  HeaderRecord header;
  std::vector<FontEntry> fonts;
  std::unique_ptr<CObjShape> background;
  ViewSettingsRecord viewSettings;
  std::vector<NamedPicture> pictures;
  std::vector<platform::gdi::ColorRef> palette;
  // Layer records in file order; null for a record read past.
  std::vector<std::unique_ptr<LayerRecord>> layers;
  std::vector<GlueLink> glue;
  std::vector<std::pair<const CObjShape *, std::uint32_t>> oldTextFontSizes;
  std::vector<std::pair<const CObjShape *, DibPtr>> inlinePictures;
  // Records read past are kept until the end so that no shape address the
  // notes above hold is reused.
  std::vector<std::unique_ptr<LayerRecord>> discarded;
};

// The picture a list entry stands for as a DIB (a picture read from an
// image file is held as the 24-bit DIB made when it was read).
DibPtr EntryDib(const PictureList::Entry &e);

// Reads the bytes of a file; nothing, with the reason in `why`, for a file
// that is refused (unknown or UTF-16 signature, cut short, a bad record).
std::optional<ParsedFile> ParseFile(std::span<const std::uint8_t> bytes, std::int32_t layerNumber,
                                    FileStatus &why);

// Whether a file of the whole drawing (-1) or of that layer can be written.
bool CanWrite(DrawingTarget d, std::int32_t layerNumber);
// Writes a file of the newest layout, signature first, through a writing
// archive and finishes it; false when it cannot be written whole (see
// EncodeDrawingFile) or the archive's sink refused it.
bool Write(DrawingTarget d, std::int32_t layerNumber, DrawingArchive &file);
// The bytes of a file of the newest layout (see EncodeDrawingFile).
std::optional<std::vector<std::uint8_t>> Encode(DrawingTarget d, std::int32_t layerNumber);

} // namespace plotra::layout
