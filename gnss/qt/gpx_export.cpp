#include "gnss/qt/gpx_export.h"

#include "gnss/qt/decimal_text.h"
#include "platform/io/whole_file.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>

#include <algorithm>
#include <array>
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

QDomElement AddElement(QDomDocument &doc, QDomNode parent, const QString &name,
                       const QString &text = {}) {
  QDomElement element = doc.createElement(name);
  if (!text.isEmpty()) element.appendChild(doc.createTextNode(text));
  parent.appendChild(element);
  return element;
}

void AddMetadata(QDomDocument &doc, QDomElement &root) {
  QDomElement metadata = AddElement(doc, root, "metadata");
  AddElement(doc, metadata, "name", "VoskGPSReceiver track log");
  AddElement(doc, metadata, "desc");
  QDomElement author = AddElement(doc, metadata, "author");
  AddElement(doc, author, "name", kCreator);
  // Neutral placeholders: the file says who made the program, not whom to
  // write to.
  QDomElement email = AddElement(doc, author, "email");
  email.setAttribute("id", "info");
  email.setAttribute("domain", "example.com");
  QDomElement link = AddElement(doc, author, "link");
  link.setAttribute("href", "https://example.com/");
  AddElement(doc, link, "text", kCreator);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  AddElement(doc, metadata, "time",
             TimeText(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                      now.time().minute(), now.time().second()));
}

// A position that was reset and never received anything lies at 0,0 on the
// first of January 1900: it is no point of the track.
bool IsResetPosition(const TGPSPosition &p) {
  return p.FLatitude_Degree == 0 && p.FLatitude_Minute == 0 && p.FLatitude_Second == 0 &&
         p.FLongitude_Degree == 0 && p.FLongitude_Minute == 0 && p.FLongitude_Second == 0 &&
         p.FYear == 1900 && p.FMonth == 1 && p.FDay == 1;
}

// ------------------------------------------------------------ writing --

// Attributes in the order the format's documents show them; others follow
// by name.
const std::vector<QString> &PreferredOrder(const QString &element) {
  static const std::vector<QString> gpx = {"version", "creator", "xmlns:xsi", "xmlns",
                                           "xsi:schemaLocation"};
  static const std::vector<QString> point = {"lon", "lat"};
  static const std::vector<QString> email = {"id", "domain"};
  static const std::vector<QString> none;
  if (element == "gpx") return gpx;
  if (element == "wpt" || element == "trkpt" || element == "rtept") return point;
  if (element == "email") return email;
  return none;
}

// Characters XML 1.0 cannot carry at all, not even as references.
bool NotXml(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF ||
         (c >= 0xD800 && c <= 0xDFFF);
}

