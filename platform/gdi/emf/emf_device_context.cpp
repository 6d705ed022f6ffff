/*
 * Turns drawing calls into the records of an enhanced metafile. The constructor writes a header
 * with placeholders and the player's starting modes; a figure then brings modes, clip and the
 * objects it needs up to date, writes its own record and widens the picture's bounds. Members
 * mirror what the player has at that point, so state is recorded only when it changes. Pens,
 * brushes and fonts live in least-recently-used caches that share one slot table. Finish comes
 * last and completes the header.
 */
#include "platform/gdi/emf/emf_device_context.h"

#include "platform/gdi/qt/font_measure.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::gdi {

using namespace emf;

namespace {

// Objects of one kind kept in the metafile at once; a drawing with more
// styles than this re-creates the least recently used ones.
constexpr std::size_t kCachedObjects = 16;

Rect Ordered(const Rect &r) {
  return Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// Sums are formed in 64 bits and pinned here, so a coordinate past the 32-bit limit does not wrap
// round.
std::int32_t Clamp32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

bool Fits16(Point p) {
  return p.x >= std::numeric_limits<std::int16_t>::min() &&
         p.x <= std::numeric_limits<std::int16_t>::max() &&
         p.y >= std::numeric_limits<std::int16_t>::min() &&
         p.y <= std::numeric_limits<std::int16_t>::max();
}

// The pen as it draws: a dashed pen wider than one pixel draws solid, an
// unknown style draws solid, and a null pen has no width or colour.
LogPen RecordedPen(const LogPen &pen) {
  // The result is the key of the pen cache, so pens that draw alike must come out equal: a dashed
  // and a solid pen of width 3 in one colour share one metafile object.
  LogPen r = pen;
  if (r.width < 0) r.width = 0;
  if (r.style > PS_INSIDEFRAME) r.style = PS_SOLID;
  if (r.width > 1 && r.style >= PS_DASH && r.style <= PS_DASHDOTDOT) r.style = PS_SOLID;
  if (r.style == PS_NULL) r = LogPen{PS_NULL, 0, 0};
  return r;
}

// Unused fields are zeroed so that leftovers in them cannot split one brush into several cache
// entries. A style that is neither null nor hatched is recorded as solid.
LogBrush RecordedBrush(const LogBrush &brush) {
  if (brush.style == BS_NULL) return LogBrush{BS_NULL, 0, 0};
  if (brush.style == BS_HATCHED)
    return LogBrush{BS_HATCHED, brush.color,
                    std::clamp<std::int32_t>(brush.hatch, 0, HS_DIAGCROSS)};
  return LogBrush{BS_SOLID, brush.color, 0};
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = text::nextCodePoint(utf8, pos);
    if (c >= 0x10000) {
      // Code points from 0x10000 up take two units. For U+1F600 the remainder is 0xF600: its upper
      // bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

// The part of a bitmap to be recorded, as the rows of a 24-bit DIB (bottom
// row first, blue-green-red, rows padded to 4 bytes), mirrored as asked.
struct DibPart {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> bits;
};

// The one place that reads the caller's bitmap.
std::optional<DibPart> ReadDibPart(const PixelBitmap &image, const Rect &source, bool mirrorX,
                                   bool mirrorY) {
  if (image.IsNull()) return std::nullopt;
  const Rect s = Ordered(source);
  const std::int32_t left = std::max(s.left, 0), top = std::max(s.top, 0);
  const std::int32_t right = std::min(s.right, image.width);
  const std::int32_t bottom = std::min(s.bottom, image.height);
  if (right <= left || bottom <= top) return std::nullopt;
  DibPart part;
  part.width = right - left;
  part.height = bottom - top;
  // Rounds a row up to a multiple of 4 bytes: 5 pixels are 15 bytes and take 16. The assign below
  // zeroes the padding.
  const std::size_t stride = (std::size_t(part.width) * 3 + 3) / 4 * 4;
  part.bits.assign(stride * std::size_t(part.height), 0);
  for (std::int32_t row = 0; row < part.height; ++row) {
    // DIB row 0 is the picture's bottom row.
    const std::int32_t pictureRow = part.height - 1 - row;
    // With a height of 4, row 0 holds picture row 3, which comes from source row top + 3, or from
    // top + 0 when mirrored.
    const std::int32_t sourceRow = top + (mirrorY ? part.height - 1 - pictureRow : pictureRow);
    std::uint8_t *dst = part.bits.data() + stride * std::size_t(row);
    for (std::int32_t x = 0; x < part.width; ++x, dst += 3) {
      const std::uint32_t c = image.At(left + (mirrorX ? part.width - 1 - x : x), sourceRow);
      dst[0] = std::uint8_t(c);       // blue
      dst[1] = std::uint8_t(c >> 8);  // green
      dst[2] = std::uint8_t(c >> 16); // red
    }
  }
  return part;
}

} // namespace

EmfDeviceContext::EmfDeviceContext(const DeviceCaps &reference, const Rect &frame,
                                   std::u16string description)
    : reference_(reference), frame_(frame), description_(std::move(description)) {
  // Finish later overwrites the bounds, sizes and slot count by fixed byte offsets, so the order
  // and width of these header fields must stay as they are.
  out_.Open(EMR_HEADER);
  out_.Box(Rect{0, 0, -1, -1}); // bounds, filled in by Finish
  out_.Box(frame_);
  out_.U32(kSignature);
  out_.U32(kVersion);
  out_.U32(0); // bytes
  out_.U32(0); // records
  out_.U16(1); // object slots
  out_.U16(0);
  out_.U32(std::uint32_t(description_.size()));
  out_.U32(description_.empty() ? 0 : kHeaderSize);
  out_.U32(0); // palette entries
  out_.I32(reference_.horzRes);
  out_.I32(reference_.vertRes);
  out_.I32(reference_.horzSize);
  out_.I32(reference_.vertSize);
  out_.U32(0); // no pixel format
  out_.U32(0);
  out_.U32(0); // no OpenGL records
  out_.I32(Clamp32(std::int64_t(reference_.horzSize) * 1000));
  out_.I32(Clamp32(std::int64_t(reference_.vertSize) * 1000));
  for (char16_t c : description_)
    out_.U16(c);
  out_.Close();

  // The player's defaults, stated so that every player starts alike.
  const auto mode = [&](RecordType type, std::uint32_t value) {
    out_.Open(type);
    out_.U32(value);
    out_.Close();
  };
  // The mirrors must hold just what is written below, or the first SyncState would miss a change
  // or repeat a mode. The getters answer the base class's starting values here: opaque, white
  // background, black text.
  recordedBkMode_ = GetBkMode();
  recordedBkColor_ = GetBkColor();
  recordedTextColor_ = GetTextColor();
  mode(EMR_SETMAPMODE, MM_TEXT);
  mode(EMR_SETBKMODE, std::uint32_t(recordedBkMode_));
  mode(EMR_SETBKCOLOR, recordedBkColor_);
  mode(EMR_SETTEXTCOLOR, recordedTextColor_);
  mode(EMR_SETPOLYFILLMODE, ALTERNATE);
  mode(EMR_SETTEXTALIGN, TA_LEFT_TOP_NOUPDATECP);
  mode(EMR_SETSTRETCHBLTMODE, COLORONCOLOR);
  mode(EMR_SETARCDIRECTION, AD_COUNTERCLOCKWISE);
}

EmfDeviceContext::~EmfDeviceContext() = default;

std::vector<std::uint8_t> EmfDeviceContext::Finish() {
  if (finished_) return {};
  finished_ = true;
  out_.Open(EMR_EOF);
  out_.U32(0);  // palette entries
  out_.U32(16); // where they would start
  out_.U32(kEofSize);
  out_.Close();
  // Bounds include their last row and column, so a picture that touched no pixel gets right and
  // bottom of -1, an empty box.
  const Rect bounds = bounds_.value_or(Rect{0, 0, -1, -1});
  // Type and size take 8 bytes, bounds 16, frame 16, signature and version 8, which puts the byte
  // count at 48. The patches follow the closing of the end record so that size and count include
  // it.
  out_.PatchU32(8, std::uint32_t(bounds.left));
  out_.PatchU32(12, std::uint32_t(bounds.top));
  out_.PatchU32(16, std::uint32_t(bounds.right));
  out_.PatchU32(20, std::uint32_t(bounds.bottom));
  out_.PatchU32(48, std::uint32_t(out_.Size()));
  out_.PatchU32(52, out_.RecordCount());
  out_.PatchU32(56, slotHighWater_); // with the reserved 16 bits after it
  return out_.Take();
}

// ---- state ----

void EmfDeviceContext::SyncState() {
  // The base class's setters change only its own members, so changes are picked up here, before a
  // figure is written. Several changes between two figures cost one record, and a value set and
  // set back costs none.
  const auto mode = [&](RecordType type, std::uint32_t value) {
    out_.Open(type);
    out_.U32(value);
    out_.Close();
  };
  if (GetBkMode() != recordedBkMode_) {
    recordedBkMode_ = GetBkMode();
    mode(EMR_SETBKMODE, std::uint32_t(recordedBkMode_));
  }
  if (GetBkColor() != recordedBkColor_) {
    recordedBkColor_ = GetBkColor();
    mode(EMR_SETBKCOLOR, recordedBkColor_);
  }
  if (GetTextColor() != recordedTextColor_) {
    recordedTextColor_ = GetTextColor();
    mode(EMR_SETTEXTCOLOR, recordedTextColor_);
  }
  const std::optional<Rect> clip =
      GetClipRect() ? std::optional<Rect>(Ordered(*GetClipRect())) : std::nullopt;
  // Intersecting can only shrink the clip. Without the reset, going from columns 0..10 to 0..20
  // would leave the player at 0..10.
  if (clip != recordedClip_) {
    // Back to no clipping, then down to the new rectangle.
    out_.Open(EMR_EXTSELECTCLIPRGN);
    out_.U32(0);
    out_.U32(RGN_COPY);
    out_.Close();
    if (clip) {
      out_.Open(EMR_INTERSECTCLIPRECT);
      out_.Box(*clip);
      out_.Close();
    }
    recordedClip_ = clip;
  }
}

// Takes the lowest free slot, or adds one at the end. The search skips slot 0, which stands for
// the metafile itself. With slots 1 and 3 in use it answers 2.
std::uint32_t EmfDeviceContext::AllocateSlot() {
  const auto free = std::find(slots_.begin() + 1, slots_.end(), false);
  const std::uint32_t slot = std::uint32_t(free - slots_.begin());
  if (free == slots_.end())
    slots_.push_back(true);
  else
    *free = true;
  // Counts slot 0 too and never goes down: a highest slot of 5 means the player needs a table of
  // 6, even if that object is deleted later.
  slotHighWater_ = std::max(slotHighWater_, slot + 1);
  return slot;
}

void EmfDeviceContext::FreeSlot(std::uint32_t slot) {
  out_.Open(EMR_DELETEOBJECT);
  out_.U32(slot);
  out_.Close();
  slots_[slot] = false;
}

void EmfDeviceContext::Select(std::uint32_t handle) {
  out_.Open(EMR_SELECTOBJECT);
  out_.U32(handle);
  out_.Close();
}

// Makes the object for key exist in the metafile and be the selected one. The list runs from most
// to least recently used: a hit moves to the front, while a miss creates the object through
// create(slot) and puts it there.
template <class Key, class Create>
void EmfDeviceContext::Use(ObjectCache<Key> &cache, const Key &key, Create create) {
  auto it = std::find_if(cache.entries.begin(), cache.entries.end(),
                         [&](const auto &e) { return e.first == key; });
  if (it != cache.entries.end()) {
    cache.entries.splice(cache.entries.begin(), cache.entries, it);
  } else {
    // The least recently used object is never the selected one: that one
    // is at the front.
    if (cache.entries.size() >= kCachedObjects) {
      // Deleting before allocating lets the new object take over a freed slot, so the table does
      // not grow with the number of styles in a drawing.
      FreeSlot(cache.entries.back().second);
      cache.entries.pop_back();
    }
    const std::uint32_t slot = AllocateSlot();
    create(slot);
    cache.entries.emplace_front(key, slot);
  }
  const std::uint32_t handle = cache.entries.front().second;
  if (cache.selected != handle) {
    Select(handle);
    cache.selected = handle;
  }
}

// A null pen is a stock object of the player, so it needs no create record, no slot and no cache
// entry. Other pens are looked up in their normalised form.
void EmfDeviceContext::UsePen(const LogPen &requested) {
  const LogPen pen = RecordedPen(requested);
  if (pen.style == PS_NULL) {
    if (pens_.selected != (kStockObject | NULL_PEN)) {
      Select(kStockObject | NULL_PEN);
      pens_.selected = kStockObject | NULL_PEN;
    }
    return;
  }
  Use(pens_, pen, [&](std::uint32_t slot) {
    out_.Open(EMR_CREATEPEN);
    out_.U32(slot);
    out_.U32(pen.style);
    out_.I32(pen.width);
    out_.I32(0);
    out_.U32(pen.color);
    out_.Close();
  });
}

void EmfDeviceContext::UseBrush(const LogBrush &requested) {
  const LogBrush brush = RecordedBrush(requested);
  if (brush.style == BS_NULL) {
    if (brushes_.selected != (kStockObject | NULL_BRUSH)) {
      Select(kStockObject | NULL_BRUSH);
      brushes_.selected = kStockObject | NULL_BRUSH;
    }
    return;
  }
  Use(brushes_, brush, [&](std::uint32_t slot) {
    out_.Open(EMR_CREATEBRUSHINDIRECT);
    out_.U32(slot);
    out_.U32(brush.style);
    out_.U32(brush.color);
    out_.U32(std::uint32_t(brush.hatch));
    out_.Close();
  });
}

void EmfDeviceContext::UseFont(const LogFont &lf) {
  Use(fonts_, lf, [&](std::uint32_t slot) {
    out_.Open(EMR_EXTCREATEFONTINDIRECTW);
    out_.U32(slot);
    out_.I32(lf.height);
    out_.I32(lf.width);
    out_.I32(lf.escapement);
    out_.I32(lf.orientation);
    out_.I32(lf.weight);
    for (std::uint8_t b : {lf.italic, lf.underline, lf.strikeOut, lf.charSet, lf.outPrecision,
                           lf.clipPrecision, lf.quality, lf.pitchAndFamily})
      out_.U8(b);
    // 32 UTF-16 units with a NUL at the end at least.
    std::u16string face = ToUtf16(lf.FaceName());
    // The first resize cuts a long name to 31 units, the second adds the closing NUL; a shorter
    // name is filled up with NULs.
    face.resize(31);
    face.resize(32, u'\0');
    for (char16_t c : face)
      out_.U16(c);
    out_.Close();
  });
}

// ---- bounds ----

std::int32_t EmfDeviceContext::PenMargin() const {
  // How far a stroke can reach beyond the outline it is centred on: width 5 gives 5 / 2 + 1 = 3
  // pixels. Thin and null pens add nothing.
  const LogPen pen = RecordedPen(GetPen());
  return pen.style == PS_NULL || pen.width <= 1 ? 0 : pen.width / 2 + 1;
}

// Widens the picture's bounds by a box whose last row and column are included, after adding the
// margin. What the clip hides is left out, and a box left empty changes nothing.
void EmfDeviceContext::Touch(Rect r, std::int32_t margin) {
  r = Rect{Clamp32(std::int64_t(r.left) - margin), Clamp32(std::int64_t(r.top) - margin),
           Clamp32(std::int64_t(r.right) + margin), Clamp32(std::int64_t(r.bottom) + margin)};
  if (GetClipRect()) {
    const Rect c = Ordered(*GetClipRect());
    r = Rect{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right - 1),
             std::min(r.bottom, c.bottom - 1)};
  }
  if (r.right < r.left || r.bottom < r.top) return;
  if (!bounds_) {
    bounds_ = r;
    return;
  }
  bounds_ = Rect{std::min(bounds_->left, r.left), std::min(bounds_->top, r.top),
                 std::max(bounds_->right, r.right), std::max(bounds_->bottom, r.bottom)};
}

// ---- figures ----

bool EmfDeviceContext::PointsRecord(RecordType type16, RecordType type32,
                                    std::span<const Point> points) {
  if (!Recording() || points.size() < 2 || points.size() > 0x3FFFFFF) return false;
  Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
  bool small = true;
  for (const Point &p : points) {
    box = Rect{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    small = small && Fits16(p);
  }
  out_.Open(small ? type16 : type32);
  out_.Box(box);
  out_.U32(std::uint32_t(points.size()));
  for (const Point &p : points) {
    if (small) {
      out_.I16(std::int16_t(p.x));
      out_.I16(std::int16_t(p.y));
    } else {
      out_.At(p);
    }
  }
  out_.Close();
  Touch(box, PenMargin());
  return true;
}

bool EmfDeviceContext::Polyline(std::span<const Point> points) {
  // Tested here as well as in PointsRecord, because SyncState and UsePen already write records.
  if (!Recording()) return false;
  SyncState();
  UsePen(GetPen());
  return PointsRecord(EMR_POLYLINE16, EMR_POLYLINE, points);
}

bool EmfDeviceContext::Polygon(std::span<const Point> points) {
  if (!Recording()) return false;
  SyncState();
  UsePen(GetPen());
  UseBrush(GetBrush());
  return PointsRecord(EMR_POLYGON16, EMR_POLYGON, points);
}

bool EmfDeviceContext::BoxRecord(RecordType type, const Rect &box) {
  if (!Recording()) return false;
  // State and objects must be recorded first: a player draws a figure with what is selected when
  // it reaches the record.
  SyncState();
  UsePen(GetPen());
  UseBrush(GetBrush());
  const Rect b = Ordered(box);
  out_.Open(type);
  out_.Box(b);
  out_.Close();
  // The box leaves out its right and bottom edges, whereas bounds include theirs: box 0..10 covers
  // pixels 0 to 9.
  Touch(Rect{b.left, b.top, b.right - 1, b.bottom - 1}, PenMargin());
  return true;
}

bool EmfDeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom) {
  return BoxRecord(EMR_RECTANGLE, Rect{left, top, right, bottom});
}

bool EmfDeviceContext::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                               std::int32_t bottom) {
  return BoxRecord(EMR_ELLIPSE, Rect{left, top, right, bottom});
}

bool EmfDeviceContext::RoundRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom, std::int32_t cornerWidth,
                                 std::int32_t cornerHeight) {
  if (!Recording()) return false;
  SyncState();
  UsePen(GetPen());
  UseBrush(GetBrush());
  const Rect b = Ordered(Rect{left, top, right, bottom});
  out_.Open(EMR_ROUNDRECT);
  out_.Box(b);
  out_.I32(cornerWidth);
  out_.I32(cornerHeight);
  out_.Close();
  Touch(Rect{b.left, b.top, b.right - 1, b.bottom - 1}, PenMargin());
  return true;
}

