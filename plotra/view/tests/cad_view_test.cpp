// The drawing view: defaults, inherited attributes, redraw requests, the
// change bracket, deletion and the cancelling of a tool action.
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_rect.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"
#include "plotra/view/cad_view.h"
#include "view_test_support.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::RecordingSink;
using testing::RecordingWindow;
using testing::ShowWorld;

// The second corner is x + w, y + h, so the defaults give a 10 by 10 box. Callers get a raw
// pointer, hand it to AddShape and never delete it themselves.
CRectShape *NewRect(double x, double y, double w = 10, double h = 10) {
  auto *r = new CRectShape(CadPoint{x, y});
  r->p1 = CadPoint{x + w, y + h};
  return r;
}

// A view of 200 x 100 pixels, attached to a recording window and control.
struct AttachedView {
  CCadView view;
  RecordingWindow window;
  RecordingSink sink;
  AttachedView() {
    ShowWorld(view, 200, 100);
    view.window = &window;
    view.control = &sink;
  }
  // Adding and indexing are separate steps: AddShape numbers the shape, counting from 1 in order
  // of adding, and IndexShape makes it findable by area. Tests that compare reported numbers rely
  // on the order of these calls.
  CObjShape *Add(CObjShape *s) {
    view.drawing.AddShape(s);
    view.drawing.IndexShape(s, view);
    return s;
  }
};

TEST(CadView, StartsWithTheDrawingWideDefaults) {
  CCadView view;
  PackedStyle style;
  style.Set(0, 22, 0, 1, 0, 0, 22, 0, 0);
  EXPECT_EQ(view.defaultStyle.word0, style.word0);
  EXPECT_EQ(view.defaultStyle.word1, style.word1);
  EXPECT_EQ(view.drawing.LayerCount(), 2);
  EXPECT_EQ(view.drawing.CurrentLayer()->name, "Layer 1");
  EXPECT_EQ(view.buffer, &view.drawing);
  EXPECT_EQ(view.printDocumentName, "Plotra_CAD_Drawing");
  EXPECT_EQ(view.caretSize, 6);
  EXPECT_EQ(view.redrawPending, 1);
  EXPECT_EQ(view.rebuildBitmap, 1);
  EXPECT_EQ(view.cadAction, 15);
  EXPECT_EQ(view.lineHeadStartHeight, 15);
  EXPECT_EQ(view.lineHeadEndWidth, 8);
  EXPECT_EQ(view.penScaling.screenPpiX, 96);
}

TEST(CadView, FlowInitModeTakesOnlyZeroAndOne) {
  CCadView view;
  const struct {
    int set;
    // The rows share one view and depend on their order. A value other than 0 or 1 leaves the mode
    // alone, so 2 and -1 still read the 1 set by the first row, and 7 reads the 0 set just before
    // it.
    int expected;
  } cases[] = {{1, 1}, {2, 1}, {-1, 1}, {0, 0}, {7, 0}};
  for (const auto &c : cases) {
    view.SetFlowInitMode(c.set);
    EXPECT_EQ(view.FlowInitMode(), c.expected) << c.set;
  }
}

TEST(CadView, WorldRectIsRoundedToTheCoordinatePrecision) {
  CCadView view;
  // A square world would widen one axis to fit the 100 by 100 device, since this window is about
  // 20.4 wide and 14.1 high, and the corners would no longer be the ones passed in.
  view.transform.worldSquare = 0;
  view.transform.SetDeviceRect(100, 100);
  view.transform.SetWorldWindow(0.123456, 10.98765, 20.5, -3.14159, 0);
  // Set after the window, so it can only act when the rectangle is read: 10.98765 comes back as
  // 10.99 and -3.14159 as -3.14.
  view.transform.worldCoordPrecision = 2;
  const CadRect r = view.GetWorldRect();
  EXPECT_DOUBLE_EQ(r.left, 0.12);
  EXPECT_DOUBLE_EQ(r.top, 10.99);
  EXPECT_DOUBLE_EQ(r.right, 20.5);
  EXPECT_DOUBLE_EQ(r.bottom, -3.14);
}

// Inner group in an outer group in a layer; a rectangle in the inner group.
struct NestedGroups : AttachedView {
  CGroupShape *outer = new CGroupShape;
  CGroupShape *inner = new CGroupShape;
  CObjShape *rect = NewRect(0, 0);
  // All three shapes start in the current layer and then move inwards. Neither group gets a style
  // or line head here, so each test sets just the level it wants to see.
  NestedGroups() {
    view.drawing.AddShape(outer);
    view.drawing.AddShape(inner);
    view.drawing.AddShape(rect);
    view.drawing.MoveShapeIntoGroup(inner, rect);
    view.drawing.MoveShapeIntoGroup(outer, inner);
  }
};

