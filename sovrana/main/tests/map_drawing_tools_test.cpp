// The drawing-tool buttons as the operator uses them: on the shown main
// window, each button is clicked with the mouse, then its shape is drawn
// with mouse presses, moves and releases on the map's own widget, and the
// shape is read back from the drawing control by dispatch identifier: its
// kind, its layer and its points against the world positions of the
// pixels that were clicked.
#include "main_fixture.h"
#include "map_testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sovrana {
namespace {

using testing::DrawingProbe;

class DrawingToolsWithTheMouse : public testing::MapTest {
protected:
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    startProgram();
    main->show();
    main->resize(1800, 900); // the whole drawing tool bar shows, none in its overflow menu
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QCoreApplication::processEvents();
    testing::SetMapFields(program->windows()); // after the show step has read the settings
    probe = std::make_unique<DrawingProbe>(main->fcad);
    testing::SetView(main->fcad, 0, 0, 1000, 1000);
    // The widget the control draws in and takes the mouse on.
    QWidget *host = main->fcad.widget();
    const QPoint centre = host->rect().center();
    canvas = host->childAt(centre);
    if (canvas == nullptr) canvas = host;
    ASSERT_GT(canvas->width(), 100);
    ASSERT_GT(canvas->height(), 100);
  }

  // A point given as fractions of the view's width and height (from its
  // left and top edges): the pixel of the control's widget, and the world
  // position of that pixel's centre by the view's own edges.
  struct At {
    double fx, fy;
  };
  QPoint pixel(At a) const {
    return QPoint(int(a.fx * canvas->width()), int(a.fy * canvas->height()));
  }
  DrawingProbe::Point world(At a) const {
    const QPoint p = pixel(a);
    const double left = main->fcad.GetWorldLeft(), right = main->fcad.GetWorldRight();
    const double top = main->fcad.GetWorldTop(), bottom = main->fcad.GetWorldBottom();
    return {left + (p.x() + 0.5) * (right - left) / canvas->width(),
            top - (p.y() + 0.5) * (top - bottom) / canvas->height()};
  }
  // One pixel and a half, in world units: a click lands within it.
  double tolerance() const {
    return 1.5 *
           std::max((main->fcad.GetWorldRight() - main->fcad.GetWorldLeft()) / canvas->width(),
                    (main->fcad.GetWorldTop() - main->fcad.GetWorldBottom()) / canvas->height());
  }

  // The operator's hand: "c" a click (press and release), "m" a move with
  // no button held, "d" the double-click that ends a polyline (its first
  // click, then the double-click in place of the second press). The moves
  // go through the pointer's position (QCursor), the presses to the widget.
  void play(const std::string &script, const std::vector<At> &points) {
    std::size_t next = 0;
    for (const char step : script) {
      ASSERT_LT(next, points.size()) << script;
      const QPoint p = pixel(points[next++]);
      // The pointer goes to the place before a press there, as a hand moves
      // a mouse (a move to where the pointer already is raises nothing).
      QTest::mouseMove(canvas, p);
      if (step == 'm') continue;
      QTest::mousePress(canvas, Qt::LeftButton, {}, p);
      QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
      if (step == 'd') {
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, p);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, p);
      }
    }
  }

  QWidget *canvas = nullptr;
};

