#include "plotra/document/shape_text.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/text/utf8.h"
#include "plotra/document/device_range.h"
#include "plotra/document/font_table.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string_view>

namespace plotra {

namespace gdi = platform::gdi;

namespace {

bool EndsWithBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

// First and last code points of a UTF-8 text.
char32_t DecodeAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra && i + std::size_t(k) < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
  return c;
}
std::size_t LastCodePointStart(std::string_view s) {
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

// Calls `use` with the laid form of a text: the one kept with it, or, for a
// short text laid as it stands, one made for the call (the font's memo
// keeps what such a text measures).
template <typename Use> decltype(auto) WithLaid(const SharedText &text, Use &&use) {
  if (text.size() < LaidText::kKeptFromBytes) {
    LaidText laid(text.str());
    if (!laid.WorthKeeping()) return use(laid);
  }
  return text.WithLaid(use);
}

// Where an area of the device lies seen from a line's start: along the
// line and across it (down its cells), in pixels, the line turned by its
// font's escapement as TextOut turns it.
struct LineWindow {
  double alongMin, alongMax, acrossMin, acrossMax;
};

LineWindow WindowOf(const DeviceRect &area, DevicePoint start, std::int32_t escapement) {
  const double angle = double(escapement % 3600) / 10 * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  LineWindow w{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (const double x : {double(area.left), double(area.right)})
    for (const double y : {double(area.top), double(area.bottom)}) {
      const double dx = x - start.x, dy = y - start.y;
      const double along = dx * c - dy * s, across = dx * s + dy * c;
      w.alongMin = std::min(w.alongMin, along);
      w.alongMax = std::max(w.alongMax, along);
      w.acrossMin = std::min(w.acrossMin, across);
      w.acrossMax = std::max(w.acrossMax, across);
    }
  return w;
}

// Along and across a line turned by `escapement` (as TextOut turns it)
// from its start, in device pixels.
struct LineAxes {
  double c = 1, s = 0;
  explicit LineAxes(std::int32_t escapement) {
    if (escapement % 3600 == 0) return;
    const double angle = double(escapement % 3600) / 10 * std::numbers::pi / 180;
    c = std::cos(angle);
    s = std::sin(angle);
  }
  DevicePoint At(DevicePoint start, double along, double across) const {
    const auto at = [](std::int32_t from, double by) {
      return std::int32_t(
          std::clamp(std::round(double(from) + by), double(INT32_MIN), double(INT32_MAX)));
    };
    return DevicePoint{at(start.x, along * c + across * s), at(start.y, across * c - along * s)};
  }
};

// Draws the stretch [from, to] of a line as a reader sees letters too
// small to read: a bar in the text's colour over the rows of their ink,
// the upper two thirds of the ascent.
void DrawBar(DeviceContext &dc, DevicePoint start, const LineAxes &axes, double from, double to,
             const gdi::TextMetrics &tm) {
  if (to <= from) return;
  const double top = double(tm.ascent / 3), bottom = double(std::max(tm.ascent, tm.ascent / 3 + 1));
  const gdi::LogBrush brush{gdi::BS_SOLID, dc.GetTextColor(), 0};
  if (axes.s == 0 && axes.c == 1) {
    const DevicePoint lo = axes.At(start, from, top), hi = axes.At(start, to, bottom);
    dc.FillRect(gdi::Rect{lo.x, lo.y, std::max(hi.x, lo.x + 1), hi.y}, brush);
    return;
  }
  const std::array<DevicePoint, 4> corners = {axes.At(start, from, top), axes.At(start, to, top),
                                              axes.At(start, to, bottom),
                                              axes.At(start, from, bottom)};
  const gdi::LogPen oldPen = dc.SelectPen(gdi::LogPen{gdi::PS_NULL, 0, 0});
  const gdi::LogBrush oldBrush = dc.SelectBrush(brush);
  dc.Polygon(corners);
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
}

// Draws line `i` of a text with its start at `start` and advance `cx`
// (its bound when the line is not placed by its advance, what its bar
// takes when `bars` is set): nothing when it cannot meet `area`, the whole
// line when it stays near it, and otherwise the pieces of it that can meet
// it; as a bar when `bars` is set, and from where the paint's glyphs ran
// out. Glyphs may reach beyond their cells: two em along the line, and ten
// across it, where the marks a base keeps stack.
void DrawLine(DeviceContext &dc, LaidText &laid, std::size_t i, DevicePoint start, std::int32_t cx,
              const DeviceRect &area, bool bars, std::int64_t &glyphsLeft) {
  const std::string_view line = laid.Line(i);
  const gdi::TextMetrics tm = dc.GetTextMetrics();
  const std::int32_t cell = tm.height;
  const std::int32_t escapement = dc.GetFont().GetLogFont().escapement;
  const LineWindow w = WindowOf(area, start, escapement);
  const double along = 2.0 * cell + 2, across = 10.0 * cell + 2;
  if (w.alongMax < -along || w.alongMin > double(cx) + along || w.acrossMax < -across ||
      w.acrossMin > double(cell) + across)
    return;
  const LineAxes axes(escapement);
  // The bar of the line's stretch [from, to], within the area.
  const auto bar = [&](double from, double to) {
    DrawBar(dc, start, axes, std::max(from, w.alongMin - 1), std::min(to, w.alongMax + 1), tm);
  };
  if (bars) {
    bar(0, cx);
    return;
  }
  const double reach = (w.alongMax - w.alongMin) + along;
  if (w.alongMin - reach <= 0 && double(cx) <= w.alongMax + reach) {
    if (!LaidText::Lay(dc, start.x, start.y, line, laid.LineChars(i), glyphsLeft))
      bar(0, laid.LineAdvance(dc, i));
    return;
  }
  const auto from = std::int64_t(std::floor(std::max(w.alongMin - along, -1e18)));
  const auto to = std::int64_t(std::ceil(std::min(w.alongMax + along, 1e18)));
  std::int64_t spentAt = -1;
  laid.ForPiecesMeeting(dc, i, from, to,
                        [&](std::string_view piece, std::int64_t offset, std::uint32_t chars) {
                          const DevicePoint at = axes.At(start, double(offset), 0);
                          if (LaidText::Lay(dc, at.x, at.y, piece, chars, glyphsLeft)) return true;
                          spentAt = offset;
                          return false;
                        });
  if (spentAt >= 0) bar(double(spentAt), laid.LineAdvance(dc, i));
}

} // namespace

CTextShape::CTextShape(std::int16_t font, std::string t) : text(std::move(t)), fontHandle(font) {
  SetType(kTypeText, true);
}

CTextShape::CTextShape(std::int16_t font, const CadPoint &a, std::string t)
    : anchor(a), text(std::move(t)), fontHandle(font) {
  SetType(kTypeText, true);
}

CTextShape::~CTextShape() = default;

bool CTextShape::GetHandlePoint(int, const ShapeView &, CadPoint &out) const {
  out = anchor;
  return true;
}

CadPoint CTextShape::GetPoint(int n, const ShapeView *) const {
  return n == 0 ? anchor : CadPoint{};
}

bool CTextShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (n != 0) return false;
  anchor = {x, y};
  return true;
}

void CTextShape::MoveBy(const CadPoint &v) {
  if (v.x != 0 || v.y != 0) anchor.Add(v);
}

void CTextShape::MoveHandle(int, const CadPoint &p, ShapeView &) {
  if (!(p == anchor)) anchor = p;
}

void CTextShape::SetSecond(const CadPoint &p) {
  if (p.x == 0 && p.y == 0 && !second_) return;
  if (!second_) second_ = std::make_unique<CadPoint>();
  *second_ = p;
}

std::unique_ptr<CObjShape> CTextShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CTextShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  clone->anchor = anchor;
  clone->SetSecond(Second());
  clone->text = text;
  clone->lineCount = lineCount;
  clone->ownFormat = ownFormat;
  clone->fontHandle = fontHandle;
  return clone;
}

