/*
 * Runs the main window's project commands in a real program started by the fixture, then checks
 * the files, the settings and the layer numbers in main.state that they leave behind. Answers to
 * the dialogs are queued in files.answers and messages.answers before a command is clicked;
 * afterwards files.saved, files.opened and messages.shown tell what was asked. A start, New, Open
 * and Import append fresh standard layers instead of reusing the old numbers, so expected layers
 * are counted on from the EventNumberLayer read beforehand. The later tests cover failed writes,
 * the profile stages, the close step and the menu.
 */
#include "main_fixture.h"

#include "sovrana/main/project_files.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/windows/about_window.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/theme_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "pty_pair.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace sovrana {
namespace {

using platform::qt::MessageResult;

class ProjectCommands : public testing::MainWindowTest {
protected:
  // The name comes from the fixture's clock, to the minute: 5 March 2014, 14:07. The seconds play
  // no part, so saves within one minute share a file.
  std::filesystem::path automaticName() const {
    return folders().DayProjectFolder / "2014-03-05 1407.sov";
  }
  // A shape that exists answers its pen width; a number that names none, 0.
  static bool exists(TFNav &main, int shape) { return main.fcad.GetShapePenWidth(shape) != 0; }
  // The pen width is set because exists() reads it: a line of width 0 would be taken for a missing
  // one.
  static int drawnLine(TFNav &main) {
    const int line = main.fcad.DrawLine(10, 20, 300, 400, main.state.UserShapeLayer);
    main.fcad.SetShapePenWidth(line, 3);
    return line;
  }
  // The DXF file's entities as ezdxf reads them: layer, type and points.
  static std::optional<std::multiset<std::string>> dxfEntities(const std::filesystem::path &file) {
    // Prints one row per entity, with three decimals, so a line from 10,20 ends in "10.000 20.000
    // 300.000 400.000". Entities other than LINE and CIRCLE give their layer and type without
    // points.
    const char *script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'LINE':
        p = (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif t == 'CIRCLE':
        p = (e.dxf.center.x, e.dxf.center.y, e.dxf.radius)
    else:
        p = ()
    print(e.dxf.layer, t, ' '.join('%.3f' % v for v in p))
)";
    const std::optional<std::string> out =
        testsupport::runTool(testsupport::kDebianPython, {"-c", script, file.string()});
    // A script that could not be run gives nullopt, which stays distinct from a drawing without
    // entities, whose set is empty.
    if (!out) return std::nullopt;
    // A multiset leaves the order of the entities out of a comparison but still counts duplicates,
    // so a shape written twice shows.
    std::multiset<std::string> entities;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);)
      entities.insert(line);
    return entities;
  }
};

