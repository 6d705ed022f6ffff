#include "plotra/view/band_render.h"

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/thread_team/side_by_side.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

// Below this many pixels per band, handing it to another thread costs more
// than it saves.
constexpr std::int64_t kPixelsPerBand = std::int64_t(1) << 17;
constexpr std::int32_t kMinBandRows = 16;
// Bands at most, one a core: every shape that crosses a band's edge is
// drawn (and clipped) in both bands, so more bands than cores cost more
// processor time than they gain in balance.
constexpr unsigned kMaxBands = 16;

// Room made for the record at first.
constexpr std::size_t kFirstCommands = std::size_t(1) << 14;

// What a record holds at most before it is played into the bands and begun
// again, so that a paint's memory stays bounded however much it draws:
// commands (with their states), points, text bytes, and the bytes of the
// pixels its bitmaps keep alive (pictures made for the paint, which it would
// otherwise hold until its end).
constexpr std::size_t kMaxRecordedCommands = std::size_t(1) << 18;
constexpr std::size_t kMaxRecordedPoints = std::size_t(1) << 22;
constexpr std::size_t kMaxRecordedText = std::size_t(1) << 24;
constexpr std::size_t kMaxRecordedBitmapBytes = std::size_t(64) << 20;

constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max();

std::int32_t Clamped(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, -kFar - 1, kFar));
}

gdi::Rect OrderedBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                     std::int64_t margin) {
  return gdi::Rect{Clamped(std::min(l, r) - margin), Clamped(std::min(t, b) - margin),
                   Clamped(std::max(l, r) + margin), Clamped(std::max(t, b) + margin)};
}

