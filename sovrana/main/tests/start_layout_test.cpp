// Sovrana's first start as a new surveyor meets it, on one of the screens of
// a survey launch (this program is built once per screen, and gives the
// offscreen display that screen before the application exists): every
// window with its whole frame on the screen, so that its title bar can be
// dragged; none over the main window's title, menu and tool bars; none over
// another; no control clipped or on top of another; in both languages. The
// windows opened later from the menus, and the message window, come on the
// screen off the bars and clear of the panels kept open during a survey.
//
// The offscreen display draws no window frames: a desktop's frame is
// modelled here, a title bar of 30 pixels and borders of 4, around each
// window's client area. A picture of the whole screen, frames drawn, is
// saved for a look by eye, named by language and screen; the test's output
// names the file.
#include "main_fixture.h"

#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "testing/widget_layout.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sovrana {
namespace {

const bool kScreenChosen = [] {
  return ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" HS_SCREEN_CONFIG, 1) == 0;
}();

const QSize kScreen(HS_SCREEN_WIDTH, HS_SCREEN_HEIGHT);
// A screen of a survey launch's common size and larger has room for the
// windows opened later beside the panels; on a smaller one the start-up
// panels take it (the main window made smaller for them), and the windows
// opened later come whole on the screen, over the others where they must.
const bool kRoomForLaterWindows = kScreen.width() >= 1366;
constexpr int kTitleBar = 30, kBorder = 4;

QRect Framed(const QWidget &window) {
  return window.geometry().adjusted(-kBorder, -kTitleBar, kBorder, kBorder);
}

std::string Name(const QWidget *window) {
  return window->objectName().toStdString();
}

std::string ScreenName() {
  return std::to_string(kScreen.width()) + "x" + std::to_string(kScreen.height());
}

void Settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

// The program's shown windows.
std::vector<QWidget *> ShownWindows() {
  std::vector<QWidget *> shown;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = widget->windowType();
    if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
      shown.push_back(widget);
  }
  return shown;
}

class StartLayout : public testing::ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(kScreenChosen);
    if (!turkish()) {
      // English chosen at an earlier start; no window has a place yet.
      ASSERT_TRUE(settings().writeString("LANGUAGE", "TR", "0"));
      ASSERT_TRUE(settings().writeString("LANGUAGE", "lLanguage", "1"));
    }
    program = makeShownProgram();
    main = &program->FNav();
    windows = &program->windows();
    Settle();
    area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), kScreen) << "the offscreen display was not given this program's screen";
    ASSERT_EQ(main->state.LanguageTurkish, turkish());
  }

  bool turkish() const { return GetParam(); }
  std::string caseName() const {
    return std::string(turkish() ? "Turkish_" : "English_") + ScreenName();
  }

  // The main window's title, menu and tool bars, on the screen.
  QRect bars() const {
    QRect band = Framed(*main);
    int bottom = main->geometry().top();
    for (const QWidget *bar :
         {static_cast<const QWidget *>(main->menuBar()), static_cast<const QWidget *>(main->tDraw),
          static_cast<const QWidget *>(main->tRealtime)})
      bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
    band.setBottom(bottom - 1);
    return band;
  }

  // The main window's coordinate bar along its foot, down to its frame's.
  QRect coordinateBar() const {
    QRect band = Framed(*main);
    band.setTop(main->pRealtime->mapToGlobal(QPoint(0, 0)).y());
    return band;
  }

  bool overBars(const QRect &frame) const {
    return frame.intersects(bars()) || frame.intersects(coordinateBar());
  }

  // On the screen with its frame, off the main window's bars, and apart
  // from each of `others`.
  // With `topBarsOnly` (a window centred on the screen and on top, as the
  // device settings; a window opened later on a small screen), held off
  // the bars along the top only.
  void expectPlaced(QWidget *window, const std::vector<QWidget *> &others,
                    bool topBarsOnly = false) {
    const QRect frame = Framed(*window);
    EXPECT_TRUE(area.contains(frame)) << Name(window) << " is not whole on the screen";
    EXPECT_GE(frame.top(), area.top()) << Name(window) << "'s title bar is off the screen";
    if (window != main) {
      EXPECT_FALSE(topBarsOnly ? frame.intersects(bars()) : overBars(frame))
          << Name(window) << " covers the main window's bars";
    }
    // The other windows may lie on the main window's map.
    for (QWidget *other : others)
      if (window != main && other != window && other != main) {
        EXPECT_FALSE(frame.intersects(Framed(*other)))
            << Name(window) << " and " << Name(other) << " cover one another";
      }
  }

  // The screen as the surveyor sees it: the shown windows in the order
  // they were shown, each in its frame with its caption.
  void savePicture(const std::vector<QWidget *> &stack) {
    QImage screen(kScreen, QImage::Format_RGB32);
    screen.fill(QColor(0x3c, 0x4a, 0x5a));
    QPainter painter(&screen);
    for (QWidget *window : stack) {
      const QRect frame = Framed(*window);
      painter.fillRect(frame, QColor(0xd8, 0xdc, 0xe0));
      painter.setPen(Qt::black);
      painter.drawRect(frame.adjusted(0, 0, -1, -1));
      painter.drawText(frame.adjusted(8, 0, -8, 0).topLeft() + QPoint(0, kTitleBar - 10),
                       window->windowTitle());
      painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    painter.end();
    const QString folder = QStringLiteral(SOVRANA_GRAB_DIR);
    const QString name = QStringLiteral("start_") + QString::fromStdString(caseName());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(screen.save(path, "PNG")) << path.toStdString();
    std::cout << "picture of the first start: " << path.toStdString() << std::endl;
  }

  QRect area;
};