bool EmfDeviceContext::ArcRecord(RecordType type, const Rect &box, Point start, Point end,
                                 bool filled) {
  if (!Recording()) return false;
  SyncState();
  UsePen(GetPen());
  if (filled) UseBrush(GetBrush());
  const Rect b = Ordered(box);
  out_.Open(type);
  out_.Box(b);
  out_.At(start);
  out_.At(end);
  out_.Close();
  // The whole ellipse's box bounds every part of it.
  Touch(Rect{b.left, b.top, b.right - 1, b.bottom - 1}, PenMargin());
  return true;
}

bool EmfDeviceContext::Arc(const Rect &box, Point start, Point end) {
  return ArcRecord(EMR_ARC, box, start, end, false);
}

bool EmfDeviceContext::Pie(const Rect &box, Point start, Point end) {
  return ArcRecord(EMR_PIE, box, start, end, true);
}

bool EmfDeviceContext::Chord(const Rect &box, Point start, Point end) {
  return ArcRecord(EMR_CHORD, box, start, end, true);
}

bool EmfDeviceContext::FillRect(const Rect &box, const LogBrush &brush) {
  if (!Recording()) return false;
  const Rect b = Ordered(box);
  if (b.left == b.right || b.top == b.bottom) return true;
  SyncState();
  // A figure without outline fills exactly its box.
  UsePen(LogPen{PS_NULL, 0, 0});
  // The base class's pen and brush stay as they were; the next figure compares its own objects
  // with the handles selected here and selects them again where they differ.
  UseBrush(brush);
  out_.Open(EMR_RECTANGLE);
  out_.Box(b);
  out_.Close();
  Touch(Rect{b.left, b.top, b.right - 1, b.bottom - 1}, 0);
  return true;
}

