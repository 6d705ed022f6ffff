// Writing the drawing as R12 DXF, and reading back what was written.
#include "plotra/dxf/dxf_writer.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_numbers.h"

#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::gdi::Rgb;
using testing::TestDrawing;

// ---- building drawings ----

CObjShape *AddLine(CadBuf &buf, int layer, CadPoint a, CadPoint b) {
  // The constructor takes the first point and p1 the second. The shape is allocated here and
  // handed to the buffer, and callers get whatever AddShape returns, so they can go on to group or
  // style it.
  auto *s = new CRectShape(a);
  s->SetType(kTypeLine, false);
  s->p1 = b;
  return buf.AddShape(s, layer);
}

// p2 is filled for plain and rounded rectangles alike. The rounded case in the entity test still
// expects the plain corners (1, 2) and (3, 2) as its first vertices.
CObjShape *AddRect(CadBuf &buf, int layer, int type, CadPoint a, CadPoint b) {
  auto *s = new CRectShape(a);
  s->SetType(type, false);
  s->p1 = b;
  s->p2 = {1, 1};
  return buf.AddShape(s, layer);
}

// The type is set before the first point is appended. The cast at the end holds only as long as
// AddShape returns the very shape it was given; AddArc, AddCircle and AddText rely on the same.
CPolyShape *AddPoly(CadBuf &buf, int layer, int type, std::vector<CadPoint> points) {
  auto *s = new CPolyShape();
  s->SetType(type, false);
  for (const CadPoint &p : points)
    s->AppendPoint(p);
  return static_cast<CPolyShape *>(buf.AddShape(s, layer));
}

// Angles are in radians: the arc case passes Pi / 2 and expects 90.000000 in group 51. One radius
// serves both axes, so pies and chords made here are circular too.
CArcShape *AddArc(CadBuf &buf, int layer, int type, CadPoint c, double r, double from, double to) {
  auto *s = new CArcShape(c);
  s->SetType(type, false);
  s->radii = {r, r};
  s->start = from;
  s->end = to;
  return static_cast<CArcShape *>(buf.AddShape(s, layer));
}

// Takes two radii, because the same class also carries ellipses: equal values make a circle, and 2
// and 1 make the ellipse that the writer leaves out.
CEllipseShape *AddCircle(CadBuf &buf, int layer, int type, CadPoint c, double rx, double ry) {
  auto *s = new CEllipseShape(c);
  s->SetType(type, false);
  s->radii = {rx, ry};
  return static_cast<CEllipseShape *>(buf.AddShape(s, layer));
}

// Font handle 0 is the default font that TestDrawing adds in its constructor, which is why the
// expected texts name Arial. Lines within `text` are separated by CR LF.
CTextShape *AddText(CadBuf &buf, int layer, CadPoint at, std::string text) {
  auto *s = new CTextShape(0, at, std::move(text));
  return static_cast<CTextShape *>(buf.AddShape(s, layer));
}

// The members must already stand on the layer: callers add them first and pass the returned
// pointers. The group is added next, and each member is then moved out of the layer's list into
// it. A group can itself be a member, which is how the nested case is built.
CGroupShape *AddGroup(CadBuf &buf, int layer, std::vector<CObjShape *> members) {
  auto *g = new CGroupShape();
  g->SetType(kTypeGroup, true);
  buf.AddShape(g, layer);
  for (CObjShape *m : members)
    buf.MoveShapeIntoGroup(g, m);
  return g;
}

// Splits at CR LF. A closing line end adds no empty entry, so "A\r\nB\r\n" gives two lines, while
// an empty line in the middle is kept; dropping it would shift every code and value pair after it.
// A last piece without a line end is kept as well.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines of one section, from its name to its ENDSEC.
std::vector<std::string> Section(const std::string &text, const std::string &name) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::string> out;
  bool in = false;
  // Steps by pairs, so that codes are at even and values at odd indexes; a value that happens to
  // read "  2" is then never taken for a code.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (!in && lines[i] == "  2" && lines[i + 1] == name) in = true;
    // The ENDSEC pair itself is not copied, so an empty section comes back as its name pair alone.
    // A section that is not there gives an empty list.
    if (in && lines[i + 1] == "ENDSEC") break;
    if (in) {
      out.push_back(lines[i]);
      out.push_back(lines[i + 1]);
    }
  }
  return out;
}

// "%.6f" in the C locale.
std::string Fixed6(double v) {
  // Large enough for any double: the greatest has 309 digits before the point, and sign, point and
  // six decimals bring it to 317 characters.
  char buf[400];
  // to_chars ignores the locale and writes no terminating zero, hence the string built from the
  // two pointers. On an error the empty result matches no number, so the comparison fails visibly.
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string(buf, end) : std::string();
}

// Counts plain substring hits and resumes one character after each, so overlapping hits count too.
// Callers put line ends or the code line into `what` to keep longer words out: "\nBLOCK\n" does
// not match "BLOCK1" or "BLOCKS".
std::size_t Count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// ---- the format ----

