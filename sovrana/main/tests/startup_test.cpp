/*
 * Tests of how the program starts: what a first start shows, how stored settings are applied, what
 * is told about those that cannot be used, and where the settings file is looked for. Tests that
 * need stored values write them to the fixture's settings before building the program, since the
 * start is what applies them. They then read the result from the shown windows, the recorded
 * message boxes and the events log. Tests that restart destroy one program before building the
 * next, so what passes between them goes through the stored settings. The last two build no
 * program: they call the style and path functions directly, with a recording style manager and a
 * lookup that stands in for the environment.
 */
#include "main_fixture.h"

#include "sovrana/core/day_folders.h"
#include "sovrana/main/startup.h"
#include "sovrana/main/window_places.h"

#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <map>
#include <unistd.h>

namespace sovrana {
namespace {

class Startup : public testing::MainWindowTest {
protected:
  // A failed ASSERT here ends only this helper: the failure is recorded, but the calling test runs
  // on with the setting missing.
  void writeSetting(const char *section, const char *key, const std::string &value) {
    ASSERT_TRUE(settings().writeString(section, key, value));
  }
};

TEST_F(Startup, AFirstStartShowsTheFourWindowsAnEmptyMapAtTheDefaultExtentsAndMakesNoFolders) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  SovranaWindows &w = program->windows();
  // Every window exists.
  const void *windows[] = {w.FNav,      w.FShape,    w.FGPS,   w.fRealtime, w.FMsg,
                           w.Offsets,   w.formAbout, w.Navset, w.fSVP,      w.fTheme,
                           w.fRunline1, w.fLatency,  w.fCanvas};
  // The windows are of different classes, so they are compared as untyped pointers. Being created
  // is all that is asked of them here; the visible ones are checked next.
  for (const void *window : windows)
    EXPECT_NE(window, nullptr);
  EXPECT_TRUE(w.Navset->isVisible());
  EXPECT_TRUE(w.Offsets->isVisible());
  EXPECT_TRUE(w.fRealtime->isVisible());
  EXPECT_TRUE(w.fCanvas->isVisible());
  EXPECT_TRUE(main.cGrid->isChecked());
  EXPECT_TRUE(main.state.LanguageTurkish);
  EXPECT_DOUBLE_EQ(main.fcad.GetWorldLeft(), 0);
  // The control keeps square pixels: the right edge follows the view's shape.
  EXPECT_GE(main.fcad.GetWorldRight(), 1000);
  EXPECT_DOUBLE_EQ(main.fcad.GetWorldTop(), 1000);
  EXPECT_DOUBLE_EQ(main.fcad.GetWorldBottom(), 0);
  // The eight standard layers in the show step's order, the last current.
  const short grid = main.state.GridLayer;
  // The layers must be numbered without a gap from the grid layer: with the grid at 1, the vessel
  // is 2 and the event numbers are 8. A layer added or moved in the show step shifts the numbers
  // after it and fails here.
  EXPECT_EQ(main.state.VesselLayer, grid + 1);
  EXPECT_EQ(main.state.TrackFixLayer, grid + 2);
  EXPECT_EQ(main.state.TrackNoFixLayer, grid + 3);
  EXPECT_EQ(main.state.TrackFloatLayer, grid + 4);
  EXPECT_EQ(main.state.TempShapeLayer, grid + 5);
  EXPECT_EQ(main.state.UserShapeLayer, grid + 6);
  EXPECT_EQ(main.state.EventNumberLayer, grid + 7);
  EXPECT_EQ(main.fcad.GetLayerNumber(), main.state.EventNumberLayer);
  EXPECT_EQ(main.fcad.GetLayerAction(main.state.UserShapeLayer), 15);
  EXPECT_EQ(main.fcad.LayerFindByName(QStringLiteral("Marvesta Vessel")), main.state.VesselLayer);
  // At the top-left corner of the screen with its frame, title bar included.
  const FrameMargins frame = AssumedFrame(main);
  EXPECT_EQ(main.geometry().topLeft(), QPoint(frame.left, frame.top));
  // Start-up makes no folder: the day's tree is made on demand.
  EXPECT_FALSE(std::filesystem::exists(home() / "SOV"));
  EXPECT_TRUE(messages.shown.empty());
}

// The stored corner is off the screen both ways: 20 pixels beyond the left edge and 100 below the
// foot. The window must come back at 0, 0 with its stored size of 700 by 500 unchanged.
TEST_F(Startup, StoredSettingsAreAppliedAndThePlacementKeptOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  writeSetting("GRID SETTINGS", "Grid Show", "0");
  writeSetting("LANGUAGE", "TR", "0");
  writeSetting("CANVAS", "PlanWorldLeft", "-250.5");
  writeSetting("CANVAS", "PlanWorldRight", "750");
  writeSetting("CANVAS", "PlanWorldTop", "900");
  writeSetting("CANVAS", "PlanWorldBottom", "-100");
  writeSetting("FNav", "Left", "-20");
  writeSetting("FNav", "Top", std::to_string(screen.height() + 100));
  writeSetting("FNav", "Width", "700");
  writeSetting("FNav", "Height", "500");
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  EXPECT_FALSE(main.cGrid->isChecked());
  EXPECT_FALSE(main.state.LanguageTurkish);
  EXPECT_EQ(main.windowTitle(), QStringLiteral("Sovrana - "));
  // Left, top and bottom must come back as stored, while the right edge has only a lower bound.
  // The stored extents are 1000.5 wide and 1000 high, nearly square, so a view wider than that
  // shows more to the right of 750.
  EXPECT_NEAR(main.fcad.GetWorldLeft(), -250.5, 1e-6);
  EXPECT_GE(main.fcad.GetWorldRight(), 750); // widened to square pixels
  EXPECT_NEAR(main.fcad.GetWorldTop(), 900, 1e-6);
  EXPECT_NEAR(main.fcad.GetWorldBottom(), -100, 1e-6);
  // In Qt, pos() is the corner of the window's frame, while the geometry() used in the first-start
  // test is that of the client area inside it.
  EXPECT_EQ(main.pos(), QPoint(0, 0));
  EXPECT_EQ(main.size(), QSize(700, 500));
}

// What the operator leaves comes back at the next start: a main window
// closed maximised is maximised again (and one closed not maximised is
// not), and the real-time panel is as high as it was left, from the start
// on, whichever message type (that shows or hides its low-frequency depth)
// was chosen.
TEST_F(Startup, AMaximisedMainWindowAndTheRealtimePanelsHeightComeBackAsTheyWereLeft) {
  // The settings carry over from one pass to the next, so the order matters: the second pass
  // starts from a stored maximised window and must clear that, and the third must set it again.
  for (bool maximised : {true, false, true}) {
    SCOPED_TRACE(maximised ? "closed maximised" : "closed not maximised");
    auto program = makeShownProgram();
    TFNav &main = program->FNav();
    if (maximised)
      main.showMaximized();
    else
      main.showNormal();
    QCoreApplication::processEvents();
    // The window must really be in the wanted state before it is closed, otherwise the restart
    // below would prove nothing.
    ASSERT_EQ(main.isMaximized(), maximised);
    main.close();
    // Destroyed before the next one is built: the assignment alone would construct the new program
    // while the old one still lived.
    program.reset();
    program = makeShownProgram();
    QCoreApplication::processEvents();
    EXPECT_EQ(program->FNav().isMaximized(), maximised);
    EXPECT_EQ(settings().readString("FNav", "Maximized"), maximised ? "1" : "0");
    program->FNav().close();
  }
  for (const char *type : {"Marvesta SMT", "Marvesta XDR LO", "OTHER"}) {
    SCOPED_TRACE(type);
    writeSetting("SENSOR COMUNICATION SETTINGS", "cSBESMessage", type);
    auto program = makeShownProgram();
    TfRealtime &panel = *program->windows().fRealtime;
    QCoreApplication::processEvents();
    // Taken after the pending events have run, so that the height is the settled one and not one
    // from the middle of the layout.
    const int atStart = panel.height();
    // The device settings' step ten seconds after the start.
    program->windows().FGPS->applyMessageTypeAtStart();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.height(), atStart);
    program->FNav().close();
  }
}