TEST_F(DrawingToolsWithTheMouse, EachToolButtonDrawsItsShapeOnTheUserLayer) {
  const At a{0.2, 0.25}, b{0.55, 0.6}, c{0.8, 0.3};
  struct Case {
    const char *button;
    short kind;         // the shape type the control reports
    const char *script; // see play()
    std::vector<At> clicks;
    std::vector<At> vertices; // the shape's points, in any order
  };
  const Case cases[] = {
      {"ToolButton16", 1, "cmc", {a, b, b}, {a, b}},             // rectangle
      {"ToolButton9", 3, "cmc", {a, b, b}, {a, b}},              // line
      {"ToolButton19", 4, "cmc", {a, b, b}, {a, b}},             // two-point ellipse
      {"ToolButton14", 5, "cmcmd", {a, b, b, c, c}, {a, b, c}},  // polyline
      {"ToolButton15", 6, "cmcmd", {a, b, b, c, c}, {a, b, c}},  // polygon
      {"ToolButton17", 8, "cmcmd", {a, b, b, c, c}, {a, b, c}},  // spline
      {"ToolButton20", 10, "cmcmc", {a, b, b, c, c}, {a, b, c}}, // three-point arc
      {"ToolButton22", 11, "c", {a}, {a}},                       // text, typed below
      {"ToolButton24", 12, "cmc", {a, b, b}, {a, b}},            // picture frame
      {"ToolButton10", 17, "c", {b}, {b}},                       // point
      {"ToolButton18", 19, "cmc", {a, b, b}, {a}},               // circle: its centre
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.button);
    main->fcad.CadClearShapes(main->state.UserShapeLayer);
    // A track command leaves its layer current; the button must take the
    // user-shape layer back.
    main->fcad.SetLayerNumber(main->state.TrackFixLayer);
    auto *button = main->findChild<QToolButton *>(QString::fromLatin1(k.button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    play(k.script, k.clicks);
    if (k.kind == DrawingProbe::kText) QTest::keyClicks(canvas, "Hg 7");

    const std::vector<int> shapes = probe->shapes("marvesta_usershape");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(probe->shapes("track_fix").empty());
    const int shape = shapes[0];
    EXPECT_EQ(probe->type(shape), k.kind);
    EXPECT_EQ(main->fcad.ShapeOnLayer(shape), main->state.UserShapeLayer);
    // The new shape is the selection and keeps the layer's pen: the track
    // highlight leaves shapes other than track marks alone (a text must stay
    // selected to be typed into).
    EXPECT_TRUE(probe->selected(shape));
    EXPECT_EQ(main->fcad.GetShapePenWidth(shape),
              main->fcad.GetLayerPenWidth(main->state.UserShapeLayer));
    if (k.kind == DrawingProbe::kText) {
      EXPECT_EQ(probe->text(shape), "Hg 7");
    }

    std::vector<DrawingProbe::Point> got = probe->points(shape);
    if (k.kind == DrawingProbe::kCircle) {
      ASSERT_FALSE(got.empty());
      got.resize(1); // the centre; the radius is the distance to the second click
    }
    ASSERT_EQ(got.size(), k.vertices.size());
    // Each expected vertex is matched by one point of the shape.
    for (const At &v : k.vertices) {
      const DrawingProbe::Point w = world(v);
      const auto hit = std::find_if(got.begin(), got.end(), [&](const DrawingProbe::Point &p) {
        return std::abs(p.x - w.x) <= tolerance() && std::abs(p.y - w.y) <= tolerance();
      });
      EXPECT_NE(hit, got.end()) << "no point near (" << w.x << ", " << w.y << ")";
      if (hit != got.end()) got.erase(hit);
    }
  }
}

// Zoom Extents (F5, with the map holding the focus after the drawing) once
// seemed to leave a rectangle and a line running past the map's edges: the
// view takes in every point of both, whatever the drawing's shape, also a
// line dragged out beyond the map.
TEST_F(DrawingToolsWithTheMouse, ZoomExtentsAfterARectangleAndALineShowsBothWhole) {
  struct Case {
    const char *what;
    At corner1, corner2, from, to;
    bool dragOut; // the line dragged from `from` to beyond the map's top-left
  };
  const Case cases[] = {
      {"wider than the map", {0.2, 0.25}, {0.55, 0.6}, {0.3, 0.7}, {0.9, 0.1}, false},
      {"higher than the map", {0.45, 0.05}, {0.55, 0.95}, {0.5, 0.1}, {0.52, 0.9}, false},
      {"the line beyond the map", {0.2, 0.25}, {0.55, 0.6}, {0.3, 0.7}, {}, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    main->fcad.CadClearShapes(main->state.UserShapeLayer);
    testing::SetView(main->fcad, 0, 0, 1000, 1000);
    QTest::mouseClick(main->ToolButton16, Qt::LeftButton);
    play("cmc", {k.corner1, k.corner2, k.corner2});
    QTest::mouseClick(main->ToolButton9, Qt::LeftButton);
    if (k.dragOut) {
      const QPoint outside(-150, -80);
      QTest::mouseMove(canvas, pixel(k.from));
      QTest::mousePress(canvas, Qt::LeftButton, {}, pixel(k.from));
      QTest::mouseMove(canvas, outside);
      QTest::mouseRelease(canvas, Qt::LeftButton, {}, outside);
    } else {
      play("cmc", {k.from, k.to, k.to});
    }
    const std::vector<int> shapes = probe->shapes("marvesta_usershape");
    ASSERT_EQ(shapes.size(), 2u);

    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : canvas, Qt::Key_F5);
    const double left = main->fcad.GetWorldLeft(), right = main->fcad.GetWorldRight();
    const double bottom = main->fcad.GetWorldBottom(), top = main->fcad.GetWorldTop();
    double minX = right, maxX = left, minY = top, maxY = bottom;
    for (int shape : shapes)
      for (const DrawingProbe::Point &p : probe->points(shape)) {
        EXPECT_TRUE(p.x >= left && p.x <= right && p.y >= bottom && p.y <= top)
            << "(" << p.x << ", " << p.y << ") outside " << left << ".." << right << " x " << bottom
            << ".." << top;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    // Zoomed to the drawing: it spans the view along one axis.
    const double slack = tolerance();
    EXPECT_TRUE((minX - left < slack && right - maxX < slack) ||
                (minY - bottom < slack && top - maxY < slack));
  }
}

} // namespace
} // namespace sovrana
