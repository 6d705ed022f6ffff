#include "terravix/processing_windows/rich_text.h"

#include "platform/text/utf8.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace terravix::report {
namespace {

// Bytes 0x80..0xFF of Windows code page 1254 (Turkish); U+FFFD where the
// page defines nothing.
constexpr std::array<char16_t, 128> kCodePage1254 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

// Code page 1252 (Western) differs from 1254 in eight places.
char32_t codePageCharacter(unsigned char byte, int codePage) {
  if (byte < 0x80) return byte;
  if (codePage == 1252) {
    switch (byte) {
    case 0x8E:
      return 0x017D;
    case 0x9E:
      return 0x017E;
    case 0xD0:
      return 0x00D0;
    case 0xDD:
      return 0x00DD;
    case 0xDE:
      return 0x00DE;
    case 0xF0:
      return 0x00F0;
    case 0xFD:
      return 0x00FD;
    case 0xFE:
      return 0x00FE;
    default:
      break;
    }
  }
  // Code page numbers other than 1252 read through this table too. Byte 0xFE gives index 126,
  // which is U+015F here, whereas 1252 has already returned U+00FE above.
  return kCodePage1254[byte - 0x80];
}

// The next code point of UTF-8 text; a malformed byte reads as U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t &i) {
  const auto byte = static_cast<unsigned char>(text[i++]);
  if (byte < 0x80) return byte;
  // The lead byte tells how many continuation bytes must follow; -1 marks a stray continuation
  // byte. A sequence cut off by the end of the text costs only its lead byte, and the rest is read
  // again.
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > text.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload bits: five, four or three for one, two or three further
  // bytes. 0xC4 0xB1 gives 0x04, then 0x04 << 6 | 0x31 = U+0131.
  char32_t c = byte & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i]);
    // The offending byte is not consumed, so a valid character after a broken sequence is still
    // read.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
    ++i;
  }
  return c > 0x10FFFF ? 0xFFFD : c;
}

// "\uN?" escapes carry signed 16-bit numbers; characters beyond the basic
// plane go as a surrogate pair.
void appendUnicodeEscape(std::string &out, char32_t c) {
  auto unit = [&](char32_t u) {
    out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(u))) + "?";
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  }
}

// Good for one run() only: the position moves forward and the result is moved out. It holds a
// view, so the source bytes must outlive it.
class Reader {
public:
  explicit Reader(std::string_view rtf) : rtf_(rtf) {}

  std::optional<std::string> run() {
    // The innermost group's state is `state`; the groups around it are kept
    // as runs of equal states with their counts, so that groups nested
    // millions deep cost memory only where their states differ.
    struct Outer {
      State state;
      std::uint32_t count; // a longer run goes on in the next entry
    };
    std::vector<Outer> outer;
    State state;
    std::size_t depth = 0;
    // The text is seldom longer than its source: room made once, touched
    // only as far as the text goes.
    out_.reserve(rtf_.size());
    while (at_ < rtf_.size()) {
      const char c = rtf_[at_];
      if (c == '{') {
        ++at_;
        // The outermost group has nothing around it to save. From then on the counts in outer add
        // up to depth - 1. The inner group starts with a copy of the state, so groups inside a
        // skipped one are skipped as well.
        if (depth == 0)
          state = State{};
        else if (!outer.empty() && outer.back().state == state &&
                 outer.back().count < std::numeric_limits<std::uint32_t>::max())
          ++outer.back().count;
        else
          outer.push_back({state, 1});
        ++depth;
        state.groupStart = true;
        continue;
      }
      if (depth == 0) return std::nullopt; // the document begins with its group
      if (c == '}') {
        ++at_;
        // A surrogate half cannot be completed across the end of a group.
        flushSurrogate();
        if (--depth == 0)
          return at_ == rtf_.size() || onlyBlanksLeft() ? std::optional(std::move(out_))
                                                        : std::nullopt;
        state = outer.back().state;
        if (--outer.back().count == 0) outer.pop_back();
        continue;
      }
      if (c == '\\') {
        controlWord(state);
        continue;
      }
      ++at_;
      // Raw line ends only wrap the source; paragraphs come from \par, \line or an escaped line
      // end.
      if (c == '\r' || c == '\n') continue;
      state.groupStart = false;
      if (state.skipFallback > 0) {
        --state.skipFallback;
        continue;
      }
      // A run of plain ASCII text is taken whole: each of its bytes is its
      // own character in every code page read here.
      std::size_t end = at_;
      while (end < rtf_.size() && isPlainAscii(rtf_[end]))
        ++end;
      if (!state.skipped) {
        // The first byte may lie above 0x7F, and it also settles a pending surrogate; only after
        // that can the rest be appended directly.
        text(static_cast<unsigned char>(c));
        out_.append(rtf_.substr(at_, end - at_));
      }
      at_ = end;
    }
    return std::nullopt; // a group left open
  }

private:
  struct State {
    bool skipped = false;
    bool groupStart = false; // nothing read in this group yet
    int fallbackLength = 1;  // "\ucN"
    int skipFallback = 0;
    bool operator==(const State &) const = default;
  };