// The program is built by hand here because settingsElsewhere has to be set in the services before
// the constructor receives them. The pass with the flag off shows that the same steps raise no box
// at all, so the single box in the other pass comes from the flag.
TEST_F(Startup, SettingsKeptOutsideTheProgramsFolderAreNamedOnceAtTheStart) {
  for (const bool elsewhere : {false, true}) {
    // Emptied on each pass, so that the count below belongs to this program alone.
    messages.shown.clear();
    ProgramServices services{environment(), modal, styles, dir / "bin" / "sovrana"};
    services.settingsElsewhere = elsewhere;
    std::filesystem::create_directories(home());
    auto program = std::make_unique<SovranaProgram>(services);
    TFNav &main = program->FNav();
    main.show();
    QCoreApplication::processEvents();
    // Shown again, and saving the project and the settings: nothing more.
    main.hide();
    // A second show event: the notice must not be tied to every showing of the main window.
    main.show();
    main.Save1->trigger();
    program->windows().Navset->close();
    if (!elsewhere) {
      EXPECT_TRUE(messages.shown.empty());
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, platform::qt::MessageIcon::Information);
    // In the language of the start (Turkish at a first start).
    EXPECT_EQ(messages.shown[0].text,
              QString::fromUtf8("Program klasörüne ayar dosyası yazılamıyor; ayarlar şurada "
                                "tutuluyor: ") +
                  QString::fromStdString(settingsPath().string()) + ".");
  }
}