TEST(CadView, ShapeStyleComesFromTheNearestGroupThenTheLayerThenTheDrawing) {
  NestedGroups d;
  PackedStyle own;
  own.SetPenWidth(5);
  PackedStyle layerStyle;
  layerStyle.SetPenWidth(3);
  EXPECT_EQ(d.view.GetShapeStyle(*d.rect).PenWidth(), d.view.defaultStyle.PenWidth());
  d.view.drawing.CurrentLayer()->style = std::make_unique<PackedStyle>(layerStyle);
  EXPECT_EQ(d.view.GetShapeStyle(*d.rect).PenWidth(), 3);
  // The inner group still has no style, so the lookup climbs past it to outer, whose 5 beats the
  // layer's 3.
  d.outer->SetOwnStyle(PackedStyle(own));
  EXPECT_EQ(d.view.GetShapeStyle(*d.rect).PenWidth(), 5);
}

TEST(CadView, LineHeadTypeLooksOnlyAtTheDirectParentGroup) {
  NestedGroups d;
  d.outer->SetLineHeadStart(2);
  d.view.cadLineHeadStartType = 1;
  EXPECT_EQ(d.view.GetShapeLineHeadStartType(*d.rect), 1); // inner -1, outer not asked
  d.view.drawing.CurrentLayer()->lineHeadStart = 3;
  EXPECT_EQ(d.view.GetShapeLineHeadStartType(*d.inner), 2); // the outer is inner's parent
  // Zero is a real setting, unlike -1: rect takes 0 from its parent and does not fall through to
  // the layer's 3.
  d.inner->SetLineHeadStart(0);
  EXPECT_EQ(d.view.GetShapeLineHeadStartType(*d.rect), 0);
  EXPECT_EQ(d.view.GetShapeLineHeadEndType(*d.rect), 0); // the drawing's end type
}

TEST(CadView, FindableNeedsShowAndFindAlongTheWholeChain) {
  AttachedView d;
  CObjShape *s = d.Add(NewRect(0, 0));
  CadLayer *layer = d.view.drawing.CurrentLayer();
  // A 13 lacks the bit worth 2, which leaves the shape shown but not findable. A 14 lacks the bit
  // worth 1, which hides it and so also stops finding. A 3 has just these two bits, and that is
  // enough for both.
  const struct {
    std::uint8_t shape, layer, cad;
    bool findable;
    bool shown;
  } cases[] = {
      {15, 15, 15, true, true},   {15, 13, 15, false, true}, // the layer has no find
      {15, 15, 14, false, false}, {13, 15, 15, false, true}, {3, 3, 3, true, true},
  };
  for (const auto &c : cases) {
    s->SetAction(c.shape);
    layer->action = c.layer;
    d.view.cadAction = c.cad;
    EXPECT_EQ(d.view.IsShapeFindable(*s), c.findable) << int(c.shape) << int(c.layer);
    EXPECT_EQ((d.view.GetShapeAction(*s) & kActionShow) != 0, c.shown);
  }
}

TEST(CadView, WithoutWindowOrControlNothingIsRequestedOrFired) {
  CCadView view;
  ShowWorld(view, 200, 100);
  CObjShape *s = view.drawing.AddShape(NewRect(0, 0));
  view.drawing.Select(s);
  view.rebuildBitmap = 0;
  view.redrawPending = 0;
  for (int mode : {0, 2, 3, 4})
    view.RefreshView(mode);
  EXPECT_EQ(view.rebuildBitmap, 0);
  EXPECT_EQ(view.redrawPending, 0);
  // With a window attached, mode 4 deletes the selection. The shape is still selected here, so
  // without a window the call stops before it deletes.
  EXPECT_EQ(view.drawing.Selection().size(), 1u);
  EXPECT_TRUE(view.DeleteShape(s, true)); // no control: nothing to report to
  EXPECT_EQ(view.drawing.FindShape(1), nullptr);
}

