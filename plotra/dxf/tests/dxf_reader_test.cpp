// The scanner and the reader: ASCII DXF text into the parse model.
#include "plotra/dxf/dxf_converter.h"

#include "dxf_model_text.h"
#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace plotra {
namespace {

using testing::DxfFile;
using testing::EntitiesFile;
using testing::Groups;

DxfModel Read(const std::string &text) {
  DxfConverter converter;
  return ReadDxfModel(text, converter);
}

TEST(DxfScanner, ReadsCodesAsAtoiAndKeepsTheBlanksOfValues) {
  const std::string text = "  62\r\n  red  \r\n\t 10abc\r\n\r\n999999\r\n\r\r\n 5\n";
  DxfScanner s(text);
  std::int16_t code = -1;
  std::string_view value;
  ASSERT_EQ(s.ReadGroup(code, value), 0);
  EXPECT_EQ(code, 62);
  EXPECT_EQ(value, "  red  ");
  ASSERT_EQ(s.ReadGroup(code, value), 0);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(value, ""); // an empty line
  ASSERT_EQ(s.ReadGroup(code, value), 0);
  EXPECT_EQ(code, std::int16_t(999999)); // kept in 16 bits as atoi's int would be
  EXPECT_EQ(value, "");                  // only line-end characters
  // A code line without its value line is the end of the data; the code
  // stays as it was.
  EXPECT_EQ(s.ReadGroup(code, value), 1);
  EXPECT_EQ(code, std::int16_t(999999));
  EXPECT_EQ(value, "");
}

TEST(DxfScanner, ReadsLinesUpToTheBoundWholeAndEndsTheDataAtALongerOne) {
  const std::string longest(kDxfMaxLineBytes, 'x');
  const std::string withCr = std::string(kDxfMaxLineBytes - 1, 'y') + "\r";
  const std::string beyond(kDxfMaxLineBytes + 1, 'z');
  const std::string section = "0\nSECTION\n2\nENTITIES\n";
  struct Case {
    const char *name;
    std::string text;
    std::size_t groups;       // of code 1, read before the data ends
    std::size_t overlongLine; // 0: none
  };
  const Case cases[] = {
      {"lines at the bound",
       "1\n" + longest + "\n1\n" + withCr + "\n1\n" + longest + "\n" + section, 3, 0},
      {"a longer value", "1\n" + longest + "\n1\n" + beyond + "\n1\nnext\n" + section, 1, 4},
      {"a longer code line", "1\na\n" + beyond + "\n" + section, 1, 3},
      {"a longer last line without its end", "1\na\n1\n" + beyond, 1, 4},
  };
  for (const Case &c : cases) {
    DxfScanner s(c.text);
    std::int16_t code = 0;
    std::string_view value;
    std::size_t groups = 0;
    while (s.ReadGroup(code, value) == 0 && code == 1) {
      ++groups;
      EXPECT_TRUE(value == "a" || value == longest || value == withCr.substr(0, withCr.size() - 1))
          << c.name;
    }
    EXPECT_EQ(groups, c.groups) << c.name;
    EXPECT_EQ(s.OverlongLine(), c.overlongLine) << c.name;
    // Nothing after a longer line is ever read, not even by a later
    // section search.
    EXPECT_EQ(s.FindSection("ENTITIES"), c.overlongLine == 0 ? 0 : 2) << c.name;
  }
}

TEST(DxfScanner, ReadsGroupsInTheWritersColumnsAsAnyOther) {
  // Groups as writers lay them out are read from a few words at a time;
  // around the edges of that form they read as every other group does.
  using namespace std::string_literals;
  struct Case {
    const char *name;
    std::string group;
    std::int16_t code;
    std::string value;
  };
  const std::string fourteen(14, 'a'), fifteen(15, 'b'), sixteen(16, 'c');
  const Case cases[] = {
      {"an entity", "  0\r\nLINE\r\n", 0, "LINE"},
      {"three digits", "100\r\nAcDbEntity\r\n", 100, "AcDbEntity"},
      {"leading zeros", "007\r\nx\r\n", 7, "x"},
      {"an empty value", " 10\r\n\r\n", 10, ""},
      {"the longest short value", " 10\r\n" + fourteen + "\r\n", 10, fourteen},
      {"one byte more", " 10\r\n" + fifteen + "\r\n", 10, fifteen},
      {"a value ended by LF only", " 10\r\n" + sixteen + "\n", 10, sixteen},
      {"a NUL in the value", "  8\r\nab\0cd\r\n"s, 8, "ab"},
      {"a NUL at the start of the value", "  8\r\n\0\r\n"s, 8, ""},
      {"carriage returns", "  8\r\nab\r\r\n", 8, "ab"},
      {"a blank after the digit", " 1 \r\nx\r\n", 1, "x"},
      {"a blank between digits", "1 0\r\nx\r\n", 1, "x"},
      {"a sign", " -1\r\nx\r\n", -1, "x"},
      {"a NUL in the code line", " 1\0\r\nx\r\n"s, 1, "x"},
      {"one column", "0\r\nLINE\r\n", 0, "LINE"},
      {"two columns, LF only", "10\nx\n", 10, "x"},
      {"three columns, LF only", "  8\nab\n", 8, "ab"},
      {"a blank before one column, LF only", " 0\n\n", 0, ""},
      {"three blanks before the digit", "   0\r\nx\r\n", 0, "x"},
      {"four digits", "1001\r\nx\r\n", 1001, "x"},
      {"two carriage returns after the code", "0\r\r\nx\r\n", 0, "x"},
      {"a letter after the digit", "0a\r\nx\r\n", 0, "x"},
  };
  const std::string next = "  0\r\nENDSEC\r\n  0\r\nENDSEC\r\n";
  for (const Case &c : cases) {
    const std::string text = c.group + next;
    DxfScanner s(text);
    std::int16_t code = -1;
    std::string_view value;
    ASSERT_EQ(s.ReadGroup(code, value), 0) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    ASSERT_EQ(s.ReadGroup(code, value), 0) << c.name;
    EXPECT_EQ(value, "ENDSEC") << c.name;
  }
  // The end-of-file marker read in that form still ends the data.
  const std::string ended = "  0\r\nEOF\r\n" + next;
  DxfScanner s(ended);
  std::int16_t code = 0;
  std::string_view value;
  EXPECT_EQ(s.ReadGroup(code, value), 1);
  EXPECT_EQ(s.ReadGroup(code, value), 1);
}

TEST(DxfScanner, StopsAtTheEndOfFileMarker) {
  // What follows EOF is never read, not even by a later section search.
  const std::string text = Groups("0|EOF|0|SECTION|2|ENTITIES|0|LINE");
  DxfScanner s(text);
  std::int16_t code = 0;
  std::string_view value;
  EXPECT_EQ(s.ReadGroup(code, value), 1);
  EXPECT_EQ(s.FindSection("ENTITIES"), 2);
}

TEST(DxfScanner, FindsSectionsAsTheirNamesAreCompared) {
  struct Case {
    const char *value, *name;
    int found;
  };
  const Case cases[] = {
      {"HEADER", "HEADER", 0},    {"HEADERS", "HEADER", 0}, {"TABLESX", "TABLES", 0},
      {"BLOCKSX", "BLOCKS", 2},   {"BLOCKS", "BLOCKS", 0},  {"ENTITIESX", "ENTITIES", 0},
      {"ENTITIE", "ENTITIES", 2}, {"HEADE", "HEADER", 2},
  };
  for (const Case &c : cases) {
    const std::string text = Groups(std::string("0|SECTION|2|") + c.value + "|0|ENDSEC");
    DxfScanner s(text);
    EXPECT_EQ(s.FindSection(c.name), c.found) << c.value << " for " << c.name;
  }
}

// A search passes the groups before its section as reading them one by one
// does: whatever a group's lines hold, it finds the section where that
// reading finds it, or ends where it ends.
TEST(DxfScanner, FindsASectionWhereReadingGroupByGroupFindsIt) {
  using namespace std::string_literals;
  const std::string overlong(kDxfMaxLineBytes + 1, 'x');
  const std::string section = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n";
  const std::pair<const char *, std::string> before[] = {
      {"nothing", ""},
      {"an entity", "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n1.5\r\n"},
      {"the end-of-file marker", "  0\r\nEOF\r\n"},
      {"a marker with more after it", "0\nEOFX\n"},
      {"a value short of the marker", "  0\r\nEO\r\n"},
      {"a marker after a code not written in columns", "0a\r\nEOF\r\n"},
      {"a marker after a code that is no number", "x\r\nEOF\r\n"},
      {"a NUL in a value", "  1\r\nab\0cd\r\n"s},
      {"a NUL before EOF", "  0\r\n\0EOF\r\n"s},
      {"a value that reads as a code", "  1\r\n2\r\n  1\r\nENTITIES\r\n"},
      {"a section name as a value of another code", "  3\r\nENTITIES\r\n"},
      {"a code that wraps to 2", "65538\r\nENTITIESX\r\n"},
      {"a code of six digits", "100002\r\nENTITIES\r\n"},
      {"carriage returns only", "  1\r\nab\rcd\r\r\n"},
      {"a value at the longest", "  1\r\n" + std::string(kDxfMaxLineBytes, 'y') + "\n"},
      {"a longer value", "  1\r\n" + overlong + "\n"},
      {"a longer code line", overlong + "\n1\n"},
      {"a block's name", "  2\r\nB\r\n  2\r\nENTITIE\r\n"},
      {"the name with a NUL after it", "  2\r\nENTITIES\0x\r\n"s},
      {"the name before carriage returns", "2\nENTITIES\r\r\n"},
      {"the name and more", "  2\r\nENTITIESX\r\n"},
      {"a NUL in the name", "  2\r\nENTI\0TIES\r\n"s},
  };
  for (const auto &[name, groups] : before)
    for (const std::string &tail :
         {section, section.substr(0, section.size() - 2), std::string()}) {
      const std::string text = groups + tail;
      DxfScanner reading(text);
      std::int16_t code = 0;
      std::string_view value;
      int expected = 2;
      while (reading.ReadGroup(code, value) == 0)
        if (code == 2 && DxfStartsWith(value, "ENTITIES")) {
          expected = 0;
          break;
        }
      DxfScanner searching(text);
      ASSERT_EQ(searching.FindSection("ENTITIES"), expected) << name;
      EXPECT_EQ(searching.Position(), reading.Position()) << name;
      EXPECT_EQ(searching.OverlongLine(), reading.OverlongLine()) << name;
      EXPECT_EQ(searching.End(), reading.End()) << name;
    }
}

// One scanner asked for the sections in any order, again and again, finds
// each where a scanner asked for it alone finds it: in files with sections
// missing, repeated, after the end-of-file marker or after a line that
// ends the data.
TEST(DxfScanner, FindsEachSectionWhereAFreshScannerFindsIt) {
  const std::string overlong(kDxfMaxLineBytes + 1, 'x');
  const std::string files[] = {
      Groups("0|SECTION|2|HEADER|0|ENDSEC|0|SECTION|2|TABLES|0|ENDSEC|0|SECTION|2|BLOCKS|0|"
             "ENDSEC|0|SECTION|2|ENTITIES|0|ENDSEC|0|EOF"),
      Groups("0|SECTION|2|ENTITIES|0|ENDSEC|0|SECTION|2|BLOCKS|0|ENDSEC|2|ENTITIES|2|BLOCKS"),
      Groups("0|SECTION|2|BLOCKS|0|ENDSEC|0|EOF|0|SECTION|2|ENTITIES|0|ENDSEC"),
      Groups("0|SECTION|2|TABLESX|0|ENDSEC|0|SECTION|2|BLOCKSX|2|ENTITIE|2|HEADERS|0|ENDSEC"),
      Groups("0|SECTION|2|TABLES|1|" + overlong + "|2|ENTITIES"),
      Groups("2|BLOCKS|0|SECTION|2|HEADER"),
  };
  const std::vector<std::string_view> orders[] = {
      {"HEADER", "TABLES", "TABLES", "TABLES", "BLOCKS", "ENTITIES"},
      {"ENTITIES", "HEADER", "BLOCKS", "TABLES", "ENTITIES", "HEADER"},
      {"BLOCKS", "BLOCKS", "TABLES", "HEADER", "ENTITIES"},
      {"TABLES", "ENTITIES", "BLOCKS", "HEADER", "TABLES"},
  };
  for (std::size_t f = 0; f < std::size(files); ++f) {
    for (const auto &order : orders) {
      DxfScanner asked(files[f]);
      for (const std::string_view name : order) {
        DxfScanner alone(files[f]);
        const int expected = alone.FindSection(name);
        ASSERT_EQ(asked.FindSection(name), expected) << "file " << f << ", " << name;
        EXPECT_EQ(asked.Position(), alone.Position()) << "file " << f << ", " << name;
      }
    }
  }
}

TEST(DxfNumbers, AreReadAsAtoiAndStrtodInTheCLocale) {
  struct IntCase {
    const char *text;
    std::int32_t value;
  };
  for (const IntCase &c : std::initializer_list<IntCase>{{"  12abc", 12},
                                                         {"\t256", 256},
                                                         {"", 0},
                                                         {"-7", -7},
                                                         {"+3", 3},
                                                         {"x1", 0},
                                                         {"99999999999", 2147483647}})
    EXPECT_EQ(DxfInt(c.text), c.value) << c.text;
  struct RealCase {
    const char *text;
    double value;
  };
  for (const RealCase &c : std::initializer_list<RealCase>{{" 1.5", 1.5},
                                                           {"-.5", -0.5},
                                                           {"+2", 2},
                                                           {"1e3", 1000},
                                                           {"1,5", 1}, // never the locale's comma
                                                           {"3.25xyz", 3.25},
                                                           {"abc", 0},
                                                           {"", 0},
                                                           {"1e-999", 0}})
    EXPECT_EQ(DxfReal(c.text), c.value) << c.text;
  EXPECT_EQ(DxfReal("1e999"), std::numeric_limits<double>::infinity());
}

TEST(DxfReader, ReadsFilesWithLfLineEndsLikeThoseWithCrLf) {
  const std::string crlf =
      EntitiesFile("0|LINE|8|A|62|3|10|1.5|20|2.5|30|0|11|-4|21|5e1|31|0|0|TEXT|1|Hi|10|3");
  std::string lf;
  for (const char c : crlf)
    if (c != '\r') lf += c;
  for (const std::string &text : {crlf, lf}) {
    const DxfModel m = Read(text);
    ASSERT_EQ(m.entities.size(), 2u);
    const DxfEntity &line = m.entities[0];
    EXPECT_EQ(line.code, kDxfLine);
    EXPECT_EQ(line.layer, "A");
    EXPECT_EQ(line.colour, 3);
    const auto &d = line.Data<DxfLineData>();
    EXPECT_EQ(d.start, (DxfPoint3{1.5, 2.5, 0}));
    EXPECT_EQ(d.end, (DxfPoint3{-4, 50, 0}));
    EXPECT_EQ(m.entities[1].Data<DxfTextData>().text, "Hi");
  }
}

TEST(DxfReader, GivesEntitiesTheirDefaults) {
  const DxfModel m = Read(EntitiesFile("0|LINE|10|1|11||0|TEXT|7|"));
  ASSERT_EQ(m.entities.size(), 2u);
  const DxfEntity &line = m.entities[0];
  EXPECT_EQ(line.layer, "0");
  EXPECT_EQ(line.lineType, "BYLAYER");
  EXPECT_EQ(line.colour, 256);
  EXPECT_EQ(line.Placement().extrusion[2], 1);
  EXPECT_EQ(line.Data<DxfLineData>().end.x, 0); // an empty 11 changes nothing
  const auto &text = m.entities[1].Data<DxfTextData>();
  EXPECT_EQ(text.style, "STANDARD"); // an empty 7
  EXPECT_EQ(text.text, "");          // no 1 group
}

// Elevation, thickness and extrusion are held in a record of their own,
// made only for an entity that gives one of them another value than its
// default; the last value given holds, as for every other group.
TEST(DxfReader, HoldsPlacementGroupsOnlyForEntitiesThatGiveOtherValues) {
  const DxfModel m = Read(EntitiesFile("0|LINE|38|2.5|39|0.5|210|0.6|220|0|230|0.8|"
                                       "0|POINT|38|0|39|0|210|0|220|0|230|1|"
                                       "0|CIRCLE|39|2|39|0|"
                                       "0|SOLID|220|-1e-3|38|"));
  ASSERT_EQ(m.entities.size(), 4u);
  const DxfPlacementData &given = m.entities[0].Placement();
  EXPECT_NE(m.entities[0].placement, nullptr);
  EXPECT_EQ(given.elevation, 2.5);
  EXPECT_EQ(given.thickness, 0.5);
  EXPECT_EQ(given.extrusion[0], 0.6);
  EXPECT_EQ(given.extrusion[1], 0);
  EXPECT_EQ(given.extrusion[2], 0.8);

  EXPECT_EQ(m.entities[1].placement, nullptr); // the defaults, as a writer may spell them out
  EXPECT_EQ(m.entities[1].Placement().extrusion[2], 1);

  EXPECT_NE(m.entities[2].placement, nullptr);
  EXPECT_EQ(m.entities[2].Placement().thickness, 0);

  const DxfPlacementData &solid = m.entities[3].Placement(); // an empty 38 changes nothing
  EXPECT_EQ(solid.extrusion[1], -1e-3);
  EXPECT_EQ(solid.elevation, 0);
  EXPECT_EQ(solid.extrusion[2], 1);
}

TEST(DxfReader, TakesNamesThatStartWithAKeywordForThatEntity) {
  struct Case {
    const char *name;
    int code;
  };
  const Case cases[] = {{"LINEX", kDxfLine},     {"ARCADE", kDxfArc},   {"POINTS", kDxfPoint},
                        {"TEXTUAL", kDxfText},   {"SOLIDS", kDxfSolid}, {"TRACER", kDxfTrace},
                        {"CIRCLES", kDxfCircle}, {"MTEXT", 0},          {"LWPOLYLINE", 0},
                        {"VERTEX", 0},           {"DIMENSION", 0},      {"3DFACE", 0}};
  for (const Case &c : cases) {
    const DxfModel m = Read(EntitiesFile(std::string("0|") + c.name + "|8|A|10|1|0|POINT|10|7"));
    // The entity itself (or nothing), then the POINT after it.
    ASSERT_EQ(m.entities.size(), c.code != 0 ? 2u : 1u) << c.name;
    if (c.code != 0) {
      EXPECT_EQ(m.entities[0].code, c.code) << c.name;
    }
    EXPECT_EQ(m.skippedEntities, c.code != 0 ? 0u : 1u) << c.name;
    EXPECT_EQ(m.entities.back().Data<DxfPointData>().point.x, 7) << c.name;
  }
}

TEST(DxfReader, MirrorsTheCentreOfAnArcSeenFromBelow) {
  const DxfModel m = Read(EntitiesFile("0|ARC|10|5|20|2|30|1|40|3|50|10|51|80|230|-1|0|ARC|10|5"));
  ASSERT_EQ(m.entities.size(), 2u);
  const auto &below = m.entities[0].Data<DxfArcData>();
  EXPECT_EQ(below.centre, (DxfPoint3{-5, 2, -1}));
  EXPECT_EQ(below.extrusionZ, -1);
  EXPECT_EQ(below.startAngle, 10);
  EXPECT_EQ(below.endAngle, 80);
  EXPECT_EQ(m.entities[0].Placement().extrusion[2], 1); // the arc keeps its 230 to itself
  EXPECT_EQ(m.entities[1].Data<DxfArcData>().extrusionZ, 1);
  EXPECT_EQ(m.entities[1].Data<DxfArcData>().centre.x, 5);
}

TEST(DxfReader, ReadsPolylineVerticesWithTheirDefaultWidths) {
  const DxfModel m = Read(EntitiesFile("0|POLYLINE|8|P|66|1|70|1|40|2|"
                                       "0|VERTEX|10|1|20|2|0|VERTEX|10|3|20|4|41|7|"
                                       "0|SEQEND|8|P|0|LINE|10|9"));
  ASSERT_EQ(m.entities.size(), 2u);
  const auto &p = m.entities[0].Data<DxfPolylineData>();
  EXPECT_EQ(p.flags, 1);
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_EQ(p.vertices[0].Data<DxfVertexData>().point, (DxfPoint3{1, 2, 0}));
  EXPECT_EQ(p.vertices[0].Data<DxfVertexData>().startWidth, 2);
  EXPECT_EQ(p.vertices[0].Data<DxfVertexData>().endWidth, 2); // the start width without a 41
  EXPECT_EQ(p.vertices[1].Data<DxfVertexData>().endWidth, 7);
  EXPECT_EQ(m.skippedEntities, 0u); // SEQEND is no entity of its own
  EXPECT_EQ(m.entities[1].code, kDxfLine);
}

// Vertices are held in segments of growing size: every one is kept, in
// order; and a list moved from is left empty.
// Past the largest segment of the list (20,164 entities) too.
TEST(DxfReader, KeepsEveryVertexOfALongPolylineInOrder) {
  constexpr int kVertices = 40000;
  std::string entities = "0|POLYLINE|66|1|";
  for (int i = 0; i < kVertices; ++i)
    entities += "0|VERTEX|10|" + std::to_string(i) + "|";
  DxfModel m = Read(EntitiesFile(entities + "0|SEQEND"));
  ASSERT_EQ(m.entities.size(), 1u);
  const auto &p = m.entities[0].Data<DxfPolylineData>();
  ASSERT_EQ(p.vertices.size(), std::size_t(kVertices));
  double x = 0;
  for (const DxfEntity &v : p.vertices)
    ASSERT_EQ(v.Data<DxfVertexData>().point.x, x++);
  EXPECT_EQ(x, kVertices);
  EXPECT_EQ(p.vertices[kVertices - 1].Data<DxfVertexData>().point.x, kVertices - 1);
  const DxfEntityList taken = std::move(m.entities);
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_TRUE(m.entities.empty());
  EXPECT_EQ(m.entities.size(), 0u);
  EXPECT_TRUE(m.entities.begin() == m.entities.end());
}

TEST(DxfReader, EndsAPolylineWithoutSeqendAtTheNextEntity) {
  const DxfModel m = Read(EntitiesFile("0|POLYLINE|8|P|66|1|0|VERTEX|10|1|0|VERTEX|10|2|"
                                       "0|LINE|8|L|10|5|0|POLYLINE|8|Q"));
  ASSERT_EQ(m.entities.size(), 3u);
  const auto &p = m.entities[0].Data<DxfPolylineData>();
  ASSERT_EQ(p.vertices.size(), 2u); // the last vertex stays
  EXPECT_EQ(p.vertices[1].Data<DxfVertexData>().point.x, 2);
  EXPECT_EQ(m.entities[0].layer, "P");
  EXPECT_EQ(m.entities[1].layer, "L");
  EXPECT_TRUE(m.entities[2].Data<DxfPolylineData>().vertices.empty());
}

TEST(DxfReader, ReadsTheAttributesOfAnInsertAndTheLayerOfItsSeqend) {
  const DxfModel m = Read(EntitiesFile("0|INSERT|8|I|66|1|2|B|10|1|20|2|41|-2|50|30|"
                                       "0|ATTRIB|8|T|1|v1|2|TAG1|10|3|74|2|0|ATTRIB|1|v2|70|1|"
                                       "0|SEQEND|8|S|0|INSERT|2|C|66|1|0|SEQEND"));
  ASSERT_EQ(m.entities.size(), 2u);
  const DxfEntity &insert = m.entities[0];
  EXPECT_EQ(insert.layer, "S"); // set by the SEQEND's own groups
  const auto &d = insert.Data<DxfInsertData>();
  EXPECT_EQ(d.blockName, "B");
  EXPECT_EQ(d.scaleX, -2);
  EXPECT_EQ(d.scaleY, 1);
  EXPECT_EQ(d.rotation, 30);
  ASSERT_EQ(d.attributes.size(), 2u);
  EXPECT_EQ(d.attributes[0].layer, "T");
  EXPECT_EQ(d.attributes[0].Data<DxfAttribData>().value, "v1");
  EXPECT_EQ(d.attributes[0].Data<DxfAttribData>().tag, "TAG1");
  EXPECT_EQ(d.attributes[0].Data<DxfAttribData>().verticalAlignment, 2);
  EXPECT_EQ(d.attributes[1].Data<DxfAttribData>().flags, 1);
  // 66 = 1 without any attribute: no list, and the SEQEND is skipped.
  EXPECT_TRUE(m.entities[1].Data<DxfInsertData>().attributes.empty());
  EXPECT_EQ(m.skippedEntities, 0u);
}

TEST(DxfReader, KeepsWhatWasReadBeforeTheDataEnds) {
  // Cut inside the second entity: the first stays, the second is dropped.
  const DxfModel m = Read(Groups("0|SECTION|2|ENTITIES|0|LINE|10|1|0|CIRCLE|10|2|40"));
  ASSERT_EQ(m.entities.size(), 1u);
  EXPECT_EQ(m.entities[0].code, kDxfLine);
}

TEST(DxfReader, ReadsBlocksWithTheEntitiesItHolds) {
  const std::string blocks = "0|BLOCK|8|0|2|B1|70|0|10|1|20|2|30|0|"
                             "0|LINE|10|1|0|DIMENSION|2|NOTME|10|0|0|CIRCLE|40|3|0|ENDBLK|"
                             "0|BLOCK|2|EMPTY|0|ENDBLK|"
                             "0|BLOCK|2|CUT|0|LINE|10";
  DxfConverter converter;
  DxfModel m;
  const std::string text = Groups("0|SECTION|2|BLOCKS|" + std::string(blocks));
  DxfScanner s(text);
  converter.ReadBlocksSection(s, m);
  ASSERT_EQ(m.blocks.size(), 2u); // the block cut off by the end is dropped
  EXPECT_EQ(m.blocks[0].name, "B1");
  EXPECT_EQ(m.blocks[0].base, (DxfPoint3{1, 2, 0}));
  ASSERT_EQ(m.blocks[0].entities.size(), 2u);
  EXPECT_EQ(m.blocks[0].entities[0].code, kDxfLine);
  EXPECT_EQ(m.blocks[0].entities[1].code, kDxfCircle);
  EXPECT_EQ(m.blocks[1].name, "EMPTY");
  EXPECT_TRUE(m.blocks[1].entities.empty());
}

// Names of the model hold short names in place and long ones on the heap;
// either way copies, moves and assignments keep the text, also when a name
// is assigned a view of itself.
TEST(DxfName, KeepsNamesOfEveryLengthThroughCopiesMovesAndAssignments) {
  for (const std::size_t length : {0, 1, 14, 15, 16, 17, 300}) {
    SCOPED_TRACE(length);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
      text += char('A' + i % 26);
    const DxfName name(text);
    EXPECT_EQ(name.size(), length);
    EXPECT_EQ(name, text);
    DxfName copy(name);
    EXPECT_EQ(copy, text);
    DxfName moved(std::move(copy));
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty()); // NOLINT: a moved-from name is empty
    DxfName assigned{"BYLAYER"};
    assigned = moved;
    EXPECT_EQ(assigned, text);
    assigned = std::string_view(assigned).substr(length / 2);
    EXPECT_EQ(assigned, text.substr(length / 2));
    DxfName longer{std::string(40, 'x')};
    longer = std::move(moved);
    EXPECT_EQ(longer, text);
    longer = longer; // NOLINT: assigned itself
    EXPECT_EQ(longer, text);
  }
}

