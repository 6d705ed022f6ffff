// Font, text format, palette, picture, glue-link, sticky-point and layer
// records of the native drawing file.
#include "plotra/document/drawing_records.h"

#include "plotra/document/palette.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"

#include <algorithm>
#include <cmath>

namespace plotra {

namespace {

// Every shape record holds at least its type code, flag byte and number.
constexpr std::size_t kMinShapeRecordBytes = 7;
// A picture entry: name count and NUL, length prefix.
constexpr std::size_t kMinPictureEntryBytes = 4 + 1 + 4;
// Two ends of a 4-byte shape number and a 2-byte point number each. Reading checks the stored
// count against this size before it makes room for the links.
constexpr std::size_t kGlueLinkBytes = 12;
// The shortest layout, 26 bytes: number, two doubles and four 16-bit values. From version 16 on a
// point takes 30, so this is a lower bound for either layout.
constexpr std::size_t kMinStickyPointBytes = 2 + 16 + 4 * 2;

// A size read from a file, cut to a sane range (a hostile file may hold any
// value, the drawing keeps only those it can compute with).
std::int32_t SaneSize(std::int32_t value, std::int32_t low, std::int32_t high) {
  return std::clamp(value, low, high);
}

} // namespace

void SerializeStyle(DrawingArchive &file, PackedStyle &style) {
  file.U32(style.word0);
  file.U32(style.word1);
}

// One routine for both directions, so the order of fields cannot differ between reading and
// writing. The steps under !IsWriting() bring what was read into range and leave a font being
// written untouched.
void SerializeFont(DrawingArchive &file, CLogFont &font) {
  platform::gdi::LogFont &lf = font.logfont;
  file.I32(lf.height);
  if (!file.IsWriting()) {
    // Cut to range first, then made negative when positive: a stored 40 becomes -40, so a height
    // that was read is never above zero.
    lf.height = SaneSize(lf.height, -kMaxTextPixelHeight, kMaxTextPixelHeight);
    if (lf.height > 0) lf.height = -lf.height;
  }
  file.I32(lf.width);
  if (!file.IsWriting()) lf.width = SaneSize(lf.width, -kMaxTextPixelHeight, kMaxTextPixelHeight);
  file.I32(lf.escapement);
  file.I32(lf.orientation);
  file.I32(lf.weight);
  file.Byte(lf.italic);
  file.Byte(lf.underline);
  file.Byte(lf.strikeOut);
  file.Byte(lf.charSet);
  file.Byte(lf.outPrecision);
  file.Byte(lf.clipPrecision);
  file.Byte(lf.quality);
  file.Byte(lf.pitchAndFamily);
  // The face name passes through a string in both directions; only a read puts it back into the
  // font.
  std::string face(lf.FaceName());
  file.FaceName(face);
  if (!file.IsWriting()) {
    lf.SetFaceName(face);
    // Values of older layouts that nothing uses any more.
    if (file.Version() == 1)
      file.Skip(8);
    else if (file.Version() < 15)
      file.Skip(4);
  }
  // For versions below 15 these four follow the skipped bytes, so the skip has to come first or
  // every later field would be read from the wrong place.
  file.Real(font.size);
  file.Real(font.averageCharWidth);
  file.I32(font.averageWidth);
  file.I32(font.cellHeight);
  if (!file.IsWriting()) {
    // An infinity or NaN would spread through whatever is computed from it, so it is replaced by
    // 0.
    if (!std::isfinite(font.size)) font.size = 0;
    if (!std::isfinite(font.averageCharWidth)) font.averageCharWidth = 0;
    // Design units of a face's metrics: 16 bits in a font file.
    font.averageWidth = SaneSize(font.averageWidth, 0, 0xFFFF);
    font.cellHeight = SaneSize(font.cellHeight, 0, 0xFFFF);
  }
}

void SerializeTextFormat(DrawingArchive &file, TextFormat &format) {
  file.I16(format.alignment);
  file.I16(format.justification);
  file.I16(format.orientation);
  file.I16(format.scale);
  file.I32(format.pixelHeight);
  if (!file.IsWriting())
    format.pixelHeight = SaneSize(format.pixelHeight, -kMaxTextPixelHeight, kMaxTextPixelHeight);
}

// Writing never uses the packed layout. On reading, the archive's own flag can ask for it even at
// version 20 or later.
bool UsesOldTextFormat(const DrawingArchive &file) {
  return !file.IsWriting() && (file.Version() < 20 || file.oldTextFormat);
}

namespace {

// A layer holds its format on the heap, a text in place; `make` gives the
// holder a format to read into.
template <typename Holder, typename Make>
void SerializeFormatBlock(DrawingArchive &file, Holder &format, Make make) {
  // A 16-bit flag goes ahead of the format. On reading, any value but 1 counts as no format: the
  // holder is emptied and nothing more is taken from the file.
  std::uint16_t has = format ? 1 : 0;
  file.U16(has);
  if (has != 1) {
    if (!file.IsWriting()) format.reset();
    return;
  }
  // Happens only on reading, since a writer gets here only with a format present. A format already
  // held is read over in place.
  if (!format) make(format);
  if (UsesOldTextFormat(file)) {
    std::uint32_t packed = 0;
    file.U32(packed);
    format->SetFromOldFormat(packed);
  } else {
    SerializeTextFormat(file, *format);
  }
}

} // namespace

void SerializeTextFormatBlock(DrawingArchive &file, std::unique_ptr<TextFormat> &format) {
  SerializeFormatBlock(file, format,
                       [](std::unique_ptr<TextFormat> &f) { f = std::make_unique<TextFormat>(); });
}

void SerializeTextFormatBlock(DrawingArchive &file, std::optional<TextFormat> &format) {
  SerializeFormatBlock(file, format, [](std::optional<TextFormat> &f) { f.emplace(); });
}

void WritePalette(DrawingArchive &file, const Palette &palette) {
  auto count = std::uint32_t(palette.Count());
  file.U32(count);
  for (platform::gdi::ColorRef c : palette.Colors())
    file.U32(c);
}

// The count is checked against 4 bytes a colour before the list is sized, so a damaged count does
// not claim a huge block of memory. The list is then empty.
std::vector<platform::gdi::ColorRef> ReadPalette(DrawingArchive &file) {
  std::uint32_t count = 0;
  file.U32(count);
  std::vector<platform::gdi::ColorRef> colors;
  if (!file.CountFits(count, 4)) return colors;
  colors.resize(count);
  for (auto &c : colors)
    file.U32(c);
  return colors;
}

void WritePicture(DrawingArchive &file, const Dib &dib) {
  // A picture read with the old core header is written with an info header.
  const DibPtr converted = dib.HasInfoHeader() ? nullptr : WithInfoHeader(dib);
  // When no converted picture came back, the picture as given is tried instead.
  const auto image = DibToBmpFileImage(converted ? *converted : dib);
  if (!image) {
    file.Fail(); // a picture this format cannot hold would be lost
    return;
  }
  auto length = std::uint32_t(image->size());
  file.U32(length);
  file.Write(*image);
}

// The length prefix bounds the picture's bytes. Both a short file and bytes that do not decode
// give null with the file marked as failed.
DibPtr ReadPicture(DrawingArchive &file) {
  std::uint32_t length = 0;
  file.U32(length);
  const auto bytes = file.Take(length);
  if (!file.Ok()) return nullptr;
  DibPtr dib = ReadBmpFileImage(bytes);
  if (!dib) file.Fail();
  return dib;
}

// An entry without a picture fails the whole write, because the reader expects picture bytes after
// every name.
void WritePictureSection(DrawingArchive &file, const std::vector<NamedPicture> &pictures) {
  auto count = std::uint32_t(pictures.size());
  file.U32(count);
  for (const NamedPicture &p : pictures) {
    std::string name = p.name;
    file.Text(name);
    if (p.dib)
      WritePicture(file, *p.dib);
    else
      file.Fail();
  }
}

// The loop ends at the first failure, but the entry being read is still added, perhaps with a null
// picture. The result therefore counts only while the file is still Ok().
std::vector<NamedPicture> ReadPictureSection(DrawingArchive &file) {
  std::uint32_t count = 0;
  file.U32(count);
  std::vector<NamedPicture> pictures;
  if (!file.CountFits(count, kMinPictureEntryBytes)) return pictures;
  for (std::uint32_t i = 0; i < count && file.Ok(); ++i) {
    NamedPicture p;
    file.Text(p.name);
    p.dib = ReadPicture(file);
    pictures.push_back(std::move(p));
  }
  return pictures;
}

void WriteGlueLinks(DrawingArchive &file, const std::vector<GlueLink> &links) {
  auto count = std::uint32_t(links.size());
  file.U32(count);
  // Taken by copy: the archive's calls serve reading as well and need a variable they could
  // change, which the const list does not offer.
  for (GlueLink link : links) {
    file.I32(link.shape);
    file.U16(link.point);
    file.I32(link.partnerShape);
    file.U16(link.partnerPoint);
  }
}

std::vector<GlueLink> ReadGlueLinks(DrawingArchive &file) {
  std::uint32_t count = 0;
  file.U32(count);
  std::vector<GlueLink> links;
  if (!file.CountFits(count, kGlueLinkBytes)) return links;
  links.resize(count);
  for (GlueLink &link : links) {
    file.I32(link.shape);
    file.U16(link.point);
    file.I32(link.partnerShape);
    file.U16(link.partnerPoint);
  }
  return links;
}

namespace {

// The values lie in the file from index 2 down to 0. Files before version 16 lack a0 and b0, which
// then keep what the record held before; writing always includes them.
void SerializeStickyPoint(DrawingArchive &file, StickyPointRecord &p) {
  file.U16(p.number);
  file.Double(p.x);
  file.Double(p.y);
  const bool hasThird = file.IsWriting() || file.Version() >= 16;
  file.I16(p.a2);
  file.I16(p.a1);
  if (hasThird) file.I16(p.a0);
  file.I16(p.b2);
  file.I16(p.b1);
  if (hasThird) file.I16(p.b0);
}

void SerializeStickyList(DrawingArchive &file, std::vector<StickyPointRecord> &points) {
  auto count = std::uint16_t(points.size());
  file.U16(count);
  if (!file.IsWriting()) {
    if (!file.CountFits(count, kMinStickyPointBytes)) return;
    // Starts from fresh records, so nothing of an earlier list remains, not even in the fields an
    // older file leaves out.
    points.assign(count, StickyPointRecord{});
  }
  for (StickyPointRecord &p : points)
    SerializeStickyPoint(file, p);
}

} // namespace

void SerializeStickyTable(DrawingArchive &file, StickyTableRecord &table) {
  SerializeStickyList(file, table.male);
  SerializeStickyList(file, table.female);
}

// ---- layer records ----

std::optional<std::pair<std::int16_t, std::int16_t>> LineHeadsFromOldCode(std::uint16_t code) {
  // The first value is for the line's start and the second for its end, so code 1 puts head 2 at
  // the start. An unknown code gives no pair, and ApplyLayerAttributes then leaves the layer's
  // heads alone.
  switch (code) {
  case 0:
    return std::pair<std::int16_t, std::int16_t>{0, 0};
  case 1:
    return std::pair<std::int16_t, std::int16_t>{2, 0};
  case 2:
    return std::pair<std::int16_t, std::int16_t>{0, 2};
  default:
    return std::nullopt;
  }
}

// Writes the newest layout only. The order must stay in step with what ReadLayerRecord takes for
// that version.
void WriteLayerRecord(DrawingArchive &file, CadLayer &layer, bool topLevel) {
  file.Text(layer.name);
  file.Text(layer.secondText);
  std::uint16_t action = layer.action;
  file.U16(action);
  file.Byte(layer.flowAction);
  file.I16(layer.lineHeadStart);
  file.I16(layer.lineHeadEnd);
  // Codes 0 to 20 make 21 values, the number ReadLayerRecord expects from version 12 on.
  for (int code = 0; code <= 20; ++code) {
    auto value = std::uint32_t(layer.searchMethods.GetField(code));
    file.U32(value);
  }
  if (topLevel) {
    std::uint16_t hasStyle = layer.style ? 1 : 0;
    file.U16(hasStyle);
    if (layer.style) SerializeStyle(file, *layer.style);
  }
  // The count stands before the font handle and text format, not directly before the shapes; the
  // reader relies on this order.
  auto count = std::uint32_t(layer.Count());
  file.U32(count);
  file.I16(layer.fontHandle);
  SerializeTextFormatBlock(file, layer.textFormat);
  for (CObjShape *shape : layer.Shapes())
    if (!shape->Serialize(file, DrawingArchive::kNewestVersion, true)) file.Fail();
}

// Reads into a record of its own, so a failed read leaves no layer half changed. Optional fields
// stay empty where the file's version does not store them, which ApplyLayerAttributes takes as
// "keep the layer's value".
std::unique_ptr<LayerRecord> ReadLayerRecord(DrawingArchive &file, bool topLevel) {
  auto record = std::make_unique<LayerRecord>();
  const int version = file.Version();
  file.Text(record->name);
  if (version > 15) {
    file.Text(record->secondText.emplace());
  } else {
    file.U16(record->oldLineHeads.emplace());
  }
  if (version > 6) {
    std::uint16_t action = 0;
    file.U16(action);
    // In versions 7 to 10, an action of 7 also gains the bit of value 8; other values are kept as
    // stored.
    if (version < 11 && action == 7) action = 15;
    record->action = action;
  }
  if (version > 14) file.Byte(record->flowAction.emplace());
  if (version > 15) {
    auto &heads = record->lineHeads.emplace();
    file.I16(heads.first);
    file.I16(heads.second);
  }
  record->searchMethods.resize(version < 12 ? 17 : 21);
  for (std::uint32_t &value : record->searchMethods)
    file.U32(value);
  if (topLevel) {
    // Before version 15 there is no flag and the style is always present, hence the starting value
    // of 1.
    std::uint16_t hasStyle = 1;
    if (version >= 15) file.U16(hasStyle);
    if (hasStyle == 1) {
      SerializeStyle(file, record->style);
      record->styleStored = true;
    }
  }
  std::uint32_t count = 0;
  file.U32(count);
  if (version > 14) {
    file.I16(record->fontHandle.emplace());
    SerializeTextFormatBlock(file, record->textFormat);
  }
  // Needs at least 7 bytes per claimed shape: a count of 1000 must have 7000 bytes to back it
  // before room is reserved.
  if (!file.CountFits(count, kMinShapeRecordBytes)) return nullptr;
  record->shapes.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t code = 0;
    file.U16(code);
    std::unique_ptr<CObjShape> shape = MakeShapeForType(code);
    // A shape of an unknown kind cannot be skipped: its length is unknown.
    if (!shape) file.Fail();
    // Stops both for a code that could not be read and for an unknown kind, so the shape is not
    // null below.
    if (!file.Ok()) return nullptr;
    const bool read = shape->Serialize(file, version, false);
    // Reading may settle the shape's type, but it must stay within the class the object was made
    // for.
    if (!read || !file.Ok() || !SameShapeClass(shape->GetType(), code)) {
      file.Fail();
      return nullptr;
    }
    record->shapes.push_back(std::move(shape));
  }
  // Also catches a failure in the fields before the shapes when the count is zero and the loop
  // never ran.
  return file.Ok() ? std::move(record) : nullptr;
}