// A settings file edited by hand: every number a sounding or a fix depends
// on that cannot be used is told once at the start, in the message window
// and the events log, naming the field and what is used instead; a value
// not entered yet (an empty offset) is not, and nothing is told twice.
TEST_F(Startup, EverySettingStoredUnusableIsToldOnceAtTheStartWithWhatIsUsedInstead) {
  // English is chosen so that the messages can be compared with the English texts below.
  writeSetting("LANGUAGE", "TR", "0");
  writeSetting("LANGUAGE", "lLanguage", "1");
  writeSetting("ECHOSOUNDER_OFFSETS", "Offset A", "0,45");
  // A usable value among the bad ones, like the update rate of 1000 below: neither may appear in
  // the list of what is told.
  writeSetting("ECHOSOUNDER_OFFSETS", "SV", "1520");
  // Well formed but too large for a double, so a check of the characters alone would let it
  // through. The tolerance of 25x below is the opposite case: it begins with a good number and has
  // text left over.
  writeSetting("ECHOSOUNDER_OFFSETS", "Tide Height", "1e999");
  writeSetting("NAVIGATION_SETTINGS", "edDepthAlert", "abc");
  writeSetting("NAVIGATION_SETTINGS", "eUpdateRate", "1000");
  writeSetting("NAVIGATION_SETTINGS", "TrackInterval", "x");
  writeSetting("SENSOR COMUNICATION SETTINGS", "cSBESMessage", "NMEA DPT");
  writeSetting("SENSOR COMUNICATION SETTINGS", "eSBESFormat", "%*6s;%lf");
  writeSetting("LATENCY", "eLatencyTol", "25x");
  writeSetting("SVP", "cUseSVP", "1"); // no profile built yet
  auto program = makeShownProgram();
  const QStringList told =
      program->windows().FMsg->Msg->toPlainText().split('\n', Qt::SkipEmptyParts);
  // The lists are compared whole, so the order of the messages counts as well as their text, and
  // an extra message fails too. The name for TrackInterval is read from the window's own label.
  const QStringList expected{
      "Offset A: '0,45' cannot be used; soundings are corrected with a draft of 0 m, and the "
      "records carry 0.00. Numbers take a point as the decimal separator (0.45).",
      "Tide Ht: '1e999' cannot be used; the records carry a manual tide of 0.00.",
      "Shallow Depth Alert: 'abc' cannot be used; no shallow-water alarm is raised, and every "
      "sounding is logged.",
      "SBES format: '%*6s;%lf' cannot be used; NMEA DPT sentences are read with the type's own "
      "format %*6s,%lf instead.",
      "Sound velocity profile: '' cannot be used; it has no line: no sounding is logged while it "
      "is in use, and each is counted.",
      program->windows().Navset->Label3->text() + ": 'x' cannot be used; 0 is used instead.",
      "Tolerence: '25x' cannot be used; 500 ms is used instead.",
  };
  EXPECT_EQ(told, expected) << told.join('\n').toStdString();
  const std::string events = fileText(EventsLogFile(folders(), "2014-03-05"));
  for (const QString &line : expected) {
    // The leading tab ties the match to the start of a field in the log line, so the text is not
    // found in the middle of a longer one.
    const std::string entry = "\t" + line.toStdString();
    const auto at = events.find(entry);
    EXPECT_NE(at, std::string::npos) << line.toStdString();
    // Searching on from one past the first match finds a second entry. If there was no first
    // match, npos + 1 wraps to 0 and the search runs from the beginning and again finds nothing,
    // so only the check above fails.
    EXPECT_EQ(events.find(entry, at + 1), std::string::npos) << "twice: " << line.toStdString();
  }
  EXPECT_TRUE(messages.shown.empty()) << "told, not put in the way in a box";
  // The first map ticks and a second showing tell nothing again.
  QTest::qWait(300);
  // Hidden first, because show() on a window already visible would bring no new show event.
  program->FNav().hide();
  program->FNav().show();
  EXPECT_EQ(program->windows().FMsg->Msg->toPlainText().split('\n', Qt::SkipEmptyParts), told);
}

