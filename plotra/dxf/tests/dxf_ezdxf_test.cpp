// The independent DXF library ezdxf (Debian's python3-ezdxf) as the other
// side: it must open what the writer wrote without an audit error and read
// back the same entities, and the files it writes must import with the
// shapes, layers and styles they describe.
#include "plotra/dxf/dxf_import.h"
#include "plotra/dxf/dxf_writer.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::gdi::Rgb;
using testing::TestDrawing;

// Asked first by each test here, because both the dump and the writing scripts import ezdxf and
// could not run without it.
bool HaveEzdxf() {
  return testsupport::pythonHasModule("ezdxf");
}

// The names are fixed, so each test passes its own one; two tests sharing a name could overwrite
// each other's file.
std::string TempPath(const std::string &name) {
  return ::testing::TempDir() + "/" + name;
}

// Prints what ezdxf makes of a file: the audit's error count, then one
// line per entity of the model space and of every block, with its type,
// layer, colour, line type and coordinates. Texts are shown as the bytes
// of the file decoded as Windows-1254 (ezdxf takes files without a code
// page as Windows-1252).
constexpr const char *kDumpScript = R"PY(
import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
print("errors", len(auditor.errors))
def text(s):
    return s.encode("cp1252", "surrogateescape").decode("cp1254")
def num(v):
    return "%.6f" % v
def dump(owner, e):
    t = e.dxftype()
    f = [owner, t, text(e.dxf.layer), str(e.dxf.color), e.dxf.linetype]
    if t == "LINE":
        f += [num(e.dxf.start.x), num(e.dxf.start.y), num(e.dxf.end.x), num(e.dxf.end.y)]
    elif t == "POINT":
        f += [num(e.dxf.location.x), num(e.dxf.location.y)]
    elif t == "CIRCLE":
        f += [num(e.dxf.center.x), num(e.dxf.center.y), num(e.dxf.radius)]
    elif t == "ARC":
        f += [num(e.dxf.center.x), num(e.dxf.center.y), num(e.dxf.radius),
              num(e.dxf.start_angle), num(e.dxf.end_angle)]
    elif t == "TEXT":
        p = e.dxf.align_point if (e.dxf.halign or e.dxf.valign) else e.dxf.insert
        f += [text(e.dxf.text), num(p.x), num(p.y), num(e.dxf.rotation), text(e.dxf.style),
              str(e.dxf.halign), str(e.dxf.valign)]
    elif t == "POLYLINE":
        f += ["closed" if e.is_closed else "open"]
        f += ["%s,%s" % (num(v.dxf.location.x), num(v.dxf.location.y)) for v in e.vertices]
    elif t == "INSERT":
        f += [e.dxf.name, num(e.dxf.insert.x), num(e.dxf.insert.y)]
    print("\t".join(f))
for e in doc.modelspace():
    dump("*", e)
for b in doc.blocks:
    if b.name.startswith("*"):
        continue
    for e in b:
        dump(b.name, e)
print("layers", " ".join("%s:%d:%s" % (text(l.dxf.name), l.dxf.color, l.dxf.linetype)
                         for l in doc.layers if l.dxf.name not in ("0", "Defpoints")))
)PY";