// Tens of thousands of blocks of 0, 1 or 2 lines, as a hostile file holds
// them: every block keeps its own entities in order, across the many
// chunks of the lists they share, and a block cut off at the end takes
// none of its entities along.
TEST(DxfReader, KeepsTheEntitiesOfEachOfManyBlocks) {
  constexpr int kBlocks = 70000;
  std::string text = Groups("0|SECTION|2|BLOCKS", "\n");
  for (int i = 0; i < kBlocks; ++i) {
    text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n";
    for (int k = 0; k < i % 3; ++k)
      text += "0\nLINE\n10\n" + std::to_string(i) + "\n20\n" + std::to_string(k) + "\n";
    text += "0\nENDBLK\n";
  }
  text += "0\nBLOCK\n2\nCUT\n0\nLINE\n10\n1\n0\nLINE\n10";
  DxfConverter converter;
  const DxfModel m = ReadDxfModel(text, converter);
  ASSERT_EQ(m.blocks.size(), std::size_t(kBlocks));
  std::size_t entities = 0;
  for (int i = 0; i < kBlocks; ++i) {
    const DxfBlockRecord &b = m.blocks[std::size_t(i)];
    ASSERT_EQ(b.name, "B" + std::to_string(i));
    ASSERT_EQ(b.entities.size(), std::size_t(i % 3)) << b.name;
    int k = 0;
    for (const DxfEntity &e : b.entities) {
      ASSERT_EQ(e.code, kDxfLine) << b.name;
      ASSERT_EQ(e.Data<DxfLineData>().start, (DxfPoint3{double(i), double(k++), 0})) << b.name;
    }
    entities += b.entities.size();
  }
  EXPECT_EQ(m.blockEntities->size(), entities);
}