// The file named is not created by this test. The grid layer still found under its name and the
// visible canvas window show that the start went on past the failed load.
TEST_F(Startup, ALastProjectThatCannotBeReadLeavesTheMapAsItIsWithoutAMessage) {
  writeSetting("FILE", "Last File Saved       ", (dir / "gone.sov").string());
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(main.fcad.LayerFindByName(QStringLiteral("Marvesta Grid")), main.state.GridLayer);
  EXPECT_TRUE(program->windows().fCanvas->isVisible());
}

TEST_F(Startup, OnlyAStyleOtherThanTheDefaultIsAppliedAndItsFailureShown) {
  class Styles : public StyleManager {
  public:
    // Fills in an error even for the style it accepts, so the Fusion case proves that the returned
    // value, not the error text, decides whether a box is shown.
    bool apply(const QString &name, QString &error) override {
      asked.push_back(name);
      error = QStringLiteral("unknown style ") + name;
      return name == QStringLiteral("Fusion");
    }
    QStringList asked;
  };
  struct Case {
    const char *name;
    bool asked, applied, shown;
  };
  // The default's name is compared with its case: the exact spelling is never passed to the style
  // manager and counts as not applied, while the lower-case spelling is tried like any other name
  // and fails.
  const Case cases[] = {
      {"Sovrana - Default", false, false, false},
      {"sovrana - default", true, false, true},
      {"Fusion", true, true, false},
  };
  for (const Case &c : cases) {
    Styles styles;
    platform::qt::RecordingMessageBoxes boxes;
    EXPECT_EQ(ApplyStartStyle(c.name, styles, boxes), c.applied) << c.name;
    EXPECT_EQ(styles.asked.size(), c.asked ? 1 : 0) << c.name;
    // An ASSERT, since the text of the first box is read next and an empty list would be read out
    // of range.
    ASSERT_EQ(boxes.shown.size(), c.shown ? 1u : 0u) << c.name;
    if (c.shown) {
      EXPECT_EQ(boxes.shown[0].text, QStringLiteral("unknown style ") + c.name);
    }
  }
}

