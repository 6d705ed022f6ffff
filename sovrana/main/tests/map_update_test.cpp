#include "main_fixture.h"
#include "map_testing.h"
#include "sovrana/main/main_window_language.h"
#include "sovrana/main/sovrana_program.h"

#include "sovrana/main/map_commands.h"
#include "sovrana/main/map_update.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/message_window.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/text/number_format.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace sovrana {
namespace {

using platform::text::formatGeneral;
using testing::DrawingProbe;
using testsupport::numberLines;
using testsupport::runTool;

class MapLoopOnTheMap : public testing::MapTest {
protected:
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    startOnMap();
    main->state.CurrentLatitude = 41.0;
    main->state.CurrentLongitude = 28.5;
    main->state.PositionKnown = true;
    main->state.GnssCurrent = true;
    gnss::TGPSPosition &fix = main->ZGPS1.GetPosition();
    fix.FFix = 4;
    fix.FHeading = 0;
    fix.FCourse = 0;
    fix.FSatellite_Count = 12;
  }

  void tick(int times = 1) {
    for (int i = 0; i < times; ++i)
      main->tMapTimer();
  }
  void setView(double left, double bottom, double right, double top) {
    testing::SetView(main->fcad, left, bottom, right, top);
  }
};

// The grid heading of a vessel line: the bearing of its end seen from its
// start, clockwise from grid north, in degrees.
double Bearing(const DrawingProbe::Point &from, const DrawingProbe::Point &to) {
  return std::atan2(to.x - from.x, to.y - from.y) * 180 / std::numbers::pi;
}