TEST(DxfReader, ReadsTheThreeTablesAndSkipsTheOthers) {
  const DxfModel m = Read(DxfFile(
      "0|TABLE|2|VPORT|70|1|0|VPORT|2|*ACTIVE|0|ENDTAB|"
      "0|TABLE|2|LTYPE|70|1|0|LTYPE|2|MINE|3||70|0|72|65|73|2|40|0.3|49|0.2|49||49|-0.1|0|ENDTAB|"
      "0|TABLE|2|LAYER|70|2|0|LAYER|2|A|62|-3|6|DASHED|70|4|0|LAYER|2|B|6||0|ENDTAB|"
      "0|TABLE|2|STYLE|70|1|0|STYLE|2|S1|3|C:\\FONTS\\ROMANS.SHX|40|2.5|0|ENDTAB",
      "", ""));
  ASSERT_EQ(m.lineTypes.size(), 16u); // the 15 built-ins first
  const DxfLineTypeRecord &t = m.lineTypes.back();
  EXPECT_EQ(t.name, "MINE");
  EXPECT_EQ(t.description, ""); // an empty 3 removes it
  EXPECT_EQ(t.dashCount, 2);
  EXPECT_EQ(t.dashes, (std::vector<double>{0.2, -0.1})); // the empty 49 adds nothing
  ASSERT_EQ(m.layers.size(), 2u);
  EXPECT_EQ(m.layers[0].name, "A");
  EXPECT_EQ(m.layers[0].colour, -3);
  EXPECT_EQ(m.layers[0].flags, 4);
  EXPECT_EQ(m.layers[0].lineType, "DASHED");
  EXPECT_EQ(m.layers[1].colour, 7);
  EXPECT_EQ(m.layers[1].lineType, "");
  ASSERT_EQ(m.styles.size(), 1u);
  EXPECT_EQ(m.styles[0].name, "S1");
  EXPECT_EQ(m.styles[0].fontName, "ROMANS");
  EXPECT_EQ(m.styles[0].fixedHeight, 2.5);
}

