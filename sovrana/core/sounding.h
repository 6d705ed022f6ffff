// The road of one sounder sentence: scan, correction for sound velocity and
// draft, depth alarm, and the record of the sounding log.
//
// The caller (the sounder's sentence handler) passes the texts and values of
// the moment; `HandleSounderSentence` decides everything and updates the
// process-wide sounding values in `SoundingState`; `WriteSoundingLog`
// appends the header and record. The handler then writes the depth labels
// and the map colour from the outcome.
//
// Correction: depth = raw x velocity / 1500 + draft A, the raw depths being
// measured at 1500 m/s. The velocity is the single sound velocity, or with
// the profile the number on line round(raw) (halves to even) of the profile
// column, line j holding the mean velocity down to j metres.
//
// Beyond the plain rules:
//   - the draft and the alarm depth come as the numbers the caller read by
//     the rule of sounding_settings.h: a text that cannot be used gives a
//     draft of 0 or no alarm, never a dropped sentence;
//   - a sound velocity of 0 (or below) is never used: the sentence is
//     skipped, for the caller to count and tell;
//   - a record takes the fix that was current when its sentence was read
//     (`TakeFix`), and is never written without a usable one (no position
//     yet or any more, no fix, or a fix older than the bound of
//     `FixHistory`): it is withheld and counted;
//   - the draft in the record is the draft A the depth was corrected with;
//   - "Marvesta XDR LO" reads only the low-frequency depth, and logs, alarms
//     and feeds the echogram on it.
#pragma once

#include "sovrana/core/day_folders.h"
#include "sovrana/core/fix_history.h"
#include "sovrana/core/sounder_messages.h"

#include "gnss/date_time.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sovrana {

// The values this road owns for the whole run.
struct SoundingState {
  double TrueDepthHigh = 0;
  double TrueDepthLow = 0;
  bool NewDepthFlag = false;
  bool SoundingHeaderWritten = false;
  std::size_t withheldWithoutPosition = 0; // records not written for want of a position
  std::size_t droppedUnwritable = 0;       // records lost because the log could not be written
};

struct SounderInputs {
  std::string_view messageType;     // `SounderMessageType` of the settings window
  std::string_view format;          // its scan format
  std::optional<double> alarmDepth; // the navigation settings' alarm depth; nothing: no alarm
  double draft = 0;                 // the offsets window's draft A, read for every sentence
  double soundVelocity = 0;         // `SoundVelocity`
  bool useProfile = false;
  std::span<const std::string> profileLines; // the profile column, line j = j metres
  double manualTide = 0;
};

enum class SoundingStatus {
  Corrected,         // depths corrected; labels, alarm and log follow
  UnknownType,       // no such message type: dropped
  OtherSentence,     // the sentence lacks the type's texts: dropped
  NotParsed,         // the scan gave another count than the type expects
  NoProfileVelocity, // the profile has no usable line for a depth: dropped
  NoSoundVelocity,   // the velocity is 0 or below: skipped
};

struct SoundingOutcome {
  SoundingStatus status = SoundingStatus::NotParsed;
  double rawHigh = 0, rawLow = 0;
  double trueHigh = 0, trueLow = 0; // when Corrected
  double velocityUsed = 0;          // for the logged value
  double draft = 0;                 // the draft A of the correction
  bool alarm = false;               // the map's background becomes red
  double echogramDepth = 0;         // the depth the echogram draws
  bool record = false;              // a `SoundingRecord` is due (and, after `TakeFix`, has a fix)
  bool withheldNoPosition = false;  // a record was due but there is no usable fix
  FixUse withheldBecause = FixUse::Usable;
  // Copies of the inputs the record needs, and the fix `TakeFix` gave it.
  std::string messageType;
  double latitude = 0, longitude = 0, manualTide = 0, rtkAntennaHeight = 0, rtkTide = 0;
  int fixQuality = 0;
};

// The alarm test: at or below the alarm depth, except exactly 0.0000001.
bool DepthAlarm(double trueDepth, double alarmDepth);

// The profile velocity for a raw depth: line round(raw) (halves to even) of
// the column as a number; nothing when the line is missing or no number.
std::optional<double> ProfileVelocity(std::span<const std::string> profileLines, double raw);

SoundingOutcome HandleSounderSentence(std::string_view sentence, const SounderInputs &inputs,
                                      SoundingState &state);

// The fix a sounding takes (the one `FixHistory::at` its read time gives,
// judged by `FixHistory::judge`): its position, fix quality, RTK antenna
// height and tide. A due record without a usable fix is withheld and
// counted in `withheldWithoutPosition`.
void TakeFix(SoundingOutcome &outcome, const std::optional<FixSnapshot> &fix, FixUse use,
             SoundingState &state);

// The header line of the sounding log, English or Turkish, without line end.
std::string_view SoundingHeader(bool turkish);

// `SoundingRecord`: the 16 comma-separated fields, without line end.
std::string SoundingRecord(const SoundingOutcome &outcome, const gnss::TDateTimeParts &now);

// A depth as its label shows it: two decimals.
std::string DepthLabel(double depth);

struct SoundingLogResult {
  bool headerWritten = false;
  bool recordWritten = false;
  bool recordDropped = false; // a due record could not be written
  FolderResult folders;       // when the day's folders had to be made and could not
};

// Appends to `folders.CoordinatesFile`, CR LF line ends: the header of the
// language once per run (`SoundingHeaderWritten`) and whenever the file is
// missing or empty (made again after its folder was removed), then the
// record when one is due. When the file cannot be opened the day's folders
// are made and the write tried once more; a record that still cannot be written is counted in
// `droppedUnwritable` and reported.
SoundingLogResult WriteSoundingLog(const DayFolders &folders, bool turkish,
                                   const SoundingOutcome &outcome, SoundingState &state,
                                   const gnss::TDateTimeParts &now);

} // namespace sovrana
