// Picture shapes: the rectangle's handles on a picture, hit tests, the
// draw modes (stretch, tiles, natural size), shared picture data and
// loading BMP files.
#include "plotra/document/shape_picture.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/dib_image.h"
#include "shape_test_support.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace plotra {
namespace {

using testing::Canvas;
using testing::SetUpView;

// A picture whose every pixel tells where it came from.
QRgb PicturePixel(int x, int y) {
  // The blue value of 100 keeps a picture pixel from ever equalling the white canvas. Steps of 20
  // reach 180 at coordinate 9, so all pixels of a 10 x 10 picture differ and no channel overflows.
  return qRgb(x * 20, y * 20, 100);
}

// At 24 bits without compression the three channels survive unchanged, which lets the tests
// compare colours exactly.
DibPtr MakePicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, PicturePixel(x, y));
  return BitmapToDib(image, 24, BI_RGB);
}

// The corners are stored as given, without sorting, so a test can pass them the wrong way round.
std::unique_ptr<CPictShape> MakeShape(CadPoint a, CadPoint b) {
  auto s = std::make_unique<CPictShape>(a);
  s->p1 = b;
  return s;
}

TEST(PictureShape, IsARectangleOfTwoPointsWithEightHandles) {
  CPictShape s(CadPoint{10, 10});
  EXPECT_EQ(s.GetType(), kTypePicture);
  EXPECT_FALSE(s.IsFilledOrClosed());
  EXPECT_EQ(s.GetPointCount(), 2);
  EXPECT_EQ(s.GetHandleCount(), 8);
  EXPECT_FALSE(s.HasPicture());
  EXPECT_TRUE(s.SetPoint(1, 30, 20, nullptr));
  EXPECT_FALSE(s.SetPoint(2, 1, 1, nullptr));
  EXPECT_EQ(s.GetPoint(1, nullptr).x, 30);
  // Pairs of handle number and point index. Only handles 1 and 5 sit on a stored point; the other
  // corners mix the coordinates of both points and the edge handles lie between them, so they give
  // -1, as do the numbers 0 and 9 outside the range.
  const int handles[][2] = {{1, 0}, {5, 1}, {2, -1}, {3, -1}, {9, -1}, {0, -1}};
  for (const auto &h : handles)
    EXPECT_EQ(s.PointIndexFromHandle(h[0]), h[1]) << h[0];
}

TEST(PictureShape, HandlesMoveCornersAndEdges) {
  ShapeView view;
  SetUpView(view);
  // Handles run round the box from p0: 1 sets p0, 2 only p0.y, 3 p0.y and p1.x, 4 only p1.x, 5 p1,
  // 6 only p1.y, 7 p0.x and p1.y, 8 only p0.x. Numbers 9 and 99 change nothing. Corners are not
  // put back in order: handle 1 leaves p0 at (50, 60), beyond p1 at (30, 20).
  const struct {
    int handle;
    CadPoint p0, p1;
  } cases[] = {
      {1, {50, 60}, {30, 20}},  {2, {10, 60}, {30, 20}}, {3, {10, 60}, {50, 20}},
      {4, {10, 10}, {50, 20}},  {5, {10, 10}, {50, 60}}, {6, {10, 10}, {30, 60}},
      {7, {50, 10}, {30, 60}},  {8, {50, 10}, {30, 20}}, {9, {10, 10}, {30, 20}},
      {99, {10, 10}, {30, 20}},
  };
  for (const auto &c : cases) {
    // Each case starts from a new shape, because a move changes the corners for good.
    auto s = MakeShape({10, 10}, {30, 20});
    s->MoveHandle(c.handle, CadPoint{50, 60}, view);
    EXPECT_EQ(s->p0.x, c.p0.x) << c.handle;
    EXPECT_EQ(s->p0.y, c.p0.y) << c.handle;
    EXPECT_EQ(s->p1.x, c.p1.x) << c.handle;
    EXPECT_EQ(s->p1.y, c.p1.y) << c.handle;
  }
}