// Thousands of entries, a stray 0 group among them that does not end the
// entry it follows: each entry keeps its own values, in order, and is found
// by its name; ENDTAB keeps the last one, and the entry the end of the data
// cuts off is dropped.
TEST(DxfReader, KeepsEveryEntryOfALargeTableAndDropsTheOneCutOff) {
  constexpr int kEntries = 5000;
  std::string layers = "0|TABLE|2|LAYER", lineTypes = "0|TABLE|2|LTYPE";
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    layers +=
        "|0|LAYER|2|L" + n + (i == 7 ? "|0|STRAY" : "") + "|62|" + std::to_string(i % 255 + 1);
    lineTypes += "|0|LTYPE|2|T" + n + (i == 7 ? "|0|STRAY" : "") + "|3|d" + n;
  }
  // Each name again: the first of a name holds.
  for (int i = kEntries - 1; i >= 0; --i)
    lineTypes += "|0|LTYPE|2|T" + std::to_string(i) + "|3|again";
  const DxfModel whole = Read(DxfFile(layers + "|0|ENDTAB", "", ""));
  ASSERT_EQ(whole.layers.size(), std::size_t(kEntries));
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(whole.layers[std::size_t(i)].name, "L" + std::to_string(i));
    ASSERT_EQ(whole.layers[std::size_t(i)].colour, i % 255 + 1) << i;
  }

  const DxfModel cut = Read(Groups("0|SECTION|2|TABLES|" + lineTypes + "|0|LTYPE|2|CUT|3|x"));
  ASSERT_EQ(cut.lineTypes.size(), 15u + kEntries); // the built-ins first
  for (int i = 0; i < kEntries; ++i) {
    const DxfLineTypeRecord &t = cut.lineTypes[15 + std::size_t(i)];
    ASSERT_EQ(t.name, "T" + std::to_string(i));
    ASSERT_EQ(t.description, "d" + std::to_string(i));
    ASSERT_EQ(cut.lineTypes.Find("T" + std::to_string(i)), 15 + std::size_t(i));
  }
  EXPECT_EQ(cut.lineTypes.Find("CUT"), cut.lineTypes.kNone);
}

