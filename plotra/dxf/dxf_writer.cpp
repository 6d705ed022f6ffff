/*
 * Turns a drawing into the text of an ASCII DXF file, kept as a string or sent straight to a
 * replacement file. Both ways run one Writer, which prints the header, the tables, the blocks, the
 * entities and the end marker in that order. Shapes are first converted to DxfEntity values, and
 * these are printed line by line through DxfPrinter into the one DxfText buffer. The blocks and
 * the entities sections walk the layers separately and number the groups on their own, so both
 * walks must meet the groups in the same order for an INSERT to name its BLOCK. A refused write
 * leaves the printing as an exception and ends in SaveDxfFile as false.
 */
#include "plotra/dxf/dxf_writer.h"

#include "platform/io/whole_file.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/font_table.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace plotra {

namespace {

// ---- line forms ----

// A write to the file failed: the printing stops there.
struct DxfWriteFailed {};

// The file's text, printed in place: one buffer that every line form writes
// into directly. Kept whole, it grows by doubling and is handed over as the
// string it is; written to a file, each full buffer goes to the file while
// the rest is still being printed, so the disk works while the text is made.
class DxfText {
public:
  explicit DxfText(std::size_t expected, platform::io::FileReplacement *file = nullptr)
      : file_(file) {
    // Resized, not merely reserved: Room hands out pointers into the string's own characters, and
    // whatever lies past size_ is filler until it is committed.
    bytes_.resize(expected);
  }

  // At least `n` bytes to write at the end; Commit takes what was written.
  // Throws DxfWriteFailed once the file refused a piece.
  char *Room(std::size_t n) {
    // The pointer holds only until the next call, which may flush or move the buffer. Commit has
    // to come first, or the next caller is given the same place and overwrites the text.
    if (bytes_.size() - size_ < n) MakeRoom(n);
    return bytes_.data() + size_;
  }
  // `end` must point into the room last handed out. Committing less than was asked for is normal:
  // the spare bytes are simply used again.
  void Commit(const char *end) { size_ = std::size_t(end - bytes_.data()); }
  // The text printed, which leaves this one empty.
  std::string Take() {
    // Drops the filler behind the printed text, which would otherwise become part of the string.
    bytes_.resize(size_);
    size_ = 0;
    return std::move(bytes_);
  }

  // Hands what the buffer holds to the file; false once a write failed.
  bool WriteOut() {
    // Needs a file. MakeRoom checks for one, and SaveDxfFile, which calls this for the last piece,
    // always gives one.
    const bool written =
        file_->Write(std::span(reinterpret_cast<const std::uint8_t *>(bytes_.data()), size_));
    size_ = 0;
    return written;
  }

private:
  void MakeRoom(std::size_t n) {
    // With a file, flushing usually makes all the room needed: if 3 bytes of a 4 MiB buffer are
    // left and 402 are asked for, the buffer goes out, size_ becomes 0 and the next test returns.
    // Only a single request larger than the whole buffer still makes it grow.
    if (file_ != nullptr && size_ > 0 && !WriteOut()) throw DxfWriteFailed{};
    if (bytes_.size() - size_ >= n) return;
    // The larger of the two sizes, so that one huge text fits at once: 8192 full bytes and a
    // request for 10 give 16384, a request for 20000 gives 28192.
    bytes_.resize(std::max(bytes_.size() * 2, size_ + n));
  }

