/*
 * Checks a fast XML reader against Qt's reader at two levels. The token tests compare what both
 * readers report for documents the fast one accepts, and require it to give no result for the
 * others. The export test then runs the whole GPX export over both lists and two sample files,
 * once per reading mode, and compares the outcomes. A document added to either list is therefore
 * covered by the export test as well.
 */
#include "gnss/qt/gpx_export_reading.h"
#include "gnss/qt/tests/xml_token_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gnss;
namespace fs = std::filesystem;

namespace {

// Documents the fast reader must read itself, each to exactly the tokens
// of Qt's reader: where texts split (around references, sections of
// character data, comments), which texts are whitespace, how line ends and
// attribute values are normalised.
const char *const kCertain[] = {
    "<gpx/>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
    "<gpx version=\"1.1\">\n  <trk>\n    <name>Bo\xe9</name>\n  </trk>\n</gpx>\n",
    "\xef\xbb\xbf<?xml version='1.0' encoding='utf-8' ?><gpx><n>\xc4\xb1\xf0\x9f\x9a\xa2</n></gpx>",
    "<?xml version=\"1.0\" encoding=\"us-ascii\"?><gpx>a</gpx>",
    "<gpx>x &amp; y &lt;&gt;&apos;&quot; &#65;&#x42;&#x1F6A2;z</gpx>",
    "<gpx><a> &#32; </a><b>&#32;</b><c> \t\n </c></gpx>",
    "<gpx>before<![CDATA[ <b>&amp;</b> ]]>after<![CDATA[]]><![CDATA[ ]]></gpx>",
    "<gpx>text<!-- c -->more<?pi data?>end</gpx>",
    "<gpx a=\"x&#10;y\tz\r\nw\" b=' &amp; \"q\" ' c=\"&#9;&#13;\" d=\"\"><e\n f = \"1\"\n/></gpx>",
    "<gpx>\r<a>x\ry\r\nz\r</a>\r\n</gpx>\r\n",
    "<!-- head -->\n<?style href=\"a.css\"?>\n<gpx><!----><?p?><?q\n  data  ?></gpx>\n<!-- t -->\n",
    "<gpx xmlns:g=\"urn:x\" xmlns=\"urn:y\"><g:a g:b=\"1\"/><_c.d-e/></gpx>",
    "<gpx>a]b]]c</gpx>",
};

// Documents the fast reader leaves to Qt's reader: some are malformed, some
// well formed but of forms it does not read.
const char *const kNotCertain[] = {
    "",
    "<gpx>",
    "<gpx></gpy>",
    "<gpx/><gpx/>",
    "<gpx/>text",
    "text<gpx/>",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><gpx/>",
    "<?xml version=\"1.1\"?><gpx/>",
    "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx/>",
    "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><gpx>\xe9</gpx>",
    "<gpx>\xe9</gpx>",
    "<gpx>\xc0\xae</gpx>",
    "<gpx>\xed\xa0\x80</gpx>",
    "<gpx>\xc2\x85</gpx>",
    "<gpx>\x01</gpx>",
    "<!DOCTYPE gpx><gpx/>",
    "<gpx>&e;</gpx>",
    "<gpx>&#0;</gpx>",
    "<gpx>&#xFFFE;</gpx>",
    "<gpx>&#X41;</gpx>",
    "<gpx>]]></gpx>",
    "<gpx><!-- a -- b --></gpx>",
    "<gpx><!-- a ---></gpx>",
    "<gpx a=\"1\" a=\"2\"/>",
    "<gpx a=\"<\"/>",
    "<gpx a=\"1\"b=\"2\"/>",
    "<g\xc3\xa9/>",
    "<a:b:c/>",
    "<gpx><?xml version=\"1.0\"?></gpx>",
    " <?xml version=\"1.0\"?><gpx/>",
    // Well formed, the doubt only after much was read: the export starts
    // again with Qt's reader.
    "<gpx><trk><name>a</name><trkseg/></trk><!-- \r --></gpx>",
};

// The has_value checks are ASSERTs because the results are dereferenced below; the first failing
// one ends the test, and the trace names the document it stopped at.
TEST(FastXmlReader, ReadsTheDocumentsItIsCertainAboutAsQtsReaderDoes) {
  for (const char *document : kCertain) {
    SCOPED_TRACE(document);
    const std::optional<QStringList> fast = xml_tokens::FastTokenLines(document);
    ASSERT_TRUE(fast.has_value()) << "left to Qt's reader";
    const std::optional<QStringList> qt = xml_tokens::QtTokenLines(document);
    ASSERT_TRUE(qt.has_value());
    EXPECT_EQ(fast->join('\n').toStdString(), qt->join('\n').toStdString());
  }
}

// An empty optional is how the fast reader passes a document on. This check is an EXPECT, so one
// wrongly accepted document does not hide the rest.
TEST(FastXmlReader, LeavesMalformedDocumentsAndFormsItDoesNotReadToQtsReader) {
  for (const char *document : kNotCertain)
    EXPECT_FALSE(xml_tokens::FastTokenLines(document).has_value()) << document;
}

// Binary mode keeps the line ends as they are on disk, which a comparison of bytes depends on. A
// file that cannot be opened reads as an empty string.
std::string Read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file after the export, or the message it was refused with.
std::string Extended(const std::string &content, GpxReading reading) {
  // The process id keeps test processes running at the same time apart. Both reading modes get the
  // same path, so a refusal message that names the file is still equal between them.
  const fs::path file =
      fs::temp_directory_path() / ("fast_xml_reader_test_" + std::to_string(::getpid()) + ".gpx");
  // Written anew on each call, because the export changes the file in place. The temporary stream
  // closes at the end of this statement, so the content is on disk before the export opens it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  TVoskCustomGPSReceiver receiver;
  auto *point = new TGPSPosition();
  point->FLatitude_Degree = 41;
  point->FYear = 2026;
  receiver.Track().Add(point);
  auto *w = new TWayPoint();
  // The name holds characters that XML has to escape, so documents without waypoints also put the
  // escaping on the written side to the test.
  w->SetName("W<&>\"1");
  receiver.WayPoints().Add(w);
  std::string outcome;
  try {
    ExportTrackToGpx(receiver, file.string(), reading);
    outcome = Read(file);
  } catch (const EVoskGPSReceiverException &e) {
    // A refusal becomes part of the outcome, so both modes must refuse the same documents with the
    // same message. Exceptions of other types are not caught here and fail the test.
    outcome = std::string("refused: ") + e.what();
  }
  fs::remove(file);
  return outcome;
}

// The uncertain documents matter most here: some make the fast reader give up midway, and nothing
// it had read by then may show in the output.
TEST(FastXmlReader, TheExportWritesTheSameBytesWhicheverReaderReadsTheFile) {
  std::vector<std::string> documents(std::begin(kCertain), std::end(kCertain));
  documents.insert(documents.end(), std::begin(kNotCertain), std::end(kNotCertain));
  for (const char *name : {"extend_route_first", "extend_waypoint_last"})
    documents.push_back(Read(fs::path(HS_TEST_DATA_DIR) / (std::string(name) + ".gpx")));
  for (const std::string &document : documents) {
    SCOPED_TRACE(document);
    EXPECT_EQ(Extended(document, GpxReading::FastWhereCertain),
              Extended(document, GpxReading::QtReaderOnly));
  }
}

} // namespace