TEST(DxfWriter, WritesRealsAsPrintfWritesThemWithSixDecimals) {
  const auto reference = Fixed6;
  auto ours = [](double v) {
    char buf[400];
    return std::string(buf, FormatFixedSix(v, buf, sizeof buf));
  };
  // Values where rounding or the sign is delicate. 999999999.9999995 is stored as roughly 1e9 -
  // 4.77e-7, so its sixth decimal rounds up and the carry runs through all nines to
  // 1000000000.000000. For halves such as 0.0000005 the stored binary value decides, not the
  // decimal literal.
  for (const double v :
       {0.0, -0.0, 1.0, -12.5, 0.0000005, 0.0000015, 2.5e-7, -1e-9, 999999999.9999995, 1e9, 1e15,
        -1e300, 123456.7890125, 0.1 + 0.2, 4503599627.3704963})
    EXPECT_EQ(ours(v), reference(v)) << v;
  EXPECT_EQ(ours(-12.5), "-12.500000");
  // The minus sign stays even when all digits round to zero, as printf has it.
  EXPECT_EQ(ours(-1e-9), "-0.000000");
  // A fixed seed, so that a failure comes back on the next run with the same library.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> uniform(-2e9, 2e9);
  std::uniform_int_distribution<std::int64_t> millionths(-5'000'000'000'000, 5'000'000'000'000);
  for (int i = 0; i < 200000; ++i) {
    // Even rounds draw from the whole range of two billion either way. Odd rounds aim at the
    // halfway points between two millionths: 3 gives 0.0000035, between 0.000003 and 0.000004. The
    // first mismatch stops the test, and hexfloat shows the exact bits of the value.
    const double v = i % 2 == 0 ? uniform(rng) : double(millionths(rng)) / 1e6 + 5e-7;
    ASSERT_EQ(ours(v), reference(v)) << std::hexfloat << v;
  }
}

TEST(DxfWriter, WritesIntegersWithTheDigitsToCharsGives) {
  // Every count of digits, with the numbers on either side of each power
  // of ten.
  std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint64_t>::max()};
  // The bound keeps p * 10 within 64 bits. The last round has p = 10^18 and adds 10^19 - 1; p then
  // becomes 10^19, which still fits, and the loop ends. For p = 10 the values are 9, 10, 11 and
  // 99. Numbers of twenty digits are covered by the maximum in the initial list.
  for (std::uint64_t p = 1; p <= std::numeric_limits<std::uint64_t>::max() / 10; p *= 10)
    for (const std::uint64_t v : {p - 1, p, p + 1, p * 10 - 1})
      values.push_back(v);
  for (const std::uint64_t v : values) {
    // The greatest value has 20 digits. Neither function terminates its text, so both strings are
    // built from start and end pointers.
    char ours[24], reference[24];
    char *end = WriteDecimal(ours, v);
    const auto [referenceEnd, error] = std::to_chars(reference, reference + sizeof reference, v);
    ASSERT_EQ(std::string(ours, end), std::string(reference, referenceEnd)) << v;
  }
}

TEST(DxfWriter, WritesALineAsTheFormatShowsIt) {
  TestDrawing d;
  AddLine(d.buf, 1, {0, 0}, {10, 5});
  const std::string text = EncodeDxf(d.Target());
  // The entity's own type code is a bare "0", while the ENDSEC after it has the padded "  0"; the
  // spacing is part of what is tested. The line type refers to the layer, but the colour is
  // written out as a number.
  const std::string expected = "0\r\nLINE\r\n  8\r\nLayer_1\r\n  6\r\nBYLAYER\r\n 62\r\n   7\r\n"
                               "210\r\n0.000000\r\n220\r\n0.000000\r\n230\r\n1.000000\r\n"
                               " 10\r\n0.000000\r\n 20\r\n0.000000\r\n 30\r\n0.000000\r\n"
                               " 11\r\n10.000000\r\n 21\r\n5.000000\r\n 31\r\n0.000000\r\n";
  // Enclosed by the section's name and its ENDSEC, so the match also proves that nothing else
  // stands in ENTITIES.
  EXPECT_NE(text.find("\r\n  2\r\nENTITIES\r\n" + expected + "  0\r\nENDSEC\r\n"),
            std::string::npos)
      << text;
}

TEST(DxfWriter, EndsEveryLineWithCrLf) {
  TestDrawing d;
  AddLine(d.buf, 1, {0, 0}, {10, 5});
  // A text with a line break of its own, so that the line ends inside a shape's data are covered
  // as well.
  AddText(d.buf, 1, {1, 1}, "AB\r\nCD");
  const std::string text = EncodeDxf(d.Target());
  // Without this check, size() - 5 would wrap around for a shorter text and substr would throw.
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n");
  // Checks both directions: each LF needs a CR before it and each CR an LF after it, so a lone or
  // doubled CR is caught too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
    }
  }
}