void CTextShape::Transform(const CadMatrix &m, ShapeView &view) {
  if (!ownFormat) ownFormat = view.ShapeTextFormat(*this);
  anchor = m.Apply(anchor);
  const double rotation = view.transform.lastRotationAngle;
  if (rotation == 0) {
    // The text gets a font of its own new size; the shared font stays as
    // it is for every other text that uses it.
    const std::int32_t handle = view.ShapeFont(*this);
    const CLogFont *font = view.fonts.GetFont(handle);
    if (font == nullptr) return;
    const double size = font->size * std::fabs(m.m[1][1]);
    const double width = font->averageCharWidth * m.m[0][0];
    const std::int32_t resized = view.fonts.OpenResized(view.transform, handle, size, width);
    if (resized >= 0) fontHandle = std::int16_t(resized);
    return;
  }
  ownFormat->orientation = TextFormat::RotatedOrientation(ownFormat->orientation, rotation);
}

// ---- editing ----

void CTextShape::InsertChar(char32_t ch) {
  std::string edited = text;
  platform::text::appendUtf8(edited, ch);
  text = std::move(edited);
}

void CTextShape::InsertLineBreak() {
  text = text.str() + "\r\n";
}

void CTextShape::DeleteLastChar() {
  const std::string_view t = text;
  if (t.empty()) return;
  if (t.ends_with("\r\n")) {
    text = t.substr(0, t.size() - 2);
    return;
  }
  text = t.substr(0, LastCodePointStart(t));
}

