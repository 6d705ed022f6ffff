// The main window's commands that act on the map as a drawing: the eleven
// drawing-tool buttons, zoom and pan (tool bar, "Zoom" menu, mouse wheel),
// clearing user shapes and tracks, selecting and deleting track marks with
// the pen-width highlight, follow mode, the grid check box and the hidden
// 100-metre grid round the vessel. Every command runs on the main thread
// and reaches the map only through the drawing control's members.
#pragma once

#include "sovrana/core/navigation_settings.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/windows/window_environment.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

class QAction;
class QCheckBox;
class QWidget;

namespace sovrana {

struct MainState;
class PlotraMap;
enum class Confirmation;

// The control's mouse tools (its `plrViewMouseToolVals`).
enum class MouseTool : int {
  ZoomRealtime = -4,
  NetZoom = -3,
  Pan = -2,
  NetSelect = -1,
  Rectangle = 1,
  Line = 3,
  TwoPointEllipse = 4,
  Polyline = 5,
  Polygon = 6,
  Spline = 8,
  ThreePointArc = 10,
  Text = 11,
  Picture = 12,
  Point = 17,
  Circle = 19,
};

// The drawing-tool buttons of the tool bar `tDraw` and the tool each selects.
struct DrawingToolButton {
  std::string_view button;
  MouseTool tool;
};
inline constexpr std::array<DrawingToolButton, 11> kDrawingToolButtons{{
    {"ToolButton16", MouseTool::Rectangle},
    {"ToolButton9", MouseTool::Line},
    {"ToolButton19", MouseTool::TwoPointEllipse},
    {"ToolButton14", MouseTool::Polyline},
    {"ToolButton15", MouseTool::Polygon},
    {"ToolButton17", MouseTool::Spline},
    {"ToolButton20", MouseTool::ThreePointArc},
    {"ToolButton22", MouseTool::Text},
    {"ToolButton24", MouseTool::Picture},
    {"ToolButton10", MouseTool::Point},
    {"ToolButton18", MouseTool::Circle},
}};

// The track layers by fix quality (part of the project files).
inline constexpr const char *kTrackFixLayerName = "track_fix";
inline constexpr const char *kTrackFloatLayerName = "track_float";
inline constexpr const char *kTrackNoFixLayerName = "track_nofix";
inline constexpr const char *kHiddenGridLayerName = "SOV_Grid";

// The pen width of a selected track mark.
inline constexpr int kHighlightPenWidth = 3;

class MapCommands {
public:
  // Parts of the main window.
  struct Parts {
    QCheckBox &cGrid;               // the grid check box
    QAction *Deletetracksselected1; // "Delete tracks selected"; may be null
    QWidget *parent;                // of the confirmation boxes
  };

  // The value the map loop draws a display setting with, a substitute told
  // once (MapUpdate::drawnWith).
  using DrawnWith = std::function<std::int64_t(const DisplaySetting &)>;

  // `windows` is read at every use: the navigation settings give the track
  // width of the selection highlight, taken through `drawnWith` as the map
  // loop takes it.
  MapCommands(MainState &state, PlotraMap &map, const SovranaWindows &windows, Parts parts,
              platform::qt::MessageBoxes &messages, std::filesystem::path settingsPath,
              DrawnWith drawnWith);

  // A drawing-tool button: the user-shape layer becomes current and the
  // button's tool is chosen.
  void selectDrawingTool(MouseTool tool);
  void ToolButton16Click() { selectDrawingTool(MouseTool::Rectangle); }
  void ToolButton9Click() { selectDrawingTool(MouseTool::Line); }
  void ToolButton19Click() { selectDrawingTool(MouseTool::TwoPointEllipse); }
  void ToolButton14Click() { selectDrawingTool(MouseTool::Polyline); }
  void ToolButton15Click() { selectDrawingTool(MouseTool::Polygon); }
  void ToolButton17Click() { selectDrawingTool(MouseTool::Spline); }
  void ToolButton20Click() { selectDrawingTool(MouseTool::ThreePointArc); }
  void ToolButton22Click() { selectDrawingTool(MouseTool::Text); }
  void ToolButton24Click() { selectDrawingTool(MouseTool::Picture); }
  void ToolButton10Click() { selectDrawingTool(MouseTool::Point); }
  void ToolButton18Click() { selectDrawingTool(MouseTool::Circle); }

  // Zoom by 20 % about the view centre (in: 80 % of the extent, out: 120 %).
  void ZoominClick();
  void ZoomoutClick();
  void ZoomextentsClick();
  void ZoomwindowClick();
  void ZoomdynamicClick();
  void ZoompanClick();

  // The wheel towards the operator: a hundredth of the way towards the
  // cursor, extent to 110 %; away: a tenth of the way, extent to 90 %. Both
  // choose the pan tool and ask for the grid to be drawn again.
  void FormMouseWheelDown();
  void FormMouseWheelUp();

  // Clearing after a Yes: user shapes; fix and float tracks; unfix tracks.
  void ToolButton11Click();
  void ToolButton23Click();
  void ToolButton7Click();

  // Track selection: with the Delete key as the shortcut of "Delete tracks
  // selected" (ToolButton6), without it (ToolButton26).
  void ToolButton6Click();
  void ToolButton26Click();
  // Deletes the selected track marks, deselects every other selected shape.
  void ToolButton4Click();
  // The control's ShapeNumberSelected: the pen-width highlight of a track
  // mark (a shape on one of the three track layers).
  void fcadShapeNumberSelected(short shapeType, int shapeNumber);

  void ToolButton5Click();  // follow the vessel
  void ToolButton13Click(); // do not follow it
  void cGridClick();

  // The hidden "Grid" command: a 100-metre grid of nine lines each way round
  // the vessel on the layer "SOV_Grid".
  void Grid1Click();

  bool SelectionHighlight() const { return selectionHighlight_; }

private:
  void zoomAboutCentre(double fraction);
  void wheel(double divisor, double fraction);
  bool confirmed(Confirmation which);
  void selectTrackMode(bool deleteShortcut);
  short refindLayer(const char *name, short &variable);
  // The first layers named "track_fix", "track_nofix" and "track_float"
  // (-1 for a name not found), kept in the state's track layer numbers too;
  // the current layer stays as it was.
  std::array<short, 3> trackLayersByName();
  // Whether the shape is a track mark: on the first layer of a track name.
  bool isTrackMark(int shape);

  MainState &state_;
  PlotraMap &map_;
  const SovranaWindows &windows_;
  Parts parts_;
  platform::qt::MessageBoxes &messages_;
  std::filesystem::path settingsPath_;
  DrawnWith drawnWith_;
  bool selectionHighlight_ = true; // `SelectionHighlight`
};

} // namespace sovrana
