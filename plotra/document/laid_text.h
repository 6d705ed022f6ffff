#pragma once
// A text shape's text as it is laid: measured and drawn line by line
// through the device context, so as Qt's shaper lays it, within a cost that
// does not grow with what cannot show.
//
// - Lines are split at CR LF. Control characters (tabs excepted) are not
//   laid: they draw no letter, and the shaper looks each up in every face
//   of the machine before it gives up. A run of combining marks keeps its
//   first kMarksOnABase marks on their base (the bound of Unicode's
//   stream-safe text): the shaper's cost grows with the square of a run,
//   and further marks only stack out of sight. A run of characters of no
//   width (format characters, variation selectors, tags) keeps its first
//   kNoWidthInARun: they show nothing, and the longest sequence they make
//   (a flag of tags) is shorter.
// - A line of at most WholeLineChars characters is measured whole, as the
//   shaper lays it. A longer one is boxed by a bound of its advance
//   (kBoundEms cells a character, a tab at least a tab stop), so that the
//   lines of a file of megabytes are not all shaped to find boxes that
//   reach far off the view. The bound only decides what cannot meet the
//   view: a line is placed (justified) and drawn by its advance, the sum of
//   its pieces, measured when first asked for with a font and kept.
// - A line that reaches far beyond the part of the device being drawn is
//   drawn in pieces of a few characters (a word where one ends in time),
//   each laid by the shaper and placed after the pieces before it, and only
//   the pieces that can meet that part are measured and drawn. A piece ends
//   where the shaper lets a line part: never before a mark, nor between a
//   joiner and the pictograph it joins, and characters of no width (format
//   characters, variation selectors, tags) do not count towards its letters,
//   up to a hard bound of characters a piece.
// - What a device shows bounds what is laid: letters whose cell is lower
//   than kLegibleCellPixels are drawn as the bar their ink makes (Bar), and
//   a paint lays at most one glyph for every kPixelsPerGlyph pixels of its
//   device (PaintGlyphBudget); what it draws once they are spent is drawn
//   as bars too. Every glyph handed to the device to draw is counted
//   (GlyphsLaid); a text the device skips as drawn already (a label
//   stacked on itself) is not handed to it and costs nothing.
//
// What a font measured is kept with the text (the last font only), for
// every shape that shares it (SharedText).

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plotra {

// What the lines of a text measure, in pixels.
struct TextBlockMeasure {
  std::int32_t width = 0;  // widest line
  std::int32_t height = 0; // all lines
  std::int32_t lines = 0;
  std::int32_t firstA = 0; // A width of a first character (largest magnitude)
  std::int32_t lastC = 0;  // C width of a last character (largest magnitude)
};

class LaidText {
public:
  static constexpr std::size_t kMarksOnABase = 30;
  static constexpr std::size_t kNoWidthInARun = 30;
  static constexpr std::int32_t kBoundEms = 3;
  // How many characters a line measured whole may have at a cell height:
  // 256 up to cells of 128 pixels; above, where the shaper lays each letter
  // from its outline every time (some half microsecond each), as many as
  // stay within 32,768 pixels of cells, and 16 at least.
  static std::uint32_t WholeLineChars(std::int32_t cellHeight);
  // Texts of fewer bytes with nothing to leave out are laid for each use,
  // and what they measure is not kept: the font's own memo keeps the short
  // lines.
  static constexpr std::size_t kKeptFromBytes = 65;
  // Letters in a cell lower than this (in pixels) cannot be read: their
  // line is drawn as a bar (see Bar). The one threshold of legibility.
  static constexpr std::int32_t kLegibleCellPixels = 5;
  // A paint lays at most one glyph for this many pixels of its device:
  // half a cell of the smallest legible letters, as many glyphs as the
  // device can show side by side, a quarter of a million on 1920 x 1080.
  static constexpr std::int64_t kPixelsPerGlyph =
      std::int64_t(kLegibleCellPixels) * kLegibleCellPixels / 3;
  static std::int64_t PaintGlyphBudget(std::int64_t devicePixels) {
    return std::max<std::int64_t>(devicePixels, 0) / kPixelsPerGlyph;
  }
  // The glyphs handed to devices to draw since the process began (each
  // character laid by Lay), read by tests and benchmarks.
  static std::uint64_t GlyphsLaid();
  // Draws `text` (of `chars` characters) at (x, y) when `glyphsLeft` holds
  // its glyphs, which it then spends; false, with nothing drawn, when not.
  // A text the device would skip as a repeat (RepeatsText) spends nothing.
  static bool Lay(platform::gdi::DeviceContext &dc, std::int32_t x, std::int32_t y,
                  std::string_view text, std::uint32_t chars, std::int64_t &glyphsLeft);

  // `text` must outlive the laid form when nothing is left out of it.
  explicit LaidText(std::string_view text);

  // Whether the laid form is worth keeping with the text: it left a
  // character out, or the text is long.
  bool WorthKeeping() const { return !laid_.empty() || text_.size() >= kKeptFromBytes; }
  LaidText(const LaidText &) = delete;
  LaidText &operator=(const LaidText &) = delete;

  std::size_t LineCount() const { return lines_.size(); }
  std::string_view Line(std::size_t i) const;
  std::uint32_t LineChars(std::size_t i) const { return lines_[i].chars; }
  // Whether the text ends with a line break (CR or LF), which counts one
  // more line of the last line's height.
  bool EndsWithBreak() const { return endsWithBreak_; }

  // With the font selected in `dc` (every context measures through the
  // font engine, so the font alone decides): the block as its box takes it
  // (a long line by its bound), and of one line the stretch its box takes
  // (LineBound) and its advance as laid (LineAdvance, never above the
  // bound), each measured once for the font.
  TextBlockMeasure Measure(platform::gdi::DeviceContext &dc);
  std::int32_t LineBound(platform::gdi::DeviceContext &dc, std::size_t line);
  std::int32_t LineAdvance(platform::gdi::DeviceContext &dc, std::size_t line);
  // What a line of letters too small to read is drawn as a bar of: its
  // advance when it is measured whole or has been measured, else, rather
  // than shape a long line that no letter of will be laid, its letters at
  // the font's average width (within the bound).
  std::int32_t LineBarAdvance(platform::gdi::DeviceContext &dc, std::size_t line);

  // The pieces of a line that can meet the stretch [from, to] along it
  // (pixels from the line's start), each with its offset from the start and
  // its characters: `draw(piece, offset, chars)` for each that advances
  // (one that does not holds nothing that shows), in order, until it
  // answers false. The pieces before `from` are passed over by their
  // measures, not one by one.
  template <typename Draw>
  void ForPiecesMeeting(platform::gdi::DeviceContext &dc, std::size_t line, std::int64_t from,
                        std::int64_t to, Draw &&draw) {
    Pieces &pieces = PiecesOf(dc, line);
    const std::string_view text = Line(line);
    while (pieces.Reach() < from && MeasureNextPiece(dc, text, pieces)) {
    }
    std::size_t k = pieces.FirstReaching(from);
    for (;; ++k) {
      if (k == pieces.ends.size() && !MeasureNextPiece(dc, text, pieces)) break;
      const std::int64_t offset = pieces.Start(k);
      if (offset > to) break;
      // A piece that does not advance is of characters that show nothing.
      if (pieces.reach[k] == offset) continue;
      const std::size_t begin = k == 0 ? 0 : pieces.ends[k - 1];
      if (!draw(text.substr(begin, pieces.ends[k] - begin), offset, pieces.chars[k])) break;
    }
  }

private:
  struct LineInfo {
    std::size_t begin = 0, end = 0; // bytes of `text_`
    std::uint32_t chars = 0;
    std::uint32_t tabs = 0;
    std::uint32_t widthless = 0; // marks and characters of no width
  };
  // A line's pieces measured so far: each piece's end (bytes in the line),
  // characters, and the advance from the line's start to its end.
  struct Pieces {
    std::size_t line = 0;
    std::vector<std::size_t> ends;
    std::vector<std::uint32_t> chars;
    std::vector<std::int64_t> reach;
    std::int64_t Reach() const { return reach.empty() ? 0 : reach.back(); }
    std::int64_t Start(std::size_t k) const { return k == 0 ? 0 : reach[k - 1]; }
    // The first piece whose end reaches `offset` (the count when none).
    std::size_t FirstReaching(std::int64_t offset) const;
  };
  struct Measures {
    bool used = false; // by the font below
    std::weak_ptr<const platform::gdi::FontData> font;
    bool block = false; // `measure` holds
    TextBlockMeasure measure;
    std::vector<std::int32_t> bounds;   // per line; -1 not yet
    std::vector<std::int32_t> advances; // per line; -1 not yet
    std::vector<Pieces> pieces;
  };

  Measures &With(platform::gdi::DeviceContext &dc);
  std::int32_t Bound(const LineInfo &line, const platform::gdi::TextMetrics &tm) const;
  Pieces &PiecesOf(platform::gdi::DeviceContext &dc, std::size_t line);
  bool MeasureNextPiece(platform::gdi::DeviceContext &dc, std::string_view line, Pieces &pieces);

  std::string laid_;      // the text without what is left out, when anything is
  std::string_view text_; // the text the lines lie in: laid_ or the text
  std::vector<LineInfo> lines_;
  bool endsWithBreak_ = false;
  Measures measures_;
};

// Where the piece of `line` that starts at `begin` ends (in bytes) and how
// many characters it holds: at most `maxChars` characters that have a
// width (and kPieceCharsPerLetter times as many in all), never parting a
// mark from its base nor a joiner from the pictograph after it, and ending
// after a space where one comes after half of them.
struct LaidPiece {
  std::size_t end = 0;
  std::uint32_t chars = 0;
};
inline constexpr std::uint32_t kPieceCharsPerLetter = 8;
LaidPiece LaidPieceEnd(std::string_view line, std::size_t begin, std::uint32_t maxChars);

} // namespace plotra