TEST_F(ProjectCommands, SaveWritesTheAutomaticNameRecordsItAndTheNextStartLoadsIt) {
  // Kept outside the block because the first program is destroyed at its end, before the second
  // start whose layers are compared with these.
  short firstGrid = 0, lastStandard = 0;
  {
    auto program = makeShownProgram();
    TFNav &main = program->FNav();
    firstGrid = main.state.GridLayer;
    lastStandard = main.state.EventNumberLayer;
    drawnLine(main);
    main.Save1Click();
    ASSERT_TRUE(std::filesystem::exists(automaticName()));
    // A drawing file of the whole drawing: the newest signature with 'A'.
    EXPECT_EQ(fileText(automaticName()).substr(0, 14), std::string("Plotra.3100_A\0", 14));
    const QString path = QString::fromStdString(automaticName().string());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Sovrana - ") + path);
    // The raw text is searched here, where blanks pad the key before its "="; readString further
    // down finds the same key without them.
    EXPECT_NE(fileText(settingsPath()).find("Last File Saved       =" + automaticName().string()),
              std::string::npos);
    // A second save in the same minute writes the same file.
    now.Second = 59;
    main.Save1Click();
    // Counts the entries of the day's folder: a name that took the seconds in would give 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders().DayProjectFolder),
                            std::filesystem::directory_iterator()),
              1);
    // "Save As..." names its own file and leaves the last automatic save.
    const std::filesystem::path other = dir / "other.sov";
    // The dialog takes its answer from this queue, so the name has to be in it before the click.
    files.answers.push_back(QString::fromStdString(other.string()));
    main.SaveAs1Click();
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(files.saved.back().filter, kProjectFilter);
    EXPECT_EQ(main.windowTitle(),
              QStringLiteral("Sovrana  <") + QString::fromStdString(other.string()) + ">");
    EXPECT_EQ(settings().readString("FILE", "Last File Saved"), automaticName().string());
  }
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  // The project's layers come first, the new standard layers after them.
  EXPECT_EQ(main.fcad.LayerFindByName(QStringLiteral("Marvesta Grid")), firstGrid);
  // A start opens eight standard layers in a row, from GridLayer to EventNumberLayer. If the saved
  // project ended at layer 8, they are 9 to 16.
  EXPECT_EQ(main.state.GridLayer, lastStandard + 1);
  EXPECT_EQ(main.state.EventNumberLayer, lastStandard + 8);
}

TEST_F(ProjectCommands, NewAnsweredNoKeepsTheMapAndYesEmptiesItAndAppendsSevenLayers) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  // A copy, since New changes the numbers in main.state and the old ones are needed to work out
  // the new.
  const MainState before = main.state;
  const int line = drawnLine(main);
  messages.answers = {MessageResult::No};
  main.New1Click();
  // Asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("Bütün harita silinecek! Devam?"));
  EXPECT_TRUE(exists(main, line));
  EXPECT_EQ(main.state.GridLayer, before.GridLayer);

  main.state.LanguageTurkish = false;
  messages.answers = {MessageResult::Yes};
  main.New1Click();
  EXPECT_EQ(messages.shown[1].text, QStringLiteral("Entire layout will be cleared! Continue?"));
  EXPECT_FALSE(exists(main, line));
  // New appends seven layers, not eight: the vessel layer keeps its number. With a last layer of
  // 8, the grid becomes 9, the four after it 10 to 13, the user shapes 14 and the event numbers
  // 15.
  const short next = before.EventNumberLayer + 1;
  EXPECT_EQ(main.state.GridLayer, next);
  EXPECT_EQ(main.state.VesselLayer, before.VesselLayer);
  EXPECT_EQ(main.state.TrackFixLayer, next + 1);
  EXPECT_EQ(main.state.TrackNoFixLayer, next + 2);
  EXPECT_EQ(main.state.TrackFloatLayer, next + 3);
  EXPECT_EQ(main.state.TempShapeLayer, next + 4);
  EXPECT_EQ(main.state.UserShapeLayer, next + 5);
  EXPECT_EQ(main.state.EventNumberLayer, next + 6);
  // The user shape layer is a new one, so its action has to be set again; the import test expects
  // the same value.
  EXPECT_EQ(main.fcad.GetLayerAction(main.state.UserShapeLayer), 15);
}

TEST_F(ProjectCommands, OpenReplacesTheMapAndKeepsTheCaptionAndTheLastSave) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  const int saved = drawnLine(main);
  main.Save1Click();
  // The first number after the layers held in the saved file. Opening it puts the eight standard
  // layers from here to here + 7.
  const short projectLayers = main.state.EventNumberLayer + 1;
  const QString caption = main.windowTitle();
  // Drawn after the save, so the file lacks it: it survives a cancelled Open and must be gone
  // after a real one.
  const int later = main.fcad.DrawCircle(0, 0, 50, main.state.UserShapeLayer);
  main.fcad.SetShapePenWidth(later, 2);

  // No answer is queued, which the file dialog treats as a cancel.
  main.Open1Click(); // cancelled
  EXPECT_TRUE(exists(main, later));

  files.answers.push_back(QString::fromStdString(automaticName().string()));
  main.Open1Click();
  EXPECT_EQ(files.opened.back().filter, kProjectFilter);
  EXPECT_TRUE(exists(main, saved));
  EXPECT_FALSE(exists(main, later));
  EXPECT_EQ(main.state.GridLayer, projectLayers);
  EXPECT_EQ(main.state.EventNumberLayer, projectLayers + 7);
  EXPECT_EQ(main.windowTitle(), caption);
}