TEST(DxfWriter, WritesTheHeaderTablesAndEmptySectionsOfAnEmptyDrawing) {
  TestDrawing d;
  // Left, top, right, bottom: the header expects the minimum (-1.5, -4) from left and bottom, and
  // the maximum's y, 20.25, from top. The right edge is replaced two lines on, which has to happen
  // after this call or 12.3467 would be overwritten.
  d.view.transform.SetWorldWindow(-1.5, 20.25, 30.125, -4, 0);
  d.view.transform.worldCoordPrecision = 2;
  d.view.transform.windowRight = 12.3467; // rounded to 12.35
  const std::string text = EncodeDxf(d.Target());
  const std::vector<std::string> header = Section(text, "HEADER");
  const std::vector<std::string> expected = {
      "  2", "HEADER",  "  9", "$ACADVER",  "  1", "AC1009",
      "  9", "$EXTMIN", " 10", "-1.500000", " 20", "-4.000000",
      "  9", "$EXTMAX", " 10", "12.350000", " 20", "20.250000"};
  EXPECT_EQ(header, expected);

  const std::vector<std::string> tables = Section(text, "TABLES");
  // Joined with a bare LF, only to keep the expected strings below short; the real line ends have
  // a test of their own.
  const std::string all = [&] {
    std::string s;
    for (const std::string &l : tables)
      s += l + "\n";
    return s;
  }();
  // One STYLE per font, five line types, one layer (the buffer layer is
  // not written).
  EXPECT_NE(all.find("  0\nTABLE\n  2\nSTYLE\n 70\n1\n0\nSTYLE\n2\nArial\n70\n  0\n40\n0.000000\n"
                     "41\n1.000000\n50\n0.000000\n71\n  0\n42\n0.200000\n3\nArial\n  0\nENDTAB\n"),
            std::string::npos)
      << all;
  // In each line type, group 73 counts the 49 items that follow and 40 is the length of one
  // repeat, the sum of their absolute values. A positive item is a dash, zero a dot and a negative
  // one a gap: DASHDOT has 0.5 + 0.25 + 0 + 0.25 = 1.0.
  EXPECT_NE(
      all.find("  0\nTABLE\n  2\nLTYPE\n 70\n5\n"
               "0\nLTYPE\n70\n 64\n2\nCONTINUOUS\n3\nSolid Line\n72\n 65\n73\n  0\n40\n"
               "0.000000\n"
               "0\nLTYPE\n70\n 64\n2\nDASHED\n3\nDashed Line\n72\n 65\n73\n  2\n40\n"
               "0.750000\n49\n0.500000\n49\n-0.250000\n"
               "0\nLTYPE\n70\n 64\n2\nDOTTED\n3\nDotted Line\n72\n 65\n73\n  2\n40\n"
               "0.250000\n49\n0.000000\n49\n-0.250000\n"
               "0\nLTYPE\n70\n 64\n2\nDASHDOT\n3\nDash Dot Line\n72\n 65\n73\n  4\n40\n"
               "1.000000\n49\n0.500000\n49\n-0.250000\n49\n0.000000\n49\n-0.250000\n"
               "0\nLTYPE\n70\n 64\n2\nDASHDOTDOT\n3\nDash Dot Dot Line\n72\n 65\n73\n  6\n40\n"
               "1.250000\n49\n0.500000\n49\n-0.250000\n49\n0.000000\n49\n-0.250000\n49\n"
               "0.000000\n49\n-0.250000\n  0\nENDTAB\n"),
      std::string::npos)
      << all;
  EXPECT_NE(all.find("  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n 70\n0\n  2\nLayer_1\n 62\n7\n"
                     "  6\nCONTINUOUS\n  0\nENDTAB\n"),
            std::string::npos)
      << all;
  // Sections without content are still written, with just their name.
  EXPECT_EQ(Section(text, "BLOCKS"), (std::vector<std::string>{"  2", "BLOCKS"}));
  EXPECT_EQ(Section(text, "ENTITIES"), (std::vector<std::string>{"  2", "ENTITIES"}));
}

