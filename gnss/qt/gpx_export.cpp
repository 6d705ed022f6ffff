#include "gnss/qt/gpx_export.h"

#include "gnss/qt/decimal_text.h"
#include "gnss/qt/fast_xml_reader.h"
#include "gnss/qt/gpx_export_reading.h"
#include "platform/io/huge_pages.h"
#include "platform/io/whole_file.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace gnss {

namespace {

constexpr const char *kDeclaration =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n";
constexpr const char *kCreator = "Vosk Soft";
constexpr const char *kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char *kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char *kSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";

QString Text(const std::string &bytes) {
  return QString::fromLatin1(bytes);
}

QString TwoDigits(int n) {
  return QString::number(n).rightJustified(2, '0');
}

QString TimeText(int year, int month, int day, int hour, int minute, int second) {
  return QString::number(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "T" +
         TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + "Z";
}

// A position that was reset and never received anything lies at 0,0 on the
// first of January 1900: it is no point of the track.
bool IsResetPosition(const TGPSPosition &p) {
  return p.FLatitude_Degree == 0 && p.FLatitude_Minute == 0 && p.FLatitude_Second == 0 &&
         p.FLongitude_Degree == 0 && p.FLongitude_Minute == 0 && p.FLongitude_Second == 0 &&
         p.FYear == 1900 && p.FMonth == 1 && p.FDay == 1;
}

// ------------------------------------------------------------ writing --

// The document written, in memory on huge pages: a track file is tens of
// megabytes written from start to end.
using OutText =
    std::basic_string<char, std::char_traits<char>, platform::io::HugePageAllocator<char>>;

// Attributes in the order the format's documents show them; others follow
// by name.
const std::vector<QString> &PreferredOrder(QStringView element) {
  static const std::vector<QString> gpx = {"version", "creator", "xmlns:xsi", "xmlns",
                                           "xsi:schemaLocation"};
  static const std::vector<QString> point = {"lon", "lat"};
  static const std::vector<QString> email = {"id", "domain"};
  static const std::vector<QString> none;
  if (element == u"gpx") return gpx;
  if (element == u"wpt" || element == u"trkpt" || element == u"rtept") return point;
  if (element == u"email") return email;
  return none;
}

// Characters XML 1.0 cannot carry at all, not even as references.
bool NotXml(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF ||
         (c >= 0xD800 && c <= 0xDFFF);
}

// Text already checked to hold nothing above 0xFF.
void AppendLatin1(OutText &out, QStringView text) {
  if (text.size() < 32) { // names and numbers: no call to fill first
    for (QChar c : text)
      out += char(static_cast<unsigned char>(c.unicode()));
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + std::size_t(text.size()));
  std::transform(text.begin(), text.end(), out.begin() + std::ptrdiff_t(at),
                 [](QChar c) { return char(static_cast<unsigned char>(c.unicode())); });
}

// Appends `text` escaped to the Latin-1 bytes `out`.
void AppendEscaped(OutText &out, QStringView text, bool attribute) {
  // A text of blanks, tabs and line ends alone is layout to a reader, so
  // one that is content goes as references.
  const bool onlyBlanks =
      !attribute && !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
      });
  // Most texts (numbers, times, names) need nothing escaped.
  const bool plain = !onlyBlanks && std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x20 && u < 0x7F && u != '&' && u != '<' && u != '>' && u != '"';
  });
  if (plain) {
    AppendLatin1(out, text);
    return;
  }
  for (char32_t c : text.toUcs4()) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += attribute ? "&quot;" : "\"";
      break;
    default:
      if (NotXml(c)) break; // a control character of a received name: dropped
      // Characters outside the declared encoding, line ends inside an
      // attribute, the blanks of a text of blanks and carriage returns go
      // as references: a reader turns a written carriage return into a
      // line feed.
      if (c > 0xFF || (attribute && c < 0x20) || onlyBlanks || c == '\r')
        out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
      else
        out += char(static_cast<unsigned char>(c));
    }
  }
}

// Names, comments and processing instructions travel as they are (no
// character reference can stand in them), so one that the declared encoding
// or XML itself cannot carry makes the document one this export cannot
// extend. (The reader is more lenient than the format.)
[[noreturn]] void RefuseDocument() {
  throw EVoskGPSReceiverException("Invalid GPX file or access denied.");
}

QStringView CheckedRaw(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF || NotXml(c.unicode())) RefuseDocument();
  return text;
}