TEST_F(MapLoopOnTheMap, DrawsTheVesselWhereProjPutsItTurnedByGeographicLibsConvergence) {
  tick();
  const auto shapes = probe->shapes("Marvesta Vessel");
  ASSERT_EQ(shapes.size(), 7u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(probe->type(shapes[i]), DrawingProbe::kLine) << i;
  EXPECT_EQ(probe->type(shapes[5]), DrawingProbe::kCircle);
  EXPECT_EQ(probe->type(shapes[6]), DrawingProbe::kCircle);
  const auto stem = probe->points(shapes[0]);
  ASSERT_EQ(stem.size(), 2u);

  // cct: WGS-84 to International 1924 without shift, then Transverse Mercator.
  const auto grid = runTool(
      "/usr/bin/cct",
      {"-d",          "6",           "+proj=pipeline", "+step",      "+proj=cart", "+ellps=WGS84",
       "+step",       "+inv",        "+proj=cart",     "+a=6378388", "+rf=297",    "+step",
       "+proj=tmerc", "+approx",     "+a=6378388",     "+rf=297",    "+lon_0=27",  "+lat_0=0",
       "+k=0.9996",   "+x_0=500000", "+y_0=0"},
      "28.5 41 0 0\n");
  if (!grid) HS_SKIP_MISSING("PROJ's cct is not installed");
  const auto position = numberLines(*grid);
  ASSERT_EQ(position.size(), 1u);
  EXPECT_NEAR(stem[0].x, static_cast<double>(position[0][0]), 2e-3);
  EXPECT_NEAR(stem[0].y, static_cast<double>(position[0][1]), 2e-3);
  EXPECT_NEAR(main->state.CurrentEasting, stem[0].x, 1e-6);
  EXPECT_NEAR(main->state.CurrentNorthing, stem[0].y, 1e-6);

  // The course is 0: the bow points along the grid convergence, whose sign
  // is the opposite of GeographicLib's meridian convergence.
  const auto tmp = runTool("/usr/bin/TransverseMercatorProj",
                           {"-l", "27", "-e", "6378388", formatGeneral(1 / 297.0)}, "41 28.5\n");
  if (!tmp) HS_SKIP_MISSING("GeographicLib's TransverseMercatorProj is not installed");
  const auto gamma = numberLines(*tmp);
  ASSERT_EQ(gamma.size(), 1u);
  EXPECT_NEAR(Bearing(stem[0], stem[1]), -static_cast<double>(gamma[0][2]), 1e-6);
  EXPECT_NEAR(main->state.GridHeading, -static_cast<double>(gamma[0][2]), 1e-6);
  EXPECT_NEAR(std::hypot(stem[1].x - stem[0].x, stem[1].y - stem[0].y), 100, 1e-6);

  const short vessel = main->state.VesselLayer;
  EXPECT_EQ(probe->layerPenColour(vessel), windows->Navset->VesselColor->colour());
  EXPECT_EQ(probe->layerPenWidth(vessel), 2);
  // Each tick draws the symbol anew rather than adding to it.
  tick();
  EXPECT_EQ(probe->shapes("Marvesta Vessel").size(), 7u);
}

TEST_F(MapLoopOnTheMap, PointsTheVesselAlongTheGyroWhenItIsEnabledOtherwiseAlongTheCourse) {
  // On the central meridian the convergence is nil.
  main->state.CurrentLongitude = 27;
  main->ZGPS1.GetPosition().FCourse = 30;
  main->ZGPS1.GetPosition().FHeading = 200;
  main->state.GyroHeading = 100;
  struct Case {
    bool gyro;
    double heading;
  };
  for (const Case c : {Case{false, 30}, Case{true, 100}}) {
    windows->FGPS->GyroEnabled->setChecked(c.gyro);
    tick();
    const auto stem = probe->points(probe->shapes("Marvesta Vessel").at(0));
    EXPECT_NEAR(Bearing(stem[0], stem[1]), c.heading, 1e-6) << c.gyro;
    EXPECT_NEAR(main->state.GridHeading, c.heading, 1e-6) << c.gyro;
  }
}

TEST_F(MapLoopOnTheMap, ShowsPositionReceiverStatusTideAndLatencyEveryTick) {
  main->state.RtkAntennaHeight = 1.834;
  main->state.RtkTide = -0.255;
  windows->fLatency->show();
  tick();
  EXPECT_EQ(main->Lat->text(), "41.00000000");
  EXPECT_EQ(main->Lon->text(), "28.50000000");
  EXPECT_EQ(windows->fRealtime->Fixed->text(), "4");
  EXPECT_EQ(windows->fRealtime->SatelliteLabel->text(), "12");
  EXPECT_EQ(windows->fRealtime->LAntennaH->text(), "1.83");
  EXPECT_EQ(windows->fRealtime->LTideHt->text(), "-0.26");
  EXPECT_FALSE(windows->fLatency->eCurrentLatency1->text().isEmpty());
  EXPECT_FALSE(windows->fLatency->eLatencyAveraged->text().isEmpty());

  windows->Offsets->show();
  tick();
  EXPECT_EQ(windows->fRealtime->LTideHt->text(), "-");
}

TEST_F(MapLoopOnTheMap, WithoutAPositionDrawsNoVesselAndShowsNoValues) {
  // Before the first fix (or after a silence cleared it) the latitude and
  // longitude are zeros: no place for the vessel, nothing to pan to, and
  // nothing the panel shows is a value.
  for (bool spokeSinceConnect : {false, true}) {
    SCOPED_TRACE(spokeSinceConnect ? "a sentence without a position" : "nothing since connect");
    main->state.PositionKnown = false;
    main->state.GnssCurrent = spokeSinceConnect;
    main->state.CurrentLatitude = 0;
    main->state.CurrentLongitude = 0;
    const double left = main->fcad.GetWorldLeft();
    tick(3);
    EXPECT_TRUE(probe->shapes("Marvesta Vessel").empty());
    EXPECT_TRUE(probe->shapes("track_fix").empty());
    EXPECT_EQ(main->fcad.GetWorldLeft(), left) << "the view follows no vessel";
    EXPECT_EQ(main->state.CurrentEasting, 0);
    EXPECT_EQ(main->Lat->text(), "");
    EXPECT_EQ(main->Lon->text(), "");
    EXPECT_EQ(windows->fRealtime->Fixed->text(), spokeSinceConnect ? "4" : ">>");
    EXPECT_EQ(windows->fRealtime->SatelliteLabel->text(), spokeSinceConnect ? "12" : ">>");
  }
  // The first position puts it on the map.
  main->state.PositionKnown = true;
  main->state.CurrentLatitude = 41.0;
  main->state.CurrentLongitude = 28.5;
  tick();
  EXPECT_EQ(probe->shapes("Marvesta Vessel").size(), 7u);
  EXPECT_GT(main->state.CurrentEasting, 600000);
}

TEST_F(MapLoopOnTheMap, LaysTrackMarksAtTheIntervalOnTheLayerAndPenOfTheFixQuality) {
  windows->Navset->TrackInterval->setText("20");
  windows->Navset->TrackWidth->setText("4");
  windows->Navset->ColorTracklines1->setColour(0x0000FF);
  windows->Navset->ColorTracklines0->setColour(0x00FFFF);
  windows->Navset->GridColor->setColour(0xFF0000);
  struct Case {
    int quality;
    const char *layer;
    unsigned colour;
  };
  // The first mark comes on the 21st tick, then every 20 ticks.
  const Case cases[] = {{4, "track_fix", 0x0000FF},
                        {3, "track_float", 0x00FFFF},
                        {6, "track_nofix", 0xFF0000},
                        {5, "track_float", 0x00FFFF}};
  int ticks = 0;
  std::map<std::string, std::size_t> expected;
  for (const Case &c : cases) {
    main->ZGPS1.GetPosition().FFix = c.quality;
    const int due = ticks == 0 ? 21 : 20;
    tick(due - 1);
    ticks += due - 1;
    for (const char *layer : {"track_fix", "track_float", "track_nofix"})
      EXPECT_EQ(probe->shapes(layer).size(), expected[layer]) << layer << " after " << ticks;
    tick();
    ++ticks;
    ++expected[c.layer];
    const auto marks = probe->shapes(c.layer);
    ASSERT_EQ(marks.size(), expected[c.layer]) << c.layer;
    EXPECT_EQ(probe->type(marks.back()), DrawingProbe::kPoint) << c.layer;
    const short layer = main->fcad.LayerFindByName(QString::fromUtf8(c.layer));
    EXPECT_EQ(probe->layerPenColour(layer), c.colour) << c.layer;
    EXPECT_EQ(probe->layerPenWidth(layer), 4) << c.layer;
  }
  EXPECT_EQ(main->state.TrackFixLayer, main->fcad.LayerFindByName("track_fix"));
  EXPECT_EQ(main->state.TrackFloatLayer, main->fcad.LayerFindByName("track_float"));
  EXPECT_EQ(main->state.TrackNoFixLayer, main->fcad.LayerFindByName("track_nofix"));
}

TEST_F(MapLoopOnTheMap, DrawsTrackLinesFromTheLastMarkWhenTracksAreLines) {
  windows->Navset->cLineOrDot->setChecked(true);
  tick();
  const double e0 = main->state.CurrentEasting, n0 = main->state.CurrentNorthing;
  main->state.CurrentLatitude = 41.001;
  tick();
  const auto marks = probe->shapes("track_fix");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(probe->type(marks[0]), DrawingProbe::kLine);
  const auto ends = probe->points(marks[0]);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].x, main->state.CurrentEasting, 1e-6);
  EXPECT_NEAR(ends[0].y, main->state.CurrentNorthing, 1e-6);
  EXPECT_NEAR(ends[1].x, e0, 1e-6);
  EXPECT_NEAR(ends[1].y, n0, 1e-6);
  EXPECT_GT(ends[0].y - ends[1].y, 100); // a thousandth of a degree north
}

