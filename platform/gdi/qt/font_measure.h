// Text measured with a realised font, without Qt: the font engine's answers
// for back ends that record text instead of painting it (the metafile
// recorder), so that they measure exactly as the painter draws. A null font
// stands for the stock font a context draws with when none is selected.
#pragma once

#include "platform/gdi/font.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::gdi {

// The logical font the text is drawn with.
const LogFont &DrawnLogFont(const Font &font);
// Its metrics in pixels.
const TextMetrics &DrawnTextMetrics(const Font &font);
// The advance of one line of UTF-8 text, in pixels.
std::int32_t TextAdvance(const Font &font, std::string_view utf8);
// The A, B and C widths of one character; none when the face has no glyph
// for it.
std::optional<AbcWidths> CharAbcWidths(const Font &font, char32_t ch);

} // namespace platform::gdi
