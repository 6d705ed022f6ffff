// The map loop: the handler of the main window's timer `tMap`. Every tick
// shows the position and the receiver's status, turns the last WGS-84
// position into the local grid, redraws the vessel symbol, lays a track mark
// coloured by fix quality when one is due, keeps the view on the vessel in
// follow mode, keeps the automatic grid as requested and measures its own
// duration for the latency window.
//
// Everything runs on the main thread, as do the receiver events that write
// the loop's inputs. The arithmetic lives in sovrana/core (`MapLoopState`,
// `AutomaticGrid`); this class reads the windows, calls it and draws.
//
// A geodetic or vessel-shape parameter that is empty or no number ends the
// tick and is named in one message box; the loop keeps running and tries
// again on every tick without asking again, so that an open box never
// stacks further boxes on top of the map and the read-outs keep going.
// A display setting never ends a tick: a pen width or track interval that
// the map cannot draw with is drawn at the nearest value it can (see
// DisplaySetting), and that is told once as a status message.
#pragma once

#include "sovrana/core/map_loop.h"
#include "sovrana/core/navigation_settings.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/main/status_reporter.h"
#include "sovrana/windows/window_basics.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace gnss {
class TVoskCustomGPSReceiver;
}

namespace sovrana {

struct MainState;
class PlotraMap;

// The map layers this loop draws on, by name (part of the project files).
inline constexpr const char *kGridLayerName = "Marvesta Grid";

class MapUpdate {
public:
  // The main window's bottom panel.
  struct Panel {
    QLineEdit &Lat, &Lon, &eGridSize;
    QCheckBox &cGrid;
  };

  // `windows` is read at every tick: the device settings (geodetic
  // parameters, "Enable Gyro"), the vessel shape and the navigation settings
  // (colours, pen widths, track interval, track as line) are needed for a
  // tick; the real-time panel, the offsets window (while it is visible the
  // tide shows "-") and the latency window are served when present.
  MapUpdate(MainState &state, PlotraMap &map, const gnss::TVoskCustomGPSReceiver &ZGPS1,
            const SovranaWindows &windows, Panel panel, WindowEnvironment environment,
            StatusReporter report);

  // One tick of `tMap`.
  void tMapTimer();
  // The grid position of a WGS-84 point. The loop's parameters are read
  // first when no tick has read them yet; none when a field of them is
  // wrong (told once, naming the field, as a tick tells it).
  std::optional<GridPosition> gridPositionOf(double latitude, double longitude);

  // The loop's own state for the run (parameters, convergence, track, latency).
  const MapLoopState &loop() const { return loop_; }

  // The value a display setting is drawn with; a substitute is told once
  // per text (the program's SettingNotices, which the start shares), whoever
  // asks (the loop, or the highlight of a track mark).
  std::int64_t drawnWith(const DisplaySetting &setting);

  // Shows what is current of the receiver: the main window's latitude and
  // longitude, and the real-time panel's fix, satellites and heights; what
  // is not current is shown as none. Each tick shows it.
  void showReceiverStatus();

private:
  bool prepared();
  void drawVessel(const VesselSymbol &symbol, int penWidth, Colour colour);
  void layTrackMark(const TrackMark &mark, int penWidth);
  void showLatency(std::chrono::steady_clock::time_point start);
  void automaticGrid();
  // Shows a field's error once until a tick gets past it again.
  void reportOnce(QWidget &window, const FieldError &error);

  MainState &state_;
  PlotraMap &map_;
  const gnss::TVoskCustomGPSReceiver &gps_;
  const SovranaWindows &windows_;
  Panel panel_;
  WindowEnvironment env_;
  MapLoopState loop_;
  StatusReporter report_;
  std::string shownError_; // the control of the error on show, empty when none
};

} // namespace sovrana
