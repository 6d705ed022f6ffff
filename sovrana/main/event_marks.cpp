/*
 * Places numbered event marks and answers the mouse over the map. A mark is made in one pass:
 * choose a position, draw the label, store the number, write the log line, and then tell the
 * operator what was missing or failed. The results of both writes are kept until the end, so a
 * number that could not be stored does not keep the mark out of the log. A mouse press sets the
 * reference point that later moves measure from, and offers the same point to the run-line window.
 */
#include "sovrana/main/event_marks.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/text_files.h"
#include "sovrana/main/main_state.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/vessel_shape_window.h"

#include "platform/profile/profile_file.h"
#include "platform/text/number_format.h"

#include <QLabel>

#include <QLineEdit>
#include <chrono>

namespace sovrana {

using platform::text::formatFixed;

EventMarks::EventMarks(MainState &state, PlotraMap &map, const SovranaWindows &windows, Panel panel,
                       WindowEnvironment environment, StatusReporter report,
                       GridPositionOf gridPosition)
    : state_(state), map_(map), windows_(windows), panel_(panel), env_(std::move(environment)),
      report_(std::move(report)), gridPosition_(std::move(gridPosition)) {}

void EventMarks::warn(const std::string &english, const std::string &turkish,
                      const std::string &what) {
  env_.messages.show(panel_.parent, kSovranaTitle,
                     ToQString((env_.turkish() ? turkish : english) + what),
                     platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
}

void EventMarks::btEventAddClick() {
  platform::profile::ProfileFile settings(env_.settingsPath);
  // The counter is read from the settings file at every mark and no copy is kept here; a file
  // without the key counts from 0.
  const long long number =
      NextEventNumber(settings.readInteger(kEventsSection, kEventNumberKey, 0));
  const std::string radius =
      windows_.FShape ? ToStdString(windows_.FShape->edRadious->text()) : std::string();

  // The newest fix when it is current; else the last position the receiver
  // reported in this run, with its age; else none: the zeros of no fix are
  // no place.
  const auto read = std::chrono::steady_clock::now();
  const FixHistory &fixes = state_.GnssFixes;
  std::optional<FixSnapshot> fix = fixes.latest();
  // The fix is judged at the instant taken above, and the same instant gives the age told below,
  // so the two cannot disagree. When the newest fix is not usable, the last known one replaces it
  // and may itself be empty.
  const bool current = fixes.judge(fix, read) == FixUse::Usable;
  if (!current) fix = fixes.lastKnown();
  std::optional<PlanePoint> at;
  if (fix && gridPosition_) at = gridPosition_(fix->latitude, fix->longitude);

  EventMark mark;
  mark.number = number;
  if (at) {
    // The layer is looked up again for each mark and kept in the shared state. Without a grid
    // position this whole block is skipped, but the number is still used up and logged.
    state_.EventNumberLayer = map_.LayerFindByName(ToQString(kEventNumberLayerName));
    map_.SetCadFontAlign(1);
    map_.SetCadFontJustify(1);
    const int font = map_.FontOpen(ToQString(EventLabelFont(radius)), 0);
    map_.SetCadFontScale(1);
    map_.TextAdd(state_.EventNumberLayer, QString::number(number), at->x, at->y, font);
    mark.easting = at->x;
    mark.northing = at->y;
    mark.gridHeading = state_.GridHeading;
  }

  const bool stored = settings.writeInteger(kEventsSection, kEventNumberKey, number);

  const auto now = env_.now();
  if (const TfRealtime *panel = windows_.fRealtime) {
    mark.depthHighText = ToStdString(TfRealtime::ShownDepth(*panel->lDepthHi));
    mark.depthLowText = ToStdString(TfRealtime::ShownDepth(*panel->lDepthLo));
  }
  const auto log = EventsLogFile(report_.folders(), DateText(now));
  const bool logged = report_.log(WithCrLf(EventMarkRecord(mark, now)), now);

  if (!at) {
    // A fix without a grid point means the conversion failed; no fix at all means no position was
    // ever known.
    report_(fix ? EventMarkNotPlacedText(number, env_.turkish())
                : EventMarkWithoutPositionText(number, env_.turkish()));
  } else if (!current) {
    // A grid point exists only if a fix did, so the fix can be read here. A fix read at 10.0 s and
    // a mark made at 12.5 s give an age of 2.5 s.
    const double age = std::chrono::duration<double>(read - fix->read).count();
    report_(EventMarkWithoutFixText(number, at->x, at->y, age, env_.turkish()));
  }
  if (!stored) {
    warn("The event number could not be stored in the settings file; the next mark may repeat "
         "it: ",
         "Olay numarası ayar dosyasına yazılamadı; sonraki işaret aynı numarayı alabilir: ",
         env_.settingsPath.string());
  }
  if (!logged) {
    warn("The event mark " + std::to_string(number) + " could not be written to the events log: ",
         std::to_string(number) + " numaralı olay işareti olay kaydına yazılamadı: ", log.string());
  }
}

void EventMarks::showMeasure(const std::string &distance, const std::string &bearing) {
  if (TfRealtime *panel = windows_.fRealtime) {
    panel->lDistance->setText(ToQString(distance));
    panel->lAzimuth->setText(ToQString(bearing));
  }
}

void EventMarks::fcadWorldMouseMove(double x, double y) {
  state_.CursorEasting = x;
  state_.CursorNorthing = y;
  // Both reference values start at 0 and are set by a press. While they do not count as set, the
  // shown distance and bearing stay as they are.
  if (ReferenceSet(referenceEasting_, referenceNorthing_)) {
    const auto texts =
        MeasureFromReference(referenceEasting_, referenceNorthing_, x, y, env_.turkish());
    showMeasure(texts.distance, texts.bearing);
  }
  panel_.LEasting.setText(ToQString(CursorEastingLabel(x)));
  panel_.LNorthing.setText(ToQString(CursorNorthingLabel(y)));
}

void EventMarks::fcadWorldMouseDown(double x, double y) {
  referenceEasting_ = x;
  referenceNorthing_ = y;
  showMeasure(DistanceLabel(0, env_.turkish()), BearingLabel(0, env_.turkish()));
  panel_.Easting.setText(ToQString(formatFixed(x, 2)));
  panel_.Northing.setText(ToQString(formatFixed(y, 2)));
  TfRunline1 *runlines = windows_.fRunline1;
  // A missing window counts as not visible. The press is reported even then, since pick_ carries
  // its state from one press to the next.
  switch (pick_.press(runlines && runlines->isVisible())) {
  case RunlinePick::Fill::StartPoints:
    runlines->pickStart(x, y);
    break;
  case RunlinePick::Fill::EndPoints:
    if (runlines) runlines->pickEnd(x, y);
    break;
  case RunlinePick::Fill::Nothing:
    break;
  }
}

} // namespace sovrana