gdi::Rect Intersection(const gdi::Rect &a, const gdi::Rect &b) {
  return gdi::Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const gdi::Rect &r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// The memory of an image, taken once on the calling thread; each band's
// painter gets an image of its own over it (a paint device that no other
// painter holds).
struct Pixels {
  uchar *bits = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  qsizetype bytesPerLine = 0;
  QImage::Format format = QImage::Format_RGB32;
  QImage View() const { return QImage(bits, width, height, bytesPerLine, format); }
};

enum class Op : std::uint8_t {
  kSegment,
  kPolyline,
  kPolygon,
  kRectangle,
  kEllipse,
  kRoundRect,
  kArc,
  kPie,
  kChord,
  kFillRect,
  kSetPixel,
  kText,
  kStretchDib,
  kFocusRect,
};

// What a primitive is drawn with.
struct State {
  gdi::LogPen pen;
  gdi::LogBrush brush;
  gdi::Font font;
  int bkMode = gdi::OPAQUE;
  gdi::ColorRef bkColor = 0;
  gdi::ColorRef textColor = 0;
  std::optional<gdi::Rect> clip;
};

struct Command {
  Op op = Op::kSegment;
  std::uint32_t state = 0;
  // Box (left, top, right, bottom) and two more values: corner sizes, or
  // the radial points of an arc; a segment's two ends.
  std::int32_t v[8] = {};
  // Points, text bytes, or the index of a brush or bitmap.
  std::size_t first = 0;
  std::size_t count = 0;
  // The pixels it can touch at most (before clipping).
  gdi::Rect reach;
};

struct BitmapCall {
  gdi::PixelBitmap bitmap;
  gdi::Rect source;
};

class Recording {
public:
  std::vector<State> states;
  std::vector<Command> commands;
  std::vector<gdi::Point> points;
  std::string text;
  std::vector<gdi::LogBrush> brushes;
  std::vector<BitmapCall> bitmaps;
  // The bytes of the pixels the bitmaps keep alive, each bitmap counted
  // once where calls in a row share it.
  std::size_t bitmapBytes = 0;

  void Play(gdi::DeviceContext &dc, const gdi::Rect &band) const;
  bool Full() const {
    return commands.size() >= kMaxRecordedCommands || points.size() >= kMaxRecordedPoints ||
           text.size() >= kMaxRecordedText || bitmapBytes >= kMaxRecordedBitmapBytes;
  }
  void Clear() {
    states.clear();
    commands.clear();
    points.clear();
    text.clear();
    brushes.clear();
    bitmaps.clear();
    bitmapBytes = 0;
  }

private:
  mutable std::mutex textLock;
};

// Plays records into the bands of an image side by side.
class BandPlayer {
public:
  BandPlayer(const Pixels &pixels, unsigned bands) : pixels_(pixels), bands_(bands) {}
  void Play(const Recording &record) const;

private:
  Pixels pixels_;
  unsigned bands_;
};

// The context `paint` draws on: it keeps each primitive with the state it
// was drawn in and answers queries from a context on the image.
class RecordingContext final : public gdi::DeviceContext {
public:
  // A record that is full is played by `player` and begun again before the
  // next primitive.
  RecordingContext(QImage &image, Recording &record, const BandPlayer &player)
      : measure_(image), record_(record), player_(player) {
    record_.commands.reserve(kFirstCommands);
    record_.states.reserve(kFirstCommands);
  }

  bool Polyline(std::span<const gdi::Point> points) override {
    if (points.empty()) return false;
    AddPoints(Op::kPolyline, points);
    return true;
  }
  bool Polygon(std::span<const gdi::Point> points) override {
    if (points.size() < 2) return false;
    AddPoints(Op::kPolygon, points);
    return true;
  }
  bool Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
    return AddFigure(Op::kRectangle, l, t, r, b, {});
  }
  bool Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
    return AddFigure(Op::kEllipse, l, t, r, b, {});
  }
  bool RoundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw,
                 std::int32_t ch) override {
    return AddFigure(Op::kRoundRect, l, t, r, b, {cw, ch, 0, 0});
  }
  bool Arc(const gdi::Rect &box, gdi::Point s, gdi::Point e) override {
    return AddFigure(Op::kArc, box.left, box.top, box.right, box.bottom, {s.x, s.y, e.x, e.y});
  }
  bool Pie(const gdi::Rect &box, gdi::Point s, gdi::Point e) override {
    return AddFigure(Op::kPie, box.left, box.top, box.right, box.bottom, {s.x, s.y, e.x, e.y});
  }
  bool Chord(const gdi::Rect &box, gdi::Point s, gdi::Point e) override {
    return AddFigure(Op::kChord, box.left, box.top, box.right, box.bottom, {s.x, s.y, e.x, e.y});
  }
  bool FillRect(const gdi::Rect &box, const gdi::LogBrush &brush) override {
    Command &c = Add(Op::kFillRect, OrderedBox(box.left, box.top, box.right, box.bottom, 1));
    SetBox(c, box.left, box.top, box.right, box.bottom);
    c.first = record_.brushes.size();
    record_.brushes.push_back(brush);
    return true;
  }
  bool SetPixel(std::int32_t x, std::int32_t y, gdi::ColorRef color) override {
    Command &c = Add(Op::kSetPixel, OrderedBox(x, y, std::int64_t(x) + 1, std::int64_t(y) + 1, 0));
    c.v[0] = x;
    c.v[1] = y;
    c.v[2] = std::int32_t(color);
    return true;
  }
  bool TextOut(std::int32_t x, std::int32_t y, std::string_view text) override {
    // A text a painter would skip as drawn already in its run is not kept:
    // the record holds what the bands draw.
    if (TextRun().JoinTextRun(x, y, text)) return true;
    // Glyphs, escapement and the opaque cell reach where the font takes
    // them: every band plays the text.
    Command &c = Add(Op::kText, gdi::Rect{-kFar - 1, -kFar - 1, kFar, kFar});
    c.v[0] = x;
    c.v[1] = y;
    c.first = record_.text.size();
    c.count = text.size();
    record_.text.append(text);
    return true;
  }
  bool RepeatsText(std::int32_t x, std::int32_t y, std::string_view text) const override {
    return TextRun().RepeatsText(x, y, text);
  }
  gdi::Size GetTextExtent(std::string_view text) const override {
    measure_.SelectFont(GetFont());
    return measure_.GetTextExtent(text);
  }
  std::optional<gdi::AbcWidths> GetCharAbcWidths(char32_t ch) const override {
    measure_.SelectFont(GetFont());
    return measure_.GetCharAbcWidths(ch);
  }
  gdi::TextMetrics GetTextMetrics() const override {
    measure_.SelectFont(GetFont());
    return measure_.GetTextMetrics();
  }
  gdi::DeviceCaps GetDeviceCaps() const override { return measure_.GetDeviceCaps(); }
  std::optional<gdi::Rect> DeviceArea() const override { return measure_.DeviceArea(); }
  bool StretchDib(const gdi::Rect &destination, const gdi::PixelBitmap &image,
                  const gdi::Rect &source) override {
    Command &c = Add(Op::kStretchDib, OrderedBox(destination.left, destination.top,
                                                 destination.right, destination.bottom, 1));
    SetBox(c, destination.left, destination.top, destination.right, destination.bottom);
    c.first = record_.bitmaps.size();
    if (image.owner &&
        (record_.bitmaps.empty() || record_.bitmaps.back().bitmap.bits != image.bits))
      record_.bitmapBytes += std::size_t(image.bytesPerLine) * std::size_t(image.height);
    record_.bitmaps.push_back(BitmapCall{image, source});
    return true;
  }
  bool DrawFocusRect(const gdi::Rect &box) override {
    Command &c = Add(Op::kFocusRect, OrderedBox(box.left, box.top, box.right, box.bottom, 1));
    SetBox(c, box.left, box.top, box.right, box.bottom);
    return true;
  }

