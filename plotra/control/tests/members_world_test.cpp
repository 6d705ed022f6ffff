/*
 * These tests move, scale and turn the world window through IPlotra, then check its edges, the
 * mapping between world and device, and the grid and background picture drawn with it. Most start
 * from the fixture's window, left 0, top 100, right 200, bottom 0, which maps one unit to one
 * pixel. Expected values are read back through the getters or straight from View().transform.
 * Since TookFullRedraw() also clears what it reports, the tests call it between steps to tie a
 * repaint to one call.
 */
#include "members_fixture.h"

#include "plotra/view/view_ops_create.h"

#include <QImage>
#include <QTemporaryDir>

namespace plotra {
namespace {

using testing::MemberTest;

// World edges in the order WorldSet takes them. With y growing upwards, top is normally the larger
// number.
struct Window {
  double left, top, right, bottom;
};

Window WorldWindow(::IPlotra &p) {
  Window w{};
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(p.get_WorldLeft(&w.left), S_OK);
  EXPECT_EQ(p.get_WorldTop(&w.top), S_OK);
  EXPECT_EQ(p.get_WorldRight(&w.right), S_OK);
  EXPECT_EQ(p.get_WorldBottom(&w.bottom), S_OK);
  return w;
}

void ExpectWindow(::IPlotra &p, const Window &expected) {
  const Window w = WorldWindow(p);
  EXPECT_NEAR(w.left, expected.left, 1e-9);
  EXPECT_NEAR(w.top, expected.top, 1e-9);
  EXPECT_NEAR(w.right, expected.right, 1e-9);
  EXPECT_NEAR(w.bottom, expected.bottom, 1e-9);
}

// Halving about the centre (100, 50) leaves half-sizes of 50 and 25, so the window runs from 50 to
// 150 and from 75 to 25; the point 999, 999 is ignored in mode 0. In mode 1 the same half-sizes
// lie around (40, 20), giving -10 to 90 and 45 to -5. A factor of -1 doubles the window and 0
// leaves it alone. Other modes answer false and change nothing, yet still repaint.
TEST_F(MemberTest, ZoomingScalesTheWindowAboutItsCentreOrAPointAndAlwaysRedraws) {
  const struct {
    SHORT mode;
    double factor, x, y;
    VARIANT_BOOL answer;
    Window window;
  } cases[] = {
      {0, 0.5, 999, 999, VARIANT_TRUE, {50, 75, 150, 25}},
      {1, 0.5, 40, 20, VARIANT_TRUE, {-10, 45, 90, -5}},
      {0, -1, 0, 0, VARIANT_TRUE, {-100, 150, 300, -50}},
      {0, 0, 0, 0, VARIANT_TRUE, {0, 100, 200, 0}},
      {2, 0.5, 40, 20, VARIANT_FALSE, {0, 100, 200, 0}},
      {-1, 0.5, 40, 20, VARIANT_FALSE, {0, 100, 200, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " factor " << c.factor);
    // Every row starts from the same window, and the repaint this causes is discarded before the
    // zoom is measured.
    ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
    TookFullRedraw();
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so an answer that was never written would be
    // noticed.
    VARIANT_BOOL answer = 7;
    ASSERT_EQ(P().WorldZoom(c.mode, c.factor, c.x, c.y, &answer), S_OK);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(TookFullRedraw());
    ExpectWindow(P(), c.window);
  }
}

TEST_F(MemberTest, PanningMovesTheWindowAndWorldPointsMapToPixels) {
  ASSERT_EQ(P().WorldPan(10, -5), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  // Both edges of an axis move by the same amount: 10 is added to left and right, -5 to top and
  // bottom.
  ExpectWindow(P(), {10, 95, 210, -5});
  ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
  // One pixel per unit, y growing downwards on the device.
  LONG x = 0, y = 0;
  ASSERT_EQ(P().WorldToAbsX(50, &x), S_OK);
  // The device counts down from the top edge, so y 25 lies 100 - 25 = 75 pixels below it.
  ASSERT_EQ(P().WorldToAbsY(25, &y), S_OK);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 75);
  // And back: device x 50 and y 75 are world (50, 25).
  double wx = 0, wy = 0;
  ASSERT_EQ(P().AbsToWorldX(50, &wx), S_OK);
  ASSERT_EQ(P().AbsToWorldY(75, &wy), S_OK);
  EXPECT_EQ(wx, 50);
  EXPECT_EQ(wy, 25);
}

TEST_F(MemberTest, AngleModeAndTheRealtimeZoomStepStoreOnlyWhatTheyTake) {
  struct Case {
    SHORT angleMode;
    SHORT storedMode;
    double zoomStep;
    double storedStep;
  };
  // The cases share one control and their order matters: -0.05 reads back as the 0.05 that the
  // case before it stored. A step of 0 is accepted, while the angle modes 2 and -1 both end as 0.
  for (const Case c :
       {Case{1, 1, 0.05, 0.05}, Case{2, 0, -0.05, 0.05}, Case{-1, 0, 0, 0}, Case{0, 0, 0.5, 0.5}}) {
    SHORT mode = -7;
    double step = -7;
    ASSERT_EQ(P().put_AngleMode(c.angleMode), S_OK);
    ASSERT_EQ(P().get_AngleMode(&mode), S_OK);
    EXPECT_EQ(mode, c.storedMode) << c.angleMode;
    ASSERT_EQ(P().put_ZoomRealtimePercentage(c.zoomStep), S_OK);
    ASSERT_EQ(P().get_ZoomRealtimePercentage(&step), S_OK);
    EXPECT_EQ(step, c.storedStep) << c.zoomStep;
  }
}

TEST_F(MemberTest, WindowEdgesAreRoundedToTheCoordinatePrecision) {
  ASSERT_EQ(P().put_WorldSquare(VARIANT_FALSE), S_OK); // the window stays as set
  // The precision is set first because rounding takes place when an edge is stored: 0.004 becomes
  // 0 and 100.987654 becomes 100.99.
  ASSERT_EQ(P().put_WorldCoordPrecision(2), S_OK);
  ASSERT_EQ(P().WorldSet(0.123456, 100.987654, 200.5, 0.004), S_OK);
  ExpectWindow(P(), {0.12, 100.99, 200.5, 0});
  ASSERT_EQ(P().put_WorldLeft(1.23456), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  EXPECT_EQ(View().transform.windowLeft, 1.23);
  // A single edge is rounded like a whole window, to the nearest value and not towards zero:
  // -0.456 gives -0.46.
  ASSERT_EQ(P().put_WorldBottom(-0.456), S_OK);
  EXPECT_EQ(View().transform.windowBottom, -0.46);
}

TEST_F(MemberTest, PrecisionsOutsideZeroToEightStoreEightWithoutRedrawing) {
  using I = ::IPlotra;
  const struct {
    HRESULT (I::*put)(SHORT);
    HRESULT (I::*get)(SHORT *);
  } members[] = {{&I::put_WorldCoordPrecision, &I::get_WorldCoordPrecision},
                 {&I::put_WorldAnglePrecision, &I::get_WorldAnglePrecision}};
  // Values on either side of the range store its upper end, 8, and do not keep the previous
  // precision. The limits 0 and 8 themselves are accepted.
  const std::pair<SHORT, SHORT> values[] = {{-1, 8}, {9, 8}, {0, 0}, {3, 3}, {8, 8}};
  for (const auto &m : members)
    for (const auto &[value, stored] : values) {
      SCOPED_TRACE(value);
      ASSERT_EQ((P().*m.put)(value), S_OK);
      SHORT got = -100;
      ASSERT_EQ((P().*m.get)(&got), S_OK);
      EXPECT_EQ(got, stored);
      EXPECT_FALSE(TookFullRedraw());
    }
}

// Each line is looked up at its midpoint, for instance (40, 40) for the one from (20, 20) to (60,
// 60). Lines drawn under one axis direction must still be found under another, so a search may not
// depend on the direction in force when the shape was added.
TEST_F(MemberTest, AnEdgeThatTurnsAnAxisRoundKeepsTheShapesFindable) {
  CCadView &view = View();
  const std::int32_t line = DrawLine(view, 20, 20, 60, 60, 1);
  ASSERT_GT(line, 0);
  ASSERT_EQ(P().put_WorldLeft(300), S_OK); // left of 300, right of 200
  EXPECT_EQ(view.transform.signX, -1);
  // Shapes drawn before and after the turn are both found where they are.
  const std::int32_t after = DrawLine(view, 100, 20, 140, 60, 1);
  EXPECT_EQ(view.FindShapeAtPoint(CadPoint{40, 40}, true), view.drawing.FindShape(line));
  EXPECT_EQ(view.FindShapeAtPoint(CadPoint{120, 40}, true), view.drawing.FindShape(after));
  // This also puts x back to its usual direction, so the two older lines are now searched under a
  // third orientation.
  ASSERT_EQ(P().WorldSet(0, 0, 200, 100), S_OK); // y turned round
  EXPECT_EQ(view.transform.signY, 1);
  const std::int32_t last = DrawLine(view, 160, 20, 180, 60, 1);
  EXPECT_EQ(view.FindShapeAtPoint(CadPoint{40, 40}, true), view.drawing.FindShape(line));
  EXPECT_EQ(view.FindShapeAtPoint(CadPoint{120, 40}, true), view.drawing.FindShape(after));
  EXPECT_EQ(view.FindShapeAtPoint(CadPoint{170, 40}, true), view.drawing.FindShape(last));
}

TEST_F(MemberTest, ExtentsShowTheDrawingAtOneScale) {
  ASSERT_GT(DrawLine(View(), 20, 30, 60, 50, 1), 0);
  ASSERT_EQ(P().WorldExtents(), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  // The line spans 40 by 20 units, the same two-to-one shape as the view, so one scale fits both
  // axes and the window needs no margin.
  ExpectWindow(P(), {20, 50, 60, 30});
}

TEST_F(MemberTest, TheSquareMappingStoresAFlagAndRedraws) {
  ASSERT_EQ(P().put_WorldSquare(VARIANT_FALSE), S_OK);
  EXPECT_EQ(View().transform.worldSquare, 0);
  EXPECT_TRUE(TookFullRedraw());
  ASSERT_EQ(P().put_WorldSquare(VARIANT_BOOL(3)), S_OK);
  EXPECT_EQ(View().transform.worldSquare, 1);
  VARIANT_BOOL square = 0;
  ASSERT_EQ(P().get_WorldSquare(&square), S_OK);
  EXPECT_EQ(square, VARIANT_TRUE);
}

TEST_F(MemberTest, TheGridKeepsItsSpacingForAZeroSpacingButRedrawsInEveryCase) {
  ASSERT_EQ(P().GridSet(VARIANT_TRUE, 5, 7, 0x00FF0000), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  // A zero width makes the whole call void, not just that value: the grid stays on, and the height
  // 3 and the new colour are dropped as well.
  ASSERT_EQ(P().GridSet(VARIANT_FALSE, 0, 3, 0x1), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  VARIANT_BOOL on = 0;
  double width = 0, height = 0;
  OLE_COLOR colour = 0;
  ASSERT_EQ(P().get_GridOn(&on), S_OK);
  ASSERT_EQ(P().get_GridWidth(&width), S_OK);
  ASSERT_EQ(P().get_GridHeight(&height), S_OK);
  ASSERT_EQ(P().get_GridColor(&colour), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 7);
  EXPECT_EQ(colour, 0x00FF0000u);
}

TEST_F(MemberTest, GridPropertiesStoreTheirValuesAsTheHostGivesThem) {
  ASSERT_EQ(P().put_WorldCoordPrecision(4), S_OK);
  // Unlike GridSet, the single property takes 0 as a spacing.
  ASSERT_EQ(P().put_GridWidth(0), S_OK);
  EXPECT_EQ(View().transform.gridSpacingX, 0);
  EXPECT_TRUE(TookFullRedraw());
  // Spacings follow the coordinate precision too; with four decimals 2.123467 becomes 2.1235.
  ASSERT_EQ(P().put_GridWidth(2.123467), S_OK);
  EXPECT_EQ(View().transform.gridSpacingX, 2.1235);
  TookFullRedraw();

  // Putting the height already held changes nothing and asks for no repaint.
  ASSERT_EQ(P().put_GridHeight(View().transform.gridSpacingY), S_OK);
  EXPECT_FALSE(TookFullRedraw());
  ASSERT_EQ(P().put_GridHeight(-3.00004), S_OK);
  EXPECT_EQ(View().transform.gridSpacingY, -3);
  EXPECT_TRUE(TookFullRedraw());

  // The high bit marks a system colour index instead of an RGB value. It is kept unresolved, so
  // the host reads back what it gave.
  const OLE_COLOR systemColour = 0x80000005;
  ASSERT_EQ(P().put_GridColor(systemColour), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  EXPECT_EQ(View().transform.gridColor, systemColour);

  ASSERT_EQ(P().put_GridOn(VARIANT_BOOL(2)), S_OK);
  EXPECT_EQ(View().transform.gridOn, 1);
  EXPECT_TRUE(TookFullRedraw());
}

TEST_F(MemberTest, TheGridDrawOrderRedrawsOnlyWhenItChanges) {
  const struct {
    SHORT value;
    SHORT stored;
    bool redraws;
  } steps[] = {{1, 1, true}, {1, 1, false}, {2, 1, false}, {-1, 1, false}, {0, 0, true}};
  // The steps build on each other: 2 and -1 are ignored and leave the 1 from before, so only the
  // first and the last step change anything.
  for (const auto &s : steps) {
    SCOPED_TRACE(s.value);
    ASSERT_EQ(P().put_GridDrawOrder(s.value), S_OK);
    EXPECT_EQ(TookFullRedraw(), s.redraws);
    SHORT got = -9;
    ASSERT_EQ(P().get_GridDrawOrder(&got), S_OK);
    EXPECT_EQ(got, s.stored);
  }
}

TEST_F(MemberTest, TheBackgroundPictureIsSetFromAFileAndRemovedOnce) {
  const auto size = [&] {
    LONG w = 0, h = 0;
    EXPECT_EQ(P().get_BackPicWidth(&w), S_OK);
    EXPECT_EQ(P().get_BackPicHeight(&h), S_OK);
    return std::pair{w, h};
  };
  // Without a picture both sizes are -1, which no real picture can have.
  EXPECT_EQ(size(), (std::pair<LONG, LONG>{-1, -1}));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("chart.bmp");
  QImage image(6, 4, QImage::Format_RGB888);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(path, "BMP"));

  const auto set = [&](const QString &file) {
    const platform::com::Bstr name(file.toStdU16String());
    VARIANT_BOOL done = 7;
    EXPECT_EQ(P().BackPicSet(name.Get(), 2, 10, 20, &done), S_OK);
    return done;
  };
  // A file that cannot be loaded is reported through the answer, while the call itself returns
  // S_OK.
  EXPECT_EQ(set(dir.filePath("missing.bmp")), VARIANT_FALSE);
  EXPECT_EQ(set(path), VARIANT_TRUE);
  EXPECT_EQ(size(), (std::pair<LONG, LONG>{6, 4}));

  VARIANT_BOOL removed = 7;
  ASSERT_EQ(P().BackPicRemove(&removed), S_OK);
  EXPECT_EQ(removed, VARIANT_TRUE);
  // With nothing left to remove the call still succeeds, but answers false.
  ASSERT_EQ(P().BackPicRemove(&removed), S_OK);
  EXPECT_EQ(removed, VARIANT_FALSE);
  EXPECT_EQ(size(), (std::pair<LONG, LONG>{-1, -1}));
}

} // namespace
} // namespace plotra
