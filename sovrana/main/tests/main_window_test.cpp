/*
 * Checks the main window from the outside: menus, tool bars, bottom panel, receivers, event log
 * and the remote support command. Each test builds its own program with makeProgram() and reaches
 * the window through FNav(), so none relies on what another left behind. Controls are looked up by
 * their Qt object names, which makes those names part of what is tested. The log test sets the
 * fixture's clock, now, and the support test reads the fixture's list of shown messages.
 */
#include "main_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "sovrana/windows/echogram_window.h"

#include "pty_pair.h"

#include <fstream>

namespace sovrana {
namespace {

class MainWindowShell : public testing::MainWindowTest {};

TEST_F(MainWindowShell, MenusCarryTheirCaptionsAndShortcutsUnderTheFormsNames) {
  auto program = makeProgram();
  TFNav *main = &program->FNav();
  struct Item {
    const char *name;
    const char *caption;
    const char *shortcut;
  };
  const Item items[] = {
      {"New1", "New", "Ctrl+N"},
      {"Open1", "Open...", "Ctrl+O"},
      {"Save1", "Save", "Ctrl+S"},
      {"SaveAs1", "Save As...", "Ctrl+W"},
      {"Import1", "Import...", "Ctrl+I"},
      {"Export1", "Export...", "Ctrl+X"},
      {"Exit1", "Exit", "Ctrl+Q"},
      {"In1", "In", "F2"},
      {"Out1", "Out", "F3"},
      {"Extents1", "Extents", "F5"},
      {"Window1", "Window", "F4"},
      {"Dynamic1", "Dynamic", "F6"},
      {"Pan1", "Pan", "F7"},
      {"Parameters1", "Device Settings...", "F10"},
      {"OffsetsandValues1", "Offsets...", ""},
      {"SoundVelocityProfile1", "Sound Velocity Profile...", ""},
      {"NavigationSettings1", "Navigation Settings...", ""},
      {"VesselShape1", "Vessel Shape...", ""},
      {"opconNMEAMessages1", "Topcon GNSS", ""},
      {"HemisphereGNSS1", "Hemisphere GNSS", ""},
      {"GeosunGNSS1", "Geosun GNSS", ""},
      {"LeicaGNSS1", "Leica GNSS", ""},
      {"OpenLogFolder1", "Open Log Folder", "Ctrl+L"},
      {"LatencyWatchSet1", "Latency Watch/Set", ""},
      {"DilTurke1", "Türkçe", "Ctrl+T"},
      {"Dilngilizce1", "English", "Ctrl+E"},
      {"themeSelection1", "Theme Selection...", ""},
      {"ClearUnfixedTracks1", "Clear tracks unfixed", ""},
      {"ClearFixedTracks1", "Clear tracks fixed", ""},
      {"ClearUserAddedShapes1", "Clear shapes user added", ""},
      {"Deletetracksselected1", "Delete tracks selected", ""},
      {"Followvessel1", "Follow vessel", ""},
      {"Donotfollowvessel1", "Do not follow vessel", ""},
      {"MarkEvent1", "Mark Event", "F12"},
      {"Generate1", "Generate...", ""},
      {"RemoteSupport1", "Remote Support...", ""},
      {"About1", "About...", ""},
  };
  for (const Item &item : items) {
    // findChild searches the whole tree below the window, so an item may move to another menu
    // without failing here; a changed object name does fail.
    auto *action = main->findChild<QAction *>(QString::fromLatin1(item.name));
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->text().toStdString(), item.caption) << item.name;
    // QKeySequence::toString gives the portable spelling by default, so the expected text does not
    // follow the system's language. An item without a shortcut yields an empty string.
    EXPECT_EQ(action->shortcut().toString().toStdString(), item.shortcut) << item.name;
  }
  // The receivers' set-up submenu and the grid menu exist but are hidden.
  EXPECT_FALSE(main->opcon1->isVisible());
  EXPECT_FALSE(main->Grid1->isVisible());
  // The comparison covers the order as well as the titles. actions() lists hidden entries too,
  // which is why Grid is expected here.
  const QStringList menus = {"File", "Zoom", "Tools", "Edit", "Runlines", "Help", "Grid"};
  QStringList titles;
  for (QAction *menu : main->menuBar()->actions())
    titles << menu->text();
  EXPECT_EQ(titles, menus);
}

TEST_F(MainWindowShell, ToolBarsAndBottomPanelHoldTheNamedControls) {
  auto program = makeProgram();
  TFNav *main = &program->FNav();
  struct Child {
    const char *parent;
    const char *name;
    const char *caption;
  };
  // An empty caption is a real expectation: that button must carry no text.
  const Child children[] = {
      {"tDraw", "ToolButton156", "Open"},
      {"tDraw", "ToolButton158", "Save"},
      {"tDraw", "Zoomin", "Zoom In"},
      {"tDraw", "Zoomout", "Zoom Out"},
      {"tDraw", "Zoomextents", ""},
      {"tDraw", "ToolButton16", ""},
      {"tDraw", "ToolButton18", ""},
      {"tDraw", "ToolButton11", "Clear User Shapes"},
      {"tDraw", "btEventAdd", "Add Event No"},
      {"tRealtime", "Realtime", "Realtime"},
      {"tRealtime", "tbRunline", "Runline"},
      {"tRealtime", "ConnectIcon", "Settings"},
      {"tRealtime", "ToolButton23", "Delete Fix Tracks"},
      {"tRealtime", "ToolButton7", "Delete Unfix Tracks"},
      {"tRealtime", "ToolButton6", "Select Track"},
      {"tRealtime", "ToolButton4", "Delete Slected"},
      {"tRealtime", "ToolButton5", "Follow"},
      {"tRealtime", "ToolButton13", "No follow"},
  };
  for (const Child &child : children) {
    auto *bar = main->findChild<QToolBar *>(QString::fromLatin1(child.parent));
    ASSERT_NE(bar, nullptr) << child.parent;
    // The button is looked up inside its bar, not in the window, so one moved to the other bar
    // fails even with its name and caption unchanged.
    auto *button = bar->findChild<QToolButton *>(QString::fromLatin1(child.name));
    ASSERT_NE(button, nullptr) << child.name;
    EXPECT_EQ(button->text().toStdString(), child.caption) << child.name;
  }
  EXPECT_TRUE(main->Realtime->isCheckable());
  auto *panel = main->findChild<QWidget *>(QStringLiteral("pRealtime"));
  ASSERT_NE(panel, nullptr);
  for (const char *edit : {"Lat", "Lon", "Easting", "Northing", "eGridSize"})
    EXPECT_NE(panel->findChild<QLineEdit *>(QString::fromLatin1(edit)), nullptr) << edit;
  for (const char *label : {"LEasting", "LNorthing"})
    EXPECT_NE(panel->findChild<QLabel *>(QString::fromLatin1(label)), nullptr) << label;
  EXPECT_EQ(panel->findChild<QCheckBox *>(QStringLiteral("cGrid"))->text(), QStringLiteral("Grid"));
  EXPECT_FALSE(main->lLanguage->isEnabled());
}

TEST_F(MainWindowShell, ReceiversDeliverOnTheMainThreadAndTheMapTimerWaitsForAcquisition) {
  auto program = makeProgram();
  TFNav *main = &program->FNav();
  EXPECT_TRUE(main->ZGPS1.NeedSynchronization());
  EXPECT_TRUE(main->ZSENSOR.NeedSynchronization());
  EXPECT_EQ(main->ZGPS1.LogDateTimeFormat().LongTimeFormat, "hhnnsszzz");
  EXPECT_EQ(main->ZSENSOR.LogDateTimeFormat().ShortDateFormat, "YYYY-MM-DD");
  // A freshly made program has the map timer set to one tick a second, 1000 ms, but not yet
  // started.
  EXPECT_FALSE(main->tMap->isActive());
  EXPECT_EQ(main->tMap->interval(), 1000);
  // The echogram's timer is the echogram window's own, running from the start.
  EXPECT_EQ(main->tEchogram, program->windows().fCanvas->tEchogram);
  EXPECT_TRUE(main->tEchogram->isActive());
}

TEST_F(MainWindowShell, ACustomPortOpensOnlyWhenItNamesATerminalDevice) {
  auto program = makeProgram();
  gnss::TVoskGPSReceiver &sounder = program->FNav().ZSENSOR;
  platform::serial::testing::PtyPair terminal;
  // The stream below has a block of its own, so the file is written and closed before a case tries
  // to open it as a port.
  const std::filesystem::path plainFile = dir / "not-a-port";
  { std::ofstream(plainFile) << "x"; }
  struct Case {
    std::string path;
    bool opens;
  };
  // The port that opens comes first, so the later cases also show that a failed Open reports no
  // connection after an earlier one succeeded.
  const Case cases[] = {
      {terminal.path(), true},
      {plainFile.string(), false},
      {"/dev/null", false}, // a character device, but no terminal
      {(dir / "missing").string(), false},
  };
  for (const Case &c : cases) {
    sounder.SetCustomPortName(c.path);
    sounder.SetCommPort(gnss::spCustom);
    EXPECT_EQ(sounder.Open(), c.opens) << c.path;
    EXPECT_EQ(sounder.IsConnected(), c.opens) << c.path;
    // One receiver serves all the cases; closing it keeps an open port from carrying over into the
    // next.
    sounder.Close();
  }
}

TEST_F(MainWindowShell, AutoEventsGoToTodaysEventsLogMakingTheDaysFoldersWhenMissing) {
  auto program = makeProgram();
  TFNav &main = program->FNav();
  // The day's folder must not exist yet, or the first append would not prove that it makes it.
  ASSERT_FALSE(std::filesystem::exists(folders().DayLogFolder));
  EXPECT_TRUE(main.AppendAutoEvent(QStringLiteral("GPS bağlandı")));
  // Only the time moves on, so the second entry joins the same day's file. Fields are zero-padded
  // when written: 14:08:01 and 5 ms becomes 140801005.
  now.Hour = 14, now.Minute = 8, now.Second = 1, now.Millisecond = 5;
  EXPECT_TRUE(main.AppendAutoEvent(QStringLiteral("GPS Disconnected")));
  // An entry starts with its line break instead of ending with one, so the file opens with an
  // empty line and has no break after the last entry.
  EXPECT_EQ(fileText(folders().DayLogFolder / "2014-03-05 Events.log"),
            "\r\nAuto Event:\t2014-03-05 140730000\tGPS bağlandı"
            "\r\nAuto Event:\t2014-03-05 140801005\tGPS Disconnected");
  // A run that passes midnight keeps the start date's folder and begins
  // the new day's log in it.
  now = gnss::TDateTimeParts{2014, 3, 6, 0, 10, 0, 0};
  EXPECT_TRUE(main.AppendAutoEvent(QStringLiteral("x")));
  EXPECT_TRUE(std::filesystem::exists(folders().DayLogFolder / "2014-03-06 Events.log"));
}

TEST_F(MainWindowShell, RemoteSupportStartsTheSupportProgramBesideSovrana) {
  auto program = makeProgram();
  TFNav &main = program->FNav();
  // Only its owner may change the program or its folder.
  using P = std::filesystem::perms;
  // Octal 755: group and others may read and run, but not write.
  const P mode = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
  const std::filesystem::path bin = dir / "bin";
  std::filesystem::create_directories(bin);
  // Set explicitly because create_directories leaves the result to the umask: with 002 the folder
  // would be 775, writable by the group.
  std::filesystem::permissions(bin, mode);
  const std::filesystem::path marker = dir / "support started";
  {
    // The block closes the stream before the script is started. Until then its text may still sit
    // in the buffer, and Linux refuses to execute a file that is open for writing.
    std::ofstream script(bin / "Quenbor.exe");
    // A shell script in spite of its name; the first line picks the interpreter. It writes its
    // argument count to the marker, whose path is quoted because it contains a space.
    script << "#!/bin/sh\necho \"$#\" > '" << marker.string() << "'\n";
  }
  // A file made by ofstream has no execute permission, so without this the script could not be
  // started.
  std::filesystem::permissions(bin / "Quenbor.exe", mode);
  main.RemoteSupport1->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(marker); }, 5000));
  // Started with no arguments; nothing was said.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The shell creates the marker before echo writes to it, so the file can exist and still
        // be empty. getline then fails and the wait polls again until the count is there.
        std::ifstream in(marker);
        std::string count;
        return std::getline(in, count) && count == "0";
      },
      5000));
  EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace sovrana