QString Escaped(const QString &text, bool attribute) {
  QString out;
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
      out += attribute ? QString("&quot;") : QString("\"");
      break;
    default:
      if (NotXml(c)) break; // a control character of a received name: dropped
      // Characters outside the declared encoding, and line ends inside an
      // attribute, go as references.
      if (c > 0xFF || (attribute && c < 0x20))
        out += QString("&#%1;").arg(static_cast<unsigned>(c));
      else
        out += QChar(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Names, comments and processing instructions travel as they are (no
// character reference can stand in them), so one that the declared encoding
// or XML itself cannot carry makes the document one this export cannot
// extend. (The reader is more lenient than the format.)
[[noreturn]] void RefuseDocument() {
  throw EVoskGPSReceiverException("Invalid GPX file or access denied.");
}

const QString &CheckedRaw(const QString &text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF || NotXml(c.unicode())) RefuseDocument();
  return text;
}

bool NameStart(char16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

const QString &CheckedName(const QString &name) {
  if (name.isEmpty() || !NameStart(name[0].unicode())) RefuseDocument();
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (!NameStart(u) && !(u >= '0' && u <= '9') && u != '-' && u != '.' && u != 0xB7)
      RefuseDocument();
  }
  return name;
}

const QString &CheckedComment(const QString &text) {
  if (text.contains("--") || text.endsWith('-')) RefuseDocument();
  return CheckedRaw(text);
}

const QString &CheckedInstruction(const QString &data) {
  if (data.contains("?>")) RefuseDocument();
  return CheckedRaw(data);
}

void WriteNode(const QDomNode &node, int depth, QString &out) {
  const QString indent(depth * 2, ' ');
  if (node.isText() || node.isCDATASection()) {
    out += indent + Escaped(node.nodeValue(), false) + "\n";
    return;
  }
  if (node.isComment()) {
    out += indent + "<!--" + CheckedComment(node.nodeValue()) + "-->\n";
    return;
  }
  if (node.isProcessingInstruction()) {
    const QDomProcessingInstruction pi = node.toProcessingInstruction();
    if (pi.target() != "xml")
      out +=
          indent + "<?" + CheckedName(pi.target()) + " " + CheckedInstruction(pi.data()) + "?>\n";
    return;
  }
  if (!node.isElement()) return;
  const QDomElement element = node.toElement();
  const QString name = CheckedName(element.tagName());
  out += indent + "<" + name;
  const QDomNamedNodeMap attributes = element.attributes();
  std::vector<QString> names;
  for (const QString &n : PreferredOrder(name))
    if (element.hasAttribute(n)) names.push_back(n);
  std::vector<QString> rest;
  for (int i = 0; i < attributes.count(); ++i) {
    const QString n = attributes.item(i).nodeName();
    if (std::find(names.begin(), names.end(), n) == names.end()) rest.push_back(n);
  }
  std::sort(rest.begin(), rest.end());
  names.insert(names.end(), rest.begin(), rest.end());
  for (const QString &n : names)
    out += " " + CheckedName(n) + "=\"" + Escaped(element.attribute(n), true) + "\"";
  const QDomNodeList children = element.childNodes();
  if (children.isEmpty()) {
    out += "/>\n";
    return;
  }
  if (children.count() == 1 && children.at(0).isText()) {
    out += ">" + Escaped(children.at(0).nodeValue(), false) + "</" + name + ">\n";
    return;
  }
  out += ">\n";
  for (int i = 0; i < children.count(); ++i)
    WriteNode(children.at(i), depth + 1, out);
  out += indent + "</" + name + ">\n";
}

void Save(const QDomDocument &doc, const std::string &fileName) {
  QString text = kDeclaration;
  const QDomNodeList top = doc.childNodes();
  for (int i = 0; i < top.count(); ++i)
    WriteNode(top.at(i), 0, text);
  const QByteArray bytes = text.toLatin1();
  if (!platform::io::ReplaceFile(fileName,
                                 std::string_view(bytes.constData(), std::size_t(bytes.size()))))
    throw EVoskGPSReceiverException("Cannot write the GPX file " + fileName + ".");
}

} // namespace

void ExportTrackToGpx(TVoskCustomGPSReceiver &receiver, const std::string &fileName) {
  QDomDocument doc;
  QFile existing(QString::fromStdString(fileName));
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly) || !doc.setContent(&existing))
      throw EVoskGPSReceiverException("Invalid GPX file or access denied.");
  } else {
    if (doc.documentElement().isNull()) {
      QDomElement gpx = doc.createElement("gpx");
      gpx.setAttribute("version", "1.1");
      gpx.setAttribute("creator", kCreator);
      gpx.setAttribute("xmlns:xsi", kSchemaInstance);
      gpx.setAttribute("xmlns", kGpxNamespace);
      gpx.setAttribute("xsi:schemaLocation", kSchemaLocation);
      doc.appendChild(gpx);
    }
    QDomElement root = doc.documentElement();
    if (root.firstChildElement("metadata").isNull()) AddMetadata(doc, root);
  }
  QDomElement root = doc.documentElement();
  if (root.isNull() || root.tagName() != "gpx")
    throw EVoskGPSReceiverException("Invalid GPX file name or access denied.");

  // Waypoints go before routes and tracks, as the format orders them.
  if (root.firstChildElement("wpt").isNull()) {
    QDomNode before;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      if (e.tagName() == "rte" || e.tagName() == "trk" || e.tagName() == "extensions") {
        before = e;
        break;
      }
    TWayPoints &wayPoints = receiver.WayPoints();
    for (int i = 0; i < wayPoints.Count(); ++i) {
      const TWayPoint &w = *wayPoints.GetItem(i);
      QDomElement wpt = doc.createElement("wpt");
      wpt.setAttribute("lon",
                       QString::fromStdString(DecimalText(TGPSConversions::DMSToDecimalDegrees(
                           w.FLongDeg, w.FLongMin, w.FLongSec, w.FLongDir))));
      wpt.setAttribute("lat",
                       QString::fromStdString(DecimalText(TGPSConversions::DMSToDecimalDegrees(
                           w.FLatDeg, w.FLatMin, w.FLatSec, w.FLatDir))));
      AddElement(doc, wpt, "name", Text(w.Name()));
      if (before.isNull())
        root.appendChild(wpt);
      else
        root.insertBefore(wpt, before);
    }
  }

  QDomElement trk = root.firstChildElement("trk");
  if (trk.isNull()) trk = AddElement(doc, root, "trk");
  QDomElement segment = AddElement(doc, trk, "trkseg");
  TTrack &track = receiver.Track();
  for (int i = 0; i < track.Count(); ++i) {
    const TGPSPosition &p = *track.GetItem(i);
    if (IsResetPosition(p)) continue;
    QDomElement point = AddElement(doc, segment, "trkpt");
    point.setAttribute("lon",
                       QString::fromStdString(DecimalText(p.GetLongitudeAsDecimalDegrees())));
    point.setAttribute("lat", QString::fromStdString(DecimalText(p.GetLatitudeAsDecimalDegrees())));
    AddElement(doc, point, "ele", QString::fromStdString(DecimalText(p.FAltitude)));
    AddElement(doc, point, "time",
               TimeText(p.FYear, p.FMonth, p.FDay, p.FHour, p.FMinute, p.FSecond));
    AddElement(doc, point, "hdop", QString::fromStdString(DecimalText(p.FHDOP)));
    AddElement(doc, point, "vdop", QString::fromStdString(DecimalText(p.FVDOP)));
    AddElement(doc, point, "pdop", QString::fromStdString(DecimalText(p.FPDOP)));
  }
  Save(doc, fileName);
}

} // namespace gnss
