/*
 * Drives the map commands through the window's real buttons, menu items and wheel events, then
 * reads the result back from the drawing control fcad and through a DrawingProbe. The fixture
 * starts the program on the map with a known view, and tests that need shapes draw them on the
 * standard layers first. Commands, selection and highlighting share state in the control: the
 * current layer, the mouse tool, the selection and pen widths. Loops therefore reset what they
 * compare before each case, so that a result can only come from the command under test.
 */
#include "main_fixture.h"
#include "map_testing.h"
#include "sovrana/main/sovrana_program.h"

#include "sovrana/main/map_commands.h"
#include "sovrana/windows/message_window.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <QApplication>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <set>

namespace sovrana {
namespace {

using platform::qt::MessageResult;
using testing::DrawingProbe;

class MapCommandsOnTheMap : public testing::MapTest {
protected:
  // A failed ASSERT in the base SetUp only leaves that function, so the check for a fatal failure
  // is needed to keep the rest from running on a half-started program.
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    startOnMap();
    testing::SetView(main->fcad, 0, 0, 1000, 1000);
  }

  // ASSERT macros cannot be used in a function that returns a value, so a missing button is
  // reported by name with EXPECT and the pointer is returned all the same.
  QToolButton *button(const char *name) {
    auto *b = main->findChild<QToolButton *>(QString::fromUtf8(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  // These four helpers read the control's edges in world units at each call. Save their results
  // before a command runs if the old view is needed for comparison.
  double width() { return main->fcad.GetWorldRight() - main->fcad.GetWorldLeft(); }
  double height() { return main->fcad.GetWorldTop() - main->fcad.GetWorldBottom(); }
  double centreX() { return (main->fcad.GetWorldRight() + main->fcad.GetWorldLeft()) / 2; }
  double centreY() { return (main->fcad.GetWorldTop() + main->fcad.GetWorldBottom()) / 2; }

  // One point on each track layer and on the user-shape layer.
  void drawOneShapeOnEach() {
    const MainState &s = main->state;
    for (short layer : {s.TrackFixLayer, s.TrackFloatLayer, s.TrackNoFixLayer, s.UserShapeLayer})
      main->fcad.DrawPoint(100, 100, layer);
  }
  // Counts are found by layer name and come in the order fix, float, nofix, user shapes, which the
  // expected arrays below must follow.
  std::array<std::size_t, 4> shapeCounts() {
    return {probe->shapes("track_fix").size(), probe->shapes("track_float").size(),
            probe->shapes("track_nofix").size(), probe->shapes("marvesta_usershape").size()};
  }
};

TEST_F(MapCommandsOnTheMap, EachToolButtonChoosesItsMouseToolTheDrawingToolsOnTheUserLayer) {
  struct Case {
    const char *button;
    int tool;
    bool drawing; // a drawing tool: the user-shape layer becomes current
  };
  const Case cases[] = {
      {"ToolButton16", 1, true},  {"ToolButton9", 3, true},   {"ToolButton19", 4, true},
      {"ToolButton14", 5, true},  {"ToolButton15", 6, true},  {"ToolButton17", 8, true},
      {"ToolButton20", 10, true}, {"ToolButton22", 11, true}, {"ToolButton24", 12, true},
      {"ToolButton10", 17, true}, {"ToolButton18", 19, true}, {"Zoomwindow", -3, false},
      {"Zoomdynamic", -4, false}, {"Zoompan", -2, false},
  };
  for (const Case &c : cases) {
    // Starting from the grid layer shows both outcomes: a drawing tool must switch to the
    // user-shape layer, while a zoom or pan tool must leave the grid layer current.
    main->fcad.SetLayerNumber(main->state.GridLayer);
    button(c.button)->click();
    EXPECT_EQ(main->fcad.GetViewMouseTool(), c.tool) << c.button;
    EXPECT_EQ(main->fcad.GetLayerNumber(),
              c.drawing ? main->state.UserShapeLayer : main->state.GridLayer)
        << c.button;
  }
  // The loop ended on the pan tool, -2, so finding -3 here proves that the menu item itself chose
  // the zoom window.
  main->Window1->trigger();
  EXPECT_EQ(main->fcad.GetViewMouseTool(), -3);
}

TEST_F(MapCommandsOnTheMap, ZoomInAndOutScaleTheViewAboutItsCentreAndExtentsShowTheDrawing) {
  // The control widens the view to its window's shape: measure from there.
  const double w0 = width(), h0 = height(), x0 = centreX(), y0 = centreY();
  button("Zoomin")->click();
  EXPECT_NEAR(width(), 0.8 * w0, 1e-6);
  EXPECT_NEAR(height(), 0.8 * h0, 1e-6);
  // Zooming out multiplies by 1.2, so it does not undo the zoom in: a width of 1000 goes to 800
  // and then to 960.
  main->Out1->trigger();
  EXPECT_NEAR(width(), 0.96 * w0, 1e-6);
  EXPECT_NEAR(height(), 0.96 * h0, 1e-6);
  EXPECT_NEAR(centreX(), x0, 1e-6);
  EXPECT_NEAR(centreY(), y0, 1e-6);

  // The line is drawn well outside the current view, so Zoomextents has to move the view to
  // include it.
  main->fcad.DrawLine(5000, 6000, 5200, 6100, main->state.UserShapeLayer);
  button("Zoomextents")->click();
  EXPECT_LE(main->fcad.GetWorldLeft(), 5000);
  EXPECT_GE(main->fcad.GetWorldRight(), 5200);
  EXPECT_LE(main->fcad.GetWorldBottom(), 6000);
  EXPECT_GE(main->fcad.GetWorldTop(), 6100);
  // Including the line is not enough; the view must also have closed in on it, as the line is only
  // 200 wide.
  EXPECT_LT(width(), 0.96 * w0);
}

TEST_F(MapCommandsOnTheMap, TheWheelMovesTheViewTowardsTheCursorAndZooms) {
  struct Case {
    bool moved; // the mouse has moved over the map
    double cursorX, cursorY;
    bool towardsOperator; // "down"
    double divisor, scale;
  };
  // The case without a mouse move has to stay first, because the later ones leave a cursor
  // position behind.
  const Case cases[] = {
      {false, 0, 0, false, 10, 0.9},      // never moved: towards (0, 0)
      {true, 1500, 500, true, 100, 1.1},  // a hundredth of the way, 110 %
      {true, 1500, 1500, false, 10, 0.9}, // a tenth of the way, 90 %
      {true, -1, -1, false, 10, 0.9},     // at the centre: only the zoom
  };
  for (const Case &c : cases) {
    testing::SetView(main->fcad, 0, 0, 1000, 1000);
    const double w0 = width(), h0 = height(), x0 = centreX(), y0 = centreY();
    // A negative cursor value stands for the view's centre, which is known only once the control
    // has adjusted the view.
    const double cx = c.cursorX < 0 ? x0 : c.cursorX, cy = c.cursorY < 0 ? y0 : c.cursorY;
    // The request flag and the mouse tool are set to values the wheel must change, so the last two
    // checks cannot pass on leftovers.
    main->state.GridRedrawRequest = false;
    main->fcad.SetViewMouseTool(1);
    // The cursor is given in world units straight to the handler. The position inside the wheel
    // event plays no part in the expected view.
    if (c.moved) main->fcad.OnWorldMouseMove(cx, cy);
    const QPointF at(10, 10);
    // One notch of a wheel is 120 in Qt, negative when turned towards the operator.
    QWheelEvent wheel(at, main->mapToGlobal(at.toPoint()), QPoint(),
                      QPoint(0, c.towardsOperator ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(main, &wheel);
    // With the centre at 500 and the cursor at 1500, a turn away moves the centre by 1000 / 10 to
    // 600, and a turn towards the operator by 1000 / 100 to 510.
    EXPECT_NEAR(centreX(), x0 + (cx - x0) / c.divisor, 1e-6)
        << cx << (c.towardsOperator ? " down" : " up");
    EXPECT_NEAR(centreY(), y0 + (cy - y0) / c.divisor, 1e-6);
    EXPECT_NEAR(width(), c.scale * w0, 1e-6);
    EXPECT_NEAR(height(), c.scale * h0, 1e-6);
    // The wheel leaves the pan tool active, the same -2 that the Zoompan button sets.
    EXPECT_EQ(main->fcad.GetViewMouseTool(), -2);
    EXPECT_TRUE(main->state.GridRedrawRequest);
  }
}

TEST_F(MapCommandsOnTheMap, ClearingCommandsEmptyOnlyTheirLayersAndOnlyAfterAYes) {
  struct Case {
    const char *button;
    MessageResult answer;
    const char *question;
    std::array<std::size_t, 4> left; // fix, float, nofix, user shapes
  };
  const Case cases[] = {
      {"ToolButton11",
       MessageResult::No,
       "User added shapes to be deleted! Continue?",
       {1, 1, 1, 1}},
      {"ToolButton11",
       MessageResult::Yes,
       "User added shapes to be deleted! Continue?",
       {1, 1, 1, 0}},
      {"ToolButton23",
       MessageResult::Yes,
       "Fixed/Float/DGPS tracking points to be cleared. Continue?",
       {0, 0, 1, 1}},
      {"ToolButton7",
       MessageResult::Yes,
       "Autonomous tracking points to be cleared. Continue?",
       {1, 1, 0, 1}},
  };
  for (const Case &c : cases) {
    // Each case starts from exactly one shape per layer. Without this, the shapes kept by the No
    // case would be counted again in the next one.
    main->fcad.CadClearShapes(-1);
    drawOneShapeOnEach();
    messages.shown.clear();
    // The answer is queued before the click because the command asks its question while the click
    // is being handled.
    messages.answers = {c.answer};
    button(c.button)->click();
    ASSERT_EQ(messages.shown.size(), 1u) << c.button;
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(messages.shown[0].buttons, platform::qt::MessageButtons::YesNo);
    EXPECT_EQ(shapeCounts(), c.left) << c.button;
  }
  // The menu items run the same commands, in the language of the moment.
  main->state.LanguageTurkish = true;
  messages.shown.clear();
  messages.answers = {MessageResult::No};
  main->ClearFixedTracks1->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(
      messages.shown[0].text,
      QString::fromUtf8("Fixed/Float/DGPS verisi ile çizilmiş güzergahlar silinecek. Devam?"));
}

TEST_F(MapCommandsOnTheMap, DeletingTheSelectionDeletesTrackMarksAndDeselectsOtherShapes) {
  // Entering track selection gives the Delete key to the delete command and turns the highlight
  // off, so selected marks keep their pen width.
  button("ToolButton6")->click();
  EXPECT_EQ(main->Deletetracksselected1->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(main->fcad.GetCadAction(), 3);
  EXPECT_EQ(main->fcad.GetViewMouseTool(), -1);
  EXPECT_FALSE(main->mapCommands->SelectionHighlight());

  // An empty selection deletes nothing.
  drawOneShapeOnEach();
  button("ToolButton4")->click();
  EXPECT_EQ(shapeCounts(), (std::array<std::size_t, 4>{1, 1, 1, 1}));
  // The delete command turns the highlight back on even when it found nothing to delete.
  EXPECT_TRUE(main->mapCommands->SelectionHighlight());

  button("ToolButton26")->click();
  // Outside track selection the Delete key is released; the menu item still works when triggered
  // directly.
  EXPECT_TRUE(main->Deletetracksselected1->shortcut().isEmpty());
  for (const char *layer : {"track_fix", "track_float", "track_nofix", "marvesta_usershape"})
    probe->select(probe->shapes(layer).at(0));
  // The number is kept from before the deletion, so the later check concerns the same shape and
  // not just one on the same layer.
  const int user = probe->shapes("marvesta_usershape").at(0);
  main->Deletetracksselected1->trigger();
  EXPECT_EQ(shapeCounts(), (std::array<std::size_t, 4>{0, 0, 0, 1}));
  EXPECT_FALSE(probe->selected(user));
  EXPECT_EQ(main->fcad.GetShapeSelectCount(), 0);
  EXPECT_TRUE(main->mapCommands->SelectionHighlight());
}

// Uses a selection of several hundred shapes, and changes the current layer between rounds, to
// catch a deletion that skips shapes or leaves one of the layers it visited current.
TEST_F(MapCommandsOnTheMap, DeletingALargeSelectionLeavesTheSurveyorsCurrentLayerCurrent) {
  const MainState &s = main->state;
  constexpr std::size_t kMarksPerLayer = 150, kUserShapes = 40;
  // A layer other than the one the drawing tools use, and one of the track
  // layers themselves.
  std::size_t userShapes = 0;
  // The second choice is itself a layer that the deletion empties, so it must stay current
  // although its shapes go.
  for (short current : {s.VesselLayer, s.TrackNoFixLayer}) {
    // Needed in each round, because the deletion at the end of the previous one switched the
    // highlight on again.
    button("ToolButton6")->click(); // selecting without the highlight
    for (std::size_t i = 0; i < kMarksPerLayer; ++i)
      for (short layer : {s.TrackFixLayer, s.TrackFloatLayer, s.TrackNoFixLayer})
        main->fcad.DrawPoint(double(i), double(i), layer);
    for (std::size_t i = 0; i < kUserShapes; ++i)
      main->fcad.DrawPoint(double(i), -double(i), s.UserShapeLayer);
    // User shapes survive the deletion and add up: round one selects 450 marks and 40 user shapes,
    // 490 in all, round two 450 and 80, 530 in all.
    userShapes += kUserShapes;
    for (const char *layer : {"track_fix", "track_float", "track_nofix", "marvesta_usershape"})
      for (int shape : probe->shapes(layer))
        probe->select(shape);
    ASSERT_EQ(std::size_t(main->fcad.GetShapeSelectCount()), 3 * kMarksPerLayer + userShapes);
    // Set last, just before the command, so that nothing done while drawing or selecting can
    // account for the layer found afterwards.
    main->fcad.SetLayerNumber(current);
    button("ToolButton4")->click();
    EXPECT_EQ(main->fcad.GetLayerNumber(), current);
    EXPECT_EQ(shapeCounts(), (std::array<std::size_t, 4>{0, 0, 0, userShapes}));
    EXPECT_EQ(main->fcad.GetShapeSelectCount(), 0);
  }
}

TEST_F(MapCommandsOnTheMap, ASelectedTrackMarkTogglesBetweenTheTrackWidthAndThreePixels) {
  const int mark = main->fcad.DrawPoint(100, 100, main->state.TrackFixLayer);
  struct Case {
    const char *trackWidth;
    short before;
    short after;
    bool staysSelected;
  };
  // The last case fixes the order of the decision: the width is compared with the track width
  // first. Testing for the highlight width first would drop a mark whose normal width is 3.
  const Case cases[] = {
      {"2", 2, 3, true},  // drawn with the track width: highlighted
      {"2", 3, 2, false}, // highlighted: given back its width and dropped
      {"3", 3, 3, true},  // a track width of 3 changes nothing, keeps it
  };
  // Selecting the shape in the control raises its ShapeNumberSelected.
  for (const Case &c : cases) {
    windows->Navset->TrackWidth->setText(c.trackWidth);
    main->fcad.SetShapePenWidth(mark, c.before);
    // Deselecting first makes the next selection a real change, so that the control raises its
    // event for it.
    main->fcad.ShapeDeselect(mark);
    probe->select(mark);
    EXPECT_EQ(main->fcad.GetShapePenWidth(mark), c.after) << c.trackWidth << " " << c.before;
    EXPECT_EQ(probe->selected(mark), c.staysSelected) << c.trackWidth << " " << c.before;
  }
  // A stored width the control cannot draw with is taken as the map loop
  // takes it, at the nearest width it can draw, and told once in the
  // message window; the loop's own ticks tell it no more, and no box asks.
  struct Stored {
    const char *trackWidth;
    short drawn;
    QString told;
  };
  const Stored stored[] = {
      {"20", 15, "Trackline Width: '20' cannot be used; 15 is used instead."},
      {"wide", 2, "Trackline Width: 'wide' cannot be used; 2 is used instead."},
  };
  messages.shown.clear();
  for (const Stored &c : stored) {
    windows->Navset->TrackWidth->setText(c.trackWidth);
    main->fcad.SetShapePenWidth(mark, c.drawn);
    // Two selections go there and back: for '20' the pen goes from 15 to 3 and then to 15 again.
    // The cast gives both list elements the same type.
    for (short after : {short(kHighlightPenWidth), c.drawn}) {
      main->fcad.ShapeDeselect(mark);
      probe->select(mark);
      EXPECT_EQ(main->fcad.GetShapePenWidth(mark), after) << c.trackWidth;
    }
    // One tick after two selections: the three uses of the bad value together must have left a
    // single message.
    main->tMapTimer();
    EXPECT_EQ(windows->FMsg->Msg->toPlainText().count(c.told), 1) << c.trackWidth;
  }
  EXPECT_TRUE(messages.shown.empty());

  // In track-selection mode the highlight is off.
  button("ToolButton6")->click();
  // The same setting and pen width as the first case above, which widened the pen to 3; here it
  // must stay 2.
  windows->Navset->TrackWidth->setText("2");
  main->fcad.SetShapePenWidth(mark, 2);
  main->fcad.ShapeDeselect(mark);
  probe->select(mark);
  EXPECT_EQ(main->fcad.GetShapePenWidth(mark), 2);
  EXPECT_TRUE(probe->selected(mark));
}

TEST_F(MapCommandsOnTheMap, AMarkOfALoadedProjectIsHighlightedBeforeThisRunLaysOne) {
  // A run that laid a track mark and saved its project.
  main->fcad.DrawPoint(100, 100, main->state.TrackFixLayer);
  main->Save1->trigger();
  // The next run loads it at its show step and opens its own standard
  // layers after the project's: its track-layer numbers name new, empty
  // layers until it lays a mark of its own.
  probe.reset();
  // The old probe was built on the first run's drawing control, so it is dropped before a new
  // program takes over.
  startProgram();
  main->show();
  // The project is loaded while the window is being shown, so pending events are run before the
  // fields are set and the drawing is inspected.
  QCoreApplication::processEvents();
  testing::SetMapFields(*windows);
  probe = std::make_unique<DrawingProbe>(main->fcad);
  const std::vector<int> marks = probe->shapes("track_fix");
  ASSERT_EQ(marks.size(), 1u);
  // The loaded mark has to lie on a layer whose number differs from this run's own, otherwise the
  // test would not show that marks are recognised across runs.
  ASSERT_NE(main->fcad.ShapeOnLayer(marks[0]), main->state.TrackFixLayer);

  windows->Navset->TrackWidth->setText("2");
  main->fcad.SetShapePenWidth(marks[0], 2);
  // Made current before the selection so that the final check can tell whether highlighting
  // changed it.
  main->fcad.SetLayerNumber(main->state.UserShapeLayer);
  probe->select(marks[0]);
  EXPECT_EQ(main->fcad.GetShapePenWidth(marks[0]), 3);
  // The layer the drawing tools add their shapes to stays current.
  EXPECT_EQ(main->fcad.GetLayerNumber(), main->state.UserShapeLayer);
}

TEST_F(MapCommandsOnTheMap, TheHiddenGridCommandDrawsNineLinesEachWayRoundTheVessel) {
  EXPECT_FALSE(main->Grid1->isVisible());
  // The grid is centred on the nearest hundred: 1234.56 gives 1200, and the halfway value 5650
  // goes up to 5700. Lines then run from 400 below to 400 above.
  main->state.CurrentEasting = 1234.56;
  main->state.CurrentNorthing = 5650;
  // The second run must replace the first grid; if it added to it, 40 lines would be found.
  for (int run = 0; run < 2; ++run) {
    main->Grid1->trigger();
    const auto lines = probe->shapes("SOV_Grid");
    ASSERT_EQ(lines.size(), 20u) << "run " << run;
    // The sets merge lines at equal positions: the 20 lines lie on nine rows and nine columns, 18
    // distinct positions. Exact comparison works because the coordinates are whole hundreds.
    std::set<double> rows, columns;
    for (int line : lines) {
      const auto ends = probe->points(line);
      // Equal y at both ends marks a row; the rest are taken as columns.
      if (ends[0].y == ends[1].y) {
        rows.insert(ends[0].y);
        // A line reaches one full view width to each side of the centre, so it is twice as long as
        // the view is wide; columns do the same with the height.
        EXPECT_NEAR(ends[0].x, 1200 - width(), 1e-6);
        EXPECT_NEAR(ends[1].x, 1200 + width(), 1e-6);
      } else {
        columns.insert(ends[0].x);
        EXPECT_NEAR(ends[0].y, 5700 - height(), 1e-6);
        EXPECT_NEAR(ends[1].y, 5700 + height(), 1e-6);
      }
    }
    EXPECT_EQ(rows, (std::set<double>{5300, 5400, 5500, 5600, 5700, 5800, 5900, 6000, 6100}));
    EXPECT_EQ(columns, (std::set<double>{800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600}));
  }
}

} // namespace
} // namespace sovrana
