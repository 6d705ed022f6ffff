/*
 * Reads the settings a sounding or a fix needs from their windows and reports the ones that cannot
 * be used. UseSoundingSetting finds the field, has its text evaluated and passes any note to
 * TellUnusableSetting, which asks the notice memory in MainState whether the note is new. The
 * start-up check goes through the same memory, so a problem told at start is not told again by the
 * first sounding that meets the same text.
 */
#include "sovrana/main/setting_notes.h"

#include "sovrana/core/sounder_messages.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/sound_velocity_window.h"

#include <QComboBox>
#include <QLineEdit>

namespace sovrana {

// The memory is consulted even when there is no note, because that call is what clears the
// control's earlier notice. The note is dereferenced only after news has answered true.
void TellUnusableSetting(MainState &state, const StatusReporter &report, std::string_view control,
                         const std::optional<FieldError> &note) {
  if (state.SettingNotes.news(control, note)) report(note->message(report.turkish()));
}

const QLineEdit *SoundingSettingField(SoundingSetting setting, const SovranaWindows &windows) {
  const TOffsets *offsets = windows.Offsets;
  switch (setting) {
  case SoundingSetting::Draft:
    return offsets ? offsets->OffsetA : nullptr;
  case SoundingSetting::SoundVelocity:
    return offsets ? offsets->SV : nullptr;
  case SoundingSetting::AntennaHeight:
    return offsets ? offsets->OffsetC : nullptr;
  case SoundingSetting::Tide:
    return offsets ? offsets->TideHt : nullptr;
  case SoundingSetting::AlarmDepth:
    return windows.Navset ? windows.Navset->edDepthAlert1 : nullptr;
  }
  // Reached only by a value outside the enumeration; callers treat it like a missing window.
  return nullptr;
}

// The value is returned together with its note, so the caller can choose its own fallback after
// the operator has been told.
SettingInUse UseSoundingSetting(SoundingSetting setting, const SovranaWindows &windows,
                                MainState &state, const StatusReporter &report) {
  const QLineEdit *field = SoundingSettingField(setting, windows);
  SettingInUse used =
      SettingValue(setting, field ? field->text().toStdString() : "", report.turkish());
  TellUnusableSetting(state, report, SettingControl(setting), used.note);
  return used;
}

void TellUnusableSettingsAtStart(const SovranaWindows &windows, MainState &state,
                                 const StatusReporter &report) {
  // An empty field is a value not entered yet (a first start), told when a
  // sounding or a fix uses it; a text is one the settings file holds.
  for (const SoundingSetting setting : SoundingSettings())
    if (const QLineEdit *field = SoundingSettingField(setting, windows))
      if (!field->text().isEmpty()) UseSoundingSetting(setting, windows, state, report);
  if (const TFGPS *settings = windows.FGPS) {
    const SounderFormatInUse format =
        SounderFormatAtLoad(settings->cSBESMessage->currentText().toStdString(),
                            settings->loadedSBESFormat, report.turkish());
    // Called only with a note, since the control's name is taken from the note itself. Unlike
    // UseSoundingSetting, this path therefore does not clear an earlier notice.
    if (format.note) TellUnusableSetting(state, report, format.note->control, format.note);
  }
  // A profile that is not in use is not checked, so a faulty column stays unmentioned until it
  // matters.
  if (const TfSVP *profile = windows.fSVP; profile && profile->profileInUse())
    if (const auto note = ProfileColumnNote(profile->profileLines(), report.turkish()))
      TellUnusableSetting(state, report, note->control, note);
  // The map loop lays its track marks with this interval from its first tick.
  if (const TNavset *navset = windows.Navset)
    if (const auto note = navset->trackIntervalForDrawing().note)
      TellUnusableSetting(state, report, note->control, note);
  if (const TfLatency *latency = windows.fLatency)
    if (const auto &note = latency->storedToleranceNote())
      TellUnusableSetting(state, report, note->control, note);
}

} // namespace sovrana