TEST(PictureShape, HitsItsBoxAndTheApertureAroundIt) {
  ShapeView view;
  SetUpView(view); // one unit per pixel, aperture 3
  auto s = MakeShape({10, 10}, {30, 20});
  // The filled test takes only the box itself, corners included, while the outline test also takes
  // the aperture around it. (20, 23) is exactly 3 above the edge at y = 20 and still hits; (35,
  // 15) is 5 away and misses. (20, 15) shows that the inside of a picture counts even in the
  // outline test.
  const struct {
    CadPoint p;
    bool filled, outline;
  } cases[] = {
      {{20, 15}, true, true},   {{32, 15}, false, true}, {{20, 23}, false, true},
      {{35, 15}, false, false}, {{10, 10}, true, true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(s->HitTest(c.p, true, view), c.filled) << c.p.x << "," << c.p.y;
    EXPECT_EQ(s->HitTest(c.p, false, view), c.outline) << c.p.x << "," << c.p.y;
  }
}

TEST(PictureShape, TransformsMovesAndMeasures) {
  ShapeView view;
  SetUpView(view);
  auto s = MakeShape({30, 20}, {10, 10}); // corners the wrong way round
  // Both corner differences are negative here, and the area is still 20 * 10.
  EXPECT_DOUBLE_EQ(s->GetArea(), 200);
  CadRect extent;
  s->GetExtent(extent, view, false, true, true);
  EXPECT_EQ(extent.left, 10);
  EXPECT_EQ(extent.right, 30);
  EXPECT_EQ(extent.top, 20); // y grows upwards: top is the larger y
  EXPECT_EQ(extent.bottom, 10);
  CadMatrix m;
  m.Identity();
  // Scaling about the origin multiplies each corner separately, (30, 20) to (60, 60) and (10, 10)
  // to (20, 30), so the corners keep their reversed order.
  m.Scale(2, 3, 0, 0);
  s->Transform(m, view);
  EXPECT_EQ(s->p0.x, 60);
  EXPECT_EQ(s->p0.y, 60);
  EXPECT_EQ(s->p1.x, 20);
  EXPECT_EQ(s->p1.y, 30);
  s->MoveBy(CadPoint{-20, -30});
  EXPECT_EQ(s->p1.x, 0);
  EXPECT_EQ(s->p1.y, 0);
  EXPECT_DOUBLE_EQ(s->GetArea(), 40 * 30);
}

// Draws a 10 x 10 picture into rect on a white canvas and compares every
// pixel with `expected` (nullopt: left white).
using Expectation = std::function<std::optional<QRgb>(int x, int y)>;

// Mismatches are counted and checked once, so a misplaced picture gives one failure per image
// instead of hundreds. Colours must match exactly.
void ExpectPixels(const QImage &image, const Expectation &expected, const char *what) {
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb want = expected(x, y).value_or(qRgb(255, 255, 255));
      wrong += image.pixel(x, y) != want ? 1 : 0;
    }
  EXPECT_EQ(wrong, 0) << what;
}

// The right and bottom sides are excluded, as in the device rectangles: from 3 to 28 there are 25
// columns.
bool In(int x, int y, int l, int t, int r, int b) {
  return x >= l && x < r && y >= t && y < b;
}

