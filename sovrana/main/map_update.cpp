/*
 * Runs one step of the live map on each timer tick. The read-outs are refreshed first, then the
 * parameter fields are checked, the loop state computes position and heading in the grid, and
 * vessel, track mark and grid are drawn. Results go into the shared main state before drawing,
 * because drawing steps and other map commands read the position there. Bad fields end a tick
 * after the read-outs, and the error remembered for them is forgotten once a tick gets past the
 * check.
 */
#include "sovrana/main/map_update.h"

#include "sovrana/core/grid_geometry.h"
#include "sovrana/main/main_state.h"
#include "sovrana/main/setting_notes.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "gnss/gps_receiver.h"
#include "platform/text/number_format.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace sovrana {

using platform::text::formatFixed;

namespace {

QString Fixed(double value, int decimals) {
  return Q(formatFixed(value, decimals));
}

} // namespace

// The state, map, receiver, window list and panel widgets are held by reference, so they must
// outlive this object; a window set in the list later is seen at the next tick.
MapUpdate::MapUpdate(MainState &state, PlotraMap &map, const gnss::TVoskCustomGPSReceiver &ZGPS1,
                     const SovranaWindows &windows, Panel panel, WindowEnvironment environment,
                     StatusReporter report)
    : state_(state), map_(map), gps_(ZGPS1), windows_(windows), panel_(panel),
      env_(std::move(environment)), report_(std::move(report)) {}

std::int64_t MapUpdate::drawnWith(const DisplaySetting &setting) {
  if (setting.note) TellUnusableSetting(state_, report_, setting.note->control, setting.note);
  return setting.value;
}

// The key joins control and text, so the same mistake is told once, while a different error on the
// same control is told anew. Ticks and gridPositionOf share the key, but only a tick clears it.
void MapUpdate::reportOnce(QWidget &window, const FieldError &error) {
  const std::string key = error.control + '\n' + error.text;
  if (shownError_ == key) return;
  // Marked before the box opens: ticks that arrive while it is open end
  // quietly instead of opening boxes of their own.
  shownError_ = key;
  ShowFieldError(env_, window, error);
}

void MapUpdate::showReceiverStatus() {
  // What is not current is not shown as a value: no position is no
  // latitude of 0, and a receiver that has not spoken since it connected or
  // fell silent reports no fix or satellites.
  panel_.Lat.setText(state_.PositionKnown ? Fixed(state_.CurrentLatitude, 8) : QString());
  panel_.Lon.setText(state_.PositionKnown ? Fixed(state_.CurrentLongitude, 8) : QString());
  if (TfRealtime *panel = windows_.fRealtime) {
    if (!state_.GnssCurrent) {
      panel->ShowNoGnssValues();
      return;
    }
    panel->Fixed->setText(QString::number(gps_.IsFix()));
    panel->LAntennaH->setText(Fixed(state_.RtkAntennaHeight, 2));
    const bool offsetsOpen = windows_.Offsets && windows_.Offsets->isVisible();
    panel->LTideHt->setText(offsetsOpen ? QStringLiteral("-") : Fixed(state_.RtkTide, 2));
    panel->SatelliteLabel->setText(QString::number(gps_.GetSatelliteCount()));
  }
}

// Both callers check FGPS and FShape for null first, since the field texts are read from them
// without a test here.
bool MapUpdate::prepared() {
  const auto result = loop_.prepare(windows_.FGPS->geodeticFields(), windows_.FShape->texts());
  if (result.state == MapLoopState::Preparation::Ready) return true;
  // The geodetic fields are the device settings'; the others the vessel shape's.
  QWidget *owner = windows_.FGPS->findChild<QWidget *>(Q(result.error.control));
  reportOnce(owner ? static_cast<QWidget &>(*windows_.FGPS)
                   : static_cast<QWidget &>(*windows_.FShape),
             result.error);
  return false;
}

void MapUpdate::tMapTimer() {
  const bool measure = windows_.fLatency && windows_.fLatency->isVisible();
  const auto start = std::chrono::steady_clock::now();

  showReceiverStatus();
  if (!windows_.FGPS || !windows_.FShape || !windows_.Navset) return;
  if (!prepared()) return;

  // The fields are good again, so the same mistake made later opens a box once more.
  shownError_.clear();
  TNavset &navset = *windows_.Navset;
  const auto vesselWidth = static_cast<int>(drawnWith(navset.vesselWidthForDrawing()));
  const auto trackWidth = static_cast<int>(drawnWith(navset.trackWidthForDrawing()));
  const auto trackInterval = drawnWith(navset.trackIntervalForDrawing());

  MapLoopState::TickInput input;
  input.positioned = state_.PositionKnown;
  input.latitude = state_.CurrentLatitude;
  input.longitude = state_.CurrentLongitude;
  input.trueHeading = static_cast<double>(gps_.GetHeading());
  // Only the symbol's heading depends on the gyro box: unchecked, the receiver's course is used,
  // while trueHeading comes from the receiver's heading in either case.
  input.headingForSymbol = windows_.FGPS->GyroEnabled->isChecked()
                               ? state_.GyroHeading
                               : static_cast<double>(gps_.GetCourse());
  input.fixQuality = gps_.IsFix();
  input.trackInterval = trackInterval;
  const auto result = loop_.tick(input);
  state_.GridHeading = loop_.GridHeading;
  state_.CurrentEasting = loop_.CurrentEasting;
  state_.CurrentNorthing = loop_.CurrentNorthing;

  if (result.positioned) {
    if (state_.FollowVessel) {
      // WorldPan takes an offset, not a target: with a view from 1000 to 1400 the centre is 1200,
      // and a vessel at 1250 pans it by 50.
      map_.WorldPan(state_.CurrentEasting - (map_.GetWorldRight() + map_.GetWorldLeft()) / 2,
                    state_.CurrentNorthing - (map_.GetWorldTop() + map_.GetWorldBottom()) / 2);
    }
    if (result.vessel) drawVessel(*result.vessel, vesselWidth, navset.VesselColor->colour());
    if (result.mark) layTrackMark(*result.mark, trackWidth);
  }

  // Runs without a position too, and after the pan, so a requested grid is laid out for the moved
  // view.
  automaticGrid();
  if (measure) showLatency(start);
}