TEST(CadView, RefreshViewModes) {
  AttachedView d;
  CObjShape *a = d.Add(NewRect(10, 10));
  CObjShape *b = d.Add(NewRect(100, 50));
  d.view.rebuildBitmap = d.view.redrawPending = 0;

  d.view.RefreshView(3);
  d.view.RefreshView(1);
  EXPECT_TRUE(d.window.invalidated.empty());
  EXPECT_EQ(d.view.redrawPending, 0);

  d.view.drawing.Select(b);
  d.view.RefreshView(2); // only the selected shape's area
  ASSERT_EQ(d.window.invalidated.size(), 1u);
  ASSERT_TRUE(d.window.invalidated[0].has_value());
  // One world unit is one pixel here, so the limit of 75 also rules out the area of a, which
  // begins near 10.
  EXPECT_GT(d.window.invalidated[0]->left, 75); // b at 100, less the margins
  EXPECT_EQ(d.view.rebuildBitmap, 0);
  EXPECT_EQ(d.view.redrawPending, 1);

  d.window.invalidated.clear();
  d.view.RefreshView(0);
  ASSERT_EQ(d.window.invalidated.size(), 1u);
  EXPECT_FALSE(d.window.invalidated[0].has_value()); // the whole window
  EXPECT_EQ(d.view.rebuildBitmap, 1);
  (void)a;
}