TEST(PictureShape, DrawModesPlaceThePixels) {
  const struct {
    const char *what;
    std::uint16_t mode;
    DeviceRect rect;
    Expectation expected;
  } cases[] = {
      // 10 x 10 tiles into 25 x 25: 3 x 3 tiles, the last row and column cut
      // to 5 pixels.
      {"tiles",
       kPictureTile,
       {3, 4, 28, 29},
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 3, 4, 28, 29)) return std::nullopt;
         // Tiles start at the rectangle's own corner: x = 13 shows column 0 of the second tile,
         // and x = 27 shows column 4, the last one of the cut third tile.
         return PicturePixel((x - 3) % 10, (y - 4) % 10);
       }},
      {"natural size",
       kPictureNatural,
       {3, 4, 28, 29},
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 3, 4, 13, 14)) return std::nullopt;
         return PicturePixel(x - 3, y - 4);
       }},
      {"natural size, clipped",
       kPictureNatural,
       {3, 4, 9, 11},
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 3, 4, 9, 11)) return std::nullopt;
         // A rectangle smaller than the picture cuts it and does not shrink it: the 6 x 7 pixels
         // shown are the picture's upper left part at full size.
         return PicturePixel(x - 3, y - 4);
       }},
      {"stretched twice",
       kPictureStretch,
       {3, 4, 23, 24},
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 3, 4, 23, 24)) return std::nullopt;
         // Each source pixel fills a 2 x 2 block: x = 3 and 4 show column 0, x = 5 and 6 show
         // column 1.
         return PicturePixel((x - 3) / 2, (y - 4) / 2);
       }},
      {"transparent 0x80 at natural size",
       kPictureTransparent,
       {3, 4, 28, 29},
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 3, 4, 13, 14)) return std::nullopt;
         return PicturePixel(x - 3, y - 4);
       }},
      {"unknown mode", 5, {3, 4, 28, 29}, [](int, int) { return std::nullopt; }},
  };
  for (const auto &c : cases) {
    Canvas canvas(32, 32);
    CPictShape s;
    s.SetPicture(c.mode, "p", MakePicture(10, 10), nullptr);
    s.DrawPictureInRect(*canvas.dc, c.rect);
    canvas.dc.reset();
    ExpectPixels(canvas.image, c.expected, c.what);
  }
}

TEST(PictureShape, PrintedTilesSitOnTheDeviceGrid) {
  const struct {
    const char *what;
    DeviceRect rect;
    int width, height;
    Expectation expected;
  } cases[] = {
      // Tiles on the grid through (0, 0); the first row and column begin
      // above and left of the rectangle.
      {"anchored",
       {13, 7, 30, 26},
       17,
       19,
       [](int x, int y) -> std::optional<QRgb> {
         // The tile holding x = 13 begins at 10 and the one holding y = 7 begins at 0. The first
         // tiles are drawn whole, so ink appears outside the rectangle on the left and top, while
         // the right and bottom sides still cut.
         if (!In(x, y, 10, 0, 30, 26)) return std::nullopt;
         return PicturePixel(x % 10, y % 10);
       }},
      // Smaller than one tile: the tile's own box is its source.
      {"small",
       {2, 3, 8, 9},
       5,
       5,
       [](int x, int y) -> std::optional<QRgb> {
         if (!In(x, y, 2, 3, 8, 9)) return std::nullopt;
         // The picture pixel has the same coordinates as the device pixel, as if a tile lay at (0,
         // 0) and the rectangle were a window onto it. Here nothing spills over the rectangle's
         // left or top.
         return PicturePixel(x, y);
       }},
  };
  for (const auto &c : cases) {
    Canvas canvas(32, 32);
    CPictShape s;
    s.SetPicture(kPictureTile, "p", MakePicture(10, 10), nullptr);
    s.DrawPicture(*canvas.dc, c.rect, c.width, c.height);
    canvas.dc.reset();
    ExpectPixels(canvas.image, c.expected, c.what);
  }
}

// A painter context that counts the bitmaps it is given and their pixels.
class CountedBitmaps : public platform::gdi::PainterDeviceContext {
public:
  using PainterDeviceContext::PainterDeviceContext;
  // Counts the whole bitmap handed over, not just its source part, so a large image built for a
  // small visible area would show up. The call is then passed on, because the test also checks the
  // pixels drawn. Widening before the multiplication keeps the product from overflowing int.
  bool StretchDib(const DeviceRect &destination, const platform::gdi::PixelBitmap &image,
                  const DeviceRect &source) override {
    ++calls;
    pixels += std::int64_t(image.width) * image.height;
    return PainterDeviceContext::StretchDib(destination, image, source);
  }
  int calls = 0;
  std::int64_t pixels = 0;
};

