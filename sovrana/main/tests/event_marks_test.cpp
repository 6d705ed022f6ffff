#include "main_fixture.h"
#include "map_testing.h"
#include "sovrana/main/sovrana_program.h"

#include "sovrana/core/day_folders.h"
#include "sovrana/main/event_marks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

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
};

TEST_F(EventMarksOnTheMap, MarksAreNumberedOnAcrossRunsLabelledAtTheVesselAndLogged) {
  ASSERT_TRUE(CreateDataFolders(main->environment().folders).ok);
  const auto log = EventsLogFile(main->environment().folders, "2014-03-05");
  struct Mark {
    double easting, northing, heading;
    const char *radius;
    const char *line;
  };
  const Mark marks[] = {
      {512345.71, 4567890.14, 12.36, "10",
       "\r\nEvent No:1,\tDate & Time:2014-03-05 140730000,\tEasting:512345.7,"
       "\tNorthing:4567890.1,\tTrue Depth:12.34,\tTrue Depth:12.51,\tHeading:12.4"
       // No GNSS fix in these runs: the mark says where it was placed.
       "\r\nAuto Event:\t2014-03-05 140730000\tEvent mark 1 has no current GNSS fix: it is "
       "placed at the last known position (E 512345.7, N 4567890.1)."},
      {-20.25, 0, -3.04, "25",
       "\r\nEvent No:2,\tDate & Time:2014-03-05 140730000,\tEasting:-20.3,"
       "\tNorthing:0.0,\tTrue Depth:12.34,\tTrue Depth:12.51,\tHeading:-3.0"
       "\r\nAuto Event:\t2014-03-05 140730000\tEvent mark 2 has no current GNSS fix: it is "
       "placed at the last known position (E -20.3, N 0.0)."},
  };
  std::string expected;
  std::vector<int> labels;
  for (const Mark &m : marks) {
    startOnMap(); // every mark in a run of its own: the counter lives in the settings
    main->state.CurrentEasting = m.easting;
    main->state.CurrentNorthing = m.northing;
    main->state.GridHeading = m.heading;
    windows->fRealtime->lDepthHi->setText("12.34");
    windows->fRealtime->lDepthLo->setText("12.51");
    windows->FShape->edRadious->setText(m.radius);
    main->btEventAdd->click();
    expected += m.line;
    EXPECT_EQ(fileText(log), expected);

    const auto shapes = probe->shapes("event_number");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(probe->type(shapes[0]), DrawingProbe::kText);
    const std::string number = std::string(m.line).substr(11, 1);
    EXPECT_EQ(probe->text(shapes[0]), number);
    EXPECT_EQ(settings().readString("EVENTS", "Event Number", ""), number);
    const auto at = probe->points(shapes[0]);
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(at[0].x, m.easting, 1e-6);
    EXPECT_NEAR(at[0].y, m.northing, 1e-6);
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
