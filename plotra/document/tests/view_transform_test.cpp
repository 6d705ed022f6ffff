#include "plotra/document/view_transform.h"

#include "platform/gdi/qt/painter_device_context.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace plotra {
namespace {

// A view of `w` x `h` pixels on the window left/top/right/bottom.
ViewTransform View(int w, int h, double l, double t, double r, double b, bool square) {
  ViewTransform v;
  v.worldSquare = square ? 1 : 0;
  v.SetDeviceRect(w, h);
  v.SetWorldWindow(l, t, r, b, 0);
  return v;
}

TEST(ViewScale, NoDeviceLeavesScalesZeroAndTheFlagAlone) {
  ViewTransform v;
  EXPECT_EQ(v.scaleX, 0);
  EXPECT_FALSE(v.HasDevice());
  // Devices of one pixel or less in a direction are no device either.
  for (const DeviceRect &device : {DeviceRect{0, 0, 0, 0}, DeviceRect{0, 0, 1, 300},
                                   DeviceRect{0, 0, 300, 1}, DeviceRect{5, 5, 4, 400}}) {
    v.SetDeviceRect(device);
    v.scaleChanged = 0;
    EXPECT_EQ(v.RecalcViewScale(0), 0);
    EXPECT_EQ(v.scaleChanged, 0);
    EXPECT_EQ(v.scaleX, 0);
    EXPECT_EQ(v.scaleY, 0);
  }
  // Conversions stay finite: every pixel shows the origin and every world
  // point lands on the device's first pixel.
  const CadPoint p = v.DeviceToWorld({10, 10});
  EXPECT_EQ(p, (CadPoint{v.originX, v.originY}));
  EXPECT_EQ(v.PixelsToWorldX(3), 0);
  EXPECT_EQ(v.DeviceSizeToWorldXY(3, 4), (CadPoint{0, 0}));
  EXPECT_EQ(v.WorldToDevice({50, 50}), (DevicePoint{5, 5}));
}

TEST(ViewScale, SquareMappingWidensTheWindowOnOneAxis) {
  const ViewTransform v = View(101, 51, 0, 100, 100, 0, true);
  EXPECT_DOUBLE_EQ(v.scaleX, 0.5);
  EXPECT_DOUBLE_EQ(v.scaleY, 0.5);
  EXPECT_EQ(v.windowLeft, 0);
  EXPECT_EQ(v.windowRight, 200);
  EXPECT_EQ(v.windowBottom, 0);
  EXPECT_EQ(v.windowTop, 100);
  EXPECT_EQ(v.signX, 1);
  EXPECT_EQ(v.signY, -1);

  // Tall device: x keeps its edges and y widens; the edge with the smaller
  // world value (the bottom) stays.
  const ViewTransform tall = View(51, 101, 0, 100, 100, 0, true);
  EXPECT_EQ(tall.windowLeft, 0);
  EXPECT_EQ(tall.windowRight, 100);
  EXPECT_EQ(tall.windowBottom, 0);
  EXPECT_EQ(tall.windowTop, 200);
  EXPECT_DOUBLE_EQ(tall.originY, 200);
}

TEST(ViewScale, SignChangesAreReported) {
  ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  EXPECT_EQ(v.SetWorldWindow(0, 0, 100, 100, 0), 1); // y now grows downwards
  EXPECT_EQ(v.signY, 1);
  EXPECT_EQ(v.SetWorldWindow(0, 0, 100, 50, 0), 0);
}

TEST(WorldWindow, DegenerateAxesKeepTheirOldEdges) {
  ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  v.SetWorldWindow(20, 80, 20, 10, 0);
  EXPECT_EQ(v.windowLeft, 0);
  EXPECT_EQ(v.windowRight, 100);
  EXPECT_EQ(v.windowTop, 80);
  EXPECT_EQ(v.windowBottom, 10);
  v.SetWorldWindow(0, 5, 0.0009998, 5.0005, 0); // both below 0.001
  EXPECT_EQ(v.windowRight, 100);
  EXPECT_EQ(v.windowBottom, 10);
  v.SetWorldWindow(0, 0, 0.001, std::nan(""), 0);
  EXPECT_EQ(v.windowRight, 0.001);
  EXPECT_EQ(v.windowBottom, 10);
  EXPECT_TRUE(std::isfinite(v.scaleX));
}

TEST(WorldWindow, ZoomResizesAboutAPointAndNeverMirrors) {
  ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  EXPECT_TRUE(v.ZoomWorld(0.5, 50, 50));
  EXPECT_EQ(v.windowLeft, 25);
  EXPECT_EQ(v.windowRight, 75);
  EXPECT_EQ(v.windowTop, 75);
  EXPECT_EQ(v.windowBottom, 25);
  EXPECT_TRUE(v.ZoomWorld(-1, 0, 0)); // doubles
  EXPECT_EQ(v.windowLeft, -50);
  EXPECT_EQ(v.windowRight, 50);
  EXPECT_EQ(v.windowTop, 50);

  // Factors of 1 and above would collapse or mirror the window.
  for (double factor : {1.0, 1.5, 3.0, std::nan("")}) {
    EXPECT_FALSE(v.ZoomWorld(factor, 0, 0)) << factor;
    EXPECT_EQ(v.windowLeft, -50);
    EXPECT_EQ(v.signX, 1);
    EXPECT_EQ(v.signY, -1);
  }
  ViewTransform narrow = View(101, 101, 0, 1, 1, 0, false);
  EXPECT_FALSE(narrow.ZoomWorld(0.5, 0.5, 0.5)); // 0.5 wide is below 0.75
  EXPECT_EQ(narrow.windowRight, 1);
}

TEST(Conversions, WorldToDeviceRoundsHalvesDown) {
  const ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  const struct {
    CadPoint world;
    DevicePoint device;
  } cases[] = {
      {{0, 100}, {0, 0}},        {{100, 0}, {100, 100}}, {{50.5, 50}, {50, 50}},
      {{50.51, 49.5}, {51, 50}}, {{-1, 101}, {-1, -1}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(v.WorldToDevice(c.world), c.device) << c.world.x << "," << c.world.y;
  EXPECT_EQ(v.WorldHeightToPixels(12), 12);
  EXPECT_EQ(v.WorldSizeToPixels({2.5, -3}), (DevicePoint{2, -3}));
  EXPECT_EQ(v.PixelsToWorldY(7), 7);
}

TEST(Conversions, PointsFarOutsideTheWindowStayAtTheEdgeOfTheRangeOnAnOffsetDevice) {
  ViewTransform v;
  v.worldSquare = 0;
  v.SetDeviceRect(DeviceRect{30, 20, 830, 620});
  v.SetWorldWindow(0, 600, 800, 0, 0);
  const struct {
    CadPoint world;
    DevicePoint device;
  } cases[] = {
      {{1e300, -1e300}, {INT32_MAX, INT32_MAX}},
      {{-1e300, 1e300}, {INT32_MIN + 30, INT32_MIN + 20}},
      {{4e9, 0}, {INT32_MAX, v.WorldToDevice({0, 0}).y}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(v.WorldToDevice(c.world), c.device) << c.world.x << "," << c.world.y;
}

TEST(Conversions, RoundTripWithinHalfAPixelOnAnOffsetDevice) {
  ViewTransform v;
  v.worldSquare = 0;
  v.SetDeviceRect(DeviceRect{30, 20, 830, 620});
  v.SetWorldWindow(1000.25, 5000, 1700.5, 4400.75, 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(1000, 1700), y(4400, 5000);
  for (int i = 0; i < 200; ++i) {
    const CadPoint p{x(rng), y(rng)};
    const CadPoint q = v.DeviceToWorld(v.WorldToDevice(p));
    EXPECT_LE(std::fabs(q.x - p.x) * v.scaleX, 0.5 + 1e-6);
    EXPECT_LE(std::fabs(q.y - p.y) * v.scaleY, 0.5 + 1e-6);
  }
}

TEST(Conversions, RectanglesAndCorners) {
  const ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  DeviceRect d;
  v.WorldRectToDevice(CadRect{10, 20, 30, 40}, d);
  EXPECT_EQ(d, (DeviceRect{10, 60, 30, 80}));
  v.WorldPointsToDeviceRect({10, 20}, {30, 40}, d);
  EXPECT_EQ(d, (DeviceRect{10, 80, 30, 60})); // not reordered
  EXPECT_EQ(v.DeviceRectToWorld(DeviceRect{10, 60, 30, 80}), (CadRect{10, 40, 30, 20}));

  CadPoint a{30, 20}, b{10, 40};
  v.OrderCornersByAxis(a, b);
  EXPECT_EQ(a, (CadPoint{10, 40})); // the corner at the device's top left
  EXPECT_EQ(b, (CadPoint{30, 20}));
  EXPECT_TRUE(v.IsWithinPixels({0, 0}, {3, 4}, 5));
  EXPECT_FALSE(v.IsWithinPixels({0, 0}, {3, 4.6}, 5));
}

TEST(Conversions, NearRectBorderIsABandOfTheAperture) {
  const ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
  const CadRect r{20, 80, 80, 20};
  const struct {
    CadPoint p;
    bool near;
  } cases[] = {
      {{50, 21}, true},   {{50, 50}, false}, {{50, 17.5}, true}, {{50, 16}, false},
      {{22.5, 50}, true}, {{24, 50}, false}, {{83, 83}, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(v.IsNearRectBorder(r, c.p, 3), c.near) << c.p.x << "," << c.p.y;
  // A box narrower than twice the aperture excludes nothing.
  EXPECT_TRUE(v.IsNearRectBorder(CadRect{48, 52, 52, 48}, {50, 50}, 3));
}

TEST(Grid, SetGridNeedsPositiveSpacings) {
  ViewTransform v;
  v.SetGrid(true, 0, 10, 0x123456);
  EXPECT_EQ(v.gridOn, 0);
  EXPECT_EQ(v.gridColor, 0u);
  v.SetGrid(true, 5, -1, 0x123456);
  EXPECT_EQ(v.gridOn, 0);
  v.SetGrid(true, 5, 6, 0x123456);
  EXPECT_EQ(v.gridOn, 1);
  EXPECT_EQ(v.gridSpacingY, 6);
  EXPECT_EQ(v.gridColor, 0x123456u);
}

// The grid of a 101 x 101 view drawn on white, and its red nodes counted.
QImage GridPicture(const ViewTransform &v) {
  QImage image(101, 101, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::gdi::PainterDeviceContext dc(image);
    v.DrawGrid(dc, DeviceRect{0, 0, 101, 101});
  }
  return image;
}
int RedPixels(const QImage &image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      red += image.pixel(x, y) == qRgb(255, 0, 0);
  return red;
}

TEST(Grid, DrawsLatticeNodesOnlyWhenAtLeastFourPixelsApart) {
  const struct {
    double spacing;
    int nodes;
  } cases[] = {{10, 11 * 11}, {25, 5 * 5}, {4, 26 * 26}, {3, 0}};
  for (const auto &c : cases) {
    ViewTransform v = View(101, 101, 0, 100, 100, 0, false);
    v.SetGrid(true, c.spacing, c.spacing, 0x0000FF);
    const QImage image = GridPicture(v);
    EXPECT_EQ(RedPixels(image), c.nodes) << c.spacing;
    if (c.nodes > 0) {
      EXPECT_EQ(image.pixel(0, 100), qRgb(255, 0, 0)); // world (0, 0)
    }
  }
}

TEST(Grid, SnapKeepsTheNodeInsideTheWindow) {
  ViewTransform v = View(98, 98, 0, 97, 97, 0, false);
  CadPoint p{43, 44};
  EXPECT_EQ(v.SnapToGrid(p), 0); // grid off
  EXPECT_EQ(p, (CadPoint{43, 44}));
  v.SetGrid(true, 10, 10, 0);
  EXPECT_EQ(v.SnapToGrid(p), 1);
  EXPECT_EQ(p, (CadPoint{40, 40}));
  p = CadPoint{96, 96}; // would round to 100, past the right and top edges
  v.SnapToGrid(p);
  EXPECT_EQ(p, (CadPoint{90, 90}));

  int moved = 0, mdx = 0, mdy = 0;
  const auto mover = [&](std::int32_t dx, std::int32_t dy) { ++moved, mdx = dx, mdy = dy; };
  EXPECT_EQ(v.SnapCursorToGrid({42, 55}, mover), 1); // world (42, 42) -> (40, 40)
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(mdx, -2);
  EXPECT_EQ(mdy, 2);
  EXPECT_EQ(v.lastMouseWorld, (CadPoint{40, 40}));
  EXPECT_EQ(v.lastMouseDevice, (DevicePoint{40, 57}));
}

// A view a tenth of a metre wide at a grid northing of 4.5 million, a
// millimetre a pixel: the world origin lies far beyond the device range.
TEST(Grid, IsDrawnAndSnapsToTheNearestNodeFarFromTheOrigin) {
  ViewTransform v = View(101, 101, 500000, 4500000.1, 500000.1, 4500000, false);
  v.SetGrid(true, 0.01, 0.01, 0x0000FF);
  const QImage image = GridPicture(v);
  EXPECT_EQ(RedPixels(image), 11 * 11);
  EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0)); // (500000.05, 4500000.05)

  // A millimetre grid counts 4.5 billion nodes up to the view.
  v.SetGrid(true, 0.001, 0.001, 0);
  CadPoint p{500000.0504, 4500000.0496};
  EXPECT_EQ(v.SnapToGrid(p), 1);
  EXPECT_NEAR(p.x, 500000.050, 1e-9);
  EXPECT_NEAR(p.y, 4500000.050, 1e-9);
}

// A window whose far edge, with the two pixels the grid walks beyond the
// view, lies past the largest double: the walk ends with the nodes the
// view shows (at most one every four pixels), instead of never reaching
// an edge at infinity.
TEST(Grid, AWindowReachingPastTheLargestDoubleIsWalkedToItsEdge) {
  const double perPixel = 7.9e305; // the window ends at 1.79e308
  ViewTransform v = View(101, 101, 1e308, 100, 1e308 + 100 * perPixel, 0, false);
  ASSERT_TRUE(std::isfinite(v.DeviceToWorld({100, 0}).x));
  ASSERT_FALSE(std::isfinite(v.DeviceToWorld({103, 0}).x));
  v.SetGrid(true, 10 * perPixel, 10, 0x0000FF);
  const int red = RedPixels(GridPicture(v));
  EXPECT_GE(red, 10 * 11);
  EXPECT_LE(red, 11 * 11);
}

// The move from the cursor to the point is held to the device range, from
// a cursor at either end of it too (its negation has no 32-bit value).
TEST(Grid, TheCursorMoveToAPointStaysInTheDeviceRangeFromAnyCursor) {
  ViewTransform v = View(98, 98, 0, 97, 97, 0, false);
  const DevicePoint target = v.WorldToDevice(CadPoint{40, 40});
  const struct {
    DevicePoint cursor;
    std::int32_t dx, dy;
  } cases[] = {
      {{INT32_MIN, INT32_MIN}, INT32_MAX, INT32_MAX},
      {{INT32_MAX, INT32_MAX}, target.x - INT32_MAX, target.y - INT32_MAX},
      {{INT32_MIN, target.y}, INT32_MAX, 0},
      {{target.x - 3, target.y + 4}, 3, -4},
  };
  for (const auto &c : cases) {
    std::int32_t dx = 0, dy = 0;
    const auto mover = [&](std::int32_t x, std::int32_t y) { dx = x, dy = y; };
    EXPECT_EQ(v.MoveCursorToWorldPoint(CadPoint{40, 40}, c.cursor, mover), 1);
    EXPECT_EQ(dx, c.dx) << c.cursor.x;
    EXPECT_EQ(dy, c.dy) << c.cursor.y;
  }
}

TEST(TransformMatrix, StepsInTheirFixedOrder) {
  ViewTransform v;
  CadMatrix m;
  const auto apply = [&](CadPoint p) {
    const CadPoint q = m.Apply(p);
    return CadPoint{std::round(q.x * 1e9) / 1e9, std::round(q.y * 1e9) / 1e9};
  };
  // Scale before rotation, whatever the flag values' order.
  v.BuildTransformMatrix(m, ViewTransform::kRotate | ViewTransform::kScale, 0, 0, 90, 2, 2, 0, 0, 0,
                         0, 0);
  EXPECT_EQ(apply({1, 0}), (CadPoint{0, 2}));
  EXPECT_EQ(v.lastRotationAngle, 90);
  // Rotation before translation.
  v.BuildTransformMatrix(m, ViewTransform::kRotate | ViewTransform::kTranslate, 0, 0, 90, 0, 0, 10,
                         0, 0, 0, 0);
  EXPECT_EQ(apply({1, 0}), (CadPoint{10, 1}));
  // Reflections about lines through the centre.
  const struct {
    int axis;
    CadPoint out;
  } mirrors[] = {{0, {1, 9}}, {1, {7, 1}}, {2, {7, 9}}};
  for (const auto &c : mirrors) {
    v.BuildTransformMatrix(m, ViewTransform::kReflect, 4, 5, 0, 0, 0, 0, 0, c.axis, 0, 0);
    EXPECT_EQ(apply({1, 1}), c.out) << c.axis;
    EXPECT_EQ(v.lastRotationAngle, 0);
  }
  // Shear about the centre leaves the centre's row in place.
  v.BuildTransformMatrix(m, ViewTransform::kShear, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0.5);
  EXPECT_EQ(apply({4, 5}), (CadPoint{4, 5}));
  EXPECT_EQ(apply({4, 7}), (CadPoint{5, 7}));
  // A scale with a zero factor is skipped.
  v.BuildTransformMatrix(m, ViewTransform::kScale, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0);
  EXPECT_EQ(apply({1, 1}), (CadPoint{1, 1}));
}

} // namespace
} // namespace plotra