// Tables of more names than the reader files before it makes room for
// the rest at once (65,536, and the map's own room then), with a style
// named "ENDTAB" among them (which cuts the room made short) and every name
// again after: the first of each name holds, in order, and each is found by
// its name.
TEST(DxfReader, TablesOfAHundredThousandNamesKeepTheFirstOfEachAndFindEveryOne) {
  constexpr int kNames = 100000;
  std::string styles = "0|TABLE|2|STYLE", lineTypes = "0|TABLE|2|LTYPE";
  for (int i = 0; i < kNames; ++i) {
    const std::string n = i == 90000 ? "ENDTAB" : std::to_string(i);
    styles += "|0|STYLE|2|" + n + "|3|f" + n + ".ttf";
    lineTypes += "|0|LTYPE|2|" + n + "|3|d" + n;
  }
  for (int i = 0; i < kNames; ++i) {
    styles += "|0|STYLE|2|" + std::to_string(i) + "|3|again.ttf";
    lineTypes += "|0|LTYPE|2|" + std::to_string(i) + "|3|again";
  }
  const DxfModel m = Read(DxfFile(styles + "|0|ENDTAB|" + lineTypes + "|0|ENDTAB", "", ""));
  // Every name again, and "90000", which only the second round names.
  ASSERT_EQ(m.styles.size(), std::size_t(kNames) + 1);
  ASSERT_EQ(m.lineTypes.size(), 15u + kNames + 1); // the built-ins first
  for (int i = 0; i < kNames; ++i) {
    const std::string n = i == 90000 ? "ENDTAB" : std::to_string(i);
    const std::size_t style = m.styles.Find(n);
    ASSERT_EQ(style, std::size_t(i)) << n;
    ASSERT_EQ(m.styles[style].fontName, "f" + n) << n;
    const std::size_t lineType = m.lineTypes.Find(n);
    ASSERT_EQ(lineType, 15 + std::size_t(i)) << n;
    ASSERT_EQ(m.lineTypes[lineType].description, "d" + n) << n;
  }
  EXPECT_EQ(m.styles.Find("90000"), std::size_t(kNames));
  EXPECT_EQ(m.styles[kNames].fontName, "again");
  EXPECT_EQ(m.lineTypes.Find("90000"), 15 + std::size_t(kNames));
  EXPECT_EQ(m.styles.Find("100000"), m.styles.kNone);
}

