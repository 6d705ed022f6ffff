// The rich-text (RTF) form in which calculation reports are saved and
// opened: a writer for plain paragraphs and a reader that takes the text out
// of a rich-text file, whatever editor wrote it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terravix::report {

// Whether the bytes begin like a rich-text file ("{\rtf").
bool isRichText(std::string_view bytes);

// A rich-text document of the UTF-8 text: one paragraph per line (lines
// separated by '\n'), tabs as tab stops, the report font with the Turkish
// character set; characters beyond ASCII as Unicode escapes, so the file
// reads the same under any code page.
std::string toRichText(std::string_view utf8Text);

// The text of a rich-text document as UTF-8, paragraphs separated by '\n':
// groups of fonts, colours, styles, document information and every
// "\*" destination are skipped; "\'hh" bytes are read in the document's
// code page (1254 Turkish unless it names 1252); "\uN" escapes replace their
// fallback characters. std::nullopt when the bytes are not rich text or the
// groups do not balance.
std::optional<std::string> fromRichText(std::string_view rtf);

} // namespace terravix::report