// Builds a drawing with one shape of each kind checked, saves it, lets the dump script print what
// ezdxf reads and compares that line by line. A change in the order of entities, in a number's
// rounding or in a style therefore fails as much as a lost shape does.
TEST(DxfEzdxf, OpensWhatTheWriterWroteAndReadsTheSameEntities) {
  if (!HaveEzdxf()) HS_SKIP_MISSING("python3-ezdxf is not installed");
  TestDrawing d;
  CadBuf &buf = d.buf;
  // The name has letters outside ASCII and a blank, so it checks both the Windows-1254 encoding
  // and the blank written as "_": it must come back as "Kıyı_Çizgisi".
  buf.GetLayer(1)->name = "Kıyı Çizgisi";
  const std::int16_t depth = buf.AddLayer("Depth");
  // Only this layer gets a style of its own here. Blue and pen style 1 must come back as colour 5
  // and DASHED in the layer table, while layer 1 keeps the defaults, 7 and CONTINUOUS.
  PackedStyle &depthStyle = buf.GetLayer(depth)->EnsureStyle(d.view.defaultStyle);
  d.view.palette.SetPenColor(depthStyle, Rgb(0, 0, 255));
  depthStyle.SetPenStyle(1);

  // The type is set apart from the class because one class serves several types: CRectShape is
  // used for the lines as well as for the rectangle. The shapes are handed to the buffer as plain
  // pointers and are not deleted here.
  auto add = [&](CObjShape *s, int type, int layer) {
    s->SetType(type, false);
    return buf.AddShape(s, layer);
  };
  auto *line = new CRectShape(CadPoint{1, 2});
  line->p1 = {3.5, -4};
  add(line, kTypeLine, 1);
  // The line's own style must win over the layer's: red gives colour 1 and pen style 3 gives
  // DASHDOT. Shapes without an own style are written with their layer's colour number but with
  // BYLAYER as the line type.
  d.view.palette.SetPenColor(line->EnsureOwnStyle(d.view.defaultStyle), Rgb(255, 0, 0));
  // OwnStyle() is used through a pointer, so it has to come after EnsureOwnStyle, which gives the
  // line its style.
  line->OwnStyle()->SetPenStyle(3);
  // Two opposite corners are all the shape holds; the file gets a closed POLYLINE with the four
  // corners (0,0), (2,0), (2,1), (0,1).
  auto *rect = new CRectShape(CadPoint{0, 0});
  rect->p1 = {2, 1};
  add(rect, kTypeRectangle, 1);
  auto *poly = new CPolyShape();
  for (const CadPoint p : {CadPoint{0, 0}, CadPoint{1, 1}, CadPoint{2, 0}})
    poly->AppendPoint(p);
  add(poly, kTypePolyline, depth);
  auto *arc = new CArcShape(CadPoint{5, 5});
  arc->radii = {2, 2};
  // Angles are radians in the shape and degrees in the file, so Pi / 2 must be read back as 90.
  arc->start = 0;
  arc->end = Pi / 2;
  add(arc, kTypeArc, depth);
  auto *circle = new CEllipseShape(CadPoint{-1, -2});
  // Equal radii and the circle type make this a CIRCLE; the same class typed as an ellipse would
  // have no DXF form.
  circle->radii = {3, 3};
  add(circle, kTypeCircle, depth);
  add(new CPointShape(CadPoint{7, 8}), kTypePoint, depth);
  auto *text = new CTextShape(0, CadPoint{10, 11}, "Şamandıra ğ");
  text->ownFormat.emplace();
  // The angle is in tenths of a degree: 900 is read back as 90. The centred placement must arrive
  // as halign 1 and valign 2, the last two fields of the dumped line.
  text->ownFormat->Set(1, 1, 900, 1);
  add(text, kTypeText, depth);
  // Fonts of one face at two sizes give two STYLE entries of one name.
  d.view.fonts.OpenFont(d.view.transform, "Arial,20,N");
  // The font's number ties the text to its STYLE entry. The face keeps its blank in the file,
  // unlike a layer name, and a text without an own format comes out unrotated with halign 0 and
  // valign 3.
  const std::int32_t serif = d.view.fonts.OpenFont(d.view.transform, "Liberation Serif,10,N");
  add(new CTextShape(std::int16_t(serif), CadPoint{1, 1}, "serif"), kTypeText, depth);
  auto *member = new CRectShape(CadPoint{0, 0});
  member->p1 = {1, 0};
  add(member, kTypeLine, 1);
  auto *group = new CGroupShape();
  add(group, kTypeGroup, 1);
  // The member was added to layer 1 first and leaves it here. It must therefore show up once,
  // under BLOCK1, and not a second time in the model space, where only the INSERT stands.
  buf.MoveShapeIntoGroup(group, member);

  const std::string path = TempPath("written_by_plotra.dxf");
  ASSERT_TRUE(SaveDxfFile(path, d.Target()));
  // With -c, Python hands the path to the script as sys.argv[1]. The result is tested before use,
  // as it is empty when the script fails, for instance on a file ezdxf cannot open.
  const auto out = testsupport::runTool(testsupport::kDebianPython, {"-c", kDumpScript, path});
  ASSERT_TRUE(out) << "ezdxf could not read " << path;
  std::istringstream lines(*out);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);)
    got.push_back(l);
  // The model space comes first, layer by layer and in shape order within a layer, then the
  // block's members, then the layer table. Real numbers are compared as text with six decimals.
  const std::vector<std::string> expected = {
      "errors 0",
      "*\tLINE\tKıyı_Çizgisi\t1\tDASHDOT\t1.000000\t2.000000\t3.500000\t-4.000000",
      "*\tPOLYLINE\tKıyı_Çizgisi\t7\tBYLAYER\tclosed\t0.000000,0.000000\t2.000000,0.000000\t"
      "2.000000,1.000000\t0.000000,1.000000",
      "*\tINSERT\tKıyı_Çizgisi\t7\tBYLAYER\tBLOCK1\t0.000000\t0.000000",
      "*\tPOLYLINE\tDepth\t5\tBYLAYER\topen\t0.000000,0.000000\t1.000000,1.000000\t"
      "2.000000,0.000000",
      "*\tARC\tDepth\t5\tBYLAYER\t5.000000\t5.000000\t2.000000\t0.000000\t90.000000",
      "*\tCIRCLE\tDepth\t5\tBYLAYER\t-1.000000\t-2.000000\t3.000000",
      "*\tPOINT\tDepth\t5\tBYLAYER\t7.000000\t8.000000",
      "*\tTEXT\tDepth\t5\tBYLAYER\tŞamandıra ğ\t10.000000\t11.000000\t90.000000\tArial\t1\t2",
      "*\tTEXT\tDepth\t5\tBYLAYER\tserif\t1.000000\t1.000000\t0.000000\tLiberation Serif\t0\t3",
      "BLOCK1\tLINE\tKıyı_Çizgisi\t7\tBYLAYER\t0.000000\t0.000000\t1.000000\t0.000000",
      "layers Kıyı_Çizgisi:7:CONTINUOUS Depth:5:DASHED",
  };
  EXPECT_EQ(got, expected) << *out;
  // Reached only when the file could be written and read, so after a failed run of the script the
  // file stays for a look.
  std::filesystem::remove(path);
}

