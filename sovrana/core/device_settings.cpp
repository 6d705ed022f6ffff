/*
 * Holds the tables that tie each settings key to its control, label and text member, and converts
 * the texts of those controls into values. The text conversions return an empty optional for a
 * text they do not accept, leaving the reaction to the caller; LineFlagText instead reads such a
 * text as off. Tolerance for blanks and letter case differs from one conversion to the next, so
 * check each before sharing code between them.
 */
#include "sovrana/core/device_settings.h"

#include "platform/text/number_format.h"

#include <limits>

namespace sovrana {

namespace {

// The result points into the caller's text and must not outlive it. A text of blanks alone gives
// an empty view.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Folds only the letters A to Z, so the result does not depend on the locale; any other byte must
// match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The index of the name the text holds, letter case and blanks around it
// ignored.
template <std::size_t N>
std::optional<int> indexOfName(std::string_view text,
                               const std::array<std::string_view, N> &names) {
  const std::string_view word = trimmed(text);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (equalsIgnoringCase(word, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

using P = PortFieldTexts;
// The member pointer in each row lets one loop reach every field. Row order is the file's order.
// Keep the count in step with the rows: with too few, the array would end in empty entries whose
// member pointer is null.
constexpr std::array<PortField, 11> kPortFields{{
    {"Port No", "Port", "Port No", &P::Port},
    {"Baud Rate", "BaudRate", "Baud Rate", &P::BaudRate},
    {"Data Width", "DataWidth", "Data Width", &P::DataWidth},
    {"Stop Bits", "StopBits", "Stop Bits", &P::StopBits},
    {"Parity", "Parity", "Parity", &P::Parity},
    {"Priority", "Priority", "Priority", &P::Priority},
    {"Delay", "Delay", "Delay", &P::Delay},
    {"NMEA LOG", "NMEALog", "NMEA Log", &P::NMEALog},
    {"Log Time", "LogTime", "Log Time", &P::LogTime},
    {"Enable DTR", "EnableDTR", "Enable DTR", &P::EnableDTR},
    {"Enable RTS", "EnableRTS", "Enable RTS", &P::EnableRTS},
}};

using G = GeodeticFieldTexts;
// The key and the label may differ in sense: the row "InverseFlattening" is shown to the operator
// as "Flattening".
constexpr std::array<GeodeticField, 14> kGeodeticFields{{
    {"SemiMajorAxis", "edSMA", "Semi Major Axis", &G::edSMA},
    {"InverseFlattening", "edIF", "Flattening", &G::edIF},
    {"X_Rotation", "edRX", "X Rotation", &G::edRX},
    {"Y_Rotation", "edRY", "Y Rotation", &G::edRY},
    {"Z_Rotation", "edRZ", "Z Rotation", &G::edRZ},
    {"X_Shift", "edSX", "X Shift", &G::edSX},
    {"Y_Shift", "edSY", "Y Shift", &G::edSY},
    {"Z_Shift", "edSZ", "Z Shift", &G::edSZ},
    {"Scale_PPM", "edPPM", "Scale Factor (ppm)", &G::edPPM},
    {"Central_Meridian", "edCM", "Central Meridian", &G::edCM},
    {"Reference_Latitude", "edRL", "Reference Latitude", &G::edRL},
    {"Scale_Factor", "edSF", "Scale Factor", &G::edSF},
    {"False_Easting", "edFE", "False Easting", &G::edFE},
    {"False_Northing", "edFN", "False Northing", &G::edFN},
}};

} // namespace

std::span<const PortField> PortFields() {
  return kPortFields;
}

std::span<const GeodeticField> GeodeticFields() {
  return kGeodeticFields;
}

// Stops at the first bad text in table order, so the operator is told of one field at a time. A
// bad "Scale_PPM" text is reported with control "edPPM" and label "Scale Factor (ppm)".
std::optional<FieldError> CheckGeodeticFields(const GeodeticFieldTexts &fields) {
  for (const GeodeticField &field : kGeodeticFields) {
    const FieldResult<double> value = NumberField(fields.*field.text, field.control, field.label);
    if (const auto *error = std::get_if<FieldError>(&value)) return *error;
  }
  return std::nullopt;
}

std::optional<std::int32_t> WholeNumberText(std::string_view text) {
  const auto value = platform::text::parseInteger(text);
  // The range is checked before the cast: 2147483648 is refused rather than wrapped to a negative
  // number.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// Words are tried before numbers: " TRUE " and "-1" give true, "0" gives false, and "yes" gives
// nothing.
std::optional<bool> TruthValueText(std::string_view text) {
  const std::string_view word = trimmed(text);
  if (equalsIgnoringCase(word, "true")) return true;
  if (equalsIgnoringCase(word, "false")) return false;
  if (const auto value = platform::text::parseInteger(word)) return *value != 0;
  return std::nullopt;
}

// Blanks are not trimmed and numbers not read, so "True " and "1" both mean off, unlike in
// TruthValueText.
bool LineFlagText(std::string_view text) {
  return equalsIgnoringCase(text, "true");
}

std::optional<int> DataBitsText(std::string_view text) {
  const auto value = platform::text::parseInteger(text);
  if (!value || *value < 5 || *value > 8) return std::nullopt;
  return static_cast<int>(*value);
}

// Compared as text, not as a number, so "1.0" and "1,5" give nothing.
std::optional<StopBitsChoice> StopBitsText(std::string_view text) {
  text = trimmed(text);
  if (text == "1") return StopBitsChoice::One;
  if (text == "1.5") return StopBitsChoice::OneAndHalf;
  if (text == "2") return StopBitsChoice::Two;
  return std::nullopt;
}

// "normal" gives 3; the number is a place in the list, so reordering kPriorityNames changes what
// callers receive.
std::optional<int> PriorityText(std::string_view text) {
  return indexOfName(text, kPriorityNames);
}

// " even " gives 2. The order of kParityNames has to stay that of the receiver's values.
std::optional<int> ParityText(std::string_view text) {
  return indexOfName(text, kParityNames);
}

// Neither blanks nor letter case are forgiven: "True" gives nothing and so leaves the lock alone.
std::optional<bool> HandSetLockWord(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::string SettingsNotWrittenMessage(std::string_view path, bool turkish) {
  std::string message =
      turkish ? "Ayarlar dosyaya yazılamadı: " : "The settings could not be written to ";
  message += path;
  // The Turkish text ends with the path itself, without a full stop.
  if (!turkish) message += '.';
  return message;
}

} // namespace sovrana