// The % operator keeps the sign of x, so a negative remainder is lifted into 0 to m - 1: for x =
// -1 and m = 3, -1 + 3 gives 2. A positive m is required.
std::int64_t FloorMod(std::int64_t x, std::int64_t m) {
  return ((x % m) + m) % m;
}

// Tiles of a small picture over a box far larger than the device cost what
// the device shows, whatever the number of tiles in the box: the tiles
// shown are drawn one by one when they are few, the part shown as one image
// otherwise, and it shows the tiles' pixels.
TEST(PictureShape, TilesCostOnlyWhatTheDeviceShows) {
  const struct {
    const char *what;
    int width, height; // of the picture
    DeviceRect rect;
    std::optional<DeviceRect> clip;
    bool printed; // DrawPicture: tiles on the grid through (0, 0)
  } cases[] = {
      {"one pixel", 1, 1, {-300, -200, 300, 200}, std::nullopt, false},
      {"3 x 2", 3, 2, {-301, -7, 300, 40}, std::nullopt, false},
      {"3 x 2, few tiles in the clip", 3, 2, {-301, -7, 300, 40}, DeviceRect{5, 6, 20, 18}, false},
      {"3 x 2, the box ending on the device", 3, 2, {-301, -200, 17, 13}, std::nullopt, false},
      {"2 x 3 printed", 2, 3, {-401, -301, 300, 200}, std::nullopt, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the painter's life before the image is read below.
      CountedBitmaps dc(image);
      dc.SetClipRect(c.clip);
      CPictShape s;
      s.SetPicture(kPictureTile, "p", MakePicture(c.width, c.height), nullptr);
      if (c.printed)
        s.DrawPicture(dc, c.rect, 1000, 1000);
      else
        s.DrawPictureInRect(dc, c.rect);
      // Both limits hold at once: few calls, and no more pixels than the 768 of the device. The
      // first box alone spans 600 x 400 tiles of one pixel.
      EXPECT_LE(dc.calls, kMaxTileDraws);
      EXPECT_LE(dc.pixels, 32 * 24);
    }
    // Without a clip the whole device is visible.
    const DeviceRect shown = c.clip.value_or(DeviceRect{0, 0, 32, 24});
    // The printed tiles sit on the grid through the device's origin.
    const std::int64_t left = c.printed ? 0 : c.rect.left, top = c.printed ? 0 : c.rect.top;
    ExpectPixels(
        image,
        [&](int x, int y) -> std::optional<QRgb> {
          // Ink is expected only where the box and the visible area overlap.
          if (!In(x, y, std::max(shown.left, c.rect.left), std::max(shown.top, c.rect.top),
                  std::min(shown.right, c.rect.right), std::min(shown.bottom, c.rect.bottom)))
            return std::nullopt;
          // The phase is counted from the box's far-off corner: with left = -301 and a width of 3,
          // device column 0 shows picture column 301 mod 3 = 1. Skipping the hidden tiles must not
          // shift it.
          return PicturePixel(int(FloorMod(x - left, c.width)), int(FloorMod(y - top, c.height)));
        },
        c.what);
  }
}

TEST(PictureShape, PicturesWithoutPixelsDrawNothing) {
  ShapeView view;
  SetUpView(view, 32, 32);
  BitmapInfoHeader header;
  header.bitCount = 24;
  // A Dib without pixels is still an object, so the shape holds a picture that has nothing to
  // draw.
  const DibPtr empty = Dib::Make(header, {}, {});
  ASSERT_TRUE(empty);
  for (std::uint16_t mode : {kPictureStretch, kPictureTile, kPictureNatural}) {
    Canvas canvas(32, 32);
    auto s = MakeShape({2, 2}, {29, 29});
    s->SetPicture(mode, "empty", empty, nullptr);
    EXPECT_TRUE(s->HasPicture());
    EXPECT_TRUE(s->Draw(*canvas.dc, canvas.All(), view, false));
    s->DrawPicture(*canvas.dc, canvas.All(), 4, 4);
    EXPECT_EQ(canvas.InkCount(), 0) << mode;
  }
  // No picture at all: nothing drawn, but a visible box still answers true.
  Canvas canvas(32, 32);
  auto none = MakeShape({2, 2}, {29, 29});
  EXPECT_TRUE(none->Draw(*canvas.dc, canvas.All(), view, false));
  // The return value tells whether the box meets the area to draw, not whether any ink was laid:
  // the box begins beyond this one-pixel corner.
  EXPECT_FALSE(none->Draw(*canvas.dc, DeviceRect{0, 0, 1, 1}, view, false));
  EXPECT_EQ(canvas.InkCount(), 0);
}