// ---- files ezdxf writes ----

constexpr const char *kWriteR12Script = R"PY(
import sys, ezdxf
from ezdxf.enums import TextEntityAlignment
doc = ezdxf.new("R12", setup=True)
doc.layers.add("WATER", color=5, linetype="DASHED")
doc.layers.add("HIDDENLAYER", color=3, linetype="CENTER").off()
doc.layers.add("LOCKED", color=1).lock()
msp = doc.modelspace()
msp.add_line((1, 2), (3, 4), dxfattribs={"layer": "WATER"})
msp.add_point((5, 6), dxfattribs={"layer": "WATER", "color": 2})
msp.add_circle((7, 8), 2.5, dxfattribs={"layer": "LOCKED", "linetype": "DOT"})
msp.add_arc((5, 1), 2, 10, 80, dxfattribs={"layer": "HIDDENLAYER"})
msp.add_arc((5, 1), 2, 10, 80, dxfattribs={"extrusion": (0, 0, -1)})
t = msp.add_text("Kota", dxfattribs={"height": 2.5, "rotation": 30, "layer": "WATER"})
t.set_placement((20, 30), align=TextEntityAlignment.MIDDLE_CENTER)
msp.add_polyline2d([(0, 0, 0.5), (4, 0, 0), (4, 3, 0)], format="xyb", close=True)
msp.add_polyline2d([(0, 0), (1, 1)])
msp.add_polyline3d([(0, 0, 1), (1, 1, 2)])
msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 6})
msp.add_solid([(2, 0), (3, 0), (2, 1), (3, 1)], dxfattribs={"layer": "WATER"})
inner = doc.blocks.new("INNER", base_point=(0, 0))
inner.add_line((0, 0), (1, 0))
outer = doc.blocks.new("OUTER", base_point=(1, 1))
outer.add_blockref("INNER", (3, 1))
outer.add_circle((1, 1), 0.5)
outer.add_attdef("DEPTH", (1, 2))
ref = msp.add_blockref("OUTER", (10, 10), dxfattribs={"layer": "WATER", "rotation": 90})
ref.add_attrib("DEPTH", "12.5", (10, 12))
doc.saveas(sys.argv[1])
)PY";

