#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/realtime_panel.h"

#include "close_request.h"
#include "sovrana_windows_fixture.h"

#include "gnss/gps_receiver.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

using namespace sovrana;

// The parts of the main window the panel drives, by their names.
struct MainWindowParts {
  // Owns the toolbars, their actions and pRealtime as Qt children, so the plain pointers below
  // need no delete. Navset is a window of its own and is handed to the panel separately.
  QMainWindow window;
  QToolBar *tRealtime, *tDraw;
  QWidget *pRealtime;
  QAction *Zoomin, *Zoomout;
  int zoomIns = 0, zoomOuts = 0;
  QWidget Navset;

  MainWindowParts() {
    window.menuBar()->addMenu("File");
    tRealtime = window.addToolBar("realtime");
    // The panel is given only the main window, so these object names are its way to the parts; a
    // changed name would break the link without a compile error.
    tRealtime->setObjectName("tRealtime");
    tDraw = window.addToolBar("draw");
    tDraw->setObjectName("tDraw");
    Zoomin = tDraw->addAction("Zoom in");
    Zoomin->setObjectName("Zoomin");
    Zoomout = tDraw->addAction("Zoom out");
    Zoomout->setObjectName("Zoomout");
    QObject::connect(Zoomin, &QAction::triggered, [this] { ++zoomIns; });
    QObject::connect(Zoomout, &QAction::triggered, [this] { ++zoomOuts; });
    pRealtime = new QWidget(&window);
    pRealtime->setObjectName("pRealtime");
    window.setCentralWidget(pRealtime);
    // Both windows start visible, otherwise the checks that compact mode hides things would pass
    // without it doing anything.
    window.show();
    Navset.show();
  }
  // Compact mode is told by the window flag, not by measuring the frame.
  bool framed() const { return !window.windowFlags().testFlag(Qt::FramelessWindowHint); }
};

class RealtimePanel : public sovrana::environment_testing::WindowTest {
protected:
  std::unique_ptr<TfRealtime> create() { return std::make_unique<TfRealtime>(environment()); }
};

TEST_F(RealtimePanel, CompactModeGivesTheMainWindowToTheMapAndASecondPressRestoresIt) {
  MainWindowParts main;
  auto panel = create();
  panel->FNav = &main.window;
  panel->Navset = &main.Navset;

  panel->btHide->click();
  EXPECT_EQ(panel->hideImageIndex(), 1);
  EXPECT_FALSE(main.tRealtime->isVisible() || main.tDraw->isVisible() ||
               main.pRealtime->isVisible());
  EXPECT_FALSE(main.Navset.isVisible());
  EXPECT_FALSE(main.framed());
  EXPECT_FALSE(main.window.menuBar()->isVisible());
  // Qt hides a window when its flags change, so the panel has to show it again. This also gives
  // the checks above their meaning, as a child of a hidden window would report itself invisible
  // anyway.
  EXPECT_TRUE(main.window.isVisible());

  // The panel's zoom buttons still reach the map's commands.
  panel->ToolButton2->click();
  panel->ToolButton3->click();
  // One press in and two out, so that swapped buttons would show in the counts.
  panel->ToolButton3->click();
  EXPECT_EQ(main.zoomIns, 1);
  EXPECT_EQ(main.zoomOuts, 2);

  panel->btHide->click();
  EXPECT_EQ(panel->hideImageIndex(), 0);
  EXPECT_TRUE(main.tRealtime->isVisible() && main.tDraw->isVisible() &&
              main.pRealtime->isVisible());
  EXPECT_TRUE(main.Navset.isVisible());
  EXPECT_TRUE(main.framed());
  EXPECT_TRUE(main.window.menuBar()->isVisible());
}

