// A drawing view on an offscreen QWidget, driven with QTest: shapes drawn
// with the mouse, the double-click sequence, typing and deleting, the tool
// popup menu, and what the widget shows against stored images.
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/tools/mouse_tools.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/tests/view_test_support.h"
#include "plotra/view/tool_menu.h"
#include "plotra/widgets/view_widget_adapter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace plotra {
namespace {

// A 200 x 150 widget showing the world (0, 0)-(199, 149), y up, painted
// once so that the view takes input.
struct WidgetView {
  // The adapter refers to the widget and the view, and the view to the sink and the tools, so the
  // adapter is declared last.
  QWidget widget;
  CCadView view;
  testing::RecordingSink sink;
  MouseTools tools;
  std::unique_ptr<ViewWidgetAdapter> adapter;
  WidgetView() {
    widget.resize(200, 150);
    adapter = std::make_unique<ViewWidgetAdapter>(widget, view);
    view.control = &sink;
    view.tools = &tools;
    // With both kinds of snapping off, a click lands on exactly the world point asked for, and the
    // tests can compare coordinates for equality.
    view.drawing.settings.viewSnapToShape = 0;
    view.drawing.settings.viewSnapToGrid = 0;
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.repaint(); // the first paint computes the scale
    // The y values run from 149 at the top to 0 at the bottom, one unit per pixel: world (20, 20)
    // is device (20, 129). It comes after the first paint, which would otherwise set its own
    // scale.
    view.transform.SetWorldWindow(0, 149, 199, 0, 0);
    view.RequestRedraw();
  }
  // The adapter goes while the widget and view it was built on still exist.
  ~WidgetView() { adapter.reset(); }
  // Tests speak in world coordinates; this turns them into widget pixels through the view's
  // current transform.
  QPoint At(double x, double y) const {
    const DevicePoint d = view.transform.WorldToDevice({x, y});
    return QPoint(d.x, d.y);
  }
  void Click(double x, double y, Qt::KeyboardModifiers k = {}) {
    QTest::mouseClick(&widget, Qt::LeftButton, k, At(x, y));
  }
  void Move(double x, double y) { QTest::mouseMove(&widget, At(x, y)); }
  // A rectangle drawn with the mouse from one corner to the other.
  void DrawRectangle(double x0, double y0, double x1, double y1) {
    // Chosen anew for each shape, because the view falls back to the select tool once a shape is
    // finished.
    view.SetViewMouseTool(plrRectangle);
    Click(x0, y0);
    Move(x1, y1);
    Click(x1, y1);
  }
  QImage Shown() {
    widget.repaint();
    // A fixed format without alpha, so that images can be compared pixel by pixel.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

TEST(ViewWidgetAdapter, TheMouseDrawsARectangleOnTheWidget) {
  WidgetView w;
  // Shows that the constructor's first paint took place; the view takes no input before it.
  ASSERT_EQ(w.view.scaleReady, 1);
  w.view.SetViewMouseTool(plrRectangle);
  w.Click(20, 20);
  // A stop on the way: only the position of the second click may end up in the shape.
  w.Move(50, 40);
  w.Move(70, 60);
  w.Click(70, 60);
  const auto *r = dynamic_cast<const CRectShape *>(w.view.drawing.FindShape(1));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->p0, (CadPoint{20, 20}));
  EXPECT_EQ(r->p1, (CadPoint{70, 60}));
  EXPECT_EQ(w.view.viewMouseTool, plrSelect);
}

TEST(ViewWidgetAdapter, ADoubleClickArrivesInTheOrderOfTheWindowMessages) {
  WidgetView w;
  w.view.SetViewMouseTool(plrPolyline);
  w.Click(10, 10);
  w.Move(60, 10);
  w.Click(60, 10);
  w.Move(60, 80);
  // Forgets the events of the first two vertices, leaving just the double-click sequence.
  w.sink.events.clear();
  QTest::mousePress(&w.widget, Qt::LeftButton, {}, w.At(60, 80));
  QTest::mouseRelease(&w.widget, Qt::LeftButton, {}, w.At(60, 80));
  // The double-click event takes the place of the second press, as in the window messages. That is
  // why a second WorldMouseDown is missing from the expected list.
  QTest::mouseDClick(&w.widget, Qt::LeftButton, {}, w.At(60, 80));
  QTest::mouseRelease(&w.widget, Qt::LeftButton, {}, w.At(60, 80));
  std::vector<std::string> mouse;
  // rfind with position 0 tests for a prefix. Every World event is kept, so an unexpected extra
  // one would fail the comparison.
  for (const std::string &name : w.sink.Names())
    if (name.rfind("World", 0) == 0 || name == "Click" || name == "DblClick") mouse.push_back(name);
  EXPECT_EQ(mouse, (std::vector<std::string>{"WorldMouseDown", "WorldMouseUp", "Click", "DblClick",
                                             "WorldMouseUp"}));
  const auto *poly = dynamic_cast<const CPolyShape *>(w.view.drawing.FindShape(1));
  ASSERT_NE(poly, nullptr);
  // (60, 80) appears once, although both the press and the double-click happened there.
  EXPECT_EQ(poly->Vertices(), (VertexList{{10, 10}, {60, 10}, {60, 80}}));
}

TEST(ViewWidgetAdapter, KeysTypeIntoANewTextAndDeleteTheSelection) {
  WidgetView w;
  w.view.SetViewMouseTool(plrText);
  // Places an empty text, which then receives the keys typed into the widget.
  w.Click(30, 100);
  QTest::keyClicks(&w.widget, "Hgx");
  // Takes back one character: "Hgx" becomes "Hg".
  QTest::keyClick(&w.widget, Qt::Key_Backspace);
  const auto *text = dynamic_cast<const CTextShape *>(w.view.drawing.FindShape(1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Hg");
  // Lets pending events run before the caret is looked at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.adapter->CaretShown());
  // Unlike Backspace, Delete removes the whole shape, so `text` must not be used from here on.
  QTest::keyClick(&w.widget, Qt::Key_Delete);
  EXPECT_EQ(w.view.drawing.RegisteredCount(), 0u);
  EXPECT_EQ(w.sink.deleted, (std::vector<std::int32_t>{1}));
}

TEST(ViewWidgetAdapter, TheRightButtonOpensTheToolMenuAndAChoiceSetsTheTool) {
  WidgetView w;
  // The menu opens without blocking, so the test can go on and inspect it.
  QTest::mouseClick(&w.widget, Qt::RightButton, {}, w.At(50, 50));
  QMenu *menu = w.adapter->ToolMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction *> actions = menu->actions();
  ASSERT_EQ(actions.size(), 24);
  for (int i = 0; i < 24; ++i) {
    // Actions and table entries match by index. Separators count as entries, so they too must be
    // in place.
    const ToolMenuItem &item = kToolMenuItems[std::size_t(i)];
    EXPECT_EQ(actions[i]->isSeparator(), item.IsSeparator()) << i;
    EXPECT_EQ(actions[i]->text().toStdString(), std::string(item.caption)) << i;
    EXPECT_FALSE(actions[i]->isCheckable());
    EXPECT_TRUE(actions[i]->isEnabled());
  }
  actions[23]->trigger(); // "Text"
  EXPECT_EQ(w.view.viewMouseTool, plrText);
  QTest::mouseClick(&w.widget, Qt::RightButton, {}, w.At(50, 50));
  // The menu is fetched again after the second click, so nothing depends on the first one still
  // existing.
  w.adapter->ToolMenu()->actions()[0]->trigger(); // "Zoom Realtime"
  EXPECT_EQ(w.view.viewMouseTool, plrZoomRealtime);
}

// What the widget shows, pixel for pixel, against an image stored beside
// the test; HS_UPDATE_GOLDEN=1 writes the images instead.
void ExpectGolden(const QImage &image, const char *name) {
  const QString path = QString(HS_TEST_DATA_DIR) + "/golden/" + name + ".png";
  // Any value switches to writing, even 0. The comparison is then skipped, so such a run proves
  // nothing about the drawing.
  if (std::getenv("HS_UPDATE_GOLDEN") != nullptr) {
    QDir().mkpath(QString(HS_TEST_DATA_DIR) + "/golden");
    ASSERT_TRUE(image.save(path)) << name;
    return;
  }
  QImage stored;
  ASSERT_TRUE(stored.load(path)) << "missing golden image " << path.toStdString();
  // A loaded PNG may come in another pixel format, so it is brought to the one Shown() returns.
  stored = stored.convertToFormat(QImage::Format_RGB32);
  // Must hold before the loops, which read both images at the same positions.
  ASSERT_EQ(stored.size(), image.size()) << name;
  // Differences are summed so that a mismatch gives one message with a count, not one per pixel.
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      differing += stored.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0) << name << " differs from its golden image";
}

TEST(ViewWidgetAdapter, ShapesDrawnWithTheMouseShowAsStored) {
  WidgetView w;
  // The tool stays active after each shape instead of falling back to select; the next one is set
  // explicitly.
  w.view.viewPersistMouseTool = 1;
  w.view.SetViewMouseTool(plrRectangle);
  w.Click(15, 15);
  w.Move(80, 70);
  w.Click(80, 70);
  w.view.SetViewMouseTool(plrEllipse);
  // The ellipse is finished by its third click, the rectangle by its second.
  w.Click(140, 100);
  w.Move(180, 100);
  w.Click(180, 100);
  w.Move(180, 130);
  w.Click(180, 130);
  w.view.SetViewMouseTool(plrPolyline);
  w.Click(20, 130);
  w.Move(100, 130);
  w.Click(100, 130);
  w.Move(120, 20);
  // A double-click: the first click, then the double-click in place of the
  // second press.
  w.Click(120, 20);
  QTest::mouseDClick(&w.widget, Qt::LeftButton, {}, w.At(120, 20));
  QTest::mouseRelease(&w.widget, Qt::LeftButton, {}, w.At(120, 20));
  ASSERT_EQ(w.view.drawing.RegisteredCount(), 3u);
  // The polyline is the selection: its handles show.
  ExpectGolden(w.Shown(), "drawn_by_mouse");
}

TEST(ViewWidgetAdapter, TheNetBandShowsOverTheShapesWhileDragging) {
  WidgetView w;
  w.DrawRectangle(40, 40, 120, 100);
  w.view.SetViewMouseTool(plrNetSelect);
  QTest::mousePress(&w.widget, Qt::LeftButton, {}, w.At(20, 20));
  // Built by hand so that the left button is reported as held, which makes this move a drag. The
  // changed button is NoButton, as for any move.
  QMouseEvent drag(QEvent::MouseMove, QPointF(w.At(150, 120)), QPointF(w.At(150, 120)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.widget, &drag);
  // Taken before the release, while the band is still on screen.
  ExpectGolden(w.Shown(), "net_band");
  QTest::mouseRelease(&w.widget, Qt::LeftButton, {}, w.At(150, 120));
  // The band from (20, 20) to (150, 120) encloses the whole rectangle, so releasing selects it.
  EXPECT_EQ(w.view.drawing.Selection().size(), 1u);
}

TEST(ViewWidgetAdapter, AWidgetResizedBetweenPaintsShowsTheWholeViewAtItsNewSize) {
  WidgetView w;
  w.DrawRectangle(40, 40, 120, 100);
  const QImage before = w.Shown();
  ASSERT_EQ(before.size(), QSize(200, 150));
  // Larger, then smaller: every paint shows the view over the whole widget.
  for (const QSize size : {QSize(260, 190), QSize(120, 90)}) {
    w.widget.resize(size);
    // Delivers what the resize has queued before the widget is grabbed.
    QApplication::processEvents();
    const QImage shown = w.Shown();
    ASSERT_EQ(shown.size(), size);
    // The rectangle stays away from the corners, so they must show background. At 260 x 190 the
    // right and bottom corners lie outside the old 200 x 150 area and would differ if the view
    // kept its former size.
    const QRgb background = shown.pixel(0, size.height() - 1);
    EXPECT_EQ(background, before.pixel(0, 149));
    EXPECT_EQ(shown.pixel(size.width() - 1, 0), background);
    EXPECT_EQ(shown.pixel(size.width() - 1, size.height() - 1), background);
  }
}

} // namespace
} // namespace plotra
