// The realisation of a logical font through Qt's font database, shared by
// every back end that measures or draws text.
#pragma once

#include "platform/gdi/font.h"

#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::gdi {

// A face at one pixel size, width, underline and strike-out: its Qt font,
// its metrics and what it has measured (a MeasureMemo). Realised once and
// shared by every logical font that comes to it while one of them lives,
// whatever its escapement, orientation or character set (and whatever name
// it gave, among the names that took the default face): the labels of a
// sheet turned at a hundred angles are one font to measure.
struct SizedFont;

struct FontData {
  LogFont logFont;
  QFont qfont;                // aliased, at the pixel size below
  std::int32_t pixelSize = 0; // em height in pixels
  TextMetrics metrics;

  // The advance of a line as Qt's shaper lays it (QFontMetrics), which is
  // how the painter draws it: ligatures, characters the face lacks, control
  // characters and tabs all as the shaper has them.
  std::int32_t Advance(std::string_view utf8) const;
  // Calls `lay(run, font)` for each run of a line in the font it is laid
  // in: runs of characters no face holds (private use, unassigned, scripts
  // no face of the machine has) in the own face alone, which lays them as
  // the box of a missing glyph without looking each up in every face it may
  // stand in with at each use; the rest, a line without such characters
  // whole, in `qfont`.
  void ForEachLayingRun(std::string_view utf8,
                        const std::function<void(std::string_view, const QFont &)> &lay) const;
  // A character's bearings and advance from Qt's font metrics; none when
  // the font has no glyph for it.
  std::optional<AbcWidths> Abc(char32_t ch) const;

  std::shared_ptr<const SizedFont> sized; // qfont, pixelSize and metrics are its own
};

// The font drawn when a context has none selected.
const FontData &StockFontData();

} // namespace platform::gdi