protected:
  bool DrawSegment(gdi::Point from, gdi::Point to) override {
    Command &c = Add(Op::kSegment, OrderedBox(from.x, from.y, to.x, to.y, PenMargin()));
    c.v[0] = from.x;
    c.v[1] = from.y;
    c.v[2] = to.x;
    c.v[3] = to.y;
    return true;
  }

private:
  bool SameState(const State &s) const {
    return s.pen == GetPen() && s.brush == GetBrush() && s.bkMode == GetBkMode() &&
           s.bkColor == GetBkColor() && s.textColor == GetTextColor() && s.clip == GetClipRect() &&
           s.font == GetFont();
  }

  // How far the selected pen reaches beyond the points it strokes: half a
  // wide pen's width with its round caps and joins, with room to spare.
  std::int64_t PenMargin() const { return std::int64_t(std::max(1, GetPen().width)) + 2; }

  static void SetBox(Command &c, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    c.v[0] = l;
    c.v[1] = t;
    c.v[2] = r;
    c.v[3] = b;
  }

  // The context on the image keeps the run of texts the record holds, in
  // the state they are drawn in.
  gdi::PainterDeviceContext &TextRun() const {
    measure_.SelectFont(GetFont());
    measure_.SetBkMode(GetBkMode());
    measure_.SetTextColor(GetTextColor());
    measure_.SetClipRect(GetClipRect());
    return measure_;
  }

  Command &Add(Op op, const gdi::Rect &reach) {
    // Anything else drawn may cover a text: the run ends.
    if (op != Op::kText) measure_.EndTextRun();
    if (record_.Full()) {
      player_.Play(record_);
      record_.Clear();
    }
    std::vector<State> &states = record_.states;
    if (states.empty() || !SameState(states.back()))
      states.push_back(State{GetPen(), GetBrush(), GetFont(), GetBkMode(), GetBkColor(),
                             GetTextColor(), GetClipRect()});
    Command &c = record_.commands.emplace_back();
    c.op = op;
    c.state = std::uint32_t(record_.states.size() - 1);
    c.reach = reach;
    return c;
  }

  void AddPoints(Op op, std::span<const gdi::Point> points) {
    std::int64_t l = points[0].x, t = points[0].y, r = l, b = t;
    for (const gdi::Point &p : points) {
      l = std::min<std::int64_t>(l, p.x);
      t = std::min<std::int64_t>(t, p.y);
      r = std::max<std::int64_t>(r, p.x);
      b = std::max<std::int64_t>(b, p.y);
    }
    Command &c = Add(op, OrderedBox(l, t, r + 1, b + 1, PenMargin()));
    c.first = record_.points.size();
    c.count = points.size();
    record_.points.insert(record_.points.end(), points.begin(), points.end());
  }

  bool AddFigure(Op op, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                 std::array<std::int32_t, 4> more) {
    Command &c = Add(op, OrderedBox(l, t, r, b, PenMargin()));
    SetBox(c, l, t, r, b);
    std::copy(more.begin(), more.end(), c.v + 4);
    return true;
  }

  mutable gdi::PainterDeviceContext measure_;
  Recording &record_;
  const BandPlayer &player_;
};

