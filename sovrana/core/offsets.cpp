/*
 * Checks the offsets window's fields, then renders the same texts as a log report and as settings
 * values. CheckOffsets returns the first failure with the control to focus, and takes its
 * conversion messages from NotANumberMessage. OffsetsReport and OffsetsSettings check nothing
 * themselves and pass the texts on as typed, so a caller that wants only valid values written has
 * to run CheckOffsets first.
 */
#include "sovrana/core/offsets.h"

#include "sovrana/core/field_error.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/sounding_settings.h"

#include "platform/text/number_format.h"

#include <array>
#include <cmath>

namespace sovrana {

namespace {

// Skips leading spaces and tabs, then asks only whether a number starts there. The length read is
// ignored, so "1500x" passes here and is left for the whole-text conversion to refuse.
bool beginsWithNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
    ++pos;
  std::size_t length = 0;
  return platform::text::readNumberPrefix(text.substr(pos), length).has_value();
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so "ö", which takes
// two bytes, counts once. The unsigned loop variable keeps the mask test independent of whether
// char is signed.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

} // namespace

// The control's own name is the fallback when no sounding setting matches it. OffsetB gets its
// label separately, and the decimal comma hint, if there is one, follows after a full stop.
std::string NotANumberMessage(std::string_view control, std::string_view text, bool turkish) {
  std::string name(control);
  for (const SoundingSetting setting : SoundingSettings())
    if (SettingControl(setting) == control) name = SettingLabel(setting, turkish);
  if (control == "OffsetB") name = turkish ? "Ofset B" : "Offset B"; // corrects no sounding
  std::string message = name + ": '";
  message += text;
  message += turkish ? "' geçerli bir ondalık sayı değil" : "' is not a valid floating point value";
  const std::string hint = DecimalCommaHint(text, turkish);
  if (!hint.empty()) message += "." + hint;
  return message;
}

// Runs from coarse to fine: number prefixes, required names, whole-text conversions, then geometry
// and sound velocity. The order decides which message the operator sees, so with a bad offset and
// an empty Location the offset is reported. The check tables hold pointers into f and live only
// for this call.
std::optional<OffsetsCheckFailure> CheckOffsets(const OffsetTexts &f, bool turkish) {
  struct NumberCheck {
    const std::string *text;
    const char *focus;
    const char *english;
    const char *turkish;
  };
  const std::array<NumberCheck, 5> numbers{{
      {&f.OffsetA, "OffsetA", "Failed! Recheck offset A",
       "Başarısız! A değerini yeniden kontrol ediniz."},
      {&f.OffsetB, "OffsetB", "Failed! Recheck offset B",
       "Başarısız! B değerini yeniden kontrol ediniz."},
      {&f.OffsetC, "OffsetC", "Failed! Recheck offset C",
       "Başarısız! C değerini yeniden kontrol ediniz."},
      {&f.SV, "SV", "Failed! Recheck SV value",
       "Başarısız! SV/SH değerini yeniden kontrol ediniz."},
      {&f.TideHt, "TideHt", "Failed! Recheck tide height", "Başarısız! Su kotunu kontrol ediniz."},
  }};
  for (const NumberCheck &c : numbers)
    if (!beginsWithNumber(*c.text))
      return OffsetsCheckFailure{c.focus, turkish ? c.turkish : c.english};

  const std::array<NumberCheck, 3> names{{
      {&f.Location, "Location", "Failed! Location cannot be missing",
       "Başarısız! Yer adı boş olamaz"},
      {&f.SurveyBoat, "SurveyBoat", "Failed! Name/type of survey boat cannot be missing",
       "Başarısız! Ölçme aracının adı boş olamaz"},
      {&f.Surveyor, "Surveyor", "Failed! Name of surveyor cannot be missing",
       "Başarısız! Öçen kişinin adı boş olamaz"},
  }};
  // Only a zero-length text fails, so a single blank passes as a name.
  for (const NumberCheck &c : names)
    if (c.text->empty()) return OffsetsCheckFailure{c.focus, turkish ? c.turkish : c.english};

  // Whole-text conversions, every offset the records carry: a text that
  // only begins with a number would be saved and then fail where it is used.
  const std::array<std::pair<const std::string *, const char *>, 5> whole{{{&f.OffsetA, "OffsetA"},
                                                                           {&f.OffsetB, "OffsetB"},
                                                                           {&f.OffsetC, "OffsetC"},
                                                                           {&f.SV, "SV"},
                                                                           {&f.TideHt, "TideHt"}}};
  // Filled in the order of whole, which the indexes below rely on. The tide, v[4], is converted
  // only so that a bad text fails; no range is applied to it.
  std::array<double, 5> v{};
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const auto value = ParseDecimal(*whole[i].first);
    if (!value)
      return OffsetsCheckFailure{whole[i].second,
                                 NotANumberMessage(whole[i].second, *whole[i].first, turkish)};
    v[i] = *value;
  }
  const double a = v[0], b = v[1], c = v[2], sv = v[3];
  // The tolerance is met at exactly 0.025 as typed: compared in units of
  // 1e-9 m, so that the binary rounding of the sum cannot fail it.
  const double misfit = std::fabs(a + c - b);
  // With A 1.5, C 2.0 and B 3.475 the misfit is 0.025, both sides round to 25000000 and the check
  // passes. A B of 3.474 gives 26000000 and fails.
  if (std::round(misfit * 1e9) > std::round(kOffsetGeometryTolerance * 1e9))
    return OffsetsCheckFailure{
        "OffsetA", turkish ? "Ölçümlerde hata var: A + C toplamı B değerine yakın olması gerekir"
                           : "Measurements contains error: A + C must be close enough to B."};
  // Strict comparisons, so 1300 and 1700 themselves are accepted.
  if (sv > kMaximumSoundVelocity || sv < kMinimumSoundVelocity)
    return OffsetsCheckFailure{"SV", turkish ? "SV/SE değerinde hata var"
                                             : "Error in Sound Velocity (SV) value"};
  return std::nullopt;
}