TEST_F(MapLoopOnTheMap, CentresTheViewOnTheVesselOnlyInFollowMode) {
  setView(0, 0, 1000, 1000);
  const double left = main->fcad.GetWorldLeft();
  const double width0 = main->fcad.GetWorldRight() - left;
  main->ToolButton13->click(); // "No follow"
  tick();
  EXPECT_EQ(main->fcad.GetWorldLeft(), left);
  main->ToolButton5->click(); // "Follow"
  tick();
  const double width = main->fcad.GetWorldRight() - main->fcad.GetWorldLeft();
  EXPECT_NEAR((main->fcad.GetWorldLeft() + main->fcad.GetWorldRight()) / 2,
              main->state.CurrentEasting, 1e-3);
  EXPECT_NEAR((main->fcad.GetWorldBottom() + main->fcad.GetWorldTop()) / 2,
              main->state.CurrentNorthing, 1e-3);
  EXPECT_NEAR(width, width0, 1e-6);
}

// The grid layer's crosses as their centres, and whether every stroke is an
// arm of step/20 about a multiple of the step.
std::vector<DrawingProbe::Point> GridCrosses(DrawingProbe &probe, double step) {
  const auto lines = probe.shapes("Marvesta Grid");
  std::vector<DrawingProbe::Point> centres;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const auto across = probe.points(lines[i]);
    const auto up = probe.points(lines[i + 1]);
    const DrawingProbe::Point centre{(across[0].x + across[1].x) / 2, (up[0].y + up[1].y) / 2};
    EXPECT_NEAR(across[1].x - across[0].x, step / 20, 1e-9);
    EXPECT_NEAR(up[1].y - up[0].y, step / 20, 1e-9);
    EXPECT_NEAR(std::remainder(centre.x, step), 0, 1e-9);
    EXPECT_NEAR(std::remainder(centre.y, step), 0, 1e-9);
    centres.push_back(centre);
  }
  EXPECT_EQ(lines.size() % 2, 0u);
  return centres;
}