bool EmfDeviceContext::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
  if (!Recording()) return false;
  SyncState();
  out_.Open(EMR_SETPIXELV);
  out_.At(Point{x, y});
  out_.U32(color & 0x00FFFFFF);
  out_.Close();
  Touch(Rect{x, y, x, y}, 0);
  return true;
}

bool EmfDeviceContext::DrawSegment(Point from, Point to) {
  if (!Recording()) return false;
  SyncState();
  UsePen(GetPen());
  // The player moves its position to the end of each line, so a chain of joined segments needs a
  // move only before its first.
  if (recordedPosition_ != from) {
    out_.Open(EMR_MOVETOEX);
    out_.At(from);
    out_.Close();
  }
  out_.Open(EMR_LINETO);
  out_.At(to);
  out_.Close();
  recordedPosition_ = to;
  Touch(Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
             std::max(from.y, to.y)},
        PenMargin());
  return true;
}

// ---- text ----

bool EmfDeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  if (!Recording()) return false;
  if (text.empty()) return true;
  const Font &font = GetFont();
  const LogFont &logFont = DrawnLogFont(font);
  SyncState();
  UseFont(logFont);

  // One advance per UTF-16 unit, taken from the advances of the text up to
  // each character so that kerning and rounding add up to the line's
  // width; the second unit of a pair advances nothing.
  std::u16string units;
  std::vector<std::int32_t> dx;
  std::int32_t before = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    text::nextCodePoint(text, pos);
    const std::u16string u = ToUtf16(text.substr(start, pos - start));
    units += u;
    // If "A" measures 7 and "AV" 13, the advances are 7 and 6; measuring V alone could give 7 and
    // a line of 14.
    const std::int32_t after = TextAdvance(font, text.substr(0, pos));
    dx.push_back(after - before);
    if (u.size() == 2) dx.push_back(0);
    before = after;
  }
  const std::int32_t width = before;
  const std::int32_t height = DrawnTextMetrics(font).height;

  // The cell turned counter-clockwise (on the screen) about (x, y).
  const double angle = logFont.escapement / 10.0 * std::numbers::pi / 180.0;
  // The cell's fourth corner is the origin, covered by the zeros below. For a cell of 100 by 20 at
  // 90 degrees, (100, 0) goes to (0, -100) and (0, 20) to (20, 0), so the box spans 0..20 across
  // and -100..0 down.
  const double cs = std::cos(angle), sn = std::sin(angle);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto &[cx, cy] : {std::pair{double(width), 0.0}, std::pair{0.0, double(height)},
                               std::pair{double(width), double(height)}}) {
    const double rx = cx * cs + cy * sn, ry = -cx * sn + cy * cs;
    minX = std::min(minX, rx);
    maxX = std::max(maxX, rx);
    minY = std::min(minY, ry);
    maxY = std::max(maxY, ry);
  }
  // Sines and cosines of right angles come out a hair off zero.
  constexpr double kSlack = 1e-6;
  // Rounds outwards, but lets a millionth pass: 20.0000000001 ends at 20, not 21.
  const Rect bounds{Clamp32(x + std::int64_t(std::floor(minX + kSlack))),
                    Clamp32(y + std::int64_t(std::floor(minY + kSlack))),
                    Clamp32(x + std::int64_t(std::ceil(maxX - kSlack))),
                    Clamp32(y + std::int64_t(std::ceil(maxY - kSlack)))};

  // Hundredths of a millimetre per pixel: 320 mm over 1280 pixels gives 25. A reference without
  // pixels gives 0 instead of a division by zero.
  const float scaleX =
      reference_.horzRes > 0 ? 100.0f * float(reference_.horzSize) / float(reference_.horzRes) : 0;
  const float scaleY =
      reference_.vertRes > 0 ? 100.0f * float(reference_.vertSize) / float(reference_.vertRes) : 0;
  const std::uint32_t n = std::uint32_t(units.size());
  // The fixed part: 8 bytes of type and size, then 68 of fields. The writes below must add up to
  // this.
  const std::uint32_t stringOffset = 76;
  // The advances start on a 4-byte boundary: 3 units take 6 bytes, padded to 8, so they start at
  // 84.
  const std::uint32_t dxOffset = stringOffset + (2 * n + 3) / 4 * 4;
  out_.Open(EMR_EXTTEXTOUTW);
  out_.Box(bounds);
  out_.U32(GM_COMPATIBLE);
  out_.F32(scaleX);
  out_.F32(scaleY);
  out_.At(Point{x, y});
  out_.U32(n);
  out_.U32(stringOffset);
  out_.U32(0); // no clipping or opaquing rectangle: the background mode decides
  out_.Box(Rect{x, y, Clamp32(std::int64_t(x) + width), Clamp32(std::int64_t(y) + height)});
  out_.U32(dxOffset);
  for (char16_t c : units)
    out_.U16(c);
  while (out_.RecordOffset() < dxOffset)
    out_.U8(0);
  for (std::int32_t d : dx)
    out_.I32(d);
  out_.Close();
  Touch(Rect{bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1}, 0);
  return true;
}