// The required form HHmmssfff has no separators, so a colon in the clock's text shows that another
// time format is in effect.
bool ClockFormatChanged(std::string_view clockText) {
  return clockText.find(':') != std::string_view::npos;
}

std::string_view ClockFormatWarning(bool turkish) {
  if (turkish)
    return "Tarih ve saat formatı gereksinimleri karşılamıyor. Bilgisayar tarih ve zaman "
           "formatının YYYY-DD-MM HHmmssfff olduguna emin olunuz.";
  return "Time format does not fit requirements. The date and time fromat must be YYYY-DD-MM "
         "HHmmssfff";
}

// A label already at or over the width comes back uncut. The comparison also guards the unsigned
// subtraction, which would otherwise wrap to a huge padding count.
std::string DotPadded(std::string_view label, std::size_t width) {
  std::string padded(label);
  const std::size_t count = characterCount(label);
  if (count < width) padded.append(width - count, '.');
  return padded;
}

std::string OffsetsReport(const OffsetTexts &f, bool turkish, bool profileInUse) {
  struct Line {
    const char *english;
    const char *turkish;
    std::string value;
  };
  // With a profile in use the single SV value is not reported, and a phrase in the report's
  // language takes its place.
  const std::string sv =
      profileInUse ? (turkish ? "Ses hızı profili kullanıldı" : "Sound velocity profile used")
                   : f.SV;
  const std::array<Line, 9> lines{{
      {"Time", "Zaman", f.time},
      {"Survey Location", "Yer", f.Location},
      {"Survey Boat", "Ölçme botu", f.SurveyBoat},
      {"Transducer Draft (A)", "Transduser su kesimi (A)", f.OffsetA},
      {"Transducer - Antenna Offset (B)", "Transduser ile GPS anteni arası mesafe (B)", f.OffsetB},
      {"Antenna Height Above Water (C)", "Sudan antene olan mesafe (C)", f.OffsetC},
      {"Sound Velocity", "Ses hızı", sv},
      {"Tide Height", "Su kotu", f.TideHt},
      {"Surveyor", "Ölçen", f.Surveyor},
  }};
  // Wider than the longest label in each language, which has 42 characters in Turkish and 31 in
  // English, so the tabs and equals signs line up. A longer label needs a larger width here.
  const std::size_t width = turkish ? 44 : 34;
  std::string report = "\n\n";
  report += turkish ? "Sovrana - veri işleme için gerekli değerler"
                    : "Sovrana - offsets essential for post processing";
  // The break goes before each line, which leaves none after the last.
  for (const Line &line : lines) {
    report += '\n';
    report += DotPadded(turkish ? line.turkish : line.english, width);
    report += "\t=";
    report += line.value;
  }
  return report;
}

// Array order is the order of the result. The values are copied into the vector, so the result
// does not depend on f afterwards.
std::vector<SettingsValue> OffsetsSettings(const OffsetTexts &f) {
  const std::array<std::pair<const char *, const std::string *>, 9> keys{{
      {"Offset A", &f.OffsetA},
      {"Offset B", &f.OffsetB},
      {"Offset C", &f.OffsetC},
      {"SV", &f.SV},
      {"Tide Height", &f.TideHt},
      {"Time", &f.time},
      {"Surveyor", &f.Surveyor},
      {"SurveyBoat", &f.SurveyBoat},
      {"SurveyLocation", &f.Location},
  }};
  std::vector<SettingsValue> values;
  for (const auto &[key, value] : keys)
    values.push_back({OffsetsSettingsKey(key), *value});
  return values;
}

} // namespace sovrana