TEST_P(StartLayout, AFirstStartShowsEveryWindowWholeOnTheScreenOffTheBarsAndApart) {
  const SovranaWindows &w = *windows;
  // The main window and the four it shows, in the order it shows them.
  std::vector<QWidget *> shown{main, w.Navset, w.Offsets, w.fRealtime, w.fCanvas};
  std::vector<std::string> names, expected;
  for (const QWidget *window : ShownWindows())
    names.push_back(Name(window));
  for (const QWidget *window : shown)
    expected.push_back(Name(window));
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (QWidget *window : shown) {
    expectPlaced(window, shown);
    // A main window narrower than its tool bars (a small screen) shows the
    // rest of them behind their extension.
    if (window != main || main->width() >= main->sizeHint().width())
      testsupport::expectNoOverlapOrClipping(window, Name(window) + "_" + caseName());
  }
  EXPECT_EQ(w.fCanvas->size(), QSize(300, 100));

  // A status message of a receiver: the message window comes up clear of
  // the bars and of the windows already there.
  w.FMsg->showMessage(QStringLiteral("GPS: Connected to port COM3"));
  Settle();
  expectPlaced(w.FMsg, kRoomForLaterWindows ? shown : std::vector<QWidget *>{},
               !kRoomForLaterWindows);
  shown.push_back(w.FMsg);
  savePicture(shown);
}

TEST_P(StartLayout, WindowsOpenedLaterComeOnTheScreenOffTheBarsAndClearOfTheSurveyPanels) {
  const SovranaWindows &w = *windows;
  // Set up as a surveyor does: the offsets and navigation settings closed.
  w.Offsets->close();
  w.Navset->close();
  Settle();
  const std::vector<QWidget *> panels{w.fRealtime, w.fCanvas};
  struct Case {
    QWidget *window;
    QAction *command;
    bool besidePanels; // false: the window is centred on the screen, and on top
  };
  const Case cases[] = {
      {w.fRunline1, main->Generate1, true},       {w.fSVP, main->SoundVelocityProfile1, true},
      {w.FGPS, main->Parameters1, false},         {w.fLatency, main->LatencyWatchSet1, true},
      {w.FShape, main->VesselShape1, true},       {w.fTheme, main->themeSelection1, true},
      {w.Offsets, main->OffsetsandValues1, true}, {w.Navset, main->NavigationSettings1, true},
  };
  for (const Case &c : cases) {
    c.command->trigger();
    Settle();
    ASSERT_TRUE(c.window->isVisible()) << Name(c.window);
    if (kRoomForLaterWindows)
      expectPlaced(c.window, c.besidePanels ? panels : std::vector<QWidget *>{}, !c.besidePanels);
    else
      EXPECT_TRUE(area.contains(Framed(*c.window))) << Name(c.window) << " is not whole";
    c.window->hide();
  }
}