TEST(DxfWriter, WritesLayerNamesColoursAndLineTypes) {
  TestDrawing d;
  // Spaces in a layer name are written as underscores.
  d.buf.GetLayer(1)->name = "Deep Water Line";
  // A layer without a name is written as "Layer_" and its index, here Layer_2.
  const std::int16_t second = d.buf.AddLayer("");
  const std::int16_t third = d.buf.AddLayer("İskele Çayı");
  PackedStyle &style = d.buf.GetLayer(second)->EnsureStyle(d.view.defaultStyle);
  // Expected as colour number 12 in the layer table, and pen style 2 as DOTTED.
  d.view.palette.SetPenColor(style, Rgb(200, 0, 0));
  style.SetPenStyle(2);
  AddLine(d.buf, 1, {0, 0}, {1, 1});
  AddLine(d.buf, third, {0, 0}, {1, 1});
  const std::string text = EncodeDxf(d.Target());
  EXPECT_NE(text.find(" 70\r\n3\r\n"), std::string::npos); // three layers
  EXPECT_NE(text.find("  2\r\nDeep_Water_Line\r\n 62\r\n7\r\n  6\r\nCONTINUOUS\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("  2\r\nLayer_2\r\n 62\r\n12\r\n  6\r\nDOTTED\r\n"), std::string::npos);
  // The "a" after \xC7 is spelled \x61 because a hex escape takes in every hex digit that follows:
  // "\xC7ay" would be read as \xC7A. The "s" after \xDD is no hex digit and can stand as it is.
  EXPECT_NE(text.find("  2\r\n\xDDskele_\xC7\x61y\xFD\r\n"), std::string::npos); // Windows-1254
  // Entities must name their layer exactly as the LAYER table does, with the same underscores and
  // code page, or a reader could not match the two.
  EXPECT_NE(text.find("  8\r\nDeep_Water_Line\r\n"), std::string::npos);
  EXPECT_NE(text.find("  8\r\n\xDDskele_\xC7\x61y\xFD\r\n"), std::string::npos);
}

TEST(DxfWriter, WritesOneBlockPerGroupAndInsertsItWhereTheGroupStands) {
  TestDrawing d;
  const std::int16_t second = d.buf.AddLayer("L2");
  // Layer 1: a line, a group holding a line and a nested group, a group;
  // layer 2: a group.
  AddLine(d.buf, 1, {0, 0}, {1, 0});
  // The inner group first stands on the layer by itself and then moves into the outer one, so
  // layer 1 ends up with a line and two groups.
  CObjShape *inner = AddGroup(d.buf, 1, {AddLine(d.buf, 1, {2, 2}, {3, 3})});
  AddGroup(d.buf, 1, {AddLine(d.buf, 1, {0, 1}, {1, 1}), inner});
  AddGroup(d.buf, 1, {AddText(d.buf, 1, {4, 4}, "T")});
  AddGroup(d.buf, second, {AddArc(d.buf, second, kTypeArc, {5, 5}, 1, 0, Pi)});
  const std::string text = EncodeDxf(d.Target());
  const std::string blocks = [&] {
    std::string s;
    for (const std::string &l : Section(text, "BLOCKS"))
      s += l + "\n";
    return s;
  }();
  // Four groups but three blocks: the inner one gets none of its own.
  EXPECT_EQ(Count(blocks, "\nBLOCK\n"), 3u);
  // The nested group is flattened into its holder's block.
  const std::size_t b1 = blocks.find("0\nBLOCK\n2\nBLOCK1\n8\nLayer_1\n70\n 64\n10\n0.000000\n20\n"
                                     "0.000000\n30\n0.000000\n");
  // The positions found here cut the text into one piece per block, which relies on the blocks
  // being in the order of their numbers.
  const std::size_t b2 = blocks.find("2\nBLOCK2\n8\nLayer_1\n");
  const std::size_t b3 = blocks.find("2\nBLOCK3\n8\nL2\n");
  ASSERT_NE(b1, std::string::npos) << blocks;
  ASSERT_NE(b2, std::string::npos) << blocks;
  ASSERT_NE(b3, std::string::npos) << blocks;
  // One line is the outer group's own, the other comes from the nested group.
  EXPECT_EQ(Count(blocks.substr(b1, b2 - b1), "0\nLINE\n"), 2u);
  EXPECT_EQ(Count(blocks.substr(b2, b3 - b2), "0\nTEXT\n"), 1u);
  EXPECT_EQ(Count(blocks.substr(b3), "0\nARC\n"), 1u);
  EXPECT_EQ(Count(blocks, "0\nENDBLK\n"), 3u);
  // Nesting is resolved by copying the members, so no block inserts another.
  EXPECT_EQ(Count(blocks, "INSERT"), 0u);

  const std::vector<std::string> entities = Section(text, "ENTITIES");
  std::vector<std::string> order;
  // Reduces the section to entity types and block names in file order, which shows that each group
  // is inserted at its place among the layer's shapes.
  for (std::size_t i = 0; i + 1 < entities.size(); i += 2) {
    // rfind with position 0 is a starts-with test, as it cannot match further in.
    if (entities[i] == "  2" && entities[i + 1].rfind("BLOCK", 0) == 0)
      order.push_back(entities[i + 1]);
    // INSERT has the padded code and the other entities the bare one, so both spellings are
    // accepted.
    if ((entities[i] == "0" || entities[i] == "  0") && entities[i + 1] != "SEQEND")
      order.push_back(entities[i + 1]);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"LINE", "INSERT", "BLOCK1", "INSERT", "BLOCK2",
                                             "INSERT", "BLOCK3"}));
  // An INSERT: "  0" first, scales 1, row and column count 1, no extrusion.
  EXPECT_NE(text.find("  0\r\nINSERT\r\n  8\r\nL2\r\n  6\r\nBYLAYER\r\n 62\r\n   7\r\n  2\r\n"
                      "BLOCK3\r\n 10\r\n0.000000\r\n 20\r\n0.000000\r\n 30\r\n0.000000\r\n"
                      " 41\r\n1.000000\r\n 42\r\n1.000000\r\n 43\r\n1.000000\r\n 71\r\n1\r\n"
                      " 70\r\n1\r\n"),
            std::string::npos);
}