// ---- fonts and measuring ----

CTextShape::RealizedFont CTextShape::RealizeFont(ShapeView &view) {
  std::int32_t handle = view.ShapeFont(*this);
  CLogFont *font = view.fonts.GetFont(handle);
  if (font == nullptr || font->open == 0) {
    handle = 0;
    fontHandle = 0;
    font = view.fonts.GetFont(0);
  }
  if (font == nullptr) return {};
  const TextFormat format = view.ShapeTextFormat(*this);
  std::int32_t height, width;
  if (format.scale != 0) {
    height = view.transform.WorldHeightToPixels(font->size);
    width = std::max(0, font->cellHeight > 0 ? MulDiv(height, font->averageWidth, font->cellHeight)
                                             : 0);
  } else {
    // A height read from a file may be any 32-bit number: its size, held to
    // the range, so that it can be negated for the logical font.
    height = format.pixelHeight == INT32_MIN ? INT32_MAX : std::abs(format.pixelHeight);
    width = 0;
    if (view.renderTarget == 1)
      height = std::int32_t(std::min(double(height) * view.lineWidthFactor, double(INT32_MAX)));
  }
  // A world height far below zero gives a height no font has; its negation
  // must still be a number.
  height = std::max(height, -INT32_MAX);
  gdi::LogFont lf = font->logfont;
  lf.height = -height;
  lf.width = width;
  lf.outPrecision = gdi::OUT_TT_ONLY_PRECIS;
  lf.escapement = lf.orientation = format.orientation;
  RealizedFont realized{height > 0 ? view.fonts.Realize(lf) : gdi::Font{}, height};
  if (realized.font) font->open = 1;
  return realized;
}

CTextShape::Measure CTextShape::MeasureText(DeviceContext &dc) const {
  return WithLaid(text, [&dc](LaidText &laid) { return laid.Measure(dc); });
}

int CTextShape::EffectiveOrientation(ShapeView &view, const TextFormat &format) const {
  if (format.orientation == 0) return 0;
  const CLogFont *font = view.fonts.GetFont(view.ShapeFont(*this));
  if (font == nullptr) font = view.fonts.GetFont(0);
  if (font == nullptr) return 0;
  const auto metrics = gdi::QueryFaceMetrics(font->logfont);
  return metrics && metrics->trueType ? format.orientation : 0;
}

namespace {

struct BlockOffsets {
  std::int32_t w = 0, h = 0, dx = 0, dy = 0, lines = 1;
};

BlockOffsets Offsets(const CTextShape::Measure &m, std::int32_t w, std::int32_t h,
                     const TextFormat &f, std::int32_t ascent) {
  BlockOffsets b;
  b.w = w;
  b.h = h;
  b.lines = std::max(1, m.lines);
  switch (f.alignment) {
  case 1:
    b.dy = h / 2;
    break;
  case 2:
    b.dy = ascent + h - h / b.lines;
    break;
  case 3:
    b.dy = h;
    break;
  default:
    break;
  }
  if (f.justification == 1) b.dx = w / 2;
  if (f.justification == 2) b.dx = w;
  return b;
}

} // namespace