// The windows as a surveyor leaves them after a first start: the run-line
// window opened, Offsets dragged partly over the main window's lowest bar
// and Navigation Settings partly over Offsets. At every start after, each frame comes back
// exactly where and as large as it was left, whether the panels were left
// open at the close or closed before the program.
TEST_P(StartLayout, EveryFrameComesBackWhereAndAsLargeAsItWasLeft) {
  // Each shown window's frame, "left top width height".
  const auto frames = [] {
    std::map<std::string, std::string> shown;
    for (QWidget *window : ShownWindows()) {
      const QRect f = window->frameGeometry();
      shown[Name(window)] = std::to_string(f.left()) + " " + std::to_string(f.top()) + " " +
                            std::to_string(f.width()) + " " + std::to_string(f.height());
    }
    return shown;
  };
  const auto openRunlines = [this] {
    main->Generate1->trigger();
    Settle();
  };
  openRunlines();
  windows->Offsets->move(bars().left() + 100, bars().bottom() - 10);
  Settle();
  const QRect offsets = windows->Offsets->frameGeometry();
  windows->Navset->move(offsets.left() + 60, offsets.top() + 60);
  Settle();
  ASSERT_TRUE(offsets.intersects(bars()));
  ASSERT_TRUE(offsets.intersects(windows->Navset->frameGeometry()));
  const std::map<std::string, std::string> left = frames();
  for (bool closedFirst : {false, true, false}) {
    SCOPED_TRACE(closedFirst ? "the panels closed before the program" : "the panels left open");
    if (closedFirst) {
      windows->Offsets->BitBtn3->click();
      windows->Navset->close();
    }
    main->close();
    program.reset();
    program = makeShownProgram();
    main = &program->FNav();
    windows = &program->windows();
    Settle();
    openRunlines();
    EXPECT_EQ(frames(), left);
  }
}

