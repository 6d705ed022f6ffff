#include "gnss/qt/decimal_text.h"
#include "gnss/qt/gpx_export.h"
#include "gnss/qt/gpx_export_reading.h"
#include "testing/file_size_limit.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "testing/missing.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gnss;
namespace fs = std::filesystem;

namespace {

struct Fix {
  int latDeg, latMin;
  long double latSec;
  TCardinalPoint latDir;
  int lonDeg, lonMin;
  long double lonSec;
  TCardinalPoint lonDir;
  long double altitude;
  int year, month, day, hour, minute, second;
};

void AddToTrack(TVoskCustomGPSReceiver &receiver, const Fix &f) {
  auto *p = new TGPSPosition();
  p->FLatitude_Degree = f.latDeg;
  p->FLatitude_Minute = f.latMin;
  p->FLatitude_Second = f.latSec;
  p->FLatitude_Direction = f.latDir;
  p->FLongitude_Degree = f.lonDeg;
  p->FLongitude_Minute = f.lonMin;
  p->FLongitude_Second = f.lonSec;
  p->FLongitude_Direction = f.lonDir;
  p->FAltitude = f.altitude;
  p->FYear = static_cast<std::uint16_t>(f.year);
  p->FMonth = static_cast<std::uint16_t>(f.month);
  p->FDay = static_cast<std::uint16_t>(f.day);
  p->FHour = static_cast<std::uint16_t>(f.hour);
  p->FMinute = static_cast<std::uint16_t>(f.minute);
  p->FSecond = static_cast<std::uint16_t>(f.second);
  p->FHDOP = 0.9L;
  p->FVDOP = 1.25L;
  p->FPDOP = 1.5L;
  receiver.Track().Add(p);
}

class GpxExport : public ::testing::Test {
protected:
  GpxExport() {
    dir = fs::temp_directory_path() / ("gpx_export_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    file = (dir / "track.gpx").string();
  }
  ~GpxExport() override { fs::remove_all(dir); }

  std::string Content() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  QDomDocument Parsed() {
    QDomDocument doc;
    QFile f(QString::fromStdString(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.setContent(&f));
    return doc;
  }
  int Count(const char *element) { return Parsed().elementsByTagName(element).count(); }
  // The file as gpsbabel reads it: its waypoints (-w) or track points (-t)
  // as lines of unicsv; empty when gpsbabel cannot be run.
  QStringList Babel(const char *what) {
    QProcess babel;
    babel.start("gpsbabel", {what, "-i", "gpx", "-f", QString::fromStdString(file), "-o",
                             "unicsv,utc=0", "-F", "-"});
    if (!babel.waitForFinished(20000) || babel.exitCode() != 0) return {};
    return QString::fromLatin1(babel.readAllStandardOutput())
        .remove('\r')
        .split('\n', Qt::SkipEmptyParts);
  }

  fs::path dir;
  std::string file;
  TVoskCustomGPSReceiver receiver;
};

} // namespace

TEST(GpxNumbers, DecimalTextsNeverUseExponents) {
  const struct {
    long double value;
    const char *text;
  } cases[] = {
      {-41.5L, "-41.5"},
      {29.0L + 30.0L / 3600, "29.0083333333333"},
      {0.00005L, "0.00005"},
      {-2.5e-7L, "-0.00000025"},
      {0, "0"},
      {-1, "-1"},
      {1e-20L, "0"},
      {123456.25L, "123456.25"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DecimalText(c.value), c.text);
}

TEST_F(GpxExport, TrackPointsReadBackWithAnIndependentReader) {
  auto *home = new TWayPoint();
  home->SetName("HOME");
  home->FLatDeg = 41;
  home->FLatMin = 30;
  home->FLatDir = cpNorth;
  home->FLongDeg = 29;
  home->FLongMin = 5;
  home->FLongSec = 15;
  receiver.WayPoints().Add(home);
  AddToTrack(receiver, {41, 30, 0, cpSouth, 29, 0, 30, cpEast, 12.5L, 2020, 3, 5, 7, 8, 9});
  receiver.Track().Add(new TGPSPosition()); // a reset position: not a point
  AddToTrack(receiver,
             {0, 0, 1.5L, cpNorth, 0, 0, 0.18L, cpWest, -3.25L, 2026, 12, 14, 23, 59, 58});
  ExportTrackToGpx(receiver, file);

  const std::string text = Content();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", 0),
            0u);
  EXPECT_NE(text.find("<gpx version=\"1.1\" creator=\"Vosk Soft\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                      "http://www.topografix.com/GPX/1/1/gpx.xsd\">"),
            std::string::npos);
  EXPECT_NE(text.find("<trkpt lon=\"29.0083333333333\" lat=\"-41.5\">"), std::string::npos);
  EXPECT_NE(text.find("<trkpt lon=\"-0.00005\" lat=\"0.000416666666666667\">"), std::string::npos);
  EXPECT_NE(text.find("<time>2020-03-05T07:08:09Z</time>"), std::string::npos);
  EXPECT_EQ(text.find("1900"), std::string::npos);
  EXPECT_EQ(text.find("E-"), std::string::npos);

  const QStringList track = Babel("-t");
  if (track.isEmpty()) HS_SKIP_MISSING("gpsbabel is not available");
  EXPECT_EQ(track, (QStringList{"No,Latitude,Longitude,Altitude,HDOP,VDOP,PDOP,Date,Time",
                                "1,-41.500000,29.008333,12.5,0.90,1.25,1.50,2020/03/05,07:08:09",
                                "2,0.000417,-0.000050,-3.3,0.90,1.25,1.50,2026/12/14,23:59:58"}));
  EXPECT_EQ(Babel("-w"),
            (QStringList{"No,Latitude,Longitude,Name", "1,41.500000,29.087500,\"HOME\""}));
}

TEST_F(GpxExport, ASecondExportAddsOneSegment) {
  auto *home = new TWayPoint();
  home->SetName("HOME");
  receiver.WayPoints().Add(home);
  ExportTrackToGpx(receiver, file);
  EXPECT_EQ(Count("metadata"), 1);
  EXPECT_EQ(Count("trk"), 1);
  EXPECT_EQ(Count("trkseg"), 1);
  EXPECT_EQ(Count("trkpt"), 0);
  AddToTrack(receiver, {41, 30, 0, cpSouth, 29, 0, 30, cpEast, 12.5L, 2020, 3, 5, 7, 8, 9});
  ExportTrackToGpx(receiver, file);
  EXPECT_EQ(Count("metadata"), 1);
  EXPECT_EQ(Count("wpt"), 1);
  EXPECT_EQ(Count("trk"), 1);
  EXPECT_EQ(Count("trkseg"), 2);
  const QDomElement segment = Parsed().elementsByTagName("trkseg").at(1).toElement();
  EXPECT_EQ(segment.elementsByTagName("trkpt").count(), 1);
  const QDomElement author = Parsed().elementsByTagName("email").at(0).toElement();
  EXPECT_EQ(author.attribute("domain"), "example.com");
}

TEST_F(GpxExport, FilesThatAreNoGpxAreRefused) {
  const struct {
    const char *content;
    const char *message;
  } cases[] = {
      {"not xml at all <", "Invalid GPX file or access denied."},
      {"<?xml version=\"1.0\"?><kml><trk/></kml>", "Invalid GPX file name or access denied."},
      // Read by a lenient reader, but names that no XML writer may write.
      {"<?xml version=\"1.0\"?>\n<?x}m?>\n<gpx version=\"1.1\"/>",
       "Invalid GPX file or access denied."},
      {"<?xml version=\"1.0\"?>\n<gpx v`ersion=\"1.1\"/>", "Invalid GPX file or access denied."},
      // A document type inside the root, after it or twice: Qt's stream
      // reader reads each, but no document has one there.
      {"<gpx><trk/><!DOCTYPE gpx></gpx>", "Invalid GPX file or access denied."},
      {"<gpx/><!DOCTYPE gpx>", "Invalid GPX file or access denied."},
      {"<!DOCTYPE gpx><!DOCTYPE gpx><gpx/>", "Invalid GPX file or access denied."},
      {"<kml/><!DOCTYPE kml>", "Invalid GPX file or access denied."},
      // A comment or instruction before the root that could not be written
      // back: the root is what makes the file no GPX file.
      {"<!-- \xc4\x80 --><kml/>", "Invalid GPX file name or access denied."},
      {"<?x}m?><kml/>", "Invalid GPX file name or access denied."},
      {"<!-- \xc4\x80 --><gpx/>", "Invalid GPX file or access denied."},
      {"<!-- \xc4\x80 --><kml>", "Invalid GPX file or access denied."},
  };
  for (const auto &c : cases) {
    std::ofstream(file) << c.content;
    try {
      ExportTrackToGpx(receiver, file);
      ADD_FAILURE() << c.content;
    } catch (const EVoskGPSReceiverException &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(Content(), c.content) << "a refused file is left as it was";
  }
  EXPECT_THROW(ExportTrackToGpx(receiver, (dir / "missing" / "t.gpx").string()),
               EVoskGPSReceiverException);
}

TEST_F(GpxExport, AFullDiskKeepsThePreviousTrackFileAndLeavesNoTemporary) {
  for (int i = 0; i < 20; ++i)
    AddToTrack(receiver, {41, 30, 0, cpNorth, 29, 0, 30, cpEast, 12.5L, 2020, 3, 5, 7, 8, i});
  ExportTrackToGpx(receiver, file);
  const std::string before = Content();
  {
    const testsupport::FileSizeLimit full(before.size() / 2);
    EXPECT_THROW(ExportTrackToGpx(receiver, file), EVoskGPSReceiverException);
  }
  EXPECT_EQ(Content(), before);
  EXPECT_EQ(testsupport::FolderEntries(dir.string()), std::vector<std::string>{"track.gpx"});
}

TEST_F(GpxExport, AnExistingDocumentKeepsItsTextsInTheDeclaredEncoding) {
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gpx version=\"1.1\" creator=\"other\"><!-- kept -->"
                         "<rte><name>\xc4\xb1\xc5\x9f\xc4\xb1k &amp; \xf0\x9f\x9a\xa2</name></rte>"
                         "<trk><name>old</name><trkseg/></trk></gpx>";
  auto *w = new TWayPoint();
  w->SetName("A\x01<B>"); // a control character cannot be written in XML
  receiver.WayPoints().Add(w);
  ExportTrackToGpx(receiver, file);
  const std::string text = Content();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", 0), 0u);
  EXPECT_NE(text.find("&#305;&#351;&#305;k &amp; &#128674;"), std::string::npos);
  const QDomDocument doc = Parsed();
  EXPECT_EQ(doc.elementsByTagName("rte").at(0).firstChildElement("name").text(),
            QString::fromUtf8("\xc4\xb1\xc5\x9f\xc4\xb1k & \xf0\x9f\x9a\xa2"));
  EXPECT_EQ(doc.elementsByTagName("wpt").at(0).firstChildElement("name").text(), "A<B>");
  // The waypoint stands before the route, as the format orders them.
  EXPECT_EQ(doc.documentElement().firstChildElement().tagName(), "wpt");
  EXPECT_EQ(doc.elementsByTagName("trkseg").count(), 2);
  EXPECT_NE(text.find("<!-- kept -->"), std::string::npos);
}

// An existing file is read as a stream and written back node by node: each
// fixture's expected text is what the export wrote when it held the whole
// document as a tree of nodes (comments, instructions, entities, sections
// of character data, mixed content, attribute order, the waypoints placed
// before the route or left out, the first of two tracks extended).
TEST_F(GpxExport, AnExistingFileIsWrittenBackAsItsNodesWereWithTheNewOnesInPlace) {
  auto *point = new TGPSPosition();
  point->FLatitude_Degree = 41;
  point->FLongitude_Second = 0.18L;
  point->FYear = 2026;
  receiver.Track().Add(point);
  receiver.Track().Add(new TGPSPosition());
  auto *w = new TWayPoint();
  w->SetName("W<&>\"1");
  receiver.WayPoints().Add(w);
  for (const char *name : {"extend_route_first", "extend_waypoint_last"}) {
    SCOPED_TRACE(name);
    const fs::path data = fs::path(HS_TEST_DATA_DIR);
    fs::copy_file(data / (std::string(name) + ".gpx"), file, fs::copy_options::overwrite_existing);
    ExportTrackToGpx(receiver, file);
    std::ifstream expected(data / (std::string(name) + ".expected.gpx"), std::ios::binary);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(Content(), text.str());
  }
}

// Elements nested far deeper than any GPX document nests are refused, the
// file left as it was: written back, each level's indentation would make
// the file grow with the square of its depth (a file of 1.4 MB became
// gigabytes), and writing it node by node ran out of stack.
TEST_F(GpxExport, AFileNestedDeeperThanAnyGpxIsRefusedAndLeftAsItWas) {
  const auto nested = [](int depth) {
    std::string text = "<gpx>";
    for (int i = 0; i < depth; ++i)
      text += "<a>";
    for (int i = 0; i < depth; ++i)
      text += "</a>";
    return text + "</gpx>";
  };
  for (const int depth : {300, 200000}) {
    const std::string content = nested(depth);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    try {
      ExportTrackToGpx(receiver, file);
      ADD_FAILURE() << depth;
    } catch (const EVoskGPSReceiverException &e) {
      EXPECT_STREQ(e.what(), "Invalid GPX file or access denied.");
    }
    EXPECT_EQ(Content(), content);
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << nested(250);
  ExportTrackToGpx(receiver, file);
  EXPECT_EQ(Count("a"), 250);
  EXPECT_EQ(Count("trkseg"), 1);
}

// A text of spaces is layout, and left out, only when it is written as
// blanks, tabs and line ends; one of other spaces (no-break, ideographic,
// a line separator) or of spaces written as references is the file's
// content and is kept, its blanks written as references again.
TEST_F(GpxExport, ATextOfSpacesIsLeftOutOnlyWhenItLaysTheDocumentOut) {
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx>\n \t\r\n<trk>\n"
      "<name>&#160;</name><desc>&#x3000;&#x2028;</desc><cmt>&#32;&#9;</cmt><src> \n </src>"
      "</trk></gpx>";
  for (const GpxReading reading : {GpxReading::FastWhereCertain, GpxReading::QtReaderOnly}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    ExportTrackToGpx(receiver, file, reading);
    const std::string text = Content();
    EXPECT_NE(text.find("\n<gpx>\n  <trk>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<name>\xa0</name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<desc>&#12288;&#8232;</desc>"), std::string::npos) << text;
    EXPECT_NE(text.find("<cmt>&#32;&#9;</cmt>"), std::string::npos) << text;
    EXPECT_NE(text.find("<src/>"), std::string::npos) << text;
    // Kept as references, the spaces are content again when the file is
    // extended once more.
    ExportTrackToGpx(receiver, file, reading);
    const std::string again = Content();
    EXPECT_NE(again.find("<cmt>&#32;&#9;</cmt>"), std::string::npos) << again;
    EXPECT_NE(again.find("<name>\xa0</name>"), std::string::npos) << again;
  }
}

// A carriage return is written as a reference, so that it reads back as
// itself and not as the line feed a reader makes of a written one: kept
// through any number of exports.
TEST_F(GpxExport, CarriageReturnsReadBackAsTheyWere) {
  const std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx>"
                              "<rte><name>a&#13;b</name><desc>c&#xD;&#xA;d\r\ne</desc></rte>"
                              "</gpx>";
  auto *w = new TWayPoint();
  w->SetName("X\rY");
  receiver.WayPoints().Add(w);
  for (const GpxReading reading : {GpxReading::FastWhereCertain, GpxReading::QtReaderOnly}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    for (int exportNumber = 1; exportNumber <= 2; ++exportNumber) {
      SCOPED_TRACE(exportNumber);
      ExportTrackToGpx(receiver, file, reading);
      const QDomDocument doc = Parsed();
      const QDomElement route = doc.elementsByTagName("rte").at(0).toElement();
      EXPECT_EQ(route.firstChildElement("name").text(), "a\rb");
      EXPECT_EQ(route.firstChildElement("desc").text(), "c\r\nd\ne");
      EXPECT_EQ(doc.elementsByTagName("wpt").at(0).firstChildElement("name").text(), "X\rY");
    }
  }
}

// A tag of more attributes than any GPX element holds is refused at once,
// the file left as it was: each reader checks every attribute of a tag
// against every other one, and 200,000 of them (a file of 2 MB) took a
// minute. Signs inside quoted values and comments are no attributes.
TEST_F(GpxExport, AFileWithATagOfMoreAttributesThanAnyGpxIsRefusedAndLeftAsItWas) {
  const auto attributes = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += " a" + std::to_string(i) + "=\"1\"";
    return text;
  };
  for (const GpxReading reading : {GpxReading::FastWhereCertain, GpxReading::QtReaderOnly}) {
    for (const std::string &content :
         {"<gpx" + attributes(129) + "/>", "<gpx><trk" + attributes(200000) + "/></gpx>",
          // Markup inside the literals of a document type is no markup.
          "<!DOCTYPE gpx [<!ENTITY c \"<!--\">]><gpx" + attributes(129) + "/>",
          "<!DOCTYPE gpx [<!ENTITY c '<![CDATA['>]><gpx" + attributes(129) + "/>",
          "<!DOCTYPE gpx [<!ENTITY c \"<?\"><!-- ' -->]><gpx" + attributes(129) + "/>"}) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
      try {
        ExportTrackToGpx(receiver, file, reading);
        ADD_FAILURE() << content.size();
      } catch (const EVoskGPSReceiverException &e) {
        EXPECT_STREQ(e.what(), "Invalid GPX file or access denied.");
      }
      EXPECT_EQ(Content(), content);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "<gpx" + attributes(127) + " b=\"" + std::string(300, '=') + ">\"><!--" +
               attributes(300) + "--><![CDATA[" + attributes(300) + "]]></gpx>";
    ExportTrackToGpx(receiver, file, reading);
    EXPECT_EQ(Count("trkseg"), 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "<!DOCTYPE gpx [<!ENTITY e \"]>" + std::string(300, '=') + "\"><!-- ] > -->]><gpx" +
               attributes(128) + "/>";
    ExportTrackToGpx(receiver, file, reading);
    EXPECT_EQ(Count("trkseg"), 1);
  }
}
