// The road of every sounding as the main window's handler of the sounder
// receiver: the line echoed in the device settings monitor, the depth
// frames turned green, the raw depths read with the chosen message type's
// scan format, corrected for sound velocity (the single value or the
// profile) and draft, shown in the real-time panel, the map turned red at or
// below the alarm depth, the sounding log appended and the echogram flagged.
//
// The decisions are the core's (`HandleSounderSentence`, `WriteSoundingLog`);
// this class reads the controls of the moment and writes the outcome back.
// The operator is told, through the status messages, when a sound velocity
// of 0 keeps soundings from being corrected (once a run), when soundings are
// not logged for want of a GNSS position, and when the sounding log cannot
// be written; each stretch of withheld or lost records is counted and the
// count told when logging resumes.
//
// Runs on the main thread, like the GNSS handlers that write the values it
// reads; no locks.
#pragma once

#include "sovrana/main/acquisition.h"

#include "sovrana/core/sounding.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace gnss {
class TVoskCustomGPSReceiver;
}

namespace sovrana {

// The operator's notices of the sounding road, in the language of the moment.
enum class SoundingNotice {
  NoSoundVelocity,  // soundings are skipped: the sound velocity is 0
  NoPosition,       // soundings are not logged: no GNSS position
  LoggingResumed,   // `count` soundings were not logged for want of a position
  LogUnwritable,    // the sounding log (`detail`) cannot be written
  LogWritableAgain, // `count` soundings were lost while it could not
};
std::string SoundingNoticeText(SoundingNotice notice, bool turkish, std::size_t count = 0,
                               std::string_view detail = {});

class SoundingRoad {
public:
  SoundingRoad(MainState &state, PlotraMap &map, const gnss::TVoskCustomGPSReceiver &ZGPS1,
               SovranaWindows &windows, StatusReporter report);

  // `ZSENSORNewCommand`: one received line of the sounder.
  void ZSENSORNewCommand(std::string_view sentence);

  // The run's counts (header written, records withheld or lost).
  const SoundingState &sounding() const { return sounding_; }

private:
  void show(const SoundingOutcome &outcome);
  void tell(const SoundingOutcome &outcome, const SoundingLogResult &log);

  MainState &state_;
  PlotraMap &map_;
  const gnss::TVoskCustomGPSReceiver &gnss_;
  SovranaWindows &windows_;
  StatusReporter report_;
  SoundingState sounding_;
  std::size_t withheldInStretch_ = 0;
  std::size_t lostInStretch_ = 0;
};

} // namespace sovrana
