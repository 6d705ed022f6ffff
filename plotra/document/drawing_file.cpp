#include "plotra/document/drawing_file.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/drawing_records.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/exchange/dib_image.h"
#include "plotra/exchange/dib_palette.h"
#include "plotra/exchange/remote_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace plotra {

namespace {

// ---- signatures ----

struct SignatureEntry {
  const char *stem; // 12 characters; the 13th is 'A' or 'B'
  int version;
  bool oldTextFormat;
};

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

constexpr const char *kNewestStem = "Plotra.3100_";

// ---- what a read collects before the drawing is touched ----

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

void SerializeViewSettings(DrawingArchive &file, ViewSettingsRecord &v) {
  file.Real(v.left);
  file.Real(v.top);
  file.Real(v.bottom);
  file.Real(v.right);
  if (file.Version() == 1) {
    file.U32(v.gridOn);
  } else {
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
  const int v = file.Version();
  if (v > 15) file.Text(h.notes);
  if (v < 15) {
    file.U32(h.currentLayer);
  } else {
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
  auto count = std::uint16_t(fonts.Count());
  file.U16(count);
  for (std::int32_t h = 0; h < fonts.Count(); ++h) {
    CLogFont *font = fonts.GetFont(h);
    std::uint8_t open = font->open ? 1 : 0;
    file.Byte(open);
    if (open) SerializeFont(file, *font);
  }
}

DibPtr EntryDib(const PictureList::Entry &e) {
  // A picture read from an image file is stored as a 24-bit DIB.
  return e.dib ? e.dib : BitmapToDib(e.image, 24, 0);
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
  for (const CObjShape *s : layer.Shapes())
    if (s->GetType() == kTypePicture)
      AddShapePicture(list, static_cast<const CPictShape &>(*s), out);
}

std::vector<NamedPicture> DrawingPictures(const CadBuf &buf) {
  std::vector<NamedPicture> out;
  for (const PictureList::Entry &e : buf.pictures.Entries())
    out.push_back(NamedPicture{e.name, EntryDib(e)});
  if (buf.backgroundPicture) AddShapePicture(buf.pictures, *buf.backgroundPicture, out);
  for (std::int32_t i = 0; i < buf.LayerCount(); ++i)
    AddLayerPictures(buf.pictures, *buf.GetLayer(i), out);
  return out;
}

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
  if (!file.CountFits(count, 1)) return fonts;
  for (int i = 0; i < count && file.Ok(); ++i) {
    std::uint8_t open = 0;
    file.Byte(open);
    FontEntry entry;
    if (open == 1) {
      entry.font = std::make_unique<CLogFont>();
      SerializeFont(file, *entry.font);
    }
    fonts.push_back(std::move(entry));
  }
  return fonts;
}

// The background picture's record (type code 12 first).
std::unique_ptr<CObjShape> ReadBackground(DrawingArchive &file) {
  std::uint16_t code = 0;
  file.U16(code);
  std::unique_ptr<CObjShape> shape = code == kTypePicture ? MakeShapeForType(code) : nullptr;
  if (!shape || !shape->Serialize(file, file.Version(), false)) {
    file.Fail();
    return nullptr;
  }
  return shape;
}

// Which layer records a read keeps: all, or record k (or the only one).
bool KeepsLayerRecord(std::int32_t layerNumber, std::size_t index, std::size_t count) {
  return layerNumber == -1 || std::size_t(layerNumber) == index || count == 1;
}

void ReadLayers(DrawingArchive &file, ParsedFile &parsed, std::size_t count,
                std::int32_t layerNumber) {
  for (std::size_t i = 0; i < count && file.Ok(); ++i) {
    std::unique_ptr<LayerRecord> record = ReadLayerRecord(file, true);
    if (!record) return;
    if (KeepsLayerRecord(layerNumber, i, count)) {
      parsed.layers.push_back(std::move(record));
      if (layerNumber != -1) return; // reading stops after the loaded record
    } else {
      parsed.layers.push_back(nullptr);
      parsed.discarded.push_back(std::move(record));
    }
  }
}

bool ParseCurrentLayout(DrawingArchive &file, ParsedFile &parsed, std::int32_t layerNumber) {
  const int v = file.Version();
  const bool whole = !parsed.signature.layerFile;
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
    parsed.fonts = ReadFontEntries(file);
  }
  if (v > 7) parsed.pictures = ReadPictureSection(file);
  parsed.palette = ReadPalette(file);
  ReadLayers(file, parsed, parsed.header.layerCount, layerNumber);
  if (whole && v > 14 && layerNumber == -1 && file.Ok()) parsed.glue = ReadGlueLinks(file);
  return file.Ok();
}

// The first layout: a layer record of its own form.
std::unique_ptr<LayerRecord> ReadOldLayerRecord(DrawingArchive &file) {
  auto record = std::make_unique<LayerRecord>();
  file.Skip(4);
  std::uint8_t nameLength = 0;
  file.Byte(nameLength);
  const auto name = file.Take(nameLength);
  record->name = DrawingArchive::FromFileCodePage(name);
  record->searchMethods.resize(16);
  for (std::uint32_t &value : record->searchMethods)
    file.U32(value);
  SerializeStyle(file, record->style);
  record->styleStored = true;
  std::uint32_t count = 0;
  file.U32(count);
  if (!file.CountFits(count, 4 + 7)) return nullptr;
  if (count > 0) {
    std::int32_t running = 0;
    do {
      file.I32(running);
      std::uint16_t code = 0;
      file.U16(code);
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

bool ParseOldLayout(DrawingArchive &file, ParsedFile &parsed, std::int32_t layerNumber) {
  const bool whole = !parsed.signature.layerFile;
  std::uint32_t layerCount = 0;
  file.U32(layerCount);
  if (whole) {
    file.U32(parsed.header.currentLayer);
    file.Skip(4);
    std::uint8_t tracker = 0, snapShape = 0, snapGrid = 0;
    file.Byte(tracker);
    file.Byte(snapShape);
    file.Byte(snapGrid);
    parsed.header.showTracker = tracker;
    parsed.header.snapToShape = snapShape;
    parsed.header.snapToGrid = snapGrid;
    std::uint16_t fontCount = 0;
    file.U16(fontCount);
    if (!file.CountFits(fontCount, 4 + 2 + 20)) return false;
    for (int i = 0; i < fontCount && file.Ok(); ++i) {
      FontEntry entry;
      file.I32(entry.handle);
      file.Skip(2);
      entry.font = std::make_unique<CLogFont>();
      SerializeFont(file, *entry.font);
      if (entry.handle < 0 || entry.handle > kMaxFontHandle) file.Fail();
      parsed.fonts.push_back(std::move(entry));
    }
    std::uint16_t hasBackground = 0;
    file.U16(hasBackground);
    if (hasBackground != 0) parsed.background = ReadBackground(file);
    SerializeViewSettings(file, parsed.viewSettings);
  }
  parsed.palette = ReadPalette(file);
  if (!file.CountFits(layerCount, 4 + 1 + 64 + 8 + 4)) return false;
  const std::uint32_t toRead = layerNumber == -1 ? layerCount : std::min(layerCount, 1u);
  for (std::uint32_t i = 0; i < toRead && file.Ok(); ++i) {
    std::unique_ptr<LayerRecord> record = ReadOldLayerRecord(file);
    if (!record) return false;
    parsed.layers.push_back(std::move(record));
  }
  return file.Ok();
}

std::optional<ParsedFile> ParseFile(std::span<const std::uint8_t> bytes, std::int32_t layerNumber) {
  if (bytes.size() < kSignatureSize) return std::nullopt;
  const auto signature = LookUpSignature(bytes.first(kSignatureSize));
  if (!signature || IsUnicodeFileVersion(signature->version)) return std::nullopt;
  ParsedFile parsed;
  parsed.signature = *signature;
  parsed.oldLayout = signature->version == 1;
  DrawingArchive file(bytes.subspan(kSignatureSize), signature->version);
  file.oldTextFormat = signature->oldTextFormat;
  const bool ok = parsed.oldLayout ? ParseOldLayout(file, parsed, layerNumber)
                                   : ParseCurrentLayout(file, parsed, layerNumber);
  if (!ok || !file.Ok()) return std::nullopt;
  parsed.oldTextFontSizes = std::move(file.oldTextFontSizes);
  parsed.inlinePictures = std::move(file.inlinePictures);
  return parsed;
}

// ---- applying what was read ----

class Loader {
public:
  Loader(DrawingTarget d, ParsedFile &parsed) : d_(d), parsed_(parsed) {}

  void Apply(std::int32_t layerNumber, std::int32_t destLayerNumber, std::int32_t loadType);

private:
  bool WholeDrawing(std::int32_t layerNumber) const {
    return !parsed_.signature.layerFile && (layerNumber == -1 || parsed_.oldLayout);
  }
  void ClearDrawing();
  void ApplyHeader();
  void ApplyViewSettings();
  void ApplyFonts(bool whole);
  void ApplyPictures();
  void ApplyPalette();
  void LoadLayerRecord(LayerRecord &record, CadLayer &layer, bool newLayer, int flags);
  void RegisterShape(CObjShape *shape, std::int32_t layerIndex);
  void Announce(const CObjShape *shape);
  void PrepareShape(CObjShape *shape);
  void AttachPicture(CPictShape &shape, std::int32_t number);
  void ApplyBackground();
  std::int64_t FindPicture(const std::string &name);
  void AppendPicture(const std::string &name, const DibPtr &dib);
  void RestoreGlue();
  std::int32_t RemapFont(std::int32_t handle) const;
  void FixPixelHeight(TextFormat &format, std::int32_t fontHandle) const;
  void EnsureLoadInvariants();

  DrawingTarget d_;
  ParsedFile &parsed_;
  std::map<const CObjShape *, std::uint32_t> oldSizes_;
  std::map<const CObjShape *, DibPtr> inlinePictures_;
  std::unordered_map<std::string, std::size_t> pictureIndex_; // name -> first entry
  std::size_t indexed_ = 0;                                   // entries in the table
  std::map<std::size_t, std::pair<DibPtr, PalettePtr>> attached_;
  std::vector<std::pair<int, std::int32_t>> added_; // (type, number) to announce
};

// Load flags of a layer record.
constexpr int kKeepStyle = 4;
constexpr int kKeepFont = 8;

void Loader::ClearDrawing() {
  CadBuf &buf = d_.buffer;
  buf.Deselect(nullptr);
  buf.DeleteAllLayers();
  d_.view.fonts.DeleteAll();
  buf.pictures.Clear();
  d_.view.palette.Clear();
  buf.settings.snapMarkerShown = 0;
  buf.backgroundPicture.reset();
}

// Gives a picture shape its picture: one stored inside the shape (older
// files) is registered under a name made from the shape's number; otherwise
// the registered picture of the stored name.
void Loader::AttachPicture(CPictShape &shape, std::int32_t number) {
  PictureList &list = d_.buffer.pictures;
  if (const auto it = inlinePictures_.find(&shape); it != inlinePictures_.end()) {
    const std::string name = "QX_OLD_PICT_" + std::to_string(number);
    if (FindPicture(name) < 0) AppendPicture(name, it->second);
    shape.SetPicture(shape.Mode(), name, it->second, CreateDibPalette(*it->second));
    return;
  }
  if (shape.PictureName().empty()) return;
  const std::int64_t index = FindPicture(shape.PictureName());
  if (index < 0) return; // no picture; the name stays
  // Every shape of one picture shares one DIB and one palette.
  auto &[dib, palette] = attached_[std::size_t(index)];
  if (!dib) {
    dib = EntryDib(list.Entries()[std::size_t(index)]);
    if (dib) palette = CreateDibPalette(*dib);
  }
  if (dib) shape.SetPicture(shape.Mode(), list.Entries()[std::size_t(index)].name, dib, palette);
}

// The picture list's lookup by the last path component, through a table
// (a file may hold many pictures and many shapes showing them).
std::int64_t Loader::FindPicture(const std::string &name) {
  const auto &entries = d_.buffer.pictures.Entries();
  for (; indexed_ < entries.size(); ++indexed_)
    pictureIndex_.emplace(entries[indexed_].name, indexed_);
  const auto it = pictureIndex_.find(std::string(FileNameFromPath(name)));
  return it == pictureIndex_.end() ? -1 : std::int64_t(it->second);
}

void Loader::AppendPicture(const std::string &name, const DibPtr &dib) {
  d_.buffer.pictures.Append(name, dib);
}

// The links name shapes by their numbers in the file. They are translated
// through one table of the number pairs (the first pair of a number wins,
// as a lookup of the pairs finds it) instead of a search of the pairs per
// link, which would take a drawing of many links and shapes very long.
void Loader::RestoreGlue() {
  if (parsed_.glue.empty()) return;
  std::unordered_map<std::int32_t, std::int32_t> byFirst;
  byFirst.reserve(d_.buffer.numberPairs.size());
  for (const auto &[first, second] : d_.buffer.numberPairs)
    byFirst.emplace(first, second);
  for (GlueLink link : parsed_.glue) {
    const auto shape = byFirst.find(link.shape);
    const auto partner = byFirst.find(link.partnerShape);
    if (shape == byFirst.end() || partner == byFirst.end()) continue;
    link.shape = shape->second;
    link.partnerShape = partner->second;
    RestoreGlueLink(d_.buffer, link, false, false, d_.view);
  }
}

void Loader::ApplyBackground() {
  if (!parsed_.background) return;
  auto *picture = static_cast<CPictShape *>(parsed_.background.release());
  d_.buffer.backgroundPicture.reset(picture);
  AttachPicture(*picture, 0);
}

void Loader::ApplyHeader() {
  const HeaderRecord &h = parsed_.header;
  const int v = parsed_.signature.version;
  DocumentSettings &s = d_.buffer.settings;
  ShapeView &view = d_.view;
  s.viewShowTracker = h.showTracker;
  s.viewSnapToShape = std::int16_t(h.snapToShape);
  s.viewSnapToGrid = std::int16_t(h.snapToGrid);
  if (parsed_.oldLayout) return;
  if (v > 15) d_.state.cadNotes = h.notes;
  s.SetViewSelectMode(h.selectMode);
  s.SetViewCopyMode(h.copyMode);
  if (v > 8) {
    s.SetViewMouseBounds(h.mouseBounds);
    s.SetViewShapeMoveMode(h.shapeMoveMode);
  }
  d_.state.backColor = h.backColor;
  d_.state.viewPersistMouseTool = h.persistMouseTool;
  view.drawOrthogonal = h.drawOrthogonal;
  if (v > 9) {
    s.viewSnapMode = std::int16_t(h.snapMode);
    s.viewSnapMarkerOn = h.snapMarkerOn;
    s.snapMarkerStyle = h.snapMarkerStyle;
  }
  if (v > 14) {
    s.zoomRealtimePercentage = h.zoomRealtime;
    s.shapeNumberingMode = std::int16_t(h.numberingMode);
    d_.state.flowInitMode = std::int16_t(h.flowInitMode);
    view.cadAction = std::uint8_t(h.cadAction);
    view.cadActionFlow = h.cadActionFlow;
    view.defaultFont = h.cadFont;
    if (h.textFormat) {
      view.defaultTextFormat = *h.textFormat;
      FixPixelHeight(view.defaultTextFormat, view.defaultFont);
    }
    s.flowMaleStickyMarkerSize = std::int16_t(h.maleMarkerSize);
    s.maleStickyMarkerStyle = h.maleMarkerStyle;
    s.flowFemaleStickyMarkerSize = std::int16_t(h.femaleMarkerSize);
    s.femaleStickyMarkerStyle = h.femaleMarkerStyle;
    s.flowShowMaleStickyPoints = h.showMale;
    s.flowShowFemaleStickyPoints = h.showFemale;
  }
  if (v > 15) {
    view.cadLineHeadStartType = h.headStart;
    view.cadLineHeadEndType = h.headEnd;
  }
  if (v > 21) {
    s.handlePrimaryBorderColor = h.primaryBorder;
    s.handlePrimaryFillColor = h.primaryFill;
    s.handlePrimaryFillMode = std::int16_t(h.primaryFillMode);
    s.handleSecondaryBorderColor = h.secondaryBorder;
    s.handleSecondaryFillColor = h.secondaryFill;
    s.handleSecondaryFillMode = std::int16_t(h.secondaryFillMode);
  }
}

void Loader::ApplyViewSettings() {
  const ViewSettingsRecord &v = parsed_.viewSettings;
  ViewTransform &t = d_.view.transform;
  t.SetWorldWindow(v.left, v.top, v.right, v.bottom, 0);
  if (parsed_.signature.version > 4) {
    t.worldSquare = v.worldSquare;
    t.RecalcViewScale(0);
  }
  if (parsed_.signature.version > 6) t.angleMode = v.angleMode;
  t.SetGrid(v.gridOn != 0, v.gridX, v.gridY, v.gridColor);
  d_.buffer.Index().Rebuild(t.signX, t.signY);
  t.scaleChanged = 1;
}

void Loader::ApplyFonts(bool whole) {
  FontTable &fonts = d_.view.fonts;
  if (whole && parsed_.oldLayout) {
    for (FontEntry &e : parsed_.fonts) {
      while (fonts.Count() <= e.handle)
        fonts.Append(std::make_unique<CLogFont>());
      CLogFont *slot = fonts.GetFont(e.handle);
      *slot = *e.font;
      slot->open = 1;
    }
    return;
  }
  if (whole) {
    for (FontEntry &e : parsed_.fonts) {
      if (!e.font) {
        e.font = std::make_unique<CLogFont>();
        e.font->open = 0;
      } else {
        e.font->open = 1;
      }
      fonts.Append(std::move(e.font));
    }
    return;
  }
  for (std::size_t i = 0; i < parsed_.fonts.size(); ++i) {
    FontEntry &e = parsed_.fonts[i];
    if (!e.font) continue;
    e.font->open = 1;
    std::int32_t handle = fonts.Find(*e.font);
    if (handle < 0) handle = fonts.Append(std::move(e.font));
    d_.buffer.fontRemap[std::int16_t(i)] = std::int16_t(handle);
  }
}

void Loader::ApplyPictures() {
  for (NamedPicture &p : parsed_.pictures) {
    if (FindPicture(p.name) >= 0) continue; // the registered one stays
    AppendPicture(p.name, p.dib);
  }
}

void Loader::ApplyPalette() {
  for (std::size_t i = 0; i < parsed_.palette.size(); ++i)
    d_.view.palette.MergeColor(std::int32_t(i), parsed_.palette[i]);
}

std::int32_t Loader::RemapFont(std::int32_t handle) const {
  const auto &remap = d_.buffer.fontRemap;
  if (remap.empty()) return handle;
  const auto it = remap.find(std::int16_t(handle));
  return it == remap.end() ? handle : it->second;
}

void Loader::FixPixelHeight(TextFormat &format, std::int32_t fontHandle) const {
  if (format.pixelHeight != 0) return;
  const CLogFont *font = d_.view.fonts.GetFont(fontHandle);
  if (font == nullptr) return;
  // A size read from a file may be anything; the height saturates.
  const std::int64_t pixels = d_.view.transform.WorldHeightToPixels(font->size);
  format.pixelHeight = std::int32_t(std::clamp<std::int64_t>(-pixels, INT32_MIN, INT32_MAX));
}

// Styles, fonts and formats of one shape (and of a group's members).
void Loader::PrepareShape(CObjShape *shape) {
  if (shape->GetType() == kTypeText) {
    auto *text = static_cast<CTextShape *>(shape);
    if (!d_.buffer.fontRemap.empty() && text->fontHandle >= 0)
      text->fontHandle = std::int16_t(RemapFont(text->fontHandle));
    if (const auto it = oldSizes_.find(shape); it != oldSizes_.end()) {
      const CLogFont *font = d_.view.fonts.GetFont(text->fontHandle);
      if (font != nullptr && double(it->second) != font->size) {
        std::string spec =
            std::string(font->GetFaceName()) + "," + std::to_string(it->second) + ",";
        if (font->IsBold()) spec += 'B';
        if (font->IsStrikeOut()) spec += 'S';
        if (font->IsItalic()) spec += 'I';
        if (font->IsUnderline()) spec += 'U';
        if (spec.back() == ',') spec += 'N';
        const std::int32_t handle = d_.view.fonts.OpenFont(d_.view.transform, spec);
        if (handle != FontTable::kOpenFailed) text->fontHandle = std::int16_t(handle);
      }
    }
    if (text->ownFormat) FixPixelHeight(*text->ownFormat, d_.view.ShapeFont(*text));
  }
  if (shape->GetType() == kTypePicture)
    AttachPicture(static_cast<CPictShape &>(*shape), shape->Number());
  if (!d_.view.palette.Remap().empty()) d_.view.palette.RemapStyle(shape->OwnStyle());
  if (shape->GetType() == kTypeGroup) {
    auto *group = static_cast<CGroupShape *>(shape);
    CadLayer &members = group->MemberList();
    if (members.fontHandle >= 0) members.fontHandle = std::int16_t(RemapFont(members.fontHandle));
    if (members.textFormat) FixPixelHeight(*members.textFormat, d_.view.LayerFont(&members));
    for (CObjShape *m : group->Members())
      PrepareShape(m);
  }
}

void Loader::Announce(const CObjShape *shape) {
  added_.emplace_back(shape->GetType(), shape->Number());
  if (shape->GetType() == kTypeGroup)
    for (const CObjShape *m : static_cast<const CGroupShape *>(shape)->Members())
      Announce(m);
}

void Loader::RegisterShape(CObjShape *shape, std::int32_t layerIndex) {
  CadBuf &buf = d_.buffer;
  const std::int32_t stored = shape->Number();
  buf.AddShape(shape, layerIndex, -1, false);
  std::vector<std::pair<std::int32_t, std::int32_t>> memberPairs;
  if (shape->GetType() == kTypeGroup)
    buf.NumberGroupMembers(static_cast<CGroupShape *>(shape), &memberPairs);
  buf.numberPairs.emplace_back(stored, shape->Number());
  buf.numberPairs.insert(buf.numberPairs.end(), memberPairs.begin(), memberPairs.end());
  // Announced once the whole file is in: a handler that deletes shapes
  // then cannot pull one from under the reader.
  Announce(shape);
  PrepareShape(shape);
  // The extent as IndexShape makes it; the index keeps out one that is not
  // finite (geometry from a hostile file can give one).
  CadRect extent;
  shape->GetExtent(extent, d_.view, true, true, true);
  shape->SetExtent(extent);
  buf.Index().Insert(shape);
}

void Loader::LoadLayerRecord(LayerRecord &record, CadLayer &layer, bool newLayer, int flags) {
  const std::int16_t ownFont = layer.fontHandle;
  ApplyLayerAttributes(record, layer, newLayer);
  if (record.fontHandle) {
    const bool keepFont = !newLayer && (flags & kKeepFont) != 0;
    layer.fontHandle = keepFont ? ownFont : std::int16_t(RemapFont(*record.fontHandle));
  }
  if (record.styleStored && (flags & kKeepStyle) == 0) {
    if (!layer.style) layer.style = std::make_unique<PackedStyle>(d_.view.defaultStyle);
    *layer.style = record.style;
  }
  if (layer.textFormat && record.textFormat)
    FixPixelHeight(*layer.textFormat, d_.view.LayerFont(&layer));
  const std::int32_t index = d_.buffer.FindLayerIndex(&layer);
  for (auto &shape : record.shapes)
    RegisterShape(shape.release(), index);
  record.shapes.clear();
}

void Loader::EnsureLoadInvariants() {
  CadBuf &buf = d_.buffer;
  if (d_.view.fonts.Count() == 0) d_.view.fonts.AddDefaultFont(d_.view.transform);
  d_.view.fonts.GetFont(0)->open = 1;
  if (d_.view.fonts.Current() < 0) d_.view.fonts.SetCurrent(0);
  if (buf.LayerCount() == 0) buf.AddBufferLayer();
  // The buffer layer is never the drawing's working layer.
  if (buf.LayerCount() == 1) buf.AddLayer("Layer 1");
  if (!buf.IsLayerIndexValid(buf.CurrentLayerIndex()) ||
      buf.CurrentLayer() != buf.GetLayer(buf.CurrentLayerIndex()))
    buf.SetCurrentLayer(1);
  if (d_.view.palette.Count() == 0) d_.view.palette.SetDefaultColors();
}

void Loader::Apply(std::int32_t layerNumber, std::int32_t destLayerNumber, std::int32_t loadType) {
  CadBuf &buf = d_.buffer;
  const bool whole = WholeDrawing(layerNumber);
  const bool fileA = !parsed_.signature.layerFile;
  const std::int32_t previousCurrent = buf.CurrentLayerIndex();
  buf.fontRemap.clear();
  d_.view.palette.ClearRemap();
  buf.numberPairs.clear();
  buf.settings.oldTextFormat = parsed_.signature.oldTextFormat ? 1 : 0;
  for (const auto &[shape, size] : parsed_.oldTextFontSizes)
    oldSizes_[shape] = size;
  for (const auto &[shape, dib] : parsed_.inlinePictures)
    inlinePictures_[shape] = dib;

  if (whole) ClearDrawing();
  ApplyFonts(whole);
  if (whole) {
    ApplyHeader();
    ApplyViewSettings();
  }
  ApplyPictures();
  if (whole) ApplyBackground();
  ApplyPalette();

  // The first layout knows no destination layer and no load type.
  const bool old = parsed_.oldLayout;
  const int flags =
      old ? 0 : ((loadType & 1) != 0 ? kKeepStyle : 0) | ((loadType & 2) != 0 ? kKeepFont : 0);
  std::int32_t loadedInto = -1;
  for (auto &record : parsed_.layers) {
    if (!record) continue;
    const std::int32_t target = old || destLayerNumber == -1 ? layerNumber : destLayerNumber;
    if (!whole && layerNumber != -1 && buf.IsLayerIndexValid(target)) {
      CadLayer &layer = *buf.GetLayer(target);
      LoadLayerRecord(*record, layer, false, flags);
      loadedInto = target;
      if (target == 0) {
        layer.action = 0;
        layer.UnglueAllShapes();
      }
    } else {
      const std::int32_t index = buf.LayerCount();
      buf.AddLayer(record->name);
      LoadLayerRecord(*record, *buf.GetLayer(index), true, 0);
    }
  }

  if (parsed_.signature.version < 15 && buf.GetLayer(0) != nullptr && !buf.GetLayer(0)->style)
    buf.GetLayer(0)->style = std::make_unique<PackedStyle>();
  if (fileA && whole)
    buf.SetCurrentLayer(std::int32_t(parsed_.header.currentLayer & 0xFFFF));
  else if (old && loadedInto >= 0)
    buf.SetCurrentLayer(loadedInto);
  else if (fileA || !buf.SetCurrentLayer(1))
    buf.SetCurrentLayer(previousCurrent);
  RestoreGlue();
  buf.numberPairs.clear();
  EnsureLoadInvariants();

  const auto added = std::move(added_);
  for (const auto &[type, number] : added)
    if (buf.onShapeNumberAdded) buf.onShapeNumberAdded(type, number);
}

// ---- files ----

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // Read straight into a buffer of the file's size; it grows only if the
  // file grows meanwhile (or is no regular file).
  std::size_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? std::size_t(st.st_size) : 0;
  bytes.resize(std::max<std::size_t>(size + 1, 1 << 16)); // + 1: the end shows without growing
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += std::size_t(n);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

bool IsRemoteName(const std::string &path) {
  const auto starts = [&](std::string_view p) {
    return path.size() >= p.size() &&
           std::equal(p.begin(), p.end(), path.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http:") || starts("ftp:");
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(std::size_t(n));
  }
  return true;
}

} // namespace

std::optional<FileSignature> LookUpSignature(std::span<const std::uint8_t> signature) {
  if (signature.size() < kSignatureSize || signature[13] != 0) return std::nullopt;
  const char kind = char(signature[12]);
  if (kind != 'A' && kind != 'B') return std::nullopt;
  for (const SignatureEntry &e : kSignatures) {
    if (std::memcmp(signature.data(), e.stem, 12) == 0)
      return FileSignature{e.version, kind == 'B', e.oldTextFormat};
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> EncodeDrawingFile(DrawingTarget d,
                                                           std::int32_t layerNumber) {
  CadBuf &buf = d.buffer;
  const bool whole = layerNumber == -1;
  if (!whole && !buf.IsLayerIndexValid(layerNumber)) return std::nullopt;
  std::vector<std::uint8_t> out = SignatureBytes(whole ? 'A' : 'B');
  DrawingArchive file(out);
  if (whole) {
    HeaderRecord h = HeaderFromDrawing(d);
    file.U16(h.layerCount);
    SerializeHeaderStart(file, h);
    WriteFontEntries(file, d.view.fonts);
    CPictShape *background = buf.backgroundPicture.get();
    std::uint8_t hasBackground = background != nullptr && background->HasPicture() ? 1 : 0;
    file.Byte(hasBackground);
    if (hasBackground == 1 && !background->Serialize(file, DrawingArchive::kNewestVersion, true))
      file.Fail();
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
    std::uint16_t one = 1;
    file.U16(one);
    WriteFontEntries(file, d.view.fonts);
    std::vector<NamedPicture> pictures;
    AddLayerPictures(buf.pictures, *buf.GetLayer(layerNumber), pictures);
    WritePictureSection(file, pictures);
    WritePalette(file, d.view.palette);
    WriteLayerRecord(file, *buf.GetLayer(layerNumber), true);
  }
  if (!file.Ok()) return std::nullopt;
  return out;
}

bool SaveFileReplacing(const std::string &path, std::span<const std::uint8_t> bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The new file gets the old one's permissions, or those of a new file.
  struct stat st {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool WriteDrawingFile(const std::string &path, DrawingTarget drawing, std::int32_t layerNumber) {
  const auto bytes = EncodeDrawingFile(drawing, layerNumber);
  return bytes && SaveFileReplacing(path, *bytes);
}

bool ReadDrawingBytes(std::span<const std::uint8_t> bytes, DrawingTarget drawing,
                      std::int32_t layerNumber, std::int32_t destLayerNumber,
                      std::int32_t loadType) {
  std::optional<ParsedFile> parsed = ParseFile(bytes, layerNumber);
  if (!parsed) return false;
  Loader(drawing, *parsed).Apply(layerNumber, destLayerNumber, loadType);
  return true;
}

bool ReadDrawingFile(const std::string &path, DrawingTarget drawing, std::int32_t layerNumber,
                     std::int32_t destLayerNumber, std::int32_t loadType) {
  std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes && IsRemoteName(path)) {
    const std::optional<FetchedFile> fetched = FetchToTempFile(path);
    if (fetched) bytes = ReadWholeFile(fetched->Path());
  }
  if (!bytes) return false;
  return ReadDrawingBytes(*bytes, drawing, layerNumber, destLayerNumber, loadType);
}

} // namespace plotra
