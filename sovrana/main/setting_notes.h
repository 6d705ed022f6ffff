// The settings a sounding or a fix depends on, read from their windows by
// the one rule of sounding_settings.h, and the operator told of each that
// cannot be used: once per text, as a status message (the message window
// and the day's events log), at start and whenever it is used with another
// such text. Main thread only.
#pragma once

#include "sovrana/core/sounding_settings.h"
#include "sovrana/main/main_state.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/main/status_reporter.h"

#include <optional>
#include <string_view>

class QLineEdit;

namespace sovrana {

// Tells `note` unless it was told for the same text of `control` already
// (SettingNotices); no note forgets what was told of the control.
void TellUnusableSetting(MainState &state, const StatusReporter &report, std::string_view control,
                         const std::optional<FieldError> &note);

// The setting's field, or null when its window does not exist.
const QLineEdit *SoundingSettingField(SoundingSetting setting, const SovranaWindows &windows);

// The setting as its field holds it now, told when it cannot be used; a
// window that does not exist reads as an empty field.
SettingInUse UseSoundingSetting(SoundingSetting setting, const SovranaWindows &windows,
                                MainState &state, const StatusReporter &report);

// At start, once the windows hold the settings file's values: every setting
// a sounding or a fix depends on (the five numbers, the sounder's message
// type and scan format, the profile column while it is in use, the track
// interval, the latency tolerance) that cannot be used is told.
void TellUnusableSettingsAtStart(const SovranaWindows &windows, MainState &state,
                                 const StatusReporter &report);

} // namespace sovrana