TEST_F(ProjectCommands, DxfExportAndImportCarryTheMapThroughTheRealControl) {
  if (!testsupport::pythonHasModule("ezdxf")) HS_SKIP_MISSING("ezdxf is not installed");
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  drawnLine(main);
  // A second type on a second layer, with a negative and a fractional value, so that layer, type
  // and sign are all seen to survive the export.
  main.fcad.DrawCircle(-50, 75, 12.5, main.state.TrackFixLayer);
  const std::filesystem::path first = dir / "map.dxf";
  files.answers.push_back(QString::fromStdString(first.string()));
  main.Export1Click();
  EXPECT_EQ(files.saved.back().filter, kDxfFilter);
  const auto exported = dxfEntities(first);
  ASSERT_TRUE(exported.has_value());
  EXPECT_EQ(exported->count("marvesta_usershape LINE 10.000 20.000 300.000 400.000"), 1u);
  EXPECT_EQ(exported->count("track_fix CIRCLE -50.000 75.000 12.500"), 1u);

  // A cancelled import still opens the standard layers.
  const short before = main.state.EventNumberLayer;
  main.Import1Click();
  EXPECT_EQ(main.state.GridLayer, before + 1);
  EXPECT_EQ(main.state.EventNumberLayer, before + 8);

  files.answers.push_back(QString::fromStdString(first.string()));
  main.Import1Click();
  EXPECT_EQ(files.opened.back().filter, kDxfFilter);
  EXPECT_EQ(main.fcad.GetLayerAction(main.state.UserShapeLayer), 15);
  const std::filesystem::path second = dir / "again.dxf";
  files.answers.push_back(QString::fromStdString(second.string()));
  main.Export1Click();
  const auto reexported = dxfEntities(second);
  ASSERT_TRUE(reexported.has_value());
  // Shapes still in the map beside their imported copies would be exported twice, and their rows
  // would then count 2 here.
  EXPECT_EQ(*reexported, *exported);
}

TEST_F(ProjectCommands, ASaveWhoseFolderCannotBeMadeIsReportedAndNotRecorded) {
  auto program = makeShownProgram();
  // The root of the day folders is a file: no folder can be made below it.
  { std::ofstream(home() / "SOV") << "not a folder"; }
  TFNav &main = program->FNav();
  const QString caption = main.windowTitle();
  main.Save1Click();
  // Two messages for one save: first the folder that could not be made, then the project file that
  // could not be written.
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Cannot create log folder")));
  EXPECT_TRUE(messages.shown[1].text.contains(QString::fromStdString(automaticName().string())));
  // The next start loads the file recorded here, so a failed save must not leave a name behind.
  EXPECT_EQ(settings().readString("FILE", "Last File Saved"), "");
  EXPECT_EQ(main.windowTitle(), caption);
}