  std::string bytes_; // printed up to size_
  std::size_t size_ = 0;
  // Borrowed, and must outlive the printing; null when the text is kept whole.
  platform::io::FileReplacement *file_;
};

char *EndLine(char *p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// The code lines of the codes a DXF file uses (0 to 1071), both forms:
// right-aligned in three columns and as plain digits, each with its line
// end.
struct CodeLine {
  // The longest line takes six bytes, four digits and CR LF. Eight let DxfPrinter::Code copy a
  // fixed size whatever the length.
  char text[8];
  unsigned char length;
};

struct CodeLines {
  static constexpr int kCount = 1072;
  CodeLine aligned[kCount], plain[kCount];
  CodeLines() {
    for (int code = 0; code < kCount; ++code) {
      char digits[8];
      const int n = int(WriteDecimal(digits, std::uint64_t(code)) - digits);
      CodeLine &a = aligned[code];
      // Code 8 gets two blanks and a length of 5 with its line end, code 1071 gets none and a
      // length of 6. The plain form of code 8 has a length of 3.
      const int pad = n < 3 ? 3 - n : 0;
      std::memset(a.text, ' ', std::size_t(pad));
      std::memcpy(a.text + pad, digits, std::size_t(n));
      a.length = static_cast<unsigned char>(EndLine(a.text + pad + n) - a.text);
      CodeLine &b = plain[code];
      std::memcpy(b.text, digits, std::size_t(n));
      b.length = static_cast<unsigned char>(EndLine(b.text + n) - b.text);
    }
  }
};

// Built at the first call and then shared by every printer, which only reads it.
const CodeLines &Codes() {
  static const CodeLines lines;
  return lines;
}

class DxfPrinter {
public:
  explicit DxfPrinter(DxfText &out) : out_(out), codes_(Codes()) {}

  // A group code right-aligned in three characters ("%3d").
  void G(int code) { Code(code, codes_.aligned, 3); }
  // A group code as plain digits.
  void L(int code) { Code(code, codes_.plain, 0); }
  // A real with six decimals ("%.6f").
  void R(double v) {
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters. The two bytes added to the room are for the line end.
    constexpr std::size_t kLongest = 400; // what "%.6f" may need
    char *p = out_.Room(kLongest + 2);
    out_.Commit(EndLine(p + FormatFixedSix(v, p, kLongest)));
  }
  // An integer right-aligned in `width` characters (0: plain digits).
  void Int(long v, int width) {
    char digits[24];
    char *end = digits;
    if (v < 0) *end++ = '-';
    // The magnitude is taken in unsigned arithmetic because the smallest long has no positive
    // counterpart, and negating it as a long would overflow.
    end = WriteDecimal(end,
                       v < 0 ? 0 - static_cast<unsigned long>(v) : static_cast<unsigned long>(v));
    const int length = int(end - digits);
    // A number wider than `width` is printed whole, never cut: -5 in four columns becomes two
    // blanks and "-5", 12345 stays as it is.
    const int pad = width > length ? width - length : 0;
    char *p = out_.Room(std::size_t(pad + length + 2));
    std::memset(p, ' ', std::size_t(pad));
    std::memcpy(p + pad, digits, std::size_t(length));
    out_.Commit(EndLine(p + pad + length));
  }
  void I(long v) { Int(v, 0); }
  void S(std::string_view text) {
    // The text goes out as it stands, so a line break inside it would start a new line and shift
    // every code and value after it. Texts from the drawing pass through FileName or FirstLine
    // before they get here. An empty text still gives its line end, which keeps the pairs of lines
    // intact.
    char *p = out_.Room(text.size() + 2);
    std::memcpy(p, text.data(), text.size());
    out_.Commit(EndLine(p + text.size()));
  }
  // WriteDxfGroup: G(code) then the text.
  void Group(int code, std::string_view text) {
    G(code);
    S(text);
  }

private:
  void Code(int code, const CodeLine *lines, int width) {
    // A code outside the table is formatted on the spot, with the same width as the table's form.
    if (code < 0 || code >= CodeLines::kCount) return Int(code, width);
    // All eight bytes are copied, so eight must be free even for a short line; only the line's own
    // length is committed, and the next write covers the rest.
    char *p = out_.Room(sizeof(CodeLine::text));
    std::memcpy(p, lines[code].text, sizeof(CodeLine::text));
    out_.Commit(p + lines[code].length);
  }

  DxfText &out_;
  const CodeLines &codes_;
};

// ---- texts ----

std::string ToFile(const std::string &utf8) {
  return DrawingArchive::ToFileCodePage(utf8);
}

// A name in the file: line breaks and other control characters, which
// would end the value early, become "_".
std::string FileName(const std::string &utf8) {
  // The replacement works on the converted bytes, those that really reach the file. The cast
  // matters where char is signed: a byte such as 0xE9 would be negative there and be taken for a
  // control character.
  std::string name = ToFile(utf8);
  for (char &c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  return name;
}

// A layer's name as written: blanks as "_"; a layer without a name is
// named after its index.
std::string LayerFileName(const CadLayer &layer, std::int32_t index) {
  // The layer table, the blocks and the entities all call this with the layer's own index, so they
  // agree on the name even where it is made up, as "Layer_3" for an unnamed layer 3. The result is
  // never empty.
  std::string name = FileName(layer.name);
  if (name.empty()) name = "Layer_" + std::to_string(index);
  for (char &c : name)
    if (c == ' ') c = '_';
  return name;
}

// The first run of characters without a line break.
std::string FirstLine(const std::string &text) {
  // Leading breaks are skipped, so "\r\nA\nB" gives "A"; a text of nothing but breaks gives an
  // empty string, which SetText refuses.
  const std::size_t start = text.find_first_not_of("\r\n");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Each name returned here has its row in WriteLineTypeTable. A new pen style needs both, or
// entities would refer to a line type the file does not define.
const char *LineTypeName(int penStyle) {
  switch (penStyle) {
  case 1:
    return "DASHED";
  case 2:
    return "DOTTED";
  case 3:
    return "DASHDOT";
  case 4:
    return "DASHDOTDOT";
  default:
    return "CONTINUOUS";
  }
}

// The colour a style's pen shows (system colours resolved).
std::int16_t AciOfPen(const Palette &palette, const PackedStyle &style) {
  // A pen colour beyond the palette's end falls back to colour value 0 instead of being looked up.
  const platform::gdi::ColorRef colour =
      style.PenColor() < palette.Count() ? palette.GetColor(style.PenColor()) : 0;
  return NearestAciIndex(colour);
}

bool Finite(const CadPoint &p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

DxfEntity Vertex(const CadPoint &p) {
  DxfEntity v;
  v.code = kDxfVertex;
  auto data = std::make_unique<DxfVertexData>();
  data->point = {p.x, p.y, 0};
  v.geometry = std::move(data);
  return v;
}

// Bit 1 of `flags` closes the polyline, so the first point need not be repeated at the end.
void SetPolyline(DxfEntity &e, std::int16_t flags, const std::vector<CadPoint> &points) {
  e.code = kDxfPolyline;
  auto data = std::make_unique<DxfPolylineData>();
  data->verticesFollow = 1;
  data->flags = flags;
  for (const CadPoint &p : points)
    data->vertices.push_back(Vertex(p));
  e.geometry = std::move(data);
}

bool SetArc(DxfEntity &e, const CArcShape &arc) {
  // Checked before anything is set, so `e` keeps its state when the arc is refused. Only the x
  // radius is used: a DXF ARC is circular.
  if (!Finite(arc.centre) || !std::isfinite(arc.radii.x) || !std::isfinite(arc.start) ||
      !std::isfinite(arc.end))
    return false;
  e.code = kDxfArc;
  auto data = std::make_unique<DxfArcData>();
  data->centre = {arc.centre.x, arc.centre.y, 0};
  data->radius = arc.radii.x;
  // The arc's own angles in degrees (not the host's reading of them, which
  // snaps to whole degrees on the axes).
  data->startAngle = arc.start * DegreesPerRadian;
  data->endAngle = arc.end * DegreesPerRadian;
  e.geometry = std::move(data);
  return true;
}

bool SetText(DxfEntity &e, CTextShape &shape, ShapeView &view, DxfConverter &converter) {
  std::string text = FirstLine(shape.text);
  if (text.empty() || !Finite(shape.anchor)) return false;
  e.code = kDxfText;
  auto data = std::make_unique<DxfTextData>();
  data->text = ToFile(text);
  const TextFormat format = view.ShapeTextFormat(shape);
  // The orientation counts tenths of a degree while the file takes degrees: 900 becomes 90.
  data->rotation = format.orientation / 10.0;
  data->widthFactor = 1; // also for texts of a fixed height
  // In the file 0 stands for the baseline, 1 for the bottom, 2 for the middle and 3 for the top.
  // The drawing numbers them otherwise, and any value but 1, 2 and 3 means the top.
  switch (format.alignment) {
  case 1:
    data->verticalAlignment = 2;
    break;
  case 2:
    data->verticalAlignment = 0;
    break;
  case 3:
    data->verticalAlignment = 1;
    break;
  default:
    data->verticalAlignment = 3;
    break;
  }
  data->justification = format.justification == 1 || format.justification == 2
                            ? format.justification
                            : std::int16_t(0);
  const CLogFont fallback;
  // Three steps, so that `font` is never null below: the shape's font, the table's first font,
  // then a default one.
  const CLogFont *font = view.fonts.GetFont(view.ShapeFont(shape));
  if (font == nullptr) font = view.fonts.GetFont(0);
  if (font == nullptr) font = &fallback;
  const std::string face(font->GetFaceName());
  const double ratio = converter.FontDescentRatio(face);
  // The font's size covers the descent too, the DXF height does not: with a ratio of 0.25 a size
  // of 10 gives a height of 8.
  data->height = font->size / (1 + ratio);
  const CadPoint at = shape.GetPoint(0, &view);
  // DXF readers place a left-justified baseline text by its insertion point and any other by its
  // alignment point. WriteText prints the alignment point under the same condition, so the two
  // tests have to change together.
  if (data->justification == 0 && data->verticalAlignment == 0) {
    data->insertion = {at.x, at.y, 0};
  } else {
    data->alignment = {at.x, at.y, 0};
  }
  // Made from the face name just as WriteStyleTable makes its record names, so the text finds its
  // style by name.
  data->style = FileName(face);
  e.geometry = std::move(data);
  return true;
}

// ---- entity printers ----

void WriteEntityCommon(DxfPrinter &p, const DxfEntity &e) {
  const DxfPlacementData &placement = e.Placement();
  const double *extrusion = placement.extrusion;
  // Printed right after the entity's type and before its geometry. The layer is written for every
  // entity, the other properties only where they differ from empty or zero.
  p.Group(8, e.layer);
  if (!e.handle.empty()) p.Group(5, e.handle);
  if (!e.lineType.empty()) p.Group(6, e.lineType);
  if (placement.elevation != 0) {
    p.G(38);
    p.R(placement.elevation);
  }
  if (placement.thickness != 0) {
    p.G(39);
    p.R(placement.thickness);
  }
  if (e.colour != 0) {
    p.G(62);
    p.Int(e.colour, 4);
  }
  if (e.paperSpace != 0) {
    p.G(67);
    p.Int(e.paperSpace, 2);
  }
  // An extrusion of three near-zero numbers counts as none given. The bound of 1e-7, used for
  // other optional values too, lies below what six decimals show: such a number would print as
  // 0.000000.
  if (e.code != kDxfVertex && e.code != kDxfInsert &&
      (std::fabs(extrusion[0]) > 1e-7 || std::fabs(extrusion[1]) > 1e-7 ||
       std::fabs(extrusion[2]) > 1e-7)) {
    p.G(210);
    p.R(extrusion[0]);
    p.G(220);
    p.R(extrusion[1]);
    p.G(230);
    p.R(extrusion[2]);
  }
}

void WritePoint(DxfPrinter &p, int base, const DxfPoint3 &pt) {
  // The coordinates of a point lie ten codes apart: base 10 gives 10, 20 and 30, base 11 gives 11,
  // 21 and 31.
  p.G(base);
  p.R(pt.x);
  p.G(base + 10);
  p.R(pt.y);
  p.G(base + 20);
  p.R(pt.z);
}

void WriteReal(DxfPrinter &p, int code, double v) {
  p.G(code);
  p.R(v);
}

// Declared ahead because WritePolyline prints its vertices through WriteEntity, which in turn
// calls WritePolyline.
void WriteEntity(DxfPrinter &p, const DxfEntity &e);

void WriteVertex(DxfPrinter &p, const DxfEntity &e) {
  const auto &d = e.Data<DxfVertexData>();
  WritePoint(p, 10, d.point);
  if (d.flags != 0) {
    p.G(70);
    p.Int(d.flags, 3);
  }
  WriteReal(p, 40, d.startWidth);
  WriteReal(p, 41, d.endWidth);
  if (std::fabs(d.bulge) > 1e-7) WriteReal(p, 42, d.bulge);
  if (std::fabs(d.tangent) > 1e-7) WriteReal(p, 50, d.tangent);
  // An index keeps its own code when others are left out: 5, 0, 7, 0 gives groups 71 and 73 only.
  for (int i = 0; i < 4; ++i) {
    if (d.meshIndices[i] == 0) continue;
    p.G(71 + i);
    p.Int(d.meshIndices[i], 3);
  }
}

void WritePolyline(DxfPrinter &p, const DxfEntity &e) {
  const auto &d = e.Data<DxfPolylineData>();
  p.G(66);
  p.Int(d.verticesFollow, 2);
  // Only the height of a polyline's point has a meaning; x and y are written as zero.
  if (std::fabs(d.elevation.z) > 1e-7) WritePoint(p, 10, {0, 0, d.elevation.z});
  if (d.flags != 0) {
    p.G(70);
    p.Int(d.flags, 3);
  }
  WriteReal(p, 40, d.startWidth);
  WriteReal(p, 41, d.endWidth);
  // The order in this array sets the codes 71 to 75, so it must not be rearranged.
  const std::int16_t counts[5] = {d.meshM, d.meshN, d.smoothDensityM, d.smoothDensityN,
                                  d.smoothType};
  for (int i = 0; i < 5; ++i) {
    if (counts[i] == 0) continue;
    p.G(71 + i);
    p.Int(counts[i], 3);
  }
  for (const DxfEntity &v : d.vertices)
    WriteEntity(p, v);
  // Ends the list of vertices, and is needed even when the list is empty, since group 66 has
  // announced one.
  p.Group(0, "SEQEND");
}

void WriteText(DxfPrinter &p, const DxfTextData &d) {
  WritePoint(p, 10, d.insertion);
  WriteReal(p, 40, d.height);
  p.Group(1, d.text);
  if (std::fabs(d.rotation) > 1e-7) WriteReal(p, 50, d.rotation);
  if (std::fabs(d.widthFactor - 1) > 2e-7) WriteReal(p, 41, d.widthFactor);
  if (std::fabs(d.obliqueAngle) > 1e-7) WriteReal(p, 51, d.obliqueAngle);
  // Group 7 is always written; a text without a style gets the name "STANDARD".
  p.Group(7, d.style.empty() ? std::string_view("STANDARD") : std::string_view(d.style));
  if (d.justification != 0) {
    p.G(72);
    p.I(d.justification);
  }
  if (d.verticalAlignment != 0) {
    p.G(73);
    p.I(d.verticalAlignment);
  }
  if (d.justification != 0 || d.verticalAlignment != 0) WritePoint(p, 11, d.alignment);
  if (d.generationFlags != 0) {
    p.G(71);
    p.I(d.generationFlags);
  }
}

void WriteInsert(DxfPrinter &p, const DxfInsertData &d) {
  p.Group(2, d.blockName);
  WritePoint(p, 10, d.insertion);
  // The scales are always written, unlike the spacings and counts, which are left out when zero.
  WriteReal(p, 41, d.scaleX);
  WriteReal(p, 42, d.scaleY);
  WriteReal(p, 43, d.scaleZ);
  if (std::fabs(d.rotation) > 1e-7) WriteReal(p, 50, d.rotation);
  if (std::fabs(d.columnSpacing) > 1e-7) WriteReal(p, 44, d.columnSpacing);
  if (std::fabs(d.rowSpacing) > 1e-7) WriteReal(p, 45, d.rowSpacing);
  if (d.rowCount != 0) {
    p.G(71);
    p.I(d.rowCount);
  }
  if (d.columnCount != 0) {
    p.G(70);
    p.I(d.columnCount);
  }
}

const char *EntityName(int code) {
  switch (code) {
  case kDxfPoint:
    return "POINT";
  case kDxfLine:
    return "LINE";
  case kDxfCircle:
    return "CIRCLE";
  case kDxfArc:
    return "ARC";
  case kDxfText:
    return "TEXT";
  case kDxfPolyline:
    return "POLYLINE";
  case kDxfVertex:
    return "VERTEX";
  case kDxfInsert:
    return "INSERT";
  default:
    return "";
  }
}

void WriteEntity(DxfPrinter &p, const DxfEntity &e) {
  // Only the column of the zero differs between the two forms. Readers skip the blanks before a
  // code, so both mean the same.
  if (e.code == kDxfInsert) {
    p.G(0);
  } else {
    p.L(0);
  }
  p.S(EntityName(e.code));
  WriteEntityCommon(p, e);
  switch (e.code) {
  case kDxfPoint: {
    const auto &d = e.Data<DxfPointData>();
    WritePoint(p, 10, d.point);
    if (std::fabs(d.angle) > 1e-7) WriteReal(p, 50, d.angle);
    break;
  }
  case kDxfLine: {
    const auto &d = e.Data<DxfLineData>();
    WritePoint(p, 10, d.start);
    WritePoint(p, 11, d.end);
    break;
  }
  case kDxfCircle: {
    const auto &d = e.Data<DxfCircleData>();
    WritePoint(p, 10, d.centre);
    WriteReal(p, 40, d.radius);
    break;
  }
  case kDxfArc: {
    const auto &d = e.Data<DxfArcData>();
    WritePoint(p, 10, d.centre);
    WriteReal(p, 40, d.radius);
    WriteReal(p, 50, d.startAngle);
    WriteReal(p, 51, d.endAngle);
    break;
  }
  case kDxfText:
    WriteText(p, e.Data<DxfTextData>());
    break;
  case kDxfPolyline:
    WritePolyline(p, e);
    break;
  case kDxfVertex:
    WriteVertex(p, e);
    break;
  case kDxfInsert:
    WriteInsert(p, e.Data<DxfInsertData>());
    break;
  default:
    break;
  }
}

// ---- sections ----

void WriteDxfTableHeader(DxfPrinter &p, std::string_view table, std::size_t count) {
  // The caller has to close the table with ENDTAB after its records.
  p.Group(0, "TABLE");
  p.Group(2, table);
  p.Group(70, std::to_string(count));
}

void WriteStyleTable(DxfPrinter &p, const FontTable &fonts) {
  WriteDxfTableHeader(p, "STYLE", std::size_t(fonts.Count()));
  for (std::int32_t h = 0; h < fonts.Count(); ++h) {
    DxfStyleRecord r;
    // The face name serves both as the name that texts refer to and as the font file.
    r.name = r.fontFile = FileName(std::string(fonts.GetFont(h)->GetFaceName()));
    p.L(0);
    p.S("STYLE");
    p.L(2);
    p.S(r.name);
    p.L(70);
    p.Int(r.flags, 3);
    p.L(40);
    p.R(r.fixedHeight);
    p.L(41);
    p.R(r.widthFactor);
    p.L(50);
    p.R(r.obliqueAngle);
    p.L(71);
    p.Int(r.generationFlags, 3);
    p.L(42);
    p.R(r.lastHeight);
    p.L(3);
    p.S(r.fontFile);
    if (!r.bigFontFile.empty()) {
      p.L(4);
      p.S(r.bigFontFile);
    }
  }
  p.Group(0, "ENDTAB");
}

void WriteLineTypeTable(DxfPrinter &p) {
  struct Row {
    const char *name, *description;
    std::vector<double> dashes;
  };
  // In a dash list a positive length is drawn, a negative one is a gap and zero is a dot.
  const Row rows[] = {
      {"CONTINUOUS", "Solid Line", {}},
      {"DASHED", "Dashed Line", {0.5, -0.25}},
      {"DOTTED", "Dotted Line", {0.0, -0.25}},
      {"DASHDOT", "Dash Dot Line", {0.5, -0.25, 0.0, -0.25}},
      {"DASHDOTDOT", "Dash Dot Dot Line", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
  };
  // The number is written out and has to follow the rows above.
  WriteDxfTableHeader(p, "LTYPE", 5);
  for (const Row &row : rows) {
    // Group 40 takes the length of the whole pattern, gaps included, hence the absolute values:
    // DASHDOT gives 0.5 + 0.25 + 0 + 0.25 = 1.
    double total = 0;
    for (const double d : row.dashes)
      total += std::fabs(d);
    p.L(0);
    p.S("LTYPE");
    p.L(70);
    p.Int(64, 3);
    p.L(2);
    p.S(row.name);
    p.L(3);
    p.S(row.description);
    p.L(72);
    p.Int(65, 3);
    p.L(73);
    p.Int(long(row.dashes.size()), 3);
    p.L(40);
    p.R(total);
    for (const double d : row.dashes) {
      p.L(49);
      p.R(d);
    }
  }
  p.Group(0, "ENDTAB");
}

void WriteLayerTable(DxfPrinter &p, const CadBuf &buf, const ShapeView &view) {
  // Layer 0 is left out here and in both sections that write shapes, so the count is one less.
  // Without the max, a drawing with no layers would give -1, which turns into a huge number as a
  // size_t.
  WriteDxfTableHeader(p, "LAYER", std::size_t(std::max(0, buf.LayerCount() - 1)));
  for (std::int32_t i = 1; i < buf.LayerCount(); ++i) {
    const CadLayer &layer = *buf.GetLayer(i);
    const PackedStyle style = view.LayerStyle(&layer);
    p.Group(0, "LAYER");
    p.G(70);
    p.I(0);
    p.Group(2, LayerFileName(layer, i));
    p.G(62);
    p.I(AciOfPen(view.palette, style));
    p.Group(6, LineTypeName(style.PenStyle()));
  }
  p.Group(0, "ENDTAB");
}

class Writer {
public:
  Writer(DxfDrawing d, DxfSaveReport &report, DxfText &out)
      : buf_(d.buffer), view_(d.view), report_(report), p_(out) {}

  void Run();

private:
  void WriteBlocksSection();
  void WriteEntitiesSection();

  CadBuf &buf_;
  ShapeView &view_;
  DxfSaveReport &report_;
  DxfPrinter p_;
  DxfConverter converter_;
};

void Writer::Run() {
  const ViewTransform &t = view_.transform;
  const int precision = t.worldCoordPrecision;
  p_.Group(0, "SECTION");
  p_.Group(2, "HEADER");
  p_.Group(9, "$ACADVER");
  p_.Group(1, "AC1009");
  p_.Group(9, "$EXTMIN");
  // The extents are the window of the view, not the bounds of the shapes.
  WriteReal(p_, 10, RoundToDecimals(t.windowLeft, precision));
  WriteReal(p_, 20, RoundToDecimals(t.windowBottom, precision));
  p_.Group(9, "$EXTMAX");
  WriteReal(p_, 10, RoundToDecimals(t.windowRight, precision));
  WriteReal(p_, 20, RoundToDecimals(t.windowTop, precision));
  p_.Group(0, "ENDSEC");

  p_.Group(0, "SECTION");
  p_.Group(2, "TABLES");
  // The tables come before the blocks and entities that refer to their styles, line types and
  // layers by name.
  WriteStyleTable(p_, view_.fonts);
  WriteLineTypeTable(p_);
  WriteLayerTable(p_, buf_, view_);
  p_.Group(0, "ENDSEC");

  WriteBlocksSection();
  WriteEntitiesSection();
  p_.Group(0, "EOF");
}

void Writer::WriteBlocksSection() {
  p_.Group(0, "SECTION");
  p_.Group(2, "BLOCKS");
  int k = 0;
  for (std::int32_t i = 1; i < buf_.LayerCount(); ++i) {
    const CadLayer &layer = *buf_.GetLayer(i);
    const std::string layerName = LayerFileName(layer, i);
    for (const CObjShape *shape : layer.Shapes()) {
      if (shape->GetType() != kTypeGroup) continue;
      DxfBlockRecord block;
      // Every top-level group takes the next number, the first being BLOCK1, even if none of its
      // members can be written. WriteEntitiesSection counts in the same way.
      block.name = "BLOCK" + std::to_string(++k);
      block.flags = 64;
      std::vector<DxfEntity> entities;
      // Members that cannot be written are added to the report here; those that can are not
      // counted among its entities.
      CollectGroupMembers(static_cast<const CGroupShape &>(*shape), layerName, view_, converter_,
                          entities, &report_);
      p_.L(0);
      p_.S("BLOCK");
      p_.L(2);
      p_.S(block.name);
      p_.L(8);
      p_.S(layerName.empty() ? "0" : layerName);
      p_.L(70);
      p_.Int(block.flags, 3);
      p_.L(10);
      // The base point is the origin because the members keep their coordinates in the drawing.
      p_.R(0);
      p_.L(20);
      p_.R(0);
      p_.L(30);
      p_.R(0);
      for (const DxfEntity &e : entities)
        WriteEntity(p_, e);
      p_.L(0);
      p_.S("ENDBLK");
    }
  }
  p_.Group(0, "ENDSEC");
}

void Writer::WriteEntitiesSection() {
  p_.Group(0, "SECTION");
  p_.Group(2, "ENTITIES");
  int inserted = 0;
  for (std::int32_t i = 1; i < buf_.LayerCount(); ++i) {
    const CadLayer &layer = *buf_.GetLayer(i);
    const std::string layerName = LayerFileName(layer, i);
    for (CObjShape *shape : layer.Shapes()) {
      // Raised before the conversion, which puts the number into the INSERT's block name. Shapes
      // of other types get the current number too but ignore it.
      if (shape->GetType() == kTypeGroup) ++inserted;
      const std::optional<DxfEntity> e =
          ShapeToDxfEntity(layerName, *shape, view_, converter_, inserted);
      if (!e) {
        ++report_.shapesNotWritten;
        continue;
      }
      WriteEntity(p_, *e);
      ++report_.entities;
    }
  }
  p_.Group(0, "ENDSEC");
}

} // namespace

// Converts one shape, or gives nothing when its type has no counterpart here or its numbers are
// not finite; the callers count these as not written. `insertCounter` matters for groups only.
std::optional<DxfEntity> ShapeToDxfEntity(const std::string &layerName, CObjShape &shape,
                                          ShapeView &view, DxfConverter &converter,
                                          int insertCounter) {
  DxfEntity e;
  e.layer = layerName;
  const PackedStyle style = view.ShapeStyle(shape);
  e.colour = AciOfPen(view.palette, style);
  // Without a style of its own the shape gets no line type, group 6 is left out and the layer's
  // line type applies.
  if (shape.OwnStyle() != nullptr) e.lineType = LineTypeName(shape.OwnStyle()->PenStyle());
  auto point = [&](int n) { return shape.GetPoint(n, &view); };

  switch (shape.GetType()) {
  case kTypeRectangle:
  case kTypeRoundRectangle: {
    const CadPoint p0 = point(0), p1 = point(1);
    if (!Finite(p0) || !Finite(p1)) return std::nullopt;
    // Two opposite corners make four points: (0,0) and (4,3) give (0,0), (4,0), (4,3), (0,3),
    // closed by the flag. A round rectangle is written with square corners.
    SetPolyline(e, 1, {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}});
    break;
  }
  case kTypeLine: {
    const CadPoint p0 = point(0), p1 = point(1);
    if (!Finite(p0) || !Finite(p1)) return std::nullopt;
    e.code = kDxfLine;
    auto data = std::make_unique<DxfLineData>();
    data->start = {p0.x, p0.y, 0};
    data->end = {p1.x, p1.y, 0};
    e.geometry = std::move(data);
    break;
  }
  case kTypePolyline:
  case kTypeFreehand:
  case kTypePolygon: {
    std::vector<CadPoint> points;
    for (std::int32_t n = 0; n < shape.GetPointCount(); ++n) {
      points.push_back(point(n));
      if (!Finite(points.back())) return std::nullopt;
    }
    SetPolyline(e, shape.GetType() == kTypePolygon ? 1 : 0, points);
    break;
  }
  case kTypeSpline:
  case kTypeClosedSpline: {
    // The curve as the view draws it: evaluated on the device pixels of
    // the vertices at the current zoom.
    auto &poly = static_cast<CPolyShape &>(shape);
    std::vector<DevicePoint> device, curve;
    // One vertex that is not finite refuses the whole curve, before any such number is turned into
    // device pixels.
    for (const CadPoint &v : poly.Vertices()) {
      if (!Finite(v)) return std::nullopt;
      device.push_back(view.transform.WorldToDevice(v));
    }
    poly.BuildSplinePoints(0.05, 0.5, device, curve);
    std::vector<CadPoint> points;
    points.reserve(curve.size());
    for (const DevicePoint &d : curve)
      points.push_back(view.transform.DeviceToWorld(d));
    SetPolyline(e, shape.GetType() == kTypeClosedSpline ? 1 : 0, points);
    break;
  }
  case kTypeThreePointArc: {
    // Goes through a temporary arc, so that both kinds of arc share the checks and the angles of
    // SetArc.
    CArcShape arc;
    if (!shape.ConvertTo(kTypeArc, &arc, 0, 0, view) || !SetArc(e, arc)) return std::nullopt;
    break;
  }
  case kTypeArc:
    if (!SetArc(e, static_cast<const CArcShape &>(shape))) return std::nullopt;
    break;
  case kTypeText:
    if (!SetText(e, static_cast<CTextShape &>(shape), view, converter)) return std::nullopt;
    break;
  case kTypePoint: {
    const CadPoint p0 = point(0);
    if (!Finite(p0)) return std::nullopt;
    e.code = kDxfPoint;
    auto data = std::make_unique<DxfPointData>();
    data->point = {p0.x, p0.y, 0};
    e.geometry = std::move(data);
    break;
  }
  case kTypeGroup: {
    e.code = kDxfInsert;
    auto data = std::make_unique<DxfInsertData>();
    data->blockName = "BLOCK" + std::to_string(insertCounter);
    e.geometry = std::move(data);
    break;
  }
  case kTypeCircle: {
    // The second point of a circle carries the radius in its x and is no position, so its y is not
    // checked.
    const CadPoint c = point(0), r = point(1);
    if (!Finite(c) || !std::isfinite(r.x)) return std::nullopt;
    e.code = kDxfCircle;
    auto data = std::make_unique<DxfCircleData>();
    data->centre = {c.x, c.y, 0};
    data->radius = r.x;
    e.geometry = std::move(data);
    break;
  }
  default:
    return std::nullopt;
  }
  return e;
}

void CollectGroupMembers(const CGroupShape &group, const std::string &layerName, ShapeView &view,
                         DxfConverter &converter, std::vector<DxfEntity> &list,
                         DxfSaveReport *report) {
  for (CObjShape *member : group.Members()) {
    // Inner groups are flattened: their members join the same list in drawing order, under the
    // outer group's layer name. No group therefore reaches ShapeToDxfEntity from here, and the
    // counter passed below can be 0.
    if (member->GetType() == kTypeGroup) {
      CollectGroupMembers(static_cast<const CGroupShape &>(*member), layerName, view, converter,
                          list, report);
      continue;
    }
    std::optional<DxfEntity> e = ShapeToDxfEntity(layerName, *member, view, converter, 0);
    if (e) {
      list.push_back(std::move(*e));
    } else if (report != nullptr) {
      ++report->shapesNotWritten;
    }
  }
}

namespace {

DxfText EncodeText(DxfDrawing drawing, DxfSaveReport *report,
                   platform::io::FileReplacement *file = nullptr) {
  // Takes the counts when the caller wants no report, so that the Writer can hold a plain
  // reference.
  DxfSaveReport local;
  // About what a line takes (a LINE is some 200 bytes): the text grows in
  // place instead of being copied as it doubles. Written to a file, it goes
  // out in pieces of a few megabytes.
  std::size_t shapes = 0;
  for (std::int32_t i = 1; i < drawing.buffer.LayerCount(); ++i)
    shapes += std::size_t(drawing.buffer.GetLayer(i)->Count());
  // An estimate only, the buffer makes room when it is too small: 100 shapes give 32192 bytes.
  // With a file, the 4 MiB piece becomes the limit from 17443 shapes on.
  const std::size_t expected = 8192 + shapes * 240;
  constexpr std::size_t kPiece = std::size_t(4) << 20;
  DxfText text(file != nullptr ? std::min(expected, kPiece) : expected, file);
  // The Writer refers to `text` and is gone at the end of this statement, before the text is
  // handed back.
  Writer(drawing, report != nullptr ? *report : local, text).Run();
  return text;
}

} // namespace

std::string EncodeDxf(DxfDrawing drawing, DxfSaveReport *report) {
  // With no file behind the text no write can fail, but running out of memory reaches the caller
  // as an exception, unlike in SaveDxfFile.
  return EncodeText(drawing, report).Take();
}

bool SaveDxfFile(const std::string &path, DxfDrawing drawing, DxfSaveReport *report) {
  if (path.empty()) return false;
  try {
    platform::io::FileReplacement file(path);
    // Nothing is printed for a file that could not even be made.
    if (!file.Status()) return false;
    DxfText text = EncodeText(drawing, report, &file);
    // The last piece is still in the buffer, since the printing flushes only when room runs out.
    // It has to be written before the commit, and a failed write skips the commit.
    return text.WriteOut() && bool(file.Commit());
  } catch (const std::bad_alloc &) {
    return false;
  } catch (const DxfWriteFailed &) {
    return false; // the temporary file is gone, the old file as it was
  }
}

} // namespace plotra
