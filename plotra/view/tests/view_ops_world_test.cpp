// The world window, coordinate conversions, bounds, the background picture
// and the images of picture shapes.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_picture.h"
#include "view_ops_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace plotra {
namespace {

using testing::OpsView;

// The order left, top, right, bottom is the one in which the tables below list their numbers. With
// y upwards the top is the larger value, as in {0, 149, 199, 0}.
struct Window {
  double left, top, right, bottom;
};

Window WindowOf(const CCadView &v) {
  const ViewTransform &t = v.transform;
  return {t.windowLeft, t.windowTop, t.windowRight, t.windowBottom};
}

void ExpectWindow(const CCadView &v, const Window &w) {
  const Window is = WindowOf(v);
  EXPECT_NEAR(is.left, w.left, 1e-6);
  EXPECT_NEAR(is.top, w.top, 1e-6);
  EXPECT_NEAR(is.right, w.right, 1e-6);
  EXPECT_NEAR(is.bottom, w.bottom, 1e-6);
}

// Writing under a name already in the directory replaces the file, which a later test uses to
// change a picture on disk. The save is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::string WritePicture(const QTemporaryDir &dir, const char *name, int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.filePath(name);
  EXPECT_TRUE(image.save(path, "BMP"));
  return path.toStdString();
}

TEST(WorldOperations, ZoomHalvesTheWindowAboutItsCentreOrAPoint) {
  // The window 0..199 by 0..149 on 200 by 150 pixels.
  const struct {
    int mode;
    double x, y;
    bool ok;
    Window expected;
  } cases[] = {
      {0, 123, -4, true, {49.75, 111.75, 149.25, 37.25}},
      {1, 50, 50, true, {0.25, 87.25, 99.75, 12.75}},
      {2, 50, 50, false, {0, 149, 199, 0}},
  };
  for (const auto &c : cases) {
    OpsView o;
    EXPECT_EQ(WorldZoom(o.view, c.mode, 0.5, c.x, c.y), c.ok) << c.mode;
    ExpectWindow(o.view, c.expected);
  }
}

TEST(WorldOperations, ZoomExtentsCentresTheDrawingAtOneScale) {
  for (std::uint8_t square : {0, 1}) {
    CCadView view;
    view.transform.SetDeviceRect(101, 101);
    view.transform.SetWorldWindow(0, 100, 100, 0, 0);
    view.transform.SetWorldSquare(square != 0);
    // A level line has no height, so the drawing's extent offers no scale for y. Both axes must
    // still end up with one finite scale, with the window centred on the middle of the line, (5,
    // 0).
    DrawLine(view, 0, 0, 10, 0, 1);
    ZoomExtents(view);
    const ViewTransform &t = view.transform;
    SCOPED_TRACE(int(square));
    EXPECT_DOUBLE_EQ(t.scaleX, t.scaleY);
    EXPECT_NEAR(t.windowTop + t.windowBottom, 0, 1e-9); // centred on y = 0
    EXPECT_NEAR((t.windowLeft + t.windowRight) / 2, 5, 1e-9);
    // The equal scales come from the zoom itself. The square setting must come out as it went in,
    // also where it was off.
    EXPECT_EQ(t.worldSquare, square);
  }
  // Nothing without a layer but the buffer layer, or while nothing shows.
  OpsView o;
  DrawLine(o.view, 0, 0, 10, 0, 1);
  SetCadAction(o.view, 14);
  ZoomExtents(o.view);
  ExpectWindow(o.view, {0, 149, 199, 0});
}

TEST(WorldOperations, PanSquareAndConversions) {
  OpsView o;
  CCadView &v = o.view;
  WorldPan(v, 10, 0);
  ExpectWindow(v, {10, 149, 209, 0});
  // Pans back, so that the conversions start from the first window again. There a pixel is a unit
  // and device y runs downwards: row 20 is 149 - 20 = 129.
  WorldPan(v, -10, 0);
  EXPECT_DOUBLE_EQ(AbsToWorldX(v, 20), 20);
  EXPECT_DOUBLE_EQ(AbsToWorldY(v, 20), 129);
  EXPECT_EQ(WorldToAbsX(v, 20), 20);
  EXPECT_EQ(WorldToAbsY(v, 129), 20);
  // With no decimals the left edge at 0.3 reads as 0: positions converted from the screen are
  // rounded to the coordinate precision.
  v.transform.worldCoordPrecision = 0;
  v.transform.SetWorldWindow(0.3, 149.3, 199.3, 0.3, 0);
  EXPECT_DOUBLE_EQ(AbsToWorldX(v, 0), 0);
  SetWorldSquare(v, false);
  EXPECT_EQ(v.transform.worldSquare, 0);
}