// The multiples of the step inside the view [left, right) x [bottom, top).
std::size_t MultiplesInside(double left, double bottom, double right, double top, double step) {
  std::size_t count = 0;
  for (long long i = static_cast<long long>(std::ceil(left / step)); i * step < right; ++i)
    for (long long j = static_cast<long long>(std::ceil(bottom / step)); j * step < top; ++j)
      ++count;
  return count;
}

TEST_F(MapLoopOnTheMap, DrawsTheAutomaticGridOnRequestOnlyAndEmptiesItWhileTheBoxIsUnticked) {
  main->ToolButton13->click(); // the view stays where the test puts it
  main->cGrid->setChecked(false);
  tick();
  // 800 wide beside the vessel (as far as the control's window lets the
  // height be), its left edge off the grid.
  const double e = std::floor(main->state.CurrentEasting), n = main->state.CurrentNorthing;
  setView(e - 565.44, n - 250, e + 234.56, n + 250);
  main->cGrid->setChecked(true);
  const auto view = [&] {
    return std::tuple{main->fcad.GetWorldLeft(), main->fcad.GetWorldBottom(),
                      main->fcad.GetWorldRight(), main->fcad.GetWorldTop()};
  };
  auto [left, bottom, right, top] = view();
  ASSERT_GE(right - left, 500); // the width of a grid step of 100
  ASSERT_LT(right - left, 1000);
  tick();
  auto crosses = GridCrosses(*probe, 100);
  EXPECT_EQ(crosses.size(), MultiplesInside(left, bottom, right, top, 100));
  ASSERT_FALSE(crosses.empty());
  // The first column beyond the left edge.
  EXPECT_NEAR(crosses.front().x, std::ceil(left / 100) * 100, 1e-9);
  EXPECT_GT(crosses.front().x, left);
  EXPECT_EQ(main->eGridSize->text(), "100.0");
  EXPECT_EQ(probe->layerPenColour(main->state.GridLayer), windows->Navset->VesselColor->colour());
  EXPECT_EQ(probe->layerPenWidth(main->state.GridLayer), 0);

  // Panning and plain ticks leave the grid as drawn.
  const auto drawn = probe->shapes("Marvesta Grid");
  main->fcad.WorldPan(250, 0);
  tick();
  EXPECT_EQ(probe->shapes("Marvesta Grid"), drawn);

  // A wheel turn asks for it again: drawn for the new view, 110 % as wide.
  main->mapCommands->FormMouseWheelDown();
  tick();
  std::tie(left, bottom, right, top) = view();
  ASSERT_LT(right - left, 1000);
  crosses = GridCrosses(*probe, 100);
  EXPECT_EQ(crosses.size(), MultiplesInside(left, bottom, right, top, 100));
  EXPECT_NE(probe->shapes("Marvesta Grid"), drawn);

  // Unticked: emptied on every tick, and the choice is stored.
  main->cGrid->click();
  EXPECT_EQ(settings().readString("GRID SETTINGS", "Grid Show", ""), "0");
  tick();
  EXPECT_TRUE(probe->shapes("Marvesta Grid").empty());
  main->fcad.DrawLine(e, n, e + 1, n + 1, main->state.GridLayer);
  tick();
  EXPECT_TRUE(probe->shapes("Marvesta Grid").empty());

  // Ticked again: drawn at the next tick; a view too narrow for a grid
  // shows 0.0 and leaves the layer as it is.
  main->cGrid->click();
  EXPECT_EQ(settings().readString("GRID SETTINGS", "Grid Show", ""), "1");
  tick();
  EXPECT_FALSE(probe->shapes("Marvesta Grid").empty());
  const auto grid = probe->shapes("Marvesta Grid");
  setView(e, n, e + 0.3, n + 0.2);
  ASSERT_LT(main->fcad.GetWorldRight() - main->fcad.GetWorldLeft(), 0.5);
  main->cGrid->click();
  main->cGrid->click();
  tick();
  EXPECT_EQ(main->eGridSize->text(), "0.0");
  EXPECT_EQ(probe->shapes("Marvesta Grid"), grid);
}