TEST(PictureShape, ASelectedPictureShowsOnlyItsFrameWhileAToolHoldsTheMouse) {
  ShapeView view;
  SetUpView(view, 32, 32);
  // World y = 27 lands on device row 31 - 27 = 4 and y = 10 on row 21. The box's right and bottom
  // are one past the last pixel, hence 21 and 22.
  auto s = MakeShape({4, 27}, {20, 10});
  s->SetPicture(kPictureStretch, "p", MakePicture(10, 10), nullptr);
  s->SetSelected(true);
  // The frame replaces the picture when the shape is selected and a tool action is under way; both
  // are set here.
  view.toolAction = 1;
  Canvas canvas(32, 32);
  EXPECT_TRUE(s->Draw(*canvas.dc, canvas.All(), view, false));
  canvas.dc.reset();
  // Box (4, 4)-(21, 22): every other outline pixel inverted to black.
  EXPECT_EQ(canvas.image.pixel(4, 4), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.image.pixel(5, 4), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.image.pixel(6, 4), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.image.pixel(10, 10), qRgb(255, 255, 255)); // no picture inside
}

TEST(PictureShape, PictureDataIsSharedAndFreedByItsLastHolder) {
  // A weak pointer watches the data without counting as a holder.
  std::weak_ptr<const Dib> watch;
  {
    DibPtr dib = MakePicture(10, 10);
    watch = dib;
    auto s = MakeShape({0, 0}, {10, 10});
    s->SetReserved(7);
    s->SetPicture(kPictureTile, "chart", dib, CreateDibPalette(*dib));
    // With the local pointer gone, only the shape keeps the data alive, so the count of 2 below
    // stands for the shape and its clone.
    dib.reset();
    EXPECT_EQ(s->PictureWidth(), 10);
    auto clone = s->Clone(true, false);
    auto *c = static_cast<CPictShape *>(clone.get());
    EXPECT_EQ(c->Data(), s->Data());
    EXPECT_EQ(c->Mode(), kPictureTile);
    EXPECT_EQ(c->PictureName(), "chart");
    EXPECT_EQ(c->Reserved(), 7);
    EXPECT_EQ(c->p1.x, 10);
    EXPECT_EQ(watch.use_count(), 2);
    // Releasing clears this shape's name, reserved value and size, but gives up only its own share
    // of the data: the clone still has its picture.
    s->ReleasePicture();
    s->ReleasePicture(); // harmless
    EXPECT_FALSE(s->HasPicture());
    EXPECT_EQ(s->PictureName(), "");
    EXPECT_EQ(s->Reserved(), 0);
    EXPECT_EQ(s->PictureWidth(), 0);
    EXPECT_TRUE(c->HasPicture());
    EXPECT_FALSE(watch.expired());
  }
  // The clone, the last holder, was destroyed at the end of the block.
  EXPECT_TRUE(watch.expired());
}

TEST(PictureShape, TopRowFirstPicturesKeepTheirHeight) {
  BitmapInfoHeader header;
  header.width = 2;
  // In a BMP header a negative height means that rows are stored from the top down; the shape must
  // report it as a positive size.
  header.height = -3;
  header.bitCount = 24;
  // Two pixels of 3 bytes take 6 bytes, padded to 8 because bitmap rows are aligned to 4 bytes;
  // there are three rows.
  const std::vector<std::uint8_t> rows(3 * 8, 0x40);
  CPictShape s;
  s.SetPicture(kPictureNatural, "down", Dib::Make(header, {}, rows), nullptr);
  EXPECT_TRUE(s.HasPicture());
  EXPECT_EQ(s.PictureWidth(), 2);
  EXPECT_EQ(s.PictureHeight(), 3);
}