// The import takes the first style and line type of a name and no layer
// beyond the drawing's 16-bit indices: a file of a hundred thousand
// entries of one name holds one, and the layers beyond are only counted.
TEST(DxfReader, KeepsTheFirstStyleAndLineTypeOfANameAndTheLayersTheDrawingCanHold) {
  std::string styles = "0|TABLE|2|STYLE|0|STYLE|2|S|3|serif.ttf|0|STYLE|2|M|3|mono.ttf";
  std::string lineTypes = "0|TABLE|2|LTYPE|0|LTYPE|2|CONTINUOUS|73|2|49|1|49|-1|0|LTYPE|2|X|3|x";
  for (int i = 0; i < 100000; ++i) {
    styles += i % 2 == 0 ? "|0|STYLE|2|S|3|sans.ttf" : "|0|STYLE";
    lineTypes += i % 2 == 0 ? "|0|LTYPE|2|X|3|y" : "|0|LTYPE|2|CONTINUOUS";
  }
  std::string layers = "0|TABLE|2|LAYER";
  const std::size_t kLayers = kDxfLayersKept + 5000;
  for (std::size_t i = 0; i < kLayers; ++i)
    layers += "|0|LAYER|2|L" + std::to_string(i);
  const DxfModel m = Read(DxfFile(
      styles + "|0|STYLE|2|N|0|ENDTAB|" + lineTypes + "|0|ENDTAB|" + layers + "|0|ENDTAB", "", ""));
  ASSERT_EQ(m.styles.size(), 4u); // S, M, STANDARD (an entry without a name), N
  EXPECT_EQ(m.styles[0].name, "S");
  EXPECT_EQ(m.styles[0].fontName, "serif");
  EXPECT_EQ(m.styles[1].name, "M");
  EXPECT_EQ(m.styles[2].name, "STANDARD");
  EXPECT_EQ(m.styles[3].name, "N");
  ASSERT_EQ(m.lineTypes.size(), 16u); // the built-ins, CONTINUOUS among them, and X
  EXPECT_EQ(m.lineTypes[0].name, "CONTINUOUS");
  EXPECT_TRUE(m.lineTypes[0].dashes.empty());
  EXPECT_EQ(m.lineTypes.back().name, "X");
  EXPECT_EQ(m.lineTypes.back().description, "x");
  ASSERT_EQ(m.layers.size(), kDxfLayersKept);
  EXPECT_EQ(m.layers.back().name, "L" + std::to_string(kDxfLayersKept - 1));
  EXPECT_EQ(m.layersBeyond, 5000u);
}