void Recording::Play(gdi::DeviceContext &dc, const gdi::Rect &band) const {
  std::size_t current = states.size();
  for (const Command &c : commands) {
    // The state is selected only for what reaches the band.
    const State &s = states[c.state];
    const gdi::Rect clip = s.clip ? Intersection(band, OrderedBox(s.clip->left, s.clip->top,
                                                                  s.clip->right, s.clip->bottom, 0))
                                  : band;
    if (IsEmpty(Intersection(clip, c.reach))) continue;
    if (c.state != current) {
      dc.SelectPen(s.pen);
      dc.SelectBrush(s.brush);
      if (!(dc.GetFont() == s.font)) dc.SelectFont(s.font);
      dc.SetBkMode(s.bkMode);
      dc.SetBkColor(s.bkColor);
      dc.SetTextColor(s.textColor);
      dc.SetClipRect(clip);
      current = c.state;
    }
    const std::int32_t *v = c.v;
    const gdi::Rect box{v[0], v[1], v[2], v[3]};
    switch (c.op) {
    case Op::kSegment:
      dc.MoveTo(v[0], v[1]);
      dc.LineTo(v[2], v[3]);
      break;
    case Op::kPolyline:
      dc.Polyline(std::span<const gdi::Point>(points.data() + c.first, c.count));
      break;
    case Op::kPolygon:
      dc.Polygon(std::span<const gdi::Point>(points.data() + c.first, c.count));
      break;
    case Op::kRectangle:
      dc.Rectangle(v[0], v[1], v[2], v[3]);
      break;
    case Op::kEllipse:
      dc.Ellipse(v[0], v[1], v[2], v[3]);
      break;
    case Op::kRoundRect:
      dc.RoundRect(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case Op::kArc:
      dc.Arc(box, gdi::Point{v[4], v[5]}, gdi::Point{v[6], v[7]});
      break;
    case Op::kPie:
      dc.Pie(box, gdi::Point{v[4], v[5]}, gdi::Point{v[6], v[7]});
      break;
    case Op::kChord:
      dc.Chord(box, gdi::Point{v[4], v[5]}, gdi::Point{v[6], v[7]});
      break;
    case Op::kFillRect:
      dc.FillRect(box, brushes[c.first]);
      break;
    case Op::kSetPixel:
      dc.SetPixel(v[0], v[1], gdi::ColorRef(v[2]));
      break;
    case Op::kText: {
      // Bands draw text one at a time: the font engine's caches are shared
      // by every copy of a font.
      const std::lock_guard<std::mutex> lock(textLock);
      dc.TextOut(v[0], v[1], std::string_view(text.data() + c.first, c.count));
      break;
    }
    case Op::kStretchDib:
      dc.StretchDib(box, bitmaps[c.first].bitmap, bitmaps[c.first].source);
      break;
    case Op::kFocusRect:
      dc.DrawFocusRect(box);
      break;
    }
  }
}

void BandPlayer::Play(const Recording &record) const {
  const std::int32_t width = pixels_.width, height = pixels_.height;
  const unsigned bands = bands_;
  RunSideBySide(bands, [&](unsigned band) {
    const std::int32_t top = std::int32_t(std::int64_t(height) * band / bands);
    const std::int32_t bottom = std::int32_t(std::int64_t(height) * (band + 1) / bands);
    QImage rows = pixels_.View();
    gdi::PainterDeviceContext dc(rows);
    record.Play(dc, gdi::Rect{0, top, width, bottom});
  });
}

} // namespace

unsigned PaintBandsFor(std::int32_t width, std::int32_t height) {
  const unsigned cores = std::min(WorkThreads(), kMaxBands);
  if (cores < 2 || width <= 0 || height <= 0) return 1;
  const std::int64_t byPixels = std::int64_t(width) * height / kPixelsPerBand;
  const std::int64_t byRows = height / kMinBandRows;
  return unsigned(std::clamp<std::int64_t>(std::min(byPixels, byRows), 1, cores));
}

void PaintInBands(QImage &image, unsigned bands,
                  const std::function<void(gdi::DeviceContext &)> &paint) {
  const QImage::Format format = image.format();
  const bool paintable = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                         format == QImage::Format_ARGB32_Premultiplied;
  bands = std::min<unsigned>(bands, unsigned(std::max(1, image.height())));
  if (bands <= 1 || !paintable) {
    gdi::PainterDeviceContext dc(image);
    paint(dc);
    return;
  }
  const Pixels pixels{image.bits(), image.width(), image.height(), image.bytesPerLine(), format};
  const BandPlayer player(pixels, bands);
  Recording record;
  {
    QImage measured = pixels.View();
    RecordingContext recorder(measured, record, player);
    paint(recorder);
  }
  player.Play(record);
}

} // namespace plotra