TEST(WorldOperations, ReindexingFollowsTheAxisSigns) {
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t rect = DrawRectangle(v, 10, 10, 20, 20, 1);
  // Swapping top and bottom turns the direction of y while the shape is already indexed under the
  // old one. The index has to be rebuilt before searches by area can be relied on, and the
  // selection below checks that the rectangle is found again.
  v.transform.SetWorldWindow(0, 0, 199, 149, 0); // y grows downwards now
  ReindexAllShapes(v);
  EXPECT_EQ(v.drawing.Index().YSign(), 1);
  ShapeSelectRect(v, 5, 5, 25, 25);
  EXPECT_EQ(GetShapeSelectNumbers(v), std::vector<std::int32_t>{rect});
}

TEST(WorldOperations, BoundsOfShownShapesAboveTheBufferLayer) {
  OpsView o;
  CCadView &v = o.view;
  DrawRectangle(v, 10, 10, 30, 20, 1);
  const std::int32_t tall = DrawRectangle(v, 50, 5, 60, 40, 1);
  // This rectangle is larger than all the others, so its right edge of 190 would show at once if
  // the buffer layer were counted. The empty group must not add anything either, such as a point
  // at the origin.
  DrawRectangle(v, 0, 0, 190, 140, 0); // buffer layer
  ShapeAdd(v, kTypeGroup, 1);          // empty group
  const std::int32_t layer2 = LayerOpen(v, "B");
  DrawPoint(v, 100, 100, layer2);
  std::optional<CadRect> b = GetLayerBounds(v, 1);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->left, 10);
  EXPECT_DOUBLE_EQ(b->right, 60);
  EXPECT_DOUBLE_EQ(b->top, 40); // y upwards: the top is the larger y
  EXPECT_DOUBLE_EQ(b->bottom, 5);
  b = GetDrawingBounds(v);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->right, 100);
  EXPECT_DOUBLE_EQ(b->top, 100);
  // Hiding the tall rectangle leaves the first one, so the right edge goes from 60 back to 30.
  // Once the second layer is hidden as well, its point at x = 100 no longer counts and the whole
  // drawing ends at 30 too.
  SetShapeAction(v, tall, 14);
  EXPECT_DOUBLE_EQ(GetLayerBounds(v, 1)->right, 30);
  SetLayerAction(v, layer2, 14);
  EXPECT_FALSE(GetLayerBounds(v, layer2));
  EXPECT_DOUBLE_EQ(GetDrawingBounds(v)->right, 30);
  // A missing layer and one without shapes both give an empty result and not a rectangle of zeros,
  // which could be taken for real bounds.
  EXPECT_FALSE(GetLayerBounds(v, 9));
  EXPECT_FALSE(GetLayerBounds(v, LayerOpen(v, "empty")));
}

TEST(PictureOperations, BackgroundPictureAtItsPixelSizeOrToTheViewsCorner) {
  QTemporaryDir dir;
  const std::string file = WritePicture(dir, "chart.bmp", 100, 50, qRgb(0, 0, 200));
  OpsView o;
  CCadView &v = o.view;
  // 200 pixels show 99.5 units, that is 199 / 99.5 = 2 pixels per unit. In mode 2 the 100 by 50
  // picture therefore covers 50 by 25 units, and its y difference is -25 because the second corner
  // is the lower one.
  v.transform.SetWorldWindow(0, 74.5, 99.5, 0, 0); // two pixels per unit, y upwards
  EXPECT_FALSE(BackPicRemove(v));
  ASSERT_TRUE(BackPicSet(v, file, 2, 10, 60));
  const CPictShape *pic = v.drawing.backgroundPicture.get();
  EXPECT_DOUBLE_EQ(pic->p1.x - pic->p0.x, 50);
  EXPECT_DOUBLE_EQ(pic->p1.y - pic->p0.y, -25);
  EXPECT_EQ(GetBackPicWidth(v), 100);
  EXPECT_EQ(GetBackPicHeight(v), 50);
  // Mode 0 stretches the picture from the given point to the lower right corner of the view,
  // (99.5, 0). Setting the same file again must not add a second entry to the picture list.
  ASSERT_TRUE(BackPicSet(v, file, 0, 10, 60));
  EXPECT_DOUBLE_EQ(v.drawing.backgroundPicture->p1.x, 99.5);
  EXPECT_DOUBLE_EQ(v.drawing.backgroundPicture->p1.y, 0);
  EXPECT_EQ(v.drawing.pictures.Entries().size(), 1u);
  EXPECT_TRUE(BackPicRemove(v));
  EXPECT_TRUE(v.drawing.pictures.Entries().empty());
  EXPECT_EQ(GetBackPicWidth(v), -1);
  // A file that cannot be read makes the call fail, but a background object is there afterwards
  // without an image. Its width and height of -1 tell this state, so a non-null pointer does not
  // mean that there is a picture to show.
  EXPECT_FALSE(BackPicSet(v, dir.filePath("missing.bmp").toStdString(), 2, 0, 0));
  EXPECT_NE(v.drawing.backgroundPicture, nullptr);
  EXPECT_EQ(GetBackPicWidth(v), -1);
  EXPECT_EQ(GetBackPicHeight(v), -1);
}