  static bool isPlainAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80 && c != '{' && c != '}' && c != '\\' && c != '\r' &&
           c != '\n';
  }

  bool onlyBlanksLeft() const {
    // Writers may end the file with line ends, as toRichText does, or with blanks or NUL bytes.
    // Anything else after the closing brace rejects the document.
    for (std::size_t i = at_; i < rtf_.size(); ++i)
      if (rtf_[i] != '\r' && rtf_[i] != '\n' && rtf_[i] != ' ' && rtf_[i] != '\0') return false;
    return true;
  }

  void text(unsigned char byte) { emit(codePageCharacter(byte, codePage_)); }

  void emit(char32_t c) {
    flushSurrogate();
    platform::text::appendUtf8(out_, c);
  }

  // A high half that gets no low half becomes one U+FFFD. This must run before other text is
  // appended, or the mark would land out of place.
  void flushSurrogate() {
    if (highSurrogate_) {
      platform::text::appendUtf8(out_, 0xFFFD);
      highSurrogate_ = 0;
    }
  }

  void unicode(State &state, long value) {
    // Folding to 16 bits makes -3913 and 61623 the same unit, 0xF0B7.
    const char32_t unit = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    // Applies to a high half too: its fallback is dropped without reaching emit(), so the half
    // stays pending until the low half's escape arrives.
    state.skipFallback = state.fallbackLength;
    if (unit >= 0xD800 && unit < 0xDC00) {
      flushSurrogate();
      highSurrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_) {
      // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = U+1F600, the reverse of the writer's
      // split.
      const char32_t c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_ = 0;
      if (!state.skipped) platform::text::appendUtf8(out_, c);
      return;
    }
    if (!state.skipped) emit(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }

  void controlWord(State &state) {
    ++at_; // the backslash
    if (at_ >= rtf_.size()) return;
    const char c = rtf_[at_];
    const bool wasGroupStart = state.groupStart;
    state.groupStart = false;
    if (!isLetter(c)) {
      ++at_;
      if (c == '\'') {
        hexByte(state);
      } else if (c == '*') {
        // The mark counts only as the first thing in its group; the skip lasts until that group
        // closes.
        if (wasGroupStart) state.skipped = true;
      } else if (c == '\\' || c == '{' || c == '}') {
        if (consumeFallback(state)) return;
        if (!state.skipped) emit(static_cast<unsigned char>(c));
      } else if (c == '\r' || c == '\n') {
        if (!state.skipped) emit('\n');
      } else if (c == '~') {
        if (!state.skipped) emit(0x00A0);
      }
      return;
    }
    const std::size_t start = at_;
    while (at_ < rtf_.size() && isLetter(rtf_[at_]))
      ++at_;
    const std::string_view word = rtf_.substr(start, at_ - start);
    bool hasValue = false;
    long value = 0;
    bool negative = false;
    if (at_ < rtf_.size() && rtf_[at_] == '-') {
      negative = true;
      ++at_;
    }
    while (at_ < rtf_.size() && rtf_[at_] >= '0' && rtf_[at_] <= '9') {
      hasValue = true;
      // Stops growing at seven digits, so the value cannot overflow; further digits are still
      // consumed and do not turn up as text.
      if (value < 1000000) value = value * 10 + (rtf_[at_] - '0');
      ++at_;
    }
    if (negative) value = -value;
    // One space after a control word is its delimiter, not text; a second space would be kept.
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;
    apply(state, word, hasValue, value, wasGroupStart);
  }

  void apply(State &state, std::string_view word, bool hasValue, long value, bool groupStart) {
    static constexpr std::string_view destinations[] = {
        "fonttbl",   "colortbl",          "stylesheet", "info",      "pict",     "header",
        "footer",    "headerl",           "headerr",    "footerl",   "footerr",  "object",
        "listtable", "listoverridetable", "rsidtbl",    "generator", "xmlnstbl", "themedata",
        "datastore", "latentstyles"};
    // These words open a destination only at the start of a group; elsewhere they fall through and
    // are ignored like other formatting words.
    if (groupStart)
      for (auto d : destinations)
        if (word == d) {
          state.skipped = true;
          return;
        }
    if (word == "ansicpg" && hasValue) {
      codePage_ = static_cast<int>(value);
    } else if (word == "uc" && hasValue) {
      state.fallbackLength = value < 0 ? 0 : static_cast<int>(value);
    } else if (word == "u" && hasValue) {
      unicode(state, value);
    } else if (word == "par" || word == "line") {
      if (consumeFallback(state)) return;
      if (!state.skipped) emit('\n');
    } else if (word == "tab") {
      if (consumeFallback(state)) return;
      if (!state.skipped) emit('\t');
    } else if (word == "emdash" || word == "endash" || word == "bullet" || word == "lquote" ||
               word == "rquote" || word == "ldblquote" || word == "rdblquote") {
      static constexpr std::pair<std::string_view, char32_t> symbols[] = {
          {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},   {"lquote", 0x2018},
          {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
      if (consumeFallback(state)) return;
      for (const auto &[name, character] : symbols)
        if (word == name && !state.skipped) emit(character);
    }
  }

  // A character that stands in for the last "\u" escape is not text.
  bool consumeFallback(State &state) {
    if (state.skipFallback <= 0) return false;
    --state.skipFallback;
    return true;
  }

  void hexByte(State &state) {
    int value = 0;
    for (int k = 0; k < 2 && at_ < rtf_.size(); ++k, ++at_) {
      const char h = rtf_[at_];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    // The whole \'hh escape counts as one fallback character, so it is parsed before being
    // dropped.
    if (consumeFallback(state)) return;
    if (!state.skipped) text(static_cast<unsigned char>(value));
  }

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  std::string_view rtf_;
  std::size_t at_ = 0;
  int codePage_ = 1254;
  char32_t highSurrogate_ = 0;
  std::string out_;
};

} // namespace

bool isRichText(std::string_view bytes) {
  return bytes.substr(0, 5) == "{\\rtf";
}

std::string toRichText(std::string_view text) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1"
                    "{\\fonttbl{\\f0\\fnil\\fcharset162 MS Sans Serif;}}\r\n"
                    "\\viewkind4\\pard\\f0\\fs16 ";
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = nextCodePoint(text, i);
    switch (c) {
    case '\\':
      rtf += "\\\\";
      break;
    case '{':
      rtf += "\\{";
      break;
    case '}':
      rtf += "\\}";
      break;
    case '\t':
      // The trailing space keeps following letters out of the control word; the reader swallows it
      // again.
      rtf += "\\tab ";
      break;
    // Dropped so that a CR LF pair makes one paragraph mark, from its line feed.
    case '\r':
      break;
    case '\n':
      rtf += "\\par\r\n";
      break;
    default:
      if (c < 0x20) break; // other control characters have no place in a report
      if (c < 0x80)
        rtf += static_cast<char>(c);
      else
        appendUnicodeEscape(rtf, c);
    }
  }
  // Closes the last paragraph: "a\nb" reads back as "a\nb\n", and fromRichText removes that one
  // final line feed.
  rtf += "\\par\r\n}\r\n";
  return rtf;
}

std::optional<std::string> fromRichText(std::string_view rtf) {
  if (!isRichText(rtf)) return std::nullopt;
  auto text = Reader(rtf).run();
  // The writer closes the last paragraph too; that mark ends the text rather
  // than adding an empty line.
  if (text && !text->empty() && text->back() == '\n') text->pop_back();
  return text;
}

} // namespace terravix::report