// Three choices in order: the file the variable names, the program's folder, then the
// configuration folder. The stage files follow the fallback but not the variable: with SOVRANA_INI
// set they stay beside the program. The day's folders lie under HOME in all three cases.
TEST_F(Startup, SettingsFollowTheVariableThenTheProgramFolderThenTheConfigurationFolder) {
  const std::filesystem::path bin = dir / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path missing = dir / "gone";
  struct Case {
    const char *what;
    std::filesystem::path program;
    const char *sovranaIni;
    std::filesystem::path expected;
    bool fallback;
    std::filesystem::path stages; // the name the profile's stage files take
  };
  // Kept in a variable of its own because the table holds only a pointer to its characters.
  const std::string named = (dir / "elsewhere.INI").string();
  const Case cases[] = {
      {"named by SOVRANA_INI", bin / "sovrana", named.c_str(), named, false, bin / "sovrana"},
      {"beside the program", bin / "sovrana", nullptr, bin / "sovrana.INI", false, bin / "sovrana"},
      {"program folder cannot take it", missing / "sovrana", nullptr,
       dir / "config" / "Sovrana" / "sovrana.INI", true, dir / "config" / "Sovrana" / "sovrana"},
  };
  for (const Case &c : cases) {
    const std::string config = (dir / "config").string();
    const std::string homeText = home().string();
    const std::map<std::string, const char *> variables = {{"SOVRANA_INI", c.sovranaIni},
                                                           {"XDG_CONFIG_HOME", config.c_str()},
                                                           {"HOME", homeText.c_str()}};
    // Answers as getenv does, with null for a variable that is not set. SOVRANA_INI is in the map
    // even when its value is null, so both ways of being unset give the same answer.
    const StartupPaths paths = StartupPathsFor(c.program, "2014-03-05", [&](const char *name) {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second;
    });
    EXPECT_EQ(paths.settings.path, c.expected) << c.what;
    EXPECT_EQ(paths.settings.fallback, c.fallback) << c.what;
    EXPECT_EQ(paths.profileStagesBase, c.stages) << c.what;
    EXPECT_EQ(paths.folders.DayProjectFolder, home() / "SOV" / "2014-03-05" / "SOV") << c.what;
    if (c.fallback) {
      // The fallback folder is made, so the settings can be written there.
      EXPECT_TRUE(platform::profile::ProfileFile(paths.settings.path)
                      .writeString("APPLICATION", "ThemeStyle", "x"))
          << c.what;
    }
  }
  // Root may write whatever the permission bits say, so the folder would not count as locked and
  // the fallback would not be taken.
  if (::geteuid() != 0) {
    // A program folder that exists but may not be written.
    const std::filesystem::path locked = dir / "locked";
    std::filesystem::create_directories(locked);
    // Read and search are left and write is taken away, so the folder is found but no file can be
    // created in it. This differs from the missing folder in the table above.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    const std::string config = (dir / "config").string();
    const StartupPaths paths =
        StartupPathsFor(locked / "sovrana", "2014-03-05", [&](const char *name) -> const char * {
          return std::string_view(name) == "XDG_CONFIG_HOME" ? config.c_str() : nullptr;
        });
    EXPECT_TRUE(paths.settings.fallback);
    EXPECT_EQ(paths.profileStagesBase, dir / "config" / "Sovrana" / "sovrana");
    // Gives the folder its write permission back for the clean-up. The checks before it are
    // EXPECTs, which carry on after a failure, so this line is still reached when one of them
    // fails.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

} // namespace
} // namespace sovrana