// The places a start on a 1920 x 1080 screen stores, used at the next start
// on this screen: every window whole on the screen and off the main window's
// bars, no two panels over one another, the main window no larger than the
// screen. A place stored beyond this screen's right or bottom edge is
// loaded at its left or top edge, often over the bars: no operator left a
// window there, and none counts as come back as it was left. On the screen
// they were stored on, a place that fits there and leaves the bars free is
// kept as it is.
TEST_P(StartLayout, PlacesStoredOnALargerScreenComeBackWholeOnThisOneOffTheBarsAndApart) {
  struct Stored {
    const char *window;
    int left, top, width, height;
    bool fitsOnALargeScreen;
  };
  // The panels along the large screen's right edge and foot.
  const Stored panelsAtTheRight[] = {
      {"Navset", 1198, 141, 484, 260, true},
      {"Offsets", 1424, 527, 491, 330, true},
      {"fRealtime", 1690, 12, 225, 471, false},
      {"fCanvas", 1615, 897, 300, 100, true},
  };
  // The panels as a surveyor kept them at the right of the large screen,
  // beside a main window at its left.
  const Stored panelsKeptAtTheRight[] = {
      {"Navset", 1419, 60, 484, 260, true},
      {"Offsets", 1150, 460, 491, 330, true},
      {"fRealtime", 1650, 400, 227, 407, true},
      {"fCanvas", 1300, 900, 300, 100, true},
  };
  // The panels stacked one above the other along the large screen's right
  // edge.
  const Stored panelsStacked[] = {
      {"Navset", 1420, 20, 484, 260, true},
      {"Offsets", 1420, 320, 491, 330, true},
      {"fRealtime", 1370, 700, 227, 407, false},
      {"fCanvas", 1610, 700, 300, 100, true},
  };
  // The panels along the large screen's left edge, the main window moved
  // to its right: on a smaller screen some still fit where they were left,
  // but not beside the main window, which cannot come back there.
  const Stored panelsBesideAMainWindowAtTheRight[] = {
      {"Navset", 0, 20, 484, 260, true},
      {"Offsets", 0, 321, 491, 330, true},
      {"fRealtime", 500, 20, 227, 407, true},
      {"fCanvas", 500, 447, 300, 100, true},
  };
  // The panels at the large screen's left, beside a main window at its
  // right.
  const Stored panelsAtTheLeft[] = {
      {"Navset", 20, 60, 484, 260, true},
      {"Offsets", 20, 420, 491, 330, true},
      {"fRealtime", 540, 60, 225, 471, true},
      {"fCanvas", 540, 600, 300, 100, true},
  };
  struct Layout {
    const char *what;
    Stored main;
    std::span<const Stored> panels;
  };
  const Layout layouts[] = {
      {"the main window closed maximised", {"FNav", 0, 0, 1920, 1059, false}, panelsAtTheRight},
      {"the panels kept at the right", {"FNav", 0, 0, 1032, 734, true}, panelsKeptAtTheRight},
      {"the panels stacked", {"FNav", 0, 0, 1032, 734, true}, panelsStacked},
      {"the panels along the left edge",
       {"FNav", 760, 0, 1150, 700, true},
       panelsBesideAMainWindowAtTheRight},
      // On this screen too the main window comes back where and as large as
      // it was left; the panels stored beyond its edges do not.
      {"the main window left where this screen holds it",
       {"FNav", 3, 12, 1188, 700, true},
       panelsAtTheRight},
      // Loaded at this screen's left edge, the main window lies under panels
      // the operator left beside it: those that must move go off its bars
      // and clear of the places of those that stay where they were left,
      // whichever is shown first.
      {"the main window left beyond this screen's right edge",
       {"FNav", 1400, 40, 900, 600, false},
       panelsAtTheLeft},
  };
  for (const Layout &layout : layouts) {
    SCOPED_TRACE(layout.what);
    program.reset();
    std::vector<Stored> stored(layout.panels.begin(), layout.panels.end());
    stored.push_back(layout.main);
    for (const Stored &s : stored)
      for (const auto &[key, value] :
           {std::pair{"Left", s.left}, {"Top", s.top}, {"Width", s.width}, {"Height", s.height}})
        ASSERT_TRUE(settings().writeString(s.window, key, std::to_string(value)));
    program = makeShownProgram();
    main = &program->FNav();
    windows = &program->windows();
    Settle();
    const SovranaWindows &w = *windows;
    const std::vector<QWidget *> shown{main, w.Navset, w.Offsets, w.fRealtime, w.fCanvas};
    // A stored place is the corner of the frame the platform draws, here the
    // offscreen display's own frame rather than the one modelled above.
    for (QWidget *window : shown) {
      SCOPED_TRACE(Name(window));
      ASSERT_TRUE(window->isVisible());
      const QRect frame = window->frameGeometry();
      EXPECT_TRUE(area.contains(frame)) << "not whole on the screen";
      if (window == main) continue;
      EXPECT_FALSE(overBars(frame)) << "over the main window's bars";
      for (QWidget *other : shown)
        if (other != main && other != window) {
          EXPECT_FALSE(frame.intersects(other->frameGeometry())) << "over " << Name(other);
        }
      const Stored &s = *std::find_if(stored.begin(), stored.end(),
                                      [&](const Stored &s) { return Name(window) == s.window; });
      if (kScreen == QSize(1920, 1080) && s.fitsOnALargeScreen) {
        EXPECT_EQ(frame.topLeft(), QPoint(s.left, s.top));
      }
    }
    EXPECT_EQ(w.fCanvas->height(), 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, StartLayout, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "Turkish" : "English");
                         });

} // namespace
} // namespace sovrana