TEST(DxfReader, GivesMissingTablesOneDefaultEntryUnlessAnUnknownTableComesFirst) {
  const DxfModel onlyLayers = Read(DxfFile("0|TABLE|2|LAYER|0|LAYER|2|A|0|ENDTAB", "", ""));
  // The line types' default entry is CONTINUOUS, which the built-ins hold.
  ASSERT_EQ(onlyLayers.lineTypes.size(), 15u);
  EXPECT_NE(onlyLayers.lineTypes.Find("CONTINUOUS"), onlyLayers.lineTypes.kNone);
  ASSERT_EQ(onlyLayers.styles.size(), 1u);
  EXPECT_EQ(onlyLayers.styles[0].name, "STANDARD");
  EXPECT_EQ(onlyLayers.layers.size(), 1u);

  const DxfModel unknownFirst =
      Read(DxfFile("0|TABLE|2|BLOCK_RECORD|0|ENDTAB|0|TABLE|2|LAYER|0|LAYER|2|A|0|ENDTAB", "", ""));
  EXPECT_EQ(unknownFirst.lineTypes.size(), 15u);
  EXPECT_TRUE(unknownFirst.layers.empty());
  EXPECT_TRUE(unknownFirst.styles.empty());

  const DxfModel noTables = Read(EntitiesFile("0|LINE"));
  EXPECT_EQ(noTables.lineTypes.size(), 15u);
  EXPECT_TRUE(noTables.layers.empty());
  EXPECT_TRUE(noTables.styles.empty());
}

