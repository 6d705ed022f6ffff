#include "main_fixture.h"
#include "map_testing.h"
#include "sovrana/main/sovrana_program.h"

#include "sovrana/core/day_folders.h"
#include "sovrana/main/event_marks.h"
#include "sovrana/main/map_update.h"
#include "sovrana/windows/message_window.h"

#include "platform/text/number_format.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace sovrana {
namespace {

using testing::DrawingProbe;

class EventMarksOnTheMap : public testing::MapTest {
protected:
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    startOnMap();
  }
  // The status messages of the run, and the day's events log.
  QStringList memoLines() const {
    return windows->FMsg->Msg->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  std::string eventsLog() const { return fileText(EventsLogFile(folders(), "2014-03-05")); }
};

// A fix of the GNSS receiver read `ago` before now (RTK fixed unless said).
FixSnapshot FixAt(double latitude, double longitude, std::chrono::milliseconds ago,
                  int quality = 4) {
  FixSnapshot fix;
  fix.read = std::chrono::steady_clock::now() - ago;
  fix.positioned = true;
  fix.latitude = latitude;
  fix.longitude = longitude;
  fix.quality = quality;
  return fix;
}

TEST_F(EventMarksOnTheMap, MarksAreNumberedOnAcrossRunsLabelledAtTheNewestFixAndLogged) {
  ASSERT_TRUE(CreateDataFolders(main->environment().folders).ok);
  const auto log = EventsLogFile(main->environment().folders, "2014-03-05");
  struct Mark {
    double latitude, longitude, heading;
    const char *radius;
  };
  const Mark marks[] = {{41.0, 28.5, 12.36, "10"}, {40.5, 27.0, -3.04, "25"}};
  std::string expected;
  for (const Mark &m : marks) {
    startOnMap(); // every mark in a run of its own: the counter lives in the settings
    main->state.GnssFixes.add(FixAt(m.latitude, m.longitude, std::chrono::milliseconds(0)));
    main->tMapTimer(); // the map reads its parameters
    main->state.GridHeading = m.heading;
    windows->fRealtime->lDepthHi->setText("12.34");
    windows->fRealtime->lDepthLo->setText("12.51");
    windows->FShape->edRadious->setText(m.radius);
    main->btEventAdd->click();
    const auto grid = main->mapUpdate->gridPositionOf(m.latitude, m.longitude);
    ASSERT_TRUE(grid);
    const std::string number = m.radius == std::string("10") ? "1" : "2";
    expected += "\r\nEvent No:" + number + ",\tDate & Time:2014-03-05 140730000,\tEasting:" +
                platform::text::formatFixed(grid->easting, 1) +
                ",\tNorthing:" + platform::text::formatFixed(grid->northing, 1) +
                ",\tTrue Depth:12.34,\tTrue Depth:12.51,\tHeading:" +
                platform::text::formatFixed(m.heading, 1);
    EXPECT_EQ(fileText(log), expected); // a current fix: nothing to tell

    const auto shapes = probe->shapes("event_number");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(probe->type(shapes[0]), DrawingProbe::kText);
    EXPECT_EQ(probe->text(shapes[0]), number);
    EXPECT_EQ(settings().readString("EVENTS", "Event Number", ""), number);
    const auto at = probe->points(shapes[0]);
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(at[0].x, grid->easting, 1e-6);
    EXPECT_NEAR(at[0].y, grid->northing, 1e-6);
  }
  EXPECT_TRUE(messages.shown.empty());

  // The label's font follows the radius text: a mark made with 25 and one
  // made with 10 take different fonts, a second one with 10 the same.
  main->MarkEvent1->trigger();
  windows->FShape->edRadious->setText("10");
  main->MarkEvent1->trigger();
  main->MarkEvent1->trigger();
  const auto shapes = probe->shapes("event_number");
  ASSERT_EQ(shapes.size(), 4u);
  const auto font = [&](int shape) { return probe->fontHandle(shape); };
  EXPECT_EQ(font(shapes[0]), font(shapes[1]));
  EXPECT_NE(font(shapes[1]), font(shapes[2]));
  EXPECT_EQ(font(shapes[2]), font(shapes[3]));
  EXPECT_EQ(probe->text(shapes[3]), "5");
}

TEST_F(EventMarksOnTheMap, WithoutAFixEverAMarkIsLoggedWithoutAPositionAndNotDrawn) {
  // Nothing received in this run, or only fixes that hold no position: the
  // zeros of no position (0 N 0 E) are no place to put a mark, and a depth
  // label that shows no sounding is no depth.
  for (bool noFixQuality : {false, true}) {
    SCOPED_TRACE(noFixQuality ? "fixes of quality 0" : "nothing received");
    startOnMap();
    if (noFixQuality) main->state.GnssFixes.add(FixAt(41.0, 28.5, std::chrono::milliseconds(0), 0));
    main->tMapTimer();
    main->btEventAdd->click();
    const std::string marked = eventsLog();
    const std::string line = marked.substr(marked.rfind("Event No:"));
    EXPECT_NE(line.find(",\tEasting:,\tNorthing:,\tTrue Depth:,\tTrue Depth:,\tHeading:"),
              std::string::npos)
        << line;
    EXPECT_TRUE(probe->shapes("event_number").empty());
    const std::string n = noFixQuality ? "2" : "1";
    EXPECT_EQ(memoLines().back().toStdString(),
              "Event mark " + n +
                  " has no GNSS position: none has been received in this run, so it is logged "
                  "without a position and not drawn on the map.");
  }
  // In Turkish too.
  main->state.LanguageTurkish = true;
  main->btEventAdd->click();
  EXPECT_EQ(memoLines().back().toStdString(),
            "3 numaralı olay işareti için bu çalışmada hiç GNSS konumu alınmadı: işaret konumsuz "
            "kaydedildi ve haritaya konmadı.");
}

// The map reads its geodetic parameters at its first tick; a mark made
// before it is placed all the same, and a mark whose fix the settings cannot
// place says that, not that no position came.
TEST_F(EventMarksOnTheMap, AMarkBeforeTheFirstTickIsPlacedAndOneTheSettingsCannotPlaceIsToldSo) {
  main->state.GnssFixes.add(FixAt(41.0, 28.5, std::chrono::milliseconds(0)));
  main->btEventAdd->click();
  const auto grid = main->mapUpdate->gridPositionOf(41.0, 28.5);
  ASSERT_TRUE(grid);
  const auto shapes = probe->shapes("event_number");
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_NEAR(probe->points(shapes[0]).at(0).x, grid->easting, 1e-6);
  EXPECT_TRUE(messages.shown.empty());

  startOnMap();
  windows->FGPS->edSMA->setText("");
  main->state.GnssFixes.add(FixAt(41.0, 28.5, std::chrono::milliseconds(0)));
  main->btEventAdd->click();
  EXPECT_TRUE(probe->shapes("event_number").empty());
  EXPECT_EQ(memoLines().back().toStdString(),
            "Event mark 2 has a GNSS position that the map's geodetic settings cannot place on "
            "the grid, so it is logged without a position and not drawn on the map.");
  ASSERT_EQ(messages.shown.size(), 1u); // the field, named once
  EXPECT_EQ(messages.shown[0].text,
            "Semi Major Axis: no value; the map needs it to show the vessel.");
}

TEST_F(EventMarksOnTheMap, WithoutACurrentFixAMarkTakesTheLastKnownPositionAndItsAge) {
  // The last real fix, 12 s old, then fixes without a position (a receiver
  // that lost its fix, or a reopened port before its first fix).
  main->state.GnssFixes.add(FixAt(41.0, 28.5, std::chrono::seconds(12)));
  for (int i = 0; i < 300; ++i) { // more than the recent fixes kept
    FixSnapshot cleared;
    cleared.read = std::chrono::steady_clock::now() - std::chrono::seconds(11) +
                   std::chrono::milliseconds(30 * i);
    main->state.GnssFixes.add(cleared);
  }
  main->tMapTimer();
  main->btEventAdd->click();
  const auto grid = main->mapUpdate->gridPositionOf(41.0, 28.5);
  ASSERT_TRUE(grid);
  const auto at = probe->points(probe->shapes("event_number").at(0));
  EXPECT_NEAR(at.at(0).x, grid->easting, 1e-6);
  const std::string told = memoLines().back().toStdString();
  const std::string head = "Event mark 1 has no current GNSS fix: it is placed at the last known "
                           "position (E " +
                           platform::text::formatFixed(grid->easting, 1) + ", N " +
                           platform::text::formatFixed(grid->northing, 1) + "), read 12.";
  EXPECT_EQ(told.substr(0, head.size()), head) << told;
  EXPECT_TRUE(told.ends_with(" s before the mark.")) << told;
}

TEST_F(EventMarksOnTheMap, MakesTheDaysFoldersForItsLineWhenTheyAreMissing) {
  const auto log = EventsLogFile(main->environment().folders, "2014-03-05");
  ASSERT_FALSE(std::filesystem::exists(log.parent_path()));
  main->btEventAdd->click();
  EXPECT_NE(fileText(log).find("Event No:1,"), std::string::npos);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventMarksOnTheMap, AMarkThatCannotBeLoggedIsReportedAndStillCounted) {
  // A file where the day's log folder belongs: the log cannot be written.
  const DayFolders &folders = main->environment().folders;
  std::filesystem::create_directories(folders.DayFolder);
  std::ofstream(folders.DayLogFolder) << "not a folder";
  main->state.GnssFixes.add(FixAt(41.0, 28.5, std::chrono::milliseconds(0)));
  main->tMapTimer();
  main->btEventAdd->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  const auto log = EventsLogFile(main->environment().folders, "2014-03-05");
  EXPECT_TRUE(messages.shown[0].text.contains(QString::fromStdString(log.string())));
  EXPECT_EQ(messages.shown[0].icon, platform::qt::MessageIcon::Warning);
  EXPECT_EQ(settings().readString("EVENTS", "Event Number", ""), "1");
  EXPECT_EQ(probe->shapes("event_number").size(), 1u);
}

TEST_F(EventMarksOnTheMap, MouseMovesShowCursorDistanceAndBearingFromTheLastPress) {
  QLabel &distance = *windows->fRealtime->lDistance;
  QLabel &bearing = *windows->fRealtime->lAzimuth;
  const QString before = distance.text();
  main->fcad.OnWorldMouseMove(1100, 1100);
  EXPECT_EQ(distance.text(), before); // no point pressed yet
  EXPECT_EQ(main->LEasting->text(), "E:1100.00");
  EXPECT_EQ(main->LNorthing->text(), "N:1100.00");
  EXPECT_EQ(main->state.CursorEasting, 1100);
  EXPECT_EQ(main->state.CursorNorthing, 1100);

  main->fcad.OnWorldMouseDown(1000, 1000);
  EXPECT_EQ(distance.text(), "Distance: 0.00");
  EXPECT_EQ(bearing.text(), "Bearing: 0.00");
  EXPECT_EQ(main->Easting->text(), "1000.00");
  EXPECT_EQ(main->Northing->text(), "1000.00");
  struct Case {
    double x, y;
    const char *distance, *bearing;
  };
  const Case cases[] = {{1100, 1100, "Distance: 141.42", "Bearing: 45.00"},
                        {1000, 900, "Distance: 100.00", "Bearing: 180.00"},
                        {900, 1000, "Distance: 100.00", "Bearing: 270.00"}};
  for (const Case &c : cases) {
    main->fcad.OnWorldMouseMove(c.x, c.y);
    EXPECT_EQ(distance.text(), c.distance);
    EXPECT_EQ(bearing.text(), c.bearing);
  }

  main->state.LanguageTurkish = true;
  main->fcad.OnWorldMouseDown(1000, 1000);
  EXPECT_EQ(distance.text(), "Mesafe: 0.00");
  EXPECT_EQ(bearing.text(), QString::fromUtf8("Doğrultu: 0.00"));
  main->fcad.OnWorldMouseMove(1100, 1000);
  EXPECT_EQ(bearing.text(), QString::fromUtf8("Doğrultu: 90.00"));

  // A press on a zero easting stops the read-outs until the next press.
  main->fcad.OnWorldMouseDown(0, 500);
  main->fcad.OnWorldMouseMove(300, 900);
  EXPECT_EQ(distance.text(), "Mesafe: 0.00");
}

TEST_F(EventMarksOnTheMap, PressesFillTheRunlineWindowsStartThenEndPoints) {
  TfRunline1 &runlines = *windows->fRunline1;
  const QString start = runlines.eE1->text(), end = runlines.eE2->text();
  main->fcad.OnWorldMouseDown(5, 6); // window closed: nothing picked
  EXPECT_EQ(runlines.eE1->text(), start);
  EXPECT_EQ(runlines.eE2->text(), end);

  runlines.show();
  main->fcad.OnWorldMouseDown(100.5, 200.25);
  for (QLineEdit *field : {runlines.eE1, runlines.eE11})
    EXPECT_EQ(field->text(), "100.50");
  for (QLineEdit *field : {runlines.eN1, runlines.eN11})
    EXPECT_EQ(field->text(), "200.25");
  // Closed between the two presses: the next press still ends the pair.
  runlines.hide();
  main->fcad.OnWorldMouseDown(300, 400);
  for (QLineEdit *field : {runlines.eE2, runlines.eE22})
    EXPECT_EQ(field->text(), "300.00");
  for (QLineEdit *field : {runlines.eN2, runlines.eN22})
    EXPECT_EQ(field->text(), "400.00");
  EXPECT_TRUE(runlines.bGenerate1->isEnabled());
  EXPECT_TRUE(runlines.bGenerate2->isEnabled());

  runlines.show();
  main->fcad.OnWorldMouseDown(700, 800);
  EXPECT_EQ(runlines.eE1->text(), "700.00");
  EXPECT_EQ(runlines.eE2->text(), "300.00");
}

} // namespace
} // namespace sovrana