void CTextShape::GetTextBoxDevice(ShapeView &view, DeviceContext &dc, DeviceRect &box,
                                  DevicePoint &a, std::array<DevicePoint, 5> &corners) {
  const TextFormat format = view.ShapeTextFormat(*this);
  const Measure m = MeasureText(dc);
  lineCount = std::max(1, m.lines);
  std::int32_t w = m.width, h = m.height;
  if (text.empty()) {
    w = 1;
    h = std::abs(dc.GetFont() ? dc.GetFont().GetLogFont().height : 0);
  } else if (const auto abc = dc.GetCharAbcWidths(DecodeAt(text, LastCodePointStart(text)))) {
    w -= abc->c;
  }
  const BlockOffsets b = Offsets(m, w, h, format, dc.GetTextMetrics().ascent);
  box = DeviceRect{a.x - b.dx, a.y - b.dy, a.x - b.dx + w + 1, a.y - b.dy + h + 1};
  corners = {DevicePoint{box.left, box.top}, DevicePoint{box.right, box.top},
             DevicePoint{box.right, box.bottom}, DevicePoint{box.left, box.bottom},
             DevicePoint{box.left, box.top}};
  DevicePoint offset{b.dx, b.dy};
  const int orientation = EffectiveOrientation(view, format);
  if (orientation != 0) {
    DevicePoint lo, hi;
    RotateDevicePoints(orientation, std::span<DevicePoint>(&offset, 1), DevicePoint{0, 0}, lo, hi);
    RotateDevicePoints(orientation, corners, a, lo, hi);
    box = DeviceRect{lo.x, lo.y, hi.x, hi.y};
  }
  a = DevicePoint{a.x - offset.x, a.y - offset.y};
}

CTextShape::BoxOffsets CTextShape::MeasureBoxOffsets(const ViewTransform &t, DeviceContext &dc,
                                                     const TextFormat &format) const {
  const Measure m = MeasureText(dc);
  std::int32_t w = m.width + std::abs(m.firstA) + std::abs(m.lastC), h = m.height;
  if (text.empty()) {
    w = 1;
    h = std::abs(dc.GetFont() ? dc.GetFont().GetLogFont().height : 0);
  }
  const BlockOffsets b = Offsets(m, w, h, format, dc.GetTextMetrics().ascent);
  return BoxOffsets{t.PixelsToWorldY(b.dy), t.PixelsToWorldY(h + 1),
                    t.PixelsToWorldX(std::abs(m.firstA) + b.dx), t.PixelsToWorldX(w + 1)};
}

void CTextShape::BoxAt(const BoxOffsets &o, const ViewTransform &t, double &left, double &top,
                       double &right, double &bottom) const {
  if (t.signY == 1) {
    top = anchor.y - o.top;
    bottom = top + o.height;
  } else {
    top = anchor.y + o.top;
    bottom = top - o.height;
  }
  if (t.signX == 1) {
    left = anchor.x - o.left;
    right = left + o.width;
  } else {
    left = anchor.x + o.left;
    right = left - o.width;
  }
}

void CTextShape::GetTextCorners(ShapeView &view, DeviceContext &dc, CadRect &box,
                                std::array<CadPoint, 5> *points) {
  const TextFormat format = view.ShapeTextFormat(*this);
  const ViewTransform &t = view.transform;
  double top, bottom, left, right;
  BoxAt(MeasureBoxOffsets(t, dc, format), t, left, top, right, bottom);
  box.Set(left, top, right, bottom);
  const int orientation = EffectiveOrientation(view, format);
  if (orientation == 0) return;
  std::array<CadPoint, 5> p = {anchor, CadPoint{right, top}, CadPoint{right, bottom},
                               CadPoint{left, bottom}, CadPoint{left, top}};
  double degrees = orientation / 10;
  if (t.signX == t.signY) degrees = -degrees;
  CadMatrix rot;
  rot.Rotate(degrees, anchor.x, anchor.y);
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    p[i] = rot.Apply(p[i]);
    if (i == 1) {
      x0 = x1 = p[i].x;
      y0 = y1 = p[i].y;
    }
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  box.Set(x0, y0, x1, y1);
  box.Normalize(t.Signs());
  if (points != nullptr) *points = p;
}

