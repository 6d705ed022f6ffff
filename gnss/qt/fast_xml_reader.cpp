/*
 * Turns the bytes into tokens with one cursor, pos_, that moves forward past each construct once
 * it has been checked. The constructor takes the byte order mark and the declaration; Next then
 * looks at what stands at the cursor and hands each kind of markup to its own method, which checks
 * it and decodes it into UTF-16 buffers. The stack open_ ties the calls together: end tags are
 * matched against it, and rootDone_ is set when it empties. A doubt anywhere goes through
 * notMine_, which is not cleared again.
 */
#include "gnss/qt/fast_xml_reader.h"

#include "platform/text/utf8.h"

#include <algorithm>

namespace gnss {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters XML allows, less the C1 controls.
bool IsCertainChar(char32_t c) {
  // The bounds also leave out 0x7F, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F) ||
         (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Widening each char is enough because the callers pass names that ReadName accepted, which hold
// ASCII alone; a byte above 0x7F could turn negative here.
void AppendAscii(std::u16string &out, std::string_view ascii) {
  for (const char c : ascii)
    out += char16_t(c);
}

} // namespace

// A constructor has no token to return, so a refused declaration only sets notMine_ and the first
// call of Next reports it. The view is kept, not copied: the bytes must outlive the reader.
FastXmlReader::FastXmlReader(std::string_view bytes) : in_(bytes) {
  const bool bom = in_.starts_with("\xEF\xBB\xBF");
  if (bom) pos_ = 3;
  // The blank after "<?xml" tells a declaration from an instruction such as "<?xml-stylesheet",
  // which is left for Next. A UTF-8 mark together with another declared encoding is a
  // contradiction and is refused.
  if (in_.substr(pos_).starts_with("<?xml") && pos_ + 5 < in_.size() && IsSpace(in_[pos_ + 5])) {
    if (!Declaration() || (bom && encoding_ != Encoding::Utf8)) notMine_ = true;
  }
}

FastXmlReader::Token FastXmlReader::NotMine() {
  notMine_ = true;
  return Token::NotMine;
}

void FastXmlReader::SkipSpace() {
  while (pos_ < in_.size() && IsSpace(in_[pos_]))
    ++pos_;
}

// version="1.0", then optionally an encoding, then optionally standalone.
bool FastXmlReader::Declaration() {
  pos_ += 5;
  // Reads a blank, the key, "=" and a quoted value. On failure the cursor goes back to where it
  // began, so an absent optional part leaves the text untouched for the next attempt.
  const auto pseudoAttribute = [this](std::string_view key, std::string_view &value) {
    const std::size_t start = pos_;
    SkipSpace();
    if (pos_ == start || !in_.substr(pos_).starts_with(key)) {
      pos_ = start;
      return false;
    }
    pos_ += key.size();
    SkipSpace();
    if (pos_ + 1 >= in_.size() || in_[pos_] != '=') return pos_ = start, false;
    ++pos_;
    SkipSpace();
    if (pos_ >= in_.size() || (in_[pos_] != '"' && in_[pos_] != '\'')) return pos_ = start, false;
    const std::size_t close = in_.find(in_[pos_], pos_ + 1);
    if (close == std::string_view::npos) return pos_ = start, false;
    value = in_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return true;
  };
  std::string_view version, encoding, standalone;
  if (!pseudoAttribute("version", version) || version != "1.0") return false;
  if (pseudoAttribute("encoding", encoding)) {
    if (EqualsIgnoringCase(encoding, "UTF-8"))
      encoding_ = Encoding::Utf8;
    else if (EqualsIgnoringCase(encoding, "ISO-8859-1"))
      encoding_ = Encoding::Latin1;
    else if (EqualsIgnoringCase(encoding, "US-ASCII"))
      encoding_ = Encoding::Ascii;
    else
      return false;
  }
  if (pseudoAttribute("standalone", standalone) && standalone != "yes" && standalone != "no")
    return false;
  // Parts in the wrong order also end here: an encoding written after standalone is still unread,
  // so "?>" is not found.
  SkipSpace();
  if (!in_.substr(pos_).starts_with("?>")) return false;
  pos_ += 2;
  return true;
}

// A name of ASCII name characters; a qualified one may hold one ':' between
// two such names.
bool FastXmlReader::ReadName(std::string_view &name, bool qualified) {
  const std::size_t start = pos_;
  bool colon = false;
  // One round reads one ASCII name, and a ':' allows a second round. "a:b" is taken whole, "a:"
  // fails, and "a:b:c" stops after "a:b", where the caller refuses the second colon. A failure
  // leaves the cursor moved, which is harmless because the callers then give up.
  while (true) {
    if (pos_ >= in_.size() || !IsNameStart(in_[pos_])) return false;
    while (pos_ < in_.size() && IsNameChar(in_[pos_]))
      ++pos_;
    if (!qualified || colon || pos_ >= in_.size() || in_[pos_] != ':') break;
    colon = true;
    ++pos_;
  }
  name = in_.substr(start, pos_ - start);
  return true;
}

bool FastXmlReader::Append(char32_t c, std::u16string &out) {
  if (!IsCertainChar(c)) return false;
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    // A surrogate pair: for U+1F600 the offset is 0xF600, its upper bits 0x3D give 0xD83D and its
    // lower ten bits 0x200 give 0xDE00.
    out += char16_t(0xD800 + ((c - 0x10000) >> 10));
    out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return true;
}

// An entity or character reference at `at` (its '&'), appended to `out`.
bool FastXmlReader::Reference(std::size_t &at, std::size_t to, std::u16string &out) {
  // Cutting the view at `to` keeps positions absolute while a semicolon beyond the text or the
  // closing quote stays out of reach. At most 11 characters may stand between '&' and ';', so a
  // number padded with many zeros is refused.
  const std::size_t semicolon = in_.substr(0, to).find(';', at + 1);
  if (semicolon == std::string_view::npos || semicolon - at > 12) return false;
  const std::string_view name = in_.substr(at + 1, semicolon - at - 1);
  at = semicolon + 1;
  if (name == "lt") return Append('<', out);
  if (name == "gt") return Append('>', out);
  if (name == "amp") return Append('&', out);
  if (name == "apos") return Append('\'', out);
  if (name == "quot") return Append('"', out);
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  char32_t c = 0;
  for (const char d : digits) {
    int v;
    if (d >= '0' && d <= '9')
      v = d - '0';
    else if (hex && d >= 'a' && d <= 'f')
      v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F')
      v = d - 'A' + 10;
    else
      return false;
    // Checking the limit after every digit keeps the product far below 32 bits. "&#x41;" goes from
    // 4 to 4 * 16 + 1 = 0x41, the letter A.
    c = c * (hex ? 16 : 10) + char32_t(v);
    if (c > 0x10FFFF) return false;
  }
  // Append still refuses numbers that are no certain character, such as 0 or a surrogate.
  return Append(c, out);
}

// Appends the characters of the bytes [from, to) to `out`: in a text with
// references resolved and line ends normalised; in an attribute value also
// with each literal blank of another kind made a space; raw (comments,
// processing instructions, sections of character data) as they stand.
bool FastXmlReader::Decode(std::size_t from, std::size_t to, std::u16string &out, Content content) {
  // No byte gives more than one UTF-16 unit.
  out.reserve(out.size() + (to - from));
  std::size_t i = from;
  while (i < to) {
    const auto b = static_cast<unsigned char>(in_[i]);
    // '&', '<' and ']' end a run because their meaning depends on `content`; the switch below
    // decides on them.
    if (b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != ']') {
      // The common case: a run of plain ASCII.
      std::size_t j = i + 1;
      while (j < to) {
        const auto c = static_cast<unsigned char>(in_[j]);
        if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == ']') break;
        ++j;
      }
      const std::size_t at = out.size();
      out.resize(at + (j - i));
      std::copy(in_.begin() + std::ptrdiff_t(i), in_.begin() + std::ptrdiff_t(j),
                out.begin() + std::ptrdiff_t(at));
      i = j;
      continue;
    }
    switch (b) {
    case '&':
      if (content == Content::Raw) {
        out += u'&';
        ++i;
      } else if (!Reference(i, to, out)) {
        return false;
      }
      continue;
    case '<':
      if (content != Content::Raw) return false;
      out += u'<';
      ++i;
      continue;
    case ']':
      if (content == Content::Text && in_.substr(i, 3) == "]]>") return false;
      out += u']';
      ++i;
      continue;
    case '\r':
      if (content == Content::Raw) return false;
      // A carriage return and line feed count as one line end: "a\r\nb" becomes "a\nb" in a text
      // and "a b" in an attribute value. A line feed written as "&#10;" goes through Reference
      // instead and stays a line feed even in an attribute.
      if (i + 1 < to && in_[i + 1] == '\n') ++i;
      out += content == Content::Attribute ? u' ' : u'\n';
      ++i;
      continue;
    case '\n':
    case '\t':
      out += content == Content::Attribute ? u' ' : char16_t(b);
      ++i;
      continue;
    default:
      break;
    }
    if (b < 0x80) return false; // a control character
    if (encoding_ == Encoding::Ascii) return false;
    if (encoding_ == Encoding::Latin1) {
      // A Latin-1 byte is its own code point; Append refuses 0x80 to 0x9F.
      if (!Append(b, out)) return false;
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = platform::text::nextCodePoint(in_.substr(0, to), i);
    const std::size_t length = i - start;
    // A sequence longer than its code point needs is refused, for instance two bytes for a value
    // below 0x80. 0xFFFD counts as a decoding failure unless the bytes really spell that
    // character.
    const std::size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if ((c == 0xFFFD && in_.substr(start, 3) != "\xEF\xBF\xBD") || length != shortest ||
        !Append(c, out))
      return false;
  }
  return true;
}

FastXmlReader::Token FastXmlReader::Next() {
  if (notMine_) return Token::NotMine;
  // The second half of "<a/>": the cursor already stands behind the tag, and name_ still holds its
  // name from StartTag.
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    rootDone_ = open_.empty();
    return Token::EndElement;
  }
  while (true) {
    // Running out of bytes is an end only after the root has closed; an empty document or an
    // unclosed element is refused.
    if (pos_ >= in_.size()) return rootDone_ ? Token::End : NotMine();
    if (in_[pos_] != '<') {
      std::size_t end = in_.find('<', pos_);
      if (end == std::string_view::npos) end = in_.size();
      if (open_.empty()) {
        // Blanks around the root are no token; anything else there is
        // not for this reader to judge.
        while (pos_ < end && IsSpace(in_[pos_]))
          ++pos_;
        if (pos_ != end) return NotMine();
        continue;
      }
      text_.clear();
      // A reference makes a text no whitespace, even one of a blank.
      whitespace_ = std::all_of(in_.begin() + std::ptrdiff_t(pos_),
                                in_.begin() + std::ptrdiff_t(end), IsSpace);
      if (!Decode(pos_, end, text_, Content::Text)) return NotMine();
      cdata_ = false;
      pos_ = end;
      return Token::Characters;
    }
    const std::string_view rest = in_.substr(pos_);
    // The order matters: comments and character data also begin with "<!", so the general test
    // that refuses document types comes after them.
    if (rest.starts_with("</")) return EndTag();
    if (rest.starts_with("<!--")) return CommentNode();
    if (rest.starts_with("<![CDATA[")) return CdataSection();
    if (rest.starts_with("<?")) return Instruction();
    if (rest.starts_with("<!")) return NotMine();
    return StartTag();
  }
}

FastXmlReader::Token FastXmlReader::StartTag() {
  if (rootDone_) return NotMine();
  ++pos_;
  std::string_view name;
  if (!ReadName(name, true)) return NotMine();
  attributeText_.clear();
  spans_.clear();
  attributeNames_.clear();
  while (true) {
    // Remembering the position before the blanks lets the loop insist on one between attributes:
    // a="1"b="2" is refused.
    const std::size_t before = pos_;
    SkipSpace();
    if (pos_ >= in_.size()) return NotMine();
    if (in_[pos_] == '>') {
      ++pos_;
      break;
    }
    if (in_.substr(pos_).starts_with("/>")) {
      pos_ += 2;
      pendingEnd_ = true;
      break;
    }
    std::string_view attribute;
    if (pos_ == before || !ReadName(attribute, true)) return NotMine();
    if (std::find(attributeNames_.begin(), attributeNames_.end(), attribute) !=
        attributeNames_.end())
      return NotMine();
    // Tested before the new name is stored, so 128 attributes pass and the next one is refused.
    // This also bounds the search for duplicates above.
    if (attributeNames_.size() == kMostAttributes) return NotMine();
    attributeNames_.push_back(attribute);
    SkipSpace();
    if (pos_ >= in_.size() || in_[pos_] != '=') return NotMine();
    ++pos_;
    SkipSpace();
    if (pos_ >= in_.size() || (in_[pos_] != '"' && in_[pos_] != '\'')) return NotMine();
    const std::size_t close = in_.find(in_[pos_], pos_ + 1);
    if (close == std::string_view::npos) return NotMine();
    // Offsets are stored, not views, because attributeText_ may move while it grows. For lon="8.5"
    // lat="47" it holds "lon8.5lat47", with spans {0, 3, 3, 3} and {6, 3, 9, 2}.
    Span span{attributeText_.size(), attribute.size(), 0, 0};
    AppendAscii(attributeText_, attribute);
    span.value = attributeText_.size();
    if (!Decode(pos_ + 1, close, attributeText_, Content::Attribute)) return NotMine();
    span.valueLength = attributeText_.size() - span.value;
    spans_.push_back(span);
    pos_ = close + 1;
  }
  // Views are made only now that the buffer has its final size.
  attributes_.clear();
  const std::u16string_view text = attributeText_;
  for (const Span &s : spans_)
    attributes_.push_back({text.substr(s.name, s.nameLength), text.substr(s.value, s.valueLength)});
  name_.clear();
  AppendAscii(name_, name);
  // An element that closes itself is pushed too; Next pops it when it delivers the pending end.
  open_.push_back(name);
  return Token::StartElement;
}

FastXmlReader::Token FastXmlReader::EndTag() {
  pos_ += 2;
  std::string_view name;
  // The name must match the innermost open one byte for byte, prefix included; the test for an
  // empty stack has to come before back().
  if (open_.empty() || !ReadName(name, true) || name != open_.back()) return NotMine();
  SkipSpace();
  if (pos_ >= in_.size() || in_[pos_] != '>') return NotMine();
  ++pos_;
  open_.pop_back();
  rootDone_ = open_.empty();
  name_.clear();
  AppendAscii(name_, name);
  return Token::EndElement;
}

FastXmlReader::Token FastXmlReader::CommentNode() {
  const std::size_t from = pos_ + 4;
  const std::size_t dashes = in_.find("--", from);
  // The first "--" must be the one that closes the comment, so "a--b" inside and an ending of
  // "--->" are refused. An empty comment, where `from` equals `dashes`, passes.
  if (dashes == std::string_view::npos || dashes + 2 >= in_.size() || in_[dashes + 2] != '>' ||
      (from < dashes && (in_[from] == '-' || in_[from] == '>')))
    return NotMine();
  text_.clear();
  if (!Decode(from, dashes, text_, Content::Raw)) return NotMine();
  pos_ = dashes + 3;
  return Token::Comment;
}

FastXmlReader::Token FastXmlReader::CdataSection() {
  if (open_.empty()) return NotMine();
  const std::size_t from = pos_ + 9;
  const std::size_t close = in_.find("]]>", from);
  if (close == std::string_view::npos) return NotMine();
  text_.clear();
  if (!Decode(from, close, text_, Content::Raw)) return NotMine();
  cdata_ = true;
  // Even a section of blanks alone is content, not layout.
  whitespace_ = false;
  pos_ = close + 3;
  return Token::Characters;
}

FastXmlReader::Token FastXmlReader::Instruction() {
  pos_ += 2;
  std::string_view target;
  if (!ReadName(target, false) || EqualsIgnoringCase(target, "xml")) return NotMine();
  const std::size_t close = in_.find("?>", pos_);
  if (close == std::string_view::npos) return NotMine();
  // "<?a?>" needs no blank, but data must be parted from the target by one. SkipSpace cannot run
  // past `close`, since '?' is no blank; data of blanks alone is therefore empty.
  if (close != pos_ && !IsSpace(in_[pos_])) return NotMine();
  SkipSpace();
  text_.clear();
  if (pos_ < close && !Decode(pos_, close, text_, Content::Raw)) return NotMine();
  pos_ = std::max(pos_, close) + 2;
  name_.clear();
  AppendAscii(name_, target);
  return Token::ProcessingInstruction;
}

} // namespace gnss
