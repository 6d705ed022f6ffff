#include "plotra/document/laid_text.h"

#include "platform/text/utf8.h"

#include <QChar>

#include <algorithm>
#include <atomic>
#include <limits>

namespace plotra {

namespace gdi = platform::gdi;

namespace {

constexpr char32_t kTab = U'\t';
constexpr char32_t kSpace = U' ';
constexpr char32_t kZeroWidthJoiner = U'\u200D';
// The widest a tab advances: to the shaper's next tab stop, 80 pixels on.
constexpr std::int64_t kTabStop = 80;

bool IsControl(char32_t c) {
  if (c < 0x80) return (c < 0x20 && c != kTab) || c == 0x7F;
  return QChar::category(c) == QChar::Other_Control;
}

// Characters the shaper gives no width: format characters (the zero-width
// space and joiners, marks of direction, tags) and variation selectors.
bool HasNoWidth(char32_t c) {
  if (c < 0x80) return false;
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  return QChar::category(c) == QChar::Other_Format || c == 0x034F;
}

// Pictographs a joiner joins into one: emoji and the symbols they grew from.
bool IsPictograph(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
}

bool IsMark(char32_t c) {
  if (c < 0x300) return false; // the first marks are the combining diacritics
  switch (QChar::category(c)) {
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
  case QChar::Mark_Enclosing:
    return true;
  default:
    return false;
  }
}

// Calls `line(text)` for each line of a text split at CR LF; a final line
// break adds no line here.
template <typename Line> void ForEachRawLine(std::string_view text, Line &&line) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t br = text.find("\r\n", start);
    if (br == std::string_view::npos) {
      line(text.substr(start));
      return;
    }
    line(text.substr(start, br - start));
    start = br + 2;
  }
}

// Calls `keep(begin, end, c)` for each character of `line` that is laid,
// with its bytes.
template <typename Keep> void ForEachLaidChar(std::string_view line, Keep &&keep) {
  std::size_t marks = 0, noWidth = 0;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t begin = i;
    const char32_t c = platform::text::nextCodePoint(line, i);
    if (IsControl(c)) continue;
    if (IsMark(c)) {
      if (++marks > LaidText::kMarksOnABase) continue;
    } else if (HasNoWidth(c)) {
      if (++noWidth > LaidText::kNoWidthInARun) continue;
    } else {
      marks = noWidth = 0;
    }
    keep(begin, i, c);
  }
}

// Whether a line is laid with a character left out.
bool LeavesOut(std::string_view line) {
  std::size_t kept = 0;
  ForEachLaidChar(line, [&](std::size_t begin, std::size_t end, char32_t) { kept += end - begin; });
  return kept != line.size();
}

bool EndsInBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

char32_t FirstChar(std::string_view s) {
  std::size_t i = 0;
  return platform::text::nextCodePoint(s, i);
}

char32_t LastChar(std::string_view s) {
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return platform::text::nextCodePoint(s, i);
}

std::atomic<std::uint64_t> glyphsLaid{0};

} // namespace

std::uint64_t LaidText::GlyphsLaid() {
  return glyphsLaid.load(std::memory_order_relaxed);
}

bool LaidText::Lay(gdi::DeviceContext &dc, std::int32_t x, std::int32_t y, std::string_view text,
                   std::uint32_t chars, std::int64_t &glyphsLeft) {
  // A text the device skips as drawn already lays nothing.
  if (dc.RepeatsText(x, y, text)) return true;
  if (glyphsLeft < std::int64_t(chars)) return false;
  glyphsLeft -= chars;
  glyphsLaid.fetch_add(chars, std::memory_order_relaxed);
  dc.TextOut(x, y, text);
  return true;
}

