// The realisation of a logical font through Qt's font database, shared by
// every back end that measures or draws text.
#pragma once

#include "platform/gdi/font.h"
#include "platform/gdi/qt/measure_memo.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::gdi {

struct ScaledPlain;

struct FontData {
  LogFont logFont;
  QFont qfont;                // aliased, at the pixel size below
  std::int32_t pixelSize = 0; // em height in pixels
  TextMetrics metrics;

  std::int32_t Advance(std::string_view utf8) const;
  std::optional<AbcWidths> Abc(char32_t ch) const;
  // Whether Advance measures the line as the sum of its characters'
  // advances: every character a plain one (printable ASCII, U+00A0 to
  // U+017F, which hold the Turkish letters, and the rest of Windows-1254,
  // the code page of the files), in the face, and of a glyph
  // that no layout lookup of the face acts on (see layout_lookups.h). The
  // shaper then lays each glyph with its own advance, so the sum is what
  // shaping the line would answer, without shaping it (a microsecond or
  // more for each line a drawing measures).
  bool MeasuresPlainly(std::string_view utf8) const;
  // Whether Advance measures a line that is not plain from the glyphs the
  // face's shaper gave it once, whatever the size: a line of characters two
  // of which form a ligature ("fix"), or of characters the face lacks (a
  // control character takes the glyph of a missing one), in a face whose
  // sizes are scaled from its tables (scaled below), laid as one run of the
  // face where no positioning lookup acts at any of its glyphs. The shaper
  // gives a line the same glyphs at every size, and then lays each with its
  // own advance. A line is shaped once when it comes again at a size other
  // than the one it was first met at; until then the engine measures it.
  // Where only ligatures of plain characters act (PlainSet::ligatureSpan),
  // only the line's stretch where they may form is shaped, once it comes
  // again in another line or at another size; in a line longer than 256
  // bytes, each such stretch, at once. A line with tabs is measured
  // run by run, each tab moving on to the next stop of 80 pixels, as Qt
  // lays tabs; a run is shaped once it comes again in another line or at
  // another size, or at once in a line longer than 256 bytes (which the
  // engine would otherwise measure whole), and such a line is answered for
  // when one of its runs at least is not plain.
  bool MeasuresFromShapedGlyphs(std::string_view utf8) const;

  // Which of the plain characters (in the order above) the face maps to a
  // glyph no lookup acts on in a line of plain characters; null when the
  // face has layout not read whole.
  static constexpr std::size_t kPlainCharacters = 95 + 224 + 20;
  struct PlainSet {
    std::bitset<kPlainCharacters> plain;
    // Plain characters at which a ligature begins only before certain
    // others: the pairs (first * kPlainCharacters + second), sorted.
    std::bitset<kPlainCharacters> startsPair;
    std::vector<std::uint32_t> pairs;
    // The most characters a ligature of plain characters takes, where those
    // ligatures are all that acts in a line of plain characters (no lookup
    // acts at a glyph they make, nor with one as context); 0 otherwise.
    // Such a line is then shaped as its stretch from the first pair to the
    // last pair and as many characters on: what lies before and after it is
    // laid glyph by glyph.
    std::size_t ligatureSpan = 0;
    // Whether the character `index` is plain after `previous`
    // (kPlainCharacters at the start of a line).
    // Inline: it is asked for every character of every line measured.
    bool Admits(std::size_t previous, std::size_t index) const {
      if (!plain[index]) return false;
      return previous >= kPlainCharacters || !startsPair[previous] ||
             !std::binary_search(pairs.begin(), pairs.end(),
                                 std::uint32_t(previous * kPlainCharacters + index));
    }
  };
  std::shared_ptr<const PlainSet> plainCharacters;
  // Their advances as Qt's shaper lays them, in 64ths of a pixel, times two
  // plus one; 0 until measured.
  mutable std::array<std::atomic<std::int32_t>, kPlainCharacters> plainAdvances{};
  // The plain characters' advances scaled from the face's tables (see
  // scaled_face.h) at xScale, for an unstretched font of a face whose
  // engine lays them so; null: each is asked of Qt once (plainAdvances).
  std::shared_ptr<const ScaledPlain> scaled;
  std::int64_t xScale = 0;
  mutable MeasureMemo memo; // what Advance and Abc answered already

private:
  std::int32_t PlainAdvance64(std::size_t index, char32_t ch) const;
  // `line`: a hash of the line `utf8` is a run of (0: `utf8` is a line);
  // `atOnce`: the run is shaped when first met.
  std::optional<std::int64_t> FromShapedGlyphs64(std::string_view utf8, std::uint64_t line = 0,
                                                 bool atOnce = false) const;
  // The width in 64ths of a pixel, where it is known without the engine, of
  // a line of plain characters only, and of any line.
  std::optional<std::int64_t> PlainWidth64(std::string_view utf8) const;
  // A line longer than a line shaped once, of plain characters only, in a
  // face whose ligatures of plain characters are all that acts (see
  // PlainSet::ligatureSpan): its stretches where ligatures may form are
  // shaped, each at once (the stretches a face's lines hold are few), and
  // the rest laid glyph by glyph.
  std::optional<std::int64_t> LongLineWidth64(std::string_view utf8) const;
  std::optional<std::int64_t> LineWidth64(std::string_view utf8) const;
};

// The font drawn when a context has none selected.
const FontData &StockFontData();

} // namespace platform::gdi