TEST(DxfWriter, WritesEachShapeKindAsItsEntity) {
  // `add` must put exactly one shape into the buffer, since the loop expects one entity for each
  // case. `expected` is a fragment found anywhere in the file, so it can stop in the middle of an
  // entity.
  struct Case {
    const char *name;
    std::function<void(CadBuf &)> add;
    const char *expected; // lines after the common groups, or "" for nothing
  };
  const Case cases[] = {
      {"rounded rectangle",
       [](CadBuf &b) {
         // Written as a polyline with the closed flag, 70 with the value 1. The vertices are on
         // layer 0 and have colour 256, by layer.
         AddRect(b, 1, kTypeRoundRectangle, {1, 2}, {3, 4});
       },
       " 66\r\n 1\r\n 70\r\n  1\r\n 40\r\n0.000000\r\n 41\r\n0.000000\r\n"
       "0\r\nVERTEX\r\n  8\r\n0\r\n  6\r\nBYLAYER\r\n 62\r\n 256\r\n 10\r\n1.000000\r\n 20\r\n"
       "2.000000\r\n 30\r\n0.000000\r\n 40\r\n0.000000\r\n 41\r\n0.000000\r\n"
       "0\r\nVERTEX\r\n  8\r\n0\r\n  6\r\nBYLAYER\r\n 62\r\n 256\r\n 10\r\n3.000000\r\n 20\r\n"
       "2.000000\r\n"},
      {"polyline",
       [](CadBuf &b) {
         // Group 40 follows 66 directly, which shows that an open polyline has no group 70.
         AddPoly(b, 1, kTypePolyline, {{0, 0}, {1, 1}, {2, 0}});
       },
       " 66\r\n 1\r\n 40\r\n0.000000\r\n"},
      {"arc",
       [](CadBuf &b) {
         AddArc(b, 1, kTypeArc, {5, 6}, 2, 0, Pi / 2);
       },
       " 10\r\n5.000000\r\n 20\r\n6.000000\r\n 30\r\n0.000000\r\n 40\r\n2.000000\r\n"
       " 50\r\n0.000000\r\n 51\r\n90.000000\r\n"},
      {"three-point arc",
       [](CadBuf &b) {
         // The points lie at 0, 45 and 90 degrees on the circle around (5, 6) with radius 2, so
         // the output has to equal that of the plain arc above.
         AddPoly(b, 1, kTypeThreePointArc,
                 {{7, 6}, {5 + std::sqrt(2.0), 6 + std::sqrt(2.0)}, {5, 8}});
       },
       " 10\r\n5.000000\r\n 20\r\n6.000000\r\n 30\r\n0.000000\r\n 40\r\n2.000000\r\n"
       " 50\r\n0.000000\r\n 51\r\n90.000000\r\n"},
      {"circle",
       [](CadBuf &b) {
         // The fragment runs on to ENDSEC, which proves that no angle groups follow the radius of
         // a circle.
         AddCircle(b, 1, kTypeCircle, {1, 2}, 3, 3);
       },
       " 10\r\n1.000000\r\n 20\r\n2.000000\r\n 30\r\n0.000000\r\n 40\r\n3.000000\r\n"
       "  0\r\nENDSEC"},
      {"point",
       [](CadBuf &b) {
         auto *p = new CPointShape(CadPoint{1.25, -2});
         p->SetType(kTypePoint, false);
         b.AddShape(p, 1);
       },
       " 10\r\n1.250000\r\n 20\r\n-2.000000\r\n 30\r\n0.000000\r\n"},
      {"text over two lines",
       [](CadBuf &b) {
         // The empty first line is skipped, so the first text written is AB. The whole shape
         // counts as one entity in the report, in spite of its two lines.
         AddText(b, 1, {3, 4}, "\r\nAB\r\nCD");
       },
       "  1\r\nAB\r\n  7\r\nArial\r\n 73\r\n3\r\n 11\r\n3.000000\r\n 21\r\n4.000000\r\n"},
  };
  for (const Case &c : cases) {
    TestDrawing d;
    // Set before the writing and compared after it: saving must leave the view's angle mode as it
    // was.
    d.view.transform.angleMode = 0;
    c.add(d.buf);
    DxfSaveReport report;
    const std::string text = EncodeDxf(d.Target(), &report);
    EXPECT_EQ(report.entities, 1u) << c.name;
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(d.view.transform.angleMode, 0) << c.name;
  }
}