TEST(DxfReader, ReadsEveryVersionAlike) {
  for (const char *version : {"AC1009", "AC1015", "AC1032"}) {
    DxfConverter converter;
    DxfModel m;
    const std::string text = Groups(std::string("0|SECTION|2|HEADER|9|$ACADVER|1|") + version +
                                    "|9|$INSBASE|10|0|0|ENDSEC") +
                             EntitiesFile("0|LINE|10|4");
    DxfScanner s(text);
    EXPECT_EQ(converter.CheckVersion(s, m), std::string(version) == "AC1009" ? 1 : -1);
    converter.ReadEntitiesSection(s, m);
    ASSERT_EQ(m.entities.size(), 1u) << version;
    EXPECT_EQ(m.header.acadVersion, version);
  }
}

TEST(DxfReader, ReadsTheEntitiesSectionInPiecesAsInOneRead) {
  // Every kind of entity and the groups that end them, some malformed: a
  // code line "LINEX" after a value "0" looks like an entity's start to
  // the search for pieces, but is no entity's start in the file.
  std::string entities;
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    entities += "0|LINE|8|L" + n + "|10|" + n + "|21|-" + n + ".5|0|POINT|10|" + n +
                "|0|CIRCLE|40|" + n + "|0|ARC|10|" + n + "|230|-1|0|TRACE|13|" + n +
                "|0|SOLID|12|1|0|TEXT|1|t" + n +
                "|72|1|0|DIMENSION|2|D|0|3DFACE|10|1|"
                "0|INSERT|2|B|66|1|0|ATTRIB|1|a" +
                n + "|0|ATTRIB|1|b|70|1|0|SEQEND|8|S" + n +
                "|"
                "0|POLYLINE|70|1|40|2|0|VERTEX|10|" +
                n +
                "|0|VERTEX|42|1|0|SEQEND|"
                "0|POLYLINE|0|VERTEX|10|1|0|LINE|10|" +
                n +
                "|0|VERTEX|10|9|0|SEQEND|"
                "0|ATTDEF|3|p|1|v|";
    if (i % 7 == 3) entities += "0|POINT|8|0|LINEX|10|20|0|";
    if (i % 11 == 5) entities += "0|LINE|8|0|\n0\nTEXT\n|10|1|";
  }
  entities.pop_back();
  // Half of the places that look like an entity's start are none, and the
  // read falls in and out of step with the lines.
  std::string misleading;
  for (int i = 0; i < 400; ++i)
    misleading += "0|POINT|8|0|LINEX|10|" + std::to_string(i) + "|";
  misleading.pop_back();
  const std::string body = EntitiesFile(entities);
  const std::string head = body.substr(0, body.size() / 2);
  const std::string tail = body.substr(body.size() / 2);
  // Where the whole file is cut off or its section ends early.
  const struct {
    const char *name;
    std::string text;
  } cases[] = {
      {"the whole section", body},
      {"an ENDSEC half way", head + Groups("0|ENDSEC|0|LINE|10|1") + tail},
      {"an EOF half way", head + Groups("0|EOF|0|LINE|10|1") + tail},
      {"a line beyond the bound half way",
       head + Groups("0|TEXT|1|" + std::string(kDxfMaxLineBytes + 1, 'x')) + tail},
      {"the data cut inside an entity", head + "0\r\nLINE\r\n10"},
      {"code lines that are no numbers throughout", EntitiesFile(misleading)},
  };
  for (const auto &c : cases) {
    DxfConverter whole;
    whole.readThreads = 1;
    const DxfModel one = ReadDxfModel(c.text, whole);
    ASSERT_GT(one.entities.size(), 50u) << c.name;
    for (const std::size_t pieceBytes : {std::size_t(64), std::size_t(1000), std::size_t(4096)}) {
      DxfConverter pieces;
      pieces.readThreads = 4;
      pieces.readPieceBytes = pieceBytes;
      const DxfModel many = ReadDxfModel(c.text, pieces);
      EXPECT_EQ(testing::EntitiesText(many), testing::EntitiesText(one))
          << c.name << ", pieces of " << pieceBytes << " bytes";
    }
  }
}

} // namespace
} // namespace plotra