// A switch of mode makes the main window's platform window anew: shown
// again, its frame (in compact mode, the window itself) keeps its corner,
// and after two switches the window is where it was.
TEST_F(RealtimePanel, CompactModeKeepsTheMainWindowsFrameWhereItWas) {
  MainWindowParts main;
  auto panel = create();
  panel->FNav = &main.window;
  panel->Navset = &main.Navset;
  const QPoint corner(200, 150);
  main.window.move(corner);
  QApplication::processEvents();
  ASSERT_EQ(main.window.frameGeometry().topLeft(), corner);
  // Where the platform draws no frame, the outer and inner corners are the same point and the test
  // could not notice one being restored as the other.
  ASSERT_NE(main.window.geometry().topLeft(), corner) << "no frame to tell the corners apart";
  // Odd presses go to compact mode and even ones back. Two full rounds are made because a small
  // shift at each switch would add up.
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    panel->btHide->click();
    QApplication::processEvents();
    EXPECT_EQ(main.framed(), press % 2 == 0);
    EXPECT_EQ(main.window.frameGeometry().topLeft(), corner);
  }
}

TEST_F(RealtimePanel, TheOneShotTimerAppliesTheChosenMessageTypeOnce) {
  sovrana::environment_testing::writeFile(
      settingsPath(), "[SENSOR COMUNICATION SETTINGS]\ncSBESMessage=Marvesta XDR LO\n");
  TFGPS settings(environment());
  auto panel = create();
  // The settings window acts on the panel's own frame through this pointer, so applying a message
  // type can show or hide it.
  settings.DepthFrameLo = panel->DepthFrameLo;
  panel->FGPS = &settings;
  // Hidden first, so that its return proves the timer's work.
  panel->DepthFrameLo->hide();
  ASSERT_TRUE(panel->Timer1);
  EXPECT_TRUE(panel->Timer1->isActive());
  EXPECT_TRUE(panel->Timer1->isSingleShot());
  // Read before the start below, which replaces the interval.
  EXPECT_EQ(panel->Timer1->interval(), 10000);

  panel->Timer1->start(1); // the ten seconds, shortened
  // The panel drops its timer after firing, so the pointer turning null is the sign that the work
  // is done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Timer1 == nullptr; }, 5000));
  // The panel itself is never shown, so isVisible() would be false whatever the frame's state;
  // this asks only about the frame within the panel.
  EXPECT_TRUE(panel->DepthFrameLo->isVisibleTo(panel.get()));
  // A scanf pattern in which the star reads a field without storing it: of the four fields parted
  // by commas only the last number is kept, as the depth.
  EXPECT_EQ(settings.eSBESFormat->text(), "%*8s,%*lf,%*8s,%lf");
  panel->Timer1Timer(); // fired once; nothing left to destroy
}

TEST_F(RealtimePanel, TheLogFolderIsTheGnssLogsOrTheDaysBeforeTheFirstAcquisition) {
  struct Case {
    const char *logFile;
    std::string folder;
  };
  const std::string dayLogFolder = (dir / "home" / "SOV" / "2026-12-14" / "LOG").string();
  // The folder is cut from the log's path up to and including the last slash, whatever day the
  // file's name carries: here the folder is of the 13th and the file of the 14th. A bare name has
  // no folder, so it falls back to the day's LOG folder, as an empty one does.
  const Case cases[] = {
      {"/data/SOV/2026-12-13/LOG/2026-12-14 SVR_GNSS_V3.log", "/data/SOV/2026-12-13/LOG/"},
      {"marvesta_GPS.log", dayLogFolder},
      {"", dayLogFolder},
  };
  for (const Case &c : cases) {
    gnss::TVoskCustomGPSReceiver gps;
    gps.SetLogFile(c.logFile);
    auto panel = create();
    panel->ZGPS1 = &gps;
    std::vector<QString> opened;
    panel->openFolder = [&](const QString &folder) {
      opened.push_back(folder);
      // True reports the folder as opened, which is why no message may appear.
      return true;
    };
    panel->btOpenLogFolder->click();
    ASSERT_EQ(opened.size(), 1u) << c.logFile;
    EXPECT_EQ(opened[0].toStdString(), c.folder);
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RealtimePanel, AFolderTheDesktopCannotOpenIsNamed) {
  auto panel = create();
  panel->openFolder = [](const QString &) { return false; };
  panel->btOpenLogFolder->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].text.endsWith("2026-12-14/LOG"))
      << messages.shown[0].text.toStdString();
}