// ---- drawing, extent and hit test ----

void CTextShape::DrawText(ShapeView &view, DeviceContext &dc, const DeviceRect &clip, bool draw) {
  const TextFormat format = view.ShapeTextFormat(*this);
  const ViewTransform &t = view.transform;
  const DevicePoint a = t.WorldToDevice(anchor);
  const RealizedFont font = RealizeFont(view);
  if (format.scale != 0 && font.height <= 0) return;
  const gdi::Font old = dc.SelectFont(font.font);
  CadRect worldBox;
  GetTextCorners(view, dc, worldBox, nullptr);
  DeviceRect box;
  t.WorldRectToDevice(worldBox, box);
  // The anchor of a text far off the view sits at the edge of the device
  // range (the clip may reach that far behind a huge shape): every step
  // from it saturates.
  view.caret = {AddClamped(a.x, -3), AddClamped(a.y, -3)};
  // The part of the device being drawn: a text is drawn when its box meets
  // it, and a line is laid only as far as it can meet it. The clip alone
  // may reach beyond the device (it grows with what is drawn over), where
  // nothing shows: a paint lays the same glyphs whatever it grew from.
  DeviceRect area = clip;
  if (const std::optional<DeviceRect> device = dc.DeviceArea())
    area = DeviceRect{std::max(clip.left, device->left), std::max(clip.top, device->top),
                      std::min(clip.right, device->right), std::min(clip.bottom, device->bottom)};
  if (draw && DeviceRectsMeet(Inflated(box, 1), area)) {
    const Measure m = MeasureText(dc);
    const gdi::TextMetrics tm = dc.GetTextMetrics();
    const std::int32_t lines = std::max(1, m.lines);
    std::int32_t y;
    switch (format.alignment) {
    case 1:
      y = AddClamped(a.y, -m.height / 2);
      break;
    case 2:
      y = AddClamped(a.y, m.height / lines - tm.ascent - m.height);
      break;
    case 3:
      y = AddClamped(a.y, -m.height);
      break;
    default:
      y = a.y;
      break;
    }
    const int orientation = EffectiveOrientation(view, format);
    DevicePoint caret = view.caret;
    // Letters too small to read are drawn as bars.
    const bool bars = tm.height < LaidText::kLegibleCellPixels;
    // A line is placed by its advance; one that starts at the anchor is
    // drawn within its bound until its advance is needed.
    const bool placed = format.justification == 1 || format.justification == 2;
    WithLaid(text, [&](LaidText &laid) {
      const std::int32_t lineHeight = tm.height;
      for (std::size_t i = 0; i < laid.LineCount(); ++i) {
        if (laid.Line(i).empty()) {
          caret = {AddClamped(a.x, -3), AddClamped(y, lineHeight - 3)};
          y = AddClamped(y, lineHeight);
          continue;
        }
        const std::int32_t cx = bars     ? laid.LineBarAdvance(dc, i)
                                : placed ? laid.LineAdvance(dc, i)
                                         : laid.LineBound(dc, i);
        std::int32_t x = a.x;
        const std::int32_t away = t.signX == 1 ? -1 : 1;
        if (format.justification == 1) x = AddClamped(x, away * cx / 2);
        if (format.justification == 2) x = AddClamped(x, away * cx);
        DevicePoint start{x, y};
        if (orientation != 0) {
          DevicePoint lo, hi;
          RotateDevicePoints(orientation, std::span<DevicePoint>(&start, 1), a, lo, hi);
        }
        DrawLine(dc, laid, i, start, cx, area, bars, view.paintGlyphsLeft);
        caret = {AddClamped(x, cx - 3), AddClamped(y, -3)};
        y = AddClamped(y, lineHeight);
      }
    });
    if (EndsWithBreak(text)) caret = {AddClamped(a.x, -3), AddClamped(y, -3)};
    if (orientation != 0) {
      DevicePoint lo, hi;
      RotateDevicePoints(orientation, std::span<DevicePoint>(&caret, 1), a, lo, hi);
    }
    view.caret = caret;
  }
  dc.SelectFont(old);
}

