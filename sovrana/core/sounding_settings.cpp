/*
 * Turns the text of a settings field into the number used for corrections, or into a fixed
 * substitute with a note explaining it. One constant table drives this: each setting's row holds
 * its control, its names in both languages, its substitute and the wording of the note, and the
 * lookups go through `RowOf`. Entry and use are separate paths, the first able to refuse a text,
 * the second giving a result whatever the text. The profile column is checked on its own, line by
 * line. Nothing here keeps state between calls.
 */
#include "sovrana/core/sounding_settings.h"

#include "platform/text/number_format.h"

#include <array>
#include <string>

namespace sovrana {

namespace {

struct Row {
  SoundingSetting setting;
  std::string_view control;
  std::string_view english, turkish;               // the field's name as the windows show it
  // Empty means there is no substitute number: `SettingValue` then returns no value, and the note
  // tells this apart from a usable text.
  std::optional<double> instead;                   // the value used when the text cannot be
  std::string_view insteadEnglish, insteadTurkish; // what that means for the records
};

// The names are those of the language tables ("Tide Ht", "Su Kotu",
// "Shallow Depth Alert"); the offsets window's letters are named in full.
constexpr std::array<Row, 5> kRows{{
    {SoundingSetting::Draft, "OffsetA", "Offset A", "Ofset A", 0.0,
     "soundings are corrected with a draft of 0 m, and the records carry 0.00",
     "derinlikler 0 m su kesimiyle düzeltilir ve kayıtlarda 0.00 yer alır"},
    {SoundingSetting::SoundVelocity, "SV", "SV", "SV", 1500.0,
     "soundings are corrected with 1500 m/s (the depths as the sounder measured them), and the "
     "records carry 1500.00",
     "derinlikler 1500 m/s ile (iskandilin ölçtüğü gibi) düzeltilir ve kayıtlarda 1500.00 yer "
     "alır"},
    {SoundingSetting::AntennaHeight, "OffsetC", "Offset C", "Ofset C", 0.0,
     "the RTK antenna height and tide in the records are taken with 0 m",
     "kayıtlardaki RTK anten kotu ve su kotu 0 m ile hesaplanır"},
    {SoundingSetting::Tide, "TideHt", "Tide Ht", "Su Kotu", 0.0,
     "the records carry a manual tide of 0.00", "kayıtlarda girilen su kotu olarak 0.00 yer alır"},
    {SoundingSetting::AlarmDepth, "edDepthAlert1", "Shallow Depth Alert", "Sığ Su Alarm Derinliği",
     std::nullopt, "no shallow-water alarm is raised, and every sounding is logged",
     "sığ su alarmı verilmez ve her derinlik kaydedilir"},
}};

constexpr std::array<SoundingSetting, 5> kSettings{
    SoundingSetting::Draft, SoundingSetting::SoundVelocity, SoundingSetting::AntennaHeight,
    SoundingSetting::Tide, SoundingSetting::AlarmDepth};

// Rows are matched by their `setting`, so their order in the table is free. The reference stays
// valid for the whole run, the table being constant.
const Row &RowOf(SoundingSetting setting) {
  for (const Row &row : kRows)
    if (row.setting == setting) return row;
  // Reached only for a value that has no row; it then reads as the draft's.
  return kRows.front();
}

} // namespace

std::span<const SoundingSetting> SoundingSettings() {
  return kSettings;
}

std::string_view SettingControl(SoundingSetting setting) {
  return RowOf(setting).control;
}

std::string SettingLabel(SoundingSetting setting, bool turkish) {
  const Row &row = RowOf(setting);
  return std::string(turkish ? row.turkish : row.english);
}

FieldResult<double> SettingEntry(SoundingSetting setting, std::string_view text, bool turkish) {
  return NumberField(text, SettingControl(setting), SettingLabel(setting, turkish));
}

SettingInUse SettingValue(SoundingSetting setting, std::string_view text, bool turkish) {
  // Any number that parses passes unchanged, with no range check: a velocity text of "0" gives 0
  // without a note, and the sounding code skips the sentence.
  if (const auto value = ParseDecimal(text)) return {*value, std::nullopt};
  const Row &row = RowOf(setting);
  // A draft text of "abc" gives 0.0 and a note quoting "abc". The label follows `turkish`, while
  // the explanation goes along in both languages.
  return {row.instead,
          FieldError{std::string(row.control),
                     SettingLabel(setting, turkish),
                     std::string(text),
                     FieldError::Problem::CannotBeUsed,
                     {std::string(row.insteadEnglish), std::string(row.insteadTurkish)}}};
}

std::optional<FieldError> ProfileColumnNote(std::span<const std::string> lines, bool turkish) {
  const std::string label = turkish ? "Ses hızı profili" : "Sound velocity profile";
  if (lines.empty())
    return FieldError{"mSVPColumn",
                      label,
                      "",
                      FieldError::Problem::CannotBeUsed,
                      {"it has no line: no sounding is logged while it is in use, and each is "
                       "counted",
                       "hiç satırı yok: kullanıldığı sürece derinlik kaydedilmez ve her biri "
                       "sayılır"}};
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const auto velocity = ParseDecimal(lines[j]);
    if (velocity && *velocity > 0) continue;
    const std::string metres = std::to_string(j);
    // Returns at the first bad line, so later ones show up only once this one is corrected.
    return FieldError{"mSVPColumn",
                      label + (turkish ? ", satır " : ", line ") + metres,
                      lines[j],
                      FieldError::Problem::CannotBeUsed,
                      {"soundings whose depth rounds to " + metres +
                           " m are not logged while it is in use, and each is counted",
                       metres +
                           " m'ye yuvarlanan derinlikler kullanıldığı sürece kaydedilmez ve her "
                           "biri sayılır"}};
  }
  // Covers only the lines present: a depth rounding past the last line still finds no velocity.
  return std::nullopt;
}

} // namespace sovrana