// The opposite direction: ezdxf writes an R12 file with layer states, own colours, an extruded
// arc, nested blocks and attributes, and the import must turn it into the matching layers, shapes
// and groups.
TEST(DxfEzdxf, ImportsTheR12FilesEzdxfWrites) {
  if (!HaveEzdxf()) HS_SKIP_MISSING("python3-ezdxf is not installed");
  const std::string path = TempPath("written_by_ezdxf_r12.dxf");
  ASSERT_TRUE(testsupport::runTool(testsupport::kDebianPython, {"-c", kWriteR12Script, path}));
  TestDrawing d;
  DxfImportReport report;
  ASSERT_TRUE(LoadDxfFile(path, d.Target(), {}, &report));
  // The import has finished with the file by now; the checks below read only the drawing and the
  // report.
  std::filesystem::remove(path);

  // Layers are looked up by name, so the test does not depend on the order in which the import
  // creates them.
  std::map<std::string, const CadLayer *> layers;
  for (std::int32_t i = 0; i < d.buf.LayerCount(); ++i)
    layers[d.buf.GetLayer(i)->name] = d.buf.GetLayer(i);
  // Has to come before the lookups below, because operator[] on a missing name would insert a null
  // pointer that is then dereferenced.
  ASSERT_TRUE(layers.count("WATER") && layers.count("HIDDENLAYER") && layers.count("LOCKED") &&
              layers.count("0"));
  // Styles hold palette numbers, not colours, so a comparison with an RGB value has to go through
  // the palette.
  const auto pen = [&](const PackedStyle &s) { return d.view.palette.GetColor(s.PenColor()); };
  EXPECT_EQ(pen(d.view.LayerStyle(layers["WATER"])), Rgb(0, 0, 255));
  EXPECT_EQ(d.view.LayerStyle(layers["WATER"]).PenStyle(), 1);
  EXPECT_EQ(layers["HIDDENLAYER"]->action, 0);
  // DXF marks a layer as off by negating its colour number, so the file holds -3 here. The import
  // must read both facts from it: action 0 and the green of index 3.
  EXPECT_EQ(pen(d.view.LayerStyle(layers["HIDDENLAYER"])), Rgb(0, 255, 0));
  // CENTER comes in as pen style 3, the same style that the writing test above saves as DASHDOT.
  EXPECT_EQ(d.view.LayerStyle(layers["HIDDENLAYER"]).PenStyle(), 3);
  EXPECT_EQ(layers["LOCKED"]->action, 3);

  const auto &water = layers["WATER"]->Shapes();
  // The shapes keep the file's order within their layer, although entities of other layers stand
  // between them. The fixed indexes below rely on this order and on the count.
  ASSERT_EQ(water.size(), 5u); // line, point, text, solid, insert
  EXPECT_EQ(water[0]->GetType(), kTypeLine);
  EXPECT_EQ(water[0]->GetPoint(1, &d.view), (CadPoint{3, 4}));
  EXPECT_EQ(water[1]->GetType(), kTypePoint);
  // The point's own colour 2 must win over the blue of its layer.
  EXPECT_EQ(pen(d.view.ShapeStyle(*water[1])), Rgb(255, 255, 0));
  const auto &text = static_cast<const CTextShape &>(*water[2]);
  EXPECT_EQ(text.text, "Kota");
  // For an aligned TEXT the placement is the alignment point of the entity, not its insertion
  // point, and the anchor must be taken from there.
  EXPECT_EQ(text.anchor, (CadPoint{20, 30}));
  // 30 degrees in the file become 300 tenths. Middle centre, halign 1 and valign 2 in DXF, becomes
  // alignment 1 and justification 1.
  EXPECT_EQ(d.view.ShapeTextFormat(text).orientation, 300);
  EXPECT_EQ(d.view.ShapeTextFormat(text).alignment, 1);
  EXPECT_EQ(d.view.ShapeTextFormat(text).justification, 1);
  EXPECT_EQ(water[3]->GetType(), kTypePolygon);
  EXPECT_EQ(d.view.ShapeStyle(*water[3]).BrushStyle(), 1);
  const auto &insert = static_cast<const CGroupShape &>(*water[4]);
  ASSERT_EQ(insert.GetType(), kTypeGroup);
  EXPECT_EQ(insert.Name(), "OUTER");
  // OUTER holds INNER's copy and a circle; the attribute text joins them.
  ASSERT_EQ(insert.GetMemberCount(), 3);
  // The import keeps a nested INSERT as a group within the group, whereas the writer flattens
  // nested groups.
  const auto &innerCopy = static_cast<const CGroupShape &>(*insert.Members()[0]);
  ASSERT_EQ(innerCopy.GetMemberCount(), 1);
  // INNER's line (0,0)-(1,0) sits at (3,1) in OUTER, whose base (1,1) lands
  // on (10,10) turned by 90 degrees: (10,12)-(10,13).
  const CadPoint a = innerCopy.Members()[0]->GetPoint(0, &d.view);
  const CadPoint b = innerCopy.Members()[0]->GetPoint(1, &d.view);
  // Traced for the start: (3,1) less the base (1,1) is (2,0), turned by 90 degrees (0,2), moved by
  // (10,10) gives (10,12). The turn leaves rounding errors, hence a tolerance instead of equality.
  EXPECT_NEAR(a.x, 10, 1e-9);
  EXPECT_NEAR(a.y, 12, 1e-9);
  EXPECT_NEAR(b.x, 10, 1e-9);
  EXPECT_NEAR(b.y, 13, 1e-9);
  const auto &circle = static_cast<const CEllipseShape &>(*insert.Members()[1]);
  // The circle's centre is the block's base point, so the rotation does not move it and it lands
  // on the insertion point itself.
  EXPECT_NEAR(circle.centre.x, 10, 1e-9);
  EXPECT_NEAR(circle.centre.y, 10, 1e-9);
  EXPECT_EQ(static_cast<const CTextShape &>(*insert.Members()[2]).text, "12.5");

  const auto &locked = layers["LOCKED"]->Shapes();
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0]->GetType(), kTypeCircle);
  // The circle's own line type DOT must arrive as pen style 2 on the shape.
  EXPECT_EQ(d.view.ShapeStyle(*locked[0]).PenStyle(), 2);

  const auto &hidden = layers["HIDDENLAYER"]->Shapes();
  ASSERT_EQ(hidden.size(), 1u);
  // Same arc as the extruded one below but without an extrusion, so its centre must stay as
  // written.
  EXPECT_EQ(static_cast<const CArcShape &>(*hidden[0]).centre, (CadPoint{5, 1}));

  const auto &zero = layers["0"]->Shapes();
  ASSERT_EQ(zero.size(), 4u); // extruded arc, closed polyline, polyline, trace
  const auto &below = static_cast<const CArcShape &>(*zero[0]);
  // An extrusion of (0, 0, -1) means the drawing plane is seen from below: its x axis points the
  // other way, and the centre (5,1) lies at (-5,1) in the world.
  EXPECT_EQ(below.centre, (CadPoint{-5, 1}));
  const auto &closed = static_cast<const CPolyShape &>(*zero[1]);
  EXPECT_EQ(closed.GetType(), kTypePolygon);
  // The bulge of 0.5 on the first edge leaves no trace: the edge is straight, no vertices are
  // added for the curve, and the first vertex is not repeated to close the outline.
  EXPECT_EQ(closed.Vertices(), (VertexList{{0, 0}, {4, 0}, {4, 3}}));
  EXPECT_EQ(zero[2]->GetType(), kTypePolyline);
  EXPECT_EQ(zero[3]->GetType(), kTypePolygon);
  // The entity's colour 6 must reach the fill too, not just the outline.
  EXPECT_EQ(d.view.palette.GetColor(d.view.ShapeStyle(*zero[3]).BrushColor()), Rgb(255, 0, 255));
  EXPECT_EQ(report.entitiesWithoutShape, 2u); // the 3-D polyline and the ATTDEF
}