TEST(CadView, RefreshViewFourDeletesTheSelectionInItsOrder) {
  AttachedView d;
  d.view.RefreshView(4); // empty selection: the window is invalidated only
  ASSERT_EQ(d.window.invalidated.size(), 1u);
  EXPECT_FALSE(d.window.invalidated[0].has_value());
  EXPECT_TRUE(d.sink.deleted.empty());

  CObjShape *s1 = d.Add(NewRect(0, 0));
  CObjShape *s2 = d.Add(NewRect(20, 0));
  CObjShape *s3 = d.Add(NewRect(40, 0));
  CObjShape *kept = d.Add(NewRect(60, 0));
  // Numbers follow the order of adding, so this selection order makes the expected report 3, 1, 2;
  // deleting in layer order would give 1, 2, 3.
  d.view.drawing.Select(s3);
  d.view.drawing.Select(s1);
  d.view.drawing.Select(s2);
  d.view.rebuildBitmap = 0;
  d.view.RefreshView(4);
  EXPECT_EQ(d.sink.deleted, (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_TRUE(d.view.drawing.Selection().empty());
  EXPECT_EQ(d.view.drawing.CurrentLayer()->Shapes(), (ShapeList{kept}));
  EXPECT_EQ(kept->GetLayerPosition(), 0); // positions renumbered
  EXPECT_EQ(d.view.drawing.Index().Size(), 1u);
  EXPECT_EQ(d.view.rebuildBitmap, 0); // the bitmap stays, the deleted areas are pending
  EXPECT_EQ(d.view.redrawPending, 1);
}

TEST(CadView, DeletingAGroupReportsItsMembersLastFirstThenTheGroup) {
  AttachedView d;
  auto *group = new CGroupShape;
  d.view.drawing.AddShape(group); // 1
  for (int i = 0; i < 3; ++i) {
    CObjShape *m = d.view.drawing.AddShape(NewRect(10.0 * i, 0)); // 2, 3, 4
    d.view.drawing.MoveShapeIntoGroup(group, m);
  }
  // These shapes were added without IndexShape. The same call leaves its shape indexed in the
  // bracket test below, so the empty index at the end is the work of the deletion.
  d.view.ShapeGeometryChanged(*group, true, true, 0);
  EXPECT_TRUE(d.view.DeleteShape(group, true));
  EXPECT_EQ(d.sink.deleted, (std::vector<std::int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(d.view.drawing.RegisteredCount(), 0u);
  EXPECT_EQ(d.view.drawing.Index().Size(), 0u);
}

TEST(CadView, EndToolActionOnlyActsWhileAShapeIsBeingDrawn) {
  AttachedView d;
  CObjShape *s = d.Add(NewRect(0, 0));
  d.view.drawing.Select(s);
  d.view.EndToolAction();
  EXPECT_EQ(d.view.drawing.Selection().size(), 1u);
  EXPECT_EQ(d.view.actionCancelled, 0);
  EXPECT_EQ(d.window.releases, 0);

  // The numbered shape that was being drawn is deleted and reported.
  d.view.drawingInProgress = 1;
  d.view.toolAction = 1;
  d.view.Settings().snapMarkerShown = 1;
  // The shape being drawn is not passed in; the call takes it from the selection, where s still is
  // from the idle part above.
  d.view.EndToolAction();
  EXPECT_EQ(d.view.actionCancelled, 1);
  EXPECT_EQ(d.view.toolAction, 0);
  EXPECT_EQ(d.view.drawingInProgress, 0);
  EXPECT_EQ(d.view.Settings().snapMarkerShown, 0);
  EXPECT_EQ(d.view.shapeSelectPoint, -1);
  EXPECT_EQ(d.window.releases, 1);
  EXPECT_EQ(d.sink.deleted, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(d.view.drawing.FindShape(1), nullptr);

  // A shape without a number is the tool's: it only leaves the selection.
  CRectShape unnumbered(CadPoint{5, 5});
  // This shape is a local that was never passed to AddShape, so it has no number. Deleting it
  // would free stack memory; the call may only drop it from the selection.
  d.view.drawing.Select(&unnumbered);
  d.view.drawingInProgress = 1;
  d.view.EndToolAction();
  EXPECT_TRUE(d.view.drawing.Selection().empty());
  EXPECT_EQ(d.sink.deleted.size(), 1u);
}

TEST(CadView, TheBracketRecordsTheOldAreaAndPaintsItWithTheNewOne) {
  AttachedView d;
  // Without line-head reach the extent is the box itself.
  d.view.lineHeadStartHeight = d.view.lineHeadStartWidth = 0;
  d.view.lineHeadEndHeight = d.view.lineHeadEndWidth = 0;
  CObjShape *s = d.Add(NewRect(10, 10));
  d.view.redrawPending = 0;
  // This has to come before MoveBy, because afterwards the shape no longer holds its old extent.
  // The old area goes into pendingRect, and the shape stays out of the index until
  // ShapeGeometryChanged puts it back.
  d.view.ShapeBeforeChange(*s);
  EXPECT_EQ(d.view.redrawPending, 0); // only remembered
  EXPECT_FALSE(s->IsIndexed());
  ASSERT_EQ(d.window.invalidated.size(), 1u);
  EXPECT_FALSE(d.window.invalidated[0].has_value());
  const DeviceRect old = d.view.pendingRect;
  // Device of the old extent (10..20, y 10..20 -> rows 79..89) plus 4.
  EXPECT_EQ(old.left, 6);
  EXPECT_EQ(old.right, 24);
  // World y runs upward while rows run down from 0 to 99, so y 20 is row 99 - 20 = 79, and 79 - 4
  // = 75.
  EXPECT_EQ(old.top, 75);
  EXPECT_EQ(old.bottom, 93);

  s->MoveBy(CadPoint{100, 0});
  d.view.ShapeGeometryChanged(*s, true, true, 0);
  EXPECT_EQ(d.view.redrawPending, 1);
  EXPECT_TRUE(s->IsIndexed());
  EXPECT_EQ(d.view.pendingRect.left, 6);
  // The move puts the box at 110..120, so the right edge is 120 + 4 = 124, while the left edge of
  // 6 remains from the old area: the two are joined.
  EXPECT_EQ(d.view.pendingRect.right, 124);
  EXPECT_EQ(d.view.drawing.Index().Find(CadRect{105, 5, 125, 25}).size(), 1u);
}

// Pictures: two shapes showing one registered picture share it; deleting one
// keeps the entry, deleting the last drops it.
TEST(CadView, DeletedPictureShapesGiveUpTheirPictureOnlyWhenItIsUnused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  const DibPtr dib = BitmapToDib(image, 24, BI_RGB);
  const std::string path = QDir(dir.path()).filePath("chart.bmp").toStdString();
  {
    // The inner scope closes the stream, so the file is complete before LoadFile reads it.
    std::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(WriteDibToBmpFile(dib.get(), out));
  }
  AttachedView d;
  PictureList::Entry entry;
  ASSERT_TRUE(d.view.drawing.pictures.LoadFile(path, false, &entry));
  CPictShape *shapes[2];
  for (CPictShape *&p : shapes) {
    p = new CPictShape(CadPoint{0, 0});
    p->p1 = CadPoint{10, 10};
    p->SetPicture(kPictureStretch, entry.name, dib, nullptr);
    d.Add(p);
  }
  // One reference is the local dib and one belongs to each shape. The list loaded its own picture
  // from the file and does not count here, so the deletions bring the count to 2 and then 1.
  EXPECT_EQ(dib.use_count(), 3);
  EXPECT_TRUE(d.view.DeleteShape(shapes[0], true));
  EXPECT_NE(d.view.drawing.pictures.Find("chart.bmp"), nullptr);
  EXPECT_EQ(dib.use_count(), 2);
  EXPECT_TRUE(d.view.DeleteShape(shapes[1], true));
  EXPECT_EQ(d.view.drawing.pictures.Find("chart.bmp"), nullptr);
  EXPECT_EQ(dib.use_count(), 1);
}

} // namespace
} // namespace plotra