LaidText::LaidText(std::string_view text) : endsWithBreak_(EndsInBreak(text)) {
  bool leavesOut = false;
  ForEachRawLine(text, [&](std::string_view line) { leavesOut = leavesOut || LeavesOut(line); });
  if (leavesOut) laid_.reserve(text.size());
  ForEachRawLine(text, [&](std::string_view line) {
    LineInfo info;
    const std::size_t lineStart = std::size_t(line.data() - text.data());
    info.begin = leavesOut ? laid_.size() : lineStart;
    ForEachLaidChar(line, [&](std::size_t begin, std::size_t end, char32_t c) {
      if (leavesOut) laid_.append(line.substr(begin, end - begin));
      ++info.chars;
      if (c == kTab) ++info.tabs;
      if (IsMark(c) || HasNoWidth(c)) ++info.widthless;
    });
    info.end = leavesOut ? laid_.size() : lineStart + line.size();
    lines_.push_back(info);
  });
  text_ = leavesOut ? std::string_view(laid_) : text;
}

std::string_view LaidText::Line(std::size_t i) const {
  return text_.substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
}

LaidText::Measures &LaidText::With(gdi::DeviceContext &dc) {
  const gdi::Font &font = dc.GetFont();
  if (!measures_.used || !font.IsWatched(measures_.font)) {
    measures_.used = true;
    measures_.font = font.Watch();
    measures_.block = false;
    measures_.bounds.assign(lines_.size(), -1);
    measures_.advances.assign(lines_.size(), -1);
    measures_.pieces.clear();
  }
  return measures_;
}