bool CTextShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  DeviceRect box;
  view.transform.WorldRectToDevice(extent, box);
  box.right = AddClamped(box.right, 1);
  box.bottom = AddClamped(box.bottom, 1);
  if (!DeviceRectsMeet(box, clip)) return false;
  DrawText(view, dc, clip, true);
  return true;
}

void CTextShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen, bool) {
  DeviceContext &dc = view.MeasureContext();
  const gdi::Font font = RealizeFont(view).font;
  TextBoxMemo *memo = view.textBoxMemo_;
  const TextFormat format = memo != nullptr ? view.ShapeTextFormat(*this) : TextFormat{};
  if (memo != nullptr && format.orientation == 0) {
    // An unturned text: its box is its anchor and the offsets, which the
    // memo holds when the text before was measured alike.
    const ViewTransform &t = view.transform;
    if (!memo->Holds(dc, font, text, format, t)) {
      const gdi::Font old = dc.SelectFont(font);
      const BoxOffsets offsets = MeasureBoxOffsets(t, dc, format);
      dc.SelectFont(old);
      memo->Keep(dc, font, text, format, t, offsets);
    }
    double left, top, right, bottom;
    BoxAt(memo->offsets_, t, left, top, right, bottom);
    out.Set(left, top, right, bottom);
  } else {
    const gdi::Font old = dc.SelectFont(font);
    GetTextCorners(view, dc, out, nullptr);
    dc.SelectFont(old);
  }
  out.Normalize(view.transform.Signs());
  if (withPen) ExtentPenMargin(out, view);
  if (withSticky) ExtentStickyMargin(out, view);
}

bool CTextShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  CadRect extent;
  GetExtent(extent, view, false, false, false);
  if (!HitTestAperture(p, extent, filled, view)) return false;
  const TextFormat format = view.ShapeTextFormat(*this);
  if (format.orientation == 0) return true;
  DeviceContext &dc = view.MeasureContext();
  const gdi::Font old = dc.SelectFont(RealizeFont(view).font);
  DevicePoint a = view.transform.WorldToDevice(anchor);
  DeviceRect box;
  std::array<DevicePoint, 5> corners;
  GetTextBoxDevice(view, dc, box, a, corners);
  dc.SelectFont(old);
  const DevicePoint dp = view.transform.WorldToDevice(p);
  int crossings = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (HitTestSegment(corners[i], corners[i + 1], dp, true)) ++crossings;
  return crossings % 2 == 1;
}

// ---- the memo of many texts measured at once ----

TextBoxMemo::TextBoxMemo(ShapeView &view) : view_(view), outer_(view.textBoxMemo_) {
  view.textBoxMemo_ = this;
}

TextBoxMemo::~TextBoxMemo() {
  view_.textBoxMemo_ = outer_;
}

bool TextBoxMemo::Holds(const DeviceContext &dc, const gdi::Font &font, std::string_view text,
                        const TextFormat &format, const ViewTransform &t) const {
  return dc_ == &dc && font_ == font && alignment_ == format.alignment &&
         justification_ == format.justification && scaleX_ == t.scaleX && scaleY_ == t.scaleY &&
         text_ == text;
}

void TextBoxMemo::Keep(const DeviceContext &dc, const gdi::Font &font, std::string_view text,
                       const TextFormat &format, const ViewTransform &t,
                       const CTextShape::BoxOffsets &offsets) {
  dc_ = nullptr;
  text_.assign(text); // the one step that can fail
  dc_ = &dc;
  if (!(font_ == font)) font_ = font; // most texts keep the font: no count to change
  alignment_ = format.alignment;
  justification_ = format.justification;
  scaleX_ = t.scaleX;
  scaleY_ = t.scaleY;
  offsets_ = offsets;
}

} // namespace plotra