std::optional<GridPosition> MapUpdate::gridPositionOf(double latitude, double longitude) {
  // The windows are needed only while there are no parameters; once these exist the conversion
  // works without them. The dereference below relies on a successful preparation leaving the
  // parameters set.
  if (!loop_.parameters && (!windows_.FGPS || !windows_.FShape || !prepared())) return std::nullopt;
  return VesselGridPosition(latitude, longitude, *loop_.parameters);
}

void MapUpdate::showLatency(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The cast cuts to whole milliseconds: 7.9 ms is added as 7.
  loop_.latency.add(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  windows_.fLatency->showLatency(loop_.latency);
}

void MapUpdate::drawVessel(const VesselSymbol &symbol, int penWidth, Colour colour) {
  const short layer = state_.VesselLayer;
  map_.CadClearShapes(layer);
  map_.SetLayerPenFg(layer, colour);
  map_.SetLayerPenWidth(layer, static_cast<short>(penWidth));
  for (const PlaneLine &line : symbol.lines)
    map_.DrawLine(line.from.x, line.from.y, line.to.x, line.to.y, layer);
  // The circles are centred on the state's position, which is why the tick stores it before it
  // draws; the lines carry their own coordinates.
  for (double radius : symbol.circleRadii)
    map_.DrawCircle(state_.CurrentEasting, state_.CurrentNorthing, radius, layer);
}

void MapUpdate::layTrackMark(const TrackMark &mark, int penWidth) {
  TNavset &navset = *windows_.Navset;
  // Looked up anew for each mark, and the number is kept in the state even when it is negative.
  const short layer = map_.LayerFindByName(Q(mark.layer.name));
  ColourBox *box = nullptr;
  switch (mark.layer.colour) {
  case TrackColourBox::ColorTracklines1:
    state_.TrackFixLayer = layer;
    box = navset.ColorTracklines1;
    break;
  case TrackColourBox::ColorTracklines0:
    state_.TrackFloatLayer = layer;
    box = navset.ColorTracklines0;
    break;
  // GridColor colours the track without a fix; the automatic grid takes its colour from
  // VesselColor.
  case TrackColourBox::GridColor:
    state_.TrackNoFixLayer = layer;
    box = navset.GridColor;
    break;
  }
  if (layer < 0) return; // no such layer in this drawing: nothing to draw on
  if (navset.cLineOrDot->isChecked())
    map_.DrawLine(mark.at.x, mark.at.y, mark.lineEnd.x, mark.lineEnd.y, layer);
  else
    map_.DrawPoint(mark.at.x, mark.at.y, layer);
  map_.SetLayerPenFg(layer, box->colour());
  map_.SetLayerPenWidth(layer, static_cast<short>(penWidth));
}

void MapUpdate::automaticGrid() {
  if (!panel_.cGrid.isChecked()) {
    map_.CadClearShapes(state_.GridLayer);
    return;
  }
  if (!state_.GridRedrawRequest) return;
  const ViewExtents view{map_.GetWorldLeft(), map_.GetWorldRight(), map_.GetWorldBottom(),
                         map_.GetWorldTop()};
  const GridDrawing grid = AutomaticGrid(view);
  if (grid.step != 0 && !grid.tooMany) {
    const short layer = map_.LayerFindByName(Q(kGridLayerName));
    // Without a grid layer nothing is drawn: clearing "no layer" would empty
    // the whole map.
    if (layer >= 0) {
      state_.GridLayer = layer;
      map_.SetLayerPenFg(layer, windows_.Navset->VesselColor->colour());
      map_.SetLayerPenWidth(layer, 0);
      map_.CadClearShapes(layer);
      for (const PlaneLine &line : grid.lines)
        map_.DrawLine(line.from.x, line.from.y, line.to.x, line.to.y, layer);
    }
  }
  panel_.eGridSize.setText(Q(GridSizeText(grid.tooMany ? 0 : grid.step)));
  // Cleared even when nothing was drawn, so a missing layer or too many lines is not tried again
  // on every tick but at the next request.
  state_.GridRedrawRequest = false;
}

} // namespace sovrana
