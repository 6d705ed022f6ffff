// Every operation of the view that changes what is drawn repaints exactly
// what changed: a paint after the operation shows the same picture as a
// full repaint, on a drawing of overlapping shapes of every kind with a
// grid, a selection, connection points, glue, a group and a second layer.
#include "platform/gdi/colors.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "view_ops_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace plotra {
namespace {

namespace gdi = platform::gdi;
using testing::ChangesThePicture;
using testing::OpsView;
using testing::PaintView;
using testing::RepaintDifference;

// Checks the repainting of the view's operations with a table of changes and one test that walks
// through it. RichScene builds the drawing and keeps the numbers of its shapes, so that a table
// entry can name the shape it changes. For each entry the test builds two scenes: on the first the
// change must alter the picture, on the second the paint after the change must match a full
// repaint. The scenes are not shared, because many changes delete, move or hide what a later run
// would need.
struct RichScene : OpsView {
  // These hold shape numbers, except layer2, which holds a layer index. They stay -1 until the
  // constructor has drawn the shape in question.
  std::int32_t rect = -1, circle = -1, line = -1, poly = -1, text = -1, group = -1, member = -1,
               point = -1, arc = -1, connector = -1, upper = -1, layer2 = -1;
  RichScene() {
    CCadView &v = view;
    v.transform.gridOn = 1;
    v.transform.gridSpacingX = v.transform.gridSpacingY = 10;
    v.transform.gridColor = gdi::Rgb(0, 128, 255);
    // This has to come before the first shape is drawn: in this mode new shapes get their
    // connection points on creation, and the connector and the connection point entries rely on
    // them. The ShapeFlowCreateStickyPoints entry switches to mode 0 to get a rectangle without
    // them.
    v.SetFlowInitMode(1);
    rect = DrawRectangle(v, 20, 20, 90, 80, 1);
    SetShapeStyleField(v, rect, StyleField::BrushStyle, 3);
    SetShapeStyleField(v, rect, StyleField::BrushFg, gdi::Rgb(200, 0, 0));
    SetShapeStyleField(v, rect, StyleField::PenWidth, 3);
    circle = DrawCircle(v, 120, 70, 25, 1);
    SetShapeStyleField(v, circle, StyleField::BrushStyle, 1);
    SetShapeStyleField(v, circle, StyleField::BrushFg, gdi::Rgb(0, 128, 128));
    line = DrawLine(v, 10, 140, 100, 75, 1);
    SetShapeLineHeadEndType(v, line, 2);
    const CadPoint corners[] = {{30, 100}, {70, 130}, {95, 95}, {60, 85}};
    poly = CreateApiShape(v, kTypePolygon, 1, corners);
    // The text has two lines, and g and j reach below the baseline, so its repaint area has to
    // cover more than a single row of capitals.
    text = TextAdd(v, 1, "Wg\r\nfj", 40, 60, 0);
    member = DrawRectangle(v, 140, 110, 160, 130, 1);
    const std::int32_t second = DrawEllipse(v, 175, 120, 10, 8, 1);
    // The group starts empty and takes in shapes that are already drawn. The rectangle is kept in
    // a field because entries remove it from the group again; the ellipse stays a local.
    group = ShapeAdd(v, kTypeGroup, 1);
    GroupAddShape(v, group, member);
    GroupAddShape(v, group, second);
    point = DrawPoint(v, 60, 120, 1);
    arc = DrawArc(v, 150, 40, 20, 15, 0, 3, 1);
    // The connector ties the rectangle to the circle, so it must follow both. The entries that
    // delete or translate a glued shape act on these two, and their repaint has to cover the
    // connector as well as the shape itself.
    connector = FlowConnectShapes(v, rect, 2 | 8, circle, 2 | 8, kTypeLine, 1);
    layer2 = LayerOpen(v, "Top");
    // This filled rectangle on the second layer covers the polygon's corner at (95, 95) and the
    // circle's edge at (120, 95), so a repaint of those shapes on layer 1 has to draw it over them
    // again.
    upper = DrawRectangle(v, 80, 90, 130, 120, layer2);
    SetShapeStyleField(v, upper, StyleField::BrushStyle, 1);
    SetShapeStyleField(v, upper, StyleField::BrushFg, gdi::Rgb(255, 220, 0));
    // Fixes the current layer, so that every entry starts from the same one whatever opening the
    // second layer left behind.
    v.drawing.SetCurrentLayer(1);
    ShapeSelect(v, circle, false);
    // With true the polygon joins the circle in the selection instead of replacing it. Both must
    // be selected: ShapeDeselect and the entry that hides a selected shape use the circle.
    ShapeSelect(v, poly, true);
  }
};

// One row of the table. The functions take the scene as an argument because the table is built
// before any scene exists, so shape numbers can be read only when the row runs.
struct Case {
  const char *name;
  std::function<void(RichScene &)> change;
  // Run on the scene before the picture the change is compared with.
  std::function<void(RichScene &)> prepare = nullptr;
};

// A picture file of one colour in a folder of its own.
std::string WritePicture(const QTemporaryDir &dir, int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.filePath("picture.bmp");
  // A fatal gtest check returns without a value and would not compile in a function that returns a
  // string, so a failed save is reported and the path is still returned.
  EXPECT_TRUE(image.save(path, "BMP"));
  return path.toStdString();
}

// A new row must alter visible pixels of RichScene, or the first check of the test fails. Its
// change may draw extra shapes first; they then count as part of what has to be repainted.
const Case kCases[] = {
    // ---- creation ----
    {"DrawLine", [](RichScene &s) { DrawLine(s.view, 5, 5, 150, 120, 1); }},
    {"DrawCircle", [](RichScene &s) { DrawCircle(s.view, 60, 60, 30, 1); }},
    {"DrawArc", [](RichScene &s) { DrawArc(s.view, 60, 60, 30, 20, 0.5, 4, 1); }},
    {"DrawThreePointArc",
     [](RichScene &s) { DrawThreePointArc(s.view, 10, 10, 50, 60, 100, 20, 1); }},
    {"TextAdd", [](RichScene &s) { TextAdd(s.view, 1, "Hello", 20, 140, 0); }},
    // ---- single shapes ----
    {"ShapeDelete of a group", [](RichScene &s) { ShapeDelete(s.view, s.group); }},
    {"ShapeDelete of a glued shape", [](RichScene &s) { ShapeDelete(s.view, s.rect); }},
    {"ShapeSelectDelete", [](RichScene &s) { ShapeSelectDelete(s.view); }},
    {"ShapeConvert", [](RichScene &s) { ShapeConvert(s.view, s.circle, kTypePolygon, 1, 6); }},
    {"SetShapeText", [](RichScene &s) { SetShapeText(s.view, s.text, "A much longer text"); }},
    {"ShapeTransform",
     [](RichScene &s) {
       ShapeTransform(s.view, s.rect, 1 | 2 | 4, 50, 50, 0.4, 1.2, 0.8, 10, -5, 0, 0, 0);
     }},
    {"ShapeRotate", [](RichScene &s) { ShapeRotate(s.view, s.poly, 30, 60, 100); }},
    {"ShapeReflect", [](RichScene &s) { ShapeReflect(s.view, s.arc, 1, 120, 40); }},
    {"ShapeTranslate of a glued shape", [](RichScene &s) { ShapeTranslate(s.view, s.circle, 15, -20); }},
    {"ShapeShear", [](RichScene &s) { ShapeShear(s.view, s.poly, 0, 0.3); }},
    {"ShapeScale", [](RichScene &s) { ShapeScale(s.view, s.group, 160, 120, 1.5, 0); }},
    {"ShapeSelectMoveDelta", [](RichScene &s) { ShapeSelectMoveDelta(s.view, -12, 8); }},
    {"ShapeAlignHorizontal",
     [](RichScene &s) { ShapeAlignHorizontal(s.view, s.circle, s.point); }},
    {"ShapePointSet", [](RichScene &s) { ShapePointSet(s.view, s.line, 0, 100, 145); }},
    {"ShapePointInsert", [](RichScene &s) { ShapePointInsert(s.view, s.poly, 1, 10, 145); }},
    {"ShapePointDelete", [](RichScene &s) { ShapePointDelete(s.view, s.poly, 2); }},
    {"ShapePointSnapToGrid", [](RichScene &s) { ShapePointSnapToGrid(s.view, s.poly, 2); }},
    {"ShapeToFront", [](RichScene &s) { ShapeToFront(s.view, s.rect); }},
    {"ShapeToBack", [](RichScene &s) { ShapeToBack(s.view, s.text); }},
    {"ShapeZOrderJump", [](RichScene &s) { ShapeZOrderJump(s.view, s.text, -4); }},
    {"SetShapeZOrder", [](RichScene &s) { SetShapeZOrder(s.view, s.text, 0); }},
    // ---- layers ----
    {"LayerClose", [](RichScene &s) { LayerClose(s.view, s.layer2); }},
    {"LayerCopy onto a layer", [](RichScene &s) { LayerCopy(s.view, s.layer2, 1); }},
    {"LayerCopy into a new layer", [](RichScene &s) { LayerCopy(s.view, 1, 7); }},
    {"SetLayerAction hides", [](RichScene &s) { SetLayerAction(s.view, 1, 14); }},
    {"LayerTransform", [](RichScene &s) { LayerTranslate(s.view, 1, 7, 9); }},
    {"LayerRotate", [](RichScene &s) { LayerRotate(s.view, s.layer2, 0.3, 100, 100); }},
    {"ShapeToLayer moves onto a hidden layer",
     [](RichScene &s) {
       // Hiding the layer is part of the change, so the repaint has to clear two places: that of
       // the upper rectangle, which was on this layer, and that of the rectangle moved onto it.
       SetLayerAction(s.view, s.layer2, 14);
       ShapeToLayer(s.view, s.rect, s.layer2, false);
     }},
    {"ShapeToLayer copies", [](RichScene &s) { ShapeToLayer(s.view, s.circle, s.layer2, true); }},
    {"ClearAll", [](RichScene &s) { ClearAll(s.view); }},
    // ---- selection and groups ----
    {"ShapeSelect", [](RichScene &s) { ShapeSelect(s.view, s.arc, false); }},
    {"ShapeDeselect", [](RichScene &s) { ShapeDeselect(s.view, s.circle); }},
    {"ShapeSelectRect", [](RichScene &s) { ShapeSelectRect(s.view, 135, 140, 200, 100); }},
    {"LayerSelectShapes", [](RichScene &s) { LayerSelectShapes(s.view, s.layer2, false); }},
    {"CadSelectShapes", [](RichScene &s) { CadSelectShapes(s.view); }},
    {"CadDeselectShapes", [](RichScene &s) { CadDeselectShapes(s.view); }},
    {"DuplicateSelection",
     [](RichScene &s) {
       // Both calls form one change, so the single paint that follows has to cover what each of
       // them left to redraw.
       DuplicateSelection(s.view);
       ShapeSelectMoveDelta(s.view, 6, 6);
     }},
    // A selected group shows what it holds by its handles and the style of
    // the selection.
    {"GroupAddShape",
     [](RichScene &s) {
       // The scene selects the circle and the polygon, not the group, so the group must be
       // selected here before its contents change.
       ShapeSelect(s.view, s.group, false);
       GroupAddShape(s.view, s.group, s.arc);
     }},
    {"GroupAddSelection", [](RichScene &s) { GroupAddSelection(s.view, s.group); }},
    {"GroupRemoveShape",
     [](RichScene &s) {
       ShapeSelect(s.view, s.group, false);
       GroupRemoveShape(s.view, s.group, s.member);
     }},
    {"GroupRemoveAll",
     [](RichScene &s) {
       ShapeSelect(s.view, s.group, false);
       GroupRemoveAll(s.view, s.group);
       // Moves the former member by itself, from x = 140..160 to 110..130, so the comparison also
       // covers a shape drawn and moved after it has left its group.
       ShapeTranslate(s.view, s.member, -30, 0);
     }},
    {"SetGroupAction hides", [](RichScene &s) { SetGroupAction(s.view, s.group, 14); }},
    {"SetCadAction hides", [](RichScene &s) { SetCadAction(s.view, 14); }},
    {"SetShapeAction hides a selected shape",
     [](RichScene &s) { SetShapeAction(s.view, s.circle, 14); }},
    // ---- styles and fonts ----
    {"SetShapeStyleField pen width",
     [](RichScene &s) { SetShapeStyleField(s.view, s.line, StyleField::PenWidth, 9); }},
    {"SetShapeStyleField brush",
     [](RichScene &s) { SetShapeStyleField(s.view, s.rect, StyleField::BrushStyle, 1); }},
    {"ShapeColorReset", [](RichScene &s) { ShapeColorReset(s.view, s.rect); }},
    {"SetLayerStyleField", [](RichScene &s) {
       SetLayerStyleField(s.view, 1, StyleField::PenFg, gdi::Rgb(0, 0, 255));
     }},
    {"LayerColorReset", [](RichScene &s) { LayerColorReset(s.view, 1); },
     [](RichScene &s) { SetLayerStyleField(s.view, 1, StyleField::PenWidth, 7); }},
    {"SetCadStyleField", [](RichScene &s) {
       SetCadStyleField(s.view, StyleField::PenWidth, 5);
     }},
    {"SetShapeLineHeadStartType",
     [](RichScene &s) { SetShapeLineHeadStartType(s.view, s.line, 3); }},
    {"SetFontSize", [](RichScene &s) { SetFontSize(s.view, 0, 30); }},
    {"SetFontBold", [](RichScene &s) { SetFontBold(s.view, 0, true); }},
    {"SetCadFontFormat", [](RichScene &s) {
       // This entry and the next two set a text format at three scopes: the whole drawing, layer 1
       // and the text shape alone. The scene's text has to be repainted each time.
       SetCadFontFormat(s.view, TextFormatField::Orientation, 900);
     }},
    {"SetLayerFontFormat", [](RichScene &s) {
       SetLayerFontFormat(s.view, 1, TextFormatField::Justify, 2);
     }},
    {"SetShapeFontFormat", [](RichScene &s) {
       SetShapeFontFormat(s.view, s.text, TextFormatField::Orientation, -450);
     }},
    {"SetShapeFontHandle", [](RichScene &s) {
       // SetFontSize and SetFontBold above alter font 0 itself; here a second font is opened and
       // its handle given to one shape.
       SetShapeFontHandle(s.view, s.text, FontOpen(s.view, "Liberation Serif,25,B"));
     }},
    // ---- world window and pictures ----
    {"WorldZoom", [](RichScene &s) {
       WorldZoom(s.view, 1, 0.5, 100, 70);
       // The redraw is requested by the caller here, unlike in the ZoomExtents and WorldPan
       // entries, so it has to stay inside the change for the following paint to show the new
       // world window.
       s.view.RequestRedraw();
     }},
    {"ZoomExtents", [](RichScene &s) { ZoomExtents(s.view); }},
    {"WorldPan", [](RichScene &s) { WorldPan(s.view, 20, -10); }},
    {"BackPicSet", [](RichScene &s) {
       // The folder and the picture in it are removed when this function returns, before the paint
       // that is compared. BackPicSet therefore has to read the file during the call, not when the
       // view is painted.
       QTemporaryDir dir;
       BackPicSet(s.view, WritePicture(dir, 60, 40, qRgb(0, 200, 0)), 2, 30, 120);
     }},
    // ---- connection points ----
    {"ShapeFlowClearStickyPoints",
     [](RichScene &s) { ShapeFlowClearStickyPoints(s.view, s.rect); }},
    {"ShapeFlowCreateStickyPoints", [](RichScene &s) {
       s.view.SetFlowInitMode(0);
       const std::int32_t bare = DrawRectangle(s.view, 100, 20, 180, 60, 1);
       ShapeFlowCreateStickyPoints(s.view, bare);
     }},
    {"ShapeFlowStickyPointDelete",
     [](RichScene &s) { ShapeFlowStickyPointDelete(s.view, s.circle, 2); }},
    {"ShapeFlowStickyPointGlue moves the glued shape", [](RichScene &s) {
       ShapeFlowStickyPointGlue(s.view, s.rect, 4, s.text, 0);
     }},
    {"FlowConnectStickyPoints",
     [](RichScene &s) { FlowConnectStickyPoints(s.view, s.rect, 0, s.point, 0, 10, 1); }},
    // ---- line tools ----
    {"LineJoin", [](RichScene &s) {
       // The slopes differ, and the endless lines meet near (114.5, 64.5). That pulls the end
       // (100, 75) of the scene's line and the end (150, 100) of this one towards each other.
       const std::int32_t other = DrawLine(s.view, 150, 100, 190, 140, 1);
       LineJoin(s.view, s.line, other);
     }},
    {"LineFillet", [](RichScene &s) {
       // A fillet needs a real crossing. These segments cross near (94.4, 79.1), so the cut
       // removes the short stub up to (100, 75) and the arm towards (160, 140), and both must
       // vanish from the picture.
       const std::int32_t other = DrawLine(s.view, 20, 10, 160, 140, 1);
       LineFillet(s.view, s.line, other, 1);
     }},
    {"LineSnap", [](RichScene &s) {
       // The start (103, 78) is about 4.2 from the end (100, 75) of the scene's line, well within
       // the reach of 8, so there is a line to snap to.
       const std::int32_t other = DrawLine(s.view, 103, 78, 150, 95, 1);
       LineSnap(s.view, other, 8);
     }},
};

TEST(ViewOperations, RepaintExactlyWhatTheyChange) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    {
      RichScene s;
      // The preparation runs outside the compared change, so its own effect is not counted.
      // LayerColorReset uses it to set a pen width of 7, which gives the reset something to undo.
      if (c.prepare) c.prepare(s);
      EXPECT_TRUE(ChangesThePicture(s.view, [&] { c.change(s); }))
          << "the case shows no change, so its repaint proves nothing";
    }
    // The first scene has already been changed; running a deletion on it again would find nothing
    // left to delete.
    RichScene s;
    if (c.prepare) c.prepare(s);
    EXPECT_EQ(RepaintDifference(s.view, [&] { c.change(s); }), 0)
        << "the repaint after the operation differs from a full repaint";
  }
}

} // namespace
} // namespace plotra