TEST_F(ProjectCommands, SaveCopiesTheProfileStagesOnlyWhileTheProfileIsInUse) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  TfSVP &svp = *program->windows().fSVP;
  // None of the texts ends in a line break, yet the files below end each line, the last included,
  // with CR LF.
  svp.mRawSVData->setPlainText(QStringLiteral("1 1500\n2 1501"));
  svp.mRawSVExtracted->setPlainText(QStringLiteral("1500"));
  svp.mSortedAveragedSV->setPlainText(QStringLiteral("a\nb\nc"));
  svp.mSVPColumn->setPlainText(QStringLiteral("x"));
  svp.cUseSVP->setChecked(false);
  main.Save1Click();
  // is_empty throws for a path that does not exist, so this also needs the folder to be there
  // while it holds nothing.
  EXPECT_TRUE(std::filesystem::is_empty(folders().DaySvpFolder));

  svp.cUseSVP->setChecked(true);
  main.Save1Click();
  // These names carry the day without the time, unlike the project's own name.
  const std::pair<const char *, const char *> stages[] = {
      {"2014-03-05 mRawSVData.INI", "1 1500\r\n2 1501\r\n"},
      {"2014-03-05 mRawSVExtracted.INI", "1500\r\n"},
      {"2014-03-05 mSortedAveragedSV.INI", "a\r\nb\r\nc\r\n"},
      {"2014-03-05 mSVPColumn.INI", "x\r\n"},
  };
  for (const auto &[name, text] : stages)
    EXPECT_EQ(fileText(folders().DaySvpFolder / name), text) << name;
}

TEST_F(ProjectCommands, TheProfileStagesAreKeptUnderTheNameTheProgramIsGivenForThem) {
  // Where the program's folder cannot take the settings, the stages follow them.
  const std::filesystem::path config = dir / "config";
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(home());
  // Both starts use the same services. The last path is a prefix and not a folder: "sovrana" is
  // joined directly to "mSVPColumn.ini", giving "sovranamSVPColumn.ini".
  const auto run = [&] {
    return std::make_unique<SovranaProgram>(
        ProgramServices{environment(), modal, styles, dir / "bin" / "sovrana", config / "sovrana"});
  };
  auto program = run();
  TfSVP &svp = *program->windows().fSVP;
  svp.mSVPColumn->setPlainText(QStringLiteral("1500.00"));
  // Enabled by hand, as Qt ignores click() on a disabled button.
  svp.bSaveClose->setEnabled(true);
  svp.show();
  svp.bSaveClose->click();
  EXPECT_FALSE(svp.isVisible());
  EXPECT_EQ(fileText(config / "sovranamSVPColumn.ini"), "1500.00\r\n");
  // The first program has to end before the second starts, so that the lines read back can come
  // only from the file.
  program.reset();
  EXPECT_EQ(run()->windows().fSVP->profileLines(), Lines{"1500.00"});
}

TEST_F(ProjectCommands, TheCloseStepTellsWhenTheSettingsFileCannotBeWritten) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  // The settings file's place is taken by a folder: every write of it fails.
  std::filesystem::remove(settingsPath());
  std::filesystem::create_directory(settingsPath());
  // Drops what was told during the start, leaving only the messages of the close.
  messages.shown.clear();
  // The failed write is told but does not veto the close.
  EXPECT_TRUE(main.close());
  const std::string told =
      SettingsNotWrittenMessage(settingsPath().string(), main.environment().turkish());
  // Each window closed on the way tells of its own values; the main window
  // of the map's extents and the placements.
  const auto byMain = std::find_if(messages.shown.begin(), messages.shown.end(),
                                   [&](const auto &m) { return m.parent == &main; });
  ASSERT_NE(byMain, messages.shown.end());
  EXPECT_EQ(byMain->text.toStdString(), told);
}

