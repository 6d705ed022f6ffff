// The offsets window's checks, its report for the day's offsets log and its
// settings keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sovrana {

// The fields as typed.
struct OffsetTexts {
  std::string OffsetA, OffsetB, OffsetC, SV, TideHt;
  std::string Location, SurveyBoat, Surveyor;
  std::string time; // the clock's text
};

// The largest |A + C - B| accepted, and the sound-velocity range (both
// bounds accepted).
inline constexpr double kOffsetGeometryTolerance = 0.025;
inline constexpr double kMinimumSoundVelocity = 1300;
inline constexpr double kMaximumSoundVelocity = 1700;

struct OffsetsCheckFailure {
  std::string focus;   // the control that gets the focus
  std::string message; // in the language of the moment
};

// The checks of "Save && Go Realtime" in their order: A, B, C, SV and the
// tide must begin with a number (blanks before it allowed); location, boat
// and surveyor must not be empty (blanks count as text); then A, B, C, SV
// and the tide are read as whole texts, as the records take them (a text
// that begins with a number but holds more, or a number too large for the
// records such as 1e999, fails with the conversion message naming the
// field); |A + C - B| <= 0.025 and 1300 <= SV <= 1700. The first failure,
// or nothing when all pass.
std::optional<OffsetsCheckFailure> CheckOffsets(const OffsetTexts &fields, bool turkish);

// The conversion message of a number field whose text is no number, naming
// the field ("Offset A", "Su Kotu") and quoting the text ("Offset A: '' is
// not a valid floating point value"), a decimal comma said, in the language
// of the moment. `control` is "OffsetA", "OffsetB", "OffsetC", "SV" or
// "TideHt".
std::string NotANumberMessage(std::string_view control, std::string_view text, bool turkish);

// Whether the clock's text shows that the date and time formats have been
// changed (it holds a colon), and the warning then shown.
bool ClockFormatChanged(std::string_view clockText);
std::string_view ClockFormatWarning(bool turkish);

// A label filled with dots to `width` characters (UTF-8 letters count as one).
std::string DotPadded(std::string_view label, std::size_t width);

// `OffsetsReport`: two line breaks, the title, a line break, then the nine
// lines "label<tab>=value" separated by line breaks, without a break after
// the last; labels dot-padded to 34 characters (English) or 44 (Turkish).
// Line breaks are "\n"; the log writes them as CR LF.
std::string OffsetsReport(const OffsetTexts &fields, bool turkish, bool profileInUse);

// The settings keys of "ECHOSOUNDER_OFFSETS" with their values, in the order
// they are written: "Offset A", "Offset B", "Offset C", "SV", "Tide Height",
// "Time", "Surveyor", "SurveyBoat", "SurveyLocation" (keys padded to 13).
struct SettingsValue {
  std::string key, value;
};
std::vector<SettingsValue> OffsetsSettings(const OffsetTexts &fields);

} // namespace sovrana