bool NameStart(char16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

QStringView CheckedName(QStringView name) {
  if (name.isEmpty() || !NameStart(name[0].unicode())) RefuseDocument();
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (!NameStart(u) && !(u >= '0' && u <= '9') && u != '-' && u != '.' && u != 0xB7)
      RefuseDocument();
  }
  return name;
}

QStringView CheckedComment(QStringView text) {
  if (text.contains(u"--") || text.endsWith(u'-')) RefuseDocument();
  return CheckedRaw(text);
}

QStringView CheckedInstruction(QStringView data) {
  if (data.contains(u"?>")) RefuseDocument();
  return CheckedRaw(data);
}

using Attributes = std::vector<std::pair<QString, QString>>;
using AttributeView = std::pair<QStringView, QStringView>;

// Puts the attributes of an element in the order they are written: the
// preferred ones, then the others by name.
void Order(QStringView element, std::vector<AttributeView> &attributes) {
  auto rest = attributes.begin();
  for (const QString &n : PreferredOrder(element)) {
    const auto it =
        std::find_if(rest, attributes.end(), [&n](const auto &a) { return a.first == n; });
    if (it == attributes.end()) continue;
    std::rotate(rest, it, it + 1);
    ++rest;
  }
  std::sort(rest, attributes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

// An element the export adds: its attributes and either a text or
// elements inside it.
struct NewElement {
  QString name;
  Attributes attributes;
  QString text;
  std::vector<NewElement> children;
};

NewElement Element(QString name, QString text = {}) {
  return NewElement{std::move(name), {}, std::move(text), {}};
}

// Writes a document node by node, in document order, as Latin-1 text: one
// node a line, indented two blanks a level; an element with nothing inside
// closes itself, one whose only content is a text holds it on its line.
// Whether an element has content is known only from what follows its start,
// so each open element keeps its start tag's end until the next node or its
// end tells, and a first text stays on the start tag's line until another
// node comes.
class DocumentWriter {
public:
  DocumentWriter() { out_ = kDeclaration; }

  // `attributes` are put in the order they are written.
  void StartElement(QStringView name, std::vector<AttributeView> &attributes) {
    const int depth = ChildComing();
    Indent(depth);
    out_ += '<';
    AppendLatin1(out_, CheckedName(name));
    Order(name, attributes);
    for (const auto &[n, value] : attributes) {
      out_ += ' ';
      AppendLatin1(out_, CheckedName(n));
      out_ += "=\"";
      AppendEscaped(out_, value, true);
      out_ += '"';
    }
    open_.push_back(Open{names_.size(), std::size_t(name.size()), depth, Content::None});
    names_.append(name.utf16(), std::size_t(name.size()));
  }

  void EndElement() {
    const Open element = open_.back();
    open_.pop_back();
    const QStringView name(names_.data() + element.name, qsizetype(element.nameLength));
    switch (element.content) {
    case Content::None:
      out_ += "/>\n";
      break;
    case Content::OneText:
      out_ += "</";
      AppendLatin1(out_, name);
      out_ += ">\n";
      break;
    case Content::Nodes:
      Indent(element.depth);
      out_ += "</";
      AppendLatin1(out_, name);
      out_ += ">\n";
      break;
    }
    names_.resize(element.name);
  }

  // Text outside the root element is no node of the document.
  void Text(QStringView text) {
    if (open_.empty()) return;
    Open &parent = open_.back();
    if (parent.content == Content::None) {
      parent.content = Content::OneText;
      out_ += '>';
      textAt_ = out_.size();
      AppendEscaped(out_, text, false);
      return;
    }
    TextLine(ChildComing(), text);
  }

  void Comment(QStringView text) {
    const int depth = ChildComing();
    Indent(depth);
    out_ += "<!--";
    AppendLatin1(out_, CheckedComment(text));
    out_ += "-->\n";
  }

  void Instruction(QStringView target, QStringView data) {
    Indent(ChildComing());
    out_ += "<?";
    AppendLatin1(out_, CheckedName(target));
    out_ += ' ';
    AppendLatin1(out_, CheckedInstruction(data));
    out_ += "?>\n";
  }

  // A node that is content of its element but is not written (an entity
  // reference left unresolved).
  void UnwrittenNode() { ChildComing(); }

  void Add(const NewElement &e) {
    std::vector<AttributeView> attributes(e.attributes.begin(), e.attributes.end());
    StartElement(e.name, attributes);
    if (!e.text.isEmpty()) Text(e.text);
    for (const NewElement &child : e.children)
      Add(child);
    EndElement();
  }

  // The place in the text where the next node inside the open element
  // begins.
  std::size_t NextChildAt() {
    ChildComing();
    return out_.size();
  }

  // Writes `elements` at `at`, a place NextChildAt answered, as nodes of
  // `depth` inside an element that had content there already.
  void Insert(std::size_t at, const std::vector<NewElement> &elements, int depth) {
    DocumentWriter nodes;
    nodes.out_.clear();
    nodes.open_.push_back(Open{0, 0, depth - 1, Content::Nodes});
    for (const NewElement &e : elements)
      nodes.Add(e);
    out_.insert(at, nodes.out_);
  }

  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  int Depth() const { return int(open_.size()); }
  std::string_view Bytes() const { return out_; }

private:
  enum class Content { None, OneText, Nodes };
  struct Open {
    std::size_t name, nameLength; // in names_
    int depth;
    Content content;
  };

  // The element now open gets one more node inside it: its start tag ends,
  // and a text held as its only content goes on a line of its own. Answers
  // the depth of the new node.
  int ChildComing() {
    if (open_.empty()) return 0;
    Open &parent = open_.back();
    if (parent.content == Content::None) {
      out_ += ">\n";
    } else if (parent.content == Content::OneText) {
      // The text written on the start tag's line goes on a line of its own.
      std::string lineStart = "\n";
      lineStart.append(std::size_t(parent.depth + 1) * 2, ' ');
      out_.insert(textAt_, lineStart.data(), lineStart.size());
      out_ += '\n';
    }
    parent.content = Content::Nodes;
    return parent.depth + 1;
  }

  void TextLine(int depth, QStringView text) {
    Indent(depth);
    AppendEscaped(out_, text, false);
    out_ += '\n';
  }

  void Indent(int depth) {
    static constexpr std::string_view kBlanks = "                                ";
    for (std::size_t n = std::size_t(depth) * 2; n > 0;) {
      const std::size_t step = std::min(n, kBlanks.size());
      out_.append(kBlanks.data(), step);
      n -= step;
    }
  }

  OutText out_;
  std::vector<Open> open_;
  std::u16string names_; // of the open elements, one after the other
  // Where the first text of the innermost element begins, written after
  // its start tag while it is its only content.
  std::size_t textAt_ = 0;
};

// No GPX document nests nearly this deep; a file that does is refused
// rather than written back with an indentation that grows with each level.
constexpr int kMaxDepth = 256;

// No GPX element holds nearly this many attributes. Qt's reader checks each
// attribute of a tag against every other one, so a tag of 200,000 of them
// (a file of 2 MB) took a minute; a file with a tag of more is refused
// before Qt's reader sees it (the fast reader leaves such a file to it).
constexpr std::size_t kMostAttributes = FastXmlReader::kMostAttributes;

// Whether a start tag of the bytes holds more than kMostAttributes
// attributes, counted by the '=' signs outside quoted values. Comments,
// sections of character data and instructions are stepped over; a
// declaration's '=' signs (in a document type) count for nothing.
bool HasTagOfTooManyAttributes(std::string_view bytes) {
  const auto skipTo = [&](std::size_t from, std::string_view end) {
    const std::size_t at = bytes.find(end, from);
    return at == std::string_view::npos ? bytes.size() : at + end.size();
  };
  std::size_t i = 0;
  while ((i = bytes.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(i);
    if (rest.starts_with("<!--")) {
      i = skipTo(i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipTo(i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipTo(i + 2, "?>");
    } else if (rest.starts_with("</")) {
      i += 2;
    } else if (rest.starts_with("<!")) {
      // A document type, stepped over whole: the literals of its
      // declarations, and the comments and instructions of its internal
      // subset, hold text that is no markup of the document.
      char quote = 0;
      bool subset = false;
      for (i += 2; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (bytes.substr(i).starts_with("<!--")) {
          i = skipTo(i + 4, "-->") - 1;
        } else if (bytes.substr(i).starts_with("<?")) {
          i = skipTo(i + 2, "?>") - 1;
        } else if (c == '[' || c == ']') {
          subset = c == '[';
        } else if (c == '>' && !subset) {
          break;
        }
      }
    } else {
      std::size_t count = 0;
      char quote = 0;
      for (++i; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          if (++count > kMostAttributes) return true;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return false;
}

bool IsWrittenBeforeWaypoints(QStringView name) {
  return name == u"rte" || name == u"trk" || name == u"extensions";
}

// What the export needs to know of each node of the existing document.
enum class Node {
  StartElement,
  EndElement,
  Characters,
  Comment,
  Instruction,
  EntityReference,
  Other,
  End
};

// The nodes as Qt's reader reads them: any document it can read.
class QtNodes {
public:
  explicit QtNodes(const QByteArray &bytes) : reader_(bytes) {
    reader_.setNamespaceProcessing(false);
  }

  Node Next() {
    if (reader_.atEnd()) return Node::End;
    switch (reader_.readNext()) {
    case QXmlStreamReader::StartElement:
      rootSeen_ = true;
      return Node::StartElement;
    case QXmlStreamReader::EndElement:
      return Node::EndElement;
    case QXmlStreamReader::Characters:
      return Node::Characters;
    case QXmlStreamReader::Comment:
      return Node::Comment;
    case QXmlStreamReader::ProcessingInstruction:
      return Node::Instruction;
    case QXmlStreamReader::EntityReference:
      return Node::EntityReference;
    case QXmlStreamReader::DTD:
      // A document has one document type, before its root element; Qt's
      // reader reads one anywhere, and a second one too.
      if (rootSeen_ || typeSeen_) {
        misplacedType_ = true;
        return Node::End;
      }
      typeSeen_ = true;
      return Node::Other;
    default:
      return Node::Other;
    }
  }
  QStringView Name() const { return reader_.qualifiedName(); }
  std::vector<AttributeView> &Attributes() {
    held_ = reader_.attributes();
    attributes_.clear();
    for (const QXmlStreamAttribute &a : held_)
      attributes_.emplace_back(a.qualifiedName(), a.value());
    return attributes_;
  }
  QStringView Text() const { return reader_.text(); }
  bool IsCdata() const { return reader_.isCDATA(); }
  bool IsWhitespace() const { return reader_.isWhitespace(); }
  QStringView Target() const { return reader_.processingInstructionTarget(); }
  QStringView Data() const { return reader_.processingInstructionData(); }
  bool Failed() const { return reader_.hasError() || misplacedType_; }

private:
  QXmlStreamReader reader_;
  bool rootSeen_ = false, typeSeen_ = false, misplacedType_ = false;
  QXmlStreamAttributes held_;
  std::vector<AttributeView> attributes_;
};

QStringView View(std::u16string_view text) {
  return QStringView(text.data(), qsizetype(text.size()));
}

// The nodes as the fast reader reads them, for the documents it is
// certain about; Failed() when it was not.
class FastNodes {
public:
  explicit FastNodes(std::string_view bytes) : reader_(bytes) {}

  Node Next() {
    switch (reader_.Next()) {
    case FastXmlReader::Token::StartElement:
      return Node::StartElement;
    case FastXmlReader::Token::EndElement:
      return Node::EndElement;
    case FastXmlReader::Token::Characters:
      return Node::Characters;
    case FastXmlReader::Token::Comment:
      return Node::Comment;
    case FastXmlReader::Token::ProcessingInstruction:
      return Node::Instruction;
    case FastXmlReader::Token::NotMine:
      notMine_ = true;
      break;
    case FastXmlReader::Token::End:
      break;
    }
    return Node::End;
  }
  QStringView Name() const { return View(reader_.Name()); }
  std::vector<AttributeView> &Attributes() {
    attributes_.clear();
    for (const FastXmlReader::Attribute &a : reader_.Attributes())
      attributes_.emplace_back(View(a.name), View(a.value));
    return attributes_;
  }
  QStringView Text() const { return View(reader_.Text()); }
  bool IsCdata() const { return reader_.IsCdata(); }
  bool IsWhitespace() const { return reader_.IsWhitespace(); }
  QStringView Target() const { return View(reader_.Target()); }
  QStringView Data() const { return View(reader_.Data()); }
  bool Failed() const { return notMine_; }

private:
  FastXmlReader reader_;
  bool notMine_ = false;
  std::vector<AttributeView> attributes_;
};

enum class Reading { Extended, NotXml, OtherRoot, TooDeep, NotCertain };

// Writes the existing document back, in one reading, with the new nodes in
// their places: the waypoints, unless the root holds a wpt already, before
// the root's first rte, trk or extensions or else at its end; `segment` at
// the end of the root's first trk, or in a new trk at the end of the root.
// Whether the root holds a wpt is known only at its end, so the waypoints
// go into the text written before that place once the root has ended.
// `Nodes` is QtNodes or FastNodes: both read the same nodes of a document
// that FastNodes is certain about.
template <class Nodes>
Reading WriteExtended(DocumentWriter &writer, Nodes &nodes,
                      const std::vector<NewElement> &waypoints, const NewElement &segment) {
  bool otherRoot = false; // only read on, to tell whether it is XML
  bool hasWaypoints = false;
  std::optional<std::size_t> waypointsAt;
  bool trackSeen = false, inFirstTrack = false;
  bool rootSeen = false;
  // Whether a comment or instruction before the root could not be written:
  // that refuses a GPX document, but a file whose root is not gpx is told
  // so first.
  bool unwritableBeforeRoot = false;
  const auto writeNode = [&](const auto &write) {
    if (rootSeen) return write();
    try {
      write();
    } catch (const EVoskGPSReceiverException &) {
      unwritableBeforeRoot = true;
    }
  };
  for (Node node = nodes.Next(); node != Node::End; node = nodes.Next()) {
    if (node == Node::StartElement) rootSeen = true;
    if (otherRoot) continue;
    switch (node) {
    case Node::StartElement: {
      if (writer.Depth() >= kMaxDepth) return Reading::TooDeep;
      const QStringView name = nodes.Name();
      if (writer.Depth() == 0 && name != u"gpx") {
        otherRoot = true;
        continue;
      }
      if (writer.Depth() == 0 && unwritableBeforeRoot) RefuseDocument();
      if (writer.Depth() == 1) {
        if (name == u"wpt") hasWaypoints = true;
        if (!waypointsAt && IsWrittenBeforeWaypoints(name)) waypointsAt = writer.NextChildAt();
        if (!trackSeen && name == u"trk") trackSeen = inFirstTrack = true;
      }
      writer.StartElement(name, nodes.Attributes());
      break;
    }
    case Node::EndElement:
      if (writer.Depth() == 1) {
        if (!hasWaypoints && !waypointsAt)
          for (const NewElement &w : waypoints)
            writer.Add(w);
        if (!trackSeen) {
          NewElement track = Element("trk");
          track.children.push_back(segment);
          writer.Add(track);
        }
        writer.EndElement();
        if (!hasWaypoints && waypointsAt) writer.Insert(*waypointsAt, waypoints, 1);
        break;
      }
      if (writer.Depth() == 2 && inFirstTrack) {
        writer.Add(segment);
        inFirstTrack = false;
      }
      writer.EndElement();
      break;
    case Node::Characters:
      // Text of blanks and line ends only lays the document out.
      if (nodes.IsCdata() || !nodes.IsWhitespace()) writer.Text(nodes.Text());
      break;
    case Node::Comment:
      writeNode([&] { writer.Comment(nodes.Text()); });
      break;
    case Node::Instruction:
      writeNode([&] { writer.Instruction(nodes.Target(), nodes.Data()); });
      break;
    case Node::EntityReference:
      if (writer.Depth() > 0) writer.UnwrittenNode();
      break;
    default:
      break;
    }
  }
  if (nodes.Failed())
    return std::is_same_v<Nodes, FastNodes> ? Reading::NotCertain : Reading::NotXml;
  if (writer.Depth() != 0) return Reading::NotXml;
  return otherRoot ? Reading::OtherRoot : Reading::Extended;
}

NewElement Metadata() {
  NewElement metadata = Element("metadata");
  metadata.children.push_back(Element("name", "VoskGPSReceiver track log"));
  metadata.children.push_back(Element("desc"));
  NewElement author = Element("author");
  author.children.push_back(Element("name", kCreator));
  // Neutral placeholders: the file says who made the program, not whom to
  // write to.
  NewElement email = Element("email");
  email.attributes = {{"id", "info"}, {"domain", "example.com"}};
  author.children.push_back(std::move(email));
  NewElement link = Element("link");
  link.attributes = {{"href", "https://example.com/"}};
  link.children.push_back(Element("text", kCreator));
  author.children.push_back(std::move(link));
  metadata.children.push_back(std::move(author));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  metadata.children.push_back(
      Element("time", TimeText(now.date().year(), now.date().month(), now.date().day(),
                               now.time().hour(), now.time().minute(), now.time().second())));
  return metadata;
}

QString Number(long double value) {
  return QString::fromStdString(DecimalText(value));
}

std::vector<NewElement> Waypoints(TVoskCustomGPSReceiver &receiver) {
  std::vector<NewElement> elements;
  TWayPoints &wayPoints = receiver.WayPoints();
  for (int i = 0; i < wayPoints.Count(); ++i) {
    const TWayPoint &w = *wayPoints.GetItem(i);
    NewElement wpt = Element("wpt");
    wpt.attributes = {{"lon", Number(TGPSConversions::DMSToDecimalDegrees(w.FLongDeg, w.FLongMin,
                                                                          w.FLongSec, w.FLongDir))},
                      {"lat", Number(TGPSConversions::DMSToDecimalDegrees(w.FLatDeg, w.FLatMin,
                                                                          w.FLatSec, w.FLatDir))}};
    wpt.children.push_back(Element("name", Text(w.Name())));
    elements.push_back(std::move(wpt));
  }
  return elements;
}

NewElement Segment(TVoskCustomGPSReceiver &receiver) {
  NewElement segment = Element("trkseg");
  TTrack &track = receiver.Track();
  for (int i = 0; i < track.Count(); ++i) {
    const TGPSPosition &p = *track.GetItem(i);
    if (IsResetPosition(p)) continue;
    NewElement point = Element("trkpt");
    point.attributes = {{"lon", Number(p.GetLongitudeAsDecimalDegrees())},
                        {"lat", Number(p.GetLatitudeAsDecimalDegrees())}};
    point.children.push_back(Element("ele", Number(p.FAltitude)));
    point.children.push_back(
        Element("time", TimeText(p.FYear, p.FMonth, p.FDay, p.FHour, p.FMinute, p.FSecond)));
    point.children.push_back(Element("hdop", Number(p.FHDOP)));
    point.children.push_back(Element("vdop", Number(p.FVDOP)));
    point.children.push_back(Element("pdop", Number(p.FPDOP)));
    segment.children.push_back(std::move(point));
  }
  return segment;
}

void Save(const DocumentWriter &writer, const std::string &fileName) {
  if (!platform::io::ReplaceFile(fileName, writer.Bytes()))
    throw EVoskGPSReceiverException("Cannot write the GPX file " + fileName + ".");
}

} // namespace

// The existing document is read as a stream and never held as a tree: a
// track file of millions of points costs little more than its bytes and the
// text written back. The fast reader reads the documents it is certain
// about; any other is read again from its start by Qt's reader, which alone
// decides whether a document is malformed.
void ExportTrackToGpx(TVoskCustomGPSReceiver &receiver, const std::string &fileName) {
  ExportTrackToGpx(receiver, fileName, GpxReading::FastWhereCertain);
}

void ExportTrackToGpx(TVoskCustomGPSReceiver &receiver, const std::string &fileName,
                      GpxReading reading) {
  DocumentWriter writer;
  const NewElement segment = Segment(receiver);
  const std::vector<NewElement> waypoints = Waypoints(receiver);
  QFile existing(QString::fromStdString(fileName));
  if (!existing.exists()) {
    NewElement root = Element("gpx");
    root.attributes = {{"version", "1.1"},
                       {"creator", kCreator},
                       {"xmlns:xsi", kSchemaInstance},
                       {"xmlns", kGpxNamespace},
                       {"xsi:schemaLocation", kSchemaLocation}};
    root.children.push_back(Metadata());
    root.children.insert(root.children.end(), waypoints.begin(), waypoints.end());
    NewElement track = Element("trk");
    track.children.push_back(segment);
    root.children.push_back(std::move(track));
    writer.Add(root);
    Save(writer, fileName);
    return;
  }
  const std::optional<platform::io::HugePageBytes> read =
      platform::io::ReadWholeFileHugePages(fileName);
  if (!read) RefuseDocument();
  const std::string_view bytes(reinterpret_cast<const char *>(read->data()), read->size());
  const std::size_t reserve = bytes.size() + (std::size_t(1) << 16);
  writer.Reserve(reserve);
  Reading outcome = Reading::NotCertain;
  if (reading == GpxReading::FastWhereCertain) {
    FastNodes nodes(bytes);
    outcome = WriteExtended(writer, nodes, waypoints, segment);
  }
  if (outcome == Reading::NotCertain) {
    // Read again from the start by the reader that judges every document.
    if (HasTagOfTooManyAttributes(bytes)) RefuseDocument();
    writer = DocumentWriter();
    writer.Reserve(reserve);
    QtNodes nodes(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    outcome = WriteExtended(writer, nodes, waypoints, segment);
  }
  switch (outcome) {
  case Reading::Extended:
    break;
  case Reading::OtherRoot:
    throw EVoskGPSReceiverException("Invalid GPX file name or access denied.");
  case Reading::NotXml:
  case Reading::TooDeep:
  case Reading::NotCertain:
    RefuseDocument();
  }
  Save(writer, fileName);
}

} // namespace gnss
