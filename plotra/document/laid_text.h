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
//   and further marks only stack out of sight.
// - A line of at most WholeLineChars characters is measured whole, as the
//   shaper lays it. A longer one is measured by a bound of its advance
//   (kBoundEms cells a character, a tab at least a tab stop), which its box
//   and its justification take, so that the lines of a file of megabytes
//   are not all shaped to find boxes that reach far off the view.
// - A line that reaches far beyond the part of the device being drawn is
//   drawn in pieces of a few characters (a word where one ends in time),
//   each laid by the shaper and placed after the pieces before it, and only
//   the pieces that can meet that part are measured and drawn.
//
// What a font measured is kept with the text (the last font only), for
// every shape that shares it (SharedText).

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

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

  // `text` must outlive the laid form when nothing is left out of it.
  explicit LaidText(std::string_view text);

  // Whether the laid form is worth keeping with the text: it left a
  // character out, or the text is long.
  bool WorthKeeping() const { return !laid_.empty() || text_.size() >= kKeptFromBytes; }
  LaidText(const LaidText &) = delete;
  LaidText &operator=(const LaidText &) = delete;

  std::size_t LineCount() const { return lines_.size(); }
  std::string_view Line(std::size_t i) const;
  // Whether the text ends with a line break (CR or LF), which counts one
  // more line of the last line's height.
  bool EndsWithBreak() const { return endsWithBreak_; }

  // With the font selected in `dc` (every context measures through the
  // font engine, so the font alone decides): the block, and the advance of
  // one line (a bound for a long line).
  TextBlockMeasure Measure(platform::gdi::DeviceContext &dc);
  std::int32_t LineAdvance(platform::gdi::DeviceContext &dc, std::size_t line);

  // The pieces of a line that can meet the stretch [from, to] along it
  // (pixels from the line's start), each with its offset from the start:
  // `draw(piece, offset)` for each, in order.
  template <typename Draw>
  void ForPiecesMeeting(platform::gdi::DeviceContext &dc, std::size_t line, std::int64_t from,
                        std::int64_t to, Draw &&draw) {
    Pieces &pieces = PiecesOf(dc, line);
    const std::string_view text = Line(line);
    std::int64_t offset = 0;
    std::size_t begin = 0;
    for (std::size_t k = 0; offset <= to; ++k) {
      if (k == pieces.ends.size() && !MeasureNextPiece(dc, text, pieces)) break;
      const std::size_t end = pieces.ends[k];
      const std::int32_t width = pieces.widths[k];
      if (offset + width >= from) draw(text.substr(begin, end - begin), offset);
      offset += width;
      begin = end;
    }
  }

private:
  struct LineInfo {
    std::size_t begin = 0, end = 0; // bytes of `text_`
    std::uint32_t chars = 0;
    std::uint32_t tabs = 0;
  };
  // A line's pieces measured so far: each piece's end (bytes in the line)
  // and advance.
  struct Pieces {
    std::size_t line = 0;
    std::vector<std::size_t> ends;
    std::vector<std::int32_t> widths;
  };
  struct Measures {
    bool used = false; // by the font below
    std::weak_ptr<const platform::gdi::FontData> font;
    bool block = false; // `measure` holds
    TextBlockMeasure measure;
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

// The end (in bytes) of the piece of `line` that starts at `begin`: at most
// `maxChars` characters, never parting a mark from its base, and ending
// after a space where one comes after half of them.
std::size_t LaidPieceEnd(std::string_view line, std::size_t begin, std::uint32_t maxChars);

} // namespace plotra