TEST_F(RealtimePanel, TheOffsetsButtonShowsTheOffsetsWindow) {
  QWidget offsets;
  auto panel = create();
  panel->Offsets = &offsets;
  panel->btShowOffsets->click();
  EXPECT_TRUE(offsets.isVisible());
}

TEST_F(RealtimePanel, ABoxColourFillsTheBox) {
  auto panel = create();
  panel->show();
  TfRealtime::SetBoxColour(*panel->DepthFrameHi, kRed);
  // Blue also fixes the order of the three parts: with red and blue exchanged the box would come
  // out red.
  TfRealtime::SetBoxColour(*panel->GPSGroupBox, Rgb(0, 0, 255));
  // The style may shade the inside of a frame by a few levels.
  auto near = [](QColor seen, QColor wanted) {
    return std::abs(seen.red() - wanted.red()) <= 8 &&
           std::abs(seen.green() - wanted.green()) <= 8 &&
           std::abs(seen.blue() - wanted.blue()) <= 8;
  };
  const QImage hi = panel->DepthFrameHi->grab().toImage();
  // Taken 8 pixels in from the right edge at half height, clear of the title.
  EXPECT_TRUE(near(hi.pixelColor(hi.width() - 8, hi.height() / 2), QColor(255, 0, 0)));
  const QImage gps = panel->GPSGroupBox->grab().toImage();
  EXPECT_TRUE(near(gps.pixelColor(gps.width() - 8, gps.height() / 2), QColor(0, 0, 255)));
  // A neighbouring box left uncoloured shows that the colour stays within the box it was set on.
  const QImage lo = panel->DepthFrameLo->grab().toImage();
  EXPECT_FALSE(near(lo.pixelColor(lo.width() - 8, lo.height() / 2), QColor(255, 0, 0)));
}

TEST_F(RealtimePanel, ShowingRestoresThePositionButNotTheSize) {
  sovrana::environment_testing::writeFile(settingsPath(),
                                          "[fRealtime]\nLeft=120\nTop=80\nWidth=999\nHeight=999\n");
  auto panel = create();
  panel->show();
  EXPECT_EQ(panel->pos(), QPoint(120, 80));
  EXPECT_NE(panel->width(), 999);
}

TEST_F(RealtimePanel, EachLanguageColumnReachesEveryTargetOfTheWindow) {
  auto panel = create();
  // Stand for live readings, to show which column overwrites them: the Turkish one resets only the
  // high depth, the English one the low depth too. The Turkish column must therefore come first.
  panel->lDepthLo->setText("12.34");
  panel->lDepthHi->setText("12.30");
  EXPECT_EQ(ApplyLanguageColumn(*panel, "fRealtime", true), QStringList());
  EXPECT_EQ(panel->windowTitle(), "Gerçek Zamanlı Veri");
  EXPECT_EQ(panel->DepthFrameHi->title(), "Gerçek Derinlik YF");
  EXPECT_EQ(panel->lAzimuth->text(), "Doğrultu:");
  EXPECT_EQ(panel->lDepthLo->text(), "12.34") << "the Turkish column leaves it";
  EXPECT_EQ(panel->lDepthHi->text(), "::::::::::");
  EXPECT_EQ(ApplyLanguageColumn(*panel, "fRealtime", false), QStringList());
  EXPECT_EQ(panel->lDepthLo->text(), "::::::::::");
  EXPECT_EQ(panel->btOpenLogFolder->text(), "");
}

// The panel offers no close button, and no command shows it again: a close
// request from a window manager (which may offer one all the same) leaves
// it open; the program's own close at its end still closes it.
TEST_F(RealtimePanel, AWindowManagersCloseRequestLeavesThePanelOpen) {
  auto panel = create();
  panel->show();
  QApplication::processEvents();
  sovrana::testing::RequestClose(*panel);
  // Lets a request that waits in the event queue arrive; otherwise the panel would look open
  // merely because nothing had reached it yet.
  QApplication::processEvents();
  EXPECT_TRUE(panel->isVisible());
  // Qt marks a close event from the window system as spontaneous and one from close() as not, so a
  // window can tell the two apart.
  EXPECT_TRUE(panel->close());
  EXPECT_FALSE(panel->isVisible());
}

} // namespace