TEST(PictureOperations, ImagesOfPictureShapes) {
  QTemporaryDir dir;
  const std::string red = WritePicture(dir, "red.bmp", 4, 4, qRgb(255, 0, 0));
  const std::string green = WritePicture(dir, "green.bmp", 6, 2, qRgb(0, 255, 0));
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = ShapeAdd(v, kTypePicture, 1);
  const std::int32_t b = ShapeAdd(v, kTypePicture, 1);
  const std::int32_t rect = DrawRectangle(v, 0, 0, 5, 5, 1);
  // The cast is unchecked and right for a and b alone, not for the rectangle. The shape is looked
  // up on each call, so no pointer is held while its image changes.
  const auto picture = [&v](std::int32_t n) {
    return static_cast<const CPictShape *>(v.drawing.FindShape(n));
  };
  // Three refusals: a shape that is not a picture, a file that does not exist, and 3 as the last
  // argument, which takes 0 to share an entry, 1 to reload it and 2 to add a new one.
  EXPECT_FALSE(ImageOpenBitmap(v, rect, red, 0, 0));
  EXPECT_FALSE(ImageOpenBitmap(v, a, dir.filePath("none.bmp").toStdString(), 0, 0));
  EXPECT_FALSE(ImageOpenBitmap(v, a, red, 0, 3));
  ASSERT_TRUE(ImageOpenBitmap(v, a, red, 0, 0));
  ASSERT_TRUE(ImageOpenBitmap(v, b, red, 1, 0));
  EXPECT_EQ(v.drawing.pictures.Entries().size(), 1u);
  EXPECT_EQ(picture(b)->Mode(), 1);
  // The file changes on disk; a reload reaches every shape showing it.
  WritePicture(dir, "red.bmp", 8, 6, qRgb(255, 0, 0));
  // The reload is asked for through a, yet b shows the new width of 8 as well because both use one
  // entry. The mode of b stays its own.
  ASSERT_TRUE(ImageOpenBitmap(v, a, red, 0, 1));
  EXPECT_EQ(picture(a)->PictureWidth(), 8);
  EXPECT_EQ(picture(b)->PictureWidth(), 8);
  EXPECT_EQ(picture(b)->Mode(), 1);
  // A new entry under a name of its own.
  ASSERT_TRUE(ImageOpenBitmap(v, b, red, 0, 2));
  EXPECT_EQ(picture(b)->PictureName(), "red.bmp0");
  EXPECT_EQ(v.drawing.pictures.Entries().size(), 2u);
  // The last shape to let a picture go takes it out of the list.
  ASSERT_TRUE(ImageOpenBitmap(v, a, green, 0, 0));
  ASSERT_TRUE(ImageOpenBitmap(v, b, green, 0, 0));
  ASSERT_EQ(v.drawing.pictures.Entries().size(), 1u);
  EXPECT_EQ(v.drawing.pictures.Entries().front().name, "green.bmp");
  EXPECT_EQ(picture(a)->PictureWidth(), 6);
}

// A picture file is read and converted once: every shape that shows it,
// and the background picture, share one DIB, however many show it.
TEST(PictureOperations, APictureFileReadOnceIsSharedByEveryShapeShowingIt) {
  QTemporaryDir dir;
  const std::string red = WritePicture(dir, "red.bmp", 4, 4, qRgb(255, 0, 0));
  OpsView o;
  CCadView &v = o.view;
  const std::int32_t a = ShapeAdd(v, kTypePicture, 1);
  const std::int32_t b = ShapeAdd(v, kTypePicture, 1);
  ASSERT_TRUE(ImageOpenBitmap(v, a, red, 0, 0));
  ASSERT_TRUE(ImageOpenBitmap(v, b, red, 1, 0));
  ASSERT_TRUE(BackPicSet(v, red, 0, 0, 0));
  // The pointers are compared, not the pixels, since two separate copies of the file would look
  // the same. The modes differ between a and b, which must not lead to a second copy.
  const DibPtr &shown = static_cast<const CPictShape *>(v.drawing.FindShape(a))->Data();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(static_cast<const CPictShape *>(v.drawing.FindShape(b))->Data(), shown);
  EXPECT_EQ(v.drawing.backgroundPicture->Data(), shown);
  ASSERT_EQ(v.drawing.pictures.Entries().size(), 1u);
  EXPECT_EQ(v.drawing.pictures.Entries()[0].dib, shown);
}

} // namespace
} // namespace plotra