constexpr const char *kWriteR2000Script = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2000")
doc.layers.add("NEW", color=4)
msp = doc.modelspace()
msp.add_line((1, 2), (3, 4), dxfattribs={"layer": "NEW"})
msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)])
msp.add_mtext("mtext")
msp.add_text("plain", dxfattribs={"insert": (5, 5), "height": 1})
msp.add_ellipse((0, 0), (2, 0), 0.5)
doc.saveas(sys.argv[1])
)PY";

// A newer file holds entities R12 does not have. They must be counted and passed over without
// stopping the import or disturbing the LINE and TEXT among them.
TEST(DxfEzdxf, ReadsTheR12EntitiesOfANewerFile) {
  if (!HaveEzdxf()) HS_SKIP_MISSING("python3-ezdxf is not installed");
  const std::string path = TempPath("written_by_ezdxf_r2000.dxf");
  ASSERT_TRUE(testsupport::runTool(testsupport::kDebianPython, {"-c", kWriteR2000Script, path}));
  TestDrawing d;
  DxfImportReport report;
  ASSERT_TRUE(LoadDxfFile(path, d.Target(), {}, &report));
  std::filesystem::remove(path);
  EXPECT_EQ(report.unknownEntities, 3u); // LWPOLYLINE, MTEXT, ELLIPSE
  CadLayer *layer = nullptr;
  for (std::int32_t i = 0; i < d.buf.LayerCount(); ++i)
    if (d.buf.GetLayer(i)->name == "NEW") layer = d.buf.GetLayer(i);
  // Stops the test if the layer was not found, since the pointer is used on the next lines.
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Count(), 1);
  EXPECT_EQ(layer->Shapes()[0]->GetPoint(1, &d.view), (CadPoint{3, 4}));
  EXPECT_EQ(d.view.palette.GetColor(d.view.LayerStyle(layer).PenColor()), Rgb(0, 255, 255));
  // The line on NEW and the plain text; the three unknown entities are not counted as shapes.
  EXPECT_EQ(report.shapes, 2u);
}

} // namespace
} // namespace plotra
