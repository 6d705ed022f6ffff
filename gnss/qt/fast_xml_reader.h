// A reader of XML bytes that is fast because it reads only the documents it
// is certain about, and reads those exactly as QXmlStreamReader does with
// namespace processing off: the same tokens, texts split at the same
// places, the same whitespace and character-data flags.
//
// Certain about: no byte order mark or a UTF-8 one; a declaration of
// version 1.0 naming UTF-8, ISO-8859-1 or US-ASCII (in any case), or none;
// no document type; elements, attributes, texts with the five predefined
// entities and character references, sections of character data, comments
// and processing instructions; names of ASCII letters, digits, '_', '-',
// '.' and at most one inner ':'. Anything else, or anything malformed,
// answers NotMine: the caller then reads the whole document with Qt's
// reader from its start, so this reader never decides that a document is
// wrong. Characters XML allows but few files hold (the C1 controls, a
// carriage return inside a comment, a section of character data or a
// processing instruction, a comment starting with '-' or '>') are left to
// Qt's reader as well.
//
// Texts are handed out as UTF-16 views that stay valid until the next call
// of Next(); the buffers behind them are reused, so reading allocates only
// while they grow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gnss {

class FastXmlReader {
public:
  enum class Token {
    StartElement,
    EndElement,
    Characters,
    Comment,
    ProcessingInstruction,
    End,
    NotMine
  };
  struct Attribute {
    std::u16string_view name;
    std::u16string_view value;
  };

  // A tag of more attributes is left to Qt's reader (each is checked
  // against every other one).
  static constexpr std::size_t kMostAttributes = 128;

  explicit FastXmlReader(std::string_view bytes);

  // The next token; End once the whole document was read, NotMine from the
  // first doubt on (and for every later call).
  Token Next();

  // The element's qualified name (StartElement, EndElement).
  std::u16string_view Name() const { return name_; }
  // The attributes of a StartElement in document order, values normalised.
  const std::vector<Attribute> &Attributes() const { return attributes_; }
  // The text of Characters and Comment.
  std::u16string_view Text() const { return text_; }
  bool IsCdata() const { return cdata_; }
  bool IsWhitespace() const { return whitespace_; }
  // The target and data of a ProcessingInstruction.
  std::u16string_view Target() const { return name_; }
  std::u16string_view Data() const { return text_; }

private:
  enum class Encoding { Utf8, Latin1, Ascii };
  enum class Content { Text, Attribute, Raw };

  Token NotMine();
  bool Declaration();
  bool ReadName(std::string_view &name, bool qualified);
  void SkipSpace();
  bool Decode(std::size_t from, std::size_t to, std::u16string &out, Content content);
  bool Reference(std::size_t &at, std::size_t to, std::u16string &out);
  bool Append(char32_t c, std::u16string &out);
  Token StartTag();
  Token EndTag();
  Token CommentNode();
  Token CdataSection();
  Token Instruction();

  std::string_view in_;
  std::size_t pos_ = 0;
  Encoding encoding_ = Encoding::Utf8;
  bool notMine_ = false;
  bool rootDone_ = false;
  bool pendingEnd_ = false;
  std::vector<std::string_view> open_;

  std::u16string name_;
  std::u16string text_;
  bool cdata_ = false;
  bool whitespace_ = false;
  std::vector<Attribute> attributes_;
  std::u16string attributeText_;
  struct Span {
    std::size_t name, nameLength, value, valueLength;
  };
  std::vector<Span> spans_;
  std::vector<std::string_view> attributeNames_;
};

} // namespace gnss
