// The program's windows bound to one another: buttons of one window that run
// the commands of another, checked on the real drawing control.
#include "main_fixture.h"

#include "sovrana/main/project_files.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "gnss/serial/vosk_gps_receiver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace sovrana {
namespace {

class WindowBindings : public testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    startProgram();
    main->show();
    QCoreApplication::processEvents();
  }
  double viewWidth() const { return main->fcad.GetWorldRight() - main->fcad.GetWorldLeft(); }
  std::filesystem::path automaticName() const {
    return folders().DayProjectFolder / "2014-03-05 1407.sov";
  }
};

TEST_F(WindowBindings, TheToolBarsFileButtonsSaveTheAutomaticProjectAndOpenAChosenOne) {
  const int saved = main->fcad.DrawLine(10, 20, 300, 400, main->state.UserShapeLayer);
  main->fcad.SetShapePenWidth(saved, 3);
  main->ToolButton158->click();
  ASSERT_TRUE(std::filesystem::exists(automaticName()));
  EXPECT_EQ(main->windowTitle(),
            QStringLiteral("Sovrana - ") + QString::fromStdString(automaticName().string()));

  const int later = main->fcad.DrawCircle(0, 0, 50, main->state.UserShapeLayer);
  main->fcad.SetShapePenWidth(later, 2);
  files.answers.push_back(QString::fromStdString(automaticName().string()));
  main->ToolButton156->click();
  ASSERT_FALSE(files.opened.empty());
  EXPECT_EQ(files.opened.back().filter, kProjectFilter);
  EXPECT_NE(main->fcad.GetShapePenWidth(saved), 0);
  EXPECT_EQ(main->fcad.GetShapePenWidth(later), 0);
}

TEST_F(WindowBindings, TheRealtimePanelsZoomButtonsZoomTheMapAlsoInCompactMode) {
  TfRealtime &panel = *program->windows().fRealtime;
  struct Case {
    QToolButton *TfRealtime::*button;
    double factor;
  };
  const Case cases[] = {{&TfRealtime::ToolButton2, 0.8}, {&TfRealtime::ToolButton3, 1.2}};
  for (bool compact : {false, true}) {
    if (compact) {
      panel.btHide->click();
      QCoreApplication::processEvents();
      ASSERT_FALSE(main->findChild<QWidget *>(QStringLiteral("tDraw"))->isVisible());
    }
    for (const Case &c : cases) {
      const double before = viewWidth();
      (panel.*c.button)->click();
      EXPECT_NEAR(viewWidth(), c.factor * before, 1e-6 * before)
          << (compact ? "compact " : "normal ") << c.factor;
    }
  }
}

TEST_F(WindowBindings, OpenLogFolderOpensTheFolderOfTheGnssLogThroughThePanel) {
  std::vector<QString> opened;
  program->windows().fRealtime->openFolder = [&](const QString &folder) {
    opened.push_back(folder);
    return true;
  };
  main->ZGPS1.SetLogFile((folders().DayLogFolder / "2014-03-05 SVR_GNSS_V3.log").string());
  main->OpenLogFolder1->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ((std::filesystem::path(opened[0].toStdString()) / "").lexically_normal(),
            (folders().DayLogFolder / "").lexically_normal());
}

TEST_F(WindowBindings, TheRunlineButtonSavesTheProjectAndShowsTheRunlineWindow) {
  TfRunline1 &runlines = *program->windows().fRunline1;
  runlines.hide();
  main->tbRunline->click();
  EXPECT_TRUE(std::filesystem::exists(automaticName()));
  EXPECT_TRUE(runlines.isVisible());
}

// The run-line window asks for clicks on the map, and a click there makes
// the main window the active one: the window stays above the main window
// (in the layer of the windows on top, as the other panels), and its
// command, given again while it is open, brings it forward.
TEST_F(WindowBindings, TheRunlineWindowStaysAboveTheMainWindowAndItsCommandBringsItForward) {
  TfRunline1 &runlines = *program->windows().fRunline1;
  main->Generate1->trigger();
  ASSERT_TRUE(runlines.isVisible());
  EXPECT_TRUE(runlines.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  main->activateWindow(); // a click on the map
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  main->Generate1->trigger();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&runlines));
  EXPECT_EQ(QApplication::activeWindow(), &runlines);
}

// A window opened for the operator to act in takes the focus, whatever had
// it before: the device settings window after the box of the first press
// of Realtime, while which the operator clicked elsewhere (here the map: a
// panel that stays on top takes no focus on this display), with the focus
// in the port field the box names; and each window a menu command opens,
// also one open already behind the main window, which a click on the map
// made the active one.
TEST_F(WindowBindings, AWindowOpenedForTheOperatorTakesTheFocusWhateverHadItBefore) {
  const SovranaWindows &w = *windows;
  // The theme window's command is given before the first press of
  // Realtime, which disables it.
  const std::pair<QAction *, QWidget *> commands[] = {
      {main->VesselShape1, w.FShape},        {main->LatencyWatchSet1, w.fLatency},
      {main->Parameters1, w.FGPS},           {main->OffsetsandValues1, w.Offsets},
      {main->NavigationSettings1, w.Navset}, {main->themeSelection1, w.fTheme},
      {main->SoundVelocityProfile1, w.fSVP}, {main->Generate1, w.fRunline1},
  };
  for (const auto &[command, window] : commands) {
    SCOPED_TRACE(window->objectName().toStdString());
    for (bool openAlready : {false, true}) {
      if (!openAlready) window->hide();
      main->activateWindow(); // a click on the map
      ASSERT_TRUE(QTest::qWaitForWindowActive(main));
      command->trigger();
      QCoreApplication::processEvents(); // the menu has closed
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      EXPECT_EQ(QApplication::activeWindow(), window);
    }
  }
  for (QComboBox *field : w.FGPS->findChildren<QComboBox *>())
    if (field != w.FGPS->cSBESMessage) field->setEditText("");
  for (bool turkish : {false, true}) {
    SCOPED_TRACE(turkish ? "Turkish" : "English");
    if (turkish) main->DilTurke1->trigger();
    w.FGPS->hide();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    messages.shown.clear();
    messages.whileShown = [&] {
      main->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    };
    main->Realtime->click();
    messages.whileShown = nullptr;
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.FGPS));
    EXPECT_EQ(QApplication::activeWindow(), w.FGPS);
    EXPECT_EQ(QApplication::focusWidget(), w.FGPS->Port);
  }
}

} // namespace
} // namespace sovrana
