/*
 * Turns a datum definition into the ten-line text of a datum file and back. One list of field
 * pointers sets the line order for both directions, so writer and parser cannot disagree about it.
 * Reading goes from the file's bytes through decoding to UTF-8 and splitting into lines to a
 * number check; writing joins the fields and passes the text on. Numbers are checked but not
 * reformatted, so the texts keep their spelling.
 */
#include "terravix/core/datum.h"

#include "platform/text/utf8.h"
#include "terravix/core/errors.h"
#include "terravix/core/text_file.h"

#include "platform/text/number_format.h"

#include <vector>

namespace terravix {

// The pointers lead into d itself: they hold while d lives, and assigning through them fills the
// definition.
std::array<std::string *, 10> datumFileFields(DatumDefinition &d) {
  return {&d.name,   &d.scaleDifference, &d.rotationX, &d.rotationY,     &d.rotationZ,
          &d.shiftX, &d.shiftY,          &d.shiftZ,    &d.semiMajorAxis, &d.inverseFlattening};
}

std::array<const std::string *, 10> datumFileFields(const DatumDefinition &d) {
  // The cast lets one list serve both overloads; nothing is written through it, and the result is
  // const again.
  auto fields = datumFileFields(const_cast<DatumDefinition &>(d));
  std::array<const std::string *, 10> result;
  for (std::size_t i = 0; i < fields.size(); ++i)
    result[i] = fields[i];
  return result;
}

std::string datumFileText(const DatumDefinition &datum) {
  std::string text;
  for (const std::string *field : datumFileFields(datum))
    text.append(*field).append("\r\n");
  return text;
}

namespace {

// UTF-16 text (after its byte-order mark) as UTF-8; unpaired surrogates
// become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  auto unit = [&](std::size_t i) -> char16_t {
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    return static_cast<char16_t>((hi << 8) | lo);
  };
  // A lone last byte forms no unit and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // i stays put, so the unit after the lone high surrogate is still decoded on its own.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    platform::text::appendUtf8(out, c);
  }
  return out;
}

std::string decode(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) return std::string(content.substr(3));
  if (content.starts_with("\xFF\xFE")) return utf16ToUtf8(content.substr(2), false);
  if (content.starts_with("\xFE\xFF")) return utf16ToUtf8(content.substr(2), true);
  return std::string(content);
}

} // namespace

DatumDefinition parseDatumFile(std::string_view content) {
  // This text must outlive the views in lines.
  const std::string text = decode(content);
  // Only the first ten lines are listed: a file of millions of lines gets
  // no view per line beyond them (its decoded text is still held whole).
  const std::vector<std::string_view> lines = firstLines(text, 10);
  if (lines.size() < 10)
    throw FormatError("This is not a datum file: it holds " + std::to_string(lines.size()) +
                      " lines instead of ten (the name, then nine numbers).");
  DatumDefinition datum;
  auto fields = datumFileFields(datum);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0 && !platform::text::parseNumber(lines[i]))
      throw FormatError("This is not a datum file: line " + std::to_string(i + 1) + " (\"" +
                        platform::text::quotedExcerpt(lines[i]) + "\") is not a number.");
    fields[i]->assign(lines[i]);
  }
  return datum;
}

DatumDefinition readDatumFile(const std::filesystem::path &path) {
  return parseDatumFile(readTextFile(path));
}

void writeDatumFile(const DatumDefinition &datum, const std::filesystem::path &path) {
  writeTextFile(path, datumFileText(datum));
}

} // namespace terravix
