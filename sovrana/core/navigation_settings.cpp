/*
 * Holds the tables of navigation keys and refill texts and reads the numeric fields in two ways.
 * PenWidthField and CountField are strict and return an error for a bad text. PenWidthForDrawing
 * and TrackIntervalForDrawing always produce a usable number through ForDrawing and attach a note
 * when it differs from what the field asked for.
 */
#include "sovrana/core/navigation_settings.h"

#include "platform/text/number_format.h"

#include <array>
#include <limits>

namespace sovrana {

namespace {

using V = NavigationValue;

// The defaults differ from the window's design values: a first start
// without a settings file shows these.
constexpr std::array<NavigationKey, 11> kKeys{{
    {"VesselWidth", "VesselWidth", V::Text, "3"},
    {"TrackWidth", "TrackWidth", V::Text, "3"},
    {"TrackInterval", "TrackInterval", V::Text, "20"},
    {"VesselColor", "VesselColor", V::Colour, "0"},
    {"ColorTracklines1", "ColorTracklines1", V::Colour, "0"},
    {"ColorTracklines0", "ColorTracklines0", V::Colour, "0"},
    {"GridColor", "GridColor", V::Colour, "0"},
    {"BackgroundColor", "fcadColor", V::Colour, "0"},
    {"cLineOrDot", "cLineOrDot", V::Boolean, "1"},
    {"edDepthAlert", "edDepthAlert1", V::Text, "1"},
    {"eUpdateRate", "eUpdateRate", V::Text, "20"},
}};

// A control and the text that replaces its emptied content; ForDrawing also takes its substitute
// number from here.
struct Refill {
  std::string_view control, text;
};
constexpr std::array<Refill, 5> kRefills{{
    {"eUpdateRate", "1000"},
    {"TrackInterval", "0"},
    {"TrackWidth", "2"},
    {"VesselWidth", "2"},
    {"edDepthAlert1", "0"},
}};

FieldError Error(std::string_view text, std::string_view control, std::string_view label,
                 FieldError::Problem problem, LanguageTexts detail = {}) {
  return FieldError{std::string(control), std::string(label), std::string(text), problem,
                    std::move(detail)};
}

} // namespace

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const NavigationKey> NavigationKeys() {
  return kKeys;
}

// Whole-number division drops the remainder: a rate of 300 ms gives 33, and a rate above 10000 ms
// gives 0. The test for zero or less also keeps the division from dividing by zero.
std::optional<std::int64_t> TrackIntervalForUpdateRate(std::int64_t rateMilliseconds) {
  if (rateMilliseconds <= 0) return std::nullopt;
  return 10000 / rateMilliseconds;
}

std::optional<std::string_view> RefillText(std::string_view control) {
  for (const Refill &r : kRefills)
    if (r.control == control) return r.text;
  return std::nullopt;
}

// A text that is no whole number returns IntegerField's own error; only a parsed number reaches
// the range test. That test also makes the narrowing to int lossless.
FieldResult<int> PenWidthField(std::string_view text, std::string_view control,
                               std::string_view label) {
  auto value = IntegerField(text, control, label);
  if (auto *error = std::get_if<FieldError>(&value)) return *error;
  const std::int64_t width = std::get<std::int64_t>(value);
  if (width < 0 || width > 15)
    return Error(text, control, label, FieldError::Problem::OutOfRange,
                 {"is not within 0 to 15.", "0 ile 15 arasında değil."});
  return static_cast<int>(width);
}

namespace {

// Pairs the substitute value with a note quoting the original text. The number is written alike in
// both languages, so both detail texts are the same.
DisplaySetting UsedInstead(std::string_view text, std::string_view control, std::string_view label,
                           std::int64_t value) {
  return {value, Error(text, control, label, FieldError::Problem::UsedInstead,
                       {std::to_string(value), std::to_string(value)})};
}

// Gives a number within lowest to highest for whatever the text holds. With the pen limits 0 and
// 15, "20" becomes 15 and "-3" becomes 0, each with a note, while "7" passes without one.
DisplaySetting ForDrawing(std::string_view text, std::string_view control, std::string_view label,
                          std::int64_t lowest, std::int64_t highest) {
  const auto value = platform::text::parseInteger(text);
  if (!value) {
    // Both results are dereferenced unchecked, so a control passed to ForDrawing must have a row
    // in kRefills whose text is a whole number.
    const std::int64_t refill = *platform::text::parseInteger(*RefillText(control));
    return UsedInstead(text, control, label, refill);
  }
  if (*value < lowest) return UsedInstead(text, control, label, lowest);
  if (*value > highest) return UsedInstead(text, control, label, highest);
  return {*value, std::nullopt};
}

} // namespace

DisplaySetting PenWidthForDrawing(std::string_view text, std::string_view control,
                                  std::string_view label) {
  return ForDrawing(text, control, label, 0, 15);
}

// The upper limit is the largest 64-bit value, so only the lower bound can ever change a parsed
// interval.
DisplaySetting TrackIntervalForDrawing(std::string_view text, std::string_view label) {
  return ForDrawing(text, "TrackInterval", label, 0, std::numeric_limits<std::int64_t>::max());
}

FieldResult<std::int64_t> CountField(std::string_view text, std::string_view control,
                                     std::string_view label) {
  auto value = IntegerField(text, control, label);
  if (auto *error = std::get_if<FieldError>(&value)) return *error;
  if (std::get<std::int64_t>(value) < 0)
    return Error(text, control, label, FieldError::Problem::OutOfRange,
                 {"must not be negative.", "sıfırdan küçük olamaz."});
  return std::get<std::int64_t>(value);
}

// The quoted text is left empty because the message concerns a refused character, and the label is
// built into the message itself.
FieldError WholeNumberTypingRefused(std::string_view control, std::string_view label) {
  const std::string name(label);
  return Error("", control, label, FieldError::Problem::Other,
               {name + ": takes a whole number, digits only (no sign, comma or point).",
                name + ": yalnız rakamlarla bir tam sayı alır (işaret, virgül ya da nokta "
                       "olmadan)."});
}

} // namespace sovrana