Size EmfDeviceContext::GetTextExtent(std::string_view text) const {
  // Measures through the same functions as TextOut, so layout and recorded advances agree. Empty
  // text still has the height of a line.
  return Size{text.empty() ? 0 : TextAdvance(GetFont(), text), DrawnTextMetrics(GetFont()).height};
}

std::optional<AbcWidths> EmfDeviceContext::GetCharAbcWidths(char32_t ch) const {
  return CharAbcWidths(GetFont(), ch);
}

TextMetrics EmfDeviceContext::GetTextMetrics() const {
  return DrawnTextMetrics(GetFont());
}

DeviceCaps EmfDeviceContext::GetDeviceCaps() const {
  return reference_;
}

// ---- bitmaps ----

bool EmfDeviceContext::StretchDib(const Rect &destination, const PixelBitmap &image,
                                  const Rect &source) {
  if (!Recording()) return false;
  if (destination.Width() == 0 || destination.Height() == 0) return true;
  // A negative size asks for mirroring. The sign is read before Ordered removes it, and the pixels
  // themselves are turned, so the record carries a plain positive box.
  const std::optional<DibPart> part =
      ReadDibPart(image, source, destination.Width() < 0, destination.Height() < 0);
  if (!part) return true;
  SyncState();
  const Rect d = Ordered(destination);
  // The bits follow 80 bytes of record fields and a 40-byte bitmap header, at offset 120.
  constexpr std::uint32_t kFixed = 80, kInfo = 40;
  out_.Open(EMR_STRETCHDIBITS);
  out_.Box(Rect{d.left, d.top, d.right - 1, d.bottom - 1});
  out_.I32(d.left);
  out_.I32(d.top);
  // The part is already cut out, so the source starts at (0, 0) in the recorded bitmap.
  out_.I32(0);
  out_.I32(0);
  out_.I32(part->width);
  out_.I32(part->height);
  out_.U32(kFixed);
  out_.U32(kInfo);
  out_.U32(kFixed + kInfo);
  out_.U32(std::uint32_t(part->bits.size()));
  out_.U32(DIB_RGB_COLORS);
  out_.U32(SRCCOPY);
  out_.I32(Clamp32(d.Width()));
  out_.I32(Clamp32(d.Height()));
  out_.U32(kInfo); // BITMAPINFOHEADER
  out_.I32(part->width);
  // A positive height means the rows run bottom up, which is how ReadDibPart stored them.
  out_.I32(part->height);
  out_.U16(1);
  out_.U16(24);
  out_.U32(0); // BI_RGB
  out_.U32(std::uint32_t(part->bits.size()));
  out_.I32(0);
  out_.I32(0);
  out_.U32(0);
  out_.U32(0);
  out_.Append(part->bits);
  out_.Close();
  Touch(Rect{d.left, d.top, d.right - 1, d.bottom - 1}, 0);
  return true;
}

} // namespace platform::gdi