TEST_F(MapLoopOnTheMap, NamesABadFieldOnceAndDrawsAsSoonAsItIsMended) {
  windows->FGPS->edSF->setText("0,9996");
  tick(3);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].text.contains("0,9996"));
  EXPECT_TRUE(probe->shapes("Marvesta Vessel").empty());
  // The read-outs keep going meanwhile.
  main->state.CurrentLatitude = 41.5;
  tick();
  EXPECT_EQ(main->Lat->text(), "41.50000000");
  EXPECT_EQ(messages.shown.size(), 1u);

  windows->FGPS->edSF->setText("0.9996");
  tick();
  EXPECT_EQ(probe->shapes("Marvesta Vessel").size(), 7u);
}

TEST_F(MapLoopOnTheMap, NamesAnEmptyGeodeticFieldAsWhatTheMapLacks) {
  windows->FGPS->edSMA->setText("");
  tick(2);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Semi Major Axis: no value; the map needs it to show the vessel.");
  EXPECT_TRUE(probe->shapes("Marvesta Vessel").empty());

  // In Turkish the field is named as the Turkish window shows it.
  startOnMap();
  main->language().DilTurke1Click();
  windows->FGPS->edSMA->setText("");
  messages.shown.clear();
  tick();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.toStdString(),
            "Büyük Yarı Eksen: değer girilmemiş; haritada teknenin gösterilmesi için gereklidir.");
}

TEST_F(MapLoopOnTheMap, ADisplaySettingItCannotDrawWithIsDrawnAtTheNearestAndToldOnce) {
  TNavset &navset = *windows->Navset;
  navset.TrackInterval->setText("0");
  struct Case {
    QLineEdit *field;
    const char *stored; // as a settings file or a program step may put it there
    int drawn;          // the pen width of the vessel or track layer, or the marks' interval
    const char *told;
  };
  const Case cases[] = {
      {navset.TrackWidth, "20", 15, "Trackline Width: '20' cannot be used; 15 is used instead."},
      {navset.TrackWidth, "wide", 2, "Trackline Width: 'wide' cannot be used; 2 is used instead."},
      {navset.VesselWidth, "-1", 0, "Vessel C/W: '-1' cannot be used; 0 is used instead."},
      {navset.TrackInterval, "-3", 0, "Mark Interval: '-3' cannot be used; 0 is used instead."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    c.field->setText(c.stored);
    const std::size_t marks = probe->shapes("track_fix").size();
    const qsizetype told = windows->FMsg->Msg->toPlainText().count(c.told);
    tick(3);
    // The loop goes on: the vessel, and a mark on every tick after the first.
    EXPECT_EQ(probe->shapes("Marvesta Vessel").size(), 7u);
    EXPECT_GE(probe->shapes("track_fix").size(), marks + 2);
    const short layer = c.field == navset.VesselWidth ? main->state.VesselLayer
                                                      : main->fcad.LayerFindByName("track_fix");
    if (c.field != navset.TrackInterval) {
      EXPECT_EQ(probe->layerPenWidth(layer), c.drawn);
    }
    EXPECT_EQ(windows->FMsg->Msg->toPlainText().count(c.told), told + 1);
    EXPECT_TRUE(messages.shown.empty());
    c.field->setText(c.field == navset.TrackInterval ? "0" : "2");
  }
}

} // namespace
} // namespace sovrana