TEST(DxfWriter, WritesSplinesAsTheCurveTheViewDraws) {
  for (const int type : {int(kTypeSpline), int(kTypeClosedSpline)}) {
    TestDrawing d; // one world unit per pixel
    CPolyShape *spline = AddPoly(d.buf, 1, type, {{10, 10}, {50, 80}, {90, 10}});
    // The expected curve is built here in device space from the same three points, and the writer
    // has to arrive at the same number of vertices.
    std::vector<DevicePoint> device, curve;
    for (const CadPoint &v : spline->Vertices())
      device.push_back(d.view.transform.WorldToDevice(v));
    spline->BuildSplinePoints(0.05, 0.5, device, curve);
    // More points than the three given ones, so a writer that put out just the control points
    // would fail below.
    ASSERT_GT(curve.size(), 3u);
    const std::string text = EncodeDxf(d.Target());
    EXPECT_EQ(Count(text, "0\r\nVERTEX\r\n"), curve.size()) << type;
    // Only the closed spline has the closed flag; the open one must not have it.
    EXPECT_EQ(Count(text, " 70\r\n  1\r\n"), type == kTypeClosedSpline ? 1u : 0u) << type;
    // The curve's middle point, back in world units.
    const CadPoint mid = d.view.transform.DeviceToWorld(curve[curve.size() / 2]);
    EXPECT_NE(text.find(" 10\r\n" + Fixed6(mid.x) + "\r\n 20\r\n" + Fixed6(mid.y) + "\r\n"),
              std::string::npos)
        << type;
  }
}

