/*
 * Turns a drawing into the bytes of its native file and back, section by section. The Serialize
 * functions serve both directions: the archive either fills the fields they pass or writes them
 * out, so reader and writer share one field order. Reading looks up the signature, takes the old
 * or the current layout's parser by version, and gathers everything in a ParsedFile without
 * touching the drawing. Writing copies the drawing's settings into the same records and sends the
 * sections out in the order the current parser expects. Errors gather in the archive, and its
 * final state decides whether the result counts.
 */
#include "plotra/document/drawing_layout.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/dib_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace plotra {

namespace layout {

namespace {

// ---- signatures ----

struct SignatureEntry {
  // Exactly 12 characters are compared and copied, without the terminator, so a shorter stem would
  // be read past its end.
  const char *stem; // 12 characters; the 13th is 'A' or 'B'
  // The number each layout test in the parsers compares against. The table goes from 1 straight to
  // 5, so a test such as "> 4" means every layout after the first.
  int version;
  // Handed to the archive beside the version, because version 20 has two stems, "Plotra.3.01_" and
  // "Plotra.3C01_", that differ only in this flag.
  bool oldTextFormat;
};

// The size must match the number of rows: a larger one would leave entries with a null stem, which
// the memcmp loops would then read through. Stems must also stay distinct, since the first match
// wins.
constexpr std::array<SignatureEntry, 31> kSignatures = {{
    {"Dravlin.1.00", 1, false},  {"Plotra.2.00_", 5, false},  {"Plotra.2.01_", 6, false},
    {"Plotra.2.02_", 7, false},  {"Plotra.2.03_", 8, false},  {"Plotra.2.04_", 9, false},
    {"Plotra.2.05_", 10, false}, {"Plotra.2.06_", 11, false}, {"Plotra.2.50_", 12, false},
    {"Plotra.2.51_", 13, false}, {"Plotra.2.52_", 14, false}, {"Plotra.3.B1_", 15, false},
    {"Plotra.3.B2_", 16, false}, {"Plotra.3.B2U", 17, false}, {"Plotra.3.00_", 18, false},
    {"Plotra.3.00U", 19, false}, {"Plotra.3.01_", 20, false}, {"Plotra.3.01U", 21, false},
    {"Plotra.3.02_", 22, false}, {"Plotra.3.02U", 23, false}, {"Plotra.3C01_", 20, true},
    {"Plotra.3021_", 24, false}, {"Plotra.3021U", 25, false}, {"Plotra.3.03_", 26, false},
    {"Plotra.3.03U", 27, false}, {"Plotra.3.04_", 28, false}, {"Plotra.3.04U", 29, false},
    {"Plotra.3041_", 30, false}, {"Plotra.3041U", 31, false}, {"Plotra.3100_", 32, false},
    {"Plotra.3100U", 33, false},
}};

// Must be a stem of the table, and its version there (32) must be the one the writing archive
// uses. Otherwise a saved file would be read back with the wrong set of fields.
constexpr const char *kNewestStem = "Plotra.3100_";

// Bottom comes before right in the file. A field the version lacks keeps the value the record
// already has, so a version 5 file leaves angleMode at its default 0.
void SerializeViewSettings(DrawingArchive &file, ViewSettingsRecord &v) {
  file.Real(v.left);
  file.Real(v.top);
  file.Real(v.bottom);
  file.Real(v.right);
  if (file.Version() == 1) {
    file.U32(v.gridOn);
  } else {
    // The flag takes four bytes in the first layout and one byte here. It goes through a local of
    // the file's width; the copy back is what delivers the value when reading.
    auto on = std::uint8_t(v.gridOn);
    file.Byte(on);
    v.gridOn = on;
  }
  file.U32(v.gridColor);
  file.Real(v.gridX);
  file.Real(v.gridY);
  if (file.Version() > 4) file.Byte(v.worldSquare);
  if (file.Version() > 6) file.I16(v.angleMode);
}

// Fields 2 to 15 of the header.
void SerializeHeaderStart(DrawingArchive &file, HeaderRecord &h) {
  // Reached only by whole-drawing files after the first layout, which has a header reader of its
  // own in ParseOldLayout.
  const int v = file.Version();
  if (v > 15) file.Text(h.notes);
  if (v < 15) {
    file.U32(h.currentLayer);
  } else {
    // From version 15 on the index takes two bytes instead of four. As with the grid flag, the
    // copy back matters for reading and changes nothing for a value that fits.
    auto current = std::uint16_t(h.currentLayer);
    file.U16(current);
    h.currentLayer = current;
  }
  file.U32(h.currentFont);
  file.Byte(h.showTracker);
  file.U16(h.snapToShape);
  file.U16(h.snapToGrid);
  file.U16(h.selectMode);
  file.U16(h.copyMode);
  if (v > 8) {
    file.U16(h.mouseBounds);
    file.U16(h.shapeMoveMode);
  }
  file.U32(h.backColor);
  file.Byte(h.persistMouseTool);
  file.Byte(h.drawOrthogonal);
}

// Fields 21 to 45.
void SerializeHeaderEnd(DrawingArchive &file, HeaderRecord &h) {
  // Each block below appeared with a later version. For an older file the record's defaults stand,
  // and textFormat stays null up to version 14.
  const int v = file.Version();
  if (v > 9) {
    file.U16(h.snapMode);
    file.Byte(h.snapMarkerOn);
    SerializeStyle(file, h.snapMarkerStyle);
  }
  if (v > 14) {
    file.Double(h.zoomRealtime);
    file.U16(h.numberingMode);
    file.U16(h.flowInitMode);
    file.U16(h.cadAction);
    file.Byte(h.cadActionFlow);
  }
  // This block stands between two "> 14" blocks because that is its place in the file. Version 15
  // has both neighbours but not these four bytes, so moving it would shift every later field of
  // the newer files.
  if (v > 15) {
    file.I16(h.headStart);
    file.I16(h.headEnd);
  }
  if (v > 14) {
    file.U16(h.cadFont);
    SerializeTextFormatBlock(file, h.textFormat);
    file.U16(h.maleMarkerSize);
    SerializeStyle(file, h.maleMarkerStyle);
    file.U16(h.femaleMarkerSize);
    SerializeStyle(file, h.femaleMarkerStyle);
    file.Byte(h.showMale);
    file.Byte(h.showFemale);
  }
  if (v > 21) {
    file.U32(h.primaryBorder);
    file.U32(h.primaryFill);
    file.U16(h.primaryFillMode);
    file.U32(h.secondaryBorder);
    file.U32(h.secondaryFill);
    file.U16(h.secondaryFillMode);
  }
}

// ---- writing ----

void WriteFontEntries(DrawingArchive &file, const FontTable &fonts) {
  // The count is 16 bits: the entries of a larger table would be read as
  // what follows them. Such a drawing is not written.
  if (fonts.Count() > std::numeric_limits<std::uint16_t>::max()) {
    file.Fail();
    return;
  }
  auto count = std::uint16_t(fonts.Count());
  file.U16(count);
  // A closed slot is written too, as a single 0 byte. Entries carry no handle in this layout, so
  // leaving one out would move every later font to another position.
  for (std::int32_t h = 0; h < fonts.Count(); ++h) {
    CLogFont *font = fonts.GetFont(h);
    std::uint8_t open = font->open ? 1 : 0;
    file.Byte(open);
    if (open) SerializeFont(file, *font);
  }
}

// Adds the picture a shape shows under its name, once: the registered one,
// or the shape's own when the name is not registered (so that it is not
// lost).
void AddShapePicture(const PictureList &list, const CPictShape &shape,
                     std::vector<NamedPicture> &out) {
  const std::string &name = shape.PictureName();
  if (!shape.HasPicture() || name.empty()) return;
  for (const NamedPicture &p : out)
    if (p.name == name) return;
  const PictureList::Entry *entry = list.Find(name);
  out.push_back(NamedPicture{name, entry != nullptr ? EntryDib(*entry) : shape.Data()});
}

void AddLayerPictures(const PictureList &list, const CadLayer &layer,
                      std::vector<NamedPicture> &out) {
  // The type test is what makes the cast valid; other shapes hold no picture to collect.
  for (const CObjShape *s : layer.Shapes())
    if (s->GetType() == kTypePicture)
      AddShapePicture(list, static_cast<const CPictShape &>(*s), out);
}

// Registered pictures go in first, so AddShapePicture finds their names taken and adds only
// pictures that live in a shape alone. If two shapes hold different unregistered pictures under
// one name, the first one met is kept: background first, then layers in order.
std::vector<NamedPicture> DrawingPictures(const CadBuf &buf) {
  std::vector<NamedPicture> out;
  for (const PictureList::Entry &e : buf.pictures.Entries())
    out.push_back(NamedPicture{e.name, EntryDib(e)});
  if (buf.backgroundPicture) AddShapePicture(buf.pictures, *buf.backgroundPicture, out);
  for (std::int32_t i = 0; i < buf.LayerCount(); ++i)
    AddLayerPictures(buf.pictures, *buf.GetLayer(i), out);
  return out;
}

// Builds a separate record because the Serialize functions take their fields by non-const
// reference; the drawing itself is never handed to them. The casts bring the settings to the
// widths the file stores.
HeaderRecord HeaderFromDrawing(DrawingTarget d) {
  const DocumentSettings &s = d.buffer.settings;
  const ShapeView &view = d.view;
  HeaderRecord h;
  h.layerCount = std::uint16_t(d.buffer.LayerCount());
  h.notes = d.state.cadNotes;
  h.currentLayer = std::uint16_t(d.buffer.CurrentLayerIndex());
  h.currentFont = std::uint32_t(view.fonts.Current());
  h.showTracker = s.viewShowTracker;
  h.snapToShape = std::uint16_t(s.viewSnapToShape);
  h.snapToGrid = std::uint16_t(s.viewSnapToGrid);
  h.selectMode = std::uint16_t(s.viewSelectMode);
  h.copyMode = std::uint16_t(s.viewCopyMode);
  h.mouseBounds = std::uint16_t(s.viewMouseBounds);
  h.shapeMoveMode = std::uint16_t(s.viewShapeMoveMode);
  h.backColor = d.state.backColor;
  h.persistMouseTool = d.state.viewPersistMouseTool;
  h.drawOrthogonal = view.drawOrthogonal;
  h.snapMode = std::uint16_t(s.viewSnapMode);
  h.snapMarkerOn = s.viewSnapMarkerOn;
  h.snapMarkerStyle = s.snapMarkerStyle;
  h.zoomRealtime = s.zoomRealtimePercentage;
  h.numberingMode = std::uint16_t(s.shapeNumberingMode);
  h.flowInitMode = std::uint16_t(d.state.flowInitMode);
  h.cadAction = view.cadAction;
  h.cadActionFlow = view.cadActionFlow;
  h.headStart = view.cadLineHeadStartType;
  h.headEnd = view.cadLineHeadEndType;
  h.cadFont = view.defaultFont;
  // A copy owned by the header, so the view's default format is not shared with the archive code.
  h.textFormat = std::make_unique<TextFormat>(view.defaultTextFormat);
  h.maleMarkerSize = std::uint16_t(s.flowMaleStickyMarkerSize);
  h.maleMarkerStyle = s.maleStickyMarkerStyle;
  h.femaleMarkerSize = std::uint16_t(s.flowFemaleStickyMarkerSize);
  h.femaleMarkerStyle = s.femaleStickyMarkerStyle;
  h.showMale = s.flowShowMaleStickyPoints;
  h.showFemale = s.flowShowFemaleStickyPoints;
  h.primaryBorder = s.handlePrimaryBorderColor;
  h.primaryFill = s.handlePrimaryFillColor;
  h.primaryFillMode = std::uint16_t(s.handlePrimaryFillMode);
  h.secondaryBorder = s.handleSecondaryBorderColor;
  h.secondaryFill = s.handleSecondaryFillColor;
  h.secondaryFillMode = std::uint16_t(s.handleSecondaryFillMode);
  return h;
}

// A copy for the same reason as the header: SerializeViewSettings may assign to its fields.
ViewSettingsRecord ViewSettingsFromView(const ViewTransform &t) {
  ViewSettingsRecord v;
  v.left = t.windowLeft;
  v.top = t.windowTop;
  v.bottom = t.windowBottom;
  v.right = t.windowRight;
  v.gridOn = t.gridOn;
  v.gridColor = t.gridColor;
  v.gridX = t.gridSpacingX;
  v.gridY = t.gridSpacingY;
  v.worldSquare = t.worldSquare;
  v.angleMode = t.angleMode;
  return v;
}

// The buffer starts as zeros, so byte 13 is the NUL that LookUpSignature insists on. Kind 'A'
// gives "Plotra.3100_A" and the NUL, 14 bytes.
std::vector<std::uint8_t> SignatureBytes(char kind) {
  std::vector<std::uint8_t> sig(kSignatureSize, 0);
  std::memcpy(sig.data(), kNewestStem, 12);
  sig[12] = std::uint8_t(kind);
  return sig;
}

// ---- reading ----

std::vector<FontEntry> ReadFontEntries(DrawingArchive &file) {
  std::uint16_t count = 0;
  file.U16(count);
  std::vector<FontEntry> fonts;
  // One byte, the open flag, is the least an entry can take. The check comes before the loop so
  // that a false count does not drive it.
  if (!file.CountFits(count, 1)) return fonts;
  for (int i = 0; i < count && file.Ok(); ++i) {
    std::uint8_t open = 0;
    file.Byte(open);
    FontEntry entry;
    // Only the value 1 is followed by a font. A closed slot still gets an entry, with a null font,
    // so that an entry's index stays its slot number.
    if (open == 1) {
      entry.font = std::make_unique<CLogFont>();
      SerializeFont(file, *entry.font);
    }
    fonts.push_back(std::move(entry));
  }
  return fonts;
}

// The background picture's record (type code 12 first). Its type byte
// must name a picture too, as a layer's shape's must name the class of
// its code: a picture that called itself another shape would be saved
// under that shape's code, and the file saved would not read back.
std::unique_ptr<CObjShape> ReadBackground(DrawingArchive &file) {
  std::uint16_t code = 0;
  file.U16(code);
  std::unique_ptr<CObjShape> shape = code == kTypePicture ? MakeShapeForType(code) : nullptr;
  // The order counts: the type byte can be compared with the code only after Serialize has read
  // it.
  if (!shape || !shape->Serialize(file, file.Version(), false) ||
      !SameShapeClass(shape->GetType(), code)) {
    file.Fail();
    return nullptr;
  }
  return shape;
}

// Which layer records a read keeps: all, or record k (or the only one).
bool KeepsLayerRecord(std::int32_t layerNumber, std::size_t index, std::size_t count) {
  // With layerNumber 2 and five records, index 2 is kept. A file with a single record gives that
  // record whatever number was asked for. The test for -1 comes first, so the cast never sees a
  // negative number from a whole read.
  return layerNumber == -1 || std::size_t(layerNumber) == index || count == 1;
}

void ReadLayers(DrawingArchive &file, ParsedFile &parsed, std::size_t count,
                std::int32_t layerNumber) {
  // A record that is not wanted is still read in full, to reach the start of the next. For
  // layerNumber 2 of 4 records, layers ends as null, null, record, while two records lie in
  // discarded and the fourth is not read.
  for (std::size_t i = 0; i < count && file.Ok(); ++i) {
    std::unique_ptr<LayerRecord> record = ReadLayerRecord(file, true);
    if (!record) return;
    if (KeepsLayerRecord(layerNumber, i, count)) {
      parsed.layers.push_back(std::move(record));
      if (layerNumber != -1) return; // reading stops after the loaded record
    } else {
      // The null holds the place, so an index into layers remains the layer's number in the file.
      parsed.layers.push_back(nullptr);
      parsed.discarded.push_back(std::move(record));
    }
  }
}

// The order of sections must mirror Write. The section readers are not checked one by one: a
// failure stays in the archive, and the Ok() at the end refuses the file.
bool ParseCurrentLayout(DrawingArchive &file, ParsedFile &parsed, std::int32_t layerNumber) {
  const int v = file.Version();
  const bool whole = !parsed.signature.layerFile;
  // Read before the branch because whole-drawing and layer files both start with it.
  file.U16(parsed.header.layerCount);
  if (whole) {
    SerializeHeaderStart(file, parsed.header);
    parsed.fonts = ReadFontEntries(file);
    std::uint8_t hasBackground = 0;
    file.Byte(hasBackground);
    if (hasBackground == 1) parsed.background = ReadBackground(file);
    SerializeViewSettings(file, parsed.viewSettings);
    SerializeHeaderEnd(file, parsed.header);
  } else if (v >= 20) {
    // Layer files carry a font table only from version 20 on; for older ones fonts stays empty.
    parsed.fonts = ReadFontEntries(file);
  }
  if (v > 7) parsed.pictures = ReadPictureSection(file);
  parsed.palette = ReadPalette(file);
  ReadLayers(file, parsed, parsed.header.layerCount, layerNumber);
  // Links come last, after all layers. When one layer was asked for, ReadLayers may have stopped
  // early, and the archive would not stand at the links. Layer files have no such section.
  if (whole && v > 14 && layerNumber == -1 && file.Ok()) parsed.glue = ReadGlueLinks(file);
  return file.Ok();
}

// The first layout: a layer record of its own form.
std::unique_ptr<LayerRecord> ReadOldLayerRecord(DrawingArchive &file) {
  auto record = std::make_unique<LayerRecord>();
  file.Skip(4);
  std::uint8_t nameLength = 0;
  file.Byte(nameLength);
  // The name has a one-byte length before it, so at most 255 bytes, and is converted from the
  // file's code page.
  const auto name = file.Take(nameLength);
  record->name = DrawingArchive::FromFileCodePage(name);
  record->searchMethods.resize(16);
  for (std::uint32_t &value : record->searchMethods)
    file.U32(value);
  SerializeStyle(file, record->style);
  record->styleStored = true;
  std::uint32_t count = 0;
  file.U32(count);
  // The 4 is the running number before each shape; the 7 is the least taken for its code and body.
  if (!file.CountFits(count, 4 + 7)) return nullptr;
  // The loop below reads a shape before it tests anything, so an empty layer must not enter it.
  if (count > 0) {
    std::int32_t running = 0;
    do {
      // The number stored with each shape ends the loop, not a tally of the shapes read: with a
      // count of 3 and numbers 1, 2, 3 it stops after the third shape.
      file.I32(running);
      std::uint16_t code = 0;
      file.U16(code);
      // This layout accepts only codes from kTypeRectangle to kTypeChord; anything else refuses
      // the file, since the length of an unknown record cannot be told.
      const bool known = code >= kTypeRectangle && code <= kTypeChord;
      std::unique_ptr<CObjShape> shape = known ? MakeShapeForType(code) : nullptr;
      if (!shape || !file.Ok() || !shape->Serialize(file, 1, false) ||
          !SameShapeClass(shape->GetType(), code)) {
        file.Fail();
        return nullptr;
      }
      record->shapes.push_back(std::move(shape));
    } while (file.Ok() && running < std::int32_t(count));
  }
  return file.Ok() ? std::move(record) : nullptr;
}

// Font handles of the first layout name their slot; the table is filled up
// to them. A 16-bit handle is all a text can name.
constexpr std::int32_t kMaxFontHandle = 0x7FFF;

// Differs from the current layout in more than widths: the layer count has 32 bits, fonts name
// their handles, and there is neither a picture section nor glue links.
bool ParseOldLayout(DrawingArchive &file, ParsedFile &parsed, std::int32_t layerNumber) {
  const bool whole = !parsed.signature.layerFile;
  std::uint32_t layerCount = 0;
  file.U32(layerCount);
  if (whole) {
    file.U32(parsed.header.currentLayer);
    file.Skip(4);
    // One byte each in this layout, while the header holds the two snap settings in 16 bits, hence
    // the locals.
    std::uint8_t tracker = 0, snapShape = 0, snapGrid = 0;
    file.Byte(tracker);
    file.Byte(snapShape);
    file.Byte(snapGrid);
    parsed.header.showTracker = tracker;
    parsed.header.snapToShape = snapShape;
    parsed.header.snapToGrid = snapGrid;
    std::uint16_t fontCount = 0;
    file.U16(fontCount);
    // Least size of an entry: 4 bytes of handle, 2 skipped and 20 for the font.
    if (!file.CountFits(fontCount, 4 + 2 + 20)) return false;
    for (int i = 0; i < fontCount && file.Ok(); ++i) {
      FontEntry entry;
      file.I32(entry.handle);
      file.Skip(2);
      entry.font = std::make_unique<CLogFont>();
      SerializeFont(file, *entry.font);
      // Handles from 0 to 32767 pass. A failing entry is still added below, but the loop then ends
      // and the whole file is refused.
      if (entry.handle < 0 || entry.handle > kMaxFontHandle) file.Fail();
      parsed.fonts.push_back(std::move(entry));
    }
    std::uint16_t hasBackground = 0;
    // Two bytes here, and any value but 0 announces a picture; the current layout has one byte
    // that must be 1.
    file.U16(hasBackground);
    if (hasBackground != 0) parsed.background = ReadBackground(file);
    SerializeViewSettings(file, parsed.viewSettings);
  }
  parsed.palette = ReadPalette(file);
  // The least a layer record takes, in the order ReadOldLayerRecord reads it: 4 skipped bytes, the
  // name length, 16 search values of 4 bytes, the style and the shape count. That is 81 bytes, so
  // three layers need at least 243.
  if (!file.CountFits(layerCount, 4 + 1 + 64 + 8 + 4)) return false;
  const std::uint32_t toRead = layerNumber == -1 ? layerCount : std::min(layerCount, 1u);
  for (std::uint32_t i = 0; i < toRead && file.Ok(); ++i) {
    std::unique_ptr<LayerRecord> record = ReadOldLayerRecord(file);
    if (!record) return false;
    parsed.layers.push_back(std::move(record));
  }
  return file.Ok();
}

} // namespace

std::optional<ParsedFile> ParseFile(std::span<const std::uint8_t> bytes, std::int32_t layerNumber,
                                    FileStatus &why) {
  why = FileStatus::kOk;
  if (bytes.size() < kSignatureSize) {
    // A first answer that the loop may correct. Five bytes "Plotr" start as kUnknownSignature,
    // then match a stem over min(5, 12) = 5 bytes and become kTruncated.
    why = bytes.empty() ? FileStatus::kTruncated : FileStatus::kUnknownSignature;
    // A few bytes that start a known signature are a file cut short.
    for (const SignatureEntry &e : kSignatures)
      if (!bytes.empty() &&
          std::memcmp(bytes.data(), e.stem, std::min<std::size_t>(bytes.size(), 12)) == 0)
        why = FileStatus::kTruncated;
    return std::nullopt;
  }
  const auto signature = LookUpSignature(bytes.first(kSignatureSize));
  // LookUpSignature also knows the UTF-16 stems, so they have to be turned away here, before any
  // field is read.
  if (!signature || IsUnicodeFileVersion(signature->version)) {
    why = FileStatus::kUnknownSignature;
    return std::nullopt;
  }
  ParsedFile parsed;
  parsed.signature = *signature;
  parsed.oldLayout = signature->version == 1;
  DrawingArchive file(bytes.subspan(kSignatureSize), signature->version);
  // Must be set before parsing starts, as the version alone does not tell the two forms of version
  // 20 apart.
  file.oldTextFormat = signature->oldTextFormat;
  const bool ok = parsed.oldLayout ? ParseOldLayout(file, parsed, layerNumber)
                                   : ParseCurrentLayout(file, parsed, layerNumber);
  if (!ok || !file.Ok()) {
    // Running out of bytes is reported apart from a record that is wrong in itself.
    why = file.RanShort() ? FileStatus::kTruncated : FileStatus::kBadRecord;
    return std::nullopt;
  }
  // Taken over before the local archive goes away. The shape addresses in both lists stay good,
  // because the shapes are held by pointer and do not move when the ParsedFile is returned.
  parsed.oldTextFontSizes = std::move(file.oldTextFontSizes);
  parsed.inlinePictures = std::move(file.inlinePictures);
  return parsed;
}

DibPtr EntryDib(const PictureList::Entry &e) {
  return e.dib;
}

bool CanWrite(DrawingTarget d, std::int32_t layerNumber) {
  return layerNumber == -1 || d.buffer.IsLayerIndexValid(layerNumber);
}

bool Write(DrawingTarget d, std::int32_t layerNumber, DrawingArchive &file) {
  CadBuf &buf = d.buffer;
  const bool whole = layerNumber == -1;
  // WriteDrawingFile asks this before it opens the replacement file, but Encode comes here
  // directly. The GetLayer calls for a single layer below rely on it.
  if (!CanWrite(d, layerNumber)) return false;
  file.Write(SignatureBytes(whole ? 'A' : 'B'));
  if (whole) {
    HeaderRecord h = HeaderFromDrawing(d);
    // Written apart from SerializeHeaderStart, because the reader takes the count before it knows
    // whether a header follows.
    file.U16(h.layerCount);
    SerializeHeaderStart(file, h);
    WriteFontEntries(file, d.view.fonts);
    CPictShape *background = buf.backgroundPicture.get();
    // A background shape that holds no picture is stored as absent.
    std::uint8_t hasBackground = background != nullptr && background->HasPicture() ? 1 : 0;
    file.Byte(hasBackground);
    if (hasBackground == 1 && !background->Serialize(file, DrawingArchive::kNewestVersion, true))
      file.Fail();
    // The view settings lie between the two halves of the header, so these three calls cannot be
    // regrouped.
    ViewSettingsRecord v = ViewSettingsFromView(d.view.transform);
    SerializeViewSettings(file, v);
    SerializeHeaderEnd(file, h);
    WritePictureSection(file, DrawingPictures(buf));
    WritePalette(file, d.view.palette);
    for (std::int32_t i = 0; i < buf.LayerCount(); ++i)
      WriteLayerRecord(file, *buf.GetLayer(i), true);
    std::vector<GlueLink> links;
    CollectDrawingGlueLinks(buf, links);
    WriteGlueLinks(file, links);
  } else {
    // Always one layer, whatever its number in the drawing; this is why KeepsLayerRecord accepts a
    // lone record for any number.
    std::uint16_t one = 1;
    file.U16(one);
    // The whole font table goes along even for one layer, so font handles keep their positions.
    WriteFontEntries(file, d.view.fonts);
    std::vector<NamedPicture> pictures;
    // Unlike a whole drawing, a layer file takes only the pictures its own shapes show, not the
    // full registered list.
    AddLayerPictures(buf.pictures, *buf.GetLayer(layerNumber), pictures);
    WritePictureSection(file, pictures);
    WritePalette(file, d.view.palette);
    WriteLayerRecord(file, *buf.GetLayer(layerNumber), true);
  }
  // Failures noted along the way do not stop the sections above; the outcome is settled here.
  return file.Finish();
}

// Same path as saving to disk, with a vector as the archive's target. On failure the partly filled
// vector is dropped.
std::optional<std::vector<std::uint8_t>> Encode(DrawingTarget d, std::int32_t layerNumber) {
  std::vector<std::uint8_t> out;
  DrawingArchive file(out);
  if (!Write(d, layerNumber, file)) return std::nullopt;
  return out;
}

} // namespace layout

std::optional<FileSignature> LookUpSignature(std::span<const std::uint8_t> signature) {
  // The size is tested first, so the bytes at 12 and 13 exist when they are looked at.
  if (signature.size() < kSignatureSize || signature[13] != 0) return std::nullopt;
  const char kind = char(signature[12]);
  if (kind != 'A' && kind != 'B') return std::nullopt;
  // "Plotra.3C01_B" and a NUL gives version 20, a layer file, with the old text format. UTF-16
  // versions are returned like the others; refusing them is left to the caller.
  for (const layout::SignatureEntry &e : layout::kSignatures) {
    if (std::memcmp(signature.data(), e.stem, 12) == 0)
      return FileSignature{e.version, kind == 'B', e.oldTextFormat};
  }
  return std::nullopt;
}

} // namespace plotra
