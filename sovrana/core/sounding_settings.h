// The one rule for the numbers every sounding and fix is corrected or judged
// with: the draft A, the sound velocity, the antenna height above the water
// C, the manual tide and the shallow-water alarm depth.
//
// Each is the whole text of its field as a finite decimal number with a
// point as the separator. What the operator types is refused at entry
// (`SettingEntry`: the field named, a decimal comma said). A text that
// cannot be used all the same (a settings file edited by hand, a field
// being typed while soundings arrive) never drops a sounding and is never
// replaced by a stale value without a word: `SettingInUse` gives the fixed
// value used instead, shown in the records, with the note that names the
// field and says so, for the operator to be told once per text.
#pragma once

#include "sovrana/core/field_error.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sovrana {

enum class SoundingSetting {
  Draft,         // the offsets window's `OffsetA`, metres
  SoundVelocity, // `SV`, m/s
  AntennaHeight, // `OffsetC`, metres
  Tide,          // `TideHt`, metres
  AlarmDepth,    // the navigation settings' `edDepthAlert1`, metres
};

// The five settings, in the order above.
std::span<const SoundingSetting> SoundingSettings();

// The control that holds the setting, and its name as the windows show it
// in the language of the moment ("Offset A", "Su Kotu", "Shallow Depth
// Alert").
std::string_view SettingControl(SoundingSetting setting);
std::string SettingLabel(SoundingSetting setting, bool turkish);

// What the operator typed, as entry takes it: the number, or the refusal
// that names the field.
FieldResult<double> SettingEntry(SoundingSetting setting, std::string_view text, bool turkish);

struct SettingInUse {
  // The number used; nothing for an alarm depth that cannot be used (no
  // alarm is raised).
  std::optional<double> value;
  // Set when the text cannot be used: names the field, quotes the text and
  // says what is used instead (`FieldError::Problem::CannotBeUsed`).
  std::optional<FieldError> note;
};

// The setting as soundings and fixes use it, whatever the text holds: the
// text's number, or instead a draft, antenna height or tide of 0 m, a sound
// velocity of 1500 m/s (the depth as the sounder measured it), no alarm.
SettingInUse SettingValue(SoundingSetting setting, std::string_view text, bool turkish);

// The sound velocity profile in use (the column's lines, line j holding the
// velocity down to j metres): the note on its first line that gives no
// velocity (no number, or 0 or below), or on an empty column, saying which
// soundings are not logged for it; nothing when every line gives one.
std::optional<FieldError> ProfileColumnNote(std::span<const std::string> lines, bool turkish);

} // namespace sovrana
