// The process-wide state of Sovrana's main window: the values the program's
// handlers share beyond the windows' own controls. One instance lives with
// the main window for the whole run; every handler runs on the main thread,
// so nothing here is locked.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/fix_history.h"
#include "sovrana/core/setting_notices.h"

#include <optional>

namespace sovrana {

struct MainState {
  // The language of every message, log header and report at the moment it
  // is composed: true Turkish, false English. False until the show step.
  bool LanguageTurkish = false;

  // The standard layers of the map: the numbers the last opening gave
  // (`StandardLayers`); the GNSS connect event and the map loop point some
  // of them at the first layer of each name.
  short GridLayer = 0;
  short VesselLayer = 0;
  short TrackFixLayer = 0;
  short TrackNoFixLayer = 0;
  short TrackFloatLayer = 0;
  short TempShapeLayer = 0;
  short UserShapeLayer = 0;
  short EventNumberLayer = 0;

  // Acquisition and the receivers' last values.
  bool AcquisitionRunning = false;
  // A GNSS sentence has been handled since the receiver connected or last
  // fell silent: what it reported is current.
  bool GnssCurrent = false;
  // The GNSS receiver is connected, silent or not, or its lost port is being
  // reopened, as its events have told the main thread so far: a sentence it
  // reads may still come here. (The receiver's own flags run ahead of the
  // events it has queued.)
  bool GnssRunning = false;
  // `CurrentLatitude` and `CurrentLongitude` hold a position the receiver
  // reported (not the zeros of a silence, a closed port or no position yet).
  bool PositionKnown = false;
  double CurrentLatitude = 0;  // degrees
  double CurrentLongitude = 0; // degrees
  double CurrentAltitude = 0;  // metres
  double GyroHeading = 1e-9;   // degrees
  double RtkAntennaHeight = 0; // metres
  double RtkTide = 0;          // metres
  int LastFixQuality = 0;
  // The GNSS fixes by read time, for the soundings and the event marks.
  FixHistory GnssFixes;

  // The offsets window's values as acquisition takes them.
  double TransducerDraft = 0;         // metres
  double SoundVelocity = 0;           // m/s
  double AntennaHeightAboveWater = 0; // metres
  double ManualTide = 0;              // metres
  // Why one of them is its fixed value instead of the field's text (none
  // while the text is used), told when a sounding or an RTK fix uses it.
  std::optional<FieldError> SoundVelocityNote, AntennaHeightNote, ManualTideNote;

  // The map loop's grid position and heading.
  double GridHeading = 1e-9;  // degrees, relative to grid north
  double CurrentEasting = 0;  // metres
  double CurrentNorthing = 0; // metres

  // The sounding road: corrected depths and the echogram's flag.
  double TrueDepthHigh = 0; // metres
  double TrueDepthLow = 0;  // metres
  bool NewDepthFlag = false;

  // The map commands.
  bool FollowVessel = true;
  bool GridRedrawRequest = true;

  // The settings that cannot be used, as far as the operator was told of
  // them (each once per text).
  SettingNotices SettingNotes;

  // The world position of the mouse at its last move over the map.
  double CursorEasting = 0;  // metres
  double CursorNorthing = 0; // metres
};

} // namespace sovrana
