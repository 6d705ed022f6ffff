#pragma once
// The records inside the native drawing file below the container: fonts,
// text formats, the palette and picture sections, glue links and the layer
// record with its shapes. Reading a record only builds objects; nothing of
// the drawing changes until the whole file has been read (drawing_file.cpp
// applies what was read).

#include "platform/gdi/types.h"
#include "platform/io/huge_pages.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/font_table.h"
#include "plotra/document/glue.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/shape.h"
#include "plotra/document/text_format.h"
#include "plotra/picture/dib.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plotra {

class CadBuf;
class Palette;
class PictureList;
class ShapeView;

// Deepest nesting of groups a file may hold (each level is a member-list
// record inside a shape record).
inline constexpr int kMaxGroupDepth = 64;

// ---- small records ----

void SerializeStyle(DrawingArchive &file, PackedStyle &style);
// The font record after its open-flag byte.
void SerializeFont(DrawingArchive &file, CLogFont &font);
// The 12-byte text format.
void SerializeTextFormat(DrawingArchive &file, TextFormat &format);
// Whether texts formats of this read come in the old 4-byte form.
bool UsesOldTextFormat(const DrawingArchive &file);
// A "has text format" u16 and, when 1, the format in the form the file's
// version uses. Written from `format` (null: 0).
void SerializeTextFormatBlock(DrawingArchive &file, std::unique_ptr<TextFormat> &format);
void SerializeTextFormatBlock(DrawingArchive &file, std::optional<TextFormat> &format);

// Palette section: u32 count, count colours.
void WritePalette(DrawingArchive &file, const Palette &palette);
std::vector<platform::gdi::ColorRef> ReadPalette(DrawingArchive &file);

// A picture in the stream form: u32 length, then the BMP file image.
void WritePicture(DrawingArchive &file, const Dib &dib);
// Null, with the archive failed, when the length lies or the BMP is refused.
DibPtr ReadPicture(DrawingArchive &file);

struct NamedPicture {
  std::string name;
  DibPtr dib;
};
// Picture list section: u32 count, then name and picture per entry.
void WritePictureSection(DrawingArchive &file, const std::vector<NamedPicture> &pictures);
std::vector<NamedPicture> ReadPictureSection(DrawingArchive &file);

void WriteGlueLinks(DrawingArchive &file, const std::vector<GlueLink> &links);
std::vector<GlueLink> ReadGlueLinks(DrawingArchive &file);

// A sticky point as the shape head stores it.
struct StickyPointRecord {
  std::uint16_t number = 0;
  double x = 0, y = 0;
  std::int16_t a2 = 0, a1 = 0, a0 = 0;
  std::int16_t b2 = 0, b1 = 0, b0 = 0;
};
struct StickyTableRecord {
  std::vector<StickyPointRecord> male, female;
};
void SerializeStickyTable(DrawingArchive &file, StickyTableRecord &table);

// ---- shapes ----

// An empty shape of the class that a type code names, with that type; null
// for a code no class reads.
std::unique_ptr<CObjShape> MakeShapeForType(int typeCode);
// Whether two type codes belong to the same class.
bool SameShapeClass(int a, int b);

// ---- layer records ----

// A layer record as read, before it is applied to a layer.
struct LayerRecord {
  std::string name;
  std::optional<std::string> secondText;                          // from version 16
  std::optional<std::uint16_t> oldLineHeads;                      // before version 16
  std::optional<std::uint16_t> action;                            // from version 7
  std::optional<std::uint8_t> flowAction;                         // from version 15
  std::optional<std::pair<std::int16_t, std::int16_t>> lineHeads; // from version 16
  std::vector<std::uint32_t> searchMethods;                       // one per type code from 0
  bool styleStored = false; // the style bytes were there (and mean a style)
  PackedStyle style;
  std::optional<std::int16_t> fontHandle; // from version 15
  std::unique_ptr<TextFormat> textFormat; // from version 15, when stored
  // A layer of a million shapes holds megabytes of pointers, on huge pages.
  std::vector<std::unique_ptr<CObjShape>,
              platform::io::HugePageAllocator<std::unique_ptr<CObjShape>>>
      shapes;
};

// Writes a layer; `topLevel` adds the style block that member lists lack.
void WriteLayerRecord(DrawingArchive &file, CadLayer &layer, bool topLevel);
// Reads a layer record with its shapes (each shape's stored number is left
// in its number until it is registered). Null once the archive failed.
std::unique_ptr<LayerRecord> ReadLayerRecord(DrawingArchive &file, bool topLevel);
// The old line-head code of version 15 and older files: 0 none, 1 start,
// 2 end; nothing for other codes.
std::optional<std::pair<std::int16_t, std::int16_t>> LineHeadsFromOldCode(std::uint16_t code);
// Applies the attributes of a record read into `layer` as the reader of a
// fresh layer does (member lists of groups): everything but the style
// rules of top-level layers and the font remapping.
void ApplyLayerAttributes(const LayerRecord &record, CadLayer &layer, bool newLayer);

} // namespace plotra