// Copies attributes only; the record's style and shapes are left to the caller.
void ApplyLayerAttributes(const LayerRecord &record, CadLayer &layer, bool newLayer) {
  layer.name = record.name;
  if (record.secondText) layer.secondText = *record.secondText;
  if (record.oldLineHeads) {
    if (const auto heads = LineHeadsFromOldCode(*record.oldLineHeads)) {
      layer.lineHeadStart = heads->first;
      layer.lineHeadEnd = heads->second;
    }
  }
  // A value above 15 is ignored and the layer keeps its action, so the narrowing to 8 bits loses
  // nothing.
  if (record.action && *record.action <= 15) {
    layer.action = std::uint8_t(*record.action);
    // A layer that is not shown has its shapes unglued at once.
    if ((layer.action & kActionShow) == 0) layer.UnglueAllShapes();
  }
  if (record.flowAction) layer.flowAction = *record.flowAction;
  if (record.lineHeads) {
    layer.lineHeadStart = record.lineHeads->first;
    layer.lineHeadEnd = record.lineHeads->second;
  }
  // An existing layer keeps its own search methods. Only the low two bits are used, so a stored 6
  // becomes 2; a file before version 12 sets codes 0 to 16 and leaves the rest.
  if (newLayer) {
    for (std::size_t code = 0; code < record.searchMethods.size(); ++code)
      layer.searchMethods.SetField(int(code), int(record.searchMethods[code] & 3));
  }
  if (record.fontHandle) layer.fontHandle = *record.fontHandle;
  // The layer gets its own copy, so the record can be dropped or applied again.
  if (record.textFormat) layer.textFormat = std::make_unique<TextFormat>(*record.textFormat);
}

} // namespace plotra
