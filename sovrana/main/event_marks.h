// Event marks and the map's mouse: a numbered label at the vessel with its
// line in the day's events log, the cursor's grid coordinates with the
// distance and bearing from the last clicked point, and the clicked points
// that fill the run-line window.
//
// A mark takes the position of the newest GNSS fix, turned into the grid
// at the moment of the mark, so that it is never older than the last fix.
// Without a current fix (none, no fix, too old) it takes the last position
// the receiver reported in this run, and the operator is told where and how
// old; with no position ever known, or one the map's geodetic settings
// cannot turn into the grid, the mark is logged without a position, not
// drawn, and told which of the two it was.
// A depth the real-time panel shows as none is logged empty.
//
// The event counter lives in the settings file (section "EVENTS", key
// "Event Number") and is never reset. The day's folders are made when the
// log finds them missing. A mark whose number could not be stored, or whose
// log line could still not be written, is reported in a warning box: a
// number given twice or a line missing from the log would otherwise go
// unnoticed until the survey is processed.
#pragma once

#include "sovrana/core/event_marks.h"
#include "sovrana/core/plane.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/main/status_reporter.h"
#include "sovrana/windows/window_environment.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace sovrana {

struct MainState;
class PlotraMap;

inline constexpr const char *kEventNumberLayerName = "event_number";
inline constexpr const char *kEventsSection = "EVENTS";
inline constexpr const char *kEventNumberKey = "Event Number";

class EventMarks {
public:
  // The main window's bottom panel.
  struct Panel {
    QLabel &LEasting, &LNorthing;
    QLineEdit &Easting, &Northing;
    QWidget *parent; // of the warning boxes
  };

  // `windows` is read at every use: the vessel shape's first radius sizes
  // the label, the real-time panel gives the depths and shows distance and
  // bearing, and the run-line window takes the points picked on the map.
  // The grid position of a WGS-84 latitude and longitude, when the map can
  // tell it.
  using GridPositionOf =
      std::function<std::optional<PlanePoint>(double latitude, double longitude)>;

  // The mark's line goes through the status messages' events log.
  EventMarks(MainState &state, PlotraMap &map, const SovranaWindows &windows, Panel panel,
             WindowEnvironment environment, StatusReporter report, GridPositionOf gridPosition);

  // One event mark (tool button "Add Event No", menu "Mark Event", F12).
  void btEventAddClick();
  // The control's WorldMouseMove and WorldMouseDown at world point (x, y).
  void fcadWorldMouseMove(double x, double y);
  void fcadWorldMouseDown(double x, double y);

  double ReferenceEasting() const { return referenceEasting_; }
  double ReferenceNorthing() const { return referenceNorthing_; }

private:
  void showMeasure(const std::string &distance, const std::string &bearing);
  void warn(const std::string &english, const std::string &turkish, const std::string &what);

  MainState &state_;
  PlotraMap &map_;
  const SovranaWindows &windows_;
  Panel panel_;
  WindowEnvironment env_;
  StatusReporter report_;
  GridPositionOf gridPosition_;
  double referenceEasting_ = 0, referenceNorthing_ = 0;
  RunlinePick pick_;
};

} // namespace sovrana