std::int32_t LaidText::Bound(const LineInfo &line, const gdi::TextMetrics &tm) const {
  const std::int64_t perChar =
      std::max<std::int64_t>(tm.maxCharWidth, std::int64_t(kBoundEms) * tm.height);
  const std::int64_t bound =
      std::int64_t(line.chars - line.tabs) * perChar + std::int64_t(line.tabs) * kTabStop;
  return std::int32_t(std::min<std::int64_t>(bound, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t LaidText::WholeLineChars(std::int32_t cellHeight) {
  return std::uint32_t(std::clamp(32768 / std::max(1, cellHeight), 16, 256));
}

std::int32_t LaidText::LineBound(gdi::DeviceContext &dc, std::size_t line) {
  Measures &m = With(dc);
  std::int32_t &bound = m.bounds[line];
  if (bound < 0) {
    const gdi::TextMetrics tm = dc.GetTextMetrics();
    bound = lines_[line].chars <= WholeLineChars(tm.height) ? LineAdvance(dc, line)
                                                            : Bound(lines_[line], tm);
  }
  return bound;
}

std::int32_t LaidText::LineAdvance(gdi::DeviceContext &dc, std::size_t line) {
  Measures &m = With(dc);
  std::int32_t &advance = m.advances[line];
  if (advance < 0) {
    const LineInfo &info = lines_[line];
    const gdi::TextMetrics tm = dc.GetTextMetrics();
    if (info.chars <= WholeLineChars(tm.height)) {
      advance = std::max(0, dc.GetTextExtent(Line(line)).cx);
    } else {
      Pieces &pieces = PiecesOf(dc, line);
      while (MeasureNextPiece(dc, Line(line), pieces)) {
      }
      // Pieces laid apart lose what the shaper would have kerned between
      // them: never beyond the bound the box takes.
      advance = std::int32_t(std::min<std::int64_t>(pieces.Reach(), Bound(info, tm)));
    }
  }
  return advance;
}

std::int32_t LaidText::LineBarAdvance(gdi::DeviceContext &dc, std::size_t line) {
  Measures &m = With(dc);
  const LineInfo &info = lines_[line];
  const gdi::TextMetrics tm = dc.GetTextMetrics();
  if (m.advances[line] >= 0 || info.chars <= WholeLineChars(tm.height))
    return LineAdvance(dc, line);
  const std::int64_t letters = std::int64_t(info.chars) - info.tabs - info.widthless;
  const std::int64_t estimate =
      letters * std::max(1, tm.aveCharWidth) + std::int64_t(info.tabs) * kTabStop;
  return std::int32_t(std::min<std::int64_t>(estimate, LineBound(dc, line)));
}

TextBlockMeasure LaidText::Measure(gdi::DeviceContext &dc) {
  Measures &m = With(dc);
  if (m.block) return m.measure;
  TextBlockMeasure b;
  const std::int32_t cell = dc.GetTextMetrics().height;
  b.lines = std::int32_t(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    b.height += cell;
    const std::string_view line = Line(i);
    if (line.empty()) continue;
    b.width = std::max(b.width, LineBound(dc, i));
    const char32_t first = FirstChar(line);
    const char32_t last = LastChar(line);
    const auto firstAbc = dc.GetCharAbcWidths(first);
    if (firstAbc && std::abs(firstAbc->a) > std::abs(b.firstA)) b.firstA = firstAbc->a;
    // A line of one character (or ending with its first) asks once.
    const auto lastAbc = last == first ? firstAbc : dc.GetCharAbcWidths(last);
    if (lastAbc && std::abs(lastAbc->c) > std::abs(b.lastC)) b.lastC = lastAbc->c;
  }
  if (endsWithBreak_) {
    ++b.lines;
    b.height += cell;
  }
  m.measure = b;
  m.block = true;
  return b;
}

LaidText::Pieces &LaidText::PiecesOf(gdi::DeviceContext &dc, std::size_t line) {
  Measures &m = With(dc);
  for (Pieces &p : m.pieces)
    if (p.line == line) return p;
  Pieces &p = m.pieces.emplace_back();
  p.line = line;
  return p;
}

std::size_t LaidText::Pieces::FirstReaching(std::int64_t offset) const {
  return std::size_t(std::lower_bound(reach.begin(), reach.end(), offset) - reach.begin());
}

bool LaidText::MeasureNextPiece(gdi::DeviceContext &dc, std::string_view line, Pieces &pieces) {
  const std::size_t begin = pieces.ends.empty() ? 0 : pieces.ends.back();
  if (begin >= line.size()) return false;
  // A few large letters a piece, so that a piece reaches little beyond
  // the device; words of letters of a usual size.
  const std::int32_t em = std::max(1, dc.GetTextMetrics().height);
  const auto maxChars = std::uint32_t(std::clamp(4096 / em, 4, 32));
  const LaidPiece piece = LaidPieceEnd(line, begin, maxChars);
  const std::int32_t width = dc.GetTextExtent(line.substr(begin, piece.end - begin)).cx;
  pieces.ends.push_back(piece.end);
  pieces.chars.push_back(piece.chars);
  pieces.reach.push_back(pieces.Reach() + std::max(0, width));
  return true;
}

LaidPiece LaidPieceEnd(std::string_view line, std::size_t begin, std::uint32_t maxChars) {
  const std::uint32_t most = maxChars * kPieceCharsPerLetter;
  std::uint32_t chars = 0, letters = 0;
  char32_t previous = 0;
  for (std::size_t i = begin; i < line.size();) {
    std::size_t next = i;
    const char32_t c = platform::text::nextCodePoint(line, next);
    if (chars >= most) return {i, chars};
    // A piece never ends before a mark or a joiner, nor between a joiner
    // and the pictograph it joins to the one before.
    const bool mayEndBefore = chars > 0 && !IsMark(c) && c != kZeroWidthJoiner &&
                              !(previous == kZeroWidthJoiner && IsPictograph(c));
    if (mayEndBefore && letters >= maxChars) return {i, chars};
    ++chars;
    if (!HasNoWidth(c)) ++letters;
    previous = c;
    i = next;
    if (c == kSpace && letters >= (maxChars + 1) / 2) {
      // The space ends the piece unless a mark sits on it.
      std::size_t after = i;
      if (i >= line.size() || !IsMark(platform::text::nextCodePoint(line, after)))
        return {i, chars};
    }
  }
  return {line.size(), chars};
}

} // namespace plotra
