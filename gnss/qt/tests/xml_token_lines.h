// The tokens of a document as lines of text, as QXmlStreamReader reads them
// (namespace processing off, the export's setting) and as FastXmlReader
// does, so that the two can be compared and a difference shown.
#pragma once

#include "gnss/qt/fast_xml_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>
#include <string_view>

namespace gnss::xml_tokens {

// The brackets make empty text and spaces at either end visible in a difference: [] against [ ].
inline QString Quoted(QStringView text) {
  return "[" + text.toString() + "]";
}

// Empty when Qt's reader finds the document malformed.
inline std::optional<QStringList> QtTokenLines(const QByteArray &bytes) {
  QXmlStreamReader reader(bytes);
  reader.setNamespaceProcessing(false);
  QStringList lines;
  // atEnd() also becomes true after an error, so a malformed document leaves the loop too; the
  // lines gathered until then are dropped at the hasError() test.
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement: {
      // With namespace processing off the prefix stays part of the name: an element a:b gives
      // [a:b].
      QString line = "start " + Quoted(reader.qualifiedName());
      for (const QXmlStreamAttribute &a : reader.attributes())
        line += " " + Quoted(a.qualifiedName()) + "=" + Quoted(a.value());
      lines << line;
      break;
    }
    case QXmlStreamReader::EndElement:
      lines << "end " + Quoted(reader.qualifiedName());
      break;
    case QXmlStreamReader::Characters:
      // A single space as an element's content gives "text ws=1 cdata=0 [ ]". FastTokenLines has
      // to build this line character for character alike, or equal texts would show as different.
      lines << QString("text ws=%1 cdata=%2 ")
                       .arg(int(reader.isWhitespace()))
                       .arg(int(reader.isCDATA())) +
                   Quoted(reader.text());
      break;
    case QXmlStreamReader::Comment:
      lines << "comment " + Quoted(reader.text());
      break;
    case QXmlStreamReader::ProcessingInstruction:
      lines << "pi " + Quoted(reader.processingInstructionTarget()) + " " +
                   Quoted(reader.processingInstructionData());
      break;
    // Neither gets a line: FastTokenLines handles no start token and simply returns at End.
    case QXmlStreamReader::StartDocument:
    case QXmlStreamReader::EndDocument:
      break;
    default:
      // A DTD or an unresolved entity reference lands here. FastTokenLines writes no "other" line,
      // so one of these in a document it accepted shows as a difference.
      lines << "other " + reader.tokenString();
    }
  }
  if (reader.hasError()) return std::nullopt;
  return lines;
}

// Copies no text, so the result is good only while the viewed characters live; Quoted makes its
// own copy before Next() is called again.
inline QStringView View(std::u16string_view text) {
  return QStringView(text.data(), qsizetype(text.size()));
}

// Empty when the fast reader answers that the document is not one it is
// certain about.
inline std::optional<QStringList> FastTokenLines(const QByteArray &bytes) {
  FastXmlReader reader(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  QStringList lines;
  // Only End and NotMine leave the loop; at NotMine the lines so far are thrown away, so a caller
  // gets no partial list.
  while (true) {
    switch (reader.Next()) {
    case FastXmlReader::Token::StartElement: {
      QString line = "start " + Quoted(View(reader.Name()));
      for (const FastXmlReader::Attribute &a : reader.Attributes())
        line += " " + Quoted(View(a.name)) + "=" + Quoted(View(a.value));
      lines << line;
      break;
    }
    case FastXmlReader::Token::EndElement:
      lines << "end " + Quoted(View(reader.Name()));
      break;
    case FastXmlReader::Token::Characters:
      lines << QString("text ws=%1 cdata=%2 ")
                       .arg(int(reader.IsWhitespace()))
                       .arg(int(reader.IsCdata())) +
                   Quoted(View(reader.Text()));
      break;
    case FastXmlReader::Token::Comment:
      lines << "comment " + Quoted(View(reader.Text()));
      break;
    case FastXmlReader::Token::ProcessingInstruction:
      lines << "pi " + Quoted(View(reader.Target())) + " " + Quoted(View(reader.Data()));
      break;
    case FastXmlReader::Token::End:
      return lines;
    case FastXmlReader::Token::NotMine:
      return std::nullopt;
    }
  }
}

} // namespace gnss::xml_tokens
