// The road of every sounding as the main window's handler of the sounder
// receiver: the line echoed in the device settings monitor, the depth
// frames turned green, the raw depths read with the chosen message type's
// scan format, corrected for sound velocity (the single value or the
// profile) and draft, shown in the real-time panel, the map turned red at or
// below the alarm depth, the sounding log appended and the echogram flagged.
//
// The decisions are the core's (`HandleSounderSentence`, `TakeFix`,
// `WriteSoundingLog`); this class reads the controls of the moment and
// writes the outcome back. The operator is told, through the status
// messages, when a sound velocity of 0 keeps soundings from being corrected
// (once a run), when soundings are not logged for want of a usable GNSS fix
// (saying why), and when the sounding log cannot be written; each stretch of
// withheld or lost records is counted and the count told when logging
// resumes or acquisition stops.
//
// Each record takes the fix that was current when its sentence was read
// from the port, and the time of that reading: the two receivers' events
// reach the main thread in no fixed order, so a sounding may be handled
// before the GNSS sentences read just before it. Labels, alarm and echogram
// follow at once; the record waits (in order) until a GNSS sentence or event
// (a silence, a loss, a disconnect: each stamped with its moment) from after
// its reading has been handled, or the GNSS is closed and not reopened (as
// its events have told the main thread), or the bound of a fix's age has
// passed since it was handled, whichever comes first. `Flush` writes what waits; the end
// of acquisition calls it, as a record still waiting when the road is
// destroyed would be lost.
//
// Runs on the main thread, like the GNSS handlers that write the values it
// reads; no locks.
#pragma once

#include "sovrana/main/acquisition.h"

#include "sovrana/core/sounding.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class QTimer;

namespace gnss {
class TVoskCustomGPSReceiver;
} // namespace gnss

namespace sovrana {

// The operator's notices of the sounding road, in the language of the moment.
enum class SoundingNotice {
  NoSoundVelocity, // soundings are skipped: the sound velocity is 0
  NotRead, // sentences of the type that the scan format `detail` of type `detail2` cannot read
  NoMessageType,       // the message type `detail` is none of the list: nothing is read
  NoProfileDepth,      // the profile has no velocity for the depth `detail`
  SkippedNoVelocity,   // `count` soundings were skipped for a sound velocity of 0
  NotReadCount,        // `count` sentences could not be read with the scan format
  NoMessageTypeCount,  // `count` sentences were not read for want of a message type
  NoProfileDepthCount, // `count` soundings had no profile velocity for their depth
  NoPosition,          // soundings are not logged: no GNSS position
  NoFix,               // soundings are not logged: the GNSS reports no fix
  OldPosition,         // soundings are not logged: the last position is older than `detail` s
  LoggingResumed,      // `count` soundings were not logged for want of a position
  LogUnwritable,       // the sounding log (`detail`) cannot be written
  LogWritableAgain,    // `count` soundings were lost while it could not
  StoppedWithheld,     // acquisition stopped; `count` soundings had no GNSS position
  StoppedLost,         // acquisition stopped; `count` soundings were lost to the log
};
std::string SoundingNoticeText(SoundingNotice notice, bool turkish, std::size_t count = 0,
                               std::string_view detail = {}, std::string_view detail2 = {});

class SoundingRoad {
public:
  SoundingRoad(MainState &state, PlotraMap &map, const gnss::TVoskCustomGPSReceiver &ZSENSOR,
               SovranaWindows &windows, StatusReporter report);
  ~SoundingRoad();

  // `ZSENSORNewCommand`: one received line of the sounder.
  void ZSENSORNewCommand(std::string_view sentence);
  // A GNSS sentence was handled or the position cleared: the records whose
  // fix is now known are written.
  void Settle();
  // Every waiting record is written with the fix known now.
  void Flush();
  // Acquisition has ended: a stretch of records withheld or lost is told
  // with its count, and the next start begins new stretches (told again at
  // their first record).
  void EndStretches();

  // The run's counts (header written, records withheld or lost).
  const SoundingState &sounding() const { return sounding_; }
  // Sentences dropped in this run for a reason the operator can mend.
  std::size_t dropped() const { return droppedInRun_; }
  // Records waiting for their fix.
  std::size_t waiting() const { return waiting_.size(); }

private:
  struct Waiting {
    SoundingOutcome outcome;
    ReadTime read;               // when its sentence was read
    gnss::TDateTimeParts readAt; // the same on the computer's clock
    std::chrono::steady_clock::time_point handled;
  };
  void settle(bool all);
  void write(Waiting &record);
  void show(const SoundingOutcome &outcome);
  void tell(const SoundingOutcome &outcome, const SoundingLogResult &log);
  // Tells the counts of the stretches that end (withheld, lost) and begins
  // new ones.
  void endStretches(SoundingNotice withheld, SoundingNotice lost);
  // A sentence dropped for a reason the operator can mend (a scan format
  // that cannot read it, no message type, no profile velocity for its depth,
  // a sound velocity of 0): the first of a stretch is told at once, with
  // the reason; a sounding corrected again, or the end of acquisition, tells
  // how many each reason cost, as lost lines are told.
  void countDropped(const SoundingOutcome &outcome, const SounderInputs &in);
  void endDropped();

  MainState &state_;
  PlotraMap &map_;
  const gnss::TVoskCustomGPSReceiver &sounder_;
  SovranaWindows &windows_;
  StatusReporter report_;
  SoundingState sounding_;
  std::deque<Waiting> waiting_;
  std::unique_ptr<QTimer> settleTimer_; // the bound of the oldest waiting record
  std::size_t withheldInStretch_ = 0;
  std::size_t lostInStretch_ = 0;
  std::map<SoundingStatus, std::size_t> droppedInStretch_; // by reason
  std::size_t droppedInRun_ = 0;
};

} // namespace sovrana