TEST(DxfWriter, WritesTextsWithTheirPlacementAndFont) {
  TestDrawing d;
  CTextShape *t = AddText(d.buf, 1, {3, 4}, "AB\r\nCD");
  t->ownFormat.emplace();
  // The angle is in tenths of a degree: 457 is written as 45.700000 in group 50.
  t->ownFormat->Set(0, 1, 457, 0);   // top, centred, 45.7 degrees, fixed height
  AddText(d.buf, 1, {1, 1}, "\r\n"); // nothing to write
  CTextShape *baseline = AddText(d.buf, 1, {5, 6}, "Z");
  baseline->ownFormat.emplace();
  // With this format the text stands directly at its point in groups 10 and 20. Groups 50, 72, 73
  // and 11 are left out, which the second expected fragment checks by running from the font name
  // straight to the next code 0.
  baseline->ownFormat->Set(2, 0, 0, 1);
  DxfSaveReport report;
  const std::string text = EncodeDxf(d.Target(), &report);
  EXPECT_EQ(report.entities, 2u);
  // The text that consists of a line break alone is reported as not written.
  EXPECT_EQ(report.shapesNotWritten, 1u);
  DxfConverter converter;
  const double ratio = converter.FontDescentRatio("Arial");
  // The font size 12 includes the descent and the DXF height does not: a ratio of 0.2 would give
  // 10. The ratio is asked of the converter, so the test does not depend on which font stands for
  // Arial.
  const std::string height = Fixed6(12 / (1 + ratio));
  EXPECT_NE(
      text.find(" 10\r\n0.000000\r\n 20\r\n0.000000\r\n 30\r\n0.000000\r\n 40\r\n" + height +
                "\r\n  1\r\nAB\r\n 50\r\n45.700000\r\n  7\r\nArial\r\n 72\r\n1\r\n 73\r\n3\r\n"
                " 11\r\n3.000000\r\n 21\r\n4.000000\r\n 31\r\n0.000000\r\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(" 10\r\n5.000000\r\n 20\r\n6.000000\r\n 30\r\n0.000000\r\n 40\r\n" + height +
                      "\r\n  1\r\nZ\r\n  7\r\nArial\r\n  0\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Count(text, " 41\r\n"), 0u); // no width factor, also for the fixed height
}

TEST(DxfWriter, LeavesOutShapesWithoutADxfForm) {
  TestDrawing d;
  AddCircle(d.buf, 1, kTypeEllipse, {0, 0}, 2, 1);
  AddArc(d.buf, 1, kTypePie, {0, 0}, 2, 0, 1);
  AddArc(d.buf, 1, kTypeChord, {0, 0}, 2, 0, 1);
  AddRect(d.buf, 1, kTypeTwoPointEllipse, {0, 0}, {1, 1});
  auto *picture = new CPictShape();
  picture->SetType(kTypePicture, false);
  d.buf.AddShape(picture, 1);
  // This line is not in the count of shapes not written either: the five are the ellipse, pie,
  // chord, two-point ellipse and picture.
  AddLine(d.buf, 0, {0, 0}, {1, 1}); // the buffer layer is never written
  DxfSaveReport report;
  const std::string text = EncodeDxf(d.Target(), &report);
  EXPECT_EQ(report.entities, 0u);
  EXPECT_EQ(report.shapesNotWritten, 5u);
  EXPECT_EQ(Section(text, "ENTITIES"), (std::vector<std::string>{"  2", "ENTITIES"}));
}

// ---- the file ----

std::string ReadFile(const std::string &path) {
  // Binary, so that the bytes are compared as they are on disk. A file that cannot be opened gives
  // an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DxfWriter, ReplacesTheFileWholeOrLeavesTheOldOne) {
  const std::string dir = ::testing::TempDir() + "/dxf_writer_replace";
  // A folder of its own, so that counting its entries further down reveals any temporary file left
  // behind.
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/map.dxf";
  { std::ofstream(path) << "old"; }
  // Enough lines for a file that goes out in several pieces while it is
  // printed.
  TestDrawing d;
  for (int i = 0; i < 40000; ++i)
    AddLine(d.buf, 1, {double(i), 0}, {double(i), 1});
  const std::string expected = EncodeDxf(d.Target());
  ASSERT_GT(expected.size(), std::size_t(6) << 20);

  // A write that fails part way (a file size limit, as a full disk would)
  // answers false, leaves the old file and no temporary one, and stops the
  // printing there: the report counts only the entities printed before.
  const pid_t child = fork();
  // A process of its own, because the limit set below holds for the whole process, and once the
  // hard limit is lowered an ordinary process cannot raise it again.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // fail with an error that SaveDxfFile can answer.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    DxfSaveReport report;
    // 0 means that the save claimed success, 1 that it stopped early as wanted, 2 that all 40000
    // lines were printed regardless. _exit skips the exit handlers and stream flushes inherited
    // from the parent, so the child does not write the test output a second time.
    if (SaveDxfFile(path, d.Target(), &report)) _exit(0);
    _exit(report.entities < 40000 ? 1 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False if a signal ended the child; its exit status would then mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "2: the printing went on after the failed write";
  EXPECT_EQ(ReadFile(path), "old");
  // One entry, map.dxf itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);

  EXPECT_FALSE(SaveDxfFile(dir + "/no/such/folder/map.dxf", d.Target()));
  EXPECT_FALSE(SaveDxfFile("", d.Target()));
  EXPECT_FALSE(SaveDxfFile(dir, d.Target())); // a folder is not replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The same path that kept "old" above must now hold the new text in full.
  ASSERT_TRUE(SaveDxfFile(path, d.Target()));
  // Compared whole, not printed: the texts are megabytes long.
  const std::string saved = ReadFile(path);
  EXPECT_EQ(saved.size(), expected.size());
  EXPECT_TRUE(saved == expected) << "the saved file differs from the text";
  std::filesystem::remove_all(dir);
}

// ---- round trip ----

TEST(DxfWriter, WritesEveryShapeKindSoThatItReadsBackTheSame) {
  TestDrawing d;
  const std::int16_t second = d.buf.AddLayer("Soundings");
  PackedStyle &layerStyle = d.buf.GetLayer(second)->EnsureStyle(d.view.defaultStyle);
  // Pure blue has a DXF colour number of its own, as has the pure red further down, so both can be
  // expected back unchanged.
  d.view.palette.SetPenColor(layerStyle, Rgb(0, 0, 255));
  layerStyle.SetPenStyle(1);
  AddLine(d.buf, 1, {1.125, 2.5}, {-3.75, 4});
  AddRect(d.buf, 1, kTypeRectangle, {0, 0}, {2, 3});
  AddPoly(d.buf, 1, kTypePolyline, {{0, 0}, {1, 2}, {3, 1}});
  AddPoly(d.buf, 1, kTypePolygon, {{0, 0}, {4, 0}, {2, 3}});
  AddPoly(d.buf, second, kTypeFreehand, {{5, 5}, {6, 5.5}});
  AddArc(d.buf, second, kTypeArc, {10, 10}, 2.5, 0.25, 2.5);
  AddCircle(d.buf, second, kTypeCircle, {-4, 7}, 1.75, 1.75);
  auto *point = new CPointShape(CadPoint{7.5, -1.25});
  point->SetType(kTypePoint, false);
  d.buf.AddShape(point, second);
  CTextShape *text = AddText(d.buf, second, {20, 30}, "Derinlik 12,5 m");
  text->ownFormat.emplace();
  // Orientation 300 is 30 degrees; alignment, justification and angle are compared after the
  // reading.
  text->ownFormat->Set(1, 2, 300, 1);
  // A style of its own that differs from the layer's in colour and line type, so the file has to
  // carry both for the entity.
  CObjShape *own = AddLine(d.buf, second, {0, 0}, {0, 9});
  d.view.palette.SetPenColor(own->EnsureOwnStyle(d.view.defaultStyle), Rgb(255, 0, 0));
  own->OwnStyle()->SetPenStyle(3);
  AddGroup(d.buf, 1,
           {AddLine(d.buf, 1, {1, 1}, {2, 2}), AddCircle(d.buf, 1, kTypeCircle, {3, 3}, 1, 1)});

  const std::string written = EncodeDxf(d.Target());
  TestDrawing back;
  ASSERT_TRUE(LoadDxfBytes(written, back.Target()));
  ASSERT_EQ(back.buf.LayerCount(), 3);
  EXPECT_EQ(back.buf.GetLayer(1)->name, "Layer_1");
  EXPECT_EQ(back.buf.GetLayer(2)->name, "Soundings");
  EXPECT_EQ(back.view.palette.GetColor(back.view.LayerStyle(back.buf.GetLayer(2)).PenColor()),
            Rgb(0, 0, 255));
  EXPECT_EQ(back.view.LayerStyle(back.buf.GetLayer(2)).PenStyle(), 1);

  // Shape by shape: the type it reads back as and its points.
  const auto near = [](CadPoint a, CadPoint b) {
    // Six decimals are off by at most half a millionth, so a millionth leaves room for the
    // arithmetic of the reading.
    return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6;
  };
  // Starts at 1 because the buffer layer 0 is not written.
  for (std::int32_t layer = 1; layer <= 2; ++layer) {
    const auto &before = d.buf.GetLayer(layer)->Shapes();
    const auto &after = back.buf.GetLayer(layer)->Shapes();
    // Stops the test on a difference, as the loop below indexes both lists with one counter.
    ASSERT_EQ(before.size(), after.size()) << layer;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const CObjShape &a = *before[i], &b = *after[i];
      // Two kinds come back as another type: a rectangle as the polygon of its corners and a
      // freehand line as a polyline.
      const int expectedType = a.GetType() == kTypeRectangle  ? int(kTypePolygon)
                               : a.GetType() == kTypeFreehand ? int(kTypePolyline)
                                                              : a.GetType();
      ASSERT_EQ(b.GetType(), expectedType) << layer << "/" << i;
      if (a.GetType() == kTypeRectangle) {
        const auto &poly = static_cast<const CPolyShape &>(b);
        // All four corners in order, starting from the first point. Whole numbers survive six
        // decimals exactly, so no tolerance is needed.
        EXPECT_EQ(poly.Vertices(), (VertexList{{0, 0}, {2, 0}, {2, 3}, {0, 3}}));
        continue;
      }
      if (a.GetType() == kTypeGroup) {
        const auto &ga = static_cast<const CGroupShape &>(a);
        const auto &gb = static_cast<const CGroupShape &>(b);
        ASSERT_EQ(ga.GetMemberCount(), gb.GetMemberCount());
        // Members are compared by type and first point only; the checks of all points and of the
        // style are skipped for groups.
        for (int m = 0; m < ga.GetMemberCount(); ++m) {
          EXPECT_EQ(ga.Members()[std::size_t(m)]->GetType(),
                    gb.Members()[std::size_t(m)]->GetType());
          EXPECT_TRUE(near(ga.Members()[std::size_t(m)]->GetPoint(0, &d.view),
                           gb.Members()[std::size_t(m)]->GetPoint(0, &back.view)));
        }
        continue;
      }
      ASSERT_EQ(a.GetPointCount(), b.GetPointCount()) << layer << "/" << i;
      for (std::int32_t n = 0; n < a.GetPointCount(); ++n)
        EXPECT_TRUE(near(a.GetPoint(n, &d.view), b.GetPoint(n, &back.view)))
            << layer << "/" << i << " point " << n;
      // The two views have separate palettes, so the colours behind the pen entries are compared
      // and not the entries themselves. ShapeStyle is used for both shapes, those with a style of
      // their own and those without.
      EXPECT_EQ(d.view.palette.GetColor(d.view.ShapeStyle(a).PenColor()),
                back.view.palette.GetColor(back.view.ShapeStyle(b).PenColor()))
          << layer << "/" << i;
      EXPECT_EQ(d.view.ShapeStyle(a).PenStyle(), back.view.ShapeStyle(b).PenStyle())
          << layer << "/" << i;
    }
  }
  // Index 4 on the second layer follows from the order of adding: freehand, arc, circle, point,
  // text. The type comparison above has already confirmed that it is a text, so a shape added
  // before it means changing this index.
  const auto &readText = static_cast<const CTextShape &>(*back.buf.GetLayer(2)->Shapes()[4]);
  EXPECT_EQ(readText.text, "Derinlik 12,5 m");
  const TextFormat f = back.view.ShapeTextFormat(readText);
  EXPECT_EQ(f.alignment, 1);
  EXPECT_EQ(f.justification, 2);
  EXPECT_EQ(f.orientation, 300);
  const CLogFont *font = back.view.fonts.GetFont(readText.fontHandle);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFaceName(), "Arial");
  // The reading turns the height without descent back into the full font size. The six decimals of
  // the height account for a small difference, well below this tolerance.
  EXPECT_NEAR(font->size, 12, 1e-5);
}

} // namespace
} // namespace plotra
