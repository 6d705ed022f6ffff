#include "sovrana/main/map_commands.h"

#include "sovrana/core/grid_geometry.h"
#include "sovrana/core/messages.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/main/main_state.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/navset_window.h"

#include "platform/profile/profile_file.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <array>

namespace sovrana {

namespace {

constexpr const char *kGridSection = "GRID SETTINGS";
constexpr const char *kGridShowKey = "Grid Show";

} // namespace

MapCommands::MapCommands(MainState &state, PlotraMap &map, const SovranaWindows &windows,
                         Parts parts, platform::qt::MessageBoxes &messages,
                         std::filesystem::path settingsPath, DrawnWith drawnWith)
    : state_(state), map_(map), windows_(windows), parts_(parts), messages_(messages),
      settingsPath_(std::move(settingsPath)), drawnWith_(std::move(drawnWith)) {}

void MapCommands::selectDrawingTool(MouseTool tool) {
  map_.SetLayerNumber(state_.UserShapeLayer);
  map_.SetViewMouseTool(static_cast<int>(tool));
}

void MapCommands::zoomAboutCentre(double fraction) {
  const double left = map_.GetWorldLeft(), right = map_.GetWorldRight();
  const double top = map_.GetWorldTop(), bottom = map_.GetWorldBottom();
  map_.WorldZoom(0, fraction, (left + right) / 2, (top + bottom) / 2);
}

void MapCommands::ZoominClick() {
  zoomAboutCentre(0.2);
}
void MapCommands::ZoomoutClick() {
  zoomAboutCentre(-0.2);
}
void MapCommands::ZoomextentsClick() {
  map_.WorldExtents();
}
void MapCommands::ZoomwindowClick() {
  map_.SetViewMouseTool(static_cast<int>(MouseTool::NetZoom));
}
void MapCommands::ZoomdynamicClick() {
  map_.SetViewMouseTool(static_cast<int>(MouseTool::ZoomRealtime));
}
void MapCommands::ZoompanClick() {
  map_.SetViewMouseTool(static_cast<int>(MouseTool::Pan));
}

void MapCommands::wheel(double divisor, double fraction) {
  const double left = map_.GetWorldLeft(), right = map_.GetWorldRight();
  const double top = map_.GetWorldTop(), bottom = map_.GetWorldBottom();
  map_.WorldPan((state_.CursorEasting - (right + left) / 2) / divisor,
                (state_.CursorNorthing - (top + bottom) / 2) / divisor);
  map_.WorldZoom(0, fraction, state_.CursorEasting, state_.CursorNorthing);
  map_.SetViewMouseTool(static_cast<int>(MouseTool::Pan));
  state_.GridRedrawRequest = true;
}

void MapCommands::FormMouseWheelDown() {
  wheel(100, -0.1);
}
void MapCommands::FormMouseWheelUp() {
  wheel(10, 0.1);
}

bool MapCommands::confirmed(Confirmation which) {
  const auto answer = messages_.show(
      parts_.parent, kSovranaTitle, ToQString(ConfirmationText(which, state_.LanguageTurkish)),
      platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::YesNo);
  return answer == platform::qt::MessageResult::Yes;
}

short MapCommands::refindLayer(const char *name, short &variable) {
  variable = map_.LayerFindByName(ToQString(name));
  return variable;
}

void MapCommands::ToolButton11Click() {
  if (!confirmed(Confirmation::ClearUserShapes)) return;
  map_.CadClearShapes(state_.UserShapeLayer);
}

void MapCommands::ToolButton23Click() {
  if (!confirmed(Confirmation::ClearFixTracks)) return;
  // A layer that is not found is skipped: clearing "no layer" would empty
  // every layer of the map.
  for (short layer : {refindLayer(kTrackFixLayerName, state_.TrackFixLayer),
                      refindLayer(kTrackFloatLayerName, state_.TrackFloatLayer)}) {
    if (layer >= 0) map_.CadClearShapes(layer);
  }
  map_.widget()->repaint();
}

void MapCommands::ToolButton7Click() {
  if (!confirmed(Confirmation::ClearUnfixTracks)) return;
  const short layer = refindLayer(kTrackNoFixLayerName, state_.TrackNoFixLayer);
  if (layer >= 0) map_.CadClearShapes(layer);
}

void MapCommands::selectTrackMode(bool deleteShortcut) {
  selectionHighlight_ = false;
  if (parts_.Deletetracksselected1) {
    parts_.Deletetracksselected1->setShortcut(deleteShortcut ? QKeySequence(Qt::Key_Delete)
                                                             : QKeySequence());
  }
  // Shown and selectable, but no shape can be moved or resized any more.
  map_.SetCadAction(3);
  map_.SetViewMouseTool(static_cast<int>(MouseTool::NetSelect));
}

void MapCommands::ToolButton6Click() {
  selectTrackMode(true);
}
void MapCommands::ToolButton26Click() {
  selectTrackMode(false);
}

std::array<short, 3> MapCommands::trackLayersByName() {
  // Each look-up by name makes the layer it finds current; the surveyor's
  // current layer is given back.
  const short current = map_.GetLayerNumber();
  const std::array<short, 3> layers{refindLayer(kTrackFixLayerName, state_.TrackFixLayer),
                                    refindLayer(kTrackNoFixLayerName, state_.TrackNoFixLayer),
                                    refindLayer(kTrackFloatLayerName, state_.TrackFloatLayer)};
  map_.SetLayerNumber(current);
  return layers;
}

void MapCommands::ToolButton4Click() {
  const std::vector<int> selected = map_.GetShapeSelectNumbers();
  if (!selected.empty()) {
    // The layers are the same for every shape of the selection.
    const std::array<short, 3> tracks = trackLayersByName();
    for (int shape : selected) {
      const short layer = map_.ShapeOnLayer(shape);
      if (layer >= 0 && std::find(tracks.begin(), tracks.end(), layer) != tracks.end())
        map_.ShapeDelete(shape);
      else
        map_.ShapeDeselect(shape);
    }
  }
  selectionHighlight_ = true;
}

bool MapCommands::isTrackMark(int shape) {
  const short layer = map_.ShapeOnLayer(shape);
  if (layer < 0) return false;
  // The marks lie on the first layer of each track name, where the map loop
  // lays them: a loaded project's marks too, before this run lays one.
  const std::array<short, 3> tracks = trackLayersByName();
  return std::find(tracks.begin(), tracks.end(), layer) != tracks.end();
}

void MapCommands::fcadShapeNumberSelected(short /*shapeType*/, int shape) {
  if (!selectionHighlight_ || !windows_.Navset) return;
  // Only track marks are highlighted. Any other shape keeps its pen and its
  // selection: a user shape must not take the track width, and a text the
  // text tool has just placed must stay selected to be typed into.
  if (!isTrackMark(shape)) return;
  // The width the map loop draws the tracks with, a stored one out of range
  // taken as the nearest the control can draw (told once, as the loop does).
  const auto trackWidth = static_cast<short>(drawnWith_(windows_.Navset->trackWidthForDrawing()));
  if (map_.GetShapePenWidth(shape) == trackWidth) {
    map_.SetShapePenWidth(shape, kHighlightPenWidth);
  } else {
    map_.SetShapePenWidth(shape, trackWidth);
    map_.ShapeDeselect(shape);
  }
}

void MapCommands::ToolButton5Click() {
  state_.FollowVessel = true;
}
void MapCommands::ToolButton13Click() {
  state_.FollowVessel = false;
}

void MapCommands::cGridClick() {
  const bool checked = parts_.cGrid.isChecked();
  platform::profile::ProfileFile(settingsPath_)
      .writeString(kGridSection, kGridShowKey, BooleanText(checked));
  state_.GridRedrawRequest = checked;
}

void MapCommands::Grid1Click() {
  constexpr double spacing = 100;
  const double e0 = RoundToGridStep(state_.CurrentEasting, spacing);
  const double n0 = RoundToGridStep(state_.CurrentNorthing, spacing);
  const double width = map_.GetWorldRight() - map_.GetWorldLeft();
  const double height = map_.GetWorldTop() - map_.GetWorldBottom();
  short layer = map_.LayerFindByName(ToQString(kHiddenGridLayerName));
  if (layer < 0)
    layer = map_.LayerOpen(ToQString(kHiddenGridLayerName));
  else
    map_.CadClearShapes(layer);
  for (int i = 0; i <= 4; ++i) {
    const double d = spacing * i;
    map_.DrawLine(e0 - width, n0 - d, e0 + width, n0 - d, layer);
    map_.DrawLine(e0 - width, n0 + d, e0 + width, n0 + d, layer);
    map_.DrawLine(e0 - d, n0 - height, e0 - d, n0 + height, layer);
    map_.DrawLine(e0 + d, n0 - height, e0 + d, n0 + height, layer);
  }
}

} // namespace sovrana