TEST(PictureShape, LoadsBmpFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string good = QDir(dir.path()).filePath("good.bmp").toStdString();
  const std::string bad = QDir(dir.path()).filePath("bad.bmp").toStdString();
  {
    // The block closes the file, and the temporary stream closes at the end of its statement, so
    // all bytes are written before loading starts.
    std::ofstream out(good, std::ios::binary);
    ASSERT_TRUE(WriteDibToBmpFile(MakePicture(5, 4).get(), out));
    // The text starts with the BMP signature, so the file can only be refused for what follows it.
    std::ofstream(bad, std::ios::binary) << "BMnot a bitmap";
  }
  CPictShape s;
  EXPECT_FALSE(s.LoadPictureFile(QDir(dir.path()).filePath("missing.bmp").toStdString(), 1));
  EXPECT_FALSE(s.HasPicture());
  EXPECT_TRUE(s.LoadPictureFile(good, kPictureTile));
  EXPECT_EQ(s.PictureWidth(), 5);
  EXPECT_EQ(s.PictureHeight(), 4);
  EXPECT_EQ(s.Mode(), kPictureTile);
  // A failed load drops the picture held before but leaves the mode alone: it stays kPictureTile
  // although kPictureNatural was passed.
  EXPECT_FALSE(s.LoadPictureFile(bad, kPictureNatural));
  EXPECT_FALSE(s.HasPicture());
  EXPECT_EQ(s.Mode(), kPictureTile);
}

TEST(PictureShape, DrawsAsItsGoldenImage) {
  ShapeView view;
  SetUpView(view, 48, 32);
  QImage pixels(4, 3, QImage::Format_RGB32);
  // Six colours for twelve pixels, each row shifted by two, so the rows read 0 1 2 3, 2 3 4 5 and
  // 4 5 0 1. No two rows are alike, and a flipped or shifted picture shows.
  const QRgb colours[] = {qRgb(200, 30, 30),  qRgb(30, 160, 30),  qRgb(30, 30, 200),
                          qRgb(230, 200, 40), qRgb(40, 200, 200), qRgb(160, 40, 160)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      pixels.setPixel(x, y, colours[(x + 2 * y) % 6]);
  auto stretched = MakeShape({3, 28}, {22, 4});
  stretched->SetPicture(kPictureStretch, "s", BitmapToDib(pixels, 24, BI_RGB), nullptr);
  auto tiled = MakeShape({26, 26}, {44, 6});
  tiled->SetPicture(kPictureTile, "t", BitmapToDib(pixels, 24, BI_RGB), nullptr);
  Canvas canvas(48, 32);
  EXPECT_TRUE(stretched->Draw(*canvas.dc, canvas.All(), view, false));
  EXPECT_TRUE(tiled->Draw(*canvas.dc, canvas.All(), view, false));
  canvas.dc.reset();
  const QString path = QString(HS_TEST_DATA_DIR) + "/golden/picture.png";
  // With this variable set, the run overwrites the stored image and returns without comparing
  // anything, so the new image has to be looked at by eye.
  if (std::getenv("HS_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(canvas.image.save(path));
    return;
  }
  QImage stored;
  ASSERT_TRUE(stored.load(path)) << "missing golden image " << path.toStdString();
  // The loaded file may come in another pixel format; both images are compared as RGB32.
  stored = stored.convertToFormat(QImage::Format_RGB32);
  // The loop below reads a fixed 48 x 32 pixels, so a stored image of another size must end the
  // test here.
  ASSERT_EQ(stored.size(), canvas.image.size());
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      differing += stored.pixel(x, y) != canvas.image.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace plotra
