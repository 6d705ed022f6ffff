// The realisation of a logical font through Qt's font database, shared by
// every back end that measures or draws text.
#pragma once

#include "platform/gdi/font.h"
#include "platform/gdi/qt/measure_memo.h"

#include <QFont>
#include <optional>
#include <string_view>

namespace platform::gdi {

struct FontData {
  LogFont logFont;
  QFont qfont;                // aliased, at the pixel size below
  std::int32_t pixelSize = 0; // em height in pixels
  TextMetrics metrics;

  std::int32_t Advance(std::string_view utf8) const;
  std::optional<AbcWidths> Abc(char32_t ch) const;

  mutable MeasureMemo memo; // what Advance and Abc answered already
};

// The font drawn when a context has none selected.
const FontData &StockFontData();

} // namespace platform::gdi
