/*
 * Checks how texts stored or typed for the sounding settings become the values in use, and what
 * the user is told when a text cannot be used. At load an unusable text gives way to a fixed value
 * or to none, with a note; on entry the same text is refused with an error that names the same
 * control. The notes are compared in full because they state the effect on soundings and records.
 * SettingNotices then decides whether a note is news or has been told already.
 */
#include "sovrana/core/latency.h"
#include "sovrana/core/setting_notices.h"
#include "sovrana/core/sounder_messages.h"
#include "sovrana/core/sounding_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sovrana {
namespace {

// Every number a sounding or a fix depends on: the text as it is used,
// and what is used instead of a text that cannot be, said naming the field.
TEST(SoundingSettings, EachTextIsItsNumberOrTheFixedValueInsteadWithANoteNamingTheField) {
  struct Case {
    SoundingSetting setting;
    const char *text;
    // Empty where no number can stand in: an unreadable alarm depth switches the alarm off instead
    // of taking a default.
    std::optional<double> used;
    const char *english; // the note; nullptr: the text is used
    // In a refused case, nullptr here means only that the Turkish text is not compared.
    const char *turkish;
  };
  // Blanks around a number are accepted, but a unit after it is not. 1e999 is too large for a
  // double, and nan is no usable depth. The hint about the decimal point comes only with a comma,
  // and repeats the number with a point: 0,45 gives (0.45).
  const Case cases[] = {
      {SoundingSetting::Draft, " 0.45 ", 0.45, nullptr, nullptr},
      {SoundingSetting::Draft, "0,45", 0.0,
       "Offset A: '0,45' cannot be used; soundings are corrected with a draft of 0 m, and the "
       "records carry 0.00. Numbers take a point as the decimal separator (0.45).",
       "Ofset A: '0,45' kullanılamıyor; derinlikler 0 m su kesimiyle düzeltilir ve kayıtlarda 0.00 "
       "yer alır. Sayılarda ondalık ayırıcı nokta olmalıdır (0.45)."},
      {SoundingSetting::SoundVelocity, "1520", 1520.0, nullptr, nullptr},
      {SoundingSetting::SoundVelocity, "", 1500.0,
       "SV: '' cannot be used; soundings are corrected with 1500 m/s (the depths as the sounder "
       "measured them), and the records carry 1500.00.",
       "SV: '' kullanılamıyor; derinlikler 1500 m/s ile (iskandilin ölçtüğü gibi) düzeltilir ve "
       "kayıtlarda 1500.00 yer alır."},
      {SoundingSetting::AntennaHeight, "1e999", 0.0,
       "Offset C: '1e999' cannot be used; the RTK antenna height and tide in the records are taken "
       "with 0 m.",
       "Ofset C: '1e999' kullanılamıyor; kayıtlardaki RTK anten kotu ve su kotu 0 m ile "
       "hesaplanır."},
      {SoundingSetting::Tide, "-0.35", -0.35, nullptr, nullptr},
      {SoundingSetting::Tide, "0.35 m", 0.0,
       "Tide Ht: '0.35 m' cannot be used; the records carry a manual tide of 0.00.",
       "Su Kotu: '0.35 m' kullanılamıyor; kayıtlarda girilen su kotu olarak 0.00 yer alır."},
      {SoundingSetting::AlarmDepth, "1e-1", 0.1, nullptr, nullptr},
      {SoundingSetting::AlarmDepth, "0,5", std::nullopt,
       "Shallow Depth Alert: '0,5' cannot be used; no shallow-water alarm is raised, and every "
       "sounding is logged. Numbers take a point as the decimal separator (0.5).",
       "Sığ Su Alarm Derinliği: '0,5' kullanılamıyor; sığ su alarmı verilmez ve her derinlik "
       "kaydedilir. Sayılarda ondalık ayırıcı nokta olmalıdır (0.5)."},
      {SoundingSetting::AlarmDepth, "nan", std::nullopt,
       "Shallow Depth Alert: 'nan' cannot be used; no shallow-water alarm is raised, and every "
       "sounding is logged.",
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The value must not depend on the language; only the note does.
    for (const bool turkish : {false, true}) {
      const SettingInUse used = SettingValue(c.setting, c.text, turkish);
      EXPECT_EQ(used.value, c.used);
      // Entry goes through the same texts as load, so a text accepted when typed is also used when
      // it is loaded again.
      const FieldResult<double> entry = SettingEntry(c.setting, c.text, turkish);
      if (!c.english) {
        EXPECT_FALSE(used.note);
        EXPECT_EQ(std::get<double>(entry), *c.used);
        // A usable text has no note and no error, so the checks below do not apply to it.
        continue;
      }
      ASSERT_TRUE(used.note);
      EXPECT_EQ(used.note->control, SettingControl(c.setting));
      if (c.turkish || !turkish) {
        EXPECT_EQ(used.note->message(turkish), turkish ? c.turkish : c.english);
      }
      // Entry refuses the same text, naming the same field.
      ASSERT_TRUE(std::holds_alternative<FieldError>(entry));
      EXPECT_EQ(std::get<FieldError>(entry).control, SettingControl(c.setting));
      EXPECT_EQ(std::get<FieldError>(entry).label, SettingLabel(c.setting, turkish));
    }
  }
}

// The message type and scan format as loaded: a known type reads with its
// own format from the start, whatever the file held.
TEST(SounderFormats, AKnownTypeReadsWithItsOwnFormatFromTheStartAndOtherWithTheTypedOne) {
  struct Case {
    const char *type, *stored, *used;
    const char *note; // English; nullptr: none
  };
  // A known type overrides the stored format, and a note is given only when the two differ, so the
  // first case is silent. OTHER has no format of its own and keeps the typed one even if it cannot
  // be read. Type names are matched with their case: "nmea dpt" is unknown, and the note then
  // names the type, not the format.
  const Case cases[] = {
      {"NMEA DPT", "%*6s,%lf", "%*6s,%lf", nullptr},
      {"NMEA DPT", "%*6s;%lf", "%*6s,%lf",
       "SBES format: '%*6s;%lf' cannot be used; NMEA DPT sentences are read with the type's own "
       "format %*6s,%lf instead."},
      {"Marvesta XDR H/L", "", "%*8s,%lf,%*8s,%lf",
       "SBES format: '' cannot be used; Marvesta XDR H/L sentences are read with the type's own "
       "format %*8s,%lf,%*8s,%lf instead."},
      {"OTHER", "$SDDPT,%lf", "$SDDPT,%lf", nullptr},
      {"OTHER", "%s,%lf", "%s,%lf",
       "SBES format: '%s,%lf' cannot be used; it is no scan format for one depth (only literal "
       "text, %*Ns, %*lf and %lf are read): no sounder sentence is read until one is typed, and "
       "each is counted."},
      {"nmea dpt", "%*6s,%lf", "%*6s,%lf",
       "SBES message type: 'nmea dpt' cannot be used; no sounder sentence is read until a type of "
       "the list is chosen, and each is counted."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.stored);
    const SounderFormatInUse inUse = SounderFormatAtLoad(c.type, c.stored, false);
    EXPECT_EQ(inUse.format, c.used);
    EXPECT_EQ(inUse.note.has_value(), c.note != nullptr);
    // Both are tested because EXPECT_EQ goes on after a failure, and an empty note must not be
    // read.
    if (c.note && inUse.note) {
      EXPECT_EQ(inUse.note->message(false), c.note);
    }
  }
}

// The profile column as the road reads it: the first line without a
// velocity is named with the depth it stands for.
TEST(ProfileColumn, TheFirstLineWithoutAVelocityIsNamedWithItsDepth) {
  struct Case {
    std::vector<std::string> lines;
    const char *note; // English; nullptr: none
  };
  const Case cases[] = {
      {{"1500.00", "1510.25", "1520"}, nullptr},
      {{},
       "Sound velocity profile: '' cannot be used; it has no line: no sounding is logged "
       "while it is in use, and each is counted."},
      {{"1500.00", "1510,25", "x"},
       "Sound velocity profile, line 1: '1510,25' cannot be used; soundings whose depth rounds to "
       "1 m are not logged while it is in use, and each is counted. Numbers take a point as the "
       "decimal separator (1510.25)."},
      {{"1500.00", "1510", "0"},
       "Sound velocity profile, line 2: '0' cannot be used; soundings whose depth rounds to 2 m "
       "are not logged while it is in use, and each is counted."},
  };
  for (const Case &c : cases) {
    const auto note = ProfileColumnNote(c.lines, false);
    EXPECT_EQ(note.has_value(), c.note != nullptr);
    if (note && c.note) {
      EXPECT_EQ(note->message(false), c.note);
    }
  }
}

TEST(LatencyTolerance, AStoredTextThatIsNoWholeNumberGives500AndSaysSo) {
  // An empty text takes the default of 500 silently; only a text that holds something unusable
  // earns a note.
  EXPECT_EQ(LatencyToleranceAtLoad("").milliseconds, 500);
  EXPECT_FALSE(LatencyToleranceAtLoad("").note);
  EXPECT_EQ(LatencyToleranceAtLoad("250").milliseconds, 250);
  EXPECT_FALSE(LatencyToleranceAtLoad("250").note);
  const ToleranceAtLoad comma = LatencyToleranceAtLoad("2,5");
  EXPECT_EQ(comma.milliseconds, 500);
  ASSERT_TRUE(comma.note);
  EXPECT_EQ(comma.note->message(false), "Tolerence: '2,5' cannot be used; 500 ms is used instead.");
  // The same text typed in is refused with other words: it is called no valid whole number, and
  // the hint about the decimal point follows.
  const FieldResult<std::int64_t> typed = LatencyToleranceEntry("2,5");
  ASSERT_TRUE(std::holds_alternative<FieldError>(typed));
  EXPECT_EQ(std::get<FieldError>(typed).message(true),
            "Tolerence: '2,5' geçerli bir tam sayı değil. Sayılarda ondalık ayırıcı nokta "
            "olmalıdır (2.5).");
}

// Told once per text: again when the text changes, or comes back after a
// usable one; never for a usable one.
TEST(SettingNotices, EachUnusableTextIsNewsOnceUntilTheSettingChanges) {
  // One object serves all steps, since the answer depends on what was told before.
  SettingNotices notices;
  const auto note = [](const char *text) {
    return std::optional<FieldError>(
        FieldError{"TideHt", "Tide Ht", text, FieldError::Problem::CannotBeUsed, {}});
  };
  struct Step {
    const char *control;
    std::optional<FieldError> note;
    bool news;
  };
  // The first text is news and its repeat is not; x differs, so it is news again. The usable
  // TideHt step clears the memory, which makes the same x news once more, and its repeat is
  // silent.
  const Step steps[] = {
      {"TideHt", note("1e999"), true},  {"TideHt", note("1e999"), false},
      {"OffsetA", std::nullopt, false}, {"TideHt", note("x"), true},
      {"TideHt", std::nullopt, false},  {"TideHt", note("x"), true},
      {"TideHt", note("x"), false},
  };
  for (const Step &step : steps)
    EXPECT_EQ(notices.news(step.control, step.note), step.news)
        << step.control << " " << (step.note ? step.note->text : "usable");
}

} // namespace
} // namespace sovrana