TEST_F(ProjectCommands,
       TheCloseStepSavesClosesTheReceiversAndStoresExtentsAndThePlacementsOfTheWindowsShown) {
  // The profile window's place from an earlier start; this run never shows it.
  ASSERT_TRUE(settings().writeString("fSVP", "Left", "300"));
  // Stored before the program is made, so that it finds the place as one left by an earlier run.
  ASSERT_TRUE(settings().writeString("fSVP", "Top", "200"));
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  SovranaWindows &w = program->windows();
  bool closed = false;
  main.onClosed = [&] { closed = true; };
  platform::serial::testing::PtyPair port;
  // The custom name and the choice of spCustom both have to be set before Open, which then
  // connects to the pseudo-terminal instead of a real port.
  main.ZGPS1.SetCustomPortName(port.path());
  main.ZGPS1.SetCommPort(gnss::spCustom);
  ASSERT_TRUE(main.ZGPS1.Open());
  ASSERT_TRUE(main.ZGPS1.IsConnected());
  main.fcad.SetWorldLeft(-10);
  main.fcad.SetWorldRight(20);
  main.fcad.SetWorldTop(40);
  main.fcad.SetWorldBottom(5);
  // Taken while the window is still open, for comparison with the size stored by the close.
  const QRect geometry = main.geometry();
  EXPECT_TRUE(main.close());
  EXPECT_TRUE(closed);
  EXPECT_TRUE(std::filesystem::exists(automaticName()));
  EXPECT_FALSE(main.ZGPS1.IsConnected());
  EXPECT_FALSE(w.Navset->isVisible());
  EXPECT_FALSE(w.Offsets->isVisible());
  // Compared with what the control reports, not with the numbers set above, because it may adjust
  // the extents it is given. The check of the left edge against -10 after the loop ties them back
  // to those numbers.
  const std::pair<const char *, double> extents[] = {
      {"PlanWorldLeft", main.fcad.GetWorldLeft()},
      {"PlanWorldRight", main.fcad.GetWorldRight()},
      {"PlanWorldTop", main.fcad.GetWorldTop()},
      {"PlanWorldBottom", main.fcad.GetWorldBottom()}};
  for (const auto &[key, value] : extents)
    EXPECT_DOUBLE_EQ(std::stod(settings().readString("CANVAS", key)), value) << key;
  EXPECT_NEAR(main.fcad.GetWorldLeft(), -10, 1e-6);
  EXPECT_EQ(settings().readInteger("FNav", "Width", 0), geometry.width());
  for (const char *window : {"Offsets", "Navset", "FNav", "fRealtime", "fCanvas"})
    EXPECT_TRUE(settings().hasKey(window, "Left")) << window;
  // A window not shown keeps the place it had, or still has none, so that
  // it opens clear of the others instead of at the screen's corner.
  EXPECT_EQ(settings().readInteger("fSVP", "Left", -1), 300);
  // The default of -1 would show up if the key had been lost.
  EXPECT_EQ(settings().readInteger("fSVP", "Top", -1), 200);
  EXPECT_FALSE(settings().hasKey("fRunline1", "Left"));
}

TEST_F(ProjectCommands, MenuItemsOpenTheirWindows) {
  auto program = makeShownProgram();
  TFNav &main = program->FNav();
  SovranaWindows &w = program->windows();
  const std::pair<QAction *, QWidget *> items[] = {
      {main.Parameters1, w.FGPS},           {main.OffsetsandValues1, w.Offsets},
      {main.SoundVelocityProfile1, w.fSVP}, {main.NavigationSettings1, w.Navset},
      {main.VesselShape1, w.FShape},        {main.LatencyWatchSet1, w.fLatency},
      {main.themeSelection1, w.fTheme},
  };
  for (const auto &[action, window] : items) {
    // Some of these windows are already visible after the start, so without hiding them first the
    // check would pass even if the action did nothing.
    window->hide();
    action->trigger();
    EXPECT_TRUE(window->isVisible()) << action->objectName().toStdString();
  }
  // "Generate..." saves the project before it shows the run-line window.
  main.Generate1->trigger();
  EXPECT_TRUE(std::filesystem::exists(automaticName()));
  EXPECT_TRUE(w.fRunline1->isVisible());
  main.About1->trigger();
  // The about window is run through the modal service, which records it, so the check reads that
  // record and not the window's visibility.
  ASSERT_EQ(modal.ran.size(), 1u);
  EXPECT_EQ(modal.ran[0], w.formAbout);
}

} // namespace
} // namespace sovrana
